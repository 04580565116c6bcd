/*
 * Runs the window of all controls for a script that sends real input, and records what happens as
 * lines of text. The constructor builds the controls, connects their events and only then shows
 * the window; GetPoints tells the script where to aim. Clicks, notifications, focus moves and
 * closing append to one shared trace in the order they occur. GetTrace returns those lines
 * followed by the current state of nine controls.
 */
#include "support/zp_all_controls_script.h"

#include "support/zp_script_root.h"

#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_edit.h"
#include "gui/controls/zp_scroll_bar.h"
#include "gui/controls/zp_selector.h"
#include "gui/controls/zp_tab_set.h"
#include "gui/controls/zp_value_controls.h"

#include <functional>

namespace {

// A captioned window at its place: the focused control is traced at each Tab key-up (the key-down
// moved the focus), and Escape closes it, which ends the message loop.
class AllControlsRoot : public ZpScriptRoot
{
public:
    // The right and bottom edges are inclusive, hence the -1: a width of 640 ends at kLeft + 639.
    AllControlsRoot(ZpStyle* style, std::function<void(const std::string&)> trace)
        : ZpScriptRoot("AllControls", style,
                       ZpRect(ZpAllControlsScriptWindow::kLeft, ZpAllControlsScriptWindow::kTop,
                              ZpAllControlsScriptWindow::kLeft + ZpAllControls::kWidth - 1,
                              ZpAllControlsScriptWindow::kTop + ZpAllControls::kHeight - 1))
        , mTrace(std::move(trace))
    {
        SetControlType(int32_t(ZpControlType::kWindow));
        SetFlag(kCloseOnEscape, true);
        // The controls measure themselves (the switcher's arrows, the combo's menu button), and
        // the window gets its frame around the client size.
        SetFlag(kAutoDetectMinimalSize, true);
    }
    // Shows the window with its top left corner at its place.
    void Show()
    {
        CreateWindow(nullptr, true);
        ShowWindowTree();
        // Read after showing, when the frame is part of the size. The move keeps that size, and
        // right - left needs no + 1 because both edges are inclusive: 50 to 689 moved to 10 ends
        // at 649, still 640 wide.
        const ZpRect rect = GetWindowSystem()->GetWindowRect(this);
        SetWindowRect(ZpRect(ZpAllControlsScriptWindow::kLeft, ZpAllControlsScriptWindow::kTop,
                             ZpAllControlsScriptWindow::kLeft + rect.right - rect.left,
                             ZpAllControlsScriptWindow::kTop + rect.bottom - rect.top));
        ActivateWindow();
    }
    // Only observes: every event, traced or not, goes on to the base class, whose result is
    // returned.
    int32_t PreviewEvent(ZpControl* child, const ZpSystemEvent& event) override
    {
        if (event.type == ZpSystemEvent::kKeyUp && event.keyCode == kZpKeyTab)
        {
            ZpControl* focused = GetFocusedControl();
            mTrace("focus " + (focused != nullptr ? focused->GetName().ToUTF8String() : std::string("-")));
        }
        return ZpScriptRoot::PreviewEvent(child, event);
    }
    // Answering the question has side effects: each call adds a "closed" line and, if the windows
    // object exists, asks the message loop to quit with code 0.
    bool CanClose() override
    {
        mTrace("closed");
        if (ZpWindows* windows = ZpGetWindows())
            windows->GetWindowSystem()->Quit(0);
        return true;
    }

private:
    std::function<void(const std::string&)> mTrace;
};

// Integer division drops a half, so edges 10 and 29 give 19, which still lies inside the
// rectangle.
ZpPoint Middle(const ZpRect& r)
{
    return ZpPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

} // namespace

ZpAllControlsScriptWindow::ZpAllControlsScriptWindow(ZpStyle* style)
{
    // The callback captures this object, so the root must not outlive it. The typed pointer is
    // kept beside mWindow, which owns the root, because Show belongs to the derived class.
    auto* root = new AllControlsRoot(style, [this](const std::string& line) { mTrace.push_back(line); });
    mWindow.reset(root);
    mControls.Build(root);
    mControls.button->GetButtonClickEvent().Connect(this, &ZpAllControlsScriptWindow::OnClick);
    // The element type is spelled out because the pointers have different classes. A control added
    // here also needs a branch in Describe and a place in the list in GetTrace.
    for (ZpControl* control : std::initializer_list<ZpControl*>{
             mControls.check, mControls.tracker, mControls.knob, mControls.switcher, mControls.selector,
             mControls.edit, mControls.combo, mControls.tabs, mControls.scrollBar})
        control->GetNotifyEvent().Connect(this, &ZpAllControlsScriptWindow::OnNotify);
    root->Show();
}

ZpAllControlsScriptWindow::~ZpAllControlsScriptWindow()
{
    // The controls go before the values they show.
    mWindow.reset();
}

// Converts to screen coordinates at the time of the call, so the points hold only until the window
// moves or its layout changes.
std::vector<std::pair<std::string, ZpPoint>> ZpAllControlsScriptWindow::GetPoints() const
{
    auto* root = static_cast<ZpScriptRoot*>(mWindow.get());
    auto at = [root](ZpControl* control, ZpPoint p) { return root->ToScreen(control, p.x, p.y); };
    auto centre = [&](ZpControl* control) {
        return at(control, ZpPoint{control->GetWidth() / 2, control->GetHeight() / 2});
    };
    const ZpAllControls& c = mControls;
    const int32_t trackerY = c.tracker->GetHeight() / 2;
    // Offsets are local to each control. With the built width of 200 the tracker drag goes from x
    // 50 to 150; the scroll bar, 140 wide, is hit at 128, near its right end.
    return {
        {"button", centre(c.button)},
        {"check", centre(c.check)},
        {"tab", at(c.tabs, Middle(c.tabs->GetTabRect(2)))},
        {"trackerfrom", at(c.tracker, ZpPoint{c.tracker->GetWidth() / 4, trackerY})},
        {"trackerto", at(c.tracker, ZpPoint{c.tracker->GetWidth() * 3 / 4, trackerY})},
        {"knob", at(c.knob, ZpPoint{20, 20})},
        {"edit", at(c.edit, ZpPoint{c.edit->GetWidth() - 12, c.edit->GetHeight() / 2})},
        {"combo", at(c.combo, ZpPoint{c.combo->GetWidth() / 2 + 20, c.combo->GetHeight() / 2})},
        {"track", at(c.scrollBar, ZpPoint{c.scrollBar->GetWidth() - 12, c.scrollBar->GetHeight() / 2})},
        {"item", at(c.selector, Middle(c.selector->GetItemRect(2)))},
    };
}

ZpRect ZpAllControlsScriptWindow::GetScreenRect() const
{
    return mWindow->GetWindowSystem()->GetWindowRect(mWindow.get());
}

// Check box, tracker, knob, switcher and selector are read from the storage behind them, so the
// text shows what reached the value; the others are asked directly. An untouched tracker gives
// "tracker 25".
std::string ZpAllControlsScriptWindow::Describe(ZpControl* control) const
{
    const ZpAllControls& c = mControls;
    std::string value;
    if (control == c.check)
        value = std::to_string(int32_t(c.checked));
    else if (control == c.tracker)
        value = std::to_string(c.level->GetNumber());
    else if (control == c.knob)
        value = std::to_string(c.knobValue->GetNumber());
    else if (control == c.switcher)
        value = c.shape->FormatValue().ToUTF8String();
    else if (control == c.selector)
        value = c.choice->FormatValue().ToUTF8String();
    else if (control == c.edit || control == c.combo)
        value = static_cast<ZpEdit*>(control)->GetText().ToUTF8String();
    else if (control == c.tabs)
        value = std::to_string(c.tabs->GetSelection());
    else if (control == c.scrollBar)
        value = std::to_string(c.scrollBar->GetPosition());
    // A control without a branch above yields its name and a trailing space.
    return control->GetName().ToUTF8String() + " " + value;
}

// State lines are worked out afresh and not stored in mTrace, so repeated calls don't pile up. The
// "state " prefix tells them from notification lines, which have the same text otherwise.
std::string ZpAllControlsScriptWindow::GetTrace() const
{
    std::string text;
    for (const std::string& line : mTrace)
        text += line + "\n";
    const ZpAllControls& c = mControls;
    for (ZpControl* control : std::initializer_list<ZpControl*>{c.check, c.tracker, c.knob, c.switcher, c.selector,
                                                                c.edit, c.combo, c.tabs, c.scrollBar})
        text += "state " + Describe(control) + "\n";
    return text;
}

void ZpAllControlsScriptWindow::OnClick(const ZpOnClickParams& params)
{
    mTrace.push_back("click " + static_cast<ZpControl*>(params.sender)->GetName().ToUTF8String());
}

// The value is captured as it stands at this notification, so a control that notifies several
// times leaves a line for each step.
void ZpAllControlsScriptWindow::OnNotify(const ZpOnNotifyParams& params)
{
    mTrace.push_back(Describe(static_cast<ZpControl*>(params.sender)));
}
