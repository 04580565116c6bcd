#pragma once
// The auto-pan product: an LFO moves a stereo pair between the sides, the side it leaves is
// attenuated and cross-fed into the other, and a pan law sets the gain at the extremes.

#include "gui/graphs/models/zp_signal_generator.h"
#include "plugin/framework/zp_plugin_contract.h"
#include "products/common/zp_lfo_shape_panel.h"
#include "products/common/zp_host_sync.h"

class ZpAutopanAudioEffectPlugin : public ZpAudioEffectPlugin
{
public:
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

    ZpAutopanAudioEffectPlugin();

    int32_t InitProcessing(int32_t channelCount, int32_t sampleRate) override;
    void Update() override;
    void ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count) override;
    void SkipSamples(int32_t count) override;
    // The LFO at its phase for the host's position.
    void RestartTransport(double samplePosition) override;
    void StoreAdditional(const StoreContext& context) override;
    // The LFO shape's editor fills the product panel.
    void CreateEditor(void* panel) override { mPanel.Create(panel, mGenerator, kZpSignalEditorEditor); }
    void EditorClosed(void*) override { mPanel.Closed(); }

    ZpEffectParameter& GetRecord(int32_t index) { return mRecords[index]; }
    ZpSignalGenerator& GetGenerator() { return mGenerator; }
    ZpLfoShapePanel& GetPanel() { return mPanel; }
    ZpAudioPluginHostSync& GetSync() { return mSync; }

private:
    int32_t mChannels = 0;
    int32_t mRate = 0;
    ZpEffectParameter mRecords[kRecordCount];
    ZpSignalGenerator mGenerator;
    ZpLfoShapePanel mPanel{*this};
    double mPhase = 0.0;
    double mIncrement = 0.0;
    ZpAudioPluginHostSync mSync;
};

// The product's interface function.
extern "C" intptr_t ZpAutopanAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments);
