// The analyzer's display smoothing: a 1,024-point spectrum through the kernel by FFT beside the
// direct path of the same kernel (the reference), for the half-lengths where the FFT path is used.
#include "bench/zp_bench_pair.h"

#include "dsp/analyzer/zp_smoothing_filter.h"

#include <cmath>
#include <vector>

namespace
{

std::vector<float> GaussianKernel(int taps)
{
    std::vector<float> k(2 * size_t(taps) + 1);
    double sum = 0;
    for (int j = -taps; j <= taps; ++j)
        sum += k[size_t(j + taps)] = float(std::exp(-std::pow(2.0 * j / taps, 2)));
    for (float& v : k)
        v = float(v / sum);
    return k;
}

void BM_SmoothingFilterFftVsDirect(benchmark::State& state)
{
    const int taps = int(state.range(0));
    constexpr int kCount = 1024;
    std::vector<float> spectrum(kCount), viaFft(kCount), direct(kCount);
    for (int i = 0; i < kCount; ++i)
        spectrum[size_t(i)] = float(1.0 + std::sin(i * 0.05) + 0.3 * std::sin(i * 1.7));
    const std::vector<float> kernel = GaussianKernel(taps);
    ZpSmoothingFilter fft, plain;
    fft.SetKernel(kernel.data(), taps);
    plain.SetKernel(kernel.data(), taps);
    auto ours = [&] { fft.ApplyKernel(viaFft.data(), spectrum.data(), kCount, true); };
    auto reference = [&] { plain.ApplyKernel(direct.data(), spectrum.data(), kCount, false); };
    ours();
    reference();
    if (ZpBench::RelativeDifference(viaFft, direct, kCount) > 1e-5)
    {
        state.SkipWithError("the FFT and direct paths differ");
        return;
    }
    ZpBench::TimePair(state, ours, reference);
}

} // namespace

BENCHMARK(BM_SmoothingFilterFftVsDirect)->Arg(31)->Arg(64)->Arg(128)->Arg(256);

BENCHMARK_MAIN();
