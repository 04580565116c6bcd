#pragma once
// The shell build of the delay-line products (the flanger and the vibrato): the maker's plug-in
// with the interpolation setting, a byte the products read through a pointer and that travels with
// the settings as "Sinc", and the Random button (the maker's Random action with its one-step undo).

#include "io/zp_xml_item.h"
#include "plugin/framework/zp_maker_plugin.h"
#include "products/common/zp_channel_loop.h"
#include "products/common/zp_lfo_effect.h"

#include <cstdint>
#include <memory>

// The request (ZpPlugin::CustomRequest, first value) that hands a product the address of the
// interpolation setting (second value): one byte, non-zero for the windowed-sinc read.
inline constexpr intptr_t kZpSincSettingRequest = 0x53696E63;

// The setting as a product reads it: off without a shell.
inline bool ZpReadSincSetting(const uint8_t* setting)
{
    return setting != nullptr && *setting != 0;
}

// CustomRequest of a product of the family: takes the setting's address; -1 for other requests.
inline int32_t ZpTakeSincSetting(intptr_t value1, intptr_t value2, const uint8_t*& setting)
{
    if (value1 != kZpSincSettingRequest)
        return -1;
    setting = reinterpret_cast<const uint8_t*>(value2);
    return 0;
}

// What the family's products add to their tables (ZpSyncedLfoEffect makes the rest): the "Shape"
// special record of the LFO generator with its editor pointer.
void ZpSetupShapeRecord(ZpEffectDescription& description, ZpEffectSpecialParameter& shape, ZpSignalGenerator* generator,
                        void** editor);

// A product of the family: its processor (a ZpSweptLines over the LFO shape's table) keeps the
// LFO's phase and the lines, the shell hands it the interpolation setting, and the shape is also
// the "Shape" record.
template <class Records, class Processor>
class ZpDelayLineLfoEffect : public ZpSyncedLfoEffect<Records>
{
public:
    void SkipSamples(int32_t count) override { mProcessor.Skip(count); }
    // The LFO at its phase for the host's position.
    void RestartTransport(double samplePosition) override
    {
        mProcessor.SetPhase(ZpPhaseAtPosition(0.0, *mProcessor.IncrementAddress(), samplePosition));
    }
    int32_t IsOutputSilent() override { return mProcessor.IsSilent() ? 1 : 0; }
    int32_t GetLatency() override { return mProcessor.GetLatency(); }
    // Takes the address of the shell's interpolation setting.
    int32_t CustomRequest(intptr_t value1, intptr_t value2) override
    {
        return ZpTakeSincSetting(value1, value2, mSinc);
    }

    const Processor& GetProcessor() const { return mProcessor; }

protected:
    ZpDelayLineLfoEffect()
        : ZpSyncedLfoEffect<Records>(kZpSignalGraphEditor, &mEditor)
    {
    }

    // The end of the product's constructor: the synchronisation's records from syncRecord on,
    // the "Shape" record and PublishSyncedRecords.
    void PublishDelayLineRecords(int32_t syncRecord)
    {
        this->SetupSync(syncRecord);
        ZpSetupShapeRecord(this->mDescription, mShapeRecord, &this->mGenerator, &mEditor);
        this->PublishSyncedRecords();
    }
    // One block: nothing without inputs, outputs, samples or a sample rate. Else, guarded against
    // non-finite samples (reset() clears what they reached), the LFO follows the host's tempo and,
    // under the product's lock, body() runs when every channel has its input and output.
    template <class Reset, class Body>
    void ProcessBlock(ZpHostTimeInfo* time, float** inputs, float** outputs, int32_t count, Reset reset, Body&& body)
    {
        const int32_t channels = this->mChannels;
        if (inputs == nullptr || outputs == nullptr || count <= 0 || this->mRate < 1)
            return;
        const ZpNonFiniteGuard finite(inputs, outputs, channels, count, reset);
        this->mSync.Apply(time, mProcessor.PhaseAddress(), mProcessor.IncrementAddress(), this->mRate);
        ZpOptionalLockGuard guard(this->GetLockReference(), -1);
        for (int32_t c = 0; c < channels; c++)
            if (inputs[c] == nullptr || outputs[c] == nullptr)
                return;
        body();
    }

    ZpEffectSpecialParameter mShapeRecord;
    void* mEditor = nullptr; // the panel's first editor while it is open (the "Shape" record's)
    Processor mProcessor{this->mGenerator.GetTable()};
    const uint8_t* mSinc = nullptr;
};

// Start of a record's ramp over count samples and its step per sample (0 when it does not move).
inline double ZpRampOf(ZpEffectParameter& record, int32_t count, double& step)
{
    double start = record.mReal.mValue;
    step = 0.0;
    record.GetRamp(count, &start, &step);
    return start;
}

class ZpFlangerFamilyPlugin : public ZpZephaneAudioEffectPlugin
{
public:
    ZpFlangerFamilyPlugin(const ZpString& productName, ZpPluginInterfaceFunction interfaceFunction);
    ~ZpFlangerFamilyPlugin() override;

    // Hands the product the setting's address first, so that it reads it from the first block on.
    void InitProcessing() override;
    // The framework's standard settings, then "Sinc" (stored as 0 or 1; any non-zero number loads
    // as on, and a document without it keeps the setting).
    void StoreStandardSettings(bool store, ZpXmlItem* item) override;

    bool GetSinc() const { return mSinc[0] != 0; }
    // What the settings window's check box does: a change re-initialises processing, so that the
    // product switches its read, resizes its lines and reports its latency anew (GUI thread).
    void SetSinc(bool on);

    // The settings window's "Sinc" check box.
    int32_t GetShellOptionCount() const override { return 1; }
    ShellOption GetShellOption(int32_t index) const override;
    bool GetShellOptionValue(int32_t) const override { return GetSinc(); }
    void SetShellOptionValue(int32_t, bool on) override { SetSinc(on); }

private:
    // The first byte is the setting; the record is zeroed at construction.
    uint8_t mSinc[4] = {};
    const ZpAudioEffectPlugin* mSincProduct = nullptr;
};
