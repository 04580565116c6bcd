// Real FFT, forward and inverse, 256 .. 65536 points, beside FFTW's measured plans. Each size
// reports ours/fftw as the counter "ratio" on the row of our transform. Every timed transform first
// copies a fixed random input into its buffer (both libraries), so that repeated in-place runs
// never turn the data into infinities.
#include "platform/ipp/zp_ipp_core.h"
#include "platform/ipp/zp_ipp_fft.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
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

struct Fftw
{
    explicit Fftw(int n)
    {
        in = fftwf_alloc_real(static_cast<std::size_t>(n));
        out = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
        forward = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
        inverse = fftwf_plan_dft_c2r_1d(n, out, in, FFTW_MEASURE);
        source = Signal(n);
        spectrum.assign(static_cast<std::size_t>(n + 2), 0.0f);
        std::copy(source.begin(), source.end(), spectrum.begin());
        spectrum[1] = 0.0f;
    }
    void Forward()
    {
        std::memcpy(in, source.data(), source.size() * sizeof(float));
        fftwf_execute(forward);
    }
    void Inverse()
    {
        std::memcpy(out, spectrum.data(), spectrum.size() * sizeof(float));
        fftwf_execute(inverse);
    }
    ~Fftw()
    {
        fftwf_destroy_plan(forward);
        fftwf_destroy_plan(inverse);
        fftwf_free(in);
        fftwf_free(out);
    }
    float* in;
    fftwf_complex* out;
    fftwf_plan forward, inverse;
    std::vector<float> source;
    std::vector<float> spectrum; // the same values as a half spectrum (N/2 + 1 bins)
};

struct Ours
{
    explicit Ours(int order)
        : data(Signal(1 << order))
    {
        ippsFFTInitAlloc_R_32f(&spec, order, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast);
        int bytes = 0;
        ippsFFTGetBufSize_R_32f(spec, &bytes);
        work.resize(static_cast<std::size_t>(bytes));
    }
    ~Ours() { ippsFFTFree_R_32f(spec); }
    void Forward()
    {
        std::memcpy(data.data(), source.data(), source.size() * sizeof(float));
        ippsFFTFwd_RToPerm_32f_I(data.data(), spec, work.data());
    }
    void Inverse()
    {
        std::memcpy(data.data(), source.data(), source.size() * sizeof(float));
        ippsFFTInv_PermToR_32f_I(data.data(), spec, work.data());
    }
    IppsFFTSpec_R_32f* spec = nullptr;
    std::vector<float> source;
    std::vector<float> data;
    std::vector<Ipp8u> work;
};

// Seconds per transform, best of a few timed runs.
template <typename F>
double Time(F&& f)
{
    double best = 1e30;
    for (int run = 0; run < 5; ++run)
    {
        int reps = 0;
        const auto start = std::chrono::steady_clock::now();
        std::chrono::duration<double> elapsed{};
        do
        {
            for (int i = 0; i < 16; ++i)
                f();
            reps += 16;
            elapsed = std::chrono::steady_clock::now() - start;
        } while (elapsed.count() < 0.02);
        best = std::min(best, elapsed.count() / reps);
    }
    return best;
}

void BM_OursForward(benchmark::State& state)
{
    const int order = static_cast<int>(state.range(0));
    Ours ours(order);
    Fftw fftw(1 << order);
    for (auto _ : state)
    {
        ours.Forward();
        benchmark::DoNotOptimize(ours.data.data());
    }
    const double mine = Time([&] { ours.Forward(); });
    const double theirs = Time([&] { fftw.Forward(); });
    state.counters["ratio"] = mine / theirs;
    state.counters["ns_ours"] = mine * 1e9;
    state.counters["ns_fftw"] = theirs * 1e9;
}

void BM_OursInverse(benchmark::State& state)
{
    const int order = static_cast<int>(state.range(0));
    Ours ours(order);
    Fftw fftw(1 << order);
    for (auto _ : state)
    {
        ours.Inverse();
        benchmark::DoNotOptimize(ours.data.data());
    }
    const double mine = Time([&] { ours.Inverse(); });
    const double theirs = Time([&] { fftw.Inverse(); });
    state.counters["ratio"] = mine / theirs;
    state.counters["ns_ours"] = mine * 1e9;
    state.counters["ns_fftw"] = theirs * 1e9;
}

void BM_FftwForward(benchmark::State& state)
{
    Fftw fftw(1 << state.range(0));
    for (auto _ : state)
    {
        fftw.Forward();
        benchmark::DoNotOptimize(fftw.out);
    }
}

void BM_FftwInverse(benchmark::State& state)
{
    Fftw fftw(1 << state.range(0));
    for (auto _ : state)
    {
        fftw.Inverse();
        benchmark::DoNotOptimize(fftw.in);
    }
}

void BM_OursForwardPortable(benchmark::State& state)
{
    ZpIppSelectKernels(false);
    Ours ours(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        ours.Forward();
        benchmark::DoNotOptimize(ours.data.data());
    }
    ZpIppSelectKernels(true);
}

} // namespace

BENCHMARK(BM_OursForward)->DenseRange(8, 16);
BENCHMARK(BM_FftwForward)->DenseRange(8, 16);
BENCHMARK(BM_OursInverse)->DenseRange(8, 16);
BENCHMARK(BM_FftwInverse)->DenseRange(8, 16);
BENCHMARK(BM_OursForwardPortable)->DenseRange(8, 16, 4);

BENCHMARK_MAIN();
