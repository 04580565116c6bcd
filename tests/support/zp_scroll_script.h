#pragma once
// The scripted window of the scrolling controls' input tests, the same in both builds: a scroll
// bar, a tab set and a splitter in a window "Scrolling" at (200, 150) on the screen, drawn by the
// style it is given. The notifications are traced; the key Q ends the message loop and adds the
// splitter's column sizes. The headless run and the Win32 run under real X input must trace the
// same lines.

#include "gui/window/zp_control.h"

#include <memory>
#include <string>
#include <vector>

class ZpScrollBar;
class ZpSplitter;
class ZpStyle;
class ZpTabSet;

class ZpScrollScriptWindow : public ZpEventTarget
{
public:
    static constexpr int32_t kLeft = 200;
    static constexpr int32_t kTop = 150;
    static constexpr int32_t kWidth = 300;
    static constexpr int32_t kHeight = 200;

    // Needs the window manager; shows the window at its place.
    explicit ZpScrollScriptWindow(ZpStyle* style);
    ~ZpScrollScriptWindow() override;

    ZpControl* GetWindow() const { return mWindow.get(); }
    // Screen points the script presses: the scroll bar's second arrow, the second tab, the
    // splitter's bar.
    ZpPoint GetArrowPoint() const;
    ZpPoint GetTabPoint() const;
    ZpPoint GetBarPoint() const;
    // One line per notification, each ending with "\n", then "split" and the column sizes.
    std::string GetTrace() const;

private:
    ZpPoint ToScreen(ZpControl* control, int32_t x, int32_t y) const;
    void OnScroll(const ZpOnNotifyParams&);
    void OnTab(const ZpOnNotifyParams&);

    std::unique_ptr<ZpControl> mWindow;
    ZpScrollBar* mBar = nullptr;
    ZpTabSet* mTabs = nullptr;
    ZpSplitter* mSplitter = nullptr;
    std::vector<std::string> mTrace;
};
