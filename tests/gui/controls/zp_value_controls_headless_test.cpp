/*
 * Drives trackers, knobs, switchers and a progress bar through a headless window system and checks
 * the numbers, captions, cursors, pointer positions and notification counts that result. A typical
 * test binds a value on its stack to a control, places the control, calls Ready, then injects
 * input; the Mouse and Key helpers pump the event queue before returning, so an expectation sees
 * the finished effect. Text entry and choice menus go to the scripted Hooks, whose static state is
 * reset before each test. Place connects a control to the fixture's log, so log.count is the sum
 * over the controls placed that way. The last test compares a whole scripted run with a trace file
 * that the Win32 test reads too.
 */
#include "gui/controls/zp_value_controls.h"

#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_progress_bar.h"
#include "gui/controls/zp_standard_controls.h"
#include "gui/window/layouts/zp_xml_loader.h"
#include "gui/window/values/zp_value.h"
#include "gui/window/values/zp_value_enum.h"
#include "io/zp_xml_item.h"
#include "zp_controls_fixture.h"
#include "zp_value_trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The two counters are separate so that a test can show one kind of event arriving without the
// other, as the LoadState test does.
struct NotifyLog : ZpEventTarget
{
    void OnNotify(const ZpOnNotifyParams&) { ++count; }
    void OnLoaded(const ZpOnNotifyParams&) { ++loaded; }
    int32_t count = 0;
    int32_t loaded = 0;
};

// The dialogs of the later layer, scripted.
struct Hooks
{
    // Enter and Menu are installed by address and get no object of their own, so what they record
    // and what they answer has to be static.
    static inline std::vector<std::string> prompts;
    static inline std::vector<std::string> texts;
    static inline std::string answer;
    static inline bool ok = true;
    static inline std::vector<std::string> menu;
    static inline int32_t menuCalls = 0;
    static inline int32_t choice = -1;

    // Keeps the prompt and the text offered, then overwrites the text even when ok is false. A
    // cancelled entry thus still hands back a changed text, and the control has to ignore it.
    static bool Enter(ZpControl&, const ZpContent& prompt, ZpString& text)
    {
        prompts.push_back(prompt->mText.ToUTF8String());
        texts.push_back(text.ToUTF8String());
        text = ZpString::FromUTF8(answer);
        return ok;
    }
    // Returns the scripted index, with -1 standing for a cancelled menu. The list is replaced on
    // each call while menuCalls adds up, so a test can check both the last menu and whether one
    // opened.
    static int32_t Menu(ZpControl&, const std::vector<ZpContent>& items, int32_t)
    {
        ++menuCalls;
        menu.clear();
        for (const ZpContent& item : items)
            menu.push_back(item->mText.ToUTF8String());
        return choice;
    }
    // Statics outlive a test, so leftovers are cleared here. The answer is not among them: a test
    // that opens the text entry sets it first.
    static void Install()
    {
        prompts.clear();
        texts.clear();
        menu.clear();
        menuCalls = 0;
        choice = -1;
        ok = true;
        ZpSetValueTextEntryHook(&Enter);
        ZpSetChoicesMenuHook(&Menu);
    }
};

