#pragma once
// The vibrato product: the records of the signal path (ZpVibratoProcessor), the LFO shape with the
// shape's automation and its integral for realistic shapes, tempo synchronisation of the rate and
// the shell's interpolation setting.

#include "gui/graphs/models/zp_signal_generator.h"
#include "plugin/framework/zp_plugin_contract.h"
#include "products/common/zp_host_sync.h"
#include "products/common/zp_lfo_shape_panel.h"
#include "products/zp_vibrato/zp_vibrato_processor.h"

class ZpVibratoAudioEffectPlugin : public ZpAudioEffectPlugin
{
public:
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

    ZpVibratoAudioEffectPlugin();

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
    // The shape's editor fills the product panel; its changes run ShapeChanged.
    void CreateEditor(void* panel) override { mPanel.Create(panel, mShape, kZpSignalGraphEditor); }
    void EditorClosed(void*) override { mPanel.Closed(); }
    // A change of the shape through its automation: the integral is made again at the next Update.
    void ParameterChanged(int32_t index) override;
    // Takes the address of the shell's interpolation setting.
    int32_t CustomRequest(intptr_t value1, intptr_t value2) override;
    // What the shape editor's change does: the shape changed, the host hears of it, Update.
    void ShapeChanged();

    ZpEffectParameter& GetRecord(int32_t index) { return mRecords[index]; }
    ZpSignalGenerator& GetGenerator() { return mShape; }
    // The table processing reads: the shape, or its integral with realistic shapes on.
    const ZpSignalGenerator& GetActiveGenerator() const { return *mActive; }
    ZpAudioPluginHostSync& GetSync() { return mSync; }
    const ZpVibratoProcessor& GetProcessor() const { return mProcessor; }
    ZpLfoShapePanel& GetPanel() { return mPanel; }

private:
    ZpEffectParameter mRecords[kRecordCount];
    ZpEffectSpecialParameter mShapeRecord;
    ZpSignalGenerator mShape;
    ZpSignalGenerator mRealisticShape;
    const ZpSignalGenerator* mActive = &mShape;
    bool mShapeChanged = true;
    void* mEditor = nullptr;
    ZpLfoShapePanel mPanel{*this, &mEditor};
    ZpVibratoProcessor mProcessor{mShape.GetTable()};
    int32_t mChannels = 0;
    int32_t mRate = 0;
    const uint8_t* mSinc = nullptr;
    ZpAudioPluginHostSync mSync;
};

// The product's interface function.
extern "C" intptr_t ZpVibratoAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments);
