#pragma once
// The flanger product: the records of the signal path (ZpFlangerProcessor), its LFO shape with the
// shape's automation, tempo synchronisation of the rate and the shell's interpolation setting.

#include "products/common/zp_lfo_effect.h"
#include "products/zp_flanger/zp_flanger_processor.h"

// The records of the flanger's table.
struct ZpFlangerRecords
{
    enum Record
    {
        kMode,
        kDepth,
        kRange,
        kRate,
        kFeedback,
        kPhaseDifference,
        kDelay,
        kMinFrequency,
        kMaxFrequency,
        kJet,
        kJetPhase,
        kSaturation,
        kSync,
        kSyncLength,
        kSyncType,
        kSyncPhase,
        kRecordCount
    };
};

class ZpFlangerAudioEffectPlugin : public ZpSyncedLfoEffect<ZpFlangerRecords>
{
public:
    ZpFlangerAudioEffectPlugin();

    // At most the processor's channels.
    int32_t InitProcessing(int32_t channelCount, int32_t sampleRate) override;
    void Update() override;
    void ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count) override;
    void SkipSamples(int32_t count) override;
    // The LFO at its phase for the host's position.
    void RestartTransport(double samplePosition) override;
    int32_t IsOutputSilent() override { return mProcessor.IsSilent() ? 1 : 0; }
    // 18 samples with the windowed-sinc read, else 0.
    int32_t GetLatency() override { return mProcessor.GetLatency(); }
    int32_t GetTailSize() override { return -1; }
    void StoreAdditional(const StoreContext& context) override;
    // Takes the address of the shell's interpolation setting.
    int32_t CustomRequest(intptr_t value1, intptr_t value2) override;

    const ZpFlangerProcessor& GetProcessor() const { return mProcessor; }

    // "{0.02}% wet, {1.02}% dry" of a depth: wet = depth within -1 .. 1, dry = min(1, 2 - |depth|).
    static ZpString DepthText(const ZpEffectParameter& parameter, double value, void* data);

private:
    ZpFlangerSettings Settings() const;

    ZpEffectSpecialParameter mShapeRecord;
    void* mEditor = nullptr; // the panel's first editor while it is open (the "Shape" record's)
    ZpFlangerProcessor mProcessor{mGenerator.GetTable()};
    const uint8_t* mSinc = nullptr;
};

// The product's interface function.
extern "C" intptr_t ZpFlangerAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments);
