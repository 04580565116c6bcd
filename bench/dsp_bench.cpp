// Biquad cascades of ten sections on stereo blocks of 512 samples, and the vector kernels, each
// pair timed interleaved on the same data (see zp_bench_pair.h) after checking that both sides
// agree. Every call starts from the same block (copied in), so the data never drifts to
// infinities or denormals. "ratio" is ours / reference.
#include "bench/zp_bench_pair.h"
#include "dsp/analyzer/zp_biquad_chain.h"
#include "dsp/kernels/zp_biquad_filter.h"
#include "dsp/kernels/zp_vector_kernels.h"

#include <benchmark/benchmark.h>

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kSections = 10;
constexpr int kBlock = 512;

std::vector<float> Noise(std::size_t n, unsigned seed = 3)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v)
        x = dist(gen);
    return v;
}

// Peaks, shelves and passes from 50 Hz to 5 kHz.
void DesignBands(ZpBiquadChain& chain)
{
    for (int i = 0; i < kSections; ++i)
        chain.GetFilter(i).Design(i % 3, 3.0, 50.0 * (i + 1) * (i + 1), 48000, 1.2);
}

template <typename T>
std::vector<T> Coefficients(ZpBiquadChain& chain)
{
    std::vector<T> c;
    for (int i = 0; i < kSections; ++i)
    {
        const ZpBiquadFilter& f = chain.GetFilter(i);
        if constexpr (sizeof(T) == sizeof(double))
            c.insert(c.end(), f.GetCoefficients(), f.GetCoefficients() + 5);
        else
        {
            ZpBiquadFilterFloat g;
            g.Design(f.GetType(), float(f.GetGain()), float(f.GetFrequency()), float(f.GetSampleRate()),
                     float(f.GetQ()));
            c.insert(c.end(), g.GetCoefficients(), g.GetCoefficients() + 5);
        }
    }
    return c;
}

// The reference: a plain transposed direct form II loop, section after section over the block,
// history in T, data between sections in float, 1e-15 on each output.
template <typename T>
struct TransposedDirectForm
{
    explicit TransposedDirectForm(std::vector<T> coefficients)
        : c(std::move(coefficients))
        , z(2 * c.size() / 5, T(0))
    {
    }
    void Process(float* d, int count)
    {
        for (std::size_t k = 0; k < c.size() / 5; ++k)
        {
            const T* q = c.data() + 5 * k;
            const T b0 = q[0], b1 = q[3], b2 = q[1], a1 = q[4], a2 = q[2]; // y = ... + a1 y1 + a2 y2
            T z1 = z[2 * k], z2 = z[2 * k + 1];
            for (int n = 0; n < count; ++n)
            {
                const T x = d[n];
                const T y = b0 * x + z1;
                z1 = b1 * x + a1 * y + z2;
                z2 = b2 * x + a2 * y;
                d[n] = static_cast<float>(y) + 1e-15f;
            }
            z[2 * k] = z1;
            z[2 * k + 1] = z2;
        }
    }
    std::vector<T> c, z;
};