class ZpValueControlsTest : public ZpControlsTest
{
protected:
    void SetUp() override
    {
        ZpControlsTest::SetUp();
        Hooks::Install();
        window = MakeWindow(300, 200);
    }
    void TearDown() override
    {
        // The hooks are process-wide, so they are taken out before the base fixture ends and
        // cannot act in a later test.
        ZpSetValueTextEntryHook(nullptr);
        ZpSetChoicesMenuHook(nullptr);
        ZpControlsTest::TearDown();
    }
    // Coordinates are the window's. A control placed at (10, 10) sees the window point (30, 30) as
    // its local (20, 20), which is the conversion behind the numbers in the tests.
    template <class T>
    T* Place(T* control, int32_t x, int32_t y, int32_t width, int32_t height)
    {
        control->SetPosition(x, y);
        control->SetSize(width, height);
        control->GetNotifyEvent().Connect(&log, &NotifyLog::OnNotify);
        return control;
    }
    // The position is in window coordinates, and 120 wheel units make one notch. Pumping at once
    // delivers the notifications before the caller looks at the log.
    void Mouse(int32_t type, int32_t x, int32_t y, uint8_t modifiers = 0, int32_t wheel = 0)
    {
        ws->InjectMouse(window, type, x, y, modifiers, wheel);
        Pump();
    }
    // Press and release are both queued before the pump and carry the same modifiers, so a key
    // with Alt is seen with Alt throughout.
    void Key(uint32_t key, uint8_t modifiers = 0)
    {
        ws->InjectKey(window, ZpSystemEvent::kKeyDown, int32_t(key), modifiers);
        ws->InjectKey(window, ZpSystemEvent::kKeyUp, int32_t(key), modifiers);
        Pump();
    }
    ZpPoint Pointer() { return ws->GetCursorPosInWindow(window); }
    static std::string Caption(ZpControlContent& control) { return control.GetContent()->mText.ToUTF8String(); }

    ZpControl* window = nullptr;
    NotifyLog log;
};

constexpr uint32_t kEnd = 0x23;
constexpr uint32_t kHome = 0x24;

} // namespace

TEST_F(ZpValueControlsTest, KnobDragAddsFourStepsPerPixelAndHoldsThePointerAtItsAnchor)
{
    // A real value: integer forms move one step whatever the count.
    ZpValueDouble value(ZpValueRef<double>::Own(500), 0, 1000);
    // With a step of 1 a change of the number equals the count of steps, which the sums below rely
    // on.
    ASSERT_EQ(value.GetStep(), 1.0);
    auto* knob = Place(new ZpRotator(window, ZpString("knob"), &value), 10, 10, 40, 52);
    Ready(window);
    EXPECT_EQ(Caption(*knob), value.GetDisplayText().ToUTF8String());
    Mouse(ZpSystemEvent::kLeftDown, 30, 30);
    EXPECT_TRUE(knob->IsDragging());
    EXPECT_EQ(knob->GetCursor(20, 20), 13) << "no visible pointer while dragging";
    Mouse(ZpSystemEvent::kMouseMove, 30, 20);
    EXPECT_EQ(value.GetNumber(), 540) << "10 pixels up, 4 steps each";
    EXPECT_EQ(Pointer().x, 30);
    EXPECT_EQ(Pointer().y, 30) << "the pointer went back to the anchor";
    // Measured from the anchor at y = 30, not from the last injected y = 20: 3 pixels down at one
    // step each give 540 - 3 = 537. The pixel to the right adds nothing.
    Mouse(ZpSystemEvent::kMouseMove, 31, 33, kZpModifierCtrl);
    EXPECT_EQ(value.GetNumber(), 537) << "Ctrl: one step per pixel, downward decreases";
    EXPECT_EQ(Pointer().y, 30);
    Mouse(ZpSystemEvent::kMouseMove, 30, 30);
    EXPECT_EQ(value.GetNumber(), 537) << "the move back to the anchor adds nothing";
    Mouse(ZpSystemEvent::kLeftUp, 30, 30);
    EXPECT_FALSE(knob->IsDragging());
    EXPECT_EQ(Caption(*knob), value.GetDisplayText().ToUTF8String());
    // One notification for each of the two moves that changed the number; the press, the move onto
    // the anchor and the release add none.
    EXPECT_EQ(log.count, 2);

    // One step per wheel notch, none for part of a notch; the right button sets the default.
    Mouse(ZpSystemEvent::kMouseWheel, 30, 30, 0, 240);
    EXPECT_EQ(value.GetNumber(), 539);
    Mouse(ZpSystemEvent::kMouseWheel, 30, 30, 0, 60);
    EXPECT_EQ(value.GetNumber(), 539);
    Mouse(ZpSystemEvent::kRightDown, 30, 30);
    Mouse(ZpSystemEvent::kRightUp, 30, 30);
    EXPECT_EQ(value.GetNumber(), 500);
    EXPECT_EQ(log.count, 4);
}

