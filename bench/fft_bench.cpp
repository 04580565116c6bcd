// Real FFT, forward and inverse, 64 .. 65536 points, beside FFTW's measured plans (made once per
// size and process). Both sides start every transform by copying the same random input into their
// buffer (ours is in place), run interleaved, and must agree before they are timed; "ratio" is
// ours / FFTW.
#include "bench/zp_bench_pair.h"
#include "bench/zp_fft_pair.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

namespace {

// One pair per size for the whole run: FFTW plans once, whatever the benchmark library repeats.
ZpBench::FftPair& PairFor(int order)
{
    static std::map<int, std::unique_ptr<ZpBench::FftPair>> pairs;
    std::unique_ptr<ZpBench::FftPair>& p = pairs[order];
    if (!p)
        p = std::make_unique<ZpBench::FftPair>(order);
    return *p;
}

void BM_RealForward(benchmark::State& state)
{
    ZpBench::FftPair& p = PairFor(static_cast<int>(state.range(0)));
    if (!p.ForwardAgrees())
    {
        state.SkipWithError("forward transforms differ");
        return;
    }
    ZpBench::TimePair(
        state,
        [&] {
            p.OursForward();
            benchmark::DoNotOptimize(p.data.data());
        },
        [&] {
            p.FftwForward();
            benchmark::DoNotOptimize(p.out);
        });
}

void BM_RealInverse(benchmark::State& state)
{
    ZpBench::FftPair& p = PairFor(static_cast<int>(state.range(0)));
    if (!p.InverseAgrees())
    {
        state.SkipWithError("inverse transforms differ");
        return;
    }
    ZpBench::TimePair(
        state,
        [&] {
            p.OursInverse();
            benchmark::DoNotOptimize(p.data.data());
        },
        [&] {
            p.FftwInverse();
            benchmark::DoNotOptimize(p.in);
        });
}

// The portable kernels alone (kernel selection stays outside the timed loop); checked against the
// SIMD kernels first.
void BM_RealForwardPortable(benchmark::State& state)
{
    ZpBench::FftPair& p = PairFor(static_cast<int>(state.range(0)));
    p.OursForward();
    const std::vector<float> simd = p.data;
    ZpIppSelectKernels(false);
    p.OursForward();
    if (ZpBench::RelativeDifference(p.data, simd, simd.size()) > 1e-5)
        state.SkipWithError("portable and SIMD transforms differ");
    else
        for (auto _ : state)
        {
            p.OursForward();
            benchmark::DoNotOptimize(p.data.data());
        }
    ZpIppSelectKernels(true);
}

} // namespace

BENCHMARK(BM_RealForward)->DenseRange(6, 16);
BENCHMARK(BM_RealInverse)->DenseRange(6, 16);
BENCHMARK(BM_RealForwardPortable)->DenseRange(8, 16, 4);

BENCHMARK_MAIN();
