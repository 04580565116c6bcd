#pragma once
// The headless window system with a window manager for the control tests: windows made and kept
// by the fixture, the pump, and scripted steps run whenever a modal loop waits.

#include "gui/window/zp_control.h"
#include "gui/window/zp_window_system_headless.h"
#include "gui/window/zp_windows.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Counts the click events it receives.
struct ZpClickCounter : ZpEventTarget
{
    void OnClick(const ZpOnClickParams&) { ++count; }
    int32_t count = 0;
};

class ZpControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ws = new ZpWindowSystemHeadless;
        ZpSetWindows(nullptr);
        windows = new ZpWindows(nullptr, ws);
        ZpSetWindows(windows);
        ws->SetIdleLimit(300);
    }
    void TearDown() override
    {
        owned.clear();
        ZpSetWindows(nullptr);
        delete windows;
    }
    ZpControl* MakeWindow(int32_t width, int32_t height)
    {
        auto window = std::make_unique<ZpControl>(nullptr, ZpString("main"));
        window->SetSize(width, height);
        window->SetFlag(ZpControl::kAutoSaveState, false);
        window->CreateWindow(nullptr, true);
        window->ShowWindowTree();
        owned.push_back(std::move(window));
        return owned.back().get();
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
    // Lays out a window whose children were added after it was shown.
    void Ready(ZpControl* window)
    {
        window->RelayoutWindow();
        Pump();
    }
    void Click(ZpControl* window, int32_t x, int32_t y)
    {
        ws->InjectMouse(window, ZpSystemEvent::kLeftDown, x, y);
        ws->InjectMouse(window, ZpSystemEvent::kLeftUp, x, y);
        Pump();
    }

    ZpWindowSystemHeadless* ws = nullptr;
    ZpWindows* windows = nullptr;
    std::vector<std::unique_ptr<ZpControl>> owned;
    std::deque<std::function<void()>> mSteps;
};
