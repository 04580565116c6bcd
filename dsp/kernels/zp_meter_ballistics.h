#pragma once
// Level and peak-hold ballistics of the level and gain-reduction meters, per channel. The audio
// thread feeds block values and writes nothing but these numbers; the editor's update reads them on
// the GUI thread and moves them into its controls, and may change the rate or reset them meanwhile.
// Every field both sides touch is a relaxed atomic: no lock, no allocation, no notification. A
// reset that meets a block may leave that block's value standing: the next blocks decay it.

#include <atomic>
#include <cstdint>

class ZpMeterBallistics
{
public:
    static constexpr int kMaxChannels = 8;

    // Per-sample decay k = exp(-1/256) and a hold of 256 samples until SetRate.
    ZpMeterBallistics();

    // rate in blocks' samples per second: the level decays with a time constant of 0.3 s (k =
    // exp(-1 / (0.3 rate)), 0 when 0.3 rate is 0) and peaks are held for trunc(2 rate) samples.
    void SetRate(double rate);

    // Level meter: v = the block's peak amplitude over n samples. level = max(v^2, k^n level) +
    // 1e-15; a value above the held peak restarts the hold, otherwise the peak drops to v once the
    // hold has passed; the maximum keeps the largest v. Channels outside 0..7 are ignored.
    void ProcessPeak(int channel, double value, int count);
    // Gain-reduction meter: the same with the reduction r = max(1 - gain, 0).
    void ProcessGainReduction(int channel, double gain, int count) { ProcessPeak(channel, Reduction(gain), count); }

    // Levels, peaks and hold counters to 0; the maximum too when clearMaximum is set.
    void Reset(bool clearMaximum);
    void ResetMaximum() { mMaximum.store(0.0, std::memory_order_relaxed); }

    // Mean-square level (the decayed envelope of v^2).
    double GetLevel(int channel) const { return mChannels[Index(channel)].level.load(std::memory_order_relaxed); }
    double GetHeldPeak(int channel) const { return mChannels[Index(channel)].heldPeak.load(std::memory_order_relaxed); }
    double GetMaximum() const { return mMaximum.load(std::memory_order_relaxed); }
    double GetDecay(int channel) const { return mChannels[Index(channel)].k.load(std::memory_order_relaxed); }
    int32_t GetHoldLength(int channel) const
    {
        return mChannels[Index(channel)].holdLength.load(std::memory_order_relaxed);
    }

    // Positions on the meters' 0..1 scale. Level meter: bar top sqrt(sqrt(level)), marker
    // sqrt(peak). Gain reduction: bar bottom sqrt(1 - sqrt(level)), marker sqrt(1 - peak).
    // Logarithmic gain reduction over floorDB .. 0 dB: clamp((20 log10(1 - a) - floor) / -floor, 0, 1).
    static double LevelBarPosition(double level);
    static double PeakMarkerPosition(double peak);
    static double ReductionBarPosition(double level);
    static double ReductionMarkerPosition(double peak);
    static double ReductionBarPositionDB(double level, double floorDB);
    static double ReductionMarkerPositionDB(double peak, double floorDB);

private:
    struct Channel
    {
        std::atomic<double> level{0.0};
        std::atomic<double> k{0.0};
        std::atomic<double> heldPeak{0.0};
        std::atomic<int32_t> counter{0};
        std::atomic<int32_t> holdLength{256};
    };

    static double Reduction(double gain) { return 1.0 - gain > 0.0 ? 1.0 - gain : 0.0; }
    static int Index(int channel) { return channel >= 0 && channel < kMaxChannels ? channel : 0; }

    Channel mChannels[kMaxChannels];
    std::atomic<double> mMaximum{0.0};
};
