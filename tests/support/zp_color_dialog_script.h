#pragma once
// The scripted colour select dialog of the real-input test, the same in both builds: a window at
// (200, 150) on the screen with a colour select button "pick" and a button "done". The modal
// dialog "Select a color" opened by "pick" tells its screen points (a palette swatch and OK) once
// it is the active window; every notification of "pick" is traced with its colour, and "done"
// traces the colour and ends the message loop. The headless run and the Win32 run under real X
// input must trace the same lines.

#include "gui/window/zp_control.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ZpColorSelectButton;
class ZpButton;
class ZpStyle;

class ZpColorDialogScriptWindow : public ZpEventTarget
{
public:
    static constexpr int32_t kLeft = 200;
    static constexpr int32_t kTop = 150;

    // Needs the window manager and the colour editor's registration; shows the window.
    explicit ZpColorDialogScriptWindow(ZpStyle* style);
    ~ZpColorDialogScriptWindow() override;

    ZpControl* GetWindow() const { return mWindow.get(); }
    ZpPoint GetPickPoint() const;
    ZpPoint GetDonePoint() const;
    // Called with the open dialog's points, one line each ("red x y", "green x y", "ok x y"), and
    // the number of the dialog's opening (1, 2, ...).
    std::function<void(const std::string& points, int32_t opening)> mOnDialog;
    std::string GetTrace() const;

private:
    static ZpPoint ToScreen(ZpControl* window, ZpControl* control);
    void OnNotify(const ZpOnNotifyParams&);
    void OnPickClick(const ZpOnClickParams&);
    void OnLook(const ZpOnNotifyParams&);
    void OnDone(const ZpOnClickParams&);
    std::string Color() const;

    std::unique_ptr<ZpControl> mWindow;
    ZpColorSelectButton* mPick = nullptr;
    ZpButton* mDone = nullptr;
    ZpOnNotifyEvent mLook;
    int32_t mOpenings = 0;
    int32_t mLooks = 0;
    std::vector<std::string> mTrace;
};
