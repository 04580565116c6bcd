#include "products/common/zp_pitch_detector.h"

#include "products/common/zp_pitch_detector_sse2.h"

#include "dsp/kernels/zp_vector_kernels.h"
#include "platform/ipp/zp_ipp_vector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Index of the first largest value of data[first .. end), relative to first; 0 for an empty range.
int32_t FindMaximumIndex(const float* data, int32_t first, int32_t end)
{
    if (end <= first)
        return 0;
    // Selects, not branches: in noise each comparison is a coin toss.
    float largest = data[first];
    int32_t best = 0;
    for (int32_t i = first + 1; i < end; ++i)
    {
        const bool larger = data[i] > largest;
        largest = larger ? data[i] : largest;
        best = larger ? i - first : best;
    }
    return best;
}

} // namespace

// ---------------------------------------------------------------- ZpAudioFFTReader

ZpAudioFFTReader::ZpAudioFFTReader()
{
    std::memset(mSamples, 0, sizeof(mSamples));
    std::memset(mWork, 0, sizeof(mWork));
    mWindow.Generate(mFrameSize, kZpWindowHann, false);
    mFFT.SetSize(mFrameSize);
}

void ZpAudioFFTReader::SetOverlap(double overlap)
{
    mOverlap = std::isfinite(overlap) ? std::clamp(overlap, 0.0, 0.999) : 0.0;
}

int32_t ZpAudioFFTReader::GetHop() const
{
    const int32_t keep = static_cast<int32_t>(mFrameSize * mOverlap);
    return std::max(mFrameSize - keep, 1);
}

void ZpAudioFFTReader::AddSamples(const float* samples, int32_t count)
{
    if (samples == nullptr)
        return;
    const int32_t n = mFrameSize;
    const int32_t keep = n - GetHop();
    while (count > 0)
    {
        const int32_t take = std::min(count, n - mFill);
        std::memcpy(mSamples + mFill, samples, static_cast<size_t>(take) * sizeof(float));
        mFill += take;
        samples += take;
        count -= take;
        if (mSinceFrame >= 0)
            mSinceFrame += take;
        if (mFill < n)
            continue;
        VectorMultiply(mWork, mSamples, mWindow.GetCoefficients(), n);
        mFFT.Forward(mWork);
        VectorAddScalar(mWork, n, 1e-15f);
        ProcessFrame(n, mWork, std::max(mSinceFrame, 0));
        std::memmove(mSamples, mSamples + (n - keep), static_cast<size_t>(keep) * sizeof(float));
        mFill = keep;
        mSinceFrame = 0;
    }
}

void ZpAudioFFTReader::ProcessFrame(int32_t, const float*, int32_t)
{
}

// ---------------------------------------------------------------- ZpPitchFFTBase<4096>

void ZpPitchFFTBase<4096>::Setup(double overlapFactor, int32_t rate, int32_t frameSize)
{
    const double r = std::max(rate, 1);
    const int32_t n = std::clamp(frameSize, 2, kSize);
    SetOverlapFactor(overlapFactor);
    mBinWidth = r / n;
    // Above 204.8 kHz the 50 Hz bin would be bin 0, whose pair in the packed spectrum is no bin.
    mMinimumBin = std::max(static_cast<int32_t>(n * kMinFrequency / r), 1);
    mMaximumBin = std::min(n / 2 - 1, static_cast<int32_t>(n * kMaxFrequency / r));
    ClearPhases();
}

void ZpPitchFFTBase<4096>::SetOverlapFactor(double overlapFactor)
{
    mOverlapFactor = std::isfinite(overlapFactor) && overlapFactor >= 1.0 ? overlapFactor : 1.0;
    mExpectedPhaseStep = 2.0 * kPi / mOverlapFactor;
}

void ZpPitchFFTBase<4096>::ClearPhases()
{
    std::fill(std::begin(mPreviousPhase), std::end(mPreviousPhase), 0.0);
    std::fill(std::begin(mTrueFrequency), std::end(mTrueFrequency), 0.0);
}

