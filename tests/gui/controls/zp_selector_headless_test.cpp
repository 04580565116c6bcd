/*
 * Checks a selector's item geometry, its selection and its coupling to a value, partly through
 * mouse and key events injected into a headless window. NewSelector places the control at (10, 10)
 * and connects the counter, and Key sends a whole key stroke. Events are pumped before the counter
 * is read, and the expected counts are running totals within a test.
 */
#include "gui/controls/zp_selector.h"

#include "gui/window/values/zp_value.h"
#include "io/zp_xml_item.h"
#include "zp_controls_fixture.h"

#include <gtest/gtest.h>

namespace {

struct NotifyCount : ZpEventTarget
{
    void On(const ZpOnNotifyParams&) { ++count; }
    int32_t count = 0;
};

// Google Test builds a new fixture object for each test, so the window is recreated and the
// counter starts at 0.
class ZpSelectorTest : public ZpControlsTest
{
protected:
    void SetUp() override
    {
        ZpControlsTest::SetUp();
        window = MakeWindow(300, 200);
    }
    // The tests pass the address of a local value, so owns must be false here: an owned value is
    // deleted by the selector.
    ZpSelector* NewSelector(ZpValue* value, bool owns, int32_t width, int32_t height)
    {
        auto* selector = new ZpSelector(window, ZpString("selector"), value, owns);
        selector->SetPosition(10, 10);
        selector->SetSize(width, height);
        selector->GetNotifyEvent().Connect(&notified, &NotifyCount::On);
        Ready(window);
        return selector;
    }
    void Key(uint32_t key)
    {
        ws->InjectKey(window, ZpSystemEvent::kKeyDown, int32_t(key));
        ws->InjectKey(window, ZpSystemEvent::kKeyUp, int32_t(key));
        Pump();
    }

    ZpControl* window = nullptr;
    NotifyCount notified;
};

} // namespace

TEST_F(ZpSelectorTest, ItemsShareTheLengthWithTheRemainderAtTheEnd)
{
    ZpSelector* selector = NewSelector(nullptr, false, 100, 20);
    for (const char* text : {"a", "b", "c"})
        selector->AddItem(ZpContent(ZpString(text)));
    // Rectangles include their right and bottom edges. 100 pixels over 3 items give 33 each, and
    // the last item also takes the odd pixel: 66..99 is 34 wide.
    EXPECT_EQ(selector->GetItemRect(0), ZpRect(0, 0, 32, 19));
    EXPECT_EQ(selector->GetItemRect(1), ZpRect(33, 0, 65, 19));
    EXPECT_EQ(selector->GetItemRect(2), ZpRect(66, 0, 99, 19));
    // An index outside 0..2 yields an empty rectangle, with right and bottom below left and top.
    EXPECT_EQ(selector->GetItemRect(3), ZpRect(0, 0, -1, -1));
    EXPECT_EQ(selector->GetItemRect(-1), ZpRect(0, 0, -1, -1));
    EXPECT_EQ(selector->HitTestItem(65, 5), 1);
    EXPECT_EQ(selector->HitTestItem(66, 5), 2);
    EXPECT_EQ(selector->GetItem(0)->mAlignment, 0) << "centred";
    selector->SetVertical(true);
    selector->SetSize(20, 100);
    Ready(window);
    EXPECT_EQ(selector->GetItemRect(2), ZpRect(0, 66, 19, 99));
    EXPECT_EQ(selector->GetCursor(1, 1), 4);
}

