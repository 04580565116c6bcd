#pragma once
// The equalizer product: three parameters (Dry/wet, Gain, Soft saturation), the 42 band values as
// a product-made automation adapter, the settings with the bands and the older three-band form.

#include "gui/analyzer/zp_analyzer_advanced.h"
#include "gui/graphs/zp_areas_graph.h"
#include "plugin/framework/zp_plugin_contract.h"
#include "products/zp_equalizer/zp_equalizer_processor.h"

#include <vector>

class ZpEqualizerAudioEffectPlugin;
class ZpEqualizerEditor;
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
    // The editor content (published under the plug-in lock) and its end.
    void CreateEditor(void* panel) override;
    void EditorClosed(void* panel) override;
    // The graph editor is drawn again.
    void ParameterChanged(int32_t index) override;
    // Timer of the editor: the spectrum is drawn again while the analyzer or the sonogram runs.
    void ProcessUpdate() override;

    // After a band edit on the graph: the band's moved values go to the host, then the sections
    // are rebuilt and every band view shows the bands (the processor's bands-changed event).
    void BandEdited(int32_t band);
    // The default bands, shown, then the sections rebuilt; auto listen stays as it was.
    void ResetBands();
    ZpEqualizerEditor* GetEditor() const { return mEditor; }

    ZpEqualizerPluginProcessor& GetProcessor() { return mProcessor; }
    ZpSpectralAnalyzerAdvanced& GetAnalyzer() { return mAnalyzer; }
    ZpAreasGraphT<ZpValueFrequencyLog>& GetAreas() { return mAreas; }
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
    ZpSpectralAnalyzerAdvanced mAnalyzer;
    // Named frequency areas over the curves, stored with the state.
    ZpAreasGraphT<ZpValueFrequencyLog> mAreas;
    // The editor's graph editor between CreateEditor and EditorClosed.
    ZpEqualizerEditor* mEditor = nullptr;
    ZpAnalyzerSettings mLoadedAnalyzer;
    // What LoadParameters read, applied when the framework hands the settings on.
    std::vector<ZpEqualizerBands::BandPoint> mLoadedBands;
    bool mLoadedAutoListen = false;
    bool mLoadPending = false;
};

// The product's interface function.
extern "C" intptr_t ZpEqualizerAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments);