void ZpPitchFFTBase<4096>::ComputeTrueFrequencies(int32_t frameSize, const float* spectrum, int32_t first, int32_t end)
{
    const int32_t count = std::clamp(frameSize / 2, 0, kBins);
    const auto* bins = reinterpret_cast<const Ipp32fc*>(spectrum);
    // Only the analysed bins need a phase (at the finest hop a frame comes every few samples).
    const int32_t start = std::clamp(first, 0, count);
    const int32_t stop = std::clamp(end, start, count);
    ippsPhase_32fc(bins + start, mPhase + start, stop - start);
    // Two bins at a time, the rest below (|d| < 2 pi + kBins 2 pi: the turns fit 32 bits).
    int32_t k = ZpTrueFrequenciesSSE2(mPhase, mPreviousPhase, mTrueFrequency, start, stop, mExpectedPhaseStep,
                                      mOverlapFactor, mBinWidth);
    for (; k < stop; ++k)
    {
        // A frame with non-finite samples gives no phase: the bin starts over and shows no frequency.
        if (!std::isfinite(mPhase[k]))
        {
            mPreviousPhase[k] = 0.0;
            mTrueFrequency[k] = 0.0;
            continue;
        }
        double d = mPhase[k] - mPreviousPhase[k] - k * mExpectedPhaseStep;
        mPreviousPhase[k] = mPhase[k];
        // Wrap into [-pi, pi] by whole turns (integer division truncating toward zero):
        // m = (1 - trunc(-|d| / pi)) / 2, then d - 2 pi m for d > 0 and d + 2 pi m otherwise (-d / pi
        // and d / pi of the two cases are both -|d| / pi). Selects, not branches: the sign is
        // random from bin to bin.
        const int64_t m = (1 - static_cast<int64_t>(-std::abs(d) / kPi)) / 2;
        const double turns = 2.0 * kPi * static_cast<double>(m);
        d = d > 0.0 ? d - turns : d + turns;
        mTrueFrequency[k] = (k + d * mOverlapFactor / (2.0 * kPi)) * mBinWidth;
    }
    ippsMagnitude_32fc(bins, mMagnitude, count);
}

int32_t ZpPitchFFTBase<4096>::FindFundamentalBin(int32_t frameSize)
{
    const int32_t count = std::clamp(frameSize / 2, 0, kBins);
    if (count <= 0)
        return -1;
    float* w = mWorkBins;
    std::memcpy(w, mMagnitude, static_cast<size_t>(count) * sizeof(float));
    float lowest = 0.0f, highest = 0.0f;
    ZpPitchMinMaxSSE2(w, count, &lowest, &highest);
    if (highest < 1.0f)
        return -1;

    // Peak isolation: the strictly falling flanks of every local maximum drop to the minimum.
    IsolatePeaks(w, count, lowest, mWorkFlags);

    const int32_t lo = std::clamp(mMinimumBin, 0, count);
    const int32_t hi = std::clamp(mMaximumBin, lo, count);
    const int32_t p = lo + FindMaximumIndex(w, lo, hi);
    if (p > lo && p < count)
    {
        const float peak = w[p];
        const float below = p - 1 > lo ? w[lo + FindMaximumIndex(w, lo, p - 1)] : 0.0f;
        if (below >= 0.1f * peak)
            for (int32_t factor = 2; factor <= 3; ++factor)
                for (int32_t k = 0; k * factor < count; ++k)
                    w[k] *= mMagnitude[k * factor];
    }
    const int32_t p2 = lo + FindMaximumIndex(w, lo, hi);
    if (p2 < 2 * lo || hi <= lo)
        return p2;

    double sum = 0.0;
    for (int32_t k = lo; k < hi; ++k)
        sum += w[k];
    const double mean = sum / (hi - lo);
    const int32_t h = p2 / 2;
    if (w[h] >= mean)
        return h;
    if (h + 1 < count && w[h + 1] >= mean)
        return h + 1;
    if (h - 1 >= 0 && w[h - 1] >= mean)
        return h - 1;
    return p2;
}