TEST_F(ZpValueControlsTest, TrackerAbsoluteAndRelativeDrags)
{
    ZpValueDouble value(ZpValueRef<double>::Own(0), 0, 1000);
    // Without a textured style a position maps linearly over the width: local x / 100.
    auto* tracker = Place(new ZpTracker(window, ZpString("tracker"), &value), 10, 10, 101, 16);
    tracker->SetTextButtonShown(false);
    Ready(window);

    // Window x 35 is local x 25, and 25 / 100 of the range 0..1000 is 250.
    Mouse(ZpSystemEvent::kLeftDown, 35, 15);
    EXPECT_EQ(value.GetNumber(), 250);
    EXPECT_TRUE(tracker->IsAbsoluteDragActive());
    EXPECT_EQ(tracker->GetCursor(25, 5), 0);
    // y = 40 lies below the tracker, which ends at y = 26, so this also shows that the drag goes
    // on outside the control.
    Mouse(ZpSystemEvent::kMouseMove, 85, 40);
    EXPECT_EQ(value.GetNumber(), 750) << "the drag follows x only";
    // Local x 390 is far past the last position 100, and the result stops at the maximum.
    Mouse(ZpSystemEvent::kMouseMove, 400, 15);
    EXPECT_EQ(value.GetNumber(), 1000) << "clamped";
    Mouse(ZpSystemEvent::kLeftUp, 60, 15);
    EXPECT_EQ(value.GetNumber(), 500) << "the release sets the last position";
    EXPECT_FALSE(tracker->IsAbsoluteDragActive());

    // Middle button and Ctrl + left: one step per pixel upward, the pointer held.
    Mouse(ZpSystemEvent::kMiddleDown, 50, 15);
    EXPECT_EQ(tracker->GetCursor(40, 5), 13);
    // 10 pixels up give 500 + 10 = 510; the 2 pixels sideways do not count in a relative drag.
    Mouse(ZpSystemEvent::kMouseMove, 52, 5);
    EXPECT_EQ(value.GetNumber(), 510);
    EXPECT_EQ(Pointer().x, 50);
    EXPECT_EQ(Pointer().y, 15);
    Mouse(ZpSystemEvent::kMiddleUp, 50, 15);
    EXPECT_FALSE(tracker->IsRelativeDragActive());
    Mouse(ZpSystemEvent::kLeftDown, 50, 15, kZpModifierCtrl);
    Mouse(ZpSystemEvent::kMouseMove, 50, 18, kZpModifierCtrl);
    // If this release set a position, local x 40 would give 400 instead of 507.
    Mouse(ZpSystemEvent::kLeftUp, 50, 15, kZpModifierCtrl);
    EXPECT_EQ(value.GetNumber(), 507) << "a relative drag sets no position at its release";

    // Four steps per notch; keys one step, Home and End the ends; the right button the default.
    Mouse(ZpSystemEvent::kMouseWheel, 50, 15, 0, -120);
    EXPECT_EQ(value.GetNumber(), 503);
    Mouse(ZpSystemEvent::kMouseWheel, 50, 15, 0, 60);
    EXPECT_EQ(value.GetNumber(), 503);
    Key(kZpKeyRight);
    Key(kZpKeyUp);
    Key(kZpKeyDown);
    EXPECT_EQ(value.GetNumber(), 504);
    Key(kEnd);
    EXPECT_EQ(value.GetNumber(), 1000);
    Key(kHome);
    EXPECT_EQ(value.GetNumber(), 0);
    Mouse(ZpSystemEvent::kRightDown, 50, 15);
    Mouse(ZpSystemEvent::kRightUp, 50, 15);
    EXPECT_EQ(value.GetNumber(), 0) << "the default is the number the value started with";
    // The twelve are three changes while the left button is down, one at its release, two relative
    // moves, one wheel notch, and the Right, Up, Down, End and Home keys.
    EXPECT_EQ(log.count, 12) << "the default click found the default already";

    // A track one pixel wide and a value without range or step: no positions, no change.
    ZpValueDouble fixed(ZpValueRef<double>::Own(5), 5, 5);
    fixed.SetSteps(0, 0);
    tracker->SetValue(&fixed, false);
    tracker->SetSize(1, 16);
    Ready(window);
    Mouse(ZpSystemEvent::kLeftDown, 10, 15);
    Mouse(ZpSystemEvent::kMouseMove, 10, 15);
    Mouse(ZpSystemEvent::kLeftUp, 10, 15);
    Mouse(ZpSystemEvent::kMouseWheel, 10, 15, 0, 120);
    Mouse(ZpSystemEvent::kMiddleDown, 10, 15);
    Mouse(ZpSystemEvent::kMouseMove, 10, 5);
    Mouse(ZpSystemEvent::kMiddleUp, 10, 15);
    EXPECT_EQ(fixed.GetNumber(), 5.0);
    EXPECT_EQ(tracker->ValueFromX(0), 0.0);
    EXPECT_EQ(log.count, 12);
}

