#pragma once
// The scrolling controls' tests: a window manager with the default style pack of the build, a
// window to put controls in, the pump that delivers posted notifications, and a notification
// counter.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/controls/zp_standard_controls.h"
#include "gui/styles/zp_style_golden.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_control.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"
#include "io/zp_stream.h"

// Counts the notifications and clicks of the controls it is connected to, by sender name.
class ZpNotifyCounter : public ZpEventTarget
{
public:
    void OnNotify(const ZpOnNotifyParams& p) { names.push_back(Name(p.sender)); }
    void OnClick(const ZpOnClickParams& p) { names.push_back("click " + Name(p.sender)); }
    static std::string Name(ZpObject* sender)
    {
        return static_cast<ZpControl*>(sender)->GetName().ToUTF8String();
    }
    int32_t Count() const { return int32_t(names.size()); }
    std::vector<std::string> names;
};

class ZpScrollControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZpRegisterStandardControls();
        style = ZpNewDefaultPackStyle();
        ZpSetWindows(nullptr);
        windows = new ZpWindows(style, nullptr);
        ZpSetWindows(windows);
        ws = windows->GetWindowSystem();
    }
    void TearDown() override
    {
        window.reset();
        Pump();
        ZpSetWindows(nullptr);
        delete windows;
    }

    // A window of that size (not shown until Show).
    ZpControl* MakeWindow(int32_t width, int32_t height)
    {
        window = std::make_unique<ZpControl>(nullptr, ZpString("Controls"));
        window->SetControlType(int32_t(ZpControlType::kWindow));
        window->SetSize(width, height);
        window->SetFlag(ZpControl::kAutoSaveState, false);
        return window.get();
    }
    void Show()
    {
        window->CreateWindow(nullptr, true);
        window->ShowWindowTree();
        Pump();
    }
    void Pump()
    {
        for (int i = 0; i < 50; ++i)
            if (ws->PumpMessages() == 0)
                break;
    }
    // The window's back buffer after every pending repaint.
    void Capture(ZpBitmap& bitmap)
    {
        Pump();
        ASSERT_TRUE(ws->CopyWindowBitmap(window.get(), bitmap));
    }

    ZpTexturedStyle* style = nullptr;
    ZpWindows* windows = nullptr;
    ZpWindowSystem* ws = nullptr;
    std::unique_ptr<ZpControl> window;
};

inline ZpSystemEvent ZpMouseEvent(int32_t type, int32_t x, int32_t y, int32_t wheel = 0)
{
    ZpSystemEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    event.wheelDelta = wheel;
    return event;
}

inline ZpSystemEvent ZpKeyEvent(int32_t type, uint32_t key)
{
    ZpSystemEvent event;
    event.type = type;
    event.keyCode = key;
    return event;
}
