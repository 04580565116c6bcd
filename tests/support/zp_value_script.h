#pragma once
// The scripted window of the value controls' real-input test, the same in both builds: a knob and a
// tracker in a window "Values" at (200, 150) on the screen, drawn by the style it is given. Every
// notification is traced with the control's number; the key Q ends the message loop and adds where
// the pointer is. The headless run and the Win32 run under real X input must trace the same lines.

#include "gui/window/zp_control.h"

#include <memory>
#include <string>
#include <vector>

class ZpRotator;
class ZpStyle;
class ZpTracker;
class ZpValue;

class ZpValueScriptWindow : public ZpEventTarget
{
public:
    static constexpr int32_t kLeft = 200;
    static constexpr int32_t kTop = 150;
    static constexpr int32_t kWidth = 300;
    static constexpr int32_t kHeight = 100;

    // Needs the window manager; shows the window at its place.
    explicit ZpValueScriptWindow(ZpStyle* style);
    ~ZpValueScriptWindow() override;

    ZpControl* GetWindow() const { return mWindow.get(); }
    // Screen points the script uses: the knob's centre (the drag's anchor) and three quarters of the
    // tracker's width.
    ZpPoint GetKnobPoint() const;
    ZpPoint GetTrackerPoint() const;
    // One line per notification, each ending with "\n", then "pointer" and the pointer's screen
    // position relative to the knob point.
    std::string GetTrace() const;

private:
    ZpPoint ToScreen(ZpControl* control, int32_t x, int32_t y) const;
    void OnKnob(const ZpOnNotifyParams&);
    void OnTracker(const ZpOnNotifyParams&);

    std::unique_ptr<ZpValue> mKnobValue;
    std::unique_ptr<ZpValue> mTrackerValue;
    std::unique_ptr<ZpControl> mWindow;
    ZpRotator* mKnob = nullptr;
    ZpTracker* mTracker = nullptr;
    std::vector<std::string> mTrace;
};
