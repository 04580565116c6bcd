// GUI descriptions: a window of 200 controls in a top strip, a left column, a 4-column grid and a
// vertical stack. In each round, interleaved, the raw XML parse of the document (the reference),
// the load of the control tree from the parsed document, and a layout of the loaded window
// (minimal sizes of the whole tree, then every control arranged); printed in microseconds with
// the load and layout as ratios of the parse.
#include "gui/window/layouts/zp_xml_loader.h"
#include "gui/window/zp_control.h"
#include "gui/window/zp_style.h"
#include "gui/window/zp_window_system_headless.h"
#include "gui/window/zp_windows.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

class SpacedStyle : public ZpStyle
{
public:
    int32_t GetMetric(int32_t index) override { return index == kMetricLayoutSpace ? 4 : 0; }
};

std::string Control(int32_t i, int32_t w, int32_t h, const char* extra)
{
    return "<control id=\"c" + std::to_string(i) + "\" sizex=\"" + std::to_string(w) + "\" sizey=\"" +
           std::to_string(h) + "\" caption=\"Control " + std::to_string(i) + "\" " + extra + "/>\n";
}

std::string Document()
{
    std::string doc = "<control id=\"window\" sizex=\"800\" sizey=\"600\" autosavestate=\"0\">\n<top>\n";
    int32_t n = 0;
    for (int32_t i = 0; i < 10; ++i, ++n)
        doc += Control(n, 40 + i, 20, "layoutratioy=\"0\"");
    doc += "</top>\n<left>\n";
    for (int32_t i = 0; i < 20; ++i, ++n)
        doc += Control(n, 60 + i % 5, 18, i % 3 == 0 ? "layoutratioy=\"0\"" : "");
    doc += "</left>\n<grid columns=\"4\">\n";
    for (int32_t i = 0; i < 120; ++i, ++n)
        doc += Control(n, 30 + i % 7, 14,
                       i % 4 == 0 ? "layoutratiox=\"0\" layoutratioy=\"0\""
                                  : (i % 9 == 0 ? "hspan=\"2\"" : "layoutratioy=\"0\""));
    doc += "</grid>\n<vertical>\n";
    for (int32_t i = 0; i < 50; ++i, ++n)
        doc += Control(n, 20, 10 + i % 4, i % 2 == 0 ? "layoutratioy=\"0\"" : "");
    doc += "</vertical>\n</control>\n";
    return doc;
}

void BM_GuiFromXml(benchmark::State& state)
{
    auto* ws = new ZpWindowSystemHeadless;
    auto windows = std::make_unique<ZpWindows>(new SpacedStyle, ws);
    ZpSetWindows(windows.get());
    const std::string doc = Document();
    using Clock = std::chrono::steady_clock;
    Clock::duration parse{}, load{}, layout{};
    int64_t rounds = 0;
    int32_t controls = 0;
    for (auto _ : state)
    {
        auto t0 = Clock::now();
        ZpMemoryStream stream;
        stream.AttachBuffer(doc.data(), static_cast<int32_t>(doc.size()));
        ZpXmlItem item;
        item.LoadFromStream(stream);
        auto t1 = Clock::now();
        auto root = std::make_unique<ZpControl>(nullptr, ZpString());
        root->LoadFromXml(item);
        auto t2 = Clock::now();
        root->RelayoutWindow();
        root->ComputeMinimalSizes();
        root->UpdateVisibleRects();
        auto t3 = Clock::now();
        controls = root->GetChildCount();
        benchmark::DoNotOptimize(root->GetChild(controls - 1)->GetPosY());
        parse += t1 - t0;
        load += t2 - t1;
        layout += t3 - t2;
        ++rounds;
        root.reset();
    }
    auto us = [rounds](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(rounds);
    };
    state.counters["controls"] = controls;
    state.counters["parse_us"] = us(parse);
    state.counters["load_us"] = us(load);
    state.counters["layout_us"] = us(layout);
    state.counters["load_ratio"] = us(load) / us(parse);
    state.counters["layout_ratio"] = us(layout) / us(parse);
    ZpSetWindows(nullptr);
}
BENCHMARK(BM_GuiFromXml)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
