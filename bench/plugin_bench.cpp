// The plug-in framework's cost: a product through the whole pipeline beside the product called
// directly (overhead ratio), oversampling per host sample for the FIR and cubic paths, and the
// FIR's overlap-add beside a direct convolution of the same taps.
#include "bench/zp_pipeline_overhead.h"
#include "plugin/framework/zp_maker_plugin.h"
#include "plugin/framework/zp_oversampling.h"

#include <benchmark/benchmark.h>

#include <xmmintrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using ZpBench::BlockBuffers;
using ZpBench::PrepareForBlocks;
using ZpBench::RatioQuantile;

// Blocks of n samples through the host-facing plug-in beside the same product called directly
// (ZpBench::PipelineOverhead). range(1): 0 the test product, 1 the near-empty gain and pan product,
// 2 a product that does nothing.
// range(2): 1 runs the thread with flush-to-zero and denormals-are-zero set, as hosts run their
// audio threads; 0 leaves them clear, so the pipeline sets and restores them. The ratio is the
// median of the rounds' ratios.
void PipelineOverhead(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    const auto product = static_cast<ZpBench::Product>(state.range(1));
    const unsigned int mode = _mm_getcsr();
    _mm_setcsr(state.range(2) != 0 ? (mode | 0x8040u) : (mode & ~0x8040u));
    ZpBench::PipelineOverhead measure(product, n);
    std::vector<double> ratios;
    double pipeline = 0.0, direct = 0.0;
    for (auto _ : state)
    {
        ratios.push_back(measure.Round(pipeline, direct));
        benchmark::DoNotOptimize(measure.Output());
    }
    _mm_setcsr(mode);
    if (!measure.Agree())
        state.SkipWithError("the pipeline's output differs from the product's");
    std::sort(ratios.begin(), ratios.end());
    const double ratio = ratios.empty() ? 1.0 : ratios[ratios.size() / 2];
    const double blocks = static_cast<double>(state.iterations()) * measure.GetRound();
    state.counters["ratio"] = ratio;
    state.counters["ratio_p25"] = RatioQuantile(ratios, 0.25);
    state.counters["ratio_p75"] = RatioQuantile(ratios, 0.75);
    state.counters["overhead_pct"] = (ratio - 1.0) * 100.0;
    state.counters["overhead_ns_per_block"] = (pipeline - direct) * 1e9 / blocks;
    state.counters["direct_ns_per_sample"] = direct * 1e9 / (blocks * n);
    state.SetLabel(std::string(ZpBench::ProductName(product)) +
                   (state.range(2) != 0 ? ", host FTZ/DAZ" : ", FTZ/DAZ clear"));
}
BENCHMARK(PipelineOverhead)->ArgsProduct({{64, 256, 1024}, {0, 1}, {1, 0}});
// The pipeline's own time a block (overhead_ns_per_block), with a product that does nothing.
BENCHMARK(PipelineOverhead)->ArgsProduct({{256}, {2}, {1, 0}});

