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

    ZpAudioPlugin* GetPlugin() const { return mPlugin; }

private:
    ZpAudioPlugin* mPlugin;
};
