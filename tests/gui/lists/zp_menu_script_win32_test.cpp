// The menu script through the Win32 window procedure: each key arrives as window messages posted
// to the active menu once the menu's modal loop runs, and the trace must be the headless run's.
#include "gui/lists/menus/zp_menu.h"
#include "gui/styles/zp_style_golden.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"
#include "zp_menu_script.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/zp_platform_win32.h"

#undef CreateWindow

namespace {

// Delivered inside the menu's modal loop (a notify event of the main window): presses the next key
// in the active menu once the previous one has been handled.
struct KeyPresser : ZpEventTarget
{
    void OnNotify(const ZpOnNotifyParams&)
    {
        ZpWindowSystem* ws = windows->GetWindowSystem();
        auto* active = dynamic_cast<ZpMenu*>(ws->GetForegroundControl());
        if (next >= keys.size())
            return;
        // The next key waits until the active menu has stayed the same for some rounds.
        if (active != last)
        {
            last = active;
            waits = 0;
        }
        if (active == nullptr || ++waits < 8)
        {
            main->PostNotify();
            windows->WakeUp();
            return;
        }
        waits = 0;
        HWND hwnd = reinterpret_cast<HWND>(ws->GetSystemHandle(active));
        const uint32_t key = keys[next++];
        // Sent, not posted: the key is handled before the next round looks for the active menu
        // (posted events of the window manager may run ahead of posted window messages).
        SendMessageW(hwnd, WM_KEYDOWN, WPARAM(key), 1);
        SendMessageW(hwnd, WM_KEYUP, WPARAM(key), LPARAM(0xC0000001u));
        main->PostNotify();
        windows->WakeUp();
    }
    ZpWindows* windows = nullptr;
    ZpControl* main = nullptr;
    std::vector<uint32_t> keys;
    size_t next = 0;
    int32_t waits = 0;
    ZpMenu* last = nullptr;
};

} // namespace

TEST(ZpMenuWin32, MenuScriptAnsweredByWindowMessages)
{
    ZpRegisterListControls();
    ZpSetWindows(nullptr);
    auto* windows = new ZpWindows(ZpNewDefaultPackStyle(), nullptr);
    ZpSetWindows(windows);
    {
        auto main = std::make_unique<ZpControl>(nullptr, ZpString("main"));
        main->SetSize(300, 200);
        main->SetFlag(ZpControl::kAutoSaveState, false);
        main->CreateWindow(nullptr, true);
        main->ShowWindowTree();
        KeyPresser presser;
        presser.windows = windows;
        presser.main = main.get();
        main->GetNotifyEvent().Connect(&presser, &KeyPresser::OnNotify);
        const std::string trace = ZpRunMenuScript([&](ZpMenu&, const std::vector<uint32_t>& keys) {
            presser.keys = keys;
            presser.next = 0;
            presser.waits = 0;
            presser.last = nullptr;
            main->PostNotify();
            windows->WakeUp();
        });
        std::ifstream expected(std::string(std::getenv("ZP_TEST_DATA")) + "/lists/menu_script.trace");
        std::stringstream text;
        text << expected.rdbuf();
        EXPECT_EQ(trace, text.str());
    }
    ZpSetWindows(nullptr);
    delete windows;
}
