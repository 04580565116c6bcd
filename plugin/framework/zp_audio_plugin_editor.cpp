#include "plugin/framework/zp_audio_plugin_editor.h"

#include "core/zp_event.h"
#include "core/zp_exception.h"
#include "gui/lists/dialogs/zp_help_window.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"
#include "io/zp_xml_item.h"
#include "plugin/framework/zp_plugin_configuration.h"
#include "plugin/framework/zp_plugin_parameters.h"

#include <mutex>


ZpAudioPlugin::ZpEditor::ZpEditor(ZpAudioPlugin* plugin, const ZpString& name)
    : ZpControl(nullptr, name)
    , mPlugin(plugin)
{
}

void ZpAudioPlugin::ZpEditor::UpdateVisibleRect()
{
    ZpControl::UpdateVisibleRect();
    SetTimer(kUpdateInterval);
}

namespace {

void DetachParameterViews(ZpControl& control)
{
    if (auto* parameters = dynamic_cast<ZpPluginParameters*>(&control))
        parameters->Detach();
    for (ZpControl* child : control.GetChildren())
        DetachParameterViews(*child);
}

} // namespace

void ZpAudioPlugin::ZpEditor::ReleaseViews()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    DetachParameterViews(*this);
}

void ZpAudioPlugin::ZpEditor::OnTimer()
{
    if (mPlugin != nullptr && mPlugin->IsEditorOpen())
        mPlugin->ProcessUpdate();
}

// ---------------------------------------------------------------- the plug-in's editor window

namespace {

// The window manager that editors made in a host without one of ours share, and the number of its
// users (plug-ins making or keeping an editor tree): it lives while one of them does, so that none
// of its threads or windows outlives the library in the host, and none goes while another thread
// still builds, shows or deletes an editor with it. Made and deleted under the lock. The mutex is
// constant-initialised and never destroyed before the module's last plug-in.
std::mutex sEditorWindowsLock;
ZpWindows* sOwnedWindows = nullptr;
int32_t sEditorWindowsUsers = 0;

} // namespace

void ZpAudioPlugin::AcquireEditorWindows()
{
    std::lock_guard<std::mutex> guard(sEditorWindowsLock);
    if (mUsesEditorWindows)
        return;
    mUsesEditorWindows = true;
    ++sEditorWindowsUsers;
}

void ZpAudioPlugin::ReleaseEditorWindows()
{
    std::lock_guard<std::mutex> guard(sEditorWindowsLock);
    if (!mUsesEditorWindows)
        return;
    mUsesEditorWindows = false;
    if (--sEditorWindowsUsers == 0 && sOwnedWindows != nullptr)
    {
        if (ZpGetWindows() == sOwnedWindows)
            ZpSetWindows(nullptr);
        delete sOwnedWindows;
        sOwnedWindows = nullptr;
    }
}

void ZpAudioPlugin::SetEditorControl(ZpControl* control)
{
    if (control == mEditorControl)
        return;
    DestroyEditor();
    if (control != nullptr)
        AcquireEditorWindows();
    mEditorControl = control;
}

void ZpAudioPlugin::DestroyEditor()
{
    SetEditorOpen(false);
    if (ZpControl* editor = mEditorControl)
    {
        // One order for every editor: the parameters' views detached, then the control tree
        // deleted, then the editor. Before all of it the window is withdrawn from the window
        // system: a message that the GUI thread delivers to it while another thread (a host's)
        // closes the plug-in ends first, and none reaches the tree afterwards.
        editor->WithdrawFromDelivery();
        if (auto* own = dynamic_cast<ZpEditor*>(editor))
            own->ReleaseViews();
        editor->DeleteChildren(0);
        delete editor;
    }
    mEditorControl = nullptr;
    mEditorShown = false;
    ReleaseEditorWindows();
}

void ZpAudioPlugin::ApplyEditorStyleConfiguration(ZpTexturedStyle& style, ZpWindows* windows)
{
    // The user's style configuration, when there is a readable one, else the product's default;
    // one that cannot be applied leaves the pack's own.
    ZpXmlItem configuration;
    if (LoadStyleConfiguration(configuration))
    {
        try
        {
            style.ApplyConfiguration(configuration);
            style.Initialize(windows);
        }
        catch (...)
        {
        }
        return;
    }
    configuration.ClearContent();
    if (!GetDefaultStyleConfiguration(configuration))
        return;
    try
    {
        style.ApplyConfiguration(configuration);
    }
    catch (...)
    {
        // The named style is not installed: its colours on the pack this module has.
        try
        {
            style.ZpBaseStyle::ApplyConfiguration(configuration);
        }
        catch (...)
        {
        }
    }
    try
    {
        style.Initialize(windows);
    }
    catch (...)
    {
    }
}

void ZpAudioPlugin::ShowEditor()
{
    ZpControl* editor = mEditorControl;
    if (editor == nullptr || mEditorShown)
        return;
    // A plug-in inside a host that runs no window manager of ours brings its own.
    // Its style is the module's own pack; without a readable pack the plain fallback draws.
    AcquireEditorWindows();
    std::unique_lock<std::mutex> guard(sEditorWindowsLock);
    if (ZpGetWindows() == nullptr)
    {
        ZpWindows* windows = nullptr;
        try
        {
            auto* style = new ZpTexturedStyle;
            // With the dialogs: the caption's help button and F1 show the help window.
            windows = new ZpDialogWindows(style, nullptr);
            ApplyEditorStyleConfiguration(*style, windows);
        }
        catch (...)
        {
            windows = new ZpDialogWindows(nullptr, nullptr);
        }
        ZpSetWindows(windows);
        sOwnedWindows = windows;
    }
    guard.unlock();
    int32_t width = 0;
    int32_t height = 0;
    GetDefaultEditorSize(width, height);
    if (width > 0 && height > 0)
        editor->SetSize(width, height);
    // A tree built before the window manager had a style measured nothing: never smaller than
    // what its controls need now.
    editor->SetFlag(ZpControl::kAutoSaveState, false);
    editor->CreateWindow(nullptr, false);
    if (auto* own = dynamic_cast<ZpEditor*>(editor))
        own->WindowCreated();
    mEditorShown = true;
}

