/*
 * Drives push, toggle, radio, default and repeating buttons with injected mouse and key input, and
 * checks their state and the order of the events they send. Most tests build a window, make it
 * ready, inject input and pump messages before looking at the result. Repeating buttons are timed
 * by a clock that the tests advance by hand, so the expected click times are exact. The question
 * dialog is checked as a whole, by comparing its collected trace with a stored one.
 */
#include "gui/controls/zp_buttons.h"

#include "io/zp_xml_item.h"
#include "zp_controls_fixture.h"
#include "zp_question_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Logs "click NAME" and "notify NAME".
struct Log : ZpEventTarget
{
    // Both handlers append to the same list, so a test can check the order between click and
    // notify events as well as their number.
    void OnClick(const ZpOnClickParams& p) { lines.push_back("click " + Name(p.sender)); }
    void OnNotify(const ZpOnNotifyParams& p) { lines.push_back("notify " + Name(p.sender)); }
    // The cast is unchecked, so the log may be connected to controls only; Watch takes nothing but
    // buttons.
    static std::string Name(ZpObject* sender) { return static_cast<ZpControl*>(sender)->GetName().ToUTF8String(); }
    void Watch(ZpButton* button)
    {
        button->GetButtonClickEvent().Connect(this, &Log::OnClick);
        button->GetNotifyEvent().Connect(this, &Log::OnNotify);
    }
    std::vector<std::string> lines;
};

// The button covers y 10 to 30 and 40 pixels from x, so with x = 10 a click at (20, 20) lands
// inside it. The name doubles as the caption.
ZpButton* NewButton(ZpControl* parent, const char* name, int32_t x)
{
    auto* button = new ZpButton(parent, ZpString(name), ZpContent(ZpString(name)));
    button->SetPosition(x, 10);
    button->SetSize(40, 20);
    return button;
}

using ZpButtonTest = ZpControlsTest;

} // namespace

TEST_F(ZpButtonTest, SwitchableButtonClickedTwiceNotifiesTwiceAndEndsWhereItStarted)
{
    ZpControl* window = MakeWindow(200, 100);
    ZpButton* toggle = NewButton(window, "toggle", 10);
    toggle->SetSwitchable(true);
    Log log;
    log.Watch(toggle);
    Ready(window);
    Click(window, 20, 20);
    EXPECT_TRUE(toggle->IsSwitched());
    EXPECT_NE(toggle->GetVisualState() & ZpControl::kStateClicked, 0) << "a switched button shows pressed";
    Click(window, 20, 20);
    EXPECT_FALSE(toggle->IsSwitched());
    // Each click sends the notification of the changed state first and the click event after it.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"notify toggle", "click toggle", "notify toggle", "click toggle"}));
}

TEST_F(ZpButtonTest, RadioGroupSelectsOneAndOnlyAnUnswitchableButtonSwitchesOff)
{
    ZpControl* window = MakeWindow(200, 100);
    int32_t group = 1;
    ZpButton* buttons[3];
    for (int32_t i = 0; i < 3; ++i)
    {
        // Steps of 50 leave a gap of 10 between the 40 pixel wide buttons, so the clicks at (20,
        // 20) reach only button 0.
        buttons[i] = NewButton(window, "radio", 10 + 50 * i);
        buttons[i]->SetSwitchedValue(i);
        // The first button starts the ring and the others join through it. All share the one group
        // variable, which holds the switched value of the selected button.
        buttons[i]->JoinGroup(&group, i == 0 ? nullptr : buttons[0]);
    }
    Ready(window);
    // The variable was 1 from the start, so the button with value 1 shows as selected without any
    // click.
    EXPECT_TRUE(buttons[1]->IsSwitched());
    Click(window, 20, 20);
    EXPECT_EQ(group, 0);
    EXPECT_TRUE(buttons[0]->IsSwitched());
    EXPECT_FALSE(buttons[1]->IsSwitched());
    Click(window, 20, 20);
    EXPECT_EQ(group, 0) << "a selected button stays selected";
    buttons[0]->SetUnswitchable(true);
    Click(window, 20, 20);
    EXPECT_EQ(group, -1) << "the unswitched value";
    // A button leaving the ring keeps the others joined.
    delete buttons[1];
    // Button 1 was made between the other two. Selecting 2 and then 0 through the variable shows
    // that both still write to it after the deletion.
    buttons[2]->SetSwitched(true);
    EXPECT_EQ(group, 2);
    buttons[0]->SetSwitched(true);
    EXPECT_EQ(group, 0);
}

