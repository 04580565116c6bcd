/*
 * Runs one channel at a multiple of the host rate and brings the result back. Setup designs the
 * filters from the public rate, factor and quality fields, so it has to run again after one of
 * them changes. For each block Upsample fills the up buffer, the caller writes its result into the
 * work buffer, and Downsample filters that and keeps one sample per group. In high quality the two
 * directions have separate streaming states but share one FIR kernel; otherwise a cubic curve
 * leads up and an optional biquad leads down.
 */
#include "plugin/framework/zp_oversampling.h"

#include "dsp/analyzer/zp_signal_window.h"
#include "platform/ipp/zp_ipp_fft.h"
#include "platform/ipp/zp_ipp_vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.141592653589793;
// Added to samples and FFT bins so that zeros and denormals become normal floats. Even the product
// of two guards, 1e-30, stays above the smallest normal float of about 1.2e-38.
constexpr float kGuard = 1e-15f;

int32_t OrderOf(int32_t fftSize)
{
    int32_t order = 0;
    while ((1 << order) < fftSize)
        order++;
    return order;
}

} // namespace

// ---------------------------------------------------------------- ZpFirKernel

ZpFirKernel::ZpFirKernel(int32_t capacity)
    : mCapacity(capacity)
    , mTapCount(capacity)
    , mBlock(capacity - 1)
{
}

ZpFirKernel::~ZpFirKernel()
{
    if (mFFT != nullptr)
        ippsFFTFree_R_32f(mFFT);
}

void ZpFirKernel::Design(float cutOff, float sampleRate, int32_t requestedTaps, double transitionWidth, bool window)
{
    // The storage is fixed by the block size; the tap count only chooses how much of it is used.
    const int32_t fixedCapacity = mBlock + 1;
    int32_t n = std::min(requestedTaps | 1, fixedCapacity);
    if (n < 1)
        n = 1;
    if (transitionWidth > 0.0 && sampleRate > 0.0f)
    {
        // Example: a width of 4800 at a rate of 48000 gives 180 / (0.1 x 14.357) = 125.4, so 125
        // taps. A limit outside 1 to 1e9 leaves n as it is, which also keeps the cast in range.
        const double limit = 180.0 / (transitionWidth / sampleRate * 14.357078426905355);
        const int32_t fromWidth = limit >= 1.0 && limit < 1e9 ? (static_cast<int32_t>(limit) | 1) : n;
        n = std::min(n, fromWidth);
    }
    mTapCount = n;
    mCapacity = fixedCapacity;
    mTaps.assign(static_cast<size_t>(fixedCapacity), 0.0f);

    const int32_t centre = fixedCapacity / 2;
    const int32_t half = n / 2;
    const double ratio = sampleRate > 0.0f ? 2.0 * static_cast<double>(cutOff) / sampleRate : 0.0;
    mTaps[static_cast<size_t>(centre)] = static_cast<float>(ratio);
    for (int32_t k = 1; k <= half; k++)
    {
        const float tap = static_cast<float>(std::sin(k * kPi * ratio) / (k * kPi));
        mTaps[static_cast<size_t>(centre - k)] = tap;
        mTaps[static_cast<size_t>(centre + k)] = tap;
    }
    if (!window)
        return;
    // The window depends only on the tap count and the attenuation, so a redesign with the same
    // count reuses it. Code that changes mAttenuation would also have to drop the cached window.
    if (static_cast<int32_t>(mWindow.size()) != n)
    {
        // Kaiser window, symmetric about the kernel's centre tap (n - 1) / 2.
        const double beta = mAttenuation >= 20.0 ? 0.1102 * (mAttenuation - 8.7) : 0.0;
        const double norm = BesselI0(beta);
        mWindow.assign(static_cast<size_t>(n), 0.0f);
        mWindowSum = 0.0f;
        mWindowSquares = 0.0f;
        const double middle = (n - 1) * 0.5;
        for (int32_t i = 0; i < n; i++)
        {
            const double r = n > 1 ? (i - middle) / middle : 0.0;
            const double w = BesselI0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / norm;
            mWindow[static_cast<size_t>(i)] = static_cast<float>(w);
            mWindowSum += static_cast<float>(w);
            mWindowSquares += static_cast<float>(w * w);
        }
    }
    // Both counts are odd, so the window's middle falls on the centre tap: with capacity 513 and n
    // = 125, first is 194 and 194 + 62 = 256.
    const int32_t first = (fixedCapacity - n) / 2;
    for (int32_t i = 0; i < n; i++)
        mTaps[static_cast<size_t>(first + i)] *= mWindow[static_cast<size_t>(i)];
}

