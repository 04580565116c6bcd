/*
 * Filters a block of one channel through two biquad stages, then feeds the result to two sliding
 * windows and a running total. The readings turn those sums into mean powers, weight them by
 * channel and convert the total to a logarithmic value. AddSamples ignores blocks until
 * SetSampleRate has been given a rate above zero, since the filters are designed there. The
 * scratch buffer is shared by the channels, so their blocks have to be added one after another.
 * Non-finite values are removed on the way in, because a single one would spoil a running sum for
 * good.
 */
#include "dsp/kernels/zp_loudness_meter.h"

#include <algorithm>
#include <cmath>

namespace {

// The high pass of the K-weighting, 38.05 Hz at Q 0.5, and the gain that keeps 997 Hz at 0 dB.
constexpr double kHighPassFrequency = 38.05;
constexpr double kHighPassQ = 0.5;
// As a level this is 20 * 0.00216 = 0.0432 dB.
constexpr double kWeightingGain = 1.0049859725991726; // 10^0.00216
constexpr double kSurroundWeight = 1.41;
constexpr int32_t kLowFrequencyChannel = 3;
constexpr size_t kScratchReserve = 8192;

int32_t WindowLength(double seconds, double rate)
{
    // Fractions of a sample are dropped: 0.4 s at 48001 Hz is 19200.4, so 19200. A zero, negative
    // or NaN rate fails the comparison below and gives 1, and the upper bound keeps the cast
    // within int32_t.
    const double n = std::trunc(seconds * rate);
    return n > 1.0 ? static_cast<int32_t>(std::min(n, 2147483647.0)) : 1;
}

} // namespace

// ---------------------------------------------------------------- window

void ZpLoudnessWindow::SetLength(int32_t n)
{
    mStore.assign(static_cast<size_t>(std::max(n, 1)), 0.0f);
    mInverse = 1.0 / static_cast<double>(mStore.size());
    mPosition = 0;
    mSum.store(0.0, std::memory_order_relaxed);
}

void ZpLoudnessWindow::Clear()
{
    std::fill(mStore.begin(), mStore.end(), 0.0f);
    mPosition = 0;
    mSum.store(0.0, std::memory_order_relaxed);
}

void ZpLoudnessWindow::AddSquares(const float* samples, int32_t count)
{
    if (samples == nullptr || count <= 0)
        return;
    const int32_t n = GetLength();
    if (count >= n)
    {
        // Just the last n samples can remain in the window: with n = 4 and count = 10 the tail
        // starts at sample 6. They are stored oldest first from index 0, so the next write belongs
        // at position 0. Summing afresh also drops any rounding error of the running sum.
        const float* tail = samples + (count - n);
        double sum = 0.0;
        for (int32_t k = 0; k < n; k++)
        {
            const float q = tail[k] * tail[k];
            mStore[static_cast<size_t>(k)] = q;
            sum += static_cast<double>(q);
        }
        mPosition = 0;
        if (!std::isfinite(sum))
            Recount();
        else
            mSum.store(sum, std::memory_order_relaxed);
        return;
    }
    double sum = mSum.load(std::memory_order_relaxed);
    for (int32_t k = 0; k < count; k++)
    {
        // Once the window has wrapped, the slot at mPosition holds its oldest square, which leaves
        // the sum as the new one enters.
        float& stored = mStore[static_cast<size_t>(mPosition)];
        // The square is rounded to float before it is added, so the amount subtracted when it
        // leaves is the same one.
        const float q = samples[k] * samples[k];
        sum += static_cast<double>(q) - static_cast<double>(stored);
        stored = q;
        if (++mPosition == n)
            mPosition = 0;
    }
    // A NaN or an infinity would stay in the running sum after it left the window.
    if (!std::isfinite(sum))
        Recount();
    else // rounding of the running sum never leaves a negative power
        mSum.store(sum < 0.0 ? 0.0 : sum, std::memory_order_relaxed);
}

// Repairs the store as well as the sum: an infinity left in a slot would be subtracted when
// overwritten and make the sum non-finite again.
void ZpLoudnessWindow::Recount()
{
    double sum = 0.0;
    for (float& stored : mStore)
    {
        if (!std::isfinite(stored))
            stored = 0.0f;
        sum += static_cast<double>(stored);
    }
    mSum.store(std::isfinite(sum) ? sum : 0.0, std::memory_order_relaxed);
}

