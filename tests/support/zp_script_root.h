#pragma once
// The root of the scripted windows of the real-input tests: a window without background at a fixed
// place on the screen, drawn by the style it is given; a Q that nobody took ends the message loop.

#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_control.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"

class ZpScriptRoot : public ZpControl
{
public:
    ZpScriptRoot(const char* name, ZpStyle* style, const ZpRect& screenRect)
        : ZpControl(nullptr, ZpString(name))
        , mScreenRect(screenRect)
    {
        SetStyle(style);
        SetControlType(int32_t(ZpControlType::kNobackground));
        SetSize(int32_t(screenRect.GetWidth()), int32_t(screenRect.GetHeight()));
        SetPosition(screenRect.left, screenRect.top);
        SetFlag(kAutoSaveState, false);
        SetFlag(kMoveToScreenCenter, false);
        SetFlag(kAutoDetectMinimalSize, false);
    }
    // Makes the system window, shows it at its place and activates it.
    void ShowAtPlace()
    {
        CreateWindow(nullptr, true);
        ShowWindowTree();
        SetWindowRect(mScreenRect);
        ActivateWindow();
    }
    // A point of a control of the window (control coordinates) on the screen.
    ZpPoint ToScreen(ZpControl* control, int32_t x, int32_t y)
    {
        const ZpRect rect = GetWindowSystem()->GetWindowRect(this);
        return ZpPoint{rect.left + control->GetOriginX() + x, rect.top + control->GetOriginY() + y};
    }
    int32_t OnUnhandledEvent(const ZpSystemEvent& event) override
    {
        if (event.type == ZpSystemEvent::kKeyDown && event.keyCode == 'Q')
        {
            if (ZpWindows* windows = ZpGetWindows())
                windows->GetWindowSystem()->Quit(0);
            return 1;
        }
        return ZpControl::OnUnhandledEvent(event);
    }

private:
    ZpRect mScreenRect;
};