void ZpFirKernel::PrepareSpectrum()
{
    const int32_t size = 2 * mBlock;
    if (mFFT == nullptr)
    {
        ippsFFTInitAlloc_R_32f(&mFFT, OrderOf(size), IPP_FFT_DIV_INV_BY_N, ippAlgHintNone);
        int32_t bytes = 0;
        ippsFFTGetBufSize_R_32f(mFFT, &bytes);
        mWork.assign(static_cast<size_t>(std::max(bytes, 1)), 0);
    }
    mSpectrum.assign(static_cast<size_t>(size), 0.0f);
    const size_t taps = std::min(mTaps.size(), mSpectrum.size());
    std::copy(mTaps.begin(), mTaps.begin() + static_cast<std::ptrdiff_t>(taps), mSpectrum.begin());
    ippsFFTFwd_RToPerm_32f_I(mSpectrum.data(), mFFT, mWork.data());
    for (float& value : mSpectrum)
        value += kGuard;
}

// Needs PrepareSpectrum after the latest Design, since it reads the spectrum and not the taps.
// Although const, it writes the scratch buffer mWork, so two threads must not use one kernel at
// once. B samples and B + 1 taps give 2B results, exactly the FFT size, so nothing wraps around.
void ZpFirKernel::Convolve(float* data) const
{
    const int32_t size = 2 * mBlock;
    ippsFFTFwd_RToPerm_32f_I(data, mFFT, mWork.data());
    for (int32_t i = 0; i < size; i++)
        data[i] += kGuard;
    ippsMulPerm_32f_I(mSpectrum.data(), data, size);
    ippsFFTInv_PermToR_32f_I(data, mFFT, mWork.data());
}

// ---------------------------------------------------------------- ZpFirConvolution

ZpFirConvolution::ZpFirConvolution(int32_t block)
    : mBlock(block)
{
}

// Also allocates the buffers; until the first call Process returns without writing to out.
void ZpFirConvolution::Reset()
{
    const size_t b = static_cast<size_t>(mBlock);
    mInput.assign(b, 0.0f);
    mOutput.assign(b, 0.0f);
    mTail.assign(b, 0.0f);
    mWork.assign(2 * b, 0.0f);
    mPosition = 0;
}

void ZpFirConvolution::Process(const ZpFirKernel& kernel, ZpFirConvolution& state, const float* in, float* out,
                               int32_t n)
{
    if (state.mInput.empty() || n <= 0)
        return;
    const int32_t b = state.mBlock;
    int32_t done = 0;
    while (done < n)
    {
        // Hand out the previous block's result while the current block is collected: each input
        // sample leaves exactly B samples later.
        const int32_t run = std::min(n - done, b - state.mPosition);
        for (int32_t i = 0; i < run; i++)
        {
            const float x = in[done + i];
            out[done + i] = state.mOutput[static_cast<size_t>(state.mPosition + i)];
            state.mInput[static_cast<size_t>(state.mPosition + i)] = x;
        }
        done += run;
        state.mPosition += run;
        // Example: with B = 512 and 500 samples queued, a call with n = 100 first runs 12 samples,
        // convolves the full block, then queues the other 88.
        if (state.mPosition == b)
        {
            float* work = state.mWork.data();
            std::memcpy(work, state.mInput.data(), static_cast<size_t>(b) * sizeof(float));
            std::memset(work + b, 0, static_cast<size_t>(b) * sizeof(float));
            kernel.Convolve(work);
            // The first half of the result overlaps the end of the previous block, held in mTail.
            // The second half becomes the next tail, so it may be copied only after this sum.
            for (int32_t i = 0; i < b; i++)
                state.mOutput[static_cast<size_t>(i)] = work[i] + state.mTail[static_cast<size_t>(i)];
            std::memcpy(state.mTail.data(), work + b, static_cast<size_t>(b) * sizeof(float));
            state.mPosition = 0;
        }
    }
}

