#pragma once
// The window of every standard control (support/zp_all_controls.h) as a scripted window of the
// input tests, the same in both builds: "AllControls" at (100, 80) on the screen, drawn by the style
// it is given. The focused control's name is traced at each Tab, and every click and notification
// with the control's value or text; Escape closes the window and ends the message loop. The
// headless run and the Win32 run under real X input must trace the same lines.

#include "support/zp_all_controls.h"

#include "gui/window/zp_control.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class ZpStyle;

class ZpAllControlsScriptWindow : public ZpEventTarget
{
public:
    static constexpr int32_t kLeft = 100;
    static constexpr int32_t kTop = 80;

    // Needs the window manager; shows the window at its place.
    explicit ZpAllControlsScriptWindow(ZpStyle* style);
    ~ZpAllControlsScriptWindow() override;

    ZpControl* GetWindow() const { return mWindow.get(); }
    const ZpAllControls& GetControls() const { return mControls; }
    // The window's frame on the screen.
    ZpRect GetScreenRect() const;
    // The screen points the script presses, by name: "button", "check", "tab" (the third tab),
    // "trackerfrom" and "trackerto" (a drag along the tracker), "knob" (its centre, the drag's
    // anchor), "edit" and "combo" (right of their texts), "track" (the scroll bar's track after
    // the thumb), "item" (the selector's third item).
    std::vector<std::pair<std::string, ZpPoint>> GetPoints() const;
    // One line per Tab, click and notification, "closed" when Escape closed the window, then the
    // controls' final values and texts; each line ends with "\n".
    std::string GetTrace() const;

private:
    void OnClick(const ZpOnClickParams& params);
    void OnNotify(const ZpOnNotifyParams& params);
    std::string Describe(ZpControl* control) const;

    ZpAllControls mControls;
    std::unique_ptr<ZpControl> mWindow;
    std::vector<std::string> mTrace;
};
