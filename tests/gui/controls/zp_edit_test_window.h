/*
 * Gives each test a fresh window system and one parent window. Add puts controls on that window
 * and connects them to the shared recorder; Key, Type and Mouse build system events by hand.
 * Notifications reach the recorder while Pump runs the message queue, which is why TakeLog pumps
 * before it reads. XOfIndex and MidY turn a character position into coordinates that Mouse can
 * send.
 */
#pragma once
// A window of the build's window system, drawn by the default style pack, for the edit tests: edits
// are added, then the window is shown; input goes straight to a control's OnEvent or through the
// window system, and notify events are recorded once the queue was pumped.

#include "gui/controls/zp_edit.h"
#include "gui/controls/zp_standard_controls.h"
#include "gui/styles/zp_style_golden.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_window_test_controls.h"
#include "gui/window/zp_windows.h"
#include "graphics/zp_font.h"
#include "io/zp_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

inline ZpString S(const char* text)
{
    return ZpString::FromUTF8(text);
}

inline std::string U8(const ZpString& text)
{
    return text.ToUTF8String();
}

class ZpEditTestWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZpRegisterStandardControls();
        ZpSetWindows(nullptr);
        windows = new ZpWindows(ZpNewDefaultPackStyle(), nullptr);
        ZpSetWindows(windows);
        ws = windows->GetWindowSystem();
        window = std::make_unique<ZpControl>(nullptr, S("EditWindow"));
        window->SetControlType(int32_t(ZpControlType::kWindow));
        window->SetCaption(S("Edits"), 2);
        window->SetSize(320, 220);
        window->SetPosition(100, 100);
        window->SetFlag(ZpControl::kAutoSaveState, false);
        window->SetFlag(ZpControl::kMoveToScreenCenter, false);
    }
    void TearDown() override
    {
        // The window goes first, while the window system it was created in still exists. The
        // global pointer is cleared before the delete, so nothing can look up a destroyed object
        // through it.
        window.reset();
        ZpSetWindows(nullptr);
        delete windows;
    }

    template <class T = ZpEdit>
    T* Add(const char* name, int32_t x, int32_t y, int32_t width, int32_t height, const char* text = "")
    {
        // The raw pointer goes to the window as its parent and is never deleted here, so a test
        // must not use it after TearDown has reset the window.
        auto* edit = new T(window.get(), S(name), S(text));
        edit->SetPosition(x, y);
        edit->SetSize(width, height);
        edit->GetNotifyEvent().Connect(&recorder, &ZpEventRecorder::OnNotify);
        return edit;
    }
    void Show()
    {
        window->CreateWindow(nullptr, true);
        window->ShowWindowTree();
        Pump();
    }
    // Delivers what was posted (notify events, paints).
    void Pump(int32_t milliseconds = 30)
    {
        const auto start = std::chrono::steady_clock::now();
        do
        {
            // Runs at least once, even for 0 milliseconds, and goes on for the full time although
            // the queue may already be empty, so that messages posted a little later still arrive.
            ws->PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(milliseconds));
    }
    // The notify lines recorded since the last call.
    std::vector<std::string> TakeLog()
    {
        Pump();
        std::vector<std::string> log;
        log.swap(recorder.log);
        return log;
    }

    static int32_t Key(ZpControl* control, uint32_t key, uint8_t modifiers = 0)
    {
        ZpSystemEvent event;
        event.type = ZpSystemEvent::kKeyDown;
        event.keyCode = key;
        event.modifiers = modifiers;
        const int32_t handled = control->OnEvent(event);
        event.type = ZpSystemEvent::kKeyUp;
        control->OnEvent(event);
        return handled;
    }
    static void Type(ZpControl* control, const char* text)
    {
        const ZpString chars = S(text);
        for (int32_t i = 0; i < chars.GetLength(); ++i)
        {
            ZpSystemEvent event;
            event.type = ZpSystemEvent::kCharacter;
            event.character = chars.GetChar(i);
            // Each character has to be reported as handled, so text that an edit refuses cannot be
            // sent through this helper without failing the test.
            EXPECT_EQ(control->OnEvent(event), 1);
        }
    }
    static int32_t Mouse(ZpControl* control, int32_t type, int32_t x, int32_t y, uint8_t modifiers = 0)
    {
        ZpSystemEvent event;
        event.type = type;
        event.x = x;
        event.y = y;
        event.modifiers = modifiers;
        return control->OnEvent(event);
    }
    // The window x of the caret gap before character index of a single-line edit scrolled to 0.
    static int32_t XOfIndex(ZpEdit* edit, int32_t index)
    {
        const ZpRect text = edit->GetTextRect(edit->GetClientRect());
        // Origin plus text inset plus the width of the first index characters: origin 20, inset 4
        // and 30 pixels of text give 54.
        return edit->GetOriginX() + text.left + edit->GetMeasureFont()->GetTextWidth(edit->GetDisplayText(), 0, index);
    }
    static int32_t MidY(ZpEdit* edit)
    {
        const ZpRect text = edit->GetTextRect(edit->GetClientRect());
        return edit->GetOriginY() + (text.top + text.bottom) / 2;
    }

    ZpWindows* windows = nullptr;
    ZpWindowSystem* ws = nullptr;
    std::unique_ptr<ZpControl> window;
    // Members are destroyed in reverse order, so this would go before window; TearDown resets
    // window earlier, while the recorder its edits are connected to is still alive.
    ZpEventRecorder recorder;
};
