// The online exchange under its progress window on the Windows window system, against the
// trickling mode of the loopback exchange server that the Wine suite's fixture runs: while the
// exchange waits for the server's bytes, the GUI thread keeps dispatching the main window's timer.

#include "gui/lists/dialogs/zp_progress_window.h"
#include "gui/window/zp_control.h"
#include "gui/window/zp_windows.h"
#include "plugin/editor/presets/zp_preset_window.h"
#include "zp_preset_test_support.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#undef CreateWindow

namespace {

// Counts the firings of its timer: each one is the GUI thread dispatching its messages.
class Watchdog : public ZpControl
{
public:
    explicit Watchdog(ZpControl* parent)
        : ZpControl(parent, ZpString("watchdog"))
    {
    }
    void OnTimer() override { ++mFired; }
    int32_t mFired = 0;
};

class ExchangeWindowWin32 : public ZpPresetFolderFixture
{
protected:
    void SetUp() override
    {
        const char* file = std::getenv("ZP_PRESET_EXCHANGE_PORT");
        if (file == nullptr)
            GTEST_SKIP() << "no loopback exchange server";
        FILE* ports = fopen(file, "r");
        ASSERT_NE(ports, nullptr) << file;
        const bool read = fscanf(ports, "%d", &mPort) == 1;
        fclose(ports);
        ASSERT_TRUE(read) << file;
        ZpPresetFolderFixture::SetUp();
        ZpSetWindows(nullptr);
        mWindows = new ZpWindows(nullptr, nullptr);
        ZpSetWindows(mWindows);
        mMain = std::make_unique<ZpControl>(nullptr, ZpString("main"));
        mMain->SetSize(300, 200);
        mMain->SetFlag(ZpControl::kAutoSaveState, false);
        mMain->SetFlag(ZpControl::kMoveToScreenCenter, false);
        mMain->CreateWindow(nullptr, true);
        mMain->ShowWindowTree();
        mWatchdog = new Watchdog(mMain.get());
        mWatchdog->SetTimer(50);
    }
    void TearDown() override
    {
        if (mWindows == nullptr)
            return;
        mMain.reset();
        ZpSetWindows(nullptr);
        delete mWindows;
        ZpPresetFolderFixture::TearDown();
    }

    int mPort = 0;
    ZpWindows* mWindows = nullptr;
    std::unique_ptr<ZpControl> mMain;
    Watchdog* mWatchdog = nullptr;
};

} // namespace

TEST_F(ExchangeWindowWin32, TheMainWindowsTimerKeepsFiringWhileTheExchangeWaits)
{
    const std::string local = "<Testpresets><preset name=\"Keep\" ExchangeIndex=\"0\"/></Testpresets>";
    WriteFile(mPath, local);
    ZpPresetExchangeSettings settings;
    settings.mEnabled = true;
    settings.mTimeoutMs = 1000;
    settings.mDeadlineMs = 2000;
    const std::string address = "http://127.0.0.1:" + std::to_string(mPort) + "/trickle/zponlinepresetexchange.php";
    const int32_t before = mWatchdog->mFired;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(ZpRunPresetExchange(mPath, "Testpresets", "Test", ZpString::FromUTF8(address), settings, false,
                                     mMain.get()),
                 ZpException);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(1900));
    EXPECT_LT(took, std::chrono::milliseconds(4000));
    // 2 s of a 50 ms timer; the system may merge late firings, but never stops them all.
    EXPECT_GE(mWatchdog->mFired - before, 10) << "the GUI thread's timer stood still";
    EXPECT_NE(ReadFile(mPath).find("name=\"Keep\""), std::string::npos)
        << "the presets stay";
}
