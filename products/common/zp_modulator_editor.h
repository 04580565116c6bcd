#pragma once
// The modulators window: the modal editor of one modulator of the shell with modulators. Every
// control is bound to the live modulator, so each edit takes effect at once and the window simply
// closes. Left: the modulator's shape, the source-mode tabs and the page of the mode (Normal,
// Follower, Envelope, Random, Pitch); right: the list of targets and the settings of the selected
// one. The modulator goes to and comes from the clipboard under "ZephaneModulator".
//
// Changes of the target list take the plug-in's processing lock, then the modulator lock, with the
// modulator switched off meanwhile, so the audio thread never sees a half-changed list.

#include "core/zp_relaxed_value.h"
#include "gui/graphs/zp_envelope_graph.h"
#include "gui/window/zp_control.h"

#include <vector>

class ZpADSREditor;
class ZpAudioEffectPluginToAudioPluginAdapter;
class ZpButton;
class ZpCheckBox;
struct ZpEffectParameter;
class ZpGraphEditor;
class ZpListBox;
class ZpListBoxItem;
class ZpLFO;
class ZpLFOParameter;
class ZpSignalGeneratorEditor;
class ZpSwitcher;
class ZpTabSet;
class ZpTracker;

class ZpLFOEditor : public ZpControl
{
public:
    // Titled "Modulator " and index + 1.
    ZpLFOEditor(int32_t index, ZpLFO& lfo, ZpAudioEffectPluginToAudioPluginAdapter& plugin);
    ~ZpLFOEditor() override;

    // The list from the targets and the target controls bound to the selected one (under the
    // modulator lock), with the enable rules of the range settings.
    void UpdateParameterControls();
    // Repaints every registered tracker and applies the enable rules of the pages.
    void Repaint() override;

    int32_t GetSelectedTarget() const { return mSelected; }
    void SelectTarget(int32_t index);
    // The selected target drives parameter; nothing for a negative one (a cancelled chooser).
    void ChooseParameter(int32_t parameter);
    // A new target for parameter after the selected one, selected; nothing for a negative one.
    void AddParameter(int32_t parameter);
    // Removes the selected target; the last one stays (an information message says so).
    void DeleteParameter();
    void CopyToClipboard();
    // False (nothing changed) without a modulator on the clipboard.
    bool PasteFromClipboard();

    ZpLFO& GetModulator() const { return mLFO; }
    ZpListBox* GetList() const { return mList; }
    ZpButton* GetParameterButton() const { return mParameter; }
    ZpTracker* GetValueTracker() const { return mValue; }
    ZpTracker* GetMaxValueTracker() const { return mMaxValue; }
    ZpTracker* GetDepthTracker() const { return mDepth; }
    ZpSwitcher* GetRangeModeSwitcher() const { return mRangeMode; }
    ZpCheckBox* GetInvertBox() const { return mInvert; }
    ZpCheckBox* GetUseFirstRangeBox() const { return mUseFirstRange; }
    ZpGraphEditor* GetShapeEditor() const { return mShape; }
    ZpButton* GetShapeEnabledButton() const { return mShapeEnabled; }
    ZpTabSet* GetModeTabs() const { return mModeTabs; }
    ZpSignalGeneratorEditor* GetSignalGenerator() const { return mSignalGenerator; }
    ZpADSREditor* GetADSREditor() const { return mADSR; }
    // The switchable panels: "Sync", "MIDIReset", the follower's, envelope's and random source's
    // "Project" and "Auto-tune".
    ZpControl* GetSwitchPanel(int32_t index) const { return mSwitchPanels[index]; }
    ZpTracker* GetFrequencyTracker() const { return mFrequency; }
    ZpCheckBox* GetHighSpeedBox() const { return mHighSpeed; }
    ZpTracker* GetThresholdOn() const { return mThresholdOn; }
    ZpTracker* GetThresholdOff() const { return mThresholdOff; }
    const std::vector<ZpTracker*>& GetValueControls() const { return mValueControls; }

    enum SwitchPanel
    {
        kSyncPanel,
        kMIDIResetPanel,
        kFollowerProject,
        kEnvelopeProject,
        kRandomProject,
        kAutoTunePanel,
        kSwitchPanels
    };

private:
    void BuildParameters();
    void BuildModes(ZpControl* parent);
    void BuildNormalPage(ZpControl* page);
    void BuildFollowerPage(ZpControl* page);
    void BuildEnvelopePage(ZpControl* page);
    void BuildRandomPage(ZpControl* page);
    void BuildPitchPage(ZpControl* page);
    ZpControl* AddProjectPanel(ZpControl* page, ZpRelaxed<bool>& project, ZpEffectParameter& phase,
                               ZpEffectParameter& interval);
    ZpControl* AddSwitchPanel(ZpControl* page, const char* name, const char* caption, ZpRelaxed<bool>& flag,
                              const char* help);
    ZpTracker* Register(ZpTracker* tracker);
    ZpLFOParameter* SelectedTarget() const;

    void OnModeTab(const ZpOnNotifyParams& params);
    void OnParameterSelected(const ZpOnNotifyParams& params);
    void OnShapeEnabledClick(const ZpOnClickParams& params);
    void OnParameterCheck(const ZpOnItemParams<ZpListBoxItem*>& params);
    void OnChooseParameter(const ZpOnClickParams& params);
    void OnAddParameter(const ZpOnClickParams& params);
    void OnDeleteParameter(const ZpOnClickParams& params);
    void OnRangeChanged(const ZpOnNotifyParams& params);
    void OnShapeChanged(const ZpOnNotifyParams& params);
    void OnCopy(const ZpOnClickParams& params);
    void OnPaste(const ZpOnClickParams& params);
    void OnSwitch(const ZpOnClickParams& params);
    void OnFollowerTimeChanged(const ZpOnNotifyParams& params);
    void OnRepaintRequest(const ZpOnNotifyParams& params);

    int32_t mIndex;
    ZpLFO& mLFO;
    ZpAudioEffectPluginToAudioPluginAdapter& mPlugin;
    int32_t mSelected = 0;
    std::vector<ZpTracker*> mValueControls;
    ZpEnvelopeGraph mShapeGraph;
    ZpControl* mSwitchPanels[kSwitchPanels] = {};
    ZpRelaxed<bool>* mSwitchFlags[kSwitchPanels] = {};
    ZpListBox* mList = nullptr;
    ZpButton* mParameter = nullptr;
    ZpTracker* mValue = nullptr;
    ZpTracker* mMaxValue = nullptr;
    ZpTracker* mDepth = nullptr;
    ZpSwitcher* mRangeMode = nullptr;
    ZpCheckBox* mInvert = nullptr;
    ZpCheckBox* mUseFirstRange = nullptr;
    ZpControl* mShapePanel = nullptr;
    ZpGraphEditor* mShape = nullptr;
    ZpButton* mShapeEnabled = nullptr;
    ZpControl* mParametersPanel = nullptr;
    ZpSignalGeneratorEditor* mSignalGenerator = nullptr;
    ZpTabSet* mModeTabs = nullptr;
    ZpADSREditor* mADSR = nullptr;
    ZpTracker* mFrequency = nullptr;
    ZpCheckBox* mHighSpeed = nullptr;
    ZpTracker* mThresholdOn = nullptr;
    ZpTracker* mThresholdOff = nullptr;
    ZpTracker* mRMSLength = nullptr;
};

// The window's title for modulator index (0 or 1): "Modulator 1", "Modulator 2".
ZpString ZpLFOEditorCaption(int32_t index);
