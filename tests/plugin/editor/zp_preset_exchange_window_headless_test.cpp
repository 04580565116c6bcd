// The online exchange under its progress window on the headless window system, against the slow
// modes of the loopback exchange server: the GUI thread keeps running its message loop while the
// exchange runs (a watchdog timer in the main window keeps firing), and the window's Cancel ends a
// stalled exchange within a second.

#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/dialogs/zp_dialogs_fixture.h"
#include "gui/lists/dialogs/zp_progress_window.h"
#include "gui/controls/zp_statics.h"
#include "io/zp_http_stream.h"
#include "plugin/editor/presets/zp_preset_window.h"
#include "plugin/editor/zp_editor_prompts.h"
#include "plugin/editor/zp_settings_window.h"
#include "zp_preset_test_support.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Counts the firings of its timer: each one is the GUI thread running its message loop.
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

class ExchangeWindow : public ZpDialogsTest
{
protected:
    static void SetUpTestSuite()
    {
        if (std::system("python3 -c 'import zlib' >/dev/null 2>&1") != 0)
            return;
        const char* data = std::getenv("ZP_TEST_DATA");
        const std::string script =
            std::string(data != nullptr ? data : "tests/data") + "/plugin/editor/preset_exchange_server.py";
        sServer = popen(("python3 '" + script + "'").c_str(), "r");
        if (sServer == nullptr || fscanf(sServer, "%d", &sPort) != 1)
            sPort = 0;
    }
    static void TearDownTestSuite()
    {
        if (sServer == nullptr)
            return;
        try
        {
            ZpHTTPStream http;
            http.PrepareGet("127.0.0.1", "/quit", nullptr, uint16_t(sPort));
            http.SendRequest(0);
        }
        catch (const ZpException&)
        {
        }
        pclose(sServer);
        sServer = nullptr;
    }
    void SetUp() override
    {
        if (sPort == 0)
            GTEST_SKIP() << "python3 not available for the loopback server";
        ZpDialogsTest::SetUp();
        mStore.SetUp();
        mWatchdog = new Watchdog(main.get());
        mWatchdog->SetTimer(50);
        mSettings.mEnabled = true;
        // Every wait of the GUI thread's loops moves the window system's clock on.
        ws->SetIdleHandler([this] {
            ws->AdvanceClock(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (mStep)
                mStep();
            return true;
        });
    }
    void TearDown() override
    {
        if (sPort == 0)
            return;
        mStore.TearDown();
        ZpDialogsTest::TearDown();
    }
    ZpPresetExchangeResult Exchange(const char* mode)
    {
        const std::string address =
            "http://127.0.0.1:" + std::to_string(sPort) + "/" + mode + "/zponlinepresetexchange.php";
        return ZpRunPresetExchange(mStore.Path(), "Testpresets", "Test", ZpString::FromUTF8(address), mSettings, false,
                                   main.get());
    }
    ZpProgressWindow* Progress() const
    {
        for (ZpControl* owned : main->GetOwnedWindows())
            if (auto* window = dynamic_cast<ZpProgressWindow*>(owned))
                return window;
        return nullptr;
    }

    // The store's folder and file, as the other preset tests have them.
    struct Store : ZpPresetFolderFixture
    {
        void TestBody() override {}
        void SetUp() override { ZpPresetFolderFixture::SetUp(); }
        void TearDown() override { ZpPresetFolderFixture::TearDown(); }
        const ZpString& Path() const { return mPath; }
        using ZpPresetFolderFixture::ReadFile;
        using ZpPresetFolderFixture::WriteFile;
    } mStore;
    Watchdog* mWatchdog = nullptr;
    ZpPresetExchangeSettings mSettings;
    std::function<void()> mStep;
    static FILE* sServer;
    static int sPort;
};

FILE* ExchangeWindow::sServer = nullptr;
int ExchangeWindow::sPort = 0;

} // namespace

