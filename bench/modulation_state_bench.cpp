// The costliest states the shell with modulators accepts: both modulators running with
// ZpLFO::kMaxTargets targets each and a multi-parameter with ZpMultiParameter::kMaxLinks links that
// is applied in every block, on the oscillator, stereo at 44.1 kHz in host blocks of 512 with the
// modulators' default 32-sample sub-blocks. range(0) says what the entries name: 0 the product's
// twelve parameters in turn, 1 the shape's morph only, 2 the product's eight own parameters, 3 the
// shape's four, and 4 the shape's four with one entry each (a list of 4 per modulator and
// multi-parameter). Counters: ns per sample and the share of real time ("realtime", 1 is as slow
// as real time). Since a parameter named twice is written once per pass, a full list costs what
// one entry per distinct parameter costs (3 against 4): the caps bound the lists' own share. The
// bound held here: realtime below 0.25 where the entries name the product's own parameters or one
// parameter (1, 2). The shape's parameters render the shape's table on every write, on the audio
// thread: 3 and 4 are reported beside them, not held to the bound.
#include "plugin/framework/zp_multi_parameter.h"
#include "products/common/zp_modulator_shell.h"
#include "products/zp_oscillator/zp_oscillator_effect.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kBlock = 512;
constexpr int32_t kRate = 44100;
constexpr double kBound = 0.25;

std::unique_ptr<ZpModulatorShellPlugin> MakeWorstState(int32_t kind)
{
    auto plugin = std::make_unique<ZpModulatorShellPlugin>("ZpOscillator", &ZpOscillatorAudioEffectPluginInterface);
    plugin->Initialize("Zephane", 450, 100);
    plugin->SetChannelCounts(2, 2);
    plugin->SetSampleRate(kRate);
    plugin->SetMaxBlockSize(kBlock);
    plugin->InitProcessing();
    // The product's 8 parameters and its shape's 4 (the morph at 8).
    auto parameter = [&](int32_t i) { return kind == 0 ? i % 12 : kind == 1 ? 8 : kind == 2 ? i % 8 : 8 + i % 4; };
    const int32_t targets = kind == 4 ? 4 : ZpLFO::kMaxTargets;
    const int32_t links = kind == 4 ? 4 : ZpMultiParameter::kMaxLinks;
    for (int32_t m = 0; m < ZpModulatorShellPlugin::kModulators; m++)
    {
        ZpLFO& lfo = plugin->GetModulator(m);
        lfo.Frequency.mReal.mValue = 1.0;
        lfo.HiSpeed = true;
        lfo.ChangeTargetParameter(0, parameter(m));
        for (int32_t i = 1; i < targets; i++)
            lfo.AddTarget(i - 1, parameter(i + m));
        lfo.SwitchEnabled(true);
    }
    ZpMultiParameter& multi = plugin->GetMultiParameter(0);
    multi.GetLink(0).mParameterIndex = parameter(0);
    for (int32_t i = 1; i < links; i++)
        multi.AddLink().mParameterIndex = parameter(i);
    multi.mEnabled.mBoolean.mValue = 1;
    return plugin;
}

void WorstState(benchmark::State& state)
{
    auto plugin = MakeWorstState(static_cast<int32_t>(state.range(0)));
    const int32_t kind = static_cast<int32_t>(state.range(0));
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
    double seconds = 0.0;
    int32_t block = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        // The host's move of the multi-parameter, applied to every link.
        multi.mValue.mReal.mValue = (block % 10) / 10.0;
        multi.Apply(false);
        plugin->ProcessAudio(in, out, kBlock);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(outL.data());
        samples += kBlock;
        block++;
    }
    const double perSample = samples > 0 ? seconds / static_cast<double>(samples) : 0.0;
    state.counters["ns_per_sample"] = perSample * 1e9;
    state.counters["realtime"] = perSample * kRate;
    if ((kind == 1 || kind == 2) && perSample * kRate >= kBound)
        state.SkipWithError("the costliest accepted state costs more than a quarter of real time");
}

} // namespace

BENCHMARK(WorstState)->DenseRange(0, 4)->MinTime(0.5);
BENCHMARK_MAIN();
