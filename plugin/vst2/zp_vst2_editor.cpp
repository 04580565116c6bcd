/*
 * Carries the host's editor calls over to the plug-in, which is fetched from the adapter and
 * checked for null on each call. Asking for the size can make the editor before it is opened;
 * closing detaches it, and the idle call drives its updates and window events in between. Each
 * call runs inside ZpGuardEntry, with false as the fallback where a result is due.
 */
#include "plugin/vst2/zp_vst2_editor.h"

#include "core/zp_exception.h"
#include "gui/window/zp_windows.h"

#include <algorithm>

namespace Vst2 {

ZpAudioPluginVSTAdapter::ZpEditor::ZpEditor(ZpAudioPluginVSTAdapter* adapter)
    : AEffEditor(adapter)
    , mAdapter(adapter)
{
}

bool ZpAudioPluginVSTAdapter::ZpEditor::getRect(ERect** rect)
{
    return ZpGuardEntry("ZpAudioPluginVSTAdapter::ZpEditor::getRect", false, [&] {
        ZpAudioPlugin* plugin = mAdapter->GetPlugin();
        if (rect == nullptr || plugin == nullptr || !plugin->EnsureEditor())
            return false;
        int32_t width = 0;
        int32_t height = 0;
        plugin->GetEditorSize(width, height);
        // The host is handed a pointer to this member, so the rectangle stays valid after the
        // return and is overwritten by the next call.
        mRect.top = 0;
        mRect.left = 0;
        // The fields are 16 bits wide: without the clamp, a width of 40000 would wrap to -25536.
        mRect.right = static_cast<VstInt16>(std::clamp(width, 0, 32767));
        mRect.bottom = static_cast<VstInt16>(std::clamp(height, 0, 32767));
        *rect = &mRect;
        return true;
    });
}

bool ZpAudioPluginVSTAdapter::ZpEditor::open(void* ptr)
{
    return ZpGuardEntry("ZpAudioPluginVSTAdapter::ZpEditor::open", false, [&] {
        systemWindow = ptr;
        ZpAudioPlugin* plugin = mAdapter->GetPlugin();
        return plugin != nullptr && plugin->AttachEditor(reinterpret_cast<uintptr_t>(ptr));
    });
}

void ZpAudioPluginVSTAdapter::ZpEditor::close()
{
    ZpGuardEntry("ZpAudioPluginVSTAdapter::ZpEditor::close", [&] {
        systemWindow = nullptr;
        if (ZpAudioPlugin* plugin = mAdapter->GetPlugin())
            plugin->DetachEditor();
    });
}

void ZpAudioPluginVSTAdapter::ZpEditor::idle()
{
    ZpGuardEntry("ZpAudioPluginVSTAdapter::ZpEditor::idle", [&] {
        ZpAudioPlugin* plugin = mAdapter->GetPlugin();
        // Without an open editor, an idle call runs neither updates nor window events.
        if (plugin == nullptr || !plugin->IsEditorOpen())
            return;
        // If ProcessUpdate throws, the window events of this idle call are skipped as well.
        ZpGuardEntry("ZpWindowProc (events)", [&] {
            plugin->ProcessUpdate();
            if (ZpWindows* windows = ZpGetWindows())
                windows->ProcessEvents();
        });
    });
}

bool ZpAudioPluginVSTAdapter::ZpEditor::onKeyDown(VstKeyCode& keyCode)
{
    return ZpGuardEntry("ZpAudioPluginVSTAdapter::ZpEditor::onKeyDown", false, [&] {
        ZpAudioPlugin* plugin = mAdapter->GetPlugin();
        // The first argument tells a press from a release; onKeyUp passes false.
        return plugin != nullptr && plugin->ForwardHostKey(true, keyCode.virt, keyCode.character);
    });
}

bool ZpAudioPluginVSTAdapter::ZpEditor::onKeyUp(VstKeyCode& keyCode)
{
    return ZpGuardEntry("ZpAudioPluginVSTAdapter::ZpEditor::onKeyUp", false, [&] {
        ZpAudioPlugin* plugin = mAdapter->GetPlugin();
        return plugin != nullptr && plugin->ForwardHostKey(false, keyCode.virt, keyCode.character);
    });
}

} // namespace Vst2
