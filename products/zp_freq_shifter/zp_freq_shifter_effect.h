#pragma once
// The frequency shifter product: two all-pass chains about 90 degrees apart, each times one of two
// copies of the oscillator a quarter period apart, summed; per channel its own shift (Width
// multiplies it from channel to channel), a prefilter against what cannot be shifted, and a
// feedback delay whose length may follow the host tempo.

#include "products/common/zp_delay_line.h"
#include "products/common/zp_lfo_effect.h"

// The records of the frequency shifter's table.
struct ZpFrequencyShifterRecords
{
    enum Record
    {
        kDryWet,
        kShift,
        kWidth,
        kFeedback,
        kDelay,
        kCharacter,
        kPrefiltering,
        kSync,
        kSyncLength,
        kSyncType,
        kReserved,
        kRecordCount
    };
};

class ZpFrequencyShifterAudioEffectPlugin : public ZpSyncedLfoEffect<ZpFrequencyShifterRecords>
{
public:
    static constexpr int32_t kMaxChannels = 8;
    static constexpr int32_t kSections = 8;
    static constexpr int32_t kPrefilterCopies = 4;
    // The longest delay, also when the tempo gives a longer one: twice the Delay control's range.
    static constexpr double kMaxDelaySeconds = 2.0;

    ZpFrequencyShifterAudioEffectPlugin();

    // At most kMaxChannels channels; the filters start from silence and the delay lines get their
    // longest length.
    int32_t InitProcessing(int32_t channelCount, int32_t sampleRate) override;
    // The shifting oscillators at their phases for the host's position.
    void RestartTransport(double samplePosition) override;
    void Update() override;
    void ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count) override;
    int32_t GetTailSize() override { return -1; }
    // The shape as the sub-item "Shape" (no older form).
    void StoreAdditional(const StoreContext& context) override;

    // Shift of a channel in Hz, its oscillator increment and whether its prefilter runs.
    double GetShift(int32_t channel) const { return mChannel[channel].shift; }
    double GetIncrement(int32_t channel) const { return mChannel[channel].increment; }
    bool NeedsPrefilter(int32_t channel) const { return mChannel[channel].prefiltered; }
    double GetPrefilterFrequency(int32_t channel) const { return mChannel[channel].prefilterFrequency; }
    const double* GetPrefilter(int32_t channel) const { return mChannel[channel].prefilter; }
    const double* GetSection(int32_t index) const { return mSections[index]; }
    int32_t GetDelayLength() const { return mDelayLength; }

private:
    struct Channel
    {
        double shift = 0.0;
        double phase = 0.0;
        double increment = 0.0;
        bool prefiltered = false;
        double prefilterFrequency = 0.0;
        double prefilter[5] = {1.0, 0.0, 0.0, 0.0, 0.0};
        double prefilterState[kPrefilterCopies][4] = {};
        double sectionState[kSections][4] = {};
        // Sized to the longest length once in InitProcessing; shorter lengths resample the content.
        ZpAudioFilters::Delay<float> delay;
    };
    void SetDelayLength(int32_t length);
    // Filters and delay lines back to silence (after a non-finite block).
    void ClearState();

    // c0..c4 of each all-pass section as ZpBiquadFilter gives them.
    double mSections[kSections][5] = {};
    Channel mChannel[kMaxChannels];
    int32_t mDelayLength = 0;
    int32_t mDelayCapacity = 0;
};

// The product's interface function.
extern "C" intptr_t ZpFrequencyShifterAudioEffectPluginInterface(void* effect, int32_t code,
                                                                 ZpPluginArguments* arguments);