// The test product through the pipeline with range(1) = 1: four enabled multi-parameters linked to
// its parameters that are not ramped (a ramped one cuts the block into switching blocks, as does a
// running switch: that is the product's cost per call) and eight controller mappings on them;
// range(1) = 2: the same with one event for each mapping in every block (the cost per event);
// range(1) = 0: the plain pipeline. Beside the same instance's product called directly on the same
// buffers, interleaved in rounds as above.
void PipelineWithLinksAndMappings(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    const bool linked = state.range(1) != 0;
    const bool events = state.range(1) == 2;
    const unsigned int mode = _mm_getcsr();
    _mm_setcsr(mode | 0x8040u);
    auto make = [&]() {
        auto plugin = std::make_unique<ZpZephaneAudioEffectPlugin>("Bench", &ZpProductInterface<ZpTestProduct>);
        plugin->Initialize("Zephane", 100, 100);
        PrepareForBlocks(*plugin, n);
        return plugin;
    };
    auto plugin = make();
    if (linked)
    {
        const char* const keys[4] = {"Pan", "Shape", "Steps", "Invert"};
        for (int32_t m = 0; m < 4; m++)
        {
            ZpMultiParameter& mp = plugin->GetMultiParameter(m);
            mp.mEnabled.mBoolean.mValue = 1;
            mp.GetLink(0).mKey = keys[m];
            mp.ResolveKeys(false);
        }
        for (int32_t c = 0; c < 8; c++)
        {
            ZpControllerMapping& mapping = plugin->mControllers[c];
            mapping.mEnabled = true;
            mapping.mController = 20 + c;
            mapping.mKey = ZpString("MultiParameter ") + ZpString::FromInteger(1 + c % 4);
            mapping.ResolveKey();
        }
    }
    // The same instance's product called directly, on the same buffers (as ZpBench::PipelineOverhead).
    ZpAudioEffectPlugin* product = plugin->GetProduct();
    benchmark::DoNotOptimize(product);
    BlockBuffers buffers(n);
    float** in = buffers.in;
    float** out = buffers.out;
    ZpHostTimeInfo time;
    using Clock = std::chrono::steady_clock;
    constexpr int kRound = 16;
    std::vector<double> ratios;
    double direct = 0.0;
    int32_t sent = 0;
    for (auto _ : state)
    {
        double p = 0.0, d = 0.0;
        for (int side = 0; side < 2; side++)
        {
            const bool pipelineSide = (side == 0) == (ratios.size() % 2 == 0);
            const auto t0 = Clock::now();
            if (pipelineSide)
                for (int k = 0; k < kRound; k++)
                {
                    if (events)
                        for (int32_t c = 0; c < 8; c++)
                        {
                            const uint8_t bytes[3] = {0xB0, static_cast<uint8_t>(20 + c),
                                                      static_cast<uint8_t>((sent++ * 7) & 127)};
                            plugin->HostMIDIEvent(0, bytes);
                        }
                    plugin->ProcessAudio(in, out, n);
                }
            else
                for (int k = 0; k < kRound; k++)
                    product->ProcessAudio(&time, in, out, n);
            const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
            (pipelineSide ? p : d) += seconds;
        }
        direct += d;
        if (d > 0.0)
            ratios.push_back(p / d);
        benchmark::DoNotOptimize(buffers.ol.data());
    }
    _mm_setcsr(mode);
    std::sort(ratios.begin(), ratios.end());
    const double ratio = ratios.empty() ? 1.0 : ratios[ratios.size() / 2];
    const double blocks = static_cast<double>(state.iterations()) * kRound;
    state.counters["ratio"] = ratio;
    state.counters["ratio_p25"] = RatioQuantile(ratios, 0.25);
    state.counters["ratio_p75"] = RatioQuantile(ratios, 0.75);
    state.counters["overhead_pct"] = (ratio - 1.0) * 100.0;
    // From the median ratio and the direct side's mean block, which load disturbs less than the
    // difference of the sums.
    const double directBlock = blocks > 0 ? direct * 1e9 / blocks : 0.0;
    state.counters["overhead_ns_per_block"] = (ratio - 1.0) * directBlock;
    // The block's whole overhead shared among its events (the block's own share included).
    if (events)
        state.counters["overhead_ns_per_event"] = (ratio - 1.0) * directBlock / 8;
    state.SetLabel(events ? "4 multi-parameters, 8 mappings, 8 events a block"
                          : (linked ? "4 multi-parameters, 8 mappings" : "plain pipeline"));
}
BENCHMARK(PipelineWithLinksAndMappings)->ArgsProduct({{64, 256, 1024}, {0, 1, 2}});

void Oversampling(benchmark::State& state)
{
    const int32_t factor = static_cast<int32_t>(state.range(0));
    const bool fir = state.range(1) != 0;
    const int32_t n = 256;
    ZpOversamplingChannel channel;
    channel.mHostRate = 44100;
    channel.mFactor = factor;
    channel.mHighQuality = fir;
    channel.Setup();
    channel.Reserve(n);
    std::vector<float> input(n), output(n);
    for (int32_t i = 0; i < n; i++)
        input[static_cast<size_t>(i)] = static_cast<float>(std::sin(0.05 * i));
    for (auto _ : state)
    {
        channel.Upsample(input.data(), n);
        std::copy(channel.GetUpBuffer(), channel.GetUpBuffer() + n * factor, channel.GetWorkBuffer());
        channel.Downsample(output.data(), n, false);
        benchmark::DoNotOptimize(output.data());
    }
    state.counters["ns_per_host_sample"] = benchmark::Counter(
        static_cast<double>(n) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(fir ? "FIR" : "cubic");
}
BENCHMARK(Oversampling)->ArgsProduct({{2, 4, 8, 16}, {1, 0}});

void FirOverlapAdd(benchmark::State& state)
{
    const int32_t taps = static_cast<int32_t>(state.range(0));
    ZpFirKernel kernel(taps);
    kernel.Design(0.49f * 44100.0f, 4.0f * 44100.0f, taps, -1.0, true);
    kernel.PrepareSpectrum();
    ZpFirConvolution convolution(taps - 1);
    convolution.Reset();
    const int32_t n = 4096;
    std::vector<float> data(n, 0.25f);
    for (auto _ : state)
    {
        ZpFirConvolution::Process(kernel, convolution, data.data(), data.data(), n);
        benchmark::DoNotOptimize(data.data());
    }
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(n) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(FirOverlapAdd)->Arg(513)->Arg(2049);

void FirDirect(benchmark::State& state)
{
    const int32_t taps = static_cast<int32_t>(state.range(0));
    ZpFirKernel kernel(taps);
    kernel.Design(0.49f * 44100.0f, 4.0f * 44100.0f, taps, -1.0, true);
    const float* h = kernel.GetTaps();
    const int32_t n = 4096;
    std::vector<float> history(static_cast<size_t>(n + taps), 0.25f), out(n);
    for (auto _ : state)
    {
        for (int32_t i = 0; i < n; i++)
        {
            const float* x = history.data() + i;
            float sum = 0.0f;
            for (int32_t k = 0; k < taps; k++)
                sum += h[k] * x[taps - 1 - k];
            out[static_cast<size_t>(i)] = sum;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(n) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(FirDirect)->Arg(513)->Arg(2049);

} // namespace

BENCHMARK_MAIN();
