#pragma once
// The dialog tests: the headless window system with a window manager that shows help windows and
// draws with the default style pack, a main window, and scripted steps run whenever a modal loop
// waits for input (the dialog under test is then the active window).

#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_standard_controls.h"
#include "gui/lists/dialogs/zp_help_window.h"
#include "gui/styles/stml/zp_stml.h"
#include "gui/styles/zp_style_golden.h"
#include "gui/window/zp_window_system_headless.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <random>
#include <string>
#include <functional>
#include <memory>
#include <vector>

class ZpDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dialogs that remember their placement write into a folder of the test's own.
        mFolder = std::filesystem::path(::testing::TempDir()) /
                  ("zp_dialogs_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "_" +
                   std::to_string(std::random_device{}()));
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
        ZpSetWindowStateFolder(ZpString::FromUTF8(mFolder.string()));
        ZpRegisterStandardControls();
        ZpRegisterSTMLContent();
        ws = new ZpWindowSystemHeadless;
        ZpSetWindows(nullptr);
        windows = new ZpDialogWindows(ZpNewDefaultPackStyle(), ws);
        ZpSetWindows(windows);
        ws->SetIdleLimit(300);
        main = std::make_unique<ZpControl>(nullptr, ZpString("main"));
        main->SetSize(300, 200);
        main->SetFlag(ZpControl::kAutoSaveState, false);
        // At the screen's corner, clear of the dialogs centred on the screen.
        main->SetFlag(ZpControl::kMoveToScreenCenter, false);
        main->CreateWindow(nullptr, true);
        main->ShowWindowTree();
        Pump();
    }
    void TearDown() override
    {
        main.reset();
        ZpSetWindows(nullptr);
        delete windows;
        ZpSetWindowStateFolder(ZpString());
        std::filesystem::remove_all(mFolder);
    }
    void Script(std::vector<std::function<void()>> steps)
    {
        mSteps.assign(steps.begin(), steps.end());
        ws->SetIdleHandler([this] {
            if (mSteps.empty())
                return false;
            auto step = mSteps.front();
            mSteps.pop_front();
            step();
            return true;
        });
    }
    int32_t Pump()
    {
        int32_t total = 0;
        for (int i = 0; i < 20; ++i)
        {
            const int32_t n = ws->PumpMessages();
            total += n;
            if (n == 0)
                break;
        }
        return total;
    }
    void Key(int32_t key, uint16_t character = 0)
    {
        ZpControl* window = ws->GetActiveWindow();
        ws->InjectKey(window, ZpSystemEvent::kKeyDown, key, 0, character);
        ws->InjectKey(window, ZpSystemEvent::kKeyUp, key);
    }
    // A click in the middle of control (window coordinates).
    void ClickOn(ZpControl* control)
    {
        const int32_t x = control->GetOriginX() + control->GetWidth() / 2;
        const int32_t y = control->GetOriginY() + control->GetHeight() / 2;
        ws->InjectMouse(control->GetRoot(), ZpSystemEvent::kLeftDown, x, y);
        ws->InjectMouse(control->GetRoot(), ZpSystemEvent::kLeftUp, x, y);
    }

    ZpWindowSystemHeadless* ws = nullptr;
    ZpWindows* windows = nullptr;
    std::unique_ptr<ZpControl> main;
    std::deque<std::function<void()>> mSteps;
    std::filesystem::path mFolder;
};