void ZpPitchFFTBase<4096>::IsolatePeaks(float* w, int32_t count, float lowest, uint8_t* flags)
{
    // The plain scan with its walks:
    //     for (i = 1; i < count - 1;)
    //         if (w[i - 1] < w[i] && w[i] > w[i + 1])
    //             walk left from i - 1 (j >= 1) and right from i + 1 (j < count) while w[j] is below
    //             the value passed last, setting each to lowest; i = where the right walk stopped
    //         else ++i;
    // The right walk reads values no walk has changed, so a bin lies on a right flank when it falls
    // from its left neighbour and that neighbour is a maximum or on a right flank. The scan meets
    // every other bin; only after a right flank is its left neighbour lowest, not the value read. A
    // left walk meets changed values only where it enters the right flank before it, which holds
    // lowest already and stops it (no value lies below lowest): a bin lies on a left flank when it
    // is below its right neighbour and that neighbour is a maximum or on a left flank. The
    // comparisons come in lanes first; flags bit 0: on a right flank, bit 1: a maximum.
    if (count < 3)
        return;
    ZpPitchPeakCodesSSE2(w, count, lowest, flags);
    uint32_t flank = 0, previous = 0; // the last bin's right-flank and maximum-or-right-flank bits
    for (int32_t i = 1; i < count; ++i)
    {
        const uint32_t code = flags[i];
        const uint32_t onFlank = code & previous & 1u;
        // A maximum: rising from the value read (code bit 1), or from lowest after a right flank
        // (bit 2).
        const uint32_t peak = (code >> (1u + flank)) & 1u;
        flags[i] = static_cast<uint8_t>(onFlank | (peak << 1) | (code & 8u));
        flank = onFlank;
        previous = onFlank | peak;
    }
    // From the right: the left flanks, then every flank bin takes lowest. The choice is made on the
    // bits (a mask), so that it stays no branch.
    const uint32_t low = std::bit_cast<uint32_t>(lowest);
    uint32_t chain = 0; // the right neighbour is a maximum or on a left flank
    uint32_t below = 0; // the bin is below its right neighbour (the neighbour's bit 3)
    for (int32_t j = count - 1; j >= 1; --j)
    {
        const uint32_t code = flags[j];
        const uint32_t onFlank = below & chain;
        chain = onFlank | ((code >> 1) & 1u);
        below = code >> 3;
        const uint32_t mask = 0u - (onFlank | (code & 1u));
        w[j] = std::bit_cast<float>((std::bit_cast<uint32_t>(w[j]) & ~mask) | (low & mask));
    }
}

// ---------------------------------------------------------------- ZpPitchDetectorFFT

ZpPitchDetectorFFT::ZpPitchDetectorFFT()
{
    SetOverlap(0.5);
    Setup(2.0, mSampleRate, mFrameSize);
}

void ZpPitchDetectorFFT::SetSampleRate(double rate)
{
    mPitch.store(0.0, std::memory_order_relaxed);
    mSampleRate = std::isfinite(rate) ? static_cast<int32_t>(std::clamp(rate, 1.0, 1e7)) : 44100;
    Setup(static_cast<double>(mFrameSize) / GetHop(), mSampleRate, mFrameSize);
    ClearFrame();
    mSinceFrame = -1;
}

bool ZpPitchDetectorFFT::PeakStandsAboveNoise(int32_t frameSize, int32_t bin) const
{
    const int32_t count = std::clamp(frameSize / 2, 0, kBins);
    if (bin < 1 || bin >= count)
        return false;
    double sum = 0.0;
    for (int32_t k = 0; k < count; ++k)
        sum += mMagnitude[k];
    // The peak: the largest of the bin and its neighbours, itself a local maximum within the
    // detection range (not the flank of a tone below it).
    const float* top = std::max_element(mMagnitude + bin - 1, mMagnitude + std::min(bin + 2, count));
    const int32_t j = static_cast<int32_t>(top - mMagnitude);
    if (j < std::max(mMinimumBin, 1) || j + 1 >= count || *top < mMagnitude[j - 1] || *top < mMagnitude[j + 1])
        return false;
    // A tone just below the range can still make the range's first bin a maximum: its true
    // frequency tells.
    if (mTrueFrequency[j] < kMinFrequency)
        return false;
    return *top >= kNoiseMargin * (sum / count);
}

void ZpPitchDetectorFFT::ProcessFrame(int32_t frameSize, const float* spectrum, int32_t hop)
{
    // The phase advance is measured over the samples that really lie between the two frames, so a
    // changed overlap never leaves the analysis with a stale factor.
    if (hop > 0)
        SetOverlapFactor(static_cast<double>(frameSize) / hop);
    ComputeTrueFrequencies(frameSize, spectrum, mMinimumBin, mMaximumBin);
    if (threshold > 0.0)
    {
        const int32_t count = std::clamp(frameSize / 2, 0, kBins);
        const float highest = count > 0 ? *std::max_element(mMagnitude, mMagnitude + count) : 0.0f;
        if ((frameSize / 2) * threshold > highest)
            return;
    }
    const int32_t k = FindFundamentalBin(frameSize);
    if (k < 1 || !PeakStandsAboveNoise(frameSize, k))
        return;
    const double f = mTrueFrequency[k];
    if (f >= kMinFrequency && f <= kMaxFrequency)
        mPitch.store(f, std::memory_order_relaxed);
}
