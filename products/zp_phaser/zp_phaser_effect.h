#pragma once
// The phaser product: per channel a cascade of 1 to 10 first-order all-pass stages whose break
// frequency an LFO sweeps between two frequencies, with the cascade output fed back into its
// input and mixed with the dry signal; a smoother joins the wet signal across blocks after a change
// of settings.

#include "products/common/zp_lfo_effect.h"

// The records of the phaser's table.
struct ZpPhaserRecords
{
    enum Record
    {
        kDepth,
        kMinFrequency,
        kMaxFrequency,
        kRate,
        kFeedback,
        kMode,
        kPhaseDifference,
        kSync,
        kSyncLength,
        kSyncType,
        kSyncPhase,
        kRecordCount
    };
};

class ZpPhaserAudioEffectPlugin : public ZpPhasedLfoEffect<ZpPhaserRecords>
{
public:
    static constexpr int32_t kMaxChannels = 8;
    static constexpr int32_t kMaxStages = 10;
    // The feedback loop's gain stays below 1: the cascade passes DC at gain 1.
    static constexpr double kMaxFeedbackGain = 0.99;

    ZpPhaserAudioEffectPlugin();

    // The channel count and rate; the filters start from silence.
    int32_t InitProcessing(int32_t channelCount, int32_t sampleRate) override;
    void Update() override;
    void ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count) override;
    void SkipSamples(int32_t count) override;
    int32_t GetTailSize() override { return 1024; }

    double GetStageState(int32_t channel, int32_t stage) const { return mChannelState[channel].stages[stage]; }
    double GetFeedbackGain() const { return mFeedbackGain; }
    double GetOffset(int32_t channel) const { return mOffsets[channel]; }

private:
    struct Channel
    {
        double feedback = 0.0; // the last cascade output
        double stages[kMaxStages] = {};
        double last = 0.0; // the block's last two wet outputs, for the join smoother
        double previous = 0.0;
    };
    // Filters, feedback and the join smoother's history back to silence.
    void ClearState();
    // What a block's channels share.
    struct Block
    {
        float** inputs;
        float** outputs;
        int32_t count;
        double start, step; // the dry/wet ramp
        int32_t joined;     // samples over which the wet signal's jump fades out
    };
    // Whether channels c and c + 1 may run side by side (neither's output over the other's input).
    static bool PairIsSeparate(const Block& block, int32_t c);
    void ProcessChannel(const Block& block, int32_t c);
    // Channels c and c + 1 in the two lanes of a vector, with ProcessChannel's bits.
    void ProcessPair(const Block& block, int32_t c);

    double mOffsets[kMaxChannels] = {};
    Channel mChannelState[kMaxChannels];
    double mLower = 0.0;
    double mUpper = 0.0;
    double mFeedbackGain = 0.0;
    int32_t mStages = 0;
    bool mJoinPending = false;
};

// The product's interface function.
extern "C" intptr_t ZpPhaserAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments);
