#pragma once
// The MIDI controller editor: sixteen controller rows and four note rows over the plug-in's
// mappings, with MIDI learn and presets of their own ("<store>Controllers"). The controls edit a
// working copy; every change is copied aside and exchanged into the plug-in under its processing
// lock (the audio thread reads the mappings inside its blocks), so no block sees a half-written
// mapping and nothing allocates under the lock. Cancel puts back the mappings of the opening.

#include "core/zp_string_list.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/window/zp_control.h"
#include "plugin/editor/presets/zp_preset_document.h"
#include "plugin/framework/zp_effect_adapter.h"

#include <memory>

class ZpButton;
class ZpEditorCaptionBar;
class ZpPresetButtons;
class ZpCheckBox;
class ZpSwitcher;

class ZpControllerEditor : public ZpControl, public ZpPresetOwner
{
public:
    static constexpr int32_t kControllers = ZpAudioEffectPluginToAudioPluginAdapter::kControllers;
    static constexpr int32_t kNotes = ZpAudioEffectPluginToAudioPluginAdapter::kNoteControllers;

    // storeName: the plug-in presets' store; the controllers' is it followed by "Controllers".
    ZpControllerEditor(ZpAudioEffectPluginToAudioPluginAdapter& plugin, const ZpString& storeName);
    ~ZpControllerEditor() override;

    // A controller event (channel 1..16, controller 0..129) for every row that learns.
    void OnControllerLearned(int32_t channel, int32_t controller);
    void SetLearning(int32_t row, bool on);
    bool IsLearning(int32_t row) const { return mLearn[row] != 0; }
    // Row's parameter (nothing for a negative index).
    void ChooseParameter(int32_t row, int32_t parameter);
    void ChooseNoteParameter(int32_t row, int32_t parameter);
    // The working copy into the plug-in, under the processing lock; keys resolved, values clamped.
    void Commit();
    // The mappings of the opening back into the plug-in.
    void Cancel();
    ZpControllerMapping& GetWorking(int32_t row) { return mWork[row]; }
    ZpNoteControllerMapping& GetWorkingNote(int32_t row) { return mWorkNotes[row]; }
    ZpSwitcher* GetChannelSwitcher(int32_t row) const { return mChannel[row]; }
    ZpSwitcher* GetControllerSwitcher(int32_t row) const { return mController[row]; }
    ZpButton* GetParameterButton(int32_t row) const { return mParameter[row]; }
    ZpButton* GetLearnButton(int32_t row) const { return mLearnButton[row]; }
    const ZpStringList& GetControllerList() const { return mControllerList; }
    ZpButton* GetOkButton() const { return mRow.ok; }
    // The controllers' own presets ("<store>Controllers") and their caption buttons.
    ZpPresetButtons& GetPresetButtons() { return *mPresets; }
    ZpEditorCaptionBar* GetCaptionBar() const { return mCaptionBar; }

    bool SaveNewPreset(ZpXmlItem& element, int32_t index, bool named) override;
    bool LoadPresetElement(ZpXmlItem& element) override;

private:
    void TakeFromPlugin();
    // Copies of the mappings into the plug-in, exchanged under its processing lock.
    void PutIntoPlugin(const ZpControllerMapping* controllers, const ZpNoteControllerMapping* notes);
    void OnChanged(const ZpOnNotifyParams&) { Commit(); }
    void OnLearnClick(const ZpOnClickParams& params);
    void OnChoose(const ZpOnClickParams& params);
    void OnChooseNote(const ZpOnClickParams& params);
    void OnCancel(const ZpOnClickParams&) { Cancel(); }

    ZpAudioEffectPluginToAudioPluginAdapter& mPlugin;
    ZpOkCancelRow mRow;
    ZpControllerMapping mSaved[kControllers];
    ZpNoteControllerMapping mSavedNotes[kNotes];
    ZpControllerMapping mWork[kControllers];
    ZpNoteControllerMapping mWorkNotes[kNotes];
    // The check boxes' states of the working copy.
    char mEnabled[kControllers] = {};
    char mInvert[kControllers] = {};
    char mNoteEnabled[kNotes] = {};
    char mLogarithmic[kNotes] = {};
    char mLearn[kControllers] = {};
    bool mLearnState[kControllers] = {};
    ZpSwitcher* mChannel[kControllers] = {};
    ZpSwitcher* mController[kControllers] = {};
    ZpButton* mParameter[kControllers] = {};
    ZpButton* mLearnButton[kControllers] = {};
    ZpButton* mNoteParameter[kNotes] = {};
    ZpStringList mControllerList;
    std::unique_ptr<ZpPresetButtons> mPresets;
    ZpEditorCaptionBar* mCaptionBar = nullptr;
};

// The controller list's texts: "n" or "n - name", then "Aftertouch" and "Pitch-bend".
ZpStringList ZpBuildControllerList();
// Builds the editor, runs it modally for owner and destroys it.
void ZpShowControllerEditor(ZpAudioEffectPluginToAudioPluginAdapter& plugin, const ZpString& storeName, ZpControl* owner);