TEST_F(ZpValueControlsTest, IntervalTrackerDragsBothLimitsAndKeepsThemInOrder)
{
    ZpValueInt bottom(ZpValueRef<int32_t>::Own(30), 0, 100);
    ZpValueInt top(ZpValueRef<int32_t>::Own(70), 0, 100);
    auto* tracker = Place(new ZpTracker(window, ZpString("interval"), &bottom, false, &top, false), 10, 10, 101, 16);
    tracker->SetTextButtonShown(false);
    Ready(window);
    EXPECT_EQ(Caption(*tracker), "30 .. 70");

    // The right button drags the top limit.
    Mouse(ZpSystemEvent::kRightDown, 90, 15);
    EXPECT_EQ(top.GetNumber(), 80);
    Mouse(ZpSystemEvent::kMouseMove, 100, 15);
    Mouse(ZpSystemEvent::kRightUp, 95, 15);
    EXPECT_EQ(top.GetNumber(), 85);
    EXPECT_EQ(bottom.GetNumber(), 30);
    // Alt sends keys and the wheel to the top limit.
    Key(kZpKeyLeft, kZpModifierAlt);
    EXPECT_EQ(top.GetNumber(), 84);
    // The tracker asks for four steps per notch, but an integer value takes one per call, so 84
    // becomes 85 and not 88.
    Mouse(ZpSystemEvent::kMouseWheel, 50, 15, kZpModifierAlt, 120);
    EXPECT_EQ(top.GetNumber(), 85) << "an integer value moves one step per call";
    // The top moved below the bottom: the next caption exchanges the two.
    Key(kHome, kZpModifierAlt);
    EXPECT_EQ(bottom.GetNumber(), 0);
    EXPECT_EQ(top.GetNumber(), 30);
    EXPECT_EQ(Caption(*tracker), "0 .. 30");
    // Setting the first above the second directly: exchanged at the next repaint.
    bottom.SetNumber(10);
    top.SetNumber(5);
    tracker->Repaint();
    EXPECT_EQ(Caption(*tracker), "5 .. 10");
    // The left button keeps to the bottom limit.
    Mouse(ZpSystemEvent::kLeftDown, 12, 15);
    Mouse(ZpSystemEvent::kLeftUp, 12, 15);
    EXPECT_EQ(bottom.GetNumber(), 2);
    EXPECT_EQ(top.GetNumber(), 10);
}

