#pragma once
// The editor control of a plug-in: the root that the host's window embeds, and the clock of the
// display refresh. While the host shows the editor, every 50 ms tick calls the plug-in's
// ProcessUpdate on the GUI thread; the tick itself repaints nothing.

#include "gui/window/zp_control.h"
#include "plugin/framework/zp_audio_plugin.h"

class ZpAudioPlugin::ZpEditor : public ZpControl
{
public:
    static constexpr int32_t kUpdateInterval = 50;

    ZpEditor(ZpAudioPlugin* plugin, const ZpString& name);

    // The base pass, then the refresh timer (re)started: the first tick comes 50 ms after the
    // last relayout.
    void UpdateVisibleRect() override;
    void OnTimer() override;
    // Once its top-level window exists (with the window manager's style): nothing here.
    virtual void WindowCreated() {}
    // The first step of every editor's teardown, while the whole tree still stands: the
    // parameters' views let go of the plug-in (each parameters panel of the tree detached) and the
    // editor forgets the controls it keeps pointers to. The plug-in then deletes the control tree,
    // then the editor (DestroyEditor). May run more than once.
    virtual void ReleaseViews();

    ZpAudioPlugin* GetPlugin() const { return mPlugin; }

private:
    ZpAudioPlugin* mPlugin;
};

// A host's virtual key (the numbers VST 2.4 and VST 3 share) as a Windows virtual key; 0 for keys
// without one (pause, select, snapshot, the keypad, function and modifier keys).
uint32_t MapVSTKey(int32_t vstKey);

// Delivers one host key to the editor tree: a Character event on key down when there is a
// character (shifted as a US keyboard does), then KeyDown or KeyUp for keys without a character
// and for letters and digits. The modifiers are the keyboard's own state, the position the
// pointer's. True when a control used the key.
bool ProcessVSTKeyDown(bool down, int32_t virtualKey, int32_t character, ZpControl* editor);