void ZpLoudnessWindow::AddSilence(int32_t count)
{
    if (count <= 0)
        return;
    const int32_t n = GetLength();
    if (count >= n)
    {
        Clear();
        return;
    }
    double sum = mSum.load(std::memory_order_relaxed);
    for (int32_t k = 0; k < count; k++)
    {
        float& stored = mStore[static_cast<size_t>(mPosition)];
        sum -= static_cast<double>(stored);
        stored = 0.0f;
        if (++mPosition == n)
            mPosition = 0;
    }
    // Subtracting can leave a tiny negative remainder through rounding, which would read as a
    // negative power.
    mSum.store(sum < 0.0 ? 0.0 : sum, std::memory_order_relaxed);
}

// ---------------------------------------------------------------- meter

ZpLoudnessMeter::ZpLoudnessMeter()
{
    // Reserves capacity and leaves the size at 0, so the resize in AddSamples needs no allocation
    // for blocks up to 8192 samples.
    mScratch.reserve(kScratchReserve);
}

void ZpLoudnessMeter::SetSampleRate(double rate)
{
    mRate = rate;
    mMomentaryLength = WindowLength(0.4, rate);
    mShortTermLength = WindowLength(3.0, rate);
    // Clears every channel in use, even when the lengths stay the same, because filter histories
    // and sums from the old rate do not fit the new one.
    SizeWindows(0);
    // Written as a negation so that NaN leaves here too; AddSamples makes the same test on mRate.
    if (!(rate > 0.0))
        return;
    mStage1.Design(kZpBiquadHighShelf, 4.0, 1501.5, rate, 0.7072);
    mStage2.Design(kZpBiquadHighPass, 0.0, kHighPassFrequency, rate, kHighPassQ);
    mStage2.ScaleFeedForward(kWeightingGain);
}

void ZpLoudnessMeter::SetChannelCount(int32_t count)
{
    const int32_t previous = mChannels;
    mChannels = std::clamp(count, 0, kMaxChannels);
    // Going from 2 to 6 channels clears channels 2 to 5 and lets 0 and 1 go on measuring. Going
    // down clears nothing as long as the lengths match.
    SizeWindows(previous);
}

void ZpLoudnessMeter::SizeWindows(int32_t firstCleared)
{
    for (int32_t c = 0; c < mChannels; c++)
    {
        // Both comparisons come before any resizing, as SetLength would make the lengths equal and
        // hide the change from the test below.
        const bool momentary = mMomentary[c].GetLength() != mMomentaryLength;
        const bool shortTerm = mShortTerm[c].GetLength() != mShortTermLength;
        if (momentary)
            mMomentary[c].SetLength(mMomentaryLength);
        if (shortTerm)
            mShortTerm[c].SetLength(mShortTermLength);
        if (c >= firstCleared || momentary || shortTerm)
        {
            mMomentary[c].Clear();
            mShortTerm[c].Clear();
            mIntegratedSum[c].store(0.0, std::memory_order_relaxed);
            mIntegratedCount[c].store(0, std::memory_order_relaxed);
            mStates[c][0].Release();
            mStates[c][1].Release();
        }
    }
}

void ZpLoudnessMeter::Reset()
{
    for (int32_t c = 0; c < mChannels; c++)
    {
        mMomentary[c].Clear();
        mShortTerm[c].Clear();
        mStates[c][0].Release();
        mStates[c][1].Release();
    }
    ResetIntegration();
}

void ZpLoudnessMeter::ResetIntegration()
{
    // Runs over all channels, not just those in use, so no old total survives in a channel that is
    // switched off.
    for (int32_t c = 0; c < kMaxChannels; c++)
    {
        mIntegratedSum[c].store(0.0, std::memory_order_relaxed);
        mIntegratedCount[c].store(0, std::memory_order_relaxed);
    }
}

