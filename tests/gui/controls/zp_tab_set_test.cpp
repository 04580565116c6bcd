/*
 * Exercises the tab set's selection, scrolling, shared-width mode, context menu, XML loading and
 * shortcut forwarding. A static hook replaces the real menu: ScriptedMenu records the offered
 * items and returns the answer the test has set. MakeTabs builds the control and connects the
 * counter, and Press sends one mouse event at a point relative to the tab set. Notifications are
 * read after Pump, and the counter is a running total within a test.
 */
#include "gui/controls/zp_tab_set.h"

#include "gui/controls/zp_buttons.h"
#include "gui/window/layouts/zp_xml_loader_fixture.h"
#include "io/zp_xml_item.h"
#include "zp_scroll_controls_fixture.h"

namespace {

// The last menu the tab set opened and the answer the test gives.
std::vector<ZpTabSet::MenuItem> sShownItems;
int32_t sMenuCalls = 0;
int32_t sMenuAnswer = -1;

// Stands in for the user: a returned index picks that tab, and -1 means the menu was dismissed.
int32_t ScriptedMenu(ZpTabSet&, const std::vector<ZpTabSet::MenuItem>& items)
{
    ++sMenuCalls;
    // The list is copied because the tests inspect it after this call has returned.
    sShownItems = items;
    return sMenuAnswer;
}

// Counts the shortcut deliveries of a page.
class ShortcutTarget : public ZpEventTarget
{
public:
    void OnShortcut(const ZpOnKeyboardShortcutParams& p) { keys.push_back(p.key); }
    std::vector<int32_t> keys;
};

class ZpTabSetTest : public ZpScrollControlsTest
{
protected:
    void SetUp() override
    {
        ZpScrollControlsTest::SetUp();
        // The hook is static and so shared by all tab sets in the process, which is why TearDown
        // has to remove it again.
        ZpTabSet::SetMenuHook(&ScriptedMenu);
        sMenuCalls = 0;
        sShownItems.clear();
    }
    void TearDown() override
    {
        ZpTabSet::SetMenuHook(nullptr);
        ZpScrollControlsTest::TearDown();
    }
    // Tabs "Tab 0" ... of content width 60 each (68 with the default pack's sides of 4), in a tab
    // set 200 wide; pages when asked.
    ZpTabSet* MakeTabs(int32_t count, bool pages = false, bool fit = false)
    {
        ZpControl* root = MakeWindow(400, 120);
        root->SetControlType(int32_t(ZpControlType::kPanel));
        auto* tabs = new ZpTabSet(root, ZpString("tabs"), fit);
        tabs->SetPosition(0, 0);
        tabs->SetSize(230, 24);
        for (int32_t i = 0; i < count; ++i)
        {
            // Pages are children of the root, beside the tab set and not inside it. The tab set is
            // only handed a pointer to each.
            ZpControl* page = pages ? new ZpControl(root, ZpString("page") ) : nullptr;
            ZpString text("Tab ");
            text.Append(ZpString::FromInteger(i));
            // 60 is the content width. The sides add 4 + 4, so each tab takes 68 pixels in the
            // row.
            tabs->AddTab(ZpContent(text), page, 60);
        }
        // Connected after the tabs were added, so the counter sees only what the test itself does.
        tabs->GetNotifyEvent().Connect(&counter, &ZpNotifyCounter::OnNotify);
        return tabs;
    }
    // Sends a single event, so a click needs a press and a release. The coordinates are shifted by
    // the tab set's origin because the window dispatches in its own coordinates.
    void Press(ZpTabSet* tabs, int32_t type, int32_t x, int32_t y)
    {
        window->DispatchEvent(ZpMouseEvent(type, tabs->GetOriginX() + x, tabs->GetOriginY() + y));
        Pump();
    }
    ZpNotifyCounter counter;
};

} // namespace

