// Drawing the embedded analyzer's graph editor of 800 x 400 with two curves (filled, with peak
// labels and colour strips) and the sonogram, at 20 frames a second of a stereo 48 kHz stream: per
// frame the analyzer is fed 2400 samples (a gliding tone over noise, timed apart as "feed_us") and
// the editor is repainted on the headless window system ("us_per_frame", the drawing alone).
#include "gui/analyzer/zp_analyzer_advanced.h"
#include "gui/controls/zp_standard_controls.h"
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

// Builds a complete headless window with an analyzer editor in it, then alternates between feeding
// audio and repainting. Scene owns the window system wrapper, the window, the analyzer and the
// signal generator, whose phase carries on from frame to frame. The benchmark warms the scene up,
// then takes its own clock readings around the two stages so that drawing and feeding are reported
// separately. It ends by checking that the sonogram really held rows.
constexpr double kRate = 48000.0;
constexpr int kFrameSamples = 2400; // 1/20 s
constexpr double kPi = 3.14159265358979323846;

struct Scene
{
    Scene()
    {
        // Static, so the file is read once however many times the benchmark function is entered,
        // and the bytes outlive each Scene. A file that cannot be opened gives an empty vector.
        static const std::vector<uint8_t> pack = [] {
            std::ifstream in(ZP_DEFAULT_STYLE_PACK_PATH, std::ios::binary);
            return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }();
        ZpRegisterStandardControls();
        ZpRegisterAnalyzerControls();
        auto* style = new ZpTexturedStyle;
        ZpMemoryStream stream;
        stream.AttachBuffer(pack.data(), int32_t(pack.size()));
        style->LoadResources(stream);
        ws = new ZpWindowSystemHeadless;
        windows = std::make_unique<ZpWindows>(style, ws);
        // Set before the first control is constructed and cleared in the destructor after the
        // window has gone.
        ZpSetWindows(windows.get());
        window = std::make_unique<ZpControl>(nullptr, ZpString("Bench"));
        window->SetControlType(int32_t(ZpControlType::kWindow));
        window->SetSize(820, 420);
        window->SetFlag(ZpControl::kAutoSaveState, false);
        ZpAnalyzerSettings& s = analyzer.settings;
        s.sonogramEnabled = true;
        s.processors[2].enabled = true;
        s.processors[2].peaks = true;
        s.processors[2].showColorValues = true;
        s.sonogramAlpha = 0.6;
        analyzer.InitProcessing(kRate, true);
        editor = analyzer.CreateGraphEditor(window.get());
        editor->SetPosition(10, 10);
        editor->SetSize(800, 400);
        window->CreateWindow(nullptr, true);
        window->ShowWindowTree();
        Pump();
        left.resize(kFrameSamples);
        right.resize(kFrameSamples);
    }
    ~Scene()
    {
        // Members are destroyed in reverse order, which would take the analyzer before the window
        // holding its editor. Resetting the window here removes it while the analyzer and the
        // windows object still exist.
        window.reset();
        Pump();
        ZpSetWindows(nullptr);
    }
    // Stops at the first pump that handles nothing. The limit of 50 keeps a window that goes on
    // posting messages from hanging the benchmark.
    void Pump()
    {
        for (int i = 0; i < 50; ++i)
            if (ws->PumpMessages() == 0)
                break;
    }
    void Feed()
    {
        // The seed restarts in each call, so every frame carries the same noise sequence, while
        // sample and phase continue across calls.
        uint32_t noise = 12345;
        for (int i = 0; i < kFrameSamples; ++i, ++sample)
        {
            const double t = double(sample) / kRate;
            const double f = 200.0 * std::pow(2.0, std::fmod(t, 6.0)); // 200 Hz .. 12.8 kHz in 6 s
            // Accumulating phase keeps the tone continuous as the frequency moves, even when it
            // drops from 12.8 kHz back to 200 Hz.
            phase += 2.0 * kPi * f / kRate;
            noise = noise * 1664525u + 1013904223u;
            // The shift leaves a signed 24-bit value, and dividing by 8388608 scales it to between
            // -0.01 and just under 0.01.
            const float n = float(int32_t(noise) >> 8) * (0.01f / 8388608.0f);
            left[size_t(i)] = float(0.5 * std::sin(phase)) + n;
            // The right tone runs at 1.5 times the left one's frequency, peaking near 19.2 kHz,
            // still below half the sample rate. Its noise has the opposite sign, so the channels
            // differ in both parts.
            right[size_t(i)] = float(0.25 * std::sin(phase * 1.5)) - n;
        }
        const float* channels[2] = {left.data(), right.data()};
        analyzer.AddSamples(channels, kFrameSamples, 2);
    }

    ZpWindowSystemHeadless* ws;
    std::unique_ptr<ZpWindows> windows;
    std::unique_ptr<ZpControl> window;
    ZpSpectralAnalyzerAdvanced analyzer;
    ZpAnalyzerGraphEditor* editor;
    std::vector<float> left, right;
    int64_t sample = 0;
    double phase = 0.0;
};

void BM_AnalyzerGraphWithSonogramFrame(benchmark::State& state)
{
    Scene scene;
    // Fill the sonogram's history first (a few seconds of stream).
    for (int i = 0; i < 100; ++i)
    {
        // 100 frames of 2400 samples are 5 s of signal. Drawing them too keeps first-paint work
        // out of the measured loop.
        scene.Feed();
        scene.editor->Invalidate();
        scene.ws->UpdateWindow(scene.window.get());
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration feeding{}, drawing{};
    int64_t frames = 0;
    for (auto _ : state)
    {
        const auto a = Clock::now();
        scene.Feed();
        // One reading ends the feeding and starts the drawing, so no time falls between the two.
        const auto b = Clock::now();
        scene.editor->Invalidate();
        scene.ws->UpdateWindow(scene.window.get());
        drawing += Clock::now() - b;
        feeding += b - a;
        ++frames;
    }
    const double us = 1e-3 * double(std::chrono::duration_cast<std::chrono::nanoseconds>(drawing).count());
    const double feedUs = 1e-3 * double(std::chrono::duration_cast<std::chrono::nanoseconds>(feeding).count());
    state.counters["us_per_frame"] = us / double(frames);
    state.counters["feed_us"] = feedUs / double(frames);
    // Without rows the drawing time would leave out the sonogram's content, so the result is
    // marked as an error.
    if (scene.analyzer.GetSonogram().GetRowCount() <= 0)
        state.SkipWithError("the sonogram kept no rows");
}
BENCHMARK(BM_AnalyzerGraphWithSonogramFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