TEST_F(ZpValueControlsTest, ShiftClickEntersTheValueAsText)
{
    ZpValueInt value(ZpValueRef<int32_t>::Own(40), 0, 100);
    auto* tracker = Place(new ZpTracker(window, ZpString("tracker"), &value), 10, 10, 101, 16);
    auto* knob = Place(new ZpRotator(window, ZpString("knob"), &value), 150, 10, 40, 52);
    Ready(window);
    Hooks::answer = "500";
    // Without Shift this press would set the value to 10, from local x 10. Staying at 40 shows
    // that Shift turns the press into a text entry.
    Mouse(ZpSystemEvent::kLeftDown, 20, 15, kZpModifierShift);
    EXPECT_EQ(value.GetNumber(), 40) << "the press waits for its release";
    Mouse(ZpSystemEvent::kLeftUp, 20, 15, kZpModifierShift);
    ASSERT_EQ(Hooks::texts.size(), 1u);
    EXPECT_EQ(Hooks::prompts[0], "Enter new value");
    EXPECT_EQ(Hooks::texts[0], "40");
    EXPECT_EQ(value.GetNumber(), 100) << "out of range: clamped";
    EXPECT_EQ(Caption(*tracker), "100");
    // A text the value cannot read changes nothing but still notifies; Cancel changes nothing.
    Hooks::answer = "many";
    Mouse(ZpSystemEvent::kLeftDown, 170, 30, kZpModifierShift);
    Mouse(ZpSystemEvent::kLeftUp, 170, 30, kZpModifierShift);
    EXPECT_EQ(value.GetNumber(), 100);
    EXPECT_EQ(Caption(*knob), "100");
    Hooks::ok = false;
    Hooks::answer = "3";
    Mouse(ZpSystemEvent::kLeftDown, 170, 30, kZpModifierShift);
    Mouse(ZpSystemEvent::kLeftUp, 170, 30, kZpModifierShift);
    EXPECT_EQ(value.GetNumber(), 100);
    EXPECT_EQ(Hooks::texts.size(), 3u);
    // The clamped entry and the unreadable one notify once each. The cancelled one adds nothing,
    // although its dialog did open, as the three recorded texts show.
    EXPECT_EQ(log.count, 2);
}

TEST_F(ZpValueControlsTest, SwitcherMenuOffersEveryChoiceUpToTheCap)
{
    static const char* const kNames[] = {"Sine", "Square", "Saw"};
    ZpValueList<char*, char**, int> shape(ZpValueRef<int32_t>::Own(0), kNames, 3);
    auto* switcher = Place(new ZpSwitcher(window, ZpString("shape"), &shape), 10, 10, 120, 22);
    Ready(window);
    EXPECT_TRUE(switcher->HasChoices());
    EXPECT_EQ(switcher->GetCursor(5, 5), 4);
    Hooks::choice = 2;
    Click(window, 20, 20);
    EXPECT_EQ(Hooks::menu, (std::vector<std::string>{"Sine", "Square", "Saw"}));
    EXPECT_EQ(shape.GetIndex(), 2);
    EXPECT_EQ(Caption(*switcher), "Saw");
    EXPECT_EQ(log.count, 1);
    // The current choice again: no change, still a notification.
    EXPECT_FALSE(switcher->ShowChoicesMenu());
    Pump();
    EXPECT_EQ(log.count, 2);
    Hooks::choice = -1;
    EXPECT_FALSE(switcher->ShowChoicesMenu()) << "cancelled";
    Pump();
    EXPECT_EQ(log.count, 2);

    // The arrow buttons and keys move one choice, the wheel one per notch.
    ZpRepeaterButton* down = switcher->GetDecreaseButton();
    ASSERT_EQ(down->GetName().ToUTF8String(), "Down");
    down->Click(0, 0);
    Pump();
    EXPECT_EQ(shape.GetIndex(), 1);
    // The three calls are the click on the switcher and the two direct ShowChoicesMenu calls.
    EXPECT_EQ(Hooks::menuCalls, 3) << "a click on an arrow button opens no menu";
    ws->InjectKey(window, ZpSystemEvent::kKeyDown, int32_t(kZpKeyUp));
    Pump();
    EXPECT_EQ(shape.GetIndex(), 2);
    // Two notches down take the index from 2 to 0, one choice each.
    Mouse(ZpSystemEvent::kMouseWheel, 20, 20, 0, -240);
    EXPECT_EQ(shape.GetIndex(), 0);

    // Cap: 256 choices get a menu, 257 none (no "link" cursor, a click opens nothing).
    ZpValueInt small(ZpValueRef<int32_t>::Own(0), 0, 255);
    ZpValueInt large(ZpValueRef<int32_t>::Own(0), 0, 256);
    ZpValueInt huge(ZpValueRef<int32_t>::Own(0), 0, 2000000000);
    switcher->SetValue(&small, false);
    EXPECT_TRUE(switcher->HasChoices());
    EXPECT_EQ(switcher->BuildChoices().size(), 256u);
    for (ZpValueInt* value : {&large, &huge})
    {
        switcher->SetValue(value, false);
        EXPECT_FALSE(switcher->HasChoices());
        EXPECT_NE(switcher->GetCursor(5, 5), 4);
        EXPECT_TRUE(switcher->BuildChoices().empty());
        // menuCalls keeps growing through the test, so the check compares it with its count just
        // before the click.
        const int32_t calls = Hooks::menuCalls;
        Click(window, 20, 20);
        EXPECT_FALSE(switcher->ShowChoicesMenu());
        EXPECT_EQ(Hooks::menuCalls, calls);
    }
}

