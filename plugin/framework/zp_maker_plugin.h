#pragma once
// The plug-in class every product factory of the maker creates: the effect adapter with eight
// active-preset slots that the user or a MIDI program change switches between, and the
// upsampling choice.

#include "io/zp_xml_item.h"
#include "plugin/framework/zp_effect_adapter.h"

#include <atomic>
#include <memory>

class ZpZephaneAudioEffectPlugin : public ZpAudioEffectPluginToAudioPluginAdapter
{
public:
    static constexpr int32_t kSlots = 8;

    ZpZephaneAudioEffectPlugin(const ZpString& productName, ZpPluginInterfaceFunction interfaceFunction);
    ~ZpZephaneAudioEffectPlugin() override;

    // The adapter's Initialize (a product that cannot be made leaves a plug-in without one), then
    // every slot holds the starting settings. Never throws.
    void Initialize(const ZpString& vendorName, int32_t editorWidth, int32_t editorHeight);

    // The adapter's state, then "PresetIndex" and the "Preset" + n copies of the other slots.
    void Store(bool store, ZpXmlItem* item) override;
    using ZpAudioEffectPluginToAudioPluginAdapter::Store;

    // Saves the current settings into the current slot and loads the requested one; nothing when
    // they are the same (GUI thread).
    void OnChangePreset();
    // Switches to a slot as the editor's selector does (GUI thread).
    void SelectSlot(int32_t slot);
    // The other slot last left, for the A/B switch; -1 before the first switch.
    void SetSlotsAfterMorph(int32_t slot)
    {
        mCurrentSlot = mPreviousSlot = mRequestedSlot = slot & 7;
    }
    int32_t GetCurrentSlot() const { return mCurrentSlot; }
    int32_t GetPreviousSlot() const { return mPreviousSlot; }
    ZpXmlItem& GetSlot(int32_t slot) { return *mSlots[static_cast<size_t>(slot & 7)]; }

    // From the MIDI path on the audio thread: the program (modulo 8) is queued for the editor's
    // update, which switches the slot while the editor is open.
    void ProcessProgramChange(int32_t delta, double time, int32_t channel, int32_t program) override;

    // The full editor comes from a higher layer: the product's factory names its builder, which
    // makes the editor control (SetEditorControl) and answers whether it did. Without one the
    // adapter's parameters panel is the editor.
    using EditorBuilder = bool (*)(ZpZephaneAudioEffectPlugin& plugin);
    void SetEditorBuilder(EditorBuilder builder) { mEditorBuilder = builder; }
    bool CreateEditor() override;

    // The Random action with a one-step undo, in the configurations that show the Random button
    // (GUI thread): with undo, the settings saved before the last randomisation come back once
    // (nothing when there is none); otherwise the current settings are saved for that and new ones
    // drawn, slightly (amount 0.1) or completely (1).
    void OnRandom(bool undo, bool slightly);
    bool CanUndoRandom() const { return mRandomUndoValid; }
    bool HasRandomButton() const { return mRandomButton; }
    // Set by a configuration before its editor is built.
    void SetRandomButton(bool on) { mRandomButton = on; }
    // Whether the settings window offers switching surround on (a stereo-only product does not).
    void SetSurroundOption(bool on) { mSurroundOption = on; }
    bool HasSurroundOption() const { return mSurroundOption && !IsReducedShell(); }
    // Without the eight stored slots the state has no "PresetIndex" or "Preset" entries, program
    // changes switch nothing and the editor shows no preset controls.
    bool HasPresetSlots() const { return mPresetSlots; }

    // A switch of the configuration that its settings window offers as one more check box (after
    // "hqupsampling"); the state is read and set through the plug-in.
    struct ShellOption
    {
        const char* mName;
        const char* mTitle;
        const char* mInfo;
    };
    virtual int32_t GetShellOptionCount() const { return 0; }
    virtual ShellOption GetShellOption(int32_t /*index*/) const { return {"", "", ""}; }
    virtual bool GetShellOptionValue(int32_t /*index*/) const { return false; }
    virtual void SetShellOptionValue(int32_t /*index*/, bool /*on*/) {}

    int32_t mRequestedSlot = 0;
    int32_t mEditorWidth = 0;
    int32_t mEditorHeight = 0;

protected:
    void DeliverQueuedWork() override;
    // Set by a configuration with the Random button before its editor is built.
    bool mRandomButton = false;
    // Set by a configuration without preset slots before Initialize.
    bool mPresetSlots = true;
    bool mSurroundOption = true;

private:
    std::unique_ptr<ZpXmlItem> mSlots[kSlots];
    int32_t mCurrentSlot = 0;
    int32_t mPreviousSlot = -1;
    std::atomic<int32_t> mPendingProgram{-1};
    EditorBuilder mEditorBuilder = nullptr;
    std::unique_ptr<ZpXmlItem> mRandomUndo;
    bool mRandomUndoValid = false;
};