TEST_F(ZpSelectorTest, FollowsAValueAndNotifiesOnlyRealChanges)
{
    // Four whole numbers 0..3 at the middle: 1.5 goes up to index 2.
    ZpValueDouble value(ZpValueRef<double>::Own(1.5), 0, 3);
    ZpSelector* selector = NewSelector(&value, false, 100, 20);
    EXPECT_EQ(selector->GetItemCount(), 4);
    EXPECT_EQ(selector->GetSelection(), 2);

    // A click selects and moves the value; the arrows step; the last item stays last.
    ws->InjectMouse(window, ZpSystemEvent::kLeftDown, 12, 15);
    ws->InjectMouse(window, ZpSystemEvent::kLeftUp, 12, 15);
    Pump();
    // Window point (12, 15) is (2, 5) inside the selector, which lies in the first of four items
    // of 25 pixels.
    EXPECT_EQ(selector->GetSelection(), 0);
    EXPECT_EQ(value.GetNumber(), 0.0);
    EXPECT_EQ(notified.count, 1);
    Key(kZpKeyRight);
    EXPECT_EQ(value.GetNumber(), 1.0);
    selector->SetSelection(ZpIndexBinding::Assign(3), false);
    Key(kZpKeyRight);
    EXPECT_EQ(selector->GetSelection(), 3);
    EXPECT_EQ(selector->GetFocusedControl(), selector) << "the key was consumed, not a focus move";
    // One for the click and one for the first arrow key. The silent selection of 3 and the key
    // press at the end add nothing.
    EXPECT_EQ(notified.count, 2);
    selector->SetSelection(ZpIndexBinding::Assign(3), true);
    Pump();
    EXPECT_EQ(notified.count, 2) << "the selected index again";

    // Bound to a caller's variable; out of range is clamped and written back.
    int32_t external = 9;
    selector->SetSelection(ZpIndexBinding::To(external), true);
    Pump();
    // The variable's 9 is clamped to the last index. This counts as a change although index 3 was
    // also selected before the binding.
    EXPECT_EQ(external, 3);
    EXPECT_EQ(notified.count, 3);
    selector->SetSelection(ZpIndexBinding::Assign(-4), false);
    // Assign writes through the current binding, so the clamped index reaches the caller's
    // variable.
    EXPECT_EQ(external, 0);
    selector->SetSelection(ZpIndexBinding::Own(1), false);
    // Own ends the binding: the selector holds 1 itself and the variable keeps its 0.
    EXPECT_EQ(selector->GetSelection(), 1);
    EXPECT_EQ(external, 0);

    // The saved state comes back without a notification.
    ZpXmlItem state;
    selector->SaveState(state);
    EXPECT_EQ(state.GetAttribute(ZpString("selected"), ZpString()).ToUTF8String(), "1");
    // Index 7 does not exist among four items, so loading has to clamp it to 3 and move the value
    // along.
    state.SetAttribute("selected", "7");
    selector->LoadState(state);
    Pump();
    EXPECT_EQ(selector->GetSelection(), 3);
    EXPECT_EQ(value.GetNumber(), 3.0);
    EXPECT_EQ(notified.count, 3);
}

TEST_F(ZpSelectorTest, RefusesValuesWithMoreThan256Entries)
{
    ZpValueInt few(ZpValueRef<int32_t>::Own(1), 0, 2);
    ZpSelector* selector = NewSelector(&few, false, 100, 20);
    // 0 to 255 makes exactly 256 entries, the largest count that is accepted.
    ZpValueInt most(ZpValueRef<int32_t>::Own(5), 0, 255);
    ZpValueInt many(ZpValueRef<int32_t>::Own(123456), 0, 1000000);
    EXPECT_FALSE(selector->SetItems(&many));
    EXPECT_EQ(selector->GetItemCount(), 3) << "the previous items stay";
    EXPECT_EQ(selector->GetValue(), &few);
    EXPECT_EQ(many.GetNumber(), 123456) << "a refused value is not touched";
    EXPECT_TRUE(selector->SetItems(&most));
    EXPECT_EQ(selector->GetItemCount(), 256);
    EXPECT_EQ(selector->GetSelection(), 5);
    // Refused at construction, an owned value is deleted (the leak checker sees it otherwise).
    auto* refused =
        new ZpSelector(window, ZpString("owned"), new ZpValueInt(ZpValueRef<int32_t>::Own(0), 0, 5000), true);
    EXPECT_EQ(refused->GetValue(), nullptr);
    EXPECT_EQ(refused->GetItemCount(), 0);
}