TEST_F(ZpTabSetTest, SelectionIsClampedAndNotifiesOnlyChanges)
{
    ZpTabSet* tabs = MakeTabs(5, true);
    Show();
    struct Case
    {
        // notifications is the total after the step, not the number caused by it.
        int32_t request, stored, notifications;
    };
    // With five tabs the valid indices are 0 to 4: 7 is stored as 4 and -3 as 0. Asking for 4 or 0
    // again changes nothing, so the total stays at 1 and then at 2.
    const Case cases[] = {{7, 4, 1}, {4, 4, 1}, {-3, 0, 2}, {0, 0, 2}, {2, 2, 3}};
    for (const Case& c : cases)
    {
        tabs->SetSelection(ZpStorageRef<int32_t>(c.request), true);
        Pump();
        EXPECT_EQ(tabs->GetSelection(), c.stored) << c.request;
        EXPECT_EQ(counter.Count(), c.notifications) << c.request;
        // Exactly one page is visible after each step, the one of the stored index.
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(tabs->GetTab(i).page->IsVisible(), i == c.stored) << c.request << " page " << i;
    }
    // Bound to the caller's variable, then back to the own index.
    int32_t variable = 9;
    tabs->SetSelection(ZpStorageRef<int32_t>(&variable), false);
    // Binding reads the variable's 9, clamps it to the last tab and writes the result back.
    EXPECT_EQ(variable, 4);
    tabs->SetSelection(ZpStorageRef<int32_t>(1), false);
    // A plain value does not end the binding; it is written through to the variable.
    EXPECT_EQ(variable, 1);
    tabs->SetSelection(ZpStorageRef<int32_t>(), false);
    // An empty reference returns to the tab set's own index. That still holds the 2 of the last
    // case, because the selections in between went to the variable.
    EXPECT_EQ(tabs->GetSelection(), 2);

    ZpXmlItem state(ZpString("state"));
    tabs->SaveState(state);
    EXPECT_EQ(state.GetAttribute(ZpString("selected"), ZpString()).ToUTF8String(), "2");
    state.SetAttribute(ZpString("selected"), ZpString("12"));
    tabs->LoadState(state);
    Pump();
    // The stored 12 is beyond the last tab and is clamped to 4 on loading.
    EXPECT_EQ(tabs->GetSelection(), 4);
    EXPECT_EQ(counter.Count(), 3); // loading does not notify
}

TEST_F(ZpTabSetTest, ClickingAPartlyHiddenTabScrollsItIntoViewAndTheButtonsScroll)
{
    ZpTabSet* tabs = MakeTabs(5);
    Show();
    const ZpRect row = tabs->GetRowRect();
    // The steps below need a row that holds at least one whole tab but less than three, so that
    // some tab is cut off at the right end.
    ASSERT_GT(row.right - row.left, 68);
    ASSERT_LT(row.right - row.left, 68 * 3);
    EXPECT_EQ(tabs->GetTabRect(0).left, row.left);
    EXPECT_EQ(tabs->GetTabRect(2).left, row.left + 2 * 68);
    EXPECT_EQ(tabs->GetTabRect(2).right, row.left + 3 * 68 - 1);
    // At offset 0 there is nothing to scroll back to, while the five tabs need 340 pixels and run
    // past the right end.
    EXPECT_FALSE(tabs->GetDownButton()->IsEnabled());
    EXPECT_TRUE(tabs->GetUpButton()->IsEnabled());
    // The tab that reaches past the right end, clicked at its visible end.
    const int32_t partly = tabs->HitTestTab(row.right, row.top + 4);
    ASSERT_GE(partly, 1);
    const ZpRect before = tabs->GetTabRect(partly);
    ASSERT_GT(before.right, row.right);
    Press(tabs, ZpSystemEvent::kLeftDown, row.right - 1, row.top + 4);
    Press(tabs, ZpSystemEvent::kLeftUp, row.right - 1, row.top + 4);
    EXPECT_EQ(tabs->GetSelection(), partly);
    // The row scrolls just far enough for the tab's right edge to meet the row's. Scrolling
    // started at 0, so the offset equals the part that stuck out before the click.
    EXPECT_EQ(tabs->GetTabRect(partly).right, row.right);
    EXPECT_EQ(tabs->GetScrollOffset(), before.right - row.right);
    EXPECT_EQ(counter.Count(), 1);
    // Up scrolls until the last tab shows, then is disabled; Down scrolls back to the start.
    for (int i = 0; i < 6 && tabs->GetUpButton()->IsEnabled(); ++i)
        tabs->GetUpButton()->Click(0, 0), Pump();
    EXPECT_LE(tabs->GetTabRect(4).right, row.right);
    EXPECT_GE(tabs->GetTabRect(4).left, row.left);
    EXPECT_FALSE(tabs->GetUpButton()->IsEnabled());
    EXPECT_TRUE(tabs->GetDownButton()->IsEnabled());
    // The limit of 6 clicks ends the loop even if the button does not scroll; the check after it
    // then fails.
    for (int i = 0; i < 6 && tabs->GetScrollOffset() > 0; ++i)
        tabs->GetDownButton()->Click(0, 0), Pump();
    EXPECT_EQ(tabs->GetScrollOffset(), 0);
    // Arrow keys select the neighbours (and notify), clamped at the ends.
    tabs->SetFocus();
    tabs->OnEvent(ZpKeyEvent(ZpSystemEvent::kKeyDown, kZpKeyRight));
    // The cut-off tab's index depends on the row width, so the expected neighbour is computed and
    // capped at the last index.
    EXPECT_EQ(tabs->GetSelection(), std::min(partly + 1, 4));
    tabs->SetSelection(ZpStorageRef<int32_t>(0), false);
    // The result is 1 although the selection cannot move further left: the key still counts as
    // handled.
    EXPECT_EQ(tabs->OnEvent(ZpKeyEvent(ZpSystemEvent::kKeyDown, kZpKeyLeft)), 1);
    EXPECT_EQ(tabs->GetSelection(), 0);
}