// ---------------------------------------------------------------- ZpOversamplingChannel

ZpOversamplingChannel::ZpOversamplingChannel()
    : mKernel513(513)
    , mUp513(512)
    , mDown513(512)
    , mKernel2049(2049)
    , mUp2049(2048)
    , mDown2049(2048)
{
    // With the default factor of 1 this returns at once; the filters are designed only when the
    // factor has been set and Setup runs again.
    Setup();
}

void ZpOversamplingChannel::Setup()
{
    if (mFactor <= 1)
        return;
    const double f = mHostRate;
    const double rate = f * mFactor;
    std::fill(std::begin(mHistory), std::end(mHistory), 0.0f);
    if (mHighQuality)
    {
        mLongFilter = rate > 200000.0;
        const float cutOff = static_cast<float>(0.49 * f);
        if (mLongFilter)
        {
            mKernel2049.Design(cutOff, static_cast<float>(rate), 2049, -1.0, true);
            mKernel2049.PrepareSpectrum();
            mUp2049.Reset();
            mDown2049.Reset();
        }
        else
        {
            mKernel513.Design(cutOff, static_cast<float>(rate), 513, -1.0, true);
            mKernel513.PrepareSpectrum();
            mUp513.Reset();
            mDown513.Reset();
        }
    }
    else if (mBiquadOn)
    {
        std::fill(std::begin(mLowPassState), std::end(mLowPassState), 0.0);
        mLowPass.Design(kZpBiquadLowPass, 0.0, 0.49 * f, rate, 0.7071067811865476);
    }
}

int32_t ZpOversamplingChannel::GetLatency() const
{
    if (mFactor <= 1)
        return 0;
    // Each pass lags by one block plus half a kernel, 512 + 256 = 768 or 2048 + 1024 = 3072
    // samples at the high rate, and there are two passes. With a factor of 4 the short filter
    // gives 1536 / 4 = 384 host samples.
    if (mHighQuality)
        return (mLongFilter ? 6144 : 1536) / mFactor;
    // The cubic interpolation lags by two input samples.
    return 2;
}

// Both buffers grow together and never shrink. Growing can move them, so pointers from GetUpBuffer
// and GetWorkBuffer have to be fetched afterwards.
void ZpOversamplingChannel::Grow(int32_t samples)
{
    if (static_cast<int32_t>(mUp.size()) < samples)
    {
        mUp.resize(static_cast<size_t>(samples), 0.0f);
        mWork.resize(static_cast<size_t>(samples), 0.0f);
    }
}

void ZpOversamplingChannel::Reserve(int32_t count)
{
    if (count > 0 && mFactor > 1)
        Grow(count * mFactor);
}

