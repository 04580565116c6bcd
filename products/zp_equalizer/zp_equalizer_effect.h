#pragma once
// The equalizer product: three parameters (Dry/wet, Gain, Soft saturation), the 42 band values as
// a product-made automation adapter, the settings with the bands and the older three-band form.

#include "dsp/analyzer/zp_spectrum_analyzer_advanced.h"
#include "plugin/framework/zp_plugin_contract.h"
#include "products/zp_equalizer/zp_equalizer_processor.h"

#include <vector>

class ZpEqualizerAudioEffectPlugin;
using ZpEqualizerPluginProcessor = ZpEqualizerProcessorPlugin<ZpEqualizerAudioEffectPlugin, 6, 0, 0>;

class ZpEqualizerAudioEffectPlugin : public ZpAudioEffectPlugin
{
public:
    enum Record
    {
        kDryWet,
        kGain,
        kSoftSaturation,
        kRecordCount
    };

    ZpEqualizerAudioEffectPlugin();
    ~ZpEqualizerAudioEffectPlugin() override;

    int32_t InitProcessing(int32_t channelCount, int32_t sampleRate) override;
    void ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count) override;
    void Update() override;
    // (active sections + 1) x 1024 samples.
    int32_t GetTailSize() override;
    int32_t Randomize(double amount) override;
    void SkipSamples(int32_t count) override;
    void StoreAdditional(const StoreContext& context) override;
    // Reads the bands before the records: a state whose bands cannot be read changes nothing.
    bool LoadParameters(ZpXmlItem* item) override;

    ZpEqualizerPluginProcessor& GetProcessor() { return mProcessor; }
    ZpSpectralAnalyzerAdvancedEngine& GetAnalyzer() { return mAnalyzer; }
    ZpEffectParameter& GetRecord(int32_t index) { return mRecords[index]; }
    int32_t GetChannelCount() const { return mChannels; }
    int32_t GetSampleRate() const { return mRate; }
    // The value a stage uses: the ramp target while the record moves, else the current value.
    double StageValue(int32_t index) const;

private:
    void StoreSettings(ZpXmlItem& item);
    // The bands and the auto-listen switch that a state gives (throws when it cannot be read).
    void ReadSettings(ZpXmlItem& item, std::vector<ZpEqualizerBands::BandPoint>& bands, bool& autoListen);

    int32_t mChannels = 0;
    int32_t mRate = 0;
    ZpEffectParameter mRecords[kRecordCount];
    ZpEffectSpecialParameter mSpecial[1];
    ZpEqualizerPluginProcessor mProcessor;
    // The spectrum shown behind the curves; fed only while an editor shows it.
    ZpSpectralAnalyzerAdvancedEngine mAnalyzer;
    ZpAnalyzerSettings mLoadedAnalyzer;
    // What LoadParameters read, applied when the framework hands the settings on.
    std::vector<ZpEqualizerBands::BandPoint> mLoadedBands;
    bool mLoadedAutoListen = false;
    bool mLoadPending = false;
};

// The product's interface function.
extern "C" intptr_t ZpEqualizerAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments);
