/*
 * Passes the host's view calls to the plug-in's editor, which is looked up through the adapter on
 * each call. Once the adapter has called Forget, that lookup gives null and the calls that need
 * the editor fail instead of reaching a destroyed object. The frame and the current view are kept
 * in the adapter, written by setFrame and cleared when the view that holds them dies. The host's
 * references alone decide how long a view lives.
 */
#include "plugin/vst3/zp_vst3_editor.h"

#include "core/zp_exception.h"
#include "gui/window/zp_control.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Vst3;

ZpAudioPluginVST3Adapter::ZpEditor::ZpEditor(ZpAudioPluginVST3Adapter* adapter)
    : mAdapter(adapter)
{
}

// A forgotten view has no adapter left to unregister from, so it returns at once.
ZpAudioPluginVST3Adapter::ZpEditor::~ZpEditor()
{
    if (mAdapter == nullptr)
        return;
    // Views can overlap: if the host gives a second view its frame before dropping the first, the
    // first one's end must leave that newer frame in place.
    if (mAdapter->mView == this)
    {
        mAdapter->mView = nullptr;
        mAdapter->mPlugFrame = nullptr;
    }
    // Without this the adapter's list would keep a pointer to a deleted view.
    std::erase(mAdapter->mViews, this);
}

tresult PLUGIN_API ZpAudioPluginVST3Adapter::ZpEditor::queryInterface(const TUID queryIid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (queryInterfaceAs<IPlugView>(this, queryIid, obj))
        return kResultOk;
    if (iidEqual(queryIid, FUnknown::iid.data()))
    {
        // The pointer handed out carries its own reference, which the caller must release.
        addRef();
        *obj = static_cast<FUnknown*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API ZpAudioPluginVST3Adapter::ZpEditor::addRef()
{
    return static_cast<uint32>(mReferences.fetch_add(1) + 1);
}

uint32 PLUGIN_API ZpAudioPluginVST3Adapter::ZpEditor::release()
{
    // The count comes from the atomic step itself, not from a second read, so just one thread can
    // see zero and delete. After that only the local value may be used.
    const int32 left = mReferences.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return static_cast<uint32>(std::max(left, 0));
}

tresult PLUGIN_API ZpAudioPluginVST3Adapter::ZpEditor::isPlatformTypeSupported(FIDString type)
{
    // The null test must come first, since strcmp can't take a null pointer.
    return type != nullptr && std::strcmp(type, kPlatformTypeHWND) == 0 ? kResultTrue : kNotImplemented;
}

tresult PLUGIN_API ZpAudioPluginVST3Adapter::ZpEditor::attached(void* parent, FIDString)
{
    return ZpGuardEntry("ZpAudioPluginVST3Adapter::ZpEditor::attached", static_cast<tresult>(kResultFalse), [&] {
        ZpAudioPlugin* plugin = GetPlugin();
        return plugin != nullptr && plugin->AttachEditor(reinterpret_cast<uintptr_t>(parent)) ? kResultOk
                                                                                               : kResultFalse;
    });
}

tresult PLUGIN_API ZpAudioPluginVST3Adapter::ZpEditor::removed()
{
    return ZpGuardEntry("ZpAudioPluginVST3Adapter::ZpEditor::removed", static_cast<tresult>(kResultFalse), [&] {
        ZpAudioPlugin* plugin = GetPlugin();
        return plugin != nullptr && plugin->DetachEditor() ? kResultOk : kResultFalse;
    });
}

tresult PLUGIN_API ZpAudioPluginVST3Adapter::ZpEditor::onWheel(float)
{
    return kResultFalse;
}

tresult PLUGIN_API ZpAudioPluginVST3Adapter::ZpEditor::onKeyDown(char16 key, int16 keyCode, int16)
{
    return ZpGuardEntry("ZpAudioPluginVST3Adapter::ZpEditor::onKeyDown", static_cast<tresult>(kResultFalse), [&] {
        ZpAudioPlugin* plugin = GetPlugin();
        // In VST 3, kResultTrue marks the key as used by the view, while kResultFalse leaves it to
        // the host.
        return plugin != nullptr && plugin->ForwardHostKey(true, keyCode, key) ? kResultTrue : kResultFalse;
    });
}

tresult PLUGIN_API ZpAudioPluginVST3Adapter::ZpEditor::onKeyUp(char16 key, int16 keyCode, int16)
{
    return ZpGuardEntry("ZpAudioPluginVST3Adapter::ZpEditor::onKeyUp", static_cast<tresult>(kResultFalse), [&] {
        ZpAudioPlugin* plugin = GetPlugin();
        return plugin != nullptr && plugin->ForwardHostKey(false, keyCode, key) ? kResultTrue : kResultFalse;
    });
}

tresult PLUGIN_API ZpAudioPluginVST3Adapter::ZpEditor::getSize(ViewRect* size)
{
    return ZpGuardEntry("ZpAudioPluginVST3Adapter::ZpEditor::ZpEditor", static_cast<tresult>(kResultFalse), [&] {
        ZpAudioPlugin* plugin = GetPlugin();
        if (size == nullptr)
            return kInvalidArgument;
        // A host may ask for the size before it attaches the view, so the editor need not be shown
        // here, unlike in onSize.
        if (plugin == nullptr || !plugin->EnsureEditor())
            return kResultFalse;
        int32_t width = 0;
        int32_t height = 0;
        plugin->GetEditorSize(width, height);
        *size = ViewRect(0, 0, width, height);
        return kResultOk;
    });
}

tresult PLUGIN_API ZpAudioPluginVST3Adapter::ZpEditor::onSize(ViewRect* newSize)
{
    return ZpGuardEntry("ZpAudioPluginVST3Adapter::ZpEditor::ZpEditor", static_cast<tresult>(kResultFalse), [&] {
        ZpAudioPlugin* plugin = GetPlugin();
        if (newSize == nullptr)
            return kInvalidArgument;
        if (plugin == nullptr || !plugin->IsEditorShown() || plugin->GetEditorControl() == nullptr)
            return kResultFalse;
        // Only the extent counts, not the position: left 10 and right 410 give a width of 400. An
        // inverted rectangle gives 0 rather than a negative size.
        const int32 width = std::max(newSize->right - newSize->left, 0);
        const int32 height = std::max(newSize->bottom - newSize->top, 0);
        plugin->GetEditorControl()->SetSize(width, height);
        return kResultOk;
    });
}

tresult PLUGIN_API ZpAudioPluginVST3Adapter::ZpEditor::onFocus(TBool)
{
    return kResultFalse;
}

tresult PLUGIN_API ZpAudioPluginVST3Adapter::ZpEditor::setFrame(IPlugFrame* frame)
{
    if (mAdapter != nullptr)
    {
        // The frame is stored without a reference, so it's valid only until the host sets another
        // or null. Null clears the view as well, which keeps the two in step.
        mAdapter->mPlugFrame = frame;
        mAdapter->mView = frame != nullptr ? this : nullptr;
    }
    return kResultOk;
}

tresult PLUGIN_API ZpAudioPluginVST3Adapter::ZpEditor::canResize()
{
    return kResultTrue;
}

tresult PLUGIN_API ZpAudioPluginVST3Adapter::ZpEditor::checkSizeConstraint(ViewRect* rect)
{
    ZpAudioPlugin* plugin = GetPlugin();
    if (rect == nullptr)
        return kInvalidArgument;
    if (plugin == nullptr || !plugin->IsEditorShown() || plugin->GetEditorControl() == nullptr)
        return kResultFalse;
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    plugin->GetEditorControl()->GetMinimalSize(minWidth, minHeight);
    // The top left corner stays and the rectangle can only grow: with left 0 and a minimal width
    // of 400, right 300 becomes 400 and right 500 stays.
    rect->right = std::max(rect->right, rect->left + minWidth);
    rect->bottom = std::max(rect->bottom, rect->top + minHeight);
    return kResultOk;
}
