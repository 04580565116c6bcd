// Typing into a multi-line edit of 1,000 characters: each key relays the lines out and redraws the
// edit's text, beside drawing the same text raw (word-wrapped into the same rectangle) as the
// reference ratio.
#include "zp_bench_pair.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "graphics/zp_drawer_to_bitmap.h"
#include "gui/controls/zp_edit.h"
#include "gui/styles/zp_drawer_using_style.h"
#include "gui/styles/zp_textured_style.h"
#include "io/zp_stream.h"

namespace {

void load(ZpTexturedStyle& style)
{
    static const std::vector<uint8_t> bytes = [] {
        std::ifstream in(ZP_DEFAULT_STYLE_PACK_PATH, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    ZpMemoryStream stream;
    stream.AttachBuffer(bytes.data(), int32_t(bytes.size()));
    style.LoadResources(stream);
    style.ReadDefinition();
    style.ReadElements();
}

ZpString thousandCharacters()
{
    ZpString text;
    const char* words[] = {"gain ", "cutoff ", "resonance ", "mix ", "attack ", "release\n", "ratio ", "knee "};
    for (int32_t i = 0; text.GetLength() < 1000; ++i)
        text.AppendText(words[i % 8]);
    return text.Mid(0, 1000);
}

struct Fixture
{
    Fixture()
        : loaded((load(style), true))
        , target(ZpSize{320, 400}, false)
        , edit(nullptr, ZpString::FromText("bench"), thousandCharacters())
        , drawer(&target, &edit, style)
        , raw(&target)
    {
        edit.SetStyle(&style);
        edit.SetMultiLine(true);
        edit.SetSize(320, 400);
        edit.UpdateVisibleRect();
        edit.SetCursorPosition(500);
    }
    // One key: a letter typed, or the Backspace that takes it back, and the edit drawn again.
    void Key()
    {
        ZpSystemEvent event;
        if (typed)
        {
            event.type = ZpSystemEvent::kKeyDown;
            event.keyCode = 8;
        }
        else
        {
            event.type = ZpSystemEvent::kCharacter;
            event.character = u'x';
        }
        typed = !typed;
        edit.OnEvent(event);
        drawer.SetClipRect(ZpRect(0, 0, 319, 399));
        edit.DrawContent(drawer);
    }
    void Raw()
    {
        raw.SetClipRect(ZpRect(0, 0, 319, 399));
        raw.AlignedTextOut(&style.GetStdFont(0), edit.GetTextRect(edit.GetClientRect()), text, 0,
                           ZpColor(230, 230, 230, 255), ZpColorOp::Alphablend);
    }

    ZpTexturedStyle style;
    bool loaded;
    ZpBitmap target;
    ZpEdit edit;
    ZpDrawerUsingStyle drawer;
    ZpDrawerToZpBitmap raw;
    ZpString text = thousandCharacters();
    bool typed = false;
};

bool reportPairs()
{
    Fixture f;
    const ZpBench::PairResult result = ZpBench::RunPair([&] { f.Key(); }, [&] { f.Raw(); }, 15, 40);
    // The Backspace of a letter still typed: then the text is as it was.
    if (f.typed)
        f.Key();
    const bool same = f.edit.GetText() == f.text && f.edit.GetLines().size() > 10;
    return ZpBench::ReportPair("edit: key, relayout, draw (1000 ch)", "raw text drawing", result,
                               ZpBench::PerOperation(1), same);
}

void BM_EditKeyRelayoutDraw(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state)
        f.Key();
}
BENCHMARK(BM_EditKeyRelayoutDraw)->Unit(benchmark::kMicrosecond);

void BM_RawTextDrawing(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state)
        f.Raw();
}
BENCHMARK(BM_RawTextDrawing)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return ZpBench::RunPairsAndBenchmarks(argc, argv, reportPairs);
}
