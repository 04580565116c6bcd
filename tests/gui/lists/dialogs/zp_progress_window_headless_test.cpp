#include "gui/lists/dialogs/zp_progress_window.h"

#include "core/zp_exception.h"
#include "gui/controls/zp_progress_bar.h"
#include "gui/controls/zp_statics.h"
#include "zp_dialogs_fixture.h"

#include <string>

namespace {

// The window's clocks: the headless clock for the throttle, a settable one for the statistics.
ZpWindowSystemHeadless* gClockSource = nullptr;
int64_t gSeconds = 1000;
uint32_t TestMilliseconds()
{
    return gClockSource->GetClock();
}
int64_t TestSeconds()
{
    return gSeconds;
}

class ZpProgressWindowTest : public ZpDialogsTest
{
protected:
    void SetUp() override
    {
        ZpDialogsTest::SetUp();
        gClockSource = ws;
        gSeconds = 1000;
        ZpProgressWindow::SetClocks(&TestMilliseconds, &TestSeconds);
    }
    void TearDown() override
    {
        ZpProgressWindow::SetClocks(nullptr, nullptr);
        ZpDialogsTest::TearDown();
    }
    static std::string Statistics(ZpProgressWindow& window)
    {
        return window.GetStatisticText()->GetContent()->mText.ToUTF8String();
    }
};

ZpString S(const char* text)
{
    return ZpString(text);
}

} // namespace

TEST_F(ZpProgressWindowTest, RepaintsAndPumpsAtMostEvery100Milliseconds)
{
    ZpProgressWindowScope window(ZpContent(S("Working")), main.get(), 0.0, 1000.0, 0.0, false, 1);
    ws->AdvanceClock(500);
    Pump();
    // A message that only a pump delivers: the count of pumps that reached it is the count of
    // forced repaints.
    int32_t pumped = 0;
    const int32_t paintsBefore = ws->GetPaintCount();
    for (int32_t i = 1; i <= 50; ++i)
    {
        ws->AdvanceClock(10);
        ws->InjectKey(main.get(), ZpSystemEvent::kKeyUp, 'A');
        const int32_t pending = ws->GetPendingMessageCount();
        window->SetProgress(i, 0);
        if (ws->GetPendingMessageCount() < pending)
            ++pumped;
    }
    // 500 ms of progress calls every 10 ms: one repaint per 100 ms.
    EXPECT_EQ(pumped, 5);
    EXPECT_LE(ws->GetPaintCount() - paintsBefore, 5);
    // The same value again does nothing at all, even when the clock allows a repaint.
    ws->AdvanceClock(200);
    ws->InjectKey(main.get(), ZpSystemEvent::kKeyUp, 'A');
    const int32_t pending = ws->GetPendingMessageCount();
    window->SetProgress(50, 0);
    EXPECT_EQ(ws->GetPendingMessageCount(), pending);
}

TEST_F(ZpProgressWindowTest, NestedBarsClampResetAndCountStatistics)
{
    ZpProgressWindowScope window(ZpContent(S("Working")), main.get(), 0.0, 10.0, 0.0, true, 2);
    window->SetBarCount(0);
    EXPECT_EQ(window->GetBarCount(), 1);
    window->SetBarCount(7);
    EXPECT_EQ(window->GetBarCount(), 4);
    EXPECT_TRUE(window->GetBar(3)->IsVisible());
    window->SetBarCount(2);
    EXPECT_FALSE(window->GetBar(2)->IsVisible());

    window->SetProgress(5.0, 1);
    window->SetProgress(3.0, 0);
    EXPECT_DOUBLE_EQ(window->GetStepValue(1), 0.0) << "advancing the outer bar resets the inner one";
    window->SetProgress(5.0, 1);
    // The outer bar shows its step plus the inner bar's fraction: (3 + 0.5) / 10.
    EXPECT_DOUBLE_EQ(window->GetBar(0)->GetValue(), 0.35);
    window->SetProgress(25.0, 1);
    EXPECT_DOUBLE_EQ(window->GetStepValue(1), 10.0) << "clamped";

    // Half done after 60 seconds.
    window->SetProgress(0.0, 0);
    EXPECT_EQ(Statistics(*window.Get()), "Elapsed: 0:00:00\nEstimated: \nRemaining: ");
    gSeconds += 60;
    window->SetProgress(5.0, 0);
    EXPECT_EQ(Statistics(*window.Get()), "Elapsed: 0:01:00\nEstimated: 0:02:00\nRemaining: 0:01:00");
    // Setting the minimum again restarts the clock even though the value is unchanged.
    window->SetProgress(0.0, 0);
    gSeconds += 10;
    window->SetProgress(0.0, 0);
    window->UpdateStatistics();
    EXPECT_EQ(Statistics(*window.Get()), "Elapsed: 0:00:00\nEstimated: \nRemaining: ");
    EXPECT_EQ(ZpProgressWindow::FormatDuration(3725).ToUTF8String(), "1:02:05");
    EXPECT_EQ(ZpProgressWindow::FormatDuration(90000).ToUTF8String(), "25:00:00");
}