// Both channels through one side; each call starts from the same input.
struct Stereo
{
    std::vector<float> source[2] = {Noise(kBlock, 3), Noise(kBlock, 4)};
    std::vector<float> data[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    void Load()
    {
        for (int c = 0; c < 2; ++c)
            std::memcpy(data[c].data(), source[c].data(), kBlock * sizeof(float));
    }
};

bool Agree(const Stereo& a, const Stereo& b, double tolerance)
{
    return ZpBench::RelativeDifference(a.data[0], b.data[0], kBlock) <= tolerance &&
           ZpBench::RelativeDifference(a.data[1], b.data[1], kBlock) <= tolerance;
}

// The pipelined SSE cascade runs against the plain loop, in double and in float; and the
// single-section runs called section after section (the recursion of one section, in its stated
// order, bounds them) against the same loop.
template <typename T, bool kPipelined>
void BM_BiquadRun(benchmark::State& state)
{
    ZpBiquadChain chain(kSections);
    DesignBands(chain);
    const std::vector<T> c = Coefficients<T>(chain);
    std::vector<T> history[2] = {std::vector<T>(4 * kSections), std::vector<T>(4 * kSections)};
    TransposedDirectForm<T> plain[2] = {TransposedDirectForm<T>(c), TransposedDirectForm<T>(c)};
    Stereo ours, reference;
    auto runOurs = [&] {
        ours.Load();
        for (int ch = 0; ch < 2; ++ch)
        {
            float* d = ours.data[ch].data();
            T* h = history[ch].data();
            if constexpr (kPipelined && sizeof(T) == sizeof(double))
                BiquadRunCascadeDoubleSSE(c.data(), h, kSections, d, d, kBlock);
            else if constexpr (kPipelined)
                BiquadRunCascadeSSE(c.data(), h, kSections, d, d, kBlock);
            else
                for (int k = 0; k < kSections; ++k)
                {
                    if constexpr (sizeof(T) == sizeof(double))
                        BiquadRunDoubleSSE(c.data() + 5 * k, h + 4 * k, d, d, kBlock);
                    else
                        BiquadRunSSE(c.data() + 5 * k, h + 4 * k, d, d, kBlock);
                }
        }
        benchmark::DoNotOptimize(ours.data[1].data());
    };
    auto runReference = [&] {
        reference.Load();
        for (int ch = 0; ch < 2; ++ch)
            plain[ch].Process(reference.data[ch].data(), kBlock);
        benchmark::DoNotOptimize(reference.data[1].data());
    };
    runOurs();
    runReference();
    if (!Agree(ours, reference, sizeof(T) == sizeof(double) ? 1e-5 : 1e-3))
    {
        state.SkipWithError("the runs differ");
        return;
    }
    ZpBench::TimePair(state, runOurs, runReference);
}

// The products' chain on each channel alone (two sections at a time in the lanes) against the
// plain loop.
void BM_BiquadChainMono(benchmark::State& state)
{
    ZpBiquadChain chain[2] = {ZpBiquadChain(kSections), ZpBiquadChain(kSections)};
    DesignBands(chain[0]);
    DesignBands(chain[1]);
    const std::vector<double> c = Coefficients<double>(chain[0]);
    TransposedDirectForm<double> plain[2] = {TransposedDirectForm<double>(c), TransposedDirectForm<double>(c)};
    Stereo ours, reference;
    auto runOurs = [&] {
        ours.Load();
        for (int ch = 0; ch < 2; ++ch)
            chain[ch].Process(ours.data[ch].data(), ours.data[ch].data(), kBlock);
        benchmark::DoNotOptimize(ours.data[1].data());
    };
    auto runReference = [&] {
        reference.Load();
        for (int ch = 0; ch < 2; ++ch)
            plain[ch].Process(reference.data[ch].data(), kBlock);
        benchmark::DoNotOptimize(reference.data[1].data());
    };
    runOurs();
    runReference();
    if (!Agree(ours, reference, 1e-5))
    {
        state.SkipWithError("the chains differ");
        return;
    }
    ZpBench::TimePair(state, runOurs, runReference);
}

// The reference of the stereo chain: left and right in the two SSE2 lanes of a transposed direct
// form II loop, section after section.
struct StereoLanes
{
    explicit StereoLanes(const std::vector<double>& coefficients)
        : c(coefficients)
        , z(4 * c.size() / 5, 0.0)
    {
    }
    void Process(float* left, float* right, int count)
    {
        const __m128 guard = _mm_set1_ps(1e-15f);
        for (std::size_t k = 0; k < c.size() / 5; ++k)
        {
            const double* q = c.data() + 5 * k;
            const __m128d b0 = _mm_set1_pd(q[0]), b1 = _mm_set1_pd(q[3]), b2 = _mm_set1_pd(q[1]);
            const __m128d a1 = _mm_set1_pd(q[4]), a2 = _mm_set1_pd(q[2]);
            __m128d z1 = _mm_loadu_pd(&z[4 * k]), z2 = _mm_loadu_pd(&z[4 * k + 2]);
            for (int n = 0; n < count; ++n)
            {
                const __m128d x = _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(left + n), _mm_load_ss(right + n)));
                const __m128d y = _mm_add_pd(_mm_mul_pd(b0, x), z1);
                z1 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(b1, x), _mm_mul_pd(a1, y)), z2);
                z2 = _mm_add_pd(_mm_mul_pd(b2, x), _mm_mul_pd(a2, y));
                const __m128 out = _mm_add_ps(_mm_cvtpd_ps(y), guard);
                _mm_store_ss(left + n, out);
                _mm_store_ss(right + n, _mm_shuffle_ps(out, out, 1));
            }
            _mm_storeu_pd(&z[4 * k], z1);
            _mm_storeu_pd(&z[4 * k + 2], z2);
        }
    }
    std::vector<double> c;
    std::vector<double> z; // z1 and z2 of left and right, per section
};

