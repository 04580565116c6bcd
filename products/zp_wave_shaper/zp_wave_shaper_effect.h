#pragma once
// The wave shaper product: every sample, after the input gain, through a drawn transfer curve over
// the unit square (odd-symmetric, its axes read linear, squared, cubic or logarithmic), mixed with
// the unshaped signal and amplified by the output gain.

#include "gui/graphs/models/zp_envelope.h"
#include "gui/graphs/models/zp_envelope_computer.h"
#include "plugin/framework/zp_plugin_contract.h"

class ZpWaveShaperEditor;

class ZpWaveShaperAudioEffectPlugin : public ZpAudioEffectPlugin
{
public:
    enum Record
    {
        kDryWet,
        kInputGain,
        kOutputGain,
        kMode,
        kRecordCount
    };
    enum Mode
    {
        kLinear,
        kSquared,
        kCubic,
        kLogarithmic
    };

    ZpWaveShaperAudioEffectPlugin();

    int32_t InitProcessing(int32_t channelCount, int32_t sampleRate) override;
    void Update() override;
    void ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count) override;
    bool StoreParameters(ZpXmlItem* item) override;
    bool LoadParameters(ZpXmlItem* item) override;
    // The curve's graph editor fills the product panel.
    void CreateEditor(void* panel) override;
    void EditorClosed(void* panel) override;
    ZpWaveShaperEditor* GetEditor() const { return mEditor; }

    ZpEffectParameter& GetRecord(int32_t index) { return mRecords[index]; }
    // The curve; after changing it (under the plug-in lock) call CurveChanged.
    ZpEnvelope& GetCurve() { return mCurve; }
    // Tells the host and rebuilds the evaluator, so the next block uses the new curve.
    void CurveChanged();

private:
    void SetDefaultCurve(ZpEnvelope& curve);
    template <int M>
    float Shape(double x, double d, double gi, double go);
    template <int M>
    void ProcessMode(float** inputs, float** outputs, int32_t count);

    int32_t mChannels = 0;
    int32_t mRate = 0;
    ZpEffectParameter mRecords[kRecordCount];
    ZpEnvelope mCurve{0.0, 1.0, 0.0, 1.0};
    bool mCurveChanged = true; // since the computer was prepared from it (under the plug-in lock)
    ZpEnvelopeComputer mComputer;
    double mInputGain = 1.0;
    double mOutputGain = 1.0;
    ZpWaveShaperEditor* mEditor = nullptr;
};

// The product's interface function.
extern "C" intptr_t ZpWaveShaperAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments);
