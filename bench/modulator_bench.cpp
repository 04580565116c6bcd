// The modulators' costly sources, stereo or mono blocks of 256 samples: the pitch source at accuracy
// 0.8 and 1.0 (hops of 54 and 5 samples) at 44.1 and 96 kHz in ns per sample, with its transform
// per hop beside FFTW's for the same 4096 points; and the level follower with its band-pass beside a
// plain loop of the same formulas (ratio ours / reference).
#include "bench/zp_bench_pair.h"
#include "dsp/analyzer/zp_frequency_analyzer.h"
#include "dsp/kernels/zp_biquad_filter.h"
#include "plugin/framework/zp_midi_processor.h"
#include "products/common/zp_modulator.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Times the pitch source, a 4096-point transform and the level follower, and checks each result
// before its figures count. The pitch case makes its own tone block by block, times only the
// Process call and publishes counters. The transform and follower cases first run our code and a
// reference on the same input, report an error if the results differ, and only then hand both to
// ZpBench::TimePair as closures. State in both followers carries on from the check into the timed
// runs.
constexpr int32_t kBlock = 256;
constexpr double kPi = 3.14159265358979323846;

// Sums a partial at f with amplitude 0.5 and one at 2f with 0.2, so the peak stays below 0.7.
// Phase starts at 0 on each call.
std::vector<float> Tone(double f, double rate, int32_t count)
{
    std::vector<float> s(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        s[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(2.0 * kPi * f * i / rate) +
                                                       0.2 * std::sin(2.0 * kPi * 2.0 * f * i / rate));
    return s;
}

// Pitch source: range(0) accuracy in percent, range(1) the rate.
void BM_PitchSource(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(1));
    auto lfo = std::make_unique<ZpLFO>();
    lfo->mode = kZpLFOPitch;
    // Mode and accuracy are written before InitProcessing, so the source is initialised with them.
    // An argument of 80 becomes 0.8.
    lfo->pitch.Accuracy.mReal.mValue = static_cast<double>(state.range(0)) / 100.0;
    lfo->InitProcessing(rate);
    std::vector<float> block(kBlock);
    ZpHostTimeInfo time;
    int64_t samples = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        // The tone continues from block to block (made outside the timed part).
        for (int32_t i = 0; i < kBlock; ++i)
        {
            const double t = static_cast<double>(samples + i) / rate;
            block[static_cast<size_t>(i)] =
                static_cast<float>(0.5 * std::sin(2.0 * kPi * 220.0 * t) + 0.2 * std::sin(2.0 * kPi * 440.0 * t));
        }
        float* inputs[16] = {block.data()};
        // This clock spans Process alone, while the benchmark's own time column also includes
        // making the tone. Read ns_per_sample for the cost of the source.
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(lfo->Process(&time, inputs, kBlock, 1, false));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        samples += kBlock;
    }
    // The pitch is judged only after more than 8192 samples, that is from the 33rd block on. Short
    // calibration runs have not fed the detector enough signal to be tested.
    if (std::abs(lfo->pitch.detector.GetPitch() - 220.0) > 0.5 && samples > 8192)
        state.SkipWithError("the pitch source lost the tone");
    state.counters["ns_per_sample"] = samples > 0 ? seconds * 1e9 / static_cast<double>(samples) : 0.0;
    state.counters["hop"] = lfo->pitch.detector.GetHop();
}

// The transform of one hop: a windowed 4096-point frame, ours (in place) beside FFTW's plan.
void BM_PitchTransformPerHop(benchmark::State& state)
{
    constexpr int32_t n = 4096;
    const std::vector<float> frame = Tone(220.0, 44100.0, n);
    std::vector<float> ours(n);
    ZpRealFFT fft;
    fft.SetSize(n);
    float* in = fftwf_alloc_real(n);
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    // Planning with FFTW_MEASURE overwrites both arrays, so the frame is copied into the input
    // only afterwards.
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    std::memcpy(ours.data(), frame.data(), n * sizeof(float));
    fft.Forward(ours.data());
    std::memcpy(in, frame.data(), n * sizeof(float));
    fftwf_execute(plan);
    double peak = 0.0, error = 0.0;
    // Our result is read as real and imaginary pairs at 2k and 2k+1. Its 4096 floats cannot hold
    // all 2049 bins as such pairs, so bins 0 and 2048 stay out of the comparison.
    for (int32_t k = 1; k < n / 2; ++k)
    {
        peak = std::max(peak, std::hypot(double(out[k][0]), double(out[k][1])));
        error =
            std::max({error, std::abs(double(ours[2 * k]) - out[k][0]), std::abs(double(ours[2 * k + 1]) - out[k][1])});
    }
    // The error limit scales with the largest bin: a peak of 700 allows 0.07. This branch does not
    // return, because the plan and arrays below must still be released.
    if (error > 1e-4 * peak)
        state.SkipWithError("the transforms differ");
    else
        ZpBench::TimePair(
            state,
            [&] {
                // The in-place transform has replaced the samples with the spectrum, so each run
                // needs a fresh copy. The reference copies too, which puts the same cost on both
                // sides.
                std::memcpy(ours.data(), frame.data(), n * sizeof(float));
                fft.Forward(ours.data());
                benchmark::DoNotOptimize(ours.data());
            },
            [&] {
                std::memcpy(in, frame.data(), n * sizeof(float));
                fftwf_execute(plan);
                benchmark::DoNotOptimize(out);
            });
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}

