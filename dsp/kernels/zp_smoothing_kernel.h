#pragma once
// Gaussian smoothing of a run of samples: kernel[n + k] = exp(-(2k / w)^2), k = -n .. n,
// n = ceil(w), normalised to a sum of 1.

#include <cstdint>
#include <vector>

struct IppsFFTSpec_R_32f;

class ZpSmoothingKernel
{
public:
    // Radius 0 (out = in) until configured with a width.
    ZpSmoothingKernel() = default;
    explicit ZpSmoothingKernel(double width) { Configure(width); }
    ZpSmoothingKernel(const ZpSmoothingKernel& other);
    ZpSmoothingKernel& operator=(const ZpSmoothingKernel& other);
    ~ZpSmoothingKernel();

    // Rebuilds the kernel for width w (samples) unless ceil(w) equals the current radius. Widths
    // that are not positive (or not a number) give radius 0; widths are limited to 1e6 samples.
    void Configure(double width);
    // out[i] = sum over j = -n .. n of kernel[n + j] * in[(i + j) mod count] (out may be in). With a
    // radius above 30 and cyclic set the convolution runs through real FFTs of the next power of two
    // not below count + 2n; otherwise directly.
    void Process(float* out, const float* in, int count, bool cyclic);

    int32_t GetRadius() const { return mRadius; }
    const float* GetKernel() const { return mKernel.data(); }
    double GetKernelSum() const { return mSum; }

private:
    void ProcessDirect(float* out, int count);
    void ProcessFFT(float* out, int count);
    void FreeFFT();

    int32_t mRadius = 0;
    std::vector<float> mKernel{1.0f};
    double mSum = 1.0;
    std::vector<float> mBuffer;
    // FFT convolution: size, transform state (owns), the kernel's spectrum for that size.
    int32_t mFFTSize = 0;
    IppsFFTSpec_R_32f* mFFT = nullptr;
    std::vector<float> mSpectrum;
    bool mSpectrumReady = false; // mSpectrum holds the transform of the current kernel
    std::vector<uint8_t> mFFTWork;
};