TEST_F(ExchangeWindow, TheWindowsTimersKeepFiringWhileATricklingServerAnswers)
{
    mSettings.mTimeoutMs = 1000;
    mSettings.mDeadlineMs = 2000;
    const std::string local = "<Testpresets><preset name=\"Keep\" ExchangeIndex=\"0\"/></Testpresets>";
    mStore.WriteFile(mStore.Path(), local);
    std::string shown;
    mStep = [&] {
        if (ZpProgressWindow* window = Progress())
            shown = window->GetLine(0)->GetContent()->mText.ToUTF8String();
    };
    const auto start = Clock::now();
    const int32_t before = mWatchdog->mFired;
    try
    {
        Exchange("trickle");
        ADD_FAILURE() << "no error";
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8String(), "Could not access the preset exchange server.");
    }
    const auto took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(1900)) << "the deadline, not sooner";
    EXPECT_LT(took, std::chrono::milliseconds(3500));
    // 2 s of the loop's 10 ms steps: dozens of 50 ms firings.
    EXPECT_GE(mWatchdog->mFired - before, 10) << "the GUI thread's timers stood still";
    EXPECT_EQ(shown, "Performing online preset exchange");
    EXPECT_EQ(Progress(), nullptr) << "the progress window is gone";
}

TEST_F(ExchangeWindow, CancelInTheProgressWindowEndsAStalledExchangeWithinASecond)
{
    mSettings.mTimeoutMs = 30000;
    mSettings.mDeadlineMs = 60000;
    const std::string local = "<Testpresets><preset name=\"Mine\"/></Testpresets>";
    mStore.WriteFile(mStore.Path(), local);
    const auto start = Clock::now();
    Clock::time_point confirmed{};
    bool clicked = false;
    mStep = [&] {
        if (auto* box = dynamic_cast<ZpMessageDialogWindow*>(ws->GetActiveWindow()))
        {
            // "Are you sure you want to cancel the operation?": Yes.
            ClickOn(box->GetButton(0));
            confirmed = Clock::now();
            return;
        }
        ZpProgressWindow* window = Progress();
        if (!clicked && window != nullptr && Clock::now() - start > std::chrono::milliseconds(500))
        {
            clicked = true;
            ClickOn(window->GetCancelButton());
        }
    };
    const ZpPresetExchangeResult result = Exchange("stall");
    const auto end = Clock::now();
    EXPECT_EQ(result.mKind, ZpPresetExchangeResult::Kind::kCancelled);
    ASSERT_NE(confirmed, Clock::time_point{}) << "the question was never asked";
    EXPECT_LT(end - confirmed, std::chrono::seconds(1));
    EXPECT_EQ(mStore.ReadFile(mStore.Path()), local) << "a cancelled exchange saves nothing";
}

// "Check for updates" against a server that answers slowly: the main window's timer keeps firing
// while the answer comes, and the answer is the one the server gave.
TEST_F(ExchangeWindow, TheUpdateCheckRunsOffTheGuiThread)
{
    struct Told : ZpEditorPrompts
    {
        bool Ask(const ZpString& question, ZpControl*, bool) override
        {
            asked = question.ToUTF8String();
            return false;
        }
        std::string asked;
    } prompts;
    ZpSetEditorPrompts(&prompts);
    const ZpMakerSite saved = ZpGetMakerSite();
    ZpMakerSite site = saved;
    site.mHost = "127.0.0.1";
    site.mPort = uint16_t(sPort);
    ZpSetMakerSite(site);
    const int32_t before = mWatchdog->mFired;
    ZpRunUpdateCheck("ZpEqualizer", main.get());
    ZpSetMakerSite(saved);
    ZpSetEditorPrompts(nullptr);
    EXPECT_GE(mWatchdog->mFired - before, 10) << "the GUI thread's timers stood still";
    EXPECT_EQ(prompts.asked, "There is a newer version 9.99 available. Would you like to proceed to the download page?");
}
