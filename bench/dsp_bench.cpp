// Biquad cascade of ten sections on stereo audio through the library states, beside a plain scalar
// direct-form-I loop and the SSE section run; vector kernels beside memcpy of the same bytes.
#include "dsp/analyzer/zp_biquad_chain.h"
#include "dsp/kernels/zp_biquad_filter.h"
#include "dsp/kernels/zp_vector_kernels.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kSections = 10;
constexpr int kBlock = 512;

std::vector<float> Noise(std::size_t n)
{
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v)
        x = dist(gen);
    return v;
}

void DesignBands(ZpBiquadChain& chain)
{
    for (int i = 0; i < kSections; ++i)
        chain.GetFilter(i).Design(i % 3, 3.0, 50.0 * (i + 1) * (i + 1), 48000, 1.2);
}

// Per-sample-per-section time: counters are set so that "ns_per_sample_section" reads directly.
void Report(benchmark::State& state)
{
    state.counters["ns_per_sample_section"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock * 2 * kSections,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BiquadChainStereo(benchmark::State& state)
{
    ZpBiquadChain left(kSections), right(kSections);
    DesignBands(left);
    DesignBands(right);
    std::vector<float> l = Noise(kBlock), r = Noise(kBlock);
    for (auto _ : state)
    {
        left.Process(l.data(), l.data(), kBlock);
        right.Process(r.data(), r.data(), kBlock);
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
    }
    Report(state);
}

void BM_BiquadRunDoubleSSEStereo(benchmark::State& state)
{
    ZpBiquadChain chain(kSections);
    DesignBands(chain);
    double states[2][kSections][4] = {};
    std::vector<float> ch[2] = {Noise(kBlock), Noise(kBlock)};
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kSections; ++i)
                BiquadRunDoubleSSE(chain.GetFilter(i).GetCoefficients(), states[c][i], ch[c].data(), ch[c].data(),
                                   kBlock);
        benchmark::DoNotOptimize(ch[0].data());
        benchmark::DoNotOptimize(ch[1].data());
    }
    Report(state);
}

// Reference: the textbook loop, section by section, double history.
void BM_ScalarDirectFormStereo(benchmark::State& state)
{
    ZpBiquadChain chain(kSections);
    DesignBands(chain);
    struct History
    {
        double x1, x2, y1, y2;
    };
    History h[2][kSections] = {};
    std::vector<float> ch[2] = {Noise(kBlock), Noise(kBlock)};
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kSections; ++i)
            {
                const double* k = chain.GetFilter(i).GetCoefficients();
                History s = h[c][i];
                float* d = ch[c].data();
                for (int n = 0; n < kBlock; ++n)
                {
                    const double x = d[n];
                    const double y = k[0] * x + k[3] * s.x1 + k[1] * s.x2 + k[4] * s.y1 + k[2] * s.y2;
                    s.x2 = s.x1;
                    s.x1 = x;
                    s.y2 = s.y1;
                    s.y1 = y;
                    d[n] = static_cast<float>(y) + 1e-15f;
                }
                h[c][i] = s;
            }
        benchmark::DoNotOptimize(ch[0].data());
        benchmark::DoNotOptimize(ch[1].data());
    }
    Report(state);
}

// Vector kernels over n floats (range 0), bytes counted as read plus written.
void BM_Memcpy(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<float> a = Noise(n), b(n);
    for (auto _ : state)
    {
        std::memcpy(b.data(), a.data(), n * sizeof(float));
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n * 8));
}

template <bool kSSE>
void BM_VectorMultiplyAddScalar(benchmark::State& state)
{
    ZpVectorKernelsSelect(kSSE);
    const int n = static_cast<int>(state.range(0));
    std::vector<float> a = Noise(static_cast<std::size_t>(n)), b(static_cast<std::size_t>(n));
    for (auto _ : state)
    {
        VectorMultiplyAddScalar(b.data(), a.data(), n, 1e-3f);
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n * 12);
    ZpVectorKernelsSelect(true);
}

template <bool kSSE>
void BM_VectorMix(benchmark::State& state)
{
    ZpVectorKernelsSelect(kSSE);
    const int n = static_cast<int>(state.range(0));
    std::vector<float> a = Noise(static_cast<std::size_t>(n)), b = Noise(static_cast<std::size_t>(n)),
                       d(static_cast<std::size_t>(n));
    for (auto _ : state)
    {
        VectorMix(d.data(), a.data(), 0.3f, b.data(), 0.7f, n);
        benchmark::DoNotOptimize(d.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n * 12);
    ZpVectorKernelsSelect(true);
}

template <bool kSSE>
void BM_VectorSum(benchmark::State& state)
{
    ZpVectorKernelsSelect(kSSE);
    const int n = static_cast<int>(state.range(0));
    std::vector<float> a = Noise(static_cast<std::size_t>(n));
    for (auto _ : state)
        benchmark::DoNotOptimize(VectorSum(a.data(), n));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n * 4);
    ZpVectorKernelsSelect(true);
}

} // namespace

BENCHMARK(BM_BiquadChainStereo);
BENCHMARK(BM_BiquadRunDoubleSSEStereo);
BENCHMARK(BM_ScalarDirectFormStereo);
BENCHMARK(BM_Memcpy)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_VectorMultiplyAddScalar<true>)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_VectorMultiplyAddScalar<false>)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_VectorMix<true>)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_VectorMix<false>)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_VectorSum<true>)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_VectorSum<false>)->Arg(4096)->Arg(1 << 20);

BENCHMARK_MAIN();
