/*
 * Shows a window with two edits at a fixed place, records their notify events and reads their
 * texts when the trace is asked for. A key press left unhandled reaches the root, where F2 quits
 * the message loop. The screen points in the header rest on the positions and sizes set here, so
 * both have to change together.
 */
#include "support/zp_edit_script.h"

#include "gui/controls/zp_edit.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"

namespace {

// The root: F2 that nobody took ends the loop.
class ScriptRoot : public ZpControl
{
public:
    using ZpControl::ZpControl;
    int32_t OnUnhandledEvent(const ZpSystemEvent& event) override
    {
        if (IsRoot() && event.type == ZpSystemEvent::kKeyDown && event.keyCode == ZpEditScriptWindow::kQuitKey)
        {
            if (ZpWindows* windows = ZpGetWindows())
                windows->GetWindowSystem()->Quit(0);
            return 1;
        }
        return ZpControl::OnUnhandledEvent(event);
    }
};

} // namespace

ZpEditScriptWindow::ZpEditScriptWindow()
{
    auto* window = new ScriptRoot(nullptr, ZpString::FromText("EditDriven"));
    mWindow.reset(window);
    window->SetControlType(int32_t(ZpControlType::kWindow));
    window->SetSize(kWidth, kHeight);
    window->SetPosition(kLeft, kTop);
    window->SetFlag(ZpControl::kAutoSaveState, false);
    window->SetFlag(ZpControl::kMoveToScreenCenter, false);
    // Client coordinates: the client area starts below the 28-pixel caption band.
    auto* name = new ZpEdit(window, ZpString::FromText("name"));
    // With the 28-pixel band this edit covers window rows 30 to 51, so kNameY, 41 below the top,
    // hits its middle.
    name->SetPosition(10, 2);
    name->SetSize(220, 22);
    auto* number = new ZpEdit(window, ZpString::FromText("number"));
    // Rows 66 to 87 of the window, with kNumberY at 77.
    number->SetPosition(10, 38);
    number->SetSize(220, 22);
    number->SetFilter(ZpCharFilter::IntegerFilter());
    mEdits = {name, number};
    for (ZpEdit* edit : mEdits)
        edit->GetNotifyEvent().Connect(this, &ZpEditScriptWindow::OnNotify);
    window->CreateWindow(nullptr, true);
    window->ShowWindowTree();
    // The edges are inclusive: right is 200 + 240 - 1 = 439 and bottom 150 + 120 - 1 = 269.
    window->SetWindowRect(ZpRect(kLeft, kTop, kLeft + kWidth - 1, kTop + kHeight - 1));
    window->ActivateWindow();
}

ZpEditScriptWindow::~ZpEditScriptWindow() = default;

std::string ZpEditScriptWindow::GetTrace() const
{
    std::string text;
    for (const std::string& line : mTrace)
        text += line + "\n";
    for (ZpEdit* edit : mEdits)
        text += "text " + edit->GetName().ToUTF8String() + "=" + edit->GetText().ToUTF8String() + "\n";
    return text;
}

void ZpEditScriptWindow::OnNotify(const ZpOnNotifyParams& params)
{
    // The cast holds because only the edits' events are connected to this handler.
    mTrace.push_back("notify " + static_cast<ZpControl*>(params.sender)->GetName().ToUTF8String());
}