TEST_F(ZpProgressWindowTest, SetBarTakesRangeAndLine)
{
    ZpProgressWindowScope window(ZpContent(S("Working")), main.get(), 0.0, 1.0, 0.0, false, 2);
    window->SetBar(ZpContent(S("Downloading")), 0.0, 200.0, 250.0, 1);
    EXPECT_DOUBLE_EQ(window->GetStepValue(1), 200.0);
    EXPECT_DOUBLE_EQ(window->GetBar(1)->GetMaximum(), 200.0);
    EXPECT_EQ(window->GetLine(1)->GetContent()->mText.ToUTF8String(), "Downloading");
    // An empty range shows a full bar.
    window->SetBar(ZpContent(S("Nothing")), 5.0, 5.0, 5.0, 1);
    EXPECT_DOUBLE_EQ(window->GetBar(1)->GetValue(), 1.0);
}

// Cancel asks first: No changes nothing, Yes makes the next progress call throw. The window
// closes on the exception's way out.
TEST_F(ZpProgressWindowTest, CancelAnsweredNoThenYesThrowsAndTheWindowCloses)
{
    int32_t windowsDuring = 0;
    std::string message;
    try
    {
        ZpProgressWindowScope window(ZpContent(S("Working")), main.get(), 0.0, 100.0, 0.0, true, 1);
        windowsDuring = windows->GetWindowCount();
        EXPECT_FALSE(window->HasFlag(ZpControl::kCloseOnEscape));
        Pump();
        auto answer = [&](bool yes) {
            // The question box is active: Enter answers its default (No), Tab then Enter answers Yes.
            return [this, yes] {
                if (yes)
                    Key(kZpKeyTab);
                Key(kZpKeyReturn);
            };
        };
        Script({answer(false)});
        ClickOn(window->GetCancelButton());
        ws->AdvanceClock(200);
        window->AddProgress(1.0, 0);
        EXPECT_FALSE(window->IsCancelled());
        window->AddProgress(1.0, 0);
        Script({answer(true)});
        ClickOn(window->GetCancelButton());
        ws->AdvanceClock(200);
        window->AddProgress(1.0, 0);
        EXPECT_TRUE(window->IsCancelled());
        window->AddProgress(1.0, 0);
        ADD_FAILURE() << "no cancel exception";
    }
    catch (const ZpException& e)
    {
        message = e.GetMessage().ToUTF8String();
    }
    EXPECT_EQ(message, "Processing has been cancelled.");
    EXPECT_EQ(windowsDuring, 2);
    EXPECT_EQ(windows->GetWindowCount(), 1);
}

// While the window is up the owner takes no input, so the operation cannot be started again from
// the messages its own progress calls pump.
TEST_F(ZpProgressWindowTest, BlocksInputToItsOwnerWhileShown)
{
    auto* button = new ZpButton(main.get(), S("start"), ZpContent(S("Start")));
    button->SetPosition(10, 10);
    button->SetSize(80, 24);
    // Clicks reach the main window also while another window is active.
    main->SetFlag(ZpControl::kPassInactiveMouse, true);
    main->RelayoutWindow();
    Pump();
    struct Counter : ZpEventTarget
    {
        void OnClick(const ZpOnClickParams&) { ++count; }
        int32_t count = 0;
    } counter;
    button->GetButtonClickEvent().Connect(&counter, &Counter::OnClick);
    {
        ZpProgressWindowScope window(ZpContent(S("Working")), main.get(), 0.0, 100.0, 0.0, false, 1);
        EXPECT_FALSE(main->IsInputAllowed());
        ClickOn(button);
        ws->InjectKey(main.get(), ZpSystemEvent::kKeyDown, ' ', 0, u' ');
        ws->InjectKey(main.get(), ZpSystemEvent::kKeyUp, ' ');
        ws->AdvanceClock(200);
        window->SetProgress(50.0, 0);
        Pump();
        EXPECT_EQ(counter.count, 0);
        EXPECT_EQ(ws->GetActiveWindow(), window.Get()) << "activating the owner activates the progress window";
    }
    EXPECT_TRUE(main->IsInputAllowed());
    ClickOn(button);
    Pump();
    EXPECT_EQ(counter.count, 1);
}
