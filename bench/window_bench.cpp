// Window painting figures on the headless window system: a full repaint of a 450 x 520 window of
// 100 controls with buffers of their own, and the repaint of 16 small meters as a 20 Hz update
// asks for it, each beside a plain copy of the whole window's pixels measured in the same run.
#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "gui/window/zp_control.h"
#include "gui/window/zp_window_system_headless.h"
#include "gui/window/zp_windows.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

// Measures how long a window full of nested controls takes to repaint without a real display.
// Scene builds the window tree on a headless window system, with Panel as the control for the
// window, its cells and its meters. Each benchmark invalidates some panels, has the window system
// update the window and counts that as one frame. The mean frame time is then divided by the time
// of a plain copy of the window's pixels, which gives a ratio that depends less on the machine.
class Panel : public ZpControl
{
public:
    Panel(ZpControl* parent, ZpColor fill)
        : ZpControl(parent, ZpString())
        , mFill(fill)
    {
    }
    // The opaque fill comes first, so the translucent shape blends with a known colour and not
    // with the previous frame. The border is drawn last, over the fill's edge.
    void DrawContent(ZpDrawer& drawer) override
    {
        ZpSize size = GetShownSize();
        ZpRect all(0, 0, size.width - 1, size.height - 1);
        drawer.FillRectangle(all, mFill, ZpColorOp::Copy);
        drawer.FillRoundRectangle(ZpRect(2, 2, size.width - 3, size.height - 3), 4, ZpColor(200, 200, 200, 160),
                                  ZpColorOp::Alphablend);
        drawer.Rectangle(all, ZpColor(20, 20, 20, 255), ZpColorOp::Copy);
    }
    ZpColor mFill;
};

struct Scene
{
    Scene()
    {
        // Scene keeps this pointer to drive the updates but does not delete it; it is handed to
        // ZpWindows in the next step.
        ws = new ZpWindowSystemHeadless;
        windows = std::make_unique<ZpWindows>(nullptr, ws);
        // Set before the first control is made and cleared only after the last is gone, so
        // controls find it throughout their life.
        ZpSetWindows(windows.get());
        window = std::make_unique<Panel>(nullptr, ZpColor(40, 40, 40, 255));
        window->SetSize(450, 520);
        window->SetFlag(ZpControl::kAutoSaveState, false);
        window->CreateWindow(nullptr, true);
        // 10 x 10 controls of 45 x 52 pixels; the first 16 of the last row are small meters.
        for (int32_t i = 0; i < 100; ++i)
        {
            // Kept as a raw pointer only to reach the control later; the destructor lets go of the
            // root window alone. Control 37 lands in column 7 of row 3, at 315,156.
            auto* c = new Panel(window.get(), ZpColor(uint8_t(i * 2), uint8_t(80 + i), 120, 255));
            c->SetPosition((i % 10) * 45, (i / 10) * 52);
            c->SetSize(45, 52);
            controls.push_back(c);
        }
        for (int32_t i = 0; i < 16; ++i)
        {
            // The meters sit inside the cells of the last row, two in each of the first six. Meter
            // 12 goes into control 92 at x = 22 and ends within its 45 pixels.
            auto* m = new Panel(controls[static_cast<size_t>(90 + i % 10)], ZpColor(0, 200, 0, 255));
            m->SetPosition(4 + (i / 10) * 18, 4);
            m->SetSize(12, 40);
            meters.push_back(m);
        }
        window->ShowWindowTree();
        // Handles what building and showing the window has queued, so that it does not fall into
        // the first timed frame.
        ws->PumpMessages();
    }
    ~Scene()
    {
        // The window goes first, while the global still points to a live ZpWindows. Left to the
        // members' own destruction, it would go after the global had been cleared.
        window.reset();
        ZpSetWindows(nullptr);
    }
    ZpWindowSystemHeadless* ws;
    std::unique_ptr<ZpWindows> windows;
    std::unique_ptr<Panel> window;
    std::vector<Panel*> controls;
    std::vector<Panel*> meters;
};

// The reference: the whole window's pixels copied once.
double PlainCopyMicroseconds()
{
    ZpBitmap source(ZpSize{450, 520}, true);
    ZpBitmap target(ZpSize{450, 520}, true);
    ZpDrawerToZpBitmap d(&target);
    // One copy is too short to time well, so the result is the mean of 200.
    const int32_t runs = 200;
    auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < runs; ++i)
    {
        d.BitBlt(ZpRect(0, 0, 449, 519), source, 0, 0, 255, ZpColorOp::Copy);
        benchmark::DoNotOptimize(target.GetPixels());
    }
    std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / runs;
}

void BM_FullRepaint(benchmark::State& state)
{
    Scene scene;
    // Taken before the clock starts, so the copies do not count towards the frames.
    double reference = PlainCopyMicroseconds();
    int64_t frames = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        scene.window->Invalidate();
        scene.ws->UpdateWindow(scene.window.get());
        ++frames;
    }
    std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    double perFrame = elapsed.count() / static_cast<double>(frames);
    state.counters["us_per_frame"] = perFrame;
    state.counters["plain_copy_us"] = reference;
    // A frame of 900 us beside a copy of 90 us gives 10.
    state.counters["ratio"] = perFrame / reference;
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

void BM_MeterUpdate(benchmark::State& state)
{
    Scene scene;
    double reference = PlainCopyMicroseconds();
    int64_t frames = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        // The 16 requests are followed by a single update, so one frame covers them together. The
        // meters' area is 16 * 12 * 40 = 7680 of the window's 234000 pixels, about 3 percent.
        for (Panel* meter : scene.meters)
            meter->Invalidate();
        scene.ws->UpdateWindow(scene.window.get());
        ++frames;
    }
    std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    double perFrame = elapsed.count() / static_cast<double>(frames);
    state.counters["us_per_frame"] = perFrame;
    state.counters["plain_copy_us"] = reference;
    state.counters["ratio"] = perFrame / reference;
}
BENCHMARK(BM_MeterUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
