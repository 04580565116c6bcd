// Real FFT, forward and inverse, 64 .. 65536 points, beside FFTW's measured plans (made once per
// size and process). Both sides start every transform by copying the same random input into their
// buffer (ours is in place), run interleaved, and must agree before they are timed; "ratio" is
// ours / FFTW.
#include "bench/zp_bench_pair.h"
#include "platform/ipp/zp_ipp_core.h"
#include "platform/ipp/zp_ipp_fft.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

std::vector<float> Signal(int n)
{
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(static_cast<std::size_t>(n));
    for (float& x : v)
        x = dist(gen);
    return v;
}

// The input as a packed spectrum for the inverse transforms: the same values, bin N/2 in [1].
struct Pair
{
    explicit Pair(int order)
        : n(1 << order)
        , source(Signal(n))
    {
        ippsFFTInitAlloc_R_32f(&spec, order, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast);
        int bytes = 0;
        ippsFFTGetBufSize_R_32f(spec, &bytes);
        work.resize(static_cast<std::size_t>(bytes) + 1);
        data.resize(static_cast<std::size_t>(n));
        in = fftwf_alloc_real(static_cast<std::size_t>(n));
        out = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
        forward = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
        inverse = fftwf_plan_dft_c2r_1d(n, out, in, FFTW_MEASURE);
        // Half spectrum of the source read as Perm: bin 0 = [0], bin N/2 = [1], bin k = [2k], [2k+1].
        half.assign(static_cast<std::size_t>(n + 2), 0.0f);
        half[0] = source[0];
        half[static_cast<std::size_t>(n)] = source[1];
        for (int k = 1; k < n / 2; ++k)
        {
            half[static_cast<std::size_t>(2 * k)] = source[static_cast<std::size_t>(2 * k)];
            half[static_cast<std::size_t>(2 * k + 1)] = source[static_cast<std::size_t>(2 * k + 1)];
        }
    }
    ~Pair()
    {
        ippsFFTFree_R_32f(spec);
        fftwf_destroy_plan(forward);
        fftwf_destroy_plan(inverse);
        fftwf_free(in);
        fftwf_free(out);
    }
    void OursForward()
    {
        std::memcpy(data.data(), source.data(), source.size() * sizeof(float));
        ippsFFTFwd_RToPerm_32f_I(data.data(), spec, work.data());
    }
    void OursInverse()
    {
        std::memcpy(data.data(), source.data(), source.size() * sizeof(float));
        ippsFFTInv_PermToR_32f_I(data.data(), spec, work.data());
    }
    void FftwForward()
    {
        std::memcpy(in, source.data(), source.size() * sizeof(float));
        fftwf_execute(forward);
    }
    void FftwInverse()
    {
        std::memcpy(out, half.data(), half.size() * sizeof(float));
        fftwf_execute(inverse);
    }
    // FFTW's half spectrum in Perm order.
    std::vector<float> FftwAsPerm() const
    {
        std::vector<float> perm(static_cast<std::size_t>(n));
        perm[0] = out[0][0];
        perm[1] = out[n / 2][0];
        for (int k = 1; k < n / 2; ++k)
        {
            perm[static_cast<std::size_t>(2 * k)] = out[k][0];
            perm[static_cast<std::size_t>(2 * k + 1)] = out[k][1];
        }
        return perm;
    }
    bool ForwardAgrees()
    {
        OursForward();
        FftwForward();
        return ZpBench::RelativeDifference(data, FftwAsPerm(), data.size()) < 1e-5;
    }
    bool InverseAgrees()
    {
        OursInverse();
        FftwInverse();
        return ZpBench::RelativeDifference(data, in, data.size()) < 1e-5;
    }

    int n;
    std::vector<float> source, half, data;
    IppsFFTSpec_R_32f* spec = nullptr;
    std::vector<Ipp8u> work;
    float* in;
    fftwf_complex* out;
    fftwf_plan forward, inverse;
};

// One pair per size for the whole run: FFTW plans once, whatever the benchmark library repeats.
Pair& PairFor(int order)
{
    static std::map<int, std::unique_ptr<Pair>> pairs;
    std::unique_ptr<Pair>& p = pairs[order];
    if (!p)
        p = std::make_unique<Pair>(order);
    return *p;
}

void BM_RealForward(benchmark::State& state)
{
    Pair& p = PairFor(static_cast<int>(state.range(0)));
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
    Pair& p = PairFor(static_cast<int>(state.range(0)));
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
    Pair& p = PairFor(static_cast<int>(state.range(0)));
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
