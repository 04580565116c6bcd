// The automatic pitch corrector in 256-sample blocks with formants kept (the default), in ns per
// sample and channel: 2 and 8 channels at 44.1 and 192 kHz beside FFTW doing the same transforms
// (per channel and frame: the window, a forward and an inverse real transform of N points, the
// window again and the overlap-add), which is the floor; and the framework's share, the plug-in
// through its adapter beside the product alone (stereo, 44.1 kHz, the default and the worst case:
// eight channels' spread with formant shift).
#include "bench/zp_bench_pair.h"
#include "plugin/framework/zp_effect_adapter.h"
#include "products/zp_auto_pitch/zp_auto_pitch_effect.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using P = ZpAutoPitchAudioEffectPlugin;
constexpr int32_t kBlock = 256;
constexpr int32_t kSpan = 4096; // samples per timed call: whole hops at every frame size
constexpr double kPi = 3.14159265358979323846;

struct Signal
{
    std::vector<std::vector<float>> channels;
    explicit Signal(int32_t count, int32_t rate)
    {
        for (int32_t c = 0; c < count; ++c)
        {
            std::vector<float> x(kSpan);
            for (int32_t i = 0; i < kSpan; ++i)
                x[static_cast<size_t>(i)] = static_cast<float>(0.4 * std::sin(2 * kPi * (220.0 + 30.0 * c) * i / rate) +
                                                               0.1 * std::sin(2 * kPi * (660.0 + 50.0 * c) * i / rate));
            channels.push_back(x);
        }
    }
};

// The same transforms in FFTW: per channel one frame of N points every hop.
struct FFTWFloor
{
    int32_t n, hop, channels;
    float* frame;
    fftwf_complex* spectrum;
    fftwf_plan forward, inverse;
    std::vector<float> window;
    std::vector<std::vector<float>> accumulator;

    FFTWFloor(int32_t size, int32_t count)
        : n(size)
        , hop(size / 4)
        , channels(count)
        , window(static_cast<size_t>(size))
    {
        frame = fftwf_alloc_real(static_cast<size_t>(n));
        spectrum = fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1));
        forward = fftwf_plan_dft_r2c_1d(n, frame, spectrum, FFTW_MEASURE);
        inverse = fftwf_plan_dft_c2r_1d(n, spectrum, frame, FFTW_MEASURE);
        for (int32_t i = 0; i < n; ++i)
            window[static_cast<size_t>(i)] = static_cast<float>(0.5 - 0.5 * std::cos(2 * kPi * i / (n - 1)));
        accumulator.assign(static_cast<size_t>(count), std::vector<float>(static_cast<size_t>(2 * n)));
    }
    ~FFTWFloor()
    {
        fftwf_destroy_plan(forward);
        fftwf_destroy_plan(inverse);
        fftwf_free(frame);
        fftwf_free(spectrum);
    }
    void Run(const Signal& signal)
    {
        for (int32_t c = 0; c < channels; ++c)
        {
            const float* x = signal.channels[static_cast<size_t>(c)].data();
            float* acc = accumulator[static_cast<size_t>(c)].data();
            for (int32_t at = 0; at + hop <= kSpan; at += hop)
            {
                for (int32_t i = 0; i < n; ++i)
                    frame[i] = x[(at + i) % kSpan] * window[static_cast<size_t>(i)];
                fftwf_execute(forward);
                fftwf_execute(inverse);
                for (int32_t i = 0; i < n; ++i)
                    acc[n + i] += frame[i] * window[static_cast<size_t>(i)];
                std::copy(acc + hop, acc + 2 * n, acc);
                std::fill(acc + 2 * n - hop, acc + 2 * n, 0.0f);
            }
        }
    }
};

std::unique_ptr<ZpAudioEffectPluginToAudioPluginAdapter> Make(int32_t rate)
{
    auto plugin = std::make_unique<ZpAudioEffectPluginToAudioPluginAdapter>("ZpAutoPitch",
                                                                            &ZpAutoPitchAudioEffectPluginInterface);
    plugin->Initialize();
    plugin->SetSampleRate(rate);
    plugin->InitProcessing();
    return plugin;
}

void RunProduct(P& product, Signal& signal, int32_t channels)
{
    for (int32_t at = 0; at < kSpan; at += kBlock)
    {
        float* io[8] = {};
        for (int32_t c = 0; c < channels; ++c)
            io[c] = signal.channels[static_cast<size_t>(c)].data() + at;
        product.ProcessAudio(nullptr, io, io, kBlock);
    }
}

// range(0) channels, range(1) rate.
void BM_AutoPitchBesideFFTW(benchmark::State& state)
{
    const int32_t channels = static_cast<int32_t>(state.range(0));
    const int32_t rate = static_cast<int32_t>(state.range(1));
    auto plugin = Make(rate);
    P& product = *static_cast<P*>(plugin->GetProduct());
    product.InitProcessing(channels, rate);
    product.Update();
    Signal signal(channels, rate), input(channels, rate);
    FFTWFloor floor(product.GetProcessor(0).GetFrameSize(), channels);
    ZpBench::TimePair(
        state,
        [&] {
            signal.channels = input.channels;
            RunProduct(product, signal, channels);
            benchmark::DoNotOptimize(signal.channels[0].data());
        },
        [&] {
            signal.channels = input.channels;
            floor.Run(signal);
            benchmark::DoNotOptimize(floor.accumulator[0].data());
        });
    if (!product.HasCorrection())
        state.SkipWithError("no pitch was detected");
    const double samples = static_cast<double>(kSpan) * channels;
    state.counters["ns_per_sample"] = state.counters["ns_ours"] / samples;
    state.counters["ns_per_sample_fftw"] = state.counters["ns_reference"] / samples;
    state.counters["frame"] = product.GetProcessor(0).GetFrameSize();
}

// The framework's share: stereo 44.1 kHz through the adapter beside the product alone; range(0) 1
// is the worst case (left and right apart with formant shift).
void BM_AutoPitchFrameworkShare(benchmark::State& state)
{
    auto plugin = Make(44100);
    P& product = *static_cast<P*>(plugin->GetProduct());
    if (state.range(0) == 1)
    {
        product.GetRecord(P::kWidth).mReal.mValue = 30.0;
        product.GetRecord(P::kFormantShift).mReal.mValue = 3.0;
        product.GetRecord(P::kDryWet).mReal.mValue = 1.0;
        product.Update();
        product.ResetSmoothing();
    }
    Signal signal(2, 44100), input(2, 44100);
    ZpBench::TimePair(
        state,
        [&] {
            signal.channels = input.channels;
            for (int32_t at = 0; at < kSpan; at += kBlock)
            {
                float* io[128] = {signal.channels[0].data() + at, signal.channels[1].data() + at};
                plugin->ProcessAudio(io, io, kBlock);
            }
            benchmark::DoNotOptimize(signal.channels[0].data());
        },
        [&] {
            signal.channels = input.channels;
            RunProduct(product, signal, 2);
            benchmark::DoNotOptimize(signal.channels[0].data());
        });
    state.counters["ns_per_sample"] = state.counters["ns_ours"] / (2.0 * kSpan);
    state.counters["framework_share"] = 1.0 - 1.0 / state.counters["ratio"];
}

} // namespace

BENCHMARK(BM_AutoPitchBesideFFTW)->Args({2, 44100})->Args({8, 44100})->Args({2, 192000})->Args({8, 192000});
BENCHMARK(BM_AutoPitchFrameworkShare)->Arg(0)->Arg(1);

BENCHMARK_MAIN();
