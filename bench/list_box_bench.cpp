// A list box of 10,000 text rows with the default style pack on the headless window system: the
// fill, one page scrolled by the keyboard and the repaint that follows, in microseconds; beside the
// repaint, the same visible texts drawn raw into a bitmap of the list's size, in the same run.
#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "gui/lists/zp_list_box.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/zp_window_system_headless.h"
#include "gui/window/zp_windows.h"
#include "io/zp_stream.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRows = 10000;

// Reads the whole style pack once and keeps it for the process, so each Scene can attach to the
// bytes without touching the disk. A file that cannot be opened gives an empty vector.
const std::vector<uint8_t>& PackBytes()
{
    static const std::vector<uint8_t> bytes = [] {
        std::ifstream in(ZP_DEFAULT_STYLE_PACK_PATH, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

// The row texts are converted from UTF-8 once and then shared by the fill and the raw reference,
// so both work on identical strings.
const std::vector<ZpString>& Texts()
{
    static const std::vector<ZpString> texts = [] {
        std::vector<ZpString> t;
        for (int32_t i = 0; i < kRows; ++i)
            t.push_back(ZpString::FromUTF8("Preset " + std::to_string(i) + " - bright strings"));
        return t;
    }();
    return texts;
}

// A shown window with one list, ready for input. The constructor loads the style, hands it to
// ZpWindows, installs that object globally, and then creates the controls and the native window.
// Messages are pumped last, so the events of creation are dealt with before a bench starts.
struct Scene
{
    Scene()
    {
        ZpRegisterListControls();
        auto* style = new ZpTexturedStyle;
        ZpMemoryStream stream;
        stream.AttachBuffer(PackBytes().data(), int32_t(PackBytes().size()));
        style->LoadResources(stream);
        ws = new ZpWindowSystemHeadless;
        windows = std::make_unique<ZpWindows>(style, ws);
        ZpSetWindows(windows.get());
        window = std::make_unique<ZpControl>(nullptr, ZpString("bench"));
        window->SetSize(320, 420);
        window->SetFlag(ZpControl::kAutoSaveState, false);
        list = new ZpListBox(window.get(), ZpString("list"));
        list->SetPosition(10, 10);
        list->SetSize(300, 400);
        window->CreateWindow(nullptr, true);
        window->ShowWindowTree();
        ws->PumpMessages();
    }
    ~Scene()
    {
        // The window goes first, while the global ZpWindows is still installed. The global pointer
        // is then cleared before the windows member is destroyed, so it does not dangle.
        window.reset();
        ZpSetWindows(nullptr);
    }
    void Fill()
    {
        for (const ZpString& text : Texts())
            list->AddTextItem(text);
    }
    // Hands a key press straight to the list, past the window system's queue, so its effect needs
    // no message pump.
    void Key(uint32_t key)
    {
        ZpSystemEvent event;
        event.type = ZpSystemEvent::kKeyDown;
        event.keyCode = key;
        list->OnEvent(event);
    }
    // Scene does not delete this pointer; it was handed to ZpWindows on construction.
    ZpWindowSystemHeadless* ws;
    std::unique_ptr<ZpWindows> windows;
    std::unique_ptr<ZpControl> window;
    ZpListBox* list = nullptr;
};

void BM_ListFill(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        // Clearing is part of the timed work: from the second round on, it removes the 10,000 rows
        // of the round before.
        scene.list->RemoveAllItems();
        scene.Fill();
        benchmark::DoNotOptimize(scene.list->GetItemCount());
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_ListFill)->Unit(benchmark::kMicrosecond);

// The reference: the texts of one page drawn raw at the list's row positions.
double RawTextMicroseconds(Scene& scene)
{
    ZpBitmap target(ZpSize{300, 400}, true);
    auto drawer = scene.list->GetStyle().CreateDrawer(&target, *scene.list);
    ZpFont* font = drawer->GetStdFont(0);
    const int32_t rows = scene.list->GetVisibleCount();
    const int32_t height = scene.list->GetRowHeight();
    const int32_t runs = 200;
    auto start = std::chrono::steady_clock::now();
    for (int32_t r = 0; r < runs; ++r)
    {
        // The fill belongs to the reference time, as a background under the texts.
        target.Fill(ZpColor(0, 0, 0, 255));
        // Moves on by one page per run and wraps early enough that first + i stays below kRows.
        // With 20 visible rows, run 199 starts at row 3980. The visible count must be smaller than
        // kRows, or the divisor would not be positive.
        const int32_t first = (r * rows) % (kRows - rows);
        for (int32_t i = 0; i < rows; ++i)
            drawer->AlignedTextOut(font, ZpRect(4, i * height, 290, i * height + height - 1),
                                   Texts()[size_t(first + i)], 0x18, ZpColor(255, 255, 255, 255), ZpColorOp::Alphablend);
        benchmark::DoNotOptimize(target.GetPixels());
    }
    std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / runs;
}

void BM_ListPageScrollAndDraw(benchmark::State& state)
{
    Scene scene;
    scene.Fill();
    // Does the first full paint before the clock starts, so the loop measures repaints after a
    // scroll.
    scene.ws->UpdateWindow(scene.window.get());
    const double reference = RawTextMicroseconds(scene);
    int64_t frames = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        // At the last row the list jumps back to the top, so the loop can run for any number of
        // iterations. That jump is counted as a page like the others.
        if (scene.list->GetCurrentItem() >= kRows - 1)
            scene.Key(0x24); // Home
        else
            scene.Key(0x22); // Page Down
        scene.ws->UpdateWindow(scene.window.get());
        ++frames;
    }
    std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    const double perFrame = elapsed.count() / double(frames);
    state.counters["us_per_page"] = perFrame;
    state.counters["raw_text_us"] = reference;
    // A ratio of 3 means that a scrolled page costs three times the drawing of its bare texts.
    state.counters["ratio"] = perFrame / reference;
}
BENCHMARK(BM_ListPageScrollAndDraw)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
