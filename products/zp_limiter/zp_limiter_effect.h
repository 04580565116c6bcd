#pragma once
// The limiter product: input gain, a soft-knee transfer curve of seven shapes with an even-harmonic
// term and the dry mix, a Chebyshev harmonics generator and the output gain. Sample by sample, no
// state but the parameter ramps.

#include "dsp/kernels/zp_saturator.h"
#include "plugin/framework/zp_plugin_contract.h"

#include <atomic>
#include <cmath>

class ZpLimiterEditor;

class ZpLimiterAudioEffectPlugin : public ZpAudioEffectPlugin
{
public:
    enum Record
    {
        kGain,
        kOutputGain,
        kDryWet,
        kThreshold,
        kEvenHarmonics,
        kMode,
        kHarmonics,
        kHarmonicsGain,
        kH2,
        kH3,
        kH4,
        kH5,
        kRecordCount
    };
    static constexpr int32_t kDisabledMode = 7;

    ZpLimiterAudioEffectPlugin();

    int32_t InitProcessing(int32_t channelCount, int32_t sampleRate) override;
    void ParameterChanged(int32_t index) override;
    void Update() override;
    void ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count) override;
    void StoreAdditional(const StoreContext& context) override;
    // The graph editor of the transfer curve and the input level fills the product panel.
    void CreateEditor(void* panel) override;
    void EditorClosed(void* panel) override;
    // Repaints the editor for the level line (editor timer).
    void ProcessUpdate() override;

    ZpEffectParameter& GetRecord(int32_t index) { return mRecords[index]; }
    const ZpSaturator& GetSaturator() const { return mSaturator; }
    bool GetHarmonicsSwitch() const { return mHarmonicsOn != 0; }
    // The smoothed input level the editor's level line shows (written by the audio thread).
    double GetLevel() const { return mLevel.load(std::memory_order_relaxed); }
    ZpLimiterEditor* GetEditor() const { return mEditor; }
    // The transfer curve for an input A (sign-symmetric; +-1 from |A| >= 1 on).
    static double Transfer(const ZpSaturator& saturator, double a)
    {
        const double y = saturator.Transfer(std::abs(a));
        return a < 0.0 ? -y : y;
    }

private:
    double StageValue(int32_t index) const;
    // Threshold and Even harmonics are enabled for the host only while the saturation unit is on.
    void SyncEnabledBits();
    void Saturate(float** inputs, float** outputs, int32_t count);
    static void SaturateStill(const ZpSaturator& s, const float* in, float* out, int32_t count, double g, double w,
                              double v, bool even);
    void AddHarmonics(float** outputs, int32_t count, double dryWet);

    int32_t mChannels = 2;
    int32_t mRate = 0;
    ZpEffectParameter mRecords[kRecordCount];
    uint8_t mHarmonicsOn = 0;
    bool mSaturationOn = true;
    ZpSaturator mSaturator;
    double mInputGain = 1.0;
    std::atomic<double> mLevel{0.0};
    ZpLimiterEditor* mEditor = nullptr;
};

// The product's interface function.
extern "C" intptr_t ZpLimiterAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments);