// Enter, Escape and clicks answer the dialog; the trace is the one the Win32 run must give.
TEST_F(ZpButtonTest, QuestionDialogAnsweredByScriptedKeysAndClicks)
{
    ZpControl* main = MakeWindow(300, 200);
    ZpQuestionDialog dialog("question");
    for (const std::vector<ZpQuestionInput>& answer : ZpQuestionAnswers())
    {
        // Each round starts with the focus on the same control, so the keys of one answer do not
        // depend on where the previous one left it.
        dialog.field->SetFocus();
        // The script is set before Ask so that the input is ready when the dialog opens.
        Script({[&] {
            for (const ZpQuestionInput& input : answer)
            {
                // Key events are told from mouse events by number, which relies on the mouse types
                // coming before kKeyDown in ZpSystemEvent.
                if (input.type >= ZpSystemEvent::kKeyDown)
                    ws->InjectKey(dialog.window.get(), input.type, input.key);
                else
                    ws->InjectMouse(dialog.window.get(), input.type, input.x, input.y);
            }
        }});
        dialog.Ask(main);
        Pump();
    }
    std::ifstream expected(std::string(std::getenv("ZP_TEST_DATA")) + "/controls/question_dialog.trace");
    std::stringstream text;
    text << expected.rdbuf();
    // The trace gathers all the rounds, so one comparison at the end covers every answer and their
    // order.
    EXPECT_EQ(dialog.trace, text.str());
}

TEST_F(ZpButtonTest, DefaultButtonClicksOnlyOnTheReleaseOfAPressItSaw)
{
    ZpControl* window = MakeWindow(200, 100);
    auto* field = new ZpControl(window, ZpString("field"));
    field->SetPosition(0, 50);
    field->SetSize(100, 20);
    ZpButton* ok = NewButton(window, "ok", 10);
    ok->SetDefault();
    EXPECT_EQ(ok->GetFont(), 1) << "bold";
    Ready(window);
    Log log;
    log.Watch(ok);
    field->SetFocus();
    // A release without a press must do nothing, as when Enter went down in another window.
    ws->InjectKey(window, ZpSystemEvent::kKeyUp, kZpKeyReturn);
    Pump();
    EXPECT_TRUE(log.lines.empty());
    ws->InjectKey(window, ZpSystemEvent::kKeyDown, kZpKeyReturn);
    Pump();
    // The focus is on the field, yet Enter reaches the default button and shows it pressed.
    EXPECT_TRUE(ok->IsPressedByKey());
    EXPECT_NE(ok->GetVisualState() & ZpControl::kStateClicked, 0);
    EXPECT_TRUE(log.lines.empty()) << "a button clicks on the release";
    ws->InjectKey(window, ZpSystemEvent::kKeyUp, kZpKeyReturn);
    Pump();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"click ok"}));
    // The same for the focused button itself.
    ok->SetFocus();
    ws->InjectKey(window, ZpSystemEvent::kKeyUp, kZpKeyReturn);
    Pump();
    // Still the one click from before: having the focus does not let a lone release through
    // either.
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(ZpButtonTest, RepeaterClicksAtTheShrinkingIntervalsWhileHeld)
{
    ZpControl* window = MakeWindow(200, 100);
    auto* repeater = new ZpRepeaterButton(window, ZpString("repeat"), ZpContent(ZpString("+")));
    repeater->SetPosition(10, 10);
    repeater->SetSize(40, 20);
    ZpClickCounter counter;
    int32_t& clicks = counter.count;
    repeater->GetButtonClickEvent().Connect(&counter, &ZpClickCounter::OnClick);
    Ready(window);
    ws->InjectMouse(window, ZpSystemEvent::kLeftDown, 20, 20);
    Pump();
    std::vector<int32_t> times;
    for (int32_t ms = 0; ms <= 1000; ++ms)
    {
        // Records the time of each click not yet seen, before the clock moves on. The press itself
        // clicks, which gives the 0 at the front.
        for (; clicks > int32_t(times.size());)
            times.push_back(ms);
        ws->AdvanceClock(1);
        Pump();
    }
    // The gaps are 200, 180, 162, 145, 130, 117. The next is 105, which would fall at 1039, after
    // the loop ends. Taking the smaller size keeps the range valid if fewer clicks came.
    EXPECT_EQ(std::vector<int32_t>(times.begin(), times.begin() + std::min<size_t>(times.size(), 7)),
              (std::vector<int32_t>{0, 200, 380, 542, 687, 817, 934}));
    ws->InjectMouse(window, ZpSystemEvent::kLeftUp, 20, 20);
    Pump();
    const int32_t held = clicks;
    // 500 ms is far longer than the interval reached by now, so a timer left running would show as
    // further clicks.
    ws->AdvanceClock(500);
    Pump();
    EXPECT_EQ(clicks, held) << "the release stops the repeat and does not click";
    EXPECT_EQ(ws->GetTimerInterval(repeater), 0);
}

