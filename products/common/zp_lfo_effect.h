#pragma once
// What the LFO products share around their own signal path, in three steps:
// - ZpLfoEffect: the table of records that Records names (an enumeration ending with
//   kRecordCount, whose names the product takes), the panel of LFO shape editors, the channel
//   count and sample rate of InitProcessing, and the end of the product's constructor that makes
//   the records its description's table;
// - ZpSyncedLfoEffect: one LFO shape that processing reads, edited by the panel, with tempo
//   synchronisation of its rate and the shape in the settings;
// - ZpPhasedLfoEffect: the LFO's phase and increment kept by the product itself (the delay-line
//   products' processors keep their own), with the start of every block.

#include "gui/graphs/models/zp_signal_generator.h"
#include "plugin/framework/zp_plugin_contract.h"
#include "products/common/zp_host_sync.h"
#include "products/common/zp_lfo_shape_panel.h"
#include "products/common/zp_modulation_family.h"

// Makes four consecutive records, first on, the synchronisation's (switch, length, type, phase;
// whole-period length names); the last three are shown, randomised and run Update, and so does a
// change of the switch.
void ZpSetupSyncRecords(ZpAudioPluginHostSync& sync, ZpEffectParameter* first);

// The shape as the sub-item "shape" of the settings. A document without it (an older one) loads
// the catalogue position from the attribute of that name (see ZpLoadModulationShape) and the
// older sync length. True when it loaded a document, so that the product reads its own older
// attributes next.
bool ZpStoreLfoShape(ZpSignalGenerator& generator, ZpAudioPluginHostSync& sync, const ZpPlugin::StoreContext& context,
                     const ZpString& attribute);

template <class Records>
class ZpLfoEffect : public ZpAudioEffectPlugin, public Records
{
public:
    static constexpr int32_t kRecordCount = Records::kRecordCount;

    // Keeps the channel count and the sample rate.
    int32_t InitProcessing(int32_t channelCount, int32_t sampleRate) override
    {
        mChannels = channelCount;
        mRate = sampleRate;
        return 0;
    }
    void EditorClosed(void*) override { mPanel.Closed(); }

    ZpEffectParameter& GetRecord(int32_t index) { return mRecords[index]; }
    ZpLfoShapePanel& GetPanel() { return mPanel; }

protected:
    // editorSlot: see ZpLfoShapePanel.
    explicit ZpLfoEffect(void** editorSlot = nullptr)
        : mPanel(*this, editorSlot)
    {
    }

    // The end of the product's constructor: the records become the description's table, and the
    // frequency and phase records read typed texts in their units.
    void PublishRecords()
    {
        mDescription.mRecords = mRecords;
        mDescription.mRecordCount = kRecordCount;
        ZpAddModulationTextReaders(mRecords, kRecordCount);
    }

    int32_t mChannels = 0;
    int32_t mRate = 0;
    ZpEffectParameter mRecords[kRecordCount];
    ZpLfoShapePanel mPanel;
};

template <class Records>
class ZpSyncedLfoEffect : public ZpLfoEffect<Records>
{
public:
    void StoreAdditional(const ZpPlugin::StoreContext& context) override { StoreShape(context, "shape"); }
    // The LFO shape's editor fills the product panel.
    void CreateEditor(void* panel) override { this->mPanel.Create(panel, mGenerator, mEditorText); }

    ZpSignalGenerator& GetGenerator() { return mGenerator; }
    ZpAudioPluginHostSync& GetSync() { return mSync; }

protected:
    // editorText: the shape editor's name and help (the panel copies them).
    explicit ZpSyncedLfoEffect(const ZpLfoShapeEditorText& editorText, void** editorSlot = nullptr)
        : ZpLfoEffect<Records>(editorSlot)
        , mEditorText(editorText)
    {
    }

    // The synchronisation's records from first on (ZpSetupSyncRecords).
    void SetupSync(int32_t first) { ZpSetupSyncRecords(mSync, this->mRecords + first); }
    // PublishRecords, and the description's flags: host time with 0x04 in the first byte, flags1
    // added to the second.
    void PublishSyncedRecords(uint8_t flags1 = 0x01)
    {
        this->PublishRecords();
        ZpEffectDescription& description = this->mDescription;
        description.mFlags0 = static_cast<uint8_t>(description.mFlags0 | 0x04 | ZpEffectDescription::kUsesHostTime);
        description.mFlags1 = static_cast<uint8_t>(description.mFlags1 | flags1);
    }
    // ZpStoreLfoShape of the LFO.
    bool StoreShape(const ZpPlugin::StoreContext& context, const ZpString& attribute)
    {
        return ZpStoreLfoShape(mGenerator, mSync, context, attribute);
    }

    ZpSignalGenerator mGenerator;
    ZpAudioPluginHostSync mSync;

private:
    ZpLfoShapeEditorText mEditorText;
};

template <class Records>
class ZpPhasedLfoEffect : public ZpSyncedLfoEffect<Records>
{
public:
    void SkipSamples(int32_t count) override { mPhase = ZpWrapPhase(mPhase + count * mIncrement); }
    // The LFO at its phase for the host's position.
    void RestartTransport(double samplePosition) override
    {
        mPhase = ZpPhaseAtPosition(0.0, mIncrement, samplePosition);
    }

protected:
    using ZpSyncedLfoEffect<Records>::ZpSyncedLfoEffect;

    // The start of a block: false without outputs or samples; else the phase and the increment
    // follow the host's tempo.
    bool StartBlock(ZpHostTimeInfo* time, float** outputs, int32_t count)
    {
        if (outputs == nullptr || count <= 0)
            return false;
        this->mSync.Apply(time, &mPhase, &mIncrement, this->mRate);
        return true;
    }

    double mPhase = 0.0;
    double mIncrement = 0.0; // cycles per sample
};