TEST_F(ZpValueControlsTest, LoadStateRestoresOrDefaultsAndCallsTheCallbackWithoutNotifying)
{
    ZpValueInt bottom(ZpValueRef<int32_t>::Own(20), 0, 100);
    ZpValueInt top(ZpValueRef<int32_t>::Own(60), 0, 100);
    // The top limit is saved in the MaxValue sub-item under this name, while the bottom limit goes
    // to the attribute "value" of the item itself.
    top.SetName(ZpString("top"));
    auto* tracker = Place(new ZpTracker(window, ZpString("t"), &bottom, false, &top, false), 10, 10, 101, 16);
    tracker->GetStateLoadedCallback().Connect(&log, &NotifyLog::OnLoaded);
    Ready(window);
    // The saved numbers differ from the starting 20 and 60, so a restored number cannot be
    // mistaken for a default.
    bottom.SetNumber(25);
    top.SetNumber(65);
    ZpXmlItem state;
    EXPECT_TRUE(tracker->SaveState(state));
    EXPECT_EQ(state.GetAttribute(ZpString("value"), ZpString()).ToUTF8String(), "25");
    ASSERT_NE(state.FindSubItem(ZpString("MaxValue")), nullptr);
    EXPECT_EQ(state.FindSubItem(ZpString("MaxValue"))->GetAttribute(ZpString("top"), ZpString()).ToUTF8String(), "65");
    bottom.SetNumber(1);
    top.SetNumber(2);
    tracker->LoadState(state);
    EXPECT_EQ(bottom.GetNumber(), 25);
    EXPECT_EQ(top.GetNumber(), 65);
    ZpXmlItem empty;
    tracker->LoadState(empty);
    EXPECT_EQ(bottom.GetNumber(), 20) << "a missing attribute gives the default";
    EXPECT_EQ(top.GetNumber(), 60);
    EXPECT_EQ(Caption(*tracker), "20 .. 60");
    Pump();
    EXPECT_EQ(log.loaded, 2);
    // Both loads changed numbers, yet after the pump only the loaded callback has run, once per
    // load.
    EXPECT_EQ(log.count, 0);
}

TEST_F(ZpValueControlsTest, ControlsFromXmlOwnTheirValues)
{
    // The creators must be registered before FindCreator can match an element name.
    ZpRegisterStandardControls();
    ZpXmlItem item;
    item.SetName(ZpString("tracker"));
    ZpXmlItem* value = item.AddSubItem(ZpString("value"));
    value->SetAttribute("type", "int32");
    value->SetAttribute("min", "0");
    value->SetAttribute("max", "10");
    value->SetAttribute("value", "3");
    ZpXmlItem* top = item.AddSubItem(ZpString("maxvalue"));
    top->SetAttribute("type", "int32");
    top->SetAttribute("max", "10");
    top->SetAttribute("value", "7");
    const ZpControl::ZpXmlLoader::Creator* creator = ZpControl::ZpXmlLoader::FindCreator(item);
    ASSERT_NE(creator, nullptr);
    auto* tracker = dynamic_cast<ZpTracker*>(creator->Create(window, item, false));
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(Caption(*tracker), "3 .. 7");
    // A type without a creator gives no value: an empty caption, input ignored.
    item.RemoveAllSubItems();
    item.SetName(ZpString("rotator"));
    item.AddSubItem(ZpString("value"))->SetAttribute("type", "nosuchtype");
    auto* knob = dynamic_cast<ZpRotator*>(ZpControl::ZpXmlLoader::FindCreator(item)->Create(window, item, false));
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->GetValue(), nullptr);
    EXPECT_EQ(Caption(*knob), "");
    // With no value bound, these calls must simply return; reaching the next line is the check.
    knob->AddSteps(5, false);
    knob->SetDefault();
    item.SetName(ZpString("switcher"));
    // The item still holds the value element of the unknown type, so the switcher has no value
    // either.
    auto* switcher = dynamic_cast<ZpSwitcher*>(ZpControl::ZpXmlLoader::FindCreator(item)->Create(window, item, false));
    ASSERT_NE(switcher, nullptr);
    EXPECT_FALSE(switcher->HasChoices());
    // The progress bar's element: 0..100 unless the element says otherwise.
    ZpXmlItem bar;
    bar.SetName(ZpString("progressbar"));
    bar.SetAttribute("value", "25");
    auto* progress = dynamic_cast<ZpProgressBar*>(ZpControl::ZpXmlLoader::FindCreator(bar)->Create(window, bar, false));
    ASSERT_NE(progress, nullptr);
    // GetValue gives the position within the range as a fraction: 25 of 0..100 is 0.25.
    EXPECT_EQ(progress->GetValue(), 0.25);
}

