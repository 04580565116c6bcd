#pragma once
// The auto-pan product: an LFO moves a stereo pair between the sides, the side it leaves is
// attenuated and cross-fed into the other, and a pan law sets the gain at the extremes.

#include "products/common/zp_lfo_effect.h"

// The records of the auto-pan's table.
struct ZpAutopanRecords
{
    enum Record
    {
        kDepth,
        kRate,
        kPanLaw,
        kSync,
        kSyncLength,
        kSyncType,
        kSyncPhase,
        kRecordCount
    };
};

class ZpAutopanAudioEffectPlugin : public ZpPhasedLfoEffect<ZpAutopanRecords>
{
public:
    ZpAutopanAudioEffectPlugin();

    void Update() override;
    void ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count) override;
    void StoreAdditional(const StoreContext& context) override;
};

// The product's interface function.
extern "C" intptr_t ZpAutopanAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments);
