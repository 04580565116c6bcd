#pragma once
// The analyzer product: the audio passes unchanged, feeding the embedded spectrum analyzer and,
// while an editor shows them, a peak meter and a loudness meter. The editor is the analyzer's graph
// with its strip of buttons (the settings window among them) beside the meters; the audio thread
// only fills the analysis and the meters' plain data, which the editor's timer reads and paints. Two parameters, Average length
// and Smoothness, set the analyzer's averaging and smoothing; the analyzer's own settings are
// stored beside them in the same element.

#include "gui/analyzer/zp_analyzer_advanced.h"
#include "plugin/framework/zp_plugin_contract.h"
#include "products/zp_analyzer/zp_analyzer_meters.h"

#include <atomic>

class ZpAnalyzerAudioEffectPlugin : public ZpAudioEffectPlugin
{
public:
    enum Record
    {
        kBasicSettings,
        kAverageLength,
        kSmoothness,
        kRecordCount
    };

    ZpAnalyzerAudioEffectPlugin();
    ~ZpAnalyzerAudioEffectPlugin() override;

    int32_t InitProcessing(int32_t channelCount, int32_t sampleRate) override;
    void ParameterChanged(int32_t index) override;
    void ProcessAudio(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count) override;
    void SkipSamples(int32_t count) override;
    void ProcessUpdate() override;
    void UpdateEditor() override;
    int32_t IsOutputSilent() override { return 1; }
    void StoreAdditional(const StoreContext& context) override;
    // Builds the analyzer's graph with its buttons and the meters panel into the editor's panel (a
    // ZpControl) and attaches both.
    void CreateEditor(void* panel) override;
    // Forgets the graph and the meters of the panel the last CreateEditor built (null: whichever is
    // open); the close of an older panel, which the editor may report after building the new one,
    // leaves the new one attached.
    void EditorClosed(void* panel) override;

    // The record values into the analyzer, then the analyzer set up again for the rate; with reset
    // its averaging is rebuilt for the new length. Nothing before the first InitProcessing. On the
    // audio thread (automation inside a block) only marked: setting the analyzer up allocates, so
    // the editor's update, the next InitProcessing, an editor build or a store carries it out. A
    // parameter's change is only marked on every thread (ParameterChanged runs inside the
    // processing lock), its value taken at once off the audio thread.
    void ApplyAnalyzerParameters(bool reset);
    bool IsAnalyzerUpdatePending() const { return mPending.load() != 0; }
    // Every channel's input into its output, unless they are the same buffer.
    void CopyInputsToOutputs(float** inputs, float** outputs, int32_t count) const;

    ZpEffectParameter& GetRecord(int32_t index) { return mRecords[index]; }
    ZpSpectralAnalyzerAdvanced& GetAnalyzer() { return mAnalyzer; }
    ZpAnalyzerMeters& GetMeters() { return mMeters; }
    int32_t GetChannelCount() const { return mChannels; }
    int32_t GetSampleRate() const { return mRate; }
    // The value a record stands for: its ramp target while it moves, else the current value.
    double RecordValue(int32_t index) const;

private:
    int32_t mChannels = 0;
    int32_t mRate = 0;
    ZpEffectParameter mRecords[kRecordCount];
    ZpSpectralAnalyzerAdvanced mAnalyzer;
    ZpAnalyzerMeters mMeters;
    void* mEditorPanel = nullptr;
    // 1: the parameters wait to be applied; 3: with the averaging rebuilt.
    std::atomic<int32_t> mPending{0};
    void ApplyPending();
    // The settings window changed the analyzer: Average length and Smoothness follow its values, so
    // that the next set-up keeps them.
    void AnalyzerSettingsEdited();
};

// The product's interface function.
extern "C" intptr_t ZpAnalyzerAudioEffectPluginInterface(void* effect, int32_t code, ZpPluginArguments* arguments);
