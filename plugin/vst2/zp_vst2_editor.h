#pragma once
// The editor object a VST 2.4 host sees: it sizes, embeds and detaches the plug-in's own editor
// tree and forwards the host's idle calls and keys to it. It draws nothing itself.

#include "plugin/vst2/zp_vst2_adapter.h"

namespace Vst2 {

class ZpAudioPluginVSTAdapter::ZpEditor : public AEffEditor
{
public:
    explicit ZpEditor(ZpAudioPluginVSTAdapter* adapter);

    // May come before open: the editor tree is made then.
    bool getRect(ERect** rect) override;
    bool open(void* ptr) override;
    // Hides and detaches the tree; the tree itself stays for the next open.
    void close() override;
    void idle() override;
    // Keys reach the tree only while it is embedded and its window has the keyboard focus.
    bool onKeyDown(VstKeyCode& keyCode) override;
    bool onKeyUp(VstKeyCode& keyCode) override;

private:
    ZpAudioPluginVSTAdapter* mAdapter;
    ERect mRect{};
};

} // namespace Vst2
