// The products' processing, stereo 44.1 kHz in 256-sample blocks, in ns per sample: the utility with
// a 50-node formula beside the same formula compiled by the C++ compiler, the wave shaper in Cubic
// and Logarithmic modes with 50 curve points, the limiter in each mode.
#include "products/zp_limiter/zp_limiter_effect.h"
#include "products/zp_utility/zp_utility_effect.h"
#include "products/zp_wave_shaper/zp_wave_shaper_effect.h"

#include "plugin/framework/zp_effect_adapter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Times three products and one hand-written loop on blocks of this many samples in two channels.
// Make builds a product and loads its settings from XML, and Run feeds it a fixed signal and
// reports the time per sample. Each product benchmark therefore differs only in its entry function
// and its XML. BM_UtilityFormulaNative bypasses both helpers and keeps the formula's history
// itself.
constexpr int32_t kBlock = 256;

// 0.3*x + 0.2*x1 - ... : 50 nodes (25 leaves, 25 operators).
const char* const kFormula = "0.3*x+0.2*x1-0.3*x2-0.1*y1+0.4*y2+0.01*x3-0.02*y3+0.5*sin(x)*0.5-abs(x4)*0.1+0.2*y4";

std::unique_ptr<ZpAudioEffectPluginToAudioPluginAdapter> Make(const char* name, ZpPluginInterfaceFunction entry,
                                                               const std::string& xml)
{
    auto plugin = std::make_unique<ZpAudioEffectPluginToAudioPluginAdapter>(name, entry);
    plugin->Initialize();
    plugin->SetSampleRate(44100);
    ZpSettingsDocument document;
    document.ParseXml(xml.data(), xml.size());
    // The settings must be in place before the first block, or Run would time the product's
    // defaults instead of the chosen mode.
    plugin->Store(document, false);
    return plugin;
}

void Run(benchmark::State& state, ZpAudioEffectPluginToAudioPluginAdapter& plugin)
{
    std::vector<float> l(kBlock), r(kBlock);
    uint32_t seed = 1;
    for (int32_t i = 0; i < kBlock; i++)
    {
        // The fixed seed gives the same noise in every run, with unsigned wraparound as the
        // modulus. The top 24 bits map to -0.5 up to just below 0.5: the first seed is 1015568748,
        // whose sample is about -0.264.
        seed = seed * 1664525u + 1013904223u;
        l[static_cast<size_t>(i)] = static_cast<float>(std::sin(0.05 * i) * 0.8);
        r[static_cast<size_t>(i)] = static_cast<float>((seed >> 8) / 16777216.0 - 0.5);
    }
    for (auto _ : state)
    {
        // The same pointers serve as input and output, so the signal above is only the first
        // block's input; later blocks start from the previous result. The unused entries are null.
        float* io[128] = {l.data(), r.data()};
        plugin.ProcessAudio(io, io, kBlock);
        benchmark::DoNotOptimize(l.data());
    }
    // An inverted rate is time divided by the count. Each iteration counts 256 * 2 = 512 samples,
    // so a block of 1.024 microseconds gives 2 ns.
    state.counters["ns_per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock * 2,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_UtilityFormula(benchmark::State& state)
{
    // The formula goes into the attribute unescaped, so it must not contain quotes, ampersands or
    // angle brackets.
    auto plugin = Make("ZpUtility", &ZpUtilityAudioEffectPluginInterface,
                       std::string("<settings parameterExpressionEnabled=\"1\" parameterExpression=\"") + kFormula +
                           "\"/>");
    Run(state, *plugin);
}

// The same formula written in C++, with the same history, for the ratio.
void BM_UtilityFormulaNative(benchmark::State& state)
{
    std::vector<float> l(kBlock), r(kBlock);
    for (int32_t i = 0; i < kBlock; i++)
        l[static_cast<size_t>(i)] = r[static_cast<size_t>(i)] = static_cast<float>(std::sin(0.05 * i) * 0.8);
    // One row for each channel, kept across blocks: entries 0 to 3 hold x1 to x4 and entries 4 to
    // 7 hold y1 to y4.
    double h[2][8] = {};
    for (auto _ : state)
    {
        for (int c = 0; c < 2; c++)
        {
            float* o = c == 0 ? l.data() : r.data();
            double* v = h[c];
            for (int32_t i = 0; i < kBlock; i++)
            {
                const double x = o[i];
                const double y = 0.3 * x + 0.2 * v[0] - 0.3 * v[1] - 0.1 * v[4] + 0.4 * v[5] + 0.01 * v[2] -
                                 0.02 * v[6] + 0.5 * std::sin(x) * 0.5 - std::abs(v[3]) * 0.1 + 0.2 * v[7];
                // Only the stored sample is clamped; the history keeps the raw y, so 1.3 is
                // written as 1.0 but fed back as 1.3. The feedback weights add up to 0.1 + 0.4 +
                // 0.02 + 0.2 = 0.72, below 1, so y stays bounded.
                o[i] = static_cast<float>(std::clamp(y, -1.0, 1.0));
                // Shifts from the oldest entry down, so each value is copied before it is
                // overwritten.
                v[3] = v[2], v[2] = v[1], v[1] = v[0], v[0] = x;
                v[7] = v[6], v[6] = v[5], v[5] = v[4], v[4] = y;
            }
        }
        benchmark::DoNotOptimize(l.data());
    }
    state.counters["ns_per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock * 2,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_WaveShaper(benchmark::State& state)
{
    std::string xml = "<settings parametershapingmode=\"" + std::to_string(state.range(0)) + "\"><graph>";
    for (int i = 0; i < 50; i++)
    {
        // Dividing by 49 puts the 50 points on 0 to 1 with both ends included. Point 12 has x =
        // 0.244898 and y = 0.494872.
        const double x = i / 49.0;
        xml += "<Point x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(std::sqrt(x)) + "\" Type=\"Mode 2\"/>";
    }
    auto plugin = Make("ZpWaveShaper", &ZpWaveShaperAudioEffectPluginInterface, xml + "</graph></settings>");
    Run(state, *plugin);
}

void BM_Limiter(benchmark::State& state)
{
    // Indexed by the benchmark's argument. DenseRange includes both ends, so 0 to 7 needs exactly
    // these eight entries; a change to one must be made in the other.
    const char* modes[8] = {"Soft 1", "Soft 2", "Soft 3", "Soft 4", "Clip 1", "Clip 2", "Clip 3", "Disabled"};
    auto plugin = Make("ZpLimiter", &ZpLimiterAudioEffectPluginInterface,
                       std::string("<settings halfgain=\"0\" parametergain=\"6\" parametermodeEnum=\"") +
                           modes[state.range(0)] + "\"/>");
    Run(state, *plugin);
}

} // namespace

BENCHMARK(BM_UtilityFormula);
BENCHMARK(BM_UtilityFormulaNative);
BENCHMARK(BM_WaveShaper)->Arg(2)->Arg(3); // Cubic, Logarithmic
BENCHMARK(BM_Limiter)->DenseRange(0, 7);
BENCHMARK_MAIN();