TEST_F(ZpTabSetTest, ATabWiderThanTheRowAlignsWithItsLeftEdgeAndOneTabNeverScrolls)
{
    ZpTabSet* tabs = MakeTabs(2);
    tabs->AddTab(ZpContent(ZpString("wide")), nullptr, 400);
    Show();
    const ZpRect row = tabs->GetRowRect();
    tabs->SetSelection(ZpStorageRef<int32_t>(2), false);
    // A tab of 400 cannot fit a row inside a control 230 wide. Aligning its right edge would hide
    // its beginning, so the left edge wins.
    EXPECT_EQ(tabs->GetTabRect(2).left, row.left);
    ZpTabSet* one = MakeTabs(1);
    one->AddTab(ZpContent(ZpString("")), nullptr, 0);
    ZpTabSet* single = new ZpTabSet(window.get(), ZpString("single"));
    single->SetSize(50, 24);
    single->AddTab(ZpContent(ZpString("x")), nullptr, 500);
    single->ScrollToTab(0);
    // The only tab is far wider than the control, yet asking for it leaves the offset at 0.
    EXPECT_EQ(single->GetScrollOffset(), 0);
    // Without tabs and without a parent the control needs no space and shows no scroll button.
    ZpTabSet empty(nullptr, ZpString("empty"));
    int32_t w = 0, h = 0;
    empty.GetMinimalSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_FALSE(empty.GetDownButton()->IsVisible());
}

TEST_F(ZpTabSetTest, FittingAllButtonsSharesTheRowExactlyAndHasNoMenu)
{
    ZpTabSet* tabs = MakeTabs(3, false, true);
    Show();
    const ZpRect row = tabs->GetRowRect();
    EXPECT_FALSE(tabs->GetDownButton()->IsVisible());
    EXPECT_EQ(tabs->GetTabRect(0).left, row.left);
    // The last tab ends exactly at the row's right edge, so no pixel is lost to the division by
    // three.
    EXPECT_EQ(tabs->GetTabRect(2).right, row.right);
    // Equal shares: widths differ by at most a pixel of integer division.
    const int32_t w0 = tabs->GetTabRect(0).right - tabs->GetTabRect(0).left;
    const int32_t w2 = tabs->GetTabRect(2).right - tabs->GetTabRect(2).left;
    EXPECT_LE(std::abs(w0 - w2), 1);
    Press(tabs, ZpSystemEvent::kRightDown, 10, 5);
    Press(tabs, ZpSystemEvent::kRightUp, 10, 5);
    // A whole right click opens no menu in this mode, where all tabs are in view already.
    EXPECT_EQ(sMenuCalls, 0);
    int32_t w = 0, h = 0;
    tabs->GetMinimalSize(w, h);
    // Three times the widest natural content plus both sides.
    EXPECT_EQ(w % 3, 0);
    // Each tab has sides of 4 + 4, so anything above 3 * 8 shows that the content is counted as
    // well.
    EXPECT_GT(w, 3 * 8);
    EXPECT_EQ(tabs->GetPlasticity(), 0);
}

