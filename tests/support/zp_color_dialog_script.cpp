/*
 * Runs a script window whose pick button opens a modal dialog, and finds that dialog by polling
 * from inside the message loop. A click on pick posts mLook, and OnLook posts it again until the
 * foreground window holds a palette with a size and an OK button; then the points go to mOnDialog.
 * Notifications and the click on done add to the same trace. mOnDialog has to be set before the
 * dialog is found, or the points of that opening are dropped.
 */
#include "support/zp_color_dialog_script.h"

#include "gui/controls/zp_buttons.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"

namespace {

// Searches depth first, the control itself before its children, and returns the first match or
// null.
ZpControl* FindNamed(ZpControl* control, const char* name)
{
    if (control->GetName() == ZpString(name))
        return control;
    for (int32_t i = 0; i < control->GetChildCount(); ++i)
        if (ZpControl* found = FindNamed(control->GetChild(i), name))
            return found;
    return nullptr;
}

} // namespace

ZpColorDialogScriptWindow::ZpColorDialogScriptWindow(ZpStyle* style)
{
    mWindow = std::make_unique<ZpControl>(nullptr, ZpString("ColorScript"));
    ZpControl* window = mWindow.get();
    window->SetStyle(style);
    window->SetControlType(int32_t(ZpControlType::kWindow));
    window->SetFlag(ZpControl::kAutoSaveState, false);
    window->SetFlag(ZpControl::kMoveToScreenCenter, false);
    window->SetSize(240, 80);
    mPick = new ZpColorSelectButton(window, ZpString("pick"), ZpStorageRef<ZpColor>(ZpColor(30, 20, 10, 255)));
    mPick->SetPosition(20, 20);
    mPick->SetSize(80, 30);
    mPick->GetNotifyEvent().Connect(this, &ZpColorDialogScriptWindow::OnNotify);
    mPick->GetButtonClickEvent().Connect(this, &ZpColorDialogScriptWindow::OnPickClick);
    mDone = new ZpButton(window, ZpString("done"), ZpContent(ZpString("Done")));
    mDone->SetPosition(140, 20);
    mDone->SetSize(80, 30);
    mDone->GetButtonClickEvent().Connect(this, &ZpColorDialogScriptWindow::OnDone);
    mLook.Connect(this, &ZpColorDialogScriptWindow::OnLook);
    window->CreateWindow(nullptr, true);
    window->ShowWindowTree();
    window->SetWindowRect(ZpRect(kLeft, kTop, kLeft + 239, kTop + 79));
    window->ActivateWindow();
}

ZpColorDialogScriptWindow::~ZpColorDialogScriptWindow()
{
    // Members declared after mWindow, the trace and mLook among them, would be destroyed before
    // it; this closes the window while they are still there.
    mWindow.reset();
}

ZpPoint ZpColorDialogScriptWindow::ToScreen(ZpControl* window, ZpControl* control)
{
    const ZpRect rect = window->GetWindowSystem()->GetWindowRect(window);
    return ZpPoint{rect.left + control->GetOriginX() + control->GetWidth() / 2,
                   rect.top + control->GetOriginY() + control->GetHeight() / 2};
}

ZpPoint ZpColorDialogScriptWindow::GetPickPoint() const
{
    return ToScreen(mWindow.get(), mPick);
}

ZpPoint ZpColorDialogScriptWindow::GetDonePoint() const
{
    return ToScreen(mWindow.get(), mDone);
}

std::string ZpColorDialogScriptWindow::Color() const
{
    return ZpColorButton::FormatColor(mPick->GetColor()).ToUTF8String();
}

void ZpColorDialogScriptWindow::OnNotify(const ZpOnNotifyParams&)
{
    // Consecutive equal lines are one: how many notifications one edit posts is the dialog's.
    const std::string line = "notify " + Color();
    // Only the last line is compared, so the colours A, A, B, A leave three lines: A, B, A.
    if (mTrace.empty() || mTrace.back() != line)
        mTrace.push_back(line);
}

void ZpColorDialogScriptWindow::OnPickClick(const ZpOnClickParams&)
{
    // The click arrives while the dialog's modal loop runs; its points once it is active.
    ++mOpenings;
    // Each opening gets its own count of looks.
    mLooks = 0;
    mLook.Post(ZpGetWindows(), static_cast<ZpObject*>(nullptr));
}

void ZpColorDialogScriptWindow::OnLook(const ZpOnNotifyParams&)
{
    ZpWindowSystem* ws = mWindow->GetWindowSystem();
    ZpControl* foreground = ws->GetForegroundControl();
    ZpControl* dialog = foreground != nullptr ? foreground->GetRoot() : nullptr;
    // Until the dialog is active the foreground root can be the script window itself, which is
    // left out of the search.
    ZpControl* palette = dialog != nullptr && dialog != mWindow.get() ? FindNamed(dialog, "palette") : nullptr;
    ZpControl* ok = dialog != nullptr && dialog != mWindow.get() ? FindNamed(dialog, "okbutton") : nullptr;
    // The fourth swatch is read below, hence at least four children; a zero width means the swatch
    // has no usable centre yet.
    if (palette == nullptr || ok == nullptr || palette->GetChildCount() < 4 || palette->GetChild(1)->GetWidth() == 0)
    {
        // The 1000th look in vain posts no more, so a dialog that never appears doesn't keep the
        // queue busy for ever; mOnDialog is then not called for this opening.
        if (++mLooks < 1000)
            mLook.Post(ZpGetWindows(), static_cast<ZpObject*>(nullptr));
        return;
    }
    mTrace.push_back("dialog " + dialog->GetCaption().ToUTF8String());
    // The palette's second swatch is red, its fourth green.
    const ZpPoint red = ToScreen(dialog, palette->GetChild(1)), green = ToScreen(dialog, palette->GetChild(3));
    const ZpPoint okPoint = ToScreen(dialog, ok);
    const auto line = [](const char* name, ZpPoint p) {
        return std::string(name) + " " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    };
    // Calling an empty std::function would throw std::bad_function_call; the check keeps the
    // callback optional.
    if (mOnDialog)
        mOnDialog(line("red", red) + line("green", green) + line("ok", okPoint), mOpenings);
}

void ZpColorDialogScriptWindow::OnDone(const ZpOnClickParams&)
{
    mTrace.push_back("done " + Color());
    if (ZpWindows* windows = ZpGetWindows())
        windows->GetWindowSystem()->Quit(0);
}

std::string ZpColorDialogScriptWindow::GetTrace() const
{
    std::string text;
    for (const std::string& line : mTrace)
        text += line + "\n";
    return text;
}
