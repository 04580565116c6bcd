/*
 * Smooths sample runs with a normalised Gaussian kernel, treating the input as periodic. Configure
 * builds the kernel, and Process copies the input with wrapped margins into a work buffer, then
 * convolves either directly or through an FFT. The FFT state and the kernel's spectrum are cached
 * between runs: the transform depends on the size, the spectrum on both size and kernel, so a
 * change to either invalidates it. The work buffers are members, so one object cannot serve two
 * threads at once.
 */
#include "dsp/kernels/zp_smoothing_kernel.h"

#include "platform/ipp/zp_ipp_fft.h"
#include "platform/ipp/zp_ipp_vector.h"

#include <cmath>
#include <utility>

// Copies only the kernel. The transform is an owned raw pointer that both destructors would
// otherwise free, so the copy starts without one and creates its own when needed.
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
        mSpectrumValid = false;
    }
    return *this;
}

// Exchanges the transform together with its size, spectrum and work area, since each is usable
// only with the others; ownership moves without allocation.
void ZpSmoothingKernel::Swap(ZpSmoothingKernel& other) noexcept
{
    std::swap(mRadius, other.mRadius);
    mKernel.swap(other.mKernel);
    std::swap(mSum, other.mSum);
    mBuffer.swap(other.mBuffer);
    std::swap(mFFTSize, other.mFFTSize);
    std::swap(mFFT, other.mFFT);
    mSpectrum.swap(other.mSpectrum);
    std::swap(mSpectrumValid, other.mSpectrumValid);
    mFFTWork.swap(other.mFFTWork);
}

ZpSmoothingKernel::~ZpSmoothingKernel()
{
    FreeFFT();
}

// Leaves the object as if no transform had ever been made, so a repeated call is harmless. The
// spectrum goes too, because its layout belongs to the freed size.
void ZpSmoothingKernel::FreeFFT()
{
    if (mFFT != nullptr)
        ippsFFTFree_R_32f(mFFT);
    mFFT = nullptr;
    mFFTSize = 0;
    mSpectrum.clear();
    mSpectrumValid = false;
}

void ZpSmoothingKernel::Configure(double width)
{
    // Written so that NaN fails the first comparison and becomes 0. For w = 0 the radius is 0 and
    // the loop that divides by w does not run.
    const double w = width > 0.0 ? (width < 1e6 ? width : 1e6) : 0.0;
    const int32_t n = static_cast<int32_t>(std::ceil(w));
    // Widths that share a ceiling keep the kernel built first: after 2.5, a width of 3.0 changes
    // nothing.
    if (n == mRadius)
        return;
    mRadius = n;
    mKernel.assign(static_cast<size_t>(2 * n + 1), 0.0f);
    mKernel[static_cast<size_t>(n)] = 1.0f;
    double side = 0.0;
    for (int32_t k = 1; k <= n; ++k)
    {
        // For w = 2 the side values are exp(-1) = 0.368 and exp(-4) = 0.018, so the sum is 1.772
        // and the centre ends up as 0.564.
        const double e = 2.0 * k / w;
        const float v = static_cast<float>(std::exp(-e * e));
        mKernel[static_cast<size_t>(n - k)] = mKernel[static_cast<size_t>(n + k)] = v;
        // Adds the values as rounded to float, so the sum matches what is stored. mSum keeps this
        // sum from before the scaling.
        side += static_cast<double>(v);
    }
    mSum = 1.0 + 2.0 * side;
    const float scale = static_cast<float>(1.0 / mSum);
    for (float& v : mKernel)
        v *= scale;
    // The transform stays (its size follows the count); only the kernel's spectrum is made again.
    mSpectrumValid = false;
}

