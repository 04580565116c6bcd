// The costliest states the shell with modulators accepts: both modulators running with
// ZpLFO::kMaxTargets targets each and a multi-parameter with ZpMultiParameter::kMaxLinks links that
// is applied in every block, on the oscillator, stereo at 44.1 kHz in host blocks of 512 with the
// modulators' default 32-sample sub-blocks. range(0) says what the entries name: 0 the product's
// twelve parameters in turn, 1 the shape's morph only, 2 the product's eight own parameters, 3 the
// shape's four, and 4 the shape's four with one entry each (a list of 4 per modulator and
// multi-parameter), 5 the twelve shape parameters of the product's shape and both modulators'
// shapes, each shape with every operation of the costliest table (harmonics with phases, skews,
// the phase transform and the transfer curve) and the widest smoothing. The host moves the
// multi-parameter inside the block, as a VST 3 host's parameter changes arrive. Counters: ns per
// sample and the share of real time ("realtime", 1 is as slow as real time; "cpu_realtime" the
// same in the thread's own time, which the bounds hold). Since a parameter
// named twice is written once per pass, a full list costs what one entry per distinct parameter
// costs (3 against 4): the caps bound the lists' own share. The bounds held here: realtime below
// 0.25 where the entries name the product's own parameters or one parameter (1, 2), and below 0.5
// where they name shape parameters (0, 3, 4, 5), whose tables the plug-in renders at most once
// per ZpAudioPlugin::kShapeRenderSeconds.
#include "plugin/framework/zp_audio_thread.h"
#include "plugin/framework/zp_multi_parameter.h"
#include "products/common/zp_modulator_shell.h"
#include "products/zp_oscillator/zp_oscillator_effect.h"
#include "tests/support/zp_modulation_targets.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kBlock = 512;
constexpr int32_t kRate = 44100;
constexpr double kBound = 0.25;
constexpr double kShapeBound = 0.5;

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Every operation of a table at its costliest: two catalogue shapes, the custom envelope and the
// steps mixed in, the skews, the halving, seven harmonics read between the points, a phase
// transform and a transfer curve of several points, and the widest smoothing (its FFT path).
void MakeCostliestShape(ZpSignalGenerator& g)
{
    g.value = 7.5;
    g.EnvelopeDepth = 0.5;
    g.StepDepth = 0.5;
    g.Smoothness = 1.0;
    ZpSetCostlyShapeOperations(g);
    g.operations.Transform.AddPoint(0.7, 0.8);
    g.operations.AmplitudeTransform.AddPoint(0.4, -0.3);
    g.Update();
}

std::unique_ptr<ZpModulatorShellPlugin> MakeWorstState(int32_t kind)
{
    auto plugin = std::make_unique<ZpModulatorShellPlugin>("ZpOscillator", &ZpOscillatorAudioEffectPluginInterface);
    plugin->Initialize("Zephane", 450, 100);
    plugin->SetChannelCounts(2, 2);
    plugin->SetSampleRate(kRate);
    plugin->SetMaxBlockSize(kBlock);
    plugin->InitProcessing();
    // The product's 8 parameters and its shape's 4 (the morph at 8); with kind 5 the shape
    // parameters of the modulators too.
    std::vector<int32_t> shapes;
    for (int32_t i = 0; i < plugin->GetTotalParameterCount(); i++)
    {
        const ZpString name = plugin->GetParameterNameWithoutSection(i);
        if (name == "Shape" || name == "Shape custom morph" || name == "Shape step sequencer" ||
            name == "Shape smoothness")
            shapes.push_back(i);
    }
    if (kind == 5 && shapes.size() != 12)
        return nullptr;
    if (kind == 5)
    {
        MakeCostliestShape(static_cast<ZpOscillatorAudioEffectPlugin*>(plugin->GetProduct())->GetGenerator());
        for (int32_t m = 0; m < ZpModulatorShellPlugin::kModulators; m++)
            MakeCostliestShape(plugin->GetModulator(m).shape);
    }
    auto parameter = [&](int32_t i) {
        if (kind == 5)
            return shapes.empty() ? 8 : shapes[static_cast<size_t>(i) % shapes.size()];
        return kind == 0 ? i % 12 : kind == 1 ? 8 : kind == 2 ? i % 8 : 8 + i % 4;
    };
    ZpAimModulation(*plugin, parameter, kind == 4 ? 4 : ZpLFO::kMaxTargets,
                    kind == 4 ? 4 : ZpMultiParameter::kMaxLinks);
    return plugin;
}

void WorstState(benchmark::State& state)
{
    auto plugin = MakeWorstState(static_cast<int32_t>(state.range(0)));
    const int32_t kind = static_cast<int32_t>(state.range(0));
    if (plugin == nullptr)
    {
        state.SkipWithError("the oscillator does not list twelve shape parameters");
        return;
    }
    if (kind != 4 && (plugin->GetModulator(0).GetTargetCount() != ZpLFO::kMaxTargets ||
                      plugin->GetMultiParameter(0).GetLinkCount() != ZpMultiParameter::kMaxLinks))
    {
        state.SkipWithError("the lists did not reach their caps");
        return;
    }
    std::vector<float> inL(kBlock, 0.1f), inR(kBlock, -0.1f), outL(kBlock), outR(kBlock);
    float* in[128] = {inL.data(), inR.data()};
    float* out[128] = {outL.data(), outR.data()};
    ZpMultiParameter& multi = plugin->GetMultiParameter(0);
    int64_t samples = 0;
    double seconds = 0.0, cpuSeconds = 0.0;
    int32_t block = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadSeconds();
        // The host's move of the multi-parameter, applied to every link.
        {
            const ZpAudioThreadScope audio;
            multi.mValue.mReal.mValue = (block % 10) / 10.0;
            multi.Apply(false);
        }
        plugin->ProcessAudio(in, out, kBlock);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuSeconds += ThreadSeconds() - cpuStart;
        benchmark::DoNotOptimize(outL.data());
        samples += kBlock;
        block++;
    }
    const double perSample = samples > 0 ? seconds / static_cast<double>(samples) : 0.0;
    state.counters["ns_per_sample"] = perSample * 1e9;
    state.counters["realtime"] = perSample * kRate;
    // The bounds on the thread's own time, which other processes on a loaded machine leave alone.
    const double share = samples > 0 ? cpuSeconds / static_cast<double>(samples) * kRate : 0.0;
    state.counters["cpu_realtime"] = share;
    if ((kind == 1 || kind == 2) && share >= kBound)
        state.SkipWithError("the costliest accepted state costs more than a quarter of real time");
    if (kind != 1 && kind != 2 && share >= kShapeBound)
        state.SkipWithError((std::string("the costliest accepted state with shape targets costs more than half of "
                                         "real time: ") +
                             std::to_string(share))
                                .c_str());
}

// One render of the costliest table on the audio thread's road, its automated settings moved
// between renders as a modulator moves them (the smoothing's width too).
void CostliestRender(benchmark::State& state)
{
    ZpSignalGenerator g;
    MakeCostliestShape(g);
    int32_t step = 0;
    for (auto _ : state)
    {
        g.SetAutomated(0, (step % 10) / 10.0);
        g.SetAutomated(3, 0.5 + (step % 7) / 14.0);
        benchmark::DoNotOptimize(g.RenderPrepared());
        step++;
    }
}

} // namespace

BENCHMARK(CostliestRender)->MinTime(0.5);
BENCHMARK(WorstState)->DenseRange(0, 5)->MinTime(0.5);
BENCHMARK_MAIN();
