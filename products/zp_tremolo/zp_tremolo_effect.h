#pragma once
// The tremolo product: every channel times a gain that the LFO swings between 1 and 1 - Depth,
// with a phase difference between channels, an inverted swing and the rate from the host tempo.

#include "products/common/zp_lfo_effect.h"

// The records of the tremolo's table.
struct ZpTremoloRecords
{
    enum Record
    {
        kDepth,
        kRate,
        kPhaseDifference,
        kInvert,
        kSync,
        kSyncLength,
        kSyncType,
        kSyncPhase,
        kRecordCount
    };
};

class ZpTremoloAudioEffectPlugin : public ZpPhasedLfoEffect<ZpTremoloRecords>
{
public:
    static constexpr int32_t kMaxChannels = 8;

    ZpTremoloAudioEffectPlugin();

    void Update() override;
    void ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count) override;
    void SkipSamples(int32_t count) override;
    void StoreAdditional(const StoreContext& context) override;

    double GetOffset(int32_t channel) const { return mOffsets[channel]; }

private:
    double mOffsets[kMaxChannels] = {};
};

// The product's interface function.
extern "C" intptr_t ZpTremoloAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments);
