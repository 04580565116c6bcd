// The value controls' input script through the Win32 window procedure: each step is posted as a
// window message and pumped; the trace must be the headless run's.
#include "gui/controls/zp_value_controls.h"

#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"
#include "zp_value_trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/zp_platform_win32.h"

#undef CreateWindow

namespace {

// The message of one input, with the button and key state bits of its modifiers.
void post(HWND hwnd, const ZpValueInput& input)
{
    // Mouse messages carry the held buttons, Ctrl and Shift as MK_ bits in wParam, so the script's
    // modifiers are translated one by one.
    WPARAM keys = 0;
    if ((input.modifiers & kZpModifierLeftButton) != 0)
        keys |= MK_LBUTTON;
    if ((input.modifiers & kZpModifierMiddleButton) != 0)
        keys |= MK_MBUTTON;
    if ((input.modifiers & kZpModifierRightButton) != 0)
        keys |= MK_RBUTTON;
    if ((input.modifiers & kZpModifierCtrl) != 0)
        keys |= MK_CONTROL;
    if ((input.modifiers & kZpModifierShift) != 0)
        keys |= MK_SHIFT;
    const LPARAM point = MAKELPARAM(input.x, input.y);
    using E = ZpSystemEvent;
    switch (input.type)
    {
    case E::kLeftDown:
        // Win32 reports the pressed button as already held in its own down message, hence the
        // added bit; the up messages go without it.
        PostMessageW(hwnd, WM_LBUTTONDOWN, keys | MK_LBUTTON, point);
        break;
    case E::kLeftUp:
        PostMessageW(hwnd, WM_LBUTTONUP, keys, point);
        break;
    case E::kMiddleDown:
        PostMessageW(hwnd, WM_MBUTTONDOWN, keys | MK_MBUTTON, point);
        break;
    case E::kMiddleUp:
        PostMessageW(hwnd, WM_MBUTTONUP, keys, point);
        break;
    case E::kRightDown:
        PostMessageW(hwnd, WM_RBUTTONDOWN, keys | MK_RBUTTON, point);
        break;
    case E::kRightUp:
        PostMessageW(hwnd, WM_RBUTTONUP, keys, point);
        break;
    case E::kMouseMove:
        PostMessageW(hwnd, WM_MOUSEMOVE, keys, point);
        break;
    case E::kMouseWheel:
    {
        // The wheel message carries screen coordinates.
        POINT screen{input.x, input.y};
        ClientToScreen(hwnd, &screen);
        // The wheel delta travels in the high word and the key bits in the low one. A delta of
        // -120 is packed as 0xFF88 and is read back as a signed 16-bit number.
        PostMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(keys, input.wheel), MAKELPARAM(screen.x, screen.y));
        break;
    }
    case E::kKeyDown:
        PostMessageW(hwnd, WM_KEYDOWN, WPARAM(input.key), 1);
        break;
    case E::kKeyUp:
        // A repeat count of 1 with bits 30 and 31 set, which is how Win32 marks a key that was
        // down and is now released.
        PostMessageW(hwnd, WM_KEYUP, WPARAM(input.key), LPARAM(0xC0000001u));
        break;
    default:
        break;
    }
}

} // namespace

TEST(ZpValueControlsWin32, ScriptedMessagesGiveTheSharedTrace)
{
    // Clears the global pointer before a new ZpWindows is made and set.
    ZpSetWindows(nullptr);
    auto* windows = new ZpWindows(nullptr, nullptr);
    ZpSetWindows(windows);
    ZpWindowSystem* ws = windows->GetWindowSystem();
    {
        auto window = std::make_unique<ZpControl>(nullptr, ZpString("values"));
        window->SetSize(300, 200);
        window->SetFlag(ZpControl::kAutoSaveState, false);
        window->SetFlag(ZpControl::kPassInactiveMouse, true);
        ZpValueTraceControls controls(window.get());
        window->CreateWindow(nullptr, true);
        window->ShowWindowTree();
        window->ActivateWindow();
        ws->PumpMessages();
        const HWND hwnd = reinterpret_cast<HWND>(ws->GetSystemHandle(window.get()));
        ASSERT_NE(hwnd, nullptr);
        std::string trace;
        for (const ZpValueInput& input : ZpValueScript())
        {
            post(hwnd, input);
            // Handling one message can queue others, so pumping repeats until a round handles
            // nothing. The limit of five rounds keeps a steady stream of messages from hanging the
            // test.
            for (int i = 0; i < 5 && ws->PumpMessages() > 0; ++i)
            {
            }
            const ZpPoint pointer = ws->GetCursorPosInWindow(window.get());
            trace += controls.Line(input, pointer.x, pointer.y);
        }
        std::ifstream expected(std::string(std::getenv("ZP_TEST_DATA")) + "/controls/value_controls.trace");
        std::stringstream text;
        text << expected.rdbuf();
        EXPECT_EQ(trace, text.str());
        // Locals are destroyed in reverse order, so controls would go before the window. The
        // explicit reset destroys the window while controls still exists, and before the window
        // system is deleted below.
        window.reset();
    }
    // The global pointer is cleared first so that it never refers to the deleted object.
    ZpSetWindows(nullptr);
    delete windows;
}