TEST_F(ZpButtonTest, RepeaterIntervalsShrinkToTheMinimum)
{
    ZpControl* window = MakeWindow(200, 100);
    auto* repeater = new ZpRepeaterButton(window, ZpString("repeat"));
    repeater->SetSize(40, 20);
    Ready(window);
    ws->InjectMouse(window, ZpSystemEvent::kLeftDown, 5, 5);
    Pump();
    std::vector<int32_t> gaps;
    // OnTimer is called directly, so no clock is needed; the interval is read before each tick
    // shortens it.
    for (int32_t i = 0; i < 18; ++i)
    {
        gaps.push_back(repeater->GetCurrentInterval());
        repeater->OnTimer();
    }
    // Each interval is nine tenths of the last, cut to whole milliseconds: 162 gives 145.8, so
    // 145. After 43 comes 38, which is raised to the minimum of 40 and stays there.
    EXPECT_EQ(gaps, (std::vector<int32_t>{200, 180, 162, 145, 130, 117, 105, 94, 84, 75, 67, 60, 54, 48, 43, 40, 40,
                                          40}));
}


// A second press source while one holds the button neither clicks nor restarts the repeat; the
// repeat ends with the last release.
TEST_F(ZpButtonTest, RepeaterHeldByMouseAndKeyRepeatsUntilBothAreReleased)
{
    ZpControl* window = MakeWindow(200, 100);
    auto* repeater = new ZpRepeaterButton(window, ZpString("repeat"));
    repeater->SetSize(40, 20);
    ZpClickCounter counter;
    repeater->GetButtonClickEvent().Connect(&counter, &ZpClickCounter::OnClick);
    Ready(window);
    ws->InjectMouse(window, ZpSystemEvent::kLeftDown, 5, 5);
    Pump();
    ws->AdvanceClock(100);
    // Enter goes to the focused control, so the repeater needs the focus to be held by the key
    // too.
    repeater->SetFocus();
    ws->InjectKey(window, ZpSystemEvent::kKeyDown, kZpKeyReturn);
    Pump();
    EXPECT_EQ(counter.count, 1);
    ws->InjectMouse(window, ZpSystemEvent::kLeftUp, 5, 5);
    Pump();
    ws->AdvanceClock(100);
    Pump();
    // Had the key press at 100 ms restarted the repeat, this tick would not come before 300 ms.
    EXPECT_EQ(counter.count, 2) << "still held by the key: the tick at 200 ms";
    ws->InjectKey(window, ZpSystemEvent::kKeyUp, kZpKeyReturn);
    Pump();
    // The next interval would be 180 ms, so 400 ms without a click proves that the repeat has
    // ended.
    ws->AdvanceClock(400);
    Pump();
    EXPECT_EQ(counter.count, 2);
}