// Sizes the buffers and the transform in advance for runs of count samples at widths up to
// maxWidth. The order search has to match the one in ProcessFFT, or the prepared transform would
// be replaced there.
void ZpSmoothingKernel::Reserve(int count, double maxWidth)
{
    if (count <= 0)
        return;
    const double w = maxWidth > 0.0 ? (maxWidth < 1e6 ? maxWidth : 1e6) : 0.0;
    const int64_t n = static_cast<int64_t>(std::ceil(w));
    const int64_t needed = static_cast<int64_t>(count) + 2 * n;
    // The smallest power of two that holds the run and both margins: 1000 samples with radius 40
    // need 1080, so the size is 2048.
    int order = 1;
    while ((int64_t(1) << order) < needed)
        ++order;
    const size_t size = size_t(1) << order;
    mKernel.reserve(static_cast<size_t>(2 * n + 1));
    mBuffer.reserve(size);
    mSpectrum.reserve(size);
    // The bound matches the one in Process: up to radius 30 the direct form runs and no transform
    // is needed.
    if (n <= 30 || mFFTSize == static_cast<int32_t>(size))
        return;
    // The transform of the widest kernel's size, kept while later kernels use the same size.
    FreeFFT();
    // On failure the size stays 0 from FreeFFT, so ProcessFFT tries the allocation again.
    if (ippsFFTInitAlloc_R_32f(&mFFT, order, IPP_FFT_NODIV_BY_ANY, ippAlgHintNone) != ippStsNoErr)
    {
        mFFT = nullptr;
        return;
    }
    mFFTSize = static_cast<int32_t>(size);
    int workSize = 0;
    ippsFFTGetBufSize_R_32f(mFFT, &workSize);
    mFFTWork.resize(static_cast<size_t>(workSize > 0 ? workSize : 1));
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
        // The remainder is negative for the left margin and is moved back into range. With count =
        // 4 and n = 6, j = 0 gives -6 % 4 = -2, hence in[2].
        int64_t s = (static_cast<int64_t>(j) - n) % count;
        if (s < 0)
            s += count;
        mBuffer[static_cast<size_t>(j)] = in[s];
    }
    // Both paths read the same wrapped buffer, so cyclic decides only the method, not how the
    // edges are treated.
    if (n > 30 && cyclic)
        ProcessFFT(out, count);
    else
        ProcessDirect(out, count);
}

void ZpSmoothingKernel::ProcessDirect(float* out, int count)
{
    const int32_t n = mRadius;
    // b points at the first real sample; the margins make b[-n] to b[count - 1 + n] readable.
    const float* b = mBuffer.data() + n;
    const float k0 = mKernel[static_cast<size_t>(n)];
    for (int i = 0; i < count; ++i)
        out[i] = b[i] * k0;
    // The kernel is symmetric, so samples at equal distance are added first and share one
    // multiplication. Writing to out cannot disturb later passes, which read only the buffer.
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
            // The buffer has not been padded or transformed yet, so the direct form can still use
            // it.
            ProcessDirect(out, count);
            return;
        }
        mFFTSize = size;
        int workSize = 0;
        ippsFFTGetBufSize_R_32f(mFFT, &workSize);
        mFFTWork.resize(static_cast<size_t>(workSize > 0 ? workSize : 1));
    }
    if (!mSpectrumValid)
    {
        // The kernel placed circularly around index 0, so that the product with its spectrum is the
        // (symmetric) kernel's convolution.
        mSpectrum.assign(static_cast<size_t>(size), 0.0f);
        mSpectrum[0] = mKernel[static_cast<size_t>(n)];
        // Negative offsets wrap to the end of the array. The two halves cannot overlap because
        // size is at least count + 2n.
        for (int32_t j = 1; j <= n; ++j)
        {
            mSpectrum[static_cast<size_t>(j)] = mKernel[static_cast<size_t>(n + j)];
            mSpectrum[static_cast<size_t>(size - j)] = mKernel[static_cast<size_t>(n - j)];
        }
        ippsFFTFwd_RToPerm_32f_I(mSpectrum.data(), mFFT, mFFTWork.data());
        mSpectrumValid = true;
    }
    // Padding up to the transform size keeps the circular convolution correct: output n + i reads
    // only buffer entries i to i + 2n, which lie inside the filled part.
    mBuffer.resize(static_cast<size_t>(size), 0.0f);
    for (size_t j = static_cast<size_t>(needed); j < static_cast<size_t>(size); ++j)
        mBuffer[j] = 0.0f;
    ippsFFTFwd_RToPerm_32f_I(mBuffer.data(), mFFT, mFFTWork.data());
    ippsMulPerm_32f_I(mSpectrum.data(), mBuffer.data(), size);
    ippsFFTInv_PermToR_32f_I(mBuffer.data(), mFFT, mFFTWork.data());
    // The transform was created without scaling in either direction, so a forward and inverse pair
    // multiplies by size.
    const float scale = 1.0f / static_cast<float>(size);
    for (int i = 0; i < count; ++i)
        out[i] = mBuffer[static_cast<size_t>(n + i)] * scale;
}