void ZpOversamplingChannel::Upsample(const float* input, int32_t count)
{
    if (count <= 0 || mFactor <= 1)
        return;
    const int32_t q = mFactor;
    Grow(count * q);
    float* up = mUp.data();
    if (mHighQuality)
    {
        const float gain = static_cast<float>(q);
        for (int32_t k = 0; k < count; k++)
        {
            const float x = input != nullptr ? input[k] : 0.0f;
            float* group = up + static_cast<ptrdiff_t>(k) * q;
            // Filling up with q - 1 near-zero samples divides the passband level by q, so the
            // input is multiplied by q.
            group[0] = (x + kGuard) * gain;
            for (int32_t j = 1; j < q; j++)
                group[j] = kGuard;
        }
        if (mLongFilter)
            ZpFirConvolution::Process(mKernel2049, mUp2049, up, up, count * q);
        else
            ZpFirConvolution::Process(mKernel513, mUp513, up, up, count * q);
    }
    else
    {
        // Catmull-Rom between x[k-2] and x[k-1]; earlier samples come from the history, so blocks
        // of any length continue the curve.
        auto at = [&](int32_t i) -> float {
            if (i >= 0)
                return input != nullptr ? input[i] : 0.0f;
            return mHistory[3 + i];
        };
        const float step = 1.0f / static_cast<float>(q);
        for (int32_t k = 0; k < count; k++)
        {
            const float p0 = at(k - 3), p1 = at(k - 2), p2 = at(k - 1), p3 = at(k);
            float* group = up + static_cast<ptrdiff_t>(k) * q;
            for (int32_t j = 0; j < q; j++)
            {
                const float t = static_cast<float>(j) * step;
                // At t = 0 this is exactly p1, so the input samples lie on the curve. With 0, 0,
                // 1, 1 as p0 to p3, t = 0.5 gives 0.5.
                group[j] = p1 + t * ((p2 - p0) * 0.5f + t * (p0 - 2.5f * p1 + 2.0f * p2 - p3 * 0.5f +
                                                             t * (3.0f * (p1 - p2) + p3 - p0) * 0.5f));
            }
        }
        float history[3];
        for (int32_t i = 0; i < 3; i++)
            history[i] = at(count - 3 + i);
        std::copy(std::begin(history), std::end(history), std::begin(mHistory));
    }
    std::memset(mWork.data(), 0, static_cast<size_t>(count * q) * sizeof(float));
}

void ZpOversamplingChannel::RunLowPass(float* data, int32_t count)
{
    const double* c = mLowPass.GetCoefficients();
    double x1 = mLowPassState[0], x2 = mLowPassState[1], y1 = mLowPassState[2], y2 = mLowPassState[3];
    for (int32_t i = 0; i < count; i++)
    {
        const double x = data[i];
        // The coefficients are stored in the order x[n], x[n-2], y[n-2], x[n-1], y[n-1], with the
        // signs of the feedback terms already included. The guard keeps the recursion out of
        // denormals when the input falls silent.
        const double y = c[0] * x + c[3] * x1 + c[1] * x2 + c[4] * y1 + c[2] * y2 + kZpDenormalGuard;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        data[i] = static_cast<float>(y);
    }
    // Keep the history finite whatever the product wrote.
    if (!std::isfinite(y1) || !std::isfinite(y2) || !std::isfinite(x1) || !std::isfinite(x2))
        x1 = x2 = y1 = y2 = 0.0;
    mLowPassState[0] = x1;
    mLowPassState[1] = x2;
    mLowPassState[2] = y1;
    mLowPassState[3] = y2;
}

void ZpOversamplingChannel::Downsample(float* output, int32_t count, bool add)
{
    // Returns with output untouched when Upsample has not yet made the buffers large enough for
    // this count.
    if (count <= 0 || mFactor <= 1 || static_cast<int32_t>(mWork.size()) < count * mFactor)
        return;
    const int32_t q = mFactor;
    float* work = mWork.data();
    if (mHighQuality)
    {
        if (mLongFilter)
            ZpFirConvolution::Process(mKernel2049, mDown2049, work, work, count * q);
        else
            ZpFirConvolution::Process(mKernel513, mDown513, work, work, count * q);
    }
    else if (mBiquadOn)
    {
        RunLowPass(work, count * q);
    }
    // Checked only after the filter has run, so the filter state stays in step with the stream
    // even when no output is wanted.
    if (output == nullptr)
        return;
    for (int32_t k = 0; k < count; k++)
    {
        const float y = work[static_cast<ptrdiff_t>(k) * q];
        output[k] = add ? output[k] + y : y;
    }
}
