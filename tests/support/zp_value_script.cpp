/*
 * Builds a window with a rotator and a tracker, each bound to its own number from 0 to 1000, and
 * turns their notifications into trace lines. A handler reads the number from the value object,
 * not from the notification. The trace's last line is computed when it is asked for, so it shows
 * the pointer as it is then.
 */
#include "support/zp_value_script.h"

#include "support/zp_script_root.h"

#include "gui/controls/zp_value_controls.h"
#include "gui/window/values/zp_value.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"

#include <cmath>

namespace {

std::string number(ZpValue* value)
{
    // Floors, so 499.7 traces as 499; the cast needs a ZpValueDouble.
    return std::to_string(int64_t(std::floor(static_cast<ZpValueDouble*>(value)->GetNumber())));
}

} // namespace

ZpValueScriptWindow::ZpValueScriptWindow(ZpStyle* style)
{
    // The values come first because the controls are given raw pointers to them.
    mKnobValue = std::make_unique<ZpValueDouble>(ZpValueRef<double>::Own(500), 0, 1000);
    mTrackerValue = std::make_unique<ZpValueDouble>(ZpValueRef<double>::Own(0), 0, 1000);
    auto* window = new ZpScriptRoot("Values", style, ZpRect(kLeft, kTop, kLeft + kWidth - 1, kTop + kHeight - 1));
    mWindow.reset(window);
    mKnob = new ZpRotator(window, ZpString("knob"), mKnobValue.get());
    mKnob->SetPosition(10, 10);
    mKnob->SetSize(40, 52);
    mTracker = new ZpTracker(window, ZpString("tracker"), mTrackerValue.get());
    mTracker->SetTextButtonShown(false);
    mTracker->SetPosition(70, 20);
    mTracker->SetSize(200, 16);
    mKnob->GetNotifyEvent().Connect(this, &ZpValueScriptWindow::OnKnob);
    mTracker->GetNotifyEvent().Connect(this, &ZpValueScriptWindow::OnTracker);
    window->ShowAtPlace();
}

ZpValueScriptWindow::~ZpValueScriptWindow()
{
    // Ends the window while mTrace still exists; member order alone would destroy mTrace first.
    mWindow.reset();
}

ZpPoint ZpValueScriptWindow::ToScreen(ZpControl* control, int32_t x, int32_t y) const
{
    return static_cast<ZpScriptRoot*>(mWindow.get())->ToScreen(control, x, y);
}

ZpPoint ZpValueScriptWindow::GetKnobPoint() const
{
    return ToScreen(mKnob, 20, 20);
}

ZpPoint ZpValueScriptWindow::GetTrackerPoint() const
{
    // 150 of the width 200, 8 of the height 16: both follow the SetSize above.
    return ToScreen(mTracker, 150, 8);
}

std::string ZpValueScriptWindow::GetTrace() const
{
    std::string text;
    for (const std::string& line : mTrace)
        text += line + "\n";
    const ZpPoint pointer = mWindow->GetWindowSystem()->GetCursorPos();
    const ZpPoint knob = GetKnobPoint();
    // With the knob point at (230, 180), a pointer at (233, 178) gives "pointer 3,-2".
    return text + "pointer " + std::to_string(pointer.x - knob.x) + "," + std::to_string(pointer.y - knob.y) + "\n";
}

void ZpValueScriptWindow::OnKnob(const ZpOnNotifyParams&)
{
    mTrace.push_back("knob " + number(mKnobValue.get()));
}

void ZpValueScriptWindow::OnTracker(const ZpOnNotifyParams&)
{
    mTrace.push_back("tracker " + number(mTrackerValue.get()));
}
