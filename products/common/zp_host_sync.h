#pragma once
// Tempo synchronisation of a periodic modulation: a note length, a note type and a phase offset
// replace a free-running rate, and every block the phase increment and the absolute phase are
// derived from the host's tempo and song position. The four settings are records either of the
// object itself (modulators) or of a product's parameter table (SetupParameters).

#include "core/zp_event.h"
#include "plugin/framework/zp_plugin_contract.h"

#include <cstdint>

class ZpButton;
class ZpControl;
class ZpXmlItem;
struct ZpHostTimeInfo;
struct ZpOnClickParams;

class ZpAudioPluginHostSync : public ZpEventTarget
{
public:
    static constexpr int32_t kLengthCount = 15;
    static constexpr int32_t kTypeCount = 3;
    static constexpr int32_t kDefaultLength = 9;
    static constexpr double kDefaultPhase = 0.25;
    // Note values of one full cycle and of half a cycle, length index 0 .. 14.
    static const char* const kWholePeriodNames[kLengthCount];
    static const char* const kHalfPeriodNames[kLengthCount];
    static const char* const kTypeNames[kTypeCount];

    // Disabled, length 9 ("1 / 4"), straight, phase 0.25; the records are the object's own.
    ZpAudioPluginHostSync();
    ZpAudioPluginHostSync(const ZpAudioPluginHostSync&) = delete;
    ZpAudioPluginHostSync& operator=(const ZpAudioPluginHostSync&) = delete;

    // Copies the settings (enabled, length, type, phase) and the rate, not the record pointers.
    void CopySettingsFrom(const ZpAudioPluginHostSync& other);

    // Rate multiplier = 2^(length - 7), times 1.5 for triplets and 4/3 for dotted notes.
    void UpdateRate();
    // Audio thread, once per block: when enabled and the host gives a tempo above 0, increment =
    // tempo / (rate x 240) x multiplier cycles per sample, and with a position of 0 or more phase =
    // frac(position x multiplier / 4 + offset). Otherwise (disabled, no tempo, a tempo of 0 or below,
    // no sample rate) phase and increment keep their values. True when the increment was set.
    bool Apply(const ZpHostTimeInfo* time, double* phase, double* increment, double sampleRate) const;
    // Length 0 .. 14, type 0 .. 2, phase 0 .. 1 from the library's shared random sequence.
    void Randomize();
    // The owned settings as attributes "Enabled", "Length", "Type", "Phase" of the element.
    void Store(bool store, ZpXmlItem* item);
    // Makes four records of a product's table the sync parameters and points the object at them.
    void SetupParameters(ZpEffectParameter* enabled, ZpEffectParameter* length, ZpEffectParameter* type,
                         ZpEffectParameter* phase, const ZpString& keySuffix, bool halfPeriodNames);
    // Length from older documents ("parametersynclength" + 4, "parametersynclength_" + 3, the
    // latter winning); true when either was there.
    bool LoadLegacyLength(ZpXmlItem* item);

    // Fills a framed panel of a window with the owned settings (GUI thread): the caption
    // "Synchronization", its "enabled" switch (the panel's content is usable only while it is on)
    // and the rows "Length", "Type" and "Phase". Every edit runs OnControlChange.
    void CreatePanel(ZpControl* panel);
    // UpdateRate, then the change event with the same record.
    void OnControlChange(const ZpOnNotifyParams& params);
    // Raised after each change made in the panel.
    ZpEvent<ZpOnNotifyParams, ZpHandlerNoAdditionals>& GetChangeEvent() { return mChangeEvent; }

    bool IsEnabled() const { return enabled != 0; }
    void SetEnabled(bool on) { enabled = on ? 1 : 0; }
    int32_t GetLength() const;
    void SetLength(int32_t index);
    int32_t GetType() const;
    void SetType(int32_t index);
    double GetPhase() const;
    void SetPhase(double phase);
    double GetRateMultiplier() const { return mRateMultiplier; }

    ZpEffectParameter* mEnabledRecord;
    ZpEffectParameter* mLengthRecord;
    ZpEffectParameter* mTypeRecord;
    ZpEffectParameter* mPhaseRecord;
    ZpRelaxed<uint8_t> enabled{0}; // the section switch: the audio thread and the editor read it, both write it

private:
    void SetupRecords(ZpEffectParameter* enabledRecord, ZpEffectParameter* length, ZpEffectParameter* type,
                      ZpEffectParameter* phase, const ZpString& keySuffix, bool halfPeriodNames);

    void OnSwitchClick(const ZpOnClickParams& params);

    ZpEffectParameter mOwnRecords[4];
    // Set by the panel on the GUI thread and by a product's update on the audio thread.
    ZpRelaxed<double> mRateMultiplier{4.0};
    ZpEvent<ZpOnNotifyParams, ZpHandlerNoAdditionals> mChangeEvent;
    ZpControl* mPanel = nullptr;
    ZpButton* mSwitch = nullptr;
};