void ZpAudioPlugin::GetEditorSize(int32_t& width, int32_t& height)
{
    width = height = 0;
    ZpControl* editor = mEditorControl;
    if (editor == nullptr)
        return;
    ZpRWLockGuard guard(editor->GetTreeLock(), ZpERWLock::kWrite);
    auto read = [editor, &width, &height] {
        const bool collapsed = editor->IsCollapsed();
        width = collapsed && editor->GetCollapsedWidth() != 0 ? editor->GetCollapsedWidth() : editor->GetWidth();
        height = collapsed && editor->GetCollapsedHeight() != 0 ? editor->GetCollapsedHeight() : editor->GetHeight();
    };
    read();
    if (width < 4 && editor->HasSystemWindow())
    {
        editor->RelayoutWindow();
        read();
    }
    if (width <= 4)
        width = 0;
    if (height <= 4)
        height = 0;
}

// ---------------------------------------------------------------- host keys

uint32_t MapVSTKey(int32_t vstKey)
{
    static constexpr uint8_t kKeys[24] = {
        0,    0x08, 0x09, 0,    0x0D, 0,    0x1B, 0x20, 0x22, 0x23, 0x24, 0x25,
        0x26, 0x27, 0x28, 0x21, 0x22, 0,    0x2A, 0x0D, 0,    0x2D, 0x2E, 0x2F,
    };
    return vstKey >= 0 && vstKey < 24 ? kKeys[vstKey] : 0;
}

bool ProcessVSTKeyDown(bool down, int32_t virtualKey, int32_t character, ZpControl* editor)
{
    if (editor == nullptr)
        return false;
    bool handled = false;
    ZpGuardEntry("ProcessVSTKeyDown", [&] {
        ZpSystemEvent event;
        if (ZpWindowSystem* ws = editor->GetWindowSystem())
            event.modifiers = static_cast<uint8_t>(ws->GetModifiers() & (kZpModifierCtrl | kZpModifierAlt | kZpModifierShift));
        const ZpPoint position = editor->GetRoot()->GetCursorPosition();
        event.x = position.x;
        event.y = position.y;
        int32_t key = virtualKey;
        if (character == 0)
            key = static_cast<int32_t>(MapVSTKey(virtualKey));
        if (key == 32)
            character = 32;
        if (character != 0)
        {
            if ((event.modifiers & kZpModifierShift) != 0)
            {
                static constexpr char kShiftedDigits[] = ")!@#$%^&*(";
                if (character >= 'a' && character <= 'z')
                    character -= 'a' - 'A';
                else if (character >= '0' && character <= '9')
                    character = kShiftedDigits[character - '0'];
            }
            if (down)
            {
                event.type = ZpSystemEvent::kCharacter;
                event.character = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(character & 0xFF)));
                if (editor->DispatchEvent(event) != 0)
                    handled = true;
            }
            if ((character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9'))
                key = character;
            else if (character >= 'a' && character <= 'z')
                key = character - ('a' - 'A');
            else
                return 0;
        }
        if (key != 0)
        {
            event.type = down ? ZpSystemEvent::kKeyDown : ZpSystemEvent::kKeyUp;
            event.character = 0;
            event.keyCode = static_cast<uint32_t>(key);
            if (editor->DispatchEvent(event) != 0)
                handled = true;
        }
        return 0;
    });
    return handled;
}

bool ZpAudioPlugin::EnsureEditor()
{
    if (!mEditorShown)
    {
        // A user of the shared window manager before the tree is made with its style.
        AcquireEditorWindows();
        if (!CreateEditor())
        {
            if (mEditorControl == nullptr)
                ReleaseEditorWindows();
            return false;
        }
        ShowEditor();
    }
    return mEditorControl != nullptr && mEditorShown;
}

bool ZpAudioPlugin::AttachEditor(uintptr_t parentWindow)
{
    if (parentWindow == 0 || !EnsureEditor())
        return false;
    mEditorControl->SetParentWindow(parentWindow);
    SetEditorOpen(true);
    mEditorControl->ShowWindowTree();
    // Showing places a window that was never shown on the screen: back to the host window's corner.
    mEditorControl->SetParentWindow(parentWindow);
    return true;
}

bool ZpAudioPlugin::DetachEditor()
{
    if (!mEditorShown || mEditorControl == nullptr)
        return false;
    SetEditorOpen(false);
    ZpRWLockGuard guard(mEditorControl->GetTreeLock(), ZpERWLock::kWrite);
    mEditorControl->HideWindow();
    mEditorControl->SetParentWindow(0);
    return true;
}

bool ZpAudioPlugin::ForwardHostKey(bool down, int32_t virtualKey, int32_t character)
{
    if (!IsEditorOpen() || mEditorControl == nullptr || !mEditorControl->HasFlag(ZpControl::kWindowActive))
        return false;
    return ProcessVSTKeyDown(down, virtualKey, character, mEditorControl);
}
