#pragma once
// The ring modulator product: two oscillators (switch, depth, frequency, channel phase offset and a
// drawn shape each) that multiply the input one after the other or, with "Modulate oscillators",
// as their sum in a single stage.

#include "gui/graphs/models/zp_signal_generator.h"
#include "plugin/framework/zp_plugin_contract.h"
#include "products/common/zp_lfo_shape_panel.h"

class ZpRingModulatorAudioEffectPlugin : public ZpAudioEffectPlugin
{
public:
    static constexpr int32_t kOscillators = 2;
    enum Record
    {
        kModulate,
        kSection0,
        kEnable0,
        kDepth0,
        kFrequency0,
        kPhase0,
        kSection1,
        kEnable1,
        kDepth1,
        kFrequency1,
        kPhase1,
        kRecordCount
    };
    // The record of oscillator k (0 or 1) for the first oscillator's index.
    static constexpr int32_t RecordOf(int32_t k, Record first) { return first + k * (kSection1 - kSection0); }

    ZpRingModulatorAudioEffectPlugin();

    int32_t InitProcessing(int32_t channelCount, int32_t sampleRate) override;
    void Update() override;
    void ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count) override;
    void SkipSamples(int32_t count) override;
    // The oscillators at their phases for the host's position.
    void RestartTransport(double samplePosition) override;
    void StoreAdditional(const StoreContext& context) override;
    // The two oscillators' shape editors, one below the other in the product panel.
    void CreateEditor(void* panel) override;
    void EditorClosed(void*) override { mPanel.Closed(); }

    ZpEffectParameter& GetRecord(int32_t index) { return mRecords[index]; }
    ZpSignalGenerator& GetGenerator(int32_t k) { return mGenerators[k]; }
    ZpLfoShapePanel& GetPanel() { return mPanel; }
    double GetPhase(int32_t k) const { return mPhase[k]; }

private:
    // One oscillator over the block: sample = x (1 - d) + x d g, with x = sample + 1e-15.
    void ModulateSeparately(int32_t k, float** outputs, int32_t channels, int32_t count);
    // Both oscillators' sum modulates once, with the mean of the two depth ramps.
    void ModulateCombined(float** outputs, int32_t channels, int32_t count);

    int32_t mChannels = 0;
    int32_t mRate = 0;
    ZpEffectParameter mRecords[kRecordCount];
    ZpSignalGenerator mGenerators[kOscillators];
    ZpLfoShapePanel mPanel{*this};
    double mPhase[kOscillators] = {};
    double mIncrement[kOscillators] = {};
};

// The product's interface function.
extern "C" intptr_t ZpRingModulatorAudioEffectPluginInterface(void* effect, int32_t code,
                                                              ZpPluginArguments* arguments);
