#pragma once
// The editor every product of the maker shows: a caption bar with the preset buttons, "Bypass" and
// "Settings"; the active-presets panels when the product has active presets; the container of the
// product's own controls, the parameters panel and the multi-parameter strip; and the header bar
// along the bottom (upsampling, slots A to H, A/B, morph, copy and paste of the settings). The tree
// is built once per plug-in on the host's GUI thread and lives until the plug-in goes.

#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_statics.h"
#include "gui/window/values/zp_value.h"
#include "plugin/editor/presets/zp_preset_manager.h"
#include "plugin/editor/presets/zp_preset_owners.h"
#include "plugin/framework/zp_audio_plugin_editor.h"
#include "plugin/framework/zp_maker_plugin.h"

#include <memory>
#include <vector>

class ZpButton;
class ZpColorBox;
class ZpPeakMeterGroupBase;
class ZpPeakMeterItem;
class ZpPluginParameters;
class ZpSelector;
class ZpSwitcher;
class ZpTracker;
class ZpXmlItem;

// The caption strip of an editor: the caption text on the left, over the owner's caption band
// (at the top of its client area when it has none) and clear of the buttons of the owner's caption
// panel. On a window or a captioned control the buttons are the owner's own caption buttons: each
// description goes into the owner's list and the textured style makes its button (named as the
// description) on the caption panel, after the standard buttons. On a control without a caption
// (a strip inside a panel) the bar holds the descriptions and makes the buttons itself. Either way
// they stand from the right edge, the last appended first.
class ZpEditorCaptionBar : public ZpContainer
{
public:
    explicit ZpEditorCaptionBar(ZpControl* parent);
    ~ZpEditorCaptionBar() override;

    // The caption content: styled text.
    void SetCaptionMarkup(const ZpString& markup);
    ZpStatic* GetCaptionStatic() const { return mCaption; }
    // Takes the description; gap: 8 pixels free at the button's right side.
    ZpCaptionButton* AddCaptionButton(ZpCaptionButton* description, bool gap);
    // The same at a place of the list (0: the first, placed leftmost).
    ZpCaptionButton* InsertCaptionButton(int32_t index, ZpCaptionButton* description, bool gap);
    int32_t GetButtonCount() const;
    ZpCaptionButton* GetDescription(int32_t index) const;
    // The button made for a description; on a caption panel null until the style prepared the
    // owner.
    ZpButton* GetButton(int32_t index) const;
    ZpButton* FindButton(const ZpString& name) const;

private:
    // Whose caption-button list holds the descriptions.
    ZpControl* Holder() const;
    void ArrangeStrip();
    void OnStripClick(const ZpOnClickParams& params);

    ZpStatic* mCaption = nullptr;
    // Without a caption band: the bar's own buttons, in the order of its descriptions.
    bool mStrip = false;
    std::vector<ZpButton*> mStripButtons;
};

// The preset manager of a window and its three caption buttons: "Presets", previous and next. The
// owner applies and stores the presets; the questions of the preset commands go through the
// editor's prompts.
class ZpPresetButtons : public ZpEventTarget, public ZpPresetPrompts
{
public:
    // owner may be given later (SetOwner) when it needs these prompts itself.
    ZpPresetButtons(ZpPresetOwner* owner, const ZpString& storeName);

    void SetOwner(ZpPresetOwner* owner) { mManager.mOwner = owner; }
    // "presetbutton", "presetprevious", "presetnext" on the bar.
    void CreatePresetButtons(ZpEditorCaptionBar& bar, bool withCaption);
    ZpPresetManager& GetManager() { return mManager; }
    // Menu mode: "Presets" first offers the presets at the top of the file, with "Edit" for the
    // preset window.
    void SetMenuMode(bool on) { mMenuMode = on; }
    // Replaces the preset window as the "Presets" button's action (returns whether a preset was
    // applied): an editor that is itself the full preset editor.
    std::function<bool(ZpPresetManager&, ZpControl*)> mShowPresetWindow;

