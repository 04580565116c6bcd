#pragma once
// The flanger product: the records of the signal path (ZpFlangerProcessor), its LFO shape with the
// shape's automation, tempo synchronisation of the rate and the shell's interpolation setting.

#include "products/common/zp_flanger_family.h"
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

// The latency: 18 samples with the windowed-sinc read, else 0.
class ZpFlangerAudioEffectPlugin : public ZpDelayLineLfoEffect<ZpFlangerRecords, ZpFlangerProcessor>
{
public:
    ZpFlangerAudioEffectPlugin();

    // At most the processor's channels.
    int32_t InitProcessing(int32_t channelCount, int32_t sampleRate) override;
    void Update() override;
    void ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count) override;
    int32_t GetTailSize() override { return -1; }
    void StoreAdditional(const StoreContext& context) override;

    // "{0.02}% wet, {1.02}% dry" of a depth: wet = depth within -1 .. 1, dry = min(1, 2 - |depth|).
    static ZpString DepthText(const ZpEffectParameter& parameter, double value, void* data);

private:
    ZpFlangerSettings Settings() const;
};

// The product's interface function.
extern "C" intptr_t ZpFlangerAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments);
