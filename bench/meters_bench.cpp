// One display refresh of a meter (the 50 ms tick of an editor): a vertical bar meter with a
// two-colour level and a peak, and the volume axis beside it laid out and drawn, beside the plain
// aligned text output of the same label texts at the same places (the reference ratio). Both
// sides must draw the same number of labels.
#include "graphics/zp_drawer_to_bitmap.h"
#include "gui/controls/zp_progress_bar.h"
#include "gui/controls/zp_static_axis.h"
#include "gui/styles/zp_textured_style.h"
#include "io/zp_stream.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "bench/zp_bench_pair.h"

namespace {

int64_t gSink = 0;

std::vector<uint8_t> packBytes()
{
    std::ifstream in(ZP_DEFAULT_STYLE_PACK_PATH, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

int main()
{
    const std::vector<uint8_t> pack = packBytes();
    if (pack.size() < 12)
    {
        std::printf("the default style pack is missing: %s\n", ZP_DEFAULT_STYLE_PACK_PATH);
        return 1;
    }
    ZpTexturedStyle style;
    ZpMemoryStream stream;
    stream.AttachBuffer(pack.data(), int32_t(pack.size()));
    style.LoadResources(stream);
    style.ReadDefinition();
    style.ReadElements();

    ZpControl root(nullptr, ZpString("editor"));
    root.SetStyle(&style);
    root.SetSize(120, 300);
    auto* meter = new ZpBarMeter(&root, ZpString("meter"), false, true);
    meter->SetPosition(60, 10);
    meter->SetSize(6, 280);
    ZpAxisRendererVolumedB volume(0);
    auto* axis = new ZpStaticAxis(&root, ZpString("axis"), &volume);
    axis->SetPosition(10, 10);
    axis->SetSize(48, 280);
    // Laid out as a shown window would be, without a window system.
    root.SetFlag(ZpControl::kRealized, true);
    root.UpdateVisibleRects();
    double level = 0.0, peak = 0.9;
    ZpBarMeter::Range2Colors bar;
    bar.mSplit = 0.7;
    bar.SetToSource(&level);
    ZpBarMeter::RangeColor hold;
    hold.SetFromSource(&peak);
    hold.SetToSource(&peak);
    meter->AddRange(&bar);
    meter->AddRange(&hold);

    ZpBitmap target(ZpSize{120, 300}, false);
    target.Fill(ZpColor(0x21, 0x1D, 0x1B, 0xFF));
    std::unique_ptr<ZpDrawerToZpBitmap> drawer = style.CreateDrawer(&target, *meter);
    std::unique_ptr<ZpDrawerToZpBitmap> axisDrawer = style.CreateDrawer(&target, *axis);
    const ZpRect& meterRect = meter->GetActiveRect();
    if (meterRect.IsEmpty() || axis->GetClientRect().IsEmpty())
    {
        std::printf("the controls were not laid out\n");
        return 1;
    }
    int32_t frame = 0;
    int32_t drawnLabels = 0;
    auto ours = [&] {
        // A new level each refresh, as the audio side delivers it.
        level = double(frame++ % 100) / 100.0;
        ZpDrawer meterCell(drawer.get(), meter->GetPosX(), meter->GetPosY(), meter->GetWidth(), meter->GetHeight());
        meter->DrawContent(meterCell);
        ZpDrawer axisCell(axisDrawer.get(), axis->GetPosX(), axis->GetPosY(), axis->GetWidth(), axis->GetHeight());
        axis->DrawContent(axisCell);
        drawnLabels = 0;
        for (int32_t i = 0; i < volume.GetLabelCount(); ++i)
            drawnLabels += volume.GetLabel(i).rect.IsEmpty() ? 0 : 1;
        gSink = gSink + target.GetPixel(62, 150).g;
    };
    ours();
    // The kept labels' texts and places, drawn as plain text in the same font.
    std::vector<std::pair<ZpString, ZpRect>> texts;
    for (int32_t i = 0; i < volume.GetLabelCount(); ++i)
    {
        const ZpAxisRenderer::Label& label = volume.GetLabel(i);
        if (!label.rect.IsEmpty())
            texts.emplace_back(label.content->mText, label.rect);
    }
    ZpDrawerToZpBitmap plain(&target);
    ZpFont* font = &style.GetStdFont(3);
    const ZpColor color = style.GetStdColor(0);
    auto reference = [&] {
        for (const auto& [text, rect] : texts)
        {
            ZpDrawer cell(&plain, axis->GetPosX(), axis->GetPosY(), axis->GetWidth(), axis->GetHeight());
            gSink = gSink + cell.AlignedTextOut(font, rect, text, 0x02 | 0x10, color, ZpColorOp::Alphablend);
        }
    };

    std::printf("time per refresh, medians of interleaved rounds (ratio: lower is better; a refresh every 50 ms)\n");
    const ZpBench::PairResult result = ZpBench::RunPair(ours, reference, ZpBench::ShortMode() ? 3 : 31, 20);
    const bool ok = ZpBench::ReportPair("bar meter + volume axis refresh", "text of the same labels", result,
                                        ZpBench::Unit{1, 1e6, "us"}, drawnLabels == int32_t(texts.size()));
    std::printf("labels drawn: %d of %d; a refresh takes %.4f %% of the 50 ms tick\n", drawnLabels,
                volume.GetLabelCount(), result.mOurs / 0.05 * 100.0);
    meter->RemoveRange(&bar);
    meter->RemoveRange(&hold);
    return ok ? 0 : 1;
}
