#pragma once
// The equalizer's band views: the modal band window that edits every setting of one band (type
// buttons, frequency, Q, gain, order and the harmonics), and what it shares with the band table
// below the graph: the Q value, the band-type pictures and the one edit path of a band control.
//
// A view shows a copy of its band and its controls edit that copy; an edit writes the edited field
// into the band under the processing lock, sends the band's host parameters that moved (so the
// host records the change), rebuilds the filters and tells every view to show the bands again.
// Changes made elsewhere reach the views through the processor's bands-changed event: host edits,
// loads and random values through the framework's editor refresh; an editor fires it itself after
// its own edits (a drag on the graph, a reset).

#include "gui/window/values/zp_value.h"
#include "gui/window/zp_control.h"
#include "products/zp_equalizer/zp_equalizer_effect.h"

#include <vector>

class ZpBitmap;
class ZpButton;
class ZpCheckBox;
class ZpSwitcher;
class ZpTracker;

// A band's normalised Q value v (0..1) shown as the Q it stands for ("{0;.2}") and typed as a Q.
class ZpEqualizerValueQ : public ZpValueDouble
{
public:
    explicit ZpEqualizerValueQ(const ZpValueRef<double>& storage);
    ZpString FormatValue() const override;
    ZpContent GetDisplayContentFrom01(double x) const override;
    // A typed Q through the inverse mapping; a text without a number is refused.
    bool ParseDisplayText(const ZpString& text) override;
};

// The picture of a band type (its response curve), made once per process; null outside 0..8.
ZpBitmap* ZpEqualizerTypeImage(int32_t type);
// The colour of band i (0..5) on the graph and in the views.
ZpColor ZpEqualizerBandColor(int32_t band);

// What one control of a band view edits.
enum class ZpEqualizerBandField : int32_t
{
    kEnabled,
    kFrequency,
    kQ,
    kGain,
    kType,
    kOrder,
    kDepth,
    kMaxCount,
    kSemitones,
    kHarmonic, // + harmonic index 0..9
};

// The controls of bands and the copies they show: the common part of the window and the table.
class ZpEqualizerBandViews
{
public:
    using Band = ZpEqualizerBands::BandPoint;

    explicit ZpEqualizerBandViews(ZpEqualizerAudioEffectPlugin& effect);
    ZpEqualizerBandViews(const ZpEqualizerBandViews&) = delete;
    ZpEqualizerBandViews& operator=(const ZpEqualizerBandViews&) = delete;
    virtual ~ZpEqualizerBandViews() = default;

    ZpEqualizerAudioEffectPlugin& GetEffect() const { return mEffect; }
    // The copy that the controls of a band show and edit.
    Band& Shown(int32_t band) { return mShown[static_cast<size_t>(band)]; }
    // The copies take the bands again and every control shows them.
    virtual void Refresh();
    // The edit path of a control: the field goes into the band, the host hears the band values
    // that moved, the filters are rebuilt and every view shows the bands. Unknown controls are
    // ignored.
    void ControlEdited(ZpControl* control);
    // The same for a field of a band set in the copy by code.
    void FieldEdited(int32_t band, ZpEqualizerBandField field, int32_t harmonic = 0);

protected:
    struct Binding
    {
        ZpControl* control;
        int32_t band;
        ZpEqualizerBandField field;
        int32_t harmonic;
    };
    void Bind(ZpControl* control, int32_t band, ZpEqualizerBandField field, int32_t harmonic = 0);
    const std::vector<Binding>& GetBindings() const { return mBindings; }

    ZpEqualizerAudioEffectPlugin& mEffect;
    Band mShown[ZpEqualizerBands::kBands];
    // The harmonic flags as the check boxes keep them.
    char mShownHarmonics[ZpEqualizerBands::kBands][ZpEqualizerRanges::kHarmonics] = {};

private:
    std::vector<Binding> mBindings;
};

class ZpEqualizerBandWindow : public ZpControl, public ZpEqualizerBandViews
{
public:
    // The window of band (0..5), titled "Band n settings", owned by owner (may be null).
    ZpEqualizerBandWindow(ZpEqualizerAudioEffectPlugin& effect, int32_t band, ZpControl* owner);
    ~ZpEqualizerBandWindow() override;

    // Builds the window of band over owner, runs it modally through the editor's prompts and
    // destroys it when it closes; the modal result (1 after a type was chosen). Call it without the
    // processing lock: the modal loop must not hold up the audio thread.
    static int32_t Open(ZpEqualizerAudioEffectPlugin& effect, int32_t band, ZpControl* owner);

    int32_t GetBand() const { return mBand; }
    ZpButton* GetTypeButton(int32_t type) const { return mTypeButtons[type]; }
    // The markup a type button shows beside its picture.
    const ZpString& GetTypeCaption(int32_t type) const { return mTypeCaptions[type]; }
    ZpTracker* GetFrequencyTracker() const { return mFrequency; }
    ZpTracker* GetQTracker() const { return mQ; }
    ZpTracker* GetGainTracker() const { return mGain; }
    ZpSwitcher* GetOrderSwitcher() const { return mOrder; }
    ZpTracker* GetDepthTracker() const { return mDepth; }
    ZpTracker* GetMaxCountTracker() const { return mMaxCount; }
    ZpTracker* GetSemitonesTracker() const { return mSemitones; }
    ZpCheckBox* GetHarmonicBox(int32_t index) const { return mHarmonics[index]; }

    // The copy, the controls, and the type buttons' captions and pressed states.
    void Refresh() override;
    // A type button's choice: the band takes the type and the window ends with result 1.
    void ChooseType(int32_t type);

private:
    void BuildTypeButtons();
    void BuildGeneral();
    void BuildHarmonics();
    void RefreshTypeButtons();
    void OnChanged(const ZpOnNotifyParams& params);
    void OnBandsChanged(const ZpOnNotifyParams& params);
    void OnTypeClick(const ZpOnClickParams& params);

    int32_t mBand;
    ZpButton* mTypeButtons[kZpEqTypeCount] = {};
    ZpString mTypeCaptions[kZpEqTypeCount];
    ZpTracker* mFrequency = nullptr;
    ZpTracker* mQ = nullptr;
    ZpTracker* mGain = nullptr;
    ZpSwitcher* mOrder = nullptr;
    ZpTracker* mDepth = nullptr;
    ZpTracker* mMaxCount = nullptr;
    ZpTracker* mSemitones = nullptr;
    ZpCheckBox* mHarmonics[ZpEqualizerRanges::kHarmonics] = {};
};
