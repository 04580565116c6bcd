#pragma once
// The vibrato product: the records of the signal path (ZpVibratoProcessor), the LFO shape with the
// shape's automation and its integral for realistic shapes, tempo synchronisation of the rate and
// the shell's interpolation setting.

#include "products/common/zp_flanger_family.h"
#include "products/zp_vibrato/zp_vibrato_processor.h"

#include <atomic>

// The records of the vibrato's table.
struct ZpVibratoRecords
{
    enum Record
    {
        kDepth,
        kRate,
        kPhaseDifference,
        kTremolo,
        kTremoloPhase,
        kTremoloInvert,
        kRealistic,
        kSync,
        kSyncLength,
        kSyncType,
        kSyncPhase,
        kRecordCount
    };
};

// GetGenerator is the shape that the editor and the automation change. The latency: (18 with the
// windowed-sinc read) + the current depth in samples.
class ZpVibratoAudioEffectPlugin : public ZpDelayLineLfoEffect<ZpVibratoRecords, ZpVibratoProcessor>
{
public:
    ZpVibratoAudioEffectPlugin();

    // At most the processor's channels; the integral is made again at the next block or Update.
    int32_t InitProcessing(int32_t channelCount, int32_t sampleRate) override;
    void Update() override;
    void ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count) override;
    // The line's length.
    int32_t GetTailSize() override { return mProcessor.GetTailSize(); }
    void StoreAdditional(const StoreContext& context) override;
    // A change of the shape through its automation: the next block (or Update) makes the integral
    // again.
    void ParameterChanged(int32_t index) override;
    // What the shape editor's change does: the shape changed, the host hears of it, Update.
    void ShapeChanged();

    // The table processing reads: the shape, or its integral with realistic shapes on.
    const ZpSignalGenerator& GetActiveGenerator() const { return *mActive; }

private:
    // Under the processing lock: the integral of the shape when it changed since the last one.
    void IntegrateChangedShape();

    ZpSignalGenerator mRealisticShape;
    const ZpSignalGenerator* mActive = &mGenerator;
    std::atomic<bool> mShapeChanged{true}; // set by the editor's and the host's threads
};

// The product's interface function.
extern "C" intptr_t ZpVibratoAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments);
