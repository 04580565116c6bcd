#pragma once
// The tremolo product: every channel times a gain that the LFO swings between 1 and 1 - Depth,
// with a phase difference between channels, an inverted swing and the rate from the host tempo.

#include "gui/graphs/models/zp_signal_generator.h"
#include "plugin/framework/zp_plugin_contract.h"
#include "products/common/zp_lfo_shape_panel.h"
#include "products/common/zp_host_sync.h"

class ZpTremoloAudioEffectPlugin : public ZpAudioEffectPlugin
{
public:
    static constexpr int32_t kMaxChannels = 8;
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

    ZpTremoloAudioEffectPlugin();

    int32_t InitProcessing(int32_t channelCount, int32_t sampleRate) override;
    void Update() override;
    void ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count) override;
    void SkipSamples(int32_t count) override;
    // The LFO at its phase for the host's position.
    void RestartTransport(double samplePosition) override;
    void StoreAdditional(const StoreContext& context) override;
    // The LFO shape's editor fills the product panel.
    void CreateEditor(void* panel) override { mPanel.Create(panel, mGenerator, kZpSignalGraphEditor); }
    void EditorClosed(void*) override { mPanel.Closed(); }

    ZpEffectParameter& GetRecord(int32_t index) { return mRecords[index]; }
    ZpSignalGenerator& GetGenerator() { return mGenerator; }
    ZpLfoShapePanel& GetPanel() { return mPanel; }
    ZpAudioPluginHostSync& GetSync() { return mSync; }
    double GetOffset(int32_t channel) const { return mOffsets[channel]; }

private:
    int32_t mChannels = 0;
    int32_t mRate = 0;
    ZpEffectParameter mRecords[kRecordCount];
    ZpSignalGenerator mGenerator;
    ZpLfoShapePanel mPanel{*this};
    double mPhase = 0.0;
    double mIncrement = 0.0;
    double mOffsets[kMaxChannels] = {};
    ZpAudioPluginHostSync mSync;
};

// The product's interface function.
extern "C" intptr_t ZpTremoloAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments);
