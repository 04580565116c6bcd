#pragma once
// Automation adapters over records the framework owns (the multi-parameters' values) and over the
// compound values of a product (signal generator: 4 values, ADSR: 11 values).

#include "plugin/framework/zp_audio_plugin.h"
#include "plugin/framework/zp_plugin_contract.h"

#include <functional>
#include <vector>

class ZpSignalGenerator;
class ZpADSR;
class ZpAudioEffectPlugin;

// A floating record of the framework's: normalised x gives minimum + c(x) (maximum - minimum) with
// the record's curve, written to the pending value while the record interpolates (flag 0x10).
// Every SetValue, silent or not, calls the change callbacks in order; they must not allocate when
// the value is set on the audio thread.
class ZpCustomParameterAdapter : public ZpAudioPlugin::AutomationAdapter
{
public:
    using Callback = std::function<void(ZpCustomParameterAdapter&)>;
    // text: the record's text of a normalised value; parse: a text to a normalised value (both
    // optional: the record's own callback or a plain number otherwise).
    using TextHook = std::function<ZpString(double)>;
    using ParseHook = std::function<double(const ZpString&)>;

    ZpCustomParameterAdapter(ZpEffectParameter* record, ZpAudioPlugin* plugin);

    void SetValue(int32_t index, double value, bool silent) override;
    double GetValue(int32_t index) override;
    ZpString GetName(int32_t index) override;
    ZpString GetNameWithoutSection(int32_t index) override { return index == 0 ? mName : ZpString(); }
    ZpString GetID(int32_t index) override;
    ZpString GetValueName(int32_t index) override;
    ZpString GetValueNameFrom01(int32_t index, double x) override;
    double ParseValueName(int32_t index, const ZpString& text) override;
    bool IsInterpolated(int32_t index) override;
    void SetInterpolating(int32_t index, bool on) override;
    double GetPendingValue(int32_t index) override;
    void SetRampValue(int32_t index, double value) override;
    double GetDefaultValue(int32_t index) override;
    bool CanRandomize() override;
    void UpdateEditor() override;

    // The record's product value of a normalised one and back (curve, no clamping).
    double ToValue(double x) const;
    double ToNormalised(double value) const;

    ZpEffectParameter* mRecord;
    ZpString mName;
    ZpString mGroupText;
    bool mRefresh = false; // SetValue asks for an editor refresh
    int32_t mTag = -1;
    std::vector<Callback> mCallbacks;
    TextHook mText;
    ParseHook mParse;
    // Called on the GUI thread by the editor refresh (UpdateEditor).
    std::function<void()> mOnEditorRefresh;

private:
    // Into the pending value or the current one; then the refresh and the callbacks.
    void Write(int32_t index, double value, bool silent, bool pending);
};

// Base of the compound adapters: the product, the value object and the address of the pointer to
// its editor control (null there: no editor open).
class ZpSpecialParameterAdapter : public ZpAudioPlugin::AutomationAdapter
{
public:
    ZpString GetName(int32_t index) override;
    ZpString GetID(int32_t index) override;
    bool IsInterpolated(int32_t) override { return false; }
    // The open editor (a ZpControl) shows the changed value again.
    void UpdateEditor() override;

    ZpAudioEffectPlugin* mProduct = nullptr;
    void** mEditor = nullptr;
    ZpString mName;

protected:
    virtual ZpString Suffix(int32_t index) const = 0;
    bool EditorOpen() const { return mEditor != nullptr && *mEditor != nullptr; }
    // After a change: the product hears of it (index -1) and an open editor is refreshed.
    void Changed();
};

class ZpSignalGeneratorParameterAdapter : public ZpSpecialParameterAdapter
{
public:
    explicit ZpSignalGeneratorParameterAdapter(ZpSignalGenerator* generator);
    void SetValue(int32_t index, double value, bool silent) override;
    double GetValue(int32_t index) override;
    ZpString GetValueName(int32_t index) override;
    ZpString GetValueNameFrom01(int32_t index, double x) override;
    double ParseValueName(int32_t index, const ZpString& text) override;
    bool IsInterpolated(int32_t) override { return true; }
    // The generator's own field: the audio thread sees an unchanged value without a call.
    double GetValueStamp(int32_t index) override;
    const double* GetValueStampAddress(int32_t index) override;
    void Randomize(double amount) override;
    // A write on the audio thread is told to the product once the plug-in rendered the table.
    void ShapeRendered() override { Changed(); }
    // Off the audio thread the shape renders outside the processing lock (SetValue).
    bool PublishesItself(int32_t) override { return true; }

    ZpSignalGenerator* mGenerator;

protected:
    ZpString Suffix(int32_t index) const override;
};

class ZpADSRParameterAdapter : public ZpSpecialParameterAdapter
{
public:
    explicit ZpADSRParameterAdapter(ZpADSR* adsr);
    void SetValue(int32_t index, double value, bool silent) override;
    double GetValue(int32_t index) override;
    ZpString GetValueName(int32_t index) override;
    ZpString GetValueNameFrom01(int32_t index, double x) override;
    double ParseValueName(int32_t index, const ZpString& text) override;
    void Randomize(double amount) override;

    ZpADSR* mADSR;
    ZpRelaxed<double> mReserved{0.5}; // written by a host call on any thread, read by others

protected:
    ZpString Suffix(int32_t index) const override;
};
