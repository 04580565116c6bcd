#pragma once
// The flanger product: the records of the signal path (ZpFlangerProcessor), its LFO shape with the
// shape's automation, tempo synchronisation of the rate and the shell's interpolation setting.

#include "gui/graphs/models/zp_signal_generator.h"
#include "plugin/framework/zp_plugin_contract.h"
#include "products/common/zp_host_sync.h"
#include "products/common/zp_lfo_shape_panel.h"
#include "products/zp_flanger/zp_flanger_processor.h"

class ZpFlangerAudioEffectPlugin : public ZpAudioEffectPlugin
{
public:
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

    ZpFlangerAudioEffectPlugin();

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
    // The LFO shape's editor fills the product panel.
    void CreateEditor(void* panel) override { mPanel.Create(panel, mGenerator, kZpSignalGraphEditor); }
    void EditorClosed(void*) override { mPanel.Closed(); }
    // Takes the address of the shell's interpolation setting.
    int32_t CustomRequest(intptr_t value1, intptr_t value2) override;

    ZpEffectParameter& GetRecord(int32_t index) { return mRecords[index]; }
    ZpSignalGenerator& GetGenerator() { return mGenerator; }
    ZpAudioPluginHostSync& GetSync() { return mSync; }
    const ZpFlangerProcessor& GetProcessor() const { return mProcessor; }
    ZpLfoShapePanel& GetPanel() { return mPanel; }

    // "{0.02}% wet, {1.02}% dry" of a depth: wet = depth within -1 .. 1, dry = min(1, 2 - |depth|).
    static ZpString DepthText(const ZpEffectParameter& parameter, double value, void* data);

private:
    ZpFlangerSettings Settings() const;

    ZpEffectParameter mRecords[kRecordCount];
    ZpEffectSpecialParameter mShapeRecord;
    ZpSignalGenerator mGenerator;
    void* mEditor = nullptr;
    ZpLfoShapePanel mPanel{*this, &mEditor};
    ZpFlangerProcessor mProcessor{mGenerator.GetTable()};
    int32_t mChannels = 0;
    int32_t mRate = 0;
    const uint8_t* mSinc = nullptr;
    ZpAudioPluginHostSync mSync;
};

// The product's interface function.
extern "C" intptr_t ZpFlangerAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments);
