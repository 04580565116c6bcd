// Styled-text layout of a 100-item list (each item a row of a bullet cell and a wrapped text cell)
// beside the plain aligned-text layout of the same item texts at the text cell's width, as the
// reference ratio. Both sides must break the items into the same number of lines.
#include "graphics/zp_text_layout.h"
#include "gui/styles/stml/zp_stml.h"
#include "tests/gui/styles/stml/zp_stml_test_drawer.h"

#include <cstdio>
#include <string>

#include "bench/zp_bench_pair.h"

namespace {

constexpr int32_t kWidth = 360;
int64_t gSink = 0;

std::string itemText(int i)
{
    static const char* const kWords[] = {"gain", "frequency", "resonance", "attack", "release",
                                         "mix",  "output",    "threshold", "ratio",  "knee"};
    std::string s = "Preset " + std::to_string(i) + ":";
    for (int w = 0; w < 6 + i % 9; ++w)
        s += std::string(" ") + kWords[(i * 7 + w * 3) % 10];
    return s;
}

} // namespace

int main()
{
    if (!ZpSTMLTestDrawer::FontsInstalled())
    {
        std::printf("fonts-dejavu-core is not installed\n");
        return 1;
    }
    ZpSTMLTestDrawer drawer(1, 1);
    std::string markup, plain;
    for (int i = 0; i < 100; ++i)
    {
        markup += "<li>" + itemText(i) + "</li>";
        plain += itemText(i) + "\n";
    }
    ZpSTML doc;
    doc.SetText(ZpString::FromUTF8(markup));
    ZpSTMLContext context;
    context.document = &doc;
    context.drawer = &drawer;
    doc.Layout(context, kWidth, 1 << 29);

    // The text cells' inner width, and the lines the list's paragraphs take there.
    auto* first = static_cast<ZpSTMLTableRow*>(doc.items.front().get());
    const int32_t textWidth = first->cells[1]->computedWidth - 2 * first->cells[1]->Inset();
    size_t stmlLines = 0;
    for (const auto& item : doc.items)
    {
        auto* row = static_cast<ZpSTMLTableRow*>(item.get());
        auto* paragraph = static_cast<ZpSTMLParagraph*>(row->cells[1]->items.front().get());
        stmlLines += paragraph->BreakLines(context, textWidth).size();
    }
    ZpFontGlyphSource source(*drawer.GetStdFont(0));
    ZpTextRun run{ZpString::FromUTF8(plain), &source, 0};
    const int32_t plainLines = ZpTextLayout::Start(0, 0, textWidth - 1, 1 << 29, &run, 0).lineCount;

    std::printf("time per layout, medians of interleaved rounds (ratio: lower is better)\n");
    const bool ok = ZpBench::ReportPair(
        "ZpSTML layout, 100-item list", "ZpTextLayout of the same text",
        ZpBench::RunPair(
            [&] { gSink = gSink + doc.Layout(context, kWidth, 1 << 29); },
            [&] { gSink = gSink + ZpTextLayout::Start(0, 0, textWidth - 1, 1 << 29, &run, 0).totalHeight; },
            ZpBench::ShortMode() ? 3 : 21, 5),
        ZpBench::Unit{1, 1e3, "ms"}, stmlLines == size_t(plainLines));
    std::printf("lines: %zu styled, %d plain, text width %d\n", stmlLines, plainLines, textWidth);
    return ok ? 0 : 1;
}
