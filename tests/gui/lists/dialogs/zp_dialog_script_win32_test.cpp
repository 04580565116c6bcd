// The dialogs answered through the Win32 window procedure: each run's keys arrive as window
// messages posted to the dialog once its modal loop runs, and the trace must be the headless run's.
#include "gui/styles/zp_style_golden.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"
#include "zp_dialog_script.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/zp_platform_win32.h"

#undef CreateWindow

namespace {

// Delivered inside the dialog's modal loop (a notify event of the main window): posts the keys to
// the newest top-level window, the dialog.
struct Answerer : ZpEventTarget
{
    void OnNotify(const ZpOnNotifyParams&)
    {
        ZpControl* dialog = windows->GetWindow(windows->GetWindowCount() - 1);
        // Typed once the dialog is active and has taken its focus, as a user would.
        if (windows->GetWindowSystem()->GetForegroundControl() != dialog || ++waits < 3)
        {
            main->PostNotify();
            windows->WakeUp();
            return;
        }
        waits = 0;
        HWND hwnd = reinterpret_cast<HWND>(windows->GetWindowSystem()->GetSystemHandle(dialog));
        for (const ZpDialogKey& k : *keys)
        {
            PostMessageW(hwnd, WM_KEYDOWN, WPARAM(k.key), 1);
            if (k.character != 0)
                PostMessageW(hwnd, WM_CHAR, WPARAM(k.character), 1);
            PostMessageW(hwnd, WM_KEYUP, WPARAM(k.key), LPARAM(0xC0000001u));
        }
    }
    ZpWindows* windows = nullptr;
    ZpControl* main = nullptr;
    const std::vector<ZpDialogKey>* keys = nullptr;
    int32_t waits = 0;
};

} // namespace

TEST(ZpDialogsWin32, DialogsAnsweredByWindowMessages)
{
    // The text entry remembers its placement: in a folder of the test's own.
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "zp_dialogs_win32";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ZpSetWindowStateFolder(ZpString::FromUTF8(folder.string()));
    ZpSetWindows(nullptr);
    // The style of the headless run: the same layout and tab ring.
    auto* windows = new ZpWindows(ZpNewDefaultPackStyle(), nullptr);
    ZpSetWindows(windows);
    {
        auto main = std::make_unique<ZpControl>(nullptr, ZpString("main"));
        main->SetSize(300, 200);
        main->SetFlag(ZpControl::kAutoSaveState, false);
        main->CreateWindow(nullptr, true);
        main->ShowWindowTree();
        Answerer answerer;
        answerer.windows = windows;
        answerer.main = main.get();
        main->GetNotifyEvent().Connect(&answerer, &Answerer::OnNotify);
        std::vector<std::vector<ZpDialogKey>> held;
        const std::string trace = ZpRunDialogScript(main.get(), [&](const std::vector<ZpDialogKey>& keys) {
            held.push_back(keys);
            answerer.keys = &held.back();
            main->PostNotify();
            windows->WakeUp();
        });
        std::ifstream expected(std::string(std::getenv("ZP_TEST_DATA")) + "/dialogs/dialog_script.trace");
        std::stringstream text;
        text << expected.rdbuf();
        EXPECT_EQ(trace, text.str());
        EXPECT_EQ(windows->GetWindowCount(), 1);
    }
    ZpSetWindows(nullptr);
    delete windows;
    ZpSetWindowStateFolder(ZpString());
    std::filesystem::remove_all(folder);
}
