// Biquad cascades of ten sections on stereo blocks of 512 samples (zp_biquad_pairs.h), and the
// vector kernels, each pair timed interleaved on the same data (see zp_bench_pair.h) after checking
// that both sides agree. "ratio" is ours / reference.
#include "bench/zp_bench_pair.h"
#include "bench/zp_biquad_pairs.h"
#include "dsp/kernels/zp_vector_kernels.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using ZpBench::Noise;

// The runners and chains against the plain loops (zp_biquad_pairs.h).
void BM_Biquads(benchmark::State& state, ZpBench::BiquadPairKind kind)
{
    ZpBench::BiquadPair pair = ZpBench::MakeBiquadPair(kind);
    if (!pair.mAgree)
    {
        state.SkipWithError("the runs differ");
        return;
    }
    ZpBench::TimePair(state, pair.mOurs, pair.mReference);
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

BENCHMARK_CAPTURE(BM_Biquads, CascadeDouble, ZpBench::BiquadPairKind::kCascadeDouble)
    ->Name("BM_BiquadRunCascadeDouble");
BENCHMARK_CAPTURE(BM_Biquads, CascadeFloat, ZpBench::BiquadPairKind::kCascadeFloat)->Name("BM_BiquadRunCascadeFloat");
BENCHMARK_CAPTURE(BM_Biquads, SectionBySectionDouble, ZpBench::BiquadPairKind::kSectionBySectionDouble)
    ->Name("BM_BiquadRunSectionBySectionDouble");
BENCHMARK_CAPTURE(BM_Biquads, SectionBySectionFloat, ZpBench::BiquadPairKind::kSectionBySectionFloat)
    ->Name("BM_BiquadRunSectionBySectionFloat");
BENCHMARK_CAPTURE(BM_Biquads, SectionFormulaDouble, ZpBench::BiquadPairKind::kSectionFormulaDouble)
    ->Name("BM_BiquadRunSectionFormulaDouble");
BENCHMARK_CAPTURE(BM_Biquads, SectionFormulaFloat, ZpBench::BiquadPairKind::kSectionFormulaFloat)
    ->Name("BM_BiquadRunSectionFormulaFloat");
BENCHMARK_CAPTURE(BM_Biquads, ChainMono, ZpBench::BiquadPairKind::kChainMono)->Name("BM_BiquadChainMono");
BENCHMARK_CAPTURE(BM_Biquads, ChainStereo, ZpBench::BiquadPairKind::kChainStereo)->Name("BM_BiquadChainStereo");
BENCHMARK(BM_VectorMultiplyAddScalar)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_VectorMix)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_VectorSum)->Arg(4096)->Arg(1 << 20);

BENCHMARK_MAIN();