void BM_BiquadChainStereo(benchmark::State& state)
{
    ZpBiquadChain left(kSections), right(kSections);
    DesignBands(left);
    DesignBands(right);
    StereoLanes lanes(Coefficients<double>(left));
    Stereo ours, reference;
    auto runOurs = [&] {
        ours.Load();
        ZpBiquadChain::ProcessStereo(left, right, ours.data[0].data(), ours.data[1].data(), ours.data[0].data(),
                                     ours.data[1].data(), kBlock);
        benchmark::DoNotOptimize(ours.data[1].data());
    };
    auto runReference = [&] {
        reference.Load();
        lanes.Process(reference.data[0].data(), reference.data[1].data(), kBlock);
        benchmark::DoNotOptimize(reference.data[1].data());
    };
    runOurs();
    runReference();
    if (!Agree(ours, reference, 1e-5))
    {
        state.SkipWithError("the chains differ");
        return;
    }
    ZpBench::TimePair(state, runOurs, runReference);
}

// Vector kernels: the SSE routines against the portable loops (n floats, range 0).
// Results agree within tolerance relative to the largest output (sums: to the sum of magnitudes).
template <typename Run>
void KernelPair(benchmark::State& state, std::vector<float>& out, Run run, double tolerance = 1e-6)
{
    ZpVectorKernelsSelect(false);
    run();
    const std::vector<float> portable = out;
    ZpVectorKernelsSelect(true);
    run();
    if (ZpBench::RelativeDifference(out, portable, out.size()) > tolerance)
        state.SkipWithError("SSE and portable results differ");
    else
        ZpBench::TimePair(
            state, run, run, [] { ZpVectorKernelsSelect(true); }, [] { ZpVectorKernelsSelect(false); });
    ZpVectorKernelsSelect(true);
}

void BM_VectorMultiplyAddScalar(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<float> a = Noise(n), start = Noise(n, 5);
    std::vector<float> b(n);
    KernelPair(state, b, [&] {
        std::memcpy(b.data(), start.data(), n * sizeof(float));
        VectorMultiplyAddScalar(b.data(), a.data(), static_cast<int>(n), 1e-3f);
        benchmark::DoNotOptimize(b.data());
    });
}

void BM_VectorMix(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<float> a = Noise(n), b = Noise(n, 6);
    std::vector<float> d(n);
    KernelPair(state, d, [&] {
        VectorMix(d.data(), a.data(), 0.3f, b.data(), 0.7f, static_cast<int>(n));
        benchmark::DoNotOptimize(d.data());
    });
}

void BM_VectorSum(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<float> a = Noise(n);
    std::vector<float> sum(1);
    double magnitudes = 0;
    for (float x : a)
        magnitudes += std::abs(x);
    // The SSE sum adds in four lanes: its rounding differs from the portable one's.
    KernelPair(
        state, sum,
        [&] {
            sum[0] = VectorSum(a.data(), static_cast<int>(n));
            benchmark::DoNotOptimize(sum.data());
        },
        1e-6 * magnitudes / std::max(1.0, std::abs(double(VectorSum(a.data(), static_cast<int>(n))))));
}

} // namespace

BENCHMARK(BM_BiquadRun<double, true>)->Name("BM_BiquadRunCascadeDouble");
BENCHMARK(BM_BiquadRun<float, true>)->Name("BM_BiquadRunCascadeFloat");
BENCHMARK(BM_BiquadRun<double, false>)->Name("BM_BiquadRunSectionBySectionDouble");
BENCHMARK(BM_BiquadRun<float, false>)->Name("BM_BiquadRunSectionBySectionFloat");
BENCHMARK(BM_BiquadChainMono);
BENCHMARK(BM_BiquadChainStereo);
BENCHMARK(BM_VectorMultiplyAddScalar)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_VectorMix)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_VectorSum)->Arg(4096)->Arg(1 << 20);

BENCHMARK_MAIN();