TEST_F(ZpTabSetTest, RightClickMenuListsEveryTabAndSelectsTheChoice)
{
    ZpTabSet* tabs = MakeTabs(5);
    Show();
    // Set before the click, because the hook is called while the events are being handled.
    sMenuAnswer = 3;
    Press(tabs, ZpSystemEvent::kRightDown, 10, 5);
    Press(tabs, ZpSystemEvent::kRightUp, 10, 5);
    ASSERT_EQ(sMenuCalls, 1);
    ASSERT_EQ(sShownItems.size(), 5u);
    for (int32_t i = 0; i < 5; ++i)
    {
        // The menu lists all tabs in order, including those scrolled out of view, and index is the
        // tab's position.
        EXPECT_EQ(sShownItems[size_t(i)].index, i);
        EXPECT_EQ(sShownItems[size_t(i)].content->mText.ToUTF8String(), tabs->GetTab(i).content->mText.ToUTF8String());
    }
    EXPECT_EQ(tabs->GetSelection(), 3);
    // A choice from the menu notifies just as a click on a tab does.
    EXPECT_EQ(counter.Count(), 1);
    sMenuAnswer = -1; // dismissed: nothing changes
    Press(tabs, ZpSystemEvent::kRightDown, 10, 5);
    Press(tabs, ZpSystemEvent::kRightUp, 10, 5);
    EXPECT_EQ(tabs->GetSelection(), 3);
    EXPECT_EQ(counter.Count(), 1);
}

TEST_F(ZpTabSetTest, XmlItemsBecomeTabs)
{
    ZpControl* root = MakeWindow(300, 100);
    auto item = ZpParseXml("<w><tabset id=\"t\" fitallbuttons=\"1\"><items><item text=\"One\" size=\"30\"/>"
                           "<item text=\"Two\"/></items></tabset></w>");
    ZpControl::LoadChildren(root, *item, false);
    auto* tabs = dynamic_cast<ZpTabSet*>(ZpFindControl(root, "t"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(tabs->FitsAllButtons());
    ASSERT_EQ(tabs->GetTabCount(), 2);
    // The size attribute gives the content width directly. The second item has none, so its width
    // is taken from its text.
    EXPECT_EQ(tabs->GetTab(0).width, 30);
    EXPECT_GT(tabs->GetTab(1).width, 0); // natural width
    EXPECT_EQ(tabs->GetTab(1).content->mText.ToUTF8String(), "Two");
    ZpXmlItem help(ZpString("help"));
    tabs->GetHelpRecord(help);
    EXPECT_EQ(help.GetAttribute(ZpString("controlname"), ZpString()).ToUTF8String(), "Tab-set");
    EXPECT_EQ(help.GetSubItemCount(), 4);
}

TEST_F(ZpTabSetTest, TheSelectedPagesShortcutsWorkWhileTheTabSetHasTheFocus)
{
    ZpTabSet* tabs = MakeTabs(2, true);
    ShortcutTarget first, second;
    // Both pages register the same key, so only the selection can decide which of them receives
    // it.
    tabs->GetTab(0).page->GetKeyboardShortcuts().ConnectShortcut(&first, &ShortcutTarget::OnShortcut, 'S', 0, false, 0);
    tabs->GetTab(1).page->GetKeyboardShortcuts().ConnectShortcut(&second, &ShortcutTarget::OnShortcut, 'S', 0, false, 0);
    Show();
    tabs->SetFocus();
    ASSERT_TRUE(tabs->HasFocus());
    window->DispatchEvent(ZpKeyEvent(ZpSystemEvent::kKeyDown, 'S'));
    window->DispatchEvent(ZpKeyEvent(ZpSystemEvent::kKeyUp, 'S'));
    Pump();
    // The first tab is selected from the start, without any call to SetSelection.
    EXPECT_EQ(first.keys, std::vector<int32_t>{'S'});
    EXPECT_TRUE(second.keys.empty());
    tabs->SetSelection(ZpStorageRef<int32_t>(1), false);
    tabs->SetFocus();
    // A key press alone is enough here; the shortcut arrives without a release.
    window->DispatchEvent(ZpKeyEvent(ZpSystemEvent::kKeyDown, 'S'));
    Pump();
    EXPECT_EQ(second.keys, std::vector<int32_t>{'S'});
    EXPECT_EQ(first.keys.size(), 1u);
    // The tab set's own keys still reach it.
    window->DispatchEvent(ZpKeyEvent(ZpSystemEvent::kKeyDown, kZpKeyLeft));
    // Left is not a shortcut of the page, so it moves the selection from 1 back to 0.
    EXPECT_EQ(tabs->GetSelection(), 0);
}
