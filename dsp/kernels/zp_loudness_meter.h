#pragma once
// Loudness after ITU-R BS.1770 for up to eight channels: each channel K-weighted by two sections
// (a high shelf and a high pass), squared and averaged over 0.4 s (momentary), 3 s (short-term) or
// everything since the last reset (integrated, without gating); the channel powers are summed with
// the BS.1770 weights of the order L R C LFE Ls Rs (surround channels 1.41, the LFE left out).
//
// Threads: AddSamples and AddSilence run on the audio thread and never allocate once the scratch
// holds the largest block; SetSampleRate, SetChannelCount and Reset run while no block is
// processed. The readings (GUI thread) are plain values: one taken in the middle of a block is
// only a display value.

#include "dsp/kernels/zp_biquad_filter.h"

#include <cstdint>
#include <atomic>
#include <vector>

// One sliding mean-square window of N >= 1 squared samples.
class ZpLoudnessWindow
{
public:
    ZpLoudnessWindow() { SetLength(1); }
    // N = max(1, n); position, sum and every stored value 0.
    void SetLength(int32_t n);
    int32_t GetLength() const { return static_cast<int32_t>(mStore.size()); }
    // Pushes the squares of the samples; a block at least as long as the window replaces it. A
    // NaN or infinite square counts as silence (the block that brings one recounts the window).
    void AddSquares(const float* samples, int32_t count);
    void AddSilence(int32_t count);
    void Clear();
    // May be read on another thread while the audio thread adds (a relaxed snapshot).
    double GetMeanSquare() const { return mSum.load(std::memory_order_relaxed) * mInverse; }
    int32_t GetPosition() const { return mPosition; }
    const std::vector<float>& GetStore() const { return mStore; }

private:
    // The sum again from the store, its non-finite values made silence.
    void Recount();

    int32_t mPosition = 0;
    std::atomic<double> mSum{0.0};
    double mInverse = 1.0;
    std::vector<float> mStore;
};

static_assert(std::atomic<double>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free);

class ZpLoudnessMeter
{
public:
    static constexpr int32_t kMaxChannels = 8;
    enum Mode : int32_t
    {
        kMomentary = 0,
        kShortTerm = 1,
        kIntegrated = 2,
    };
    // 10 log10 of a power plus this gives LU relative to -23 LUFS (BS.1770's -0.691 offset included).
    static constexpr double kOffsetLU = 22.309;
    static constexpr double kPowerFloor = 1e-20;

    ZpLoudnessMeter();

    // Designs the K-weighting for the rate, sizes the windows of every shown channel and clears
    // the measurements.
    void SetSampleRate(double rate);
    double GetSampleRate() const { return mRate; }
    // count clamped to 0..8; channels coming into use get windows for the current rate.
    void SetChannelCount(int32_t count);
    int32_t GetChannelCount() const { return mChannels; }
    // Clears the windows, the integration and the filter histories of the shown channels.
    void Reset();
    // Clears the integration only (the box's reset).
    void ResetIntegration();

    // Audio thread. Channels outside 0 .. channel count - 1 are ignored.
    void AddSamples(int32_t channel, const float* samples, int32_t count);
    // A skipped stretch: silence in the windows and the integration, the filter history released.
    void AddSilence(int32_t channel, int32_t count);

    // The weighted power sum of the shown channels for a mode (0 when none).
    double GetPower(int32_t mode) const;
    // The same in LU; a power at or below 1e-20 reads as that floor.
    double GetLoudness(int32_t mode) const;
    static double ToLoudness(double power);
    // The BS.1770 weight of a channel (order L R C LFE Ls Rs, then further surrounds).
    static double ChannelWeight(int32_t channel);

    const ZpBiquadFilter& GetStage(int32_t stage) const { return stage == 0 ? mStage1 : mStage2; }
    const ZpLoudnessWindow& GetWindow(int32_t channel, int32_t mode) const
    {
        return mode == kMomentary ? mMomentary[channel & 7] : mShortTerm[channel & 7];
    }
    uint64_t GetIntegratedCount(int32_t channel) const
    {
        return mIntegratedCount[channel & 7].load(std::memory_order_relaxed);
    }
    double GetIntegratedSum(int32_t channel) const
    {
        return mIntegratedSum[channel & 7].load(std::memory_order_relaxed);
    }

private:
    // Windows of the shown channels sized for the current rate; those resized and those from
    // firstCleared on start empty.
    void SizeWindows(int32_t firstCleared);
    void AddCount(int32_t channel, int32_t count);

    double mRate = 0.0;
    int32_t mChannels = kMaxChannels;
    int32_t mMomentaryLength = 1;
    int32_t mShortTermLength = 1;
    ZpBiquadFilter mStage1;
    ZpBiquadFilter mStage2;
    ZpBiquadFilterState mStates[kMaxChannels][2];
    ZpLoudnessWindow mMomentary[kMaxChannels];
    ZpLoudnessWindow mShortTerm[kMaxChannels];
    // The GUI reads the sums while the audio thread adds: relaxed atomics (lock-free on i686 too),
    // so that neither 8-byte number can be read half written.
    std::atomic<double> mIntegratedSum[kMaxChannels] = {};
    // 64-bit: hours at high rates stay exact.
    std::atomic<uint64_t> mIntegratedCount[kMaxChannels] = {};
    std::vector<float> mScratch;
};
