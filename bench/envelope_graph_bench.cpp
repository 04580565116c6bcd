// Repainting a graph editor of 600 x 400 that shows an envelope of 500 points, in the default style
// pack on the headless window system: one frame of a drag of one point (a mouse move and the
// repaint it asks for) beside a repaint with no point moved, measured in the same run; "ratio" is
// the drag frame over the still frame.
#include "gui/controls/zp_standard_controls.h"
#include "gui/graphs/zp_envelope_graph.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_window_system_headless.h"
#include "gui/window/zp_windows.h"
#include "io/zp_stream.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Headless window with one graph editor on it, shared by the still and the drag measurements. ws
// and editor are plain pointers for calls only; Scene itself deletes neither.
struct Scene
{
    Scene()
    {
        // Read once per process: the benchmark function may be called several times, and each call
        // builds a new Scene from the same bytes.
        static const std::vector<uint8_t> pack = [] {
            std::ifstream in(ZP_DEFAULT_STYLE_PACK_PATH, std::ios::binary);
            return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }();
        ZpRegisterStandardControls();
        ZpRegisterGraphControls();
        auto* style = new ZpTexturedStyle;
        ZpMemoryStream stream;
        stream.AttachBuffer(pack.data(), int32_t(pack.size()));
        style->LoadResources(stream);
        ws = new ZpWindowSystemHeadless;
        windows = std::make_unique<ZpWindows>(style, ws);
        ZpSetWindows(windows.get());
        window = std::make_unique<ZpControl>(nullptr, ZpString("Bench"));
        window->SetControlType(int32_t(ZpControlType::kWindow));
        window->SetSize(620, 420);
        window->SetFlag(ZpControl::kAutoSaveState, false);
        editor = new ZpGraphEditor(window.get(), ZpString("graph"));
        editor->SetPosition(10, 10);
        editor->SetSize(600, 400);
        ZpEnvelope& e = *graph.GetEnvelope();
        // Dividing by 499 puts the last point exactly at x = 1; y swings between 0.1 and 0.9.
        // Point 250, for example, gets x = 0.501 and y = 0.5 + 0.4 * sin(12.5), about 0.473.
        for (int32_t i = 0; i < 500; ++i)
            e.AddPoint(i / 499.0, 0.5 + 0.4 * std::sin(i * 0.05));
        editor->AddGraph(&graph, true);
        window->CreateWindow(nullptr, true);
        window->ShowWindowTree();
        // Messages raised by creating and showing the window are handled here, so they don't fall
        // into the timed frames.
        Pump();
    }
    // The order matters: the window goes while graph and windows still exist, since members are
    // destroyed only after this body. The global pointer is cleared last, just before windows
    // itself is destroyed.
    ~Scene()
    {
        window.reset();
        Pump();
        ZpSetWindows(nullptr);
    }
    // Stops at the first round that handles nothing; the limit of 50 keeps messages that post
    // further messages from looping forever.
    void Pump()
    {
        for (int i = 0; i < 50; ++i)
            if (ws->PumpMessages() == 0)
                break;
    }
    // Takes x and y relative to the editor, adds its origin and dispatches straight to the window,
    // without the message queue.
    void Mouse(int32_t type, int32_t x, int32_t y, uint8_t modifiers)
    {
        ZpSystemEvent event;
        event.type = type;
        event.x = editor->GetOriginX() + x;
        event.y = editor->GetOriginY() + y;
        event.modifiers = modifiers;
        window->DispatchEvent(event);
    }
    // Mean time of a full editor repaint. Each pass invalidates first so that there is something
    // to paint; runs must be above zero.
    double StillFrameMicroseconds(int32_t runs)
    {
        auto start = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < runs; ++i)
        {
            editor->Invalidate();
            ws->UpdateWindow(window.get());
        }
        std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
        return elapsed.count() / runs;
    }

    ZpWindowSystemHeadless* ws;
    std::unique_ptr<ZpWindows> windows;
    std::unique_ptr<ZpControl> window;
    ZpGraphEditor* editor;
    ZpEnvelopeGraph graph;
};

void BM_EnvelopeDragFrame(benchmark::State& state)
{
    Scene scene;
    // Warm caches first; the still frame is measured after.
    scene.StillFrameMicroseconds(20);
    const double still = scene.StillFrameMicroseconds(100);
    // Grab point 250.
    const ZpEnvelopePoint& p = (*scene.graph.GetEnvelope())[250];
    // Copied as whole pixels before the press, so the drag stays centred on the starting place
    // while the point moves.
    const int32_t x = int32_t(scene.graph.XToPixel(p.x)), y = int32_t(scene.graph.YToPixel(p.y));
    scene.Mouse(ZpSystemEvent::kLeftDown, x, y, kZpModifierLeftButton);
    int64_t frames = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        // Alternates between y - 3 (even frames) and y + 3 (odd frames), so no move repeats the
        // previous position.
        scene.Mouse(ZpSystemEvent::kMouseMove, x, y + int32_t(frames % 2) * 6 - 3, kZpModifierLeftButton);
        // No Invalidate here, unlike the still frame: what gets painted is what the move itself
        // asked for.
        scene.ws->UpdateWindow(scene.window.get());
        ++frames;
    }
    std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    scene.Mouse(ZpSystemEvent::kLeftUp, x, y, 0);
    scene.Pump();
    const double perFrame = elapsed.count() / static_cast<double>(frames);
    state.counters["us_per_frame"] = perFrame;
    state.counters["still_us"] = still;
    state.counters["ratio"] = perFrame / still;
    if (scene.graph.GetDragMode() != ZpEnvelopeGraph::kDragPoint)
        state.SkipWithError("the press did not grab the point");
}
BENCHMARK(BM_EnvelopeDragFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
