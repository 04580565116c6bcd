#pragma once
// The vibrato product: the records of the signal path (ZpVibratoProcessor), the LFO shape with the
// shape's automation and its integral for realistic shapes, tempo synchronisation of the rate and
// the shell's interpolation setting.

#include "products/common/zp_lfo_effect.h"
#include "products/zp_vibrato/zp_vibrato_processor.h"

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

// GetGenerator is the shape that the editor and the automation change.
class ZpVibratoAudioEffectPlugin : public ZpSyncedLfoEffect<ZpVibratoRecords>
{
public:
    ZpVibratoAudioEffectPlugin();

    // At most the processor's channels; the integral is made again at the next Update.
    int32_t InitProcessing(int32_t channelCount, int32_t sampleRate) override;
    void Update() override;
    void ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count) override;
    void SkipSamples(int32_t count) override;
    // The LFO at its phase for the host's position.
    void RestartTransport(double samplePosition) override;
    int32_t IsOutputSilent() override { return mProcessor.IsSilent() ? 1 : 0; }
    // (18 with the windowed-sinc read) + the current depth in samples.
    int32_t GetLatency() override { return mProcessor.GetLatency(); }
    // The line's length.
    int32_t GetTailSize() override { return mProcessor.GetTailSize(); }
    void StoreAdditional(const StoreContext& context) override;
    // A change of the shape through its automation: the integral is made again at the next Update.
    void ParameterChanged(int32_t index) override;
    // Takes the address of the shell's interpolation setting.
    int32_t CustomRequest(intptr_t value1, intptr_t value2) override;
    // What the shape editor's change does: the shape changed, the host hears of it, Update.
    void ShapeChanged();

    // The table processing reads: the shape, or its integral with realistic shapes on.
    const ZpSignalGenerator& GetActiveGenerator() const { return *mActive; }
    const ZpVibratoProcessor& GetProcessor() const { return mProcessor; }

private:
    ZpEffectSpecialParameter mShapeRecord;
    ZpSignalGenerator mRealisticShape;
    const ZpSignalGenerator* mActive = &mGenerator;
    bool mShapeChanged = true;
    void* mEditor = nullptr; // the panel's first editor while it is open (the "Shape" record's)
    ZpVibratoProcessor mProcessor{mGenerator.GetTable()};
    const uint8_t* mSinc = nullptr;
};

// The product's interface function.
extern "C" intptr_t ZpVibratoAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments);