    bool Confirm(const ZpString& question) override;
    bool AskText(const ZpString& prompt, ZpString& text) override;

private:
    ZpControl* PromptOwner() const;
    void OnPresets(const ZpOnItemParams<ZpCaptionButton*>& params);
    void OnPrevious(const ZpOnItemParams<ZpCaptionButton*>& params);
    void OnNext(const ZpOnItemParams<ZpCaptionButton*>& params);

    ZpPresetManager mManager;
    bool mMenuMode = false;
    ZpEditorCaptionBar* mBar = nullptr;
};

class ZpPluginEditor : public ZpAudioPlugin::ZpEditor
{
public:
    // The text after the product name in the caption.
    static constexpr const char* kVersionMarkup = " <normal>(5.03)";

    explicit ZpPluginEditor(ZpZephaneAudioEffectPlugin& plugin);
    ~ZpPluginEditor() override;

    // The plug-in's editor builder: the whole tree, made the plug-in's editor control.
    static bool Build(ZpZephaneAudioEffectPlugin& plugin);
    // The online exchange page on the maker's server.
    static ZpString ExchangeAddress();
    // The editor of a plug-in built by Build; null for any other.
    static ZpPluginEditor* Of(ZpAudioPlugin& plugin);

    ZpZephaneAudioEffectPlugin& GetPlugin() const { return mPlugin; }
    ZpEditorCaptionBar* GetCaptionBar() const { return mCaptionBar; }
    ZpPresetButtons& GetPresetButtons() { return *mPresetButtons; }
    ZpPluginParameters* GetParametersPanel() const { return mParameters; }
    ZpContainer* GetUserControls() const { return mUserControls; }
    ZpSelector* GetPresetsSelector() const { return mPresetsSelector; }
    ZpSwitcher* GetUpsamplingSwitcher() const { return mUpsamplingSwitcher; }
    ZpContainer* GetActivePresetsPanel() const { return mActivePresets; }
    ZpContainer* GetActivePresetsEditor() const { return mActivePresetsEditor; }
    ZpSelector* GetActivePresetSelector() const { return mActivePresetSelector; }
    ZpContainer* GetMultiParameterEditors() const { return mEditors; }
    ZpButton* GetMultiParameterButton(int32_t index) const { return mMultiButtons[index & 3]; }
    ZpTracker* GetMultiParameterTracker(int32_t index) const { return mMultiTrackers[index & 3]; }
    ZpButton* GetMultiParameterSwitch(int32_t index) const { return mMultiSwitches[index & 3]; }
    ZpControl* GetMultiParameterKnob(int32_t index) const { return mKnobs[index & 3]; }

    // ---- the header bar's actions
    // The slot selector's choice: the current settings go into the slot left, the chosen one loads.
    void SelectSlot(int32_t slot);
    // "A/B": the slot left last, slot B before any switch.
    void SelectPreviousPresetSlot();
    void OnUpsamplingChange();
    // The current slot's settings as "<product>" document on the clipboard under the format named
    // after the product.
    void CopySettingsToClipboard();
    // The clipboard's settings of this product into the current slot, read with the checks of a
    // state load; false (nothing changed) when there is no readable document of the format.
    bool PasteSettingsFromClipboard();
    // The clipboard format of the product's settings.
    uint32_t GetSettingsClipboardFormat() const;
    // The settings menu (Settings caption button).
    void ShowSettingsMenu();
    void RunMenuCommand(int32_t id);
    // "Style": the style configuration window with its colour presets; the result is kept in
    // "Style.cfg" and the host is told the editor's size.
    void OnEditStyle();
    // The Random button: Shift undoes the last randomisation, Ctrl randomises slightly.
    void Randomize(bool undo, bool slightly);
    // The controls show the plug-in's values again (after a slot switch, paste or morph).
    void RefreshValues();

    // ---- active presets and the multi-parameter strip
    void ShowActivePresetsPanel();
    void RebuildMultiParameterControls();
    void UpdateMultiParameterCaptions();
    void OnMultiParameterButton(int32_t index);
    void OnMultiParameterLearnMenu(int32_t index);
    // The host moved a parameter of multi-parameter index: its strip control and an open editor of
    // it show the new values (GUI thread).
    void OnMultiParameterHostChange(int32_t index);
    ZpControl* GetOpenMultiParameterEditor() const { return mOpenMultiEditor; }
    // Feeds the meters with the levels the plug-in gathered (GUI thread).
    void UpdateMeters(const ZpAudioEffectPluginToAudioPluginAdapter::MeterLevels& levels);
    ZpPeakMeterItem* GetMeter(int32_t index) const { return mMeters[index]; }