// The follower's formulas written plainly: two direct-form-I sections per channel, the channel sum of
// squares, the attack/release level.
struct PlainFollower
{
    // Coefficient order, as Run uses it: x[n], x[n-2], y[n-2], x[n-1], y[n-1]. Feedback terms are
    // added, so their signs are already in the values. Both arrays must be filled before Run.
    double h[5], g[5];
    // Indexed by channel, then section, then history: x[n-1], x[n-2], y[n-1], y[n-2].
    double d[2][2][4] = {};
    double level = 0.0, attack = 0.0, release = 0.0;

    void Run(float* const* inputs, int32_t count)
    {
        for (int32_t j = 0; j < count; ++j)
        {
            double s = 0.0;
            for (int32_t c = 0; c < 2; ++c)
            {
                const double x = inputs[c][j];
                double* a = d[c][0];
                // The added 1e-15 keeps the recursion from decaying into denormals, which would
                // slow the loop on silence.
                const double y1 = h[0] * x + h[3] * a[0] + h[1] * a[1] + h[4] * a[2] + h[2] * a[3] + 1e-15;
                // The older value must move first, or x[n-1] would be lost before it becomes
                // x[n-2].
                a[1] = a[0], a[0] = x, a[3] = a[2], a[2] = y1;
                double* b = d[c][1];
                const double y2 = g[0] * y1 + g[3] * b[0] + g[1] * b[1] + g[4] * b[2] + g[2] * b[3] + 1e-15;
                b[1] = b[0], b[0] = y1, b[3] = b[2], b[2] = y2;
                s += y2 * y2;
            }
            // Root of the mean square of the two channels: outputs 0.3 and 0.4 give sqrt(0.125),
            // about 0.354.
            const double v = std::sqrt(s / 2 + 1e-15);
            const double k = v > level ? attack : release;
            // One-pole smoothing: with k = 0.9 and a steady v of 1, the level goes from 0 to 0.1,
            // then 0.19.
            level = (1.0 - k) * v + k * level + 1e-15;
        }
    }
};

void BM_FollowerBandPass(benchmark::State& state)
{
    const double rate = 44100.0;
    auto lfo = std::make_unique<ZpLFO>();
    lfo->mode = kZpLFOEnvelope;
    // The band limits are held as log10 of the frequency: 200 Hz is about 2.301 and 5000 Hz about
    // 3.699.
    lfo->follower.BandPassMin.mReal.mValue = std::log10(200.0);
    lfo->follower.BandPassMax.mReal.mValue = std::log10(5000.0);
    lfo->InitProcessing(rate);
    PlainFollower plain;
    ZpBiquadFilter hp, lp;
    hp.Design(kZpBiquadHighPass, 0.0, 200.0, rate, lfo->follower.BandPassQ.mReal.mValue);
    lp.Design(kZpBiquadLowPass, 0.0, 5000.0, rate, lfo->follower.BandPassQ.mReal.mValue);
    std::copy(hp.GetCoefficients(), hp.GetCoefficients() + 5, plain.h);
    std::copy(lp.GetCoefficients(), lp.GetCoefficients() + 5, plain.g);
    // Read after InitProcessing so that the plain loop smooths with the coefficients the follower
    // holds at that point.
    plain.attack = lfo->follower.attackCoefficient;
    plain.release = lfo->follower.releaseCoefficient;
    const std::vector<float> left = Tone(440.0, rate, kBlock), right = Tone(660.0, rate, kBlock);
    float* inputs[16] = {const_cast<float*>(left.data()), const_cast<float*>(right.data())};
    ZpHostTimeInfo time;
    // Forty blocks are 10,240 samples, about 0.23 s, through both sides. They must see the same
    // number of blocks for their levels to be comparable.
    for (int32_t i = 0; i < 40; ++i)
    {
        lfo->Process(&time, inputs, kBlock, 2, false);
        plain.Run(inputs, kBlock);
    }
    if (std::abs(lfo->follower.level - plain.level) > 1e-9 * std::max(1.0, plain.level))
    {
        state.SkipWithError("the follower and the plain loop differ");
        return;
    }
    ZpBench::TimePair(
        state, [&] { benchmark::DoNotOptimize(lfo->Process(&time, inputs, kBlock, 2, false)); },
        [&] {
            plain.Run(inputs, kBlock);
            benchmark::DoNotOptimize(plain.level);
        });
    // TimePair has to run first, since these lines read the ns_ours and ns_reference counters.
    // Dividing by 256 gives the cost per stereo sample.
    state.counters["ns_per_sample"] = state.counters["ns_ours"] / kBlock;
    state.counters["ns_per_sample_reference"] = state.counters["ns_reference"] / kBlock;
}

} // namespace

BENCHMARK(BM_PitchSource)->Args({80, 44100})->Args({100, 44100})->Args({80, 96000})->Args({100, 96000});
BENCHMARK(BM_PitchTransformPerHop);
BENCHMARK(BM_FollowerBandPass);

BENCHMARK_MAIN();
