#pragma once
// The scripted edit window of the input tests, the same in both builds: a window "EditDriven" of
// 240 x 120 pixels at (200, 150) on the screen with a free-text edit and an integer edit, whose
// notify events are traced, followed by their final texts. F2 (which the edits leave alone) ends
// the message loop. The headless run and the Win32 run under real X input must trace the same lines.

#include "gui/window/zp_control.h"

#include <memory>
#include <string>
#include <vector>

class ZpEdit;
class ZpStyle;

class ZpEditScriptWindow : public ZpEventTarget
{
public:
    static constexpr int32_t kLeft = 200;
    static constexpr int32_t kTop = 150;
    static constexpr int32_t kWidth = 240;
    static constexpr int32_t kHeight = 120;
    // Screen points inside the two edits, right of their texts.
    static constexpr int32_t kNameX = kLeft + 200;
    static constexpr int32_t kNameY = kTop + 41;
    static constexpr int32_t kNumberX = kLeft + 200;
    static constexpr int32_t kNumberY = kTop + 77;
    static constexpr uint32_t kQuitKey = 0x71; // F2

    // Needs the window manager (whose style draws the window); shows the window at its place.
    ZpEditScriptWindow();
    ~ZpEditScriptWindow() override;

    ZpControl* GetWindow() const { return mWindow.get(); }
    // One line per notify event, then "text NAME=TEXT" per edit; each line ends with "\n".
    std::string GetTrace() const;

private:
    void OnNotify(const ZpOnNotifyParams& params);

    std::unique_ptr<ZpControl> mWindow;
    std::vector<ZpEdit*> mEdits;
    std::vector<std::string> mTrace;
};
