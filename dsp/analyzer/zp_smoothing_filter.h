#pragma once
// Smoothing of a curve (an analyzer spectrum, say) by a finite kernel of 2 * taps + 1 coefficients,
// the curve extended at both ends by its first and last value. Long kernels run through a real FFT
// of the next power of two, whose kernel spectrum is kept per size.

#include "dsp/analyzer/zp_frequency_analyzer.h"

#include <cstdint>
#include <vector>

class ZpSmoothingFilter
{
public:
    // Kernels up to this half-length always run directly.
    static constexpr int32_t kDirectTaps = 30;

    ZpSmoothingFilter() = default;
    ZpSmoothingFilter(const ZpSmoothingFilter&) = delete;
    ZpSmoothingFilter& operator=(const ZpSmoothingFilter&) = delete;

    // Copies 2 * taps + 1 coefficients (taps below 0 count as 0); the kernel spectrum is rebuilt on
    // the next FFT run.
    void SetKernel(const float* kernel, int32_t taps);
    int32_t GetTaps() const { return mTaps; }
    const float* GetKernel() const { return mKernel.data(); }

    // Sizes the work buffer for count values (and, on the FFT path, the kernel spectrum).
    void Prepare(int32_t count, bool allowFft);
    // Direct path: output[i] = sum over j of kernel[j] * padded[i + j] (a correlation). FFT path
    // (taps above kDirectTaps and allowFft): the convolution with the kernel; both agree for a
    // symmetric kernel. output may equal input; count below 1 does nothing.
    void ApplyKernel(float* output, const float* input, int32_t count, bool allowFft);

    bool UsesFFT(bool allowFft) const { return allowFft && mTaps > kDirectTaps; }

private:
    int32_t mTaps = 0;
    std::vector<float> mKernel{1.0f};
    std::vector<float> mWork;
    int32_t mFFTSize = 0;
    ZpRealFFT mFFT;
    std::vector<float> mKernelSpectrum;
};
