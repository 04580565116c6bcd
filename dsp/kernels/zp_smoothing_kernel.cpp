#include "dsp/kernels/zp_smoothing_kernel.h"

#include "platform/ipp/zp_ipp_fft.h"
#include "platform/ipp/zp_ipp_vector.h"

#include <cmath>

ZpSmoothingKernel::ZpSmoothingKernel(const ZpSmoothingKernel& other)
    : mRadius(other.mRadius)
    , mKernel(other.mKernel)
    , mSum(other.mSum)
{
}

ZpSmoothingKernel& ZpSmoothingKernel::operator=(const ZpSmoothingKernel& other)
{
    if (this != &other)
    {
        mRadius = other.mRadius;
        mKernel = other.mKernel;
        mSum = other.mSum;
        // The spectrum belongs to the kernel that computed it: recomputed on the next FFT run. The
        // transform stays (it depends on the size alone): a copy made block by block, as a product
        // makes one of its shape, allocates nothing.
        mSpectrumReady = false;
    }
    return *this;
}

ZpSmoothingKernel::~ZpSmoothingKernel()
{
    FreeFFT();
}

void ZpSmoothingKernel::FreeFFT()
{
    if (mFFT != nullptr)
        ippsFFTFree_R_32f(mFFT);
    mFFT = nullptr;
    mFFTSize = 0;
    mSpectrum.clear();
    mSpectrumReady = false;
}

void ZpSmoothingKernel::Configure(double width)
{
    const double w = width > 0.0 ? (width < 1e6 ? width : 1e6) : 0.0;
    const int32_t n = static_cast<int32_t>(std::ceil(w));
    if (n == mRadius)
        return;
    mRadius = n;
    mKernel.assign(static_cast<size_t>(2 * n + 1), 0.0f);
    mKernel[static_cast<size_t>(n)] = 1.0f;
    double side = 0.0;
    for (int32_t k = 1; k <= n; ++k)
    {
        const double e = 2.0 * k / w;
        const float v = static_cast<float>(std::exp(-e * e));
        mKernel[static_cast<size_t>(n - k)] = mKernel[static_cast<size_t>(n + k)] = v;
        side += static_cast<double>(v);
    }
    mSum = 1.0 + 2.0 * side;
    const float scale = static_cast<float>(1.0 / mSum);
    for (float& v : mKernel)
        v *= scale;
    // The transform depends on the size alone and stays (a smoothness that glides re-configures
    // block by block); the kernel's spectrum is made again.
    mSpectrumReady = false;
}

void ZpSmoothingKernel::Process(float* out, const float* in, int count, bool cyclic)
{
    if (count <= 0)
        return;
    const int32_t n = mRadius;
    // Last n samples, all samples, first n samples again (indexes wrap as often as needed).
    mBuffer.resize(static_cast<size_t>(count) + 2 * static_cast<size_t>(n));
    for (int32_t j = 0; j < count + 2 * n; ++j)
    {
        int64_t s = (static_cast<int64_t>(j) - n) % count;
        if (s < 0)
            s += count;
        mBuffer[static_cast<size_t>(j)] = in[s];
    }
    if (n > 30 && cyclic)
        ProcessFFT(out, count);
    else
        ProcessDirect(out, count);
}

void ZpSmoothingKernel::ProcessDirect(float* out, int count)
{
    const int32_t n = mRadius;
    const float* b = mBuffer.data() + n;
    const float k0 = mKernel[static_cast<size_t>(n)];
    for (int i = 0; i < count; ++i)
        out[i] = b[i] * k0;
    for (int32_t j = 1; j <= n; ++j)
    {
        const float k = mKernel[static_cast<size_t>(n + j)];
        const float* left = b - j;
        const float* right = b + j;
        for (int i = 0; i < count; ++i)
            out[i] += (left[i] + right[i]) * k;
    }
}

void ZpSmoothingKernel::ProcessFFT(float* out, int count)
{
    const int32_t n = mRadius;
    const int64_t needed = static_cast<int64_t>(count) + 2 * n;
    int order = 1;
    while ((int64_t(1) << order) < needed)
        ++order;
    const int32_t size = int32_t(1) << order;
    if (size != mFFTSize || mFFT == nullptr)
    {
        FreeFFT();
        if (ippsFFTInitAlloc_R_32f(&mFFT, order, IPP_FFT_NODIV_BY_ANY, ippAlgHintNone) != ippStsNoErr)
        {
            mFFT = nullptr;
            ProcessDirect(out, count);
            return;
        }
        mFFTSize = size;
        int workSize = 0;
        ippsFFTGetBufSize_R_32f(mFFT, &workSize);
        mFFTWork.resize(static_cast<size_t>(workSize > 0 ? workSize : 1));
        mSpectrumReady = false;
    }
    if (!mSpectrumReady)
    {
        // The kernel placed circularly around index 0, so that the product with its spectrum is the
        // (symmetric) kernel's convolution.
        mSpectrum.assign(static_cast<size_t>(size), 0.0f);
        mSpectrum[0] = mKernel[static_cast<size_t>(n)];
        for (int32_t j = 1; j <= n; ++j)
        {
            mSpectrum[static_cast<size_t>(j)] = mKernel[static_cast<size_t>(n + j)];
            mSpectrum[static_cast<size_t>(size - j)] = mKernel[static_cast<size_t>(n - j)];
        }
        ippsFFTFwd_RToPerm_32f_I(mSpectrum.data(), mFFT, mFFTWork.data());
        mSpectrumReady = true;
    }
    mBuffer.resize(static_cast<size_t>(size), 0.0f);
    for (size_t j = static_cast<size_t>(needed); j < static_cast<size_t>(size); ++j)
        mBuffer[j] = 0.0f;
    ippsFFTFwd_RToPerm_32f_I(mBuffer.data(), mFFT, mFFTWork.data());
    ippsMulPerm_32f_I(mSpectrum.data(), mBuffer.data(), size);
    ippsFFTInv_PermToR_32f_I(mBuffer.data(), mFFT, mFFTWork.data());
    const float scale = 1.0f / static_cast<float>(size);
    for (int i = 0; i < count; ++i)
        out[i] = mBuffer[static_cast<size_t>(n + i)] * scale;
}