TEST_F(ZpValueControlsTest, HelpRecordsDescribeEachKind)
{
    ZpValueInt value(ZpValueRef<int32_t>::Own(0), 0, 10);
    ZpValueInt top(ZpValueRef<int32_t>::Own(5), 0, 10);
    struct Case
    {
        ZpControl* control;
        const char* name;
        // The expected number of sub-items in the help record. Switching text entry off takes one
        // from the tracker's five, and a second limit adds one.
        int32_t lines;
    };
    auto* plain = new ZpTracker(window, ZpString("a"), &value);
    auto* noText = new ZpTracker(window, ZpString("b"), &value);
    noText->SetTextEntryEnabled(false);
    const Case cases[] = {{plain, "Tracker", 5},
                          {noText, "Tracker", 4},
                          {new ZpTracker(window, ZpString("c"), &value, false, &top, false), "Interval tracker", 6},
                          {new ZpRotator(window, ZpString("d"), &value), "Knob", 5},
                          {new ZpSwitcher(window, ZpString("e"), &value), "Switcher", 2}};
    for (const Case& c : cases)
    {
        ZpXmlItem help;
        c.control->GetHelpRecord(help);
        EXPECT_TRUE(c.control->HasTypeHelp());
        EXPECT_EQ(help.GetAttribute(ZpString("controlname"), ZpString()).ToUTF8String(), c.name);
        EXPECT_EQ(help.GetSubItemCount(), c.lines) << c.name;
    }
}

// The script that the Win32 window procedure runs again under Wine (zp_value_controls_win32_test).
TEST_F(ZpValueControlsTest, ScriptedInputGivesTheSharedTrace)
{
    ZpValueTraceControls controls(window);
    Ready(window);
    std::string trace;
    for (const ZpValueInput& input : ZpValueScript())
    {
        if (input.type == ZpSystemEvent::kKeyDown || input.type == ZpSystemEvent::kKeyUp)
            ws->InjectKey(window, input.type, int32_t(input.key), input.modifiers);
        else
            ws->InjectMouse(window, input.type, input.x, input.y, input.modifiers, input.wheel);
        // Pumping after each input makes its trace line show the state that this input led to.
        Pump();
        trace += controls.Line(input, Pointer().x, Pointer().y);
    }
    // ZP_TEST_DATA must be set to the test data directory. If the file cannot be opened, the
    // expected text is empty and the comparison fails.
    std::ifstream expected(std::string(std::getenv("ZP_TEST_DATA")) + "/controls/value_controls.trace");
    std::stringstream text;
    text << expected.rdbuf();
    EXPECT_EQ(trace, text.str());
    // EXPECT_EQ does not end the test, so the trace is printed after a mismatch too.
    if (std::getenv("ZP_PRINT_TRACE") != nullptr)
        std::printf("%s", trace.c_str());
}
