/*
 * Smooths a curve by running a stored kernel over a copy padded at both ends. ApplyKernel has
 * Prepare size the shared work buffer, then either sums products directly or multiplies spectra.
 * The kernel's spectrum is kept between calls until the FFT size or the kernel changes.
 */
#include "dsp/analyzer/zp_smoothing_filter.h"

#include <algorithm>

namespace
{

// Spectra get this added to every value, so that no bin is exactly zero.
constexpr float kSpectrumFloor = 1e-15f;

int32_t NextPowerOfTwo(int64_t n)
{
    // A power of two is kept as it is: 1024 stays 1024, while 1080 gives 2048.
    int64_t size = 2;
    while (size < n)
        size *= 2;
    return static_cast<int32_t>(size);
}

} // namespace

void ZpSmoothingFilter::SetKernel(const float* kernel, int32_t taps)
{
    mTaps = std::max<int32_t>(taps, 0);
    // One coefficient is read even when taps is 0 or below.
    mKernel.assign(kernel, kernel + 2 * static_cast<size_t>(mTaps) + 1);
    // Size 0 matches no real FFT size, so Prepare must rebuild the spectrum.
    mFFTSize = 0;
}

void ZpSmoothingFilter::Prepare(int32_t count, bool allowFft)
{
    int64_t n = static_cast<int64_t>(std::max<int32_t>(count, 1)) + 2 * static_cast<int64_t>(mTaps);
    if (!UsesFFT(allowFft))
    {
        mWork.resize(static_cast<size_t>(n));
        return;
    }
    const int32_t size = NextPowerOfTwo(n);
    // Resized before the early return, since a direct run may have left another length.
    mWork.resize(static_cast<size_t>(size));
    if (size == mFFTSize)
        return;
    mFFT.SetSize(size);
    mKernelSpectrum.assign(static_cast<size_t>(size), 0.0f);
    std::copy(mKernel.begin(), mKernel.end(), mKernelSpectrum.begin());
    mFFT.Forward(mKernelSpectrum.data());
    for (float& v : mKernelSpectrum)
        v += kSpectrumFloor;
    mFFTSize = size;
}

void ZpSmoothingFilter::ApplyKernel(float* output, const float* input, int32_t count, bool allowFft)
{
    if (count < 1)
        return;
    Prepare(count, allowFft);
    const size_t taps = static_cast<size_t>(mTaps);
    const size_t n = mWork.size();
    float* p = mWork.data();
    std::fill(p, p + taps, input[0]);
    std::copy(input, input + count, p + taps);
    // On the FFT path this also fills the rest up to the power of two.
    std::fill(p + taps + static_cast<size_t>(count), p + n, input[count - 1]);

    if (!UsesFFT(allowFft))
    {
        const float* k = mKernel.data();
        const size_t width = 2 * taps + 1;
        for (int32_t i = 0; i < count; ++i)
        {
            const float* x = p + i;
            float sum = k[0] * x[0];
            for (size_t j = 1; j < width; ++j)
                sum += k[j] * x[j];
            output[i] = sum;
        }
        return;
    }

    mFFT.Forward(p);
    for (size_t i = 0; i < n; ++i)
        p[i] += kSpectrumFloor;
    const float* s = mKernelSpectrum.data();
    // The first two values are multiplied as separate reals, the rest as re/im pairs.
    p[0] *= s[0];
    p[1] *= s[1];
    for (size_t i = 2; i < n; i += 2)
    {
        const float re = p[i] * s[i] - p[i + 1] * s[i + 1];
        const float im = p[i] * s[i + 1] + p[i + 1] * s[i];
        p[i] = re;
        p[i + 1] = im;
    }
    mFFT.Inverse(p);
    // Circular wrap-around reaches only the first 2 * taps results, so reading starts after them.
    std::copy(p + 2 * taps, p + 2 * taps + static_cast<size_t>(count), output);
}
