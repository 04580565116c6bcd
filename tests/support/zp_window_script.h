#pragma once
// The scripted window of the input tests, the same in both builds: a window "Driven" of 240 x 160
// pixels at (200, 150) on the screen with two boxes, whose posted click events are traced. The
// key Q ends the message loop. The headless run and the Win32 run under real X input must trace
// the same lines.

#include "gui/window/zp_control.h"

#include <memory>
#include <string>
#include <vector>

class ZpScriptWindow : public ZpEventTarget
{
public:
    static constexpr int32_t kLeft = 200;
    static constexpr int32_t kTop = 150;
    static constexpr int32_t kWidth = 240;
    static constexpr int32_t kHeight = 160;
    // Screen points of the two boxes' centres.
    static constexpr int32_t kFirstX = kLeft + 60;
    static constexpr int32_t kFirstY = kTop + 50;
    static constexpr int32_t kSecondX = kLeft + 170;
    static constexpr int32_t kSecondY = kTop + 50;

    // Needs the window manager; shows the window at its place.
    ZpScriptWindow();
    ~ZpScriptWindow() override;

    ZpControl* GetWindow() const { return mWindow.get(); }
    // One line per delivered event, each ending with "\n".
    std::string GetTrace() const;

private:
    void OnClick(const ZpOnClickParams& params);
    void OnDoubleClick(const ZpOnClickParams& params);

    std::unique_ptr<ZpControl> mWindow;
    std::vector<std::string> mTrace;
};