void ZpLoudnessMeter::AddSamples(int32_t channel, const float* samples, int32_t count)
{
    if (channel < 0 || channel >= mChannels || samples == nullptr || count <= 0 || !(mRate > 0.0))
        return;
    // The buffer grows and never shrinks; entries past count are leftovers from longer blocks and
    // must not be read.
    if (mScratch.size() < static_cast<size_t>(count))
        mScratch.resize(static_cast<size_t>(count));
    float* y = mScratch.data();
    // Each pass adds the 1e-15 guard to its output.
    mStage1.Process(mStates[channel][0], samples, y, count);
    // The second stage works in place on the output of the first.
    mStage2.Process(mStates[channel][1], y, y, count);
    double sum = 0.0;
    // The product is formed in float, as in AddSquares, so a square that would overflow in the
    // window store is already noticed here.
    for (int32_t k = 0; k < count; k++)
        sum += static_cast<double>(y[k] * y[k]);
    if (!std::isfinite(sum))
    {
        // A NaN or infinite input (or a power beyond the float range) counts as silence, and the
        // weighting filters start again from rest instead of keeping it.
        mStates[channel][0].Release();
        mStates[channel][1].Release();
        sum = 0.0;
        for (int32_t k = 0; k < count; k++)
        {
            // Tests the square, not the sample: y = 1e20 is finite, but its square exceeds the
            // float range. Samples with finite squares still count.
            if (!std::isfinite(y[k] * y[k]))
                y[k] = 0.0f;
            sum += static_cast<double>(y[k] * y[k]);
        }
    }
    // The windows take the filtered samples and square them themselves.
    mMomentary[channel].AddSquares(y, count);
    mShortTerm[channel].AddSquares(y, count);
    // A load and a store, no locked instruction: only this thread writes the sums. The count goes
    // first and the sum after it, released: a reader that takes the sum (acquired) and then the
    // count divides by at least the samples in it, never shows more than was measured.
    AddCount(channel, count);
    std::atomic<double>& total = mIntegratedSum[channel];
    total.store(total.load(std::memory_order_relaxed) + sum, std::memory_order_release);
}

void ZpLoudnessMeter::AddCount(int32_t channel, int32_t count)
{
    std::atomic<uint64_t>& n = mIntegratedCount[channel];
    n.store(n.load(std::memory_order_relaxed) + static_cast<uint64_t>(count), std::memory_order_relaxed);
}

void ZpLoudnessMeter::AddSilence(int32_t channel, int32_t count)
{
    if (channel < 0 || channel >= mChannels || count <= 0)
        return;
    mStates[channel][0].Release();
    mStates[channel][1].Release();
    mMomentary[channel].AddSilence(count);
    mShortTerm[channel].AddSilence(count);
    // The count grows while the sum stands still, so silence lowers the integrated mean: a sum of
    // 100 over 1000 samples reads 0.1, and 0.05 after 1000 silent ones.
    AddCount(channel, count);
}

double ZpLoudnessMeter::ChannelWeight(int32_t channel)
{
    if (channel == kLowFrequencyChannel)
        return 0.0;
    return channel > kLowFrequencyChannel ? kSurroundWeight : 1.0;
}

double ZpLoudnessMeter::GetPower(int32_t mode) const
{
    double total = 0.0;
    for (int32_t c = 0; c < mChannels; c++)
    {
        double p = 0.0;
        if (mode == kMomentary)
            p = mMomentary[c].GetMeanSquare();
        else if (mode == kShortTerm)
            p = mShortTerm[c].GetMeanSquare();
        else
        {
            // The sum before the count (AddSamples).
            const double sum = mIntegratedSum[c].load(std::memory_order_acquire);
            // A channel without samples contributes 0 and avoids a division by zero.
            if (const uint64_t n = mIntegratedCount[c].load(std::memory_order_relaxed); n > 0)
                p = sum / static_cast<double>(n);
        }
        // Powers of 0.1 in channels 0, 1 and 4 add up to 0.1 + 0.1 + 0.141 = 0.341.
        total += p * ChannelWeight(c);
    }
    return total;
}

double ZpLoudnessMeter::ToLoudness(double power)
{
    // The floor keeps the logarithm finite: silence reads -200 + 22.309 = -177.691, while a power
    // of 0.01 reads 2.309.
    return 10.0 * std::log10(std::max(power, kPowerFloor)) + kOffsetLU;
}

double ZpLoudnessMeter::GetLoudness(int32_t mode) const
{
    return ToLoudness(GetPower(mode));
}