    void OnTimer() override;
    // A tree built before the window manager had a style measured nothing: the first layout of
    // the window gives it the size its controls need, before the host asks for it.
    void WindowCreated() override { RelayoutWindow(); }
    // The meters leave their group, the multi-parameter strip and the parameters panel let go of
    // the plug-in.
    void ReleaseViews() override;

private:
    void BuildTree();
    ZpControl* CreateActivePresetsPanels(ZpControl* top);
    void CreateMultiParameterButtons(ZpControl* container);
    void BuildHeader();
    void BuildMeters(ZpControl* meters);

    void OnCaptionSettings(const ZpOnItemParams<ZpCaptionButton*>& params);
    void OnCaptionRandom(const ZpOnItemParams<ZpCaptionButton*>& params);
    void OnCaptionBypass(const ZpOnItemParams<ZpCaptionButton*>& params);
    void OnCaptionEdit(const ZpOnItemParams<ZpCaptionButton*>& params);
    void OnEditButton(const ZpOnClickParams& params);
    void OnActivePresetSelected(const ZpOnNotifyParams& params);
    void OnPresetsSelector(const ZpOnNotifyParams& params);
    void OnUpsamplingSwitcher(const ZpOnNotifyParams& params);
    void OnAB(const ZpOnClickParams& params);
    void OnMorph(const ZpOnClickParams& params);
    void OnCopy(const ZpOnClickParams& params);
    void OnPaste(const ZpOnClickParams& params);
    void OnMultiButtonClick(const ZpOnClickParams& params);
    void OnMultiButtonRightClick(const ZpOnClickParams& params);
    void OnMultiValueChanged(const ZpOnNotifyParams& params);
    void OnMultiSwitchClick(const ZpOnClickParams& params);
    void OnKnobChanged(const ZpOnNotifyParams& params);
    void OnKnobButtonClick(const ZpOnClickParams& params);

    ZpZephaneAudioEffectPlugin& mPlugin;
    std::unique_ptr<ZpPresetButtons> mPresetButtons;
    std::unique_ptr<ZpPluginPresetOwner> mPresetOwner;
    ZpEditorCaptionBar* mCaptionBar = nullptr;
    ZpContainer* mUserControls = nullptr;
    ZpPluginParameters* mParameters = nullptr;
    ZpContainer* mMultiParameters = nullptr;
    // The header bar.
    int32_t mUpsamplingFactor = 1;
    ZpSwitcher* mUpsamplingSwitcher = nullptr;
    ZpSelector* mPresetsSelector = nullptr;
    int32_t mSelectedSlot = 0;
    // Active presets.
    ZpContainer* mActivePresets = nullptr;
    ZpContainer* mActivePresetsEditor = nullptr;
    ZpSelector* mActivePresetSelector = nullptr;
    ZpButton* mEditButton = nullptr;
    ZpColorBox* mImageBg = nullptr;
    ZpStatic* mImage = nullptr;
    ZpContainer* mEditors = nullptr;
    ZpControl* mMetersPanel = nullptr;
    ZpPeakMeterItem* mMeters[3] = {};
    // The meters' channel menu: the plug-in's window of shown channels.
    std::unique_ptr<ZpPeakMeterGroupBase> mMeterGroup;
    bool mShownEditState = false;
    // The multi-parameter strip and the knobs of the compact panel.
    ZpButton* mMultiButtons[4] = {};
    ZpTracker* mMultiTrackers[4] = {};
    ZpButton* mMultiSwitches[4] = {};
    ZpControl* mKnobs[4] = {};
    bool mMultiControlsBuilt = false;
    // The multi-parameter editor running modally, and its multi-parameter's index.
    ZpControl* mOpenMultiEditor = nullptr;
    int32_t mOpenMultiIndex = -1;
};
