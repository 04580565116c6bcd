// The list box through its root window: keyboard, mouse, multiple selection, checks, dragging,
// XML, saved state and its look.
#include "gui/lists/zp_list_box.h"

#include "gui/controls/zp_scroll_bar.h"

#include "gui/window/layouts/zp_xml_loader.h"
#include "io/zp_xml_item.h"
#include "zp_lists_fixture.h"

#include <cstring>

namespace {

class ZpListBoxTest : public ZpListsTest
{
};

// An XML document parsed into its root element.
std::unique_ptr<ZpXmlItem> ParseXml(const char* text)
{
    ZpMemoryStream stream;
    stream.AttachBuffer(text, static_cast<int32_t>(std::strlen(text)));
    auto root = std::make_unique<ZpXmlItem>();
    EXPECT_TRUE(root->LoadFromStream(stream)) << text;
    return root;
}

} // namespace

TEST_F(ZpListBoxTest, KeyboardMovesTheCurrentItemAndScrollsItIntoView)
{
    ZpListBox* list = NewList(Numbered(30), 160, 100);
    const int32_t page = list->GetPageSize();
    ASSERT_GT(page, 1);
    EXPECT_EQ(list->GetVisibleCount(), int32_t(list->GetRowsRect().GetHeight() % 20 != 0 ? page + 1 : page));
    EXPECT_TRUE(list->GetScrollBar()->IsEnabled());

    struct Step
    {
        uint32_t key;
        int32_t current;
    };
    const Step steps[] = {{kZpKeyDown, 1}, {kZpKeyDown, 2}, {kZpKeyUp, 1}, {kZpTestKeyEnd, 29},
                          {kZpKeyUp, 28},  {kZpTestKeyHome, 0}, {kZpTestKeyPageDown, list->GetVisibleCount()}};
    int32_t posted = 0;
    for (const Step& step : steps)
    {
        Key(step.key);
        ++posted;
        EXPECT_EQ(list->GetCurrentItem(), step.current) << step.key;
        // The current item is always wholly shown.
        EXPECT_GE(list->GetCurrentItem(), list->GetFirstVisible());
        EXPECT_LT(list->GetCurrentItem(), list->GetFirstVisible() + page);
        EXPECT_EQ(list->GetScrollBar()->GetPosition(), list->GetFirstVisible());
    }
    EXPECT_EQ(events.selections, posted);
    EXPECT_GT(events.scrolls, 0);
    // Up at the top and Down at the bottom stay put and post nothing.
    Key(kZpTestKeyHome);
    const int32_t before = events.selections;
    Key(kZpKeyUp);
    EXPECT_EQ(list->GetCurrentItem(), 0);
    EXPECT_EQ(events.selections, before);
}

TEST_F(ZpListBoxTest, MouseSelectsAndTheWheelSteps)
{
    ZpListBox* list = NewList(Numbered(30), 160, 100);
    ClickItem(list, 2);
    EXPECT_EQ(list->GetCurrentItem(), 2);
    EXPECT_EQ(events.selections, 1);
    // The current item clicked again posts nothing.
    ClickItem(list, 2);
    EXPECT_EQ(events.selections, 1);
    // One notch down (negative delta) moves one row on; three up come back past the start.
    Mouse(ZpSystemEvent::kMouseWheel, ItemPoint(list, 2), 0, -120);
    EXPECT_EQ(list->GetCurrentItem(), 3);
    Mouse(ZpSystemEvent::kMouseWheel, ItemPoint(list, 3), 0, 3 * 120 * 2);
    EXPECT_EQ(list->GetCurrentItem(), 0);
    // A point outside the rows selects nothing.
    Mouse(ZpSystemEvent::kLeftDown, ZpPoint{2, 2});
    EXPECT_EQ(list->GetCurrentItem(), 0);
}

TEST_F(ZpListBoxTest, MultipleSelectionByControlShiftAndKeys)
{
    ZpListBox* list = NewList(Numbered(30), 160, 100);
    list->SetMultiSelect(true);
    list->Repaint();
    auto selected = [list] {
        std::vector<int32_t> indexes;
        for (int32_t i = 0; i < list->GetItemCount(); ++i)
            if ((list->GetItem(i)->mFlags & kZpItemSelected) != 0)
                indexes.push_back(i);
        return indexes;
    };
    // A list without a selected item selects its current one.
    EXPECT_EQ(selected(), std::vector<int32_t>({0}));
    ClickItem(list, 2);
    EXPECT_EQ(selected(), std::vector<int32_t>({2}));
    ClickItem(list, 4, kZpTestControl);
    EXPECT_EQ(selected(), std::vector<int32_t>({2, 4}));
    ClickItem(list, 2, kZpTestControl);
    EXPECT_EQ(selected(), std::vector<int32_t>({4}));
    // Shift extends from the anchor (the last plain or Ctrl click), which stays.
    ClickItem(list, 1, kZpTestShift);
    EXPECT_EQ(selected(), std::vector<int32_t>({1, 2}));
    EXPECT_EQ(list->GetAnchor(), 2);
    EXPECT_EQ(list->GetCurrentItem(), 1);
    // Shift+Down past the view extends without moving the anchor and without scrolling.
    Key(kZpTestKeyHome);
    const int32_t first = list->GetFirstVisible();
    for (int32_t i = 0; i < list->GetPageSize() + 2; ++i)
        Key(kZpKeyDown, kZpTestShift);
    EXPECT_EQ(list->GetAnchor(), 0);
    EXPECT_EQ(list->GetFirstVisible(), first);
    EXPECT_EQ(int32_t(selected().size()), list->GetPageSize() + 3);
    // Return toggles the current item; Ctrl+A selects all.
    const int32_t current = list->GetCurrentItem();
    Key(kZpKeyReturn);
    EXPECT_EQ(list->GetItem(current)->mFlags & kZpItemSelected, 0);
    Key('A', kZpTestControl);
    EXPECT_EQ(int32_t(selected().size()), 30);
    EXPECT_EQ(list->FirstSelectedIndex(), 0);
}

TEST_F(ZpListBoxTest, CheckBoxesToggleByClickAndReturn)
{
    ZpListBox* list = NewList(Numbered(5), 160, 100);
    list->SetItemChecks(true);
    list->GetItem(3)->mFlags &= uint8_t(~kZpItemEnabled);
    list->GetItem(4)->mFlags &= uint8_t(~kZpItemHasCheckBox);
    list->Repaint();
    Pump();
    const ZpRect box = list->GetCheckBoxRect(1);
    ASSERT_FALSE(box.IsEmpty());
    const ZpPoint onBox{list->GetOriginX() + (box.left + box.right) / 2, list->GetOriginY() + (box.top + box.bottom) / 2};
    EXPECT_EQ(list->GetCursor(onBox.x - list->GetOriginX(), onBox.y - list->GetOriginY()), 4);
    Mouse(ZpSystemEvent::kLeftDown, onBox);
    Mouse(ZpSystemEvent::kLeftUp, onBox);
    EXPECT_EQ(list->GetItem(1)->mFlags & kZpItemCheckMask, 1);
    ASSERT_EQ(events.checked.size(), 1u);
    EXPECT_EQ(events.checked[0], list->GetItem(1));
    // A click on the check box does not select; a click beside it does.
    EXPECT_EQ(list->GetCurrentItem(), 0);
    ClickItem(list, 1);
    EXPECT_EQ(list->GetCurrentItem(), 1);
    Key(kZpKeyReturn);
    EXPECT_EQ(list->GetItem(1)->mFlags & kZpItemCheckMask, 0);
    EXPECT_EQ(events.checked.size(), 2u);
    // A disabled item keeps its mark and shows "no" over its box.
    const ZpRect disabledBox = list->GetCheckBoxRect(3);
    EXPECT_EQ(list->GetCursor(disabledBox.left + 1, disabledBox.top + 1), 5);
    list->ToggleItemCheck(3, true);
    EXPECT_EQ(list->GetItem(3)->mFlags & kZpItemCheckMask, 0);
    // Return on an item without a check box activates it; nobody listens, so nothing happens.
    Key(kZpKeyDown);
    Key(kZpKeyDown);
    Key(kZpKeyDown);
    EXPECT_EQ(list->GetCurrentItem(), 4);
    Key(kZpKeyReturn);
    EXPECT_EQ(events.checked.size(), 2u);
}

TEST_F(ZpListBoxTest, DraggingMovesItems)
{
    ZpListBox* list = NewList(Numbered(6), 160, 140);
    list->SetItemMovable(true);
    // One item dragged from 1 to 3.
    Mouse(ZpSystemEvent::kLeftDown, ItemPoint(list, 1));
    Mouse(ZpSystemEvent::kMouseMove, ItemPoint(list, 2));
    Mouse(ZpSystemEvent::kMouseMove, ItemPoint(list, 3));
    EXPECT_EQ(events.moveEnds, 0);
    Mouse(ZpSystemEvent::kLeftUp, ItemPoint(list, 3));
    EXPECT_EQ(Texts(list),
              std::vector<std::string>({"Item 0", "Item 2", "Item 3", "Item 1", "Item 4", "Item 5"}));
    EXPECT_EQ(list->GetCurrentItem(), 3);
    EXPECT_EQ(events.moves, 2);
    EXPECT_EQ(events.moveEnds, 1);
    // Selected items dragged up by more than the lower one's index stack from the top in their
    // order; the others keep theirs behind them.
    list->SetMultiSelect(true);
    list->DeselectAll();
    ClickItem(list, 2);
    ClickItem(list, 4, kZpTestControl);
    Mouse(ZpSystemEvent::kLeftDown, ItemPoint(list, 4));
    Mouse(ZpSystemEvent::kMouseMove, ItemPoint(list, 0));
    Mouse(ZpSystemEvent::kLeftUp, ItemPoint(list, 0));
    EXPECT_EQ(Texts(list),
              std::vector<std::string>({"Item 3", "Item 4", "Item 0", "Item 2", "Item 1", "Item 5"}));
    // And down past the end: they stack at the bottom.
    Mouse(ZpSystemEvent::kLeftDown, ItemPoint(list, 0));
    Mouse(ZpSystemEvent::kMouseMove, ItemPoint(list, 5));
    Mouse(ZpSystemEvent::kLeftUp, ItemPoint(list, 5));
    EXPECT_EQ(Texts(list),
              std::vector<std::string>({"Item 0", "Item 2", "Item 1", "Item 5", "Item 3", "Item 4"}));
}

TEST_F(ZpListBoxTest, DegenerateColumnsAndHeightsAreClampedToOne)
{
    // Column count and width 0, a negative item height and no room at all: every division in the
    // layout, hit test and scrolling still has a divisor of at least 1.
    auto xml = ParseXml("<listbox columncount=\"0\" columnwidth=\"0\" itemheight=\"-4\" minvisiblerows=\"-2\">"
                        "<item text=\"a\"/><item text=\"b\"/><item text=\"c\"/></listbox>");
    MakeWindow(100, 100);
    auto* list = new ZpListBox(window.get(), ZpString("list"));
    list->LoadFromXml(*xml);
    EXPECT_EQ(list->GetColumnCount(), 1);
    EXPECT_EQ(list->GetColumnWidth(), 1);
    EXPECT_EQ(list->GetItemHeight(), 0);
    list->SetComputeColumnCount(true);
    list->SetSize(1, 1);
    Show();
    EXPECT_GE(list->GetColumnCount(), 1);
    EXPECT_GE(list->GetColumnWidth(), 1);
    EXPECT_EQ(list->GetItemAt(50, 50), 2);
    list->SetItemHeight(0);
    list->SetComputeColumnCount(false);
    list->SetColumnCount(0);
    EXPECT_EQ(list->GetColumnCount(), 1);
    list->Repaint();
    EXPECT_GE(list->GetPageSize(), 1);
    EXPECT_GE(list->GetItemAt(0, -30), 0);
    list->SetCurrentItem(2, true);
    ZpBitmap buffer;
    Capture(buffer);
}

TEST_F(ZpListBoxTest, FixedRowsInSeveralColumnsAndAControlLowerThanOneRow)
{
    ZpListBox* list = NewList(Numbered(10), 200, 100);
    list->SetColumnCount(2);
    list->Repaint();
    const ZpRect rows = list->GetRowsRect();
    const int32_t w = int32_t(rows.GetWidth()) / 2;
    EXPECT_EQ(list->GetItemRect(3), ZpRect(rows.left + w, rows.top + 20, rows.left + 2 * w - 1, rows.top + 39));
    EXPECT_EQ(list->GetItemAt(rows.left + w + 1, rows.top + 21), 3);
    // Down moves a whole row, Right one item.
    Key(kZpKeyDown);
    EXPECT_EQ(list->GetCurrentItem(), 2);
    Key(kZpKeyRight);
    EXPECT_EQ(list->GetCurrentItem(), 3);
    // Lower than a row: no item has a rectangle, the hit test still answers.
    list->SetSize(200, 10);
    window->RelayoutWindow();
    Pump();
    EXPECT_TRUE(list->GetItemRect(0).IsEmpty());
    EXPECT_EQ(list->GetItemAt(rows.left + 1, rows.top + 1), 0);
}

TEST_F(ZpListBoxTest, AnEmptyListDisablesItsScrollBarAndIgnoresInput)
{
    ZpListBox* list = NewList({}, 160, 100);
    EXPECT_EQ(list->GetItemAt(20, 20), -1);
    EXPECT_FALSE(list->GetScrollBar()->IsEnabled());
    Key(kZpKeyDown);
    Mouse(ZpSystemEvent::kLeftDown, ZpPoint{40, 30});
    EXPECT_EQ(events.selections, 0);
    EXPECT_EQ(list->FindItemByText(ZpString()), -1);
}

TEST_F(ZpListBoxTest, XmlItemsAndSavedStateByText)
{
    auto xml = ParseXml("<listbox itemchecks=\"1\" multiselect=\"1\" selected=\"2\">"
                        "<item text=\"Alpha\"/><item text=\"Beta\" check=\"6\"/>"
                        "<item text=\"Gamma\" enabled=\"0\"/><item text=\"\"/></listbox>");
    MakeWindow(200, 120);
    auto* list = new ZpListBox(window.get(), ZpString("list"));
    list->LoadFromXml(*xml);
    Show();
    ASSERT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->GetItem(1)->mFlags & kZpItemCheckMask, 2) << "check & 3";
    EXPECT_EQ(list->GetItem(2)->mFlags & kZpItemEnabled, 0);
    EXPECT_EQ(list->GetCurrentItem(), 2);
    EXPECT_EQ(list->GetItem(0)->mContent->mTextFlags, 0x18);

    // The first item was selected when it came, being current in a list without a selection.
    ZpXmlItem state;
    list->SetItemSelected(2, true, false);
    EXPECT_TRUE(list->SaveState(state));
    EXPECT_EQ(state.GetAttribute(ZpString("selected"), ZpString()).ToUTF8String(), "Gamma");
    ZpXmlItem::Iterator it(&state, ZpString("item"));
    std::vector<std::string> ids;
    while (ZpXmlItem* sub = it.Next())
        ids.push_back(sub->GetAttribute(ZpString("id"), ZpString()).ToUTF8String() + ":" +
                      sub->GetAttribute(ZpString("check"), ZpString("-")).ToUTF8String() + ":" +
                      sub->GetAttribute(ZpString("selected"), ZpString("-")).ToUTF8String());
    EXPECT_EQ(ids, std::vector<std::string>({"Alpha:-:1", "Beta:2:-", "Gamma:-:1"}));

    // Loading matches texts without regard to case and skips unknown ones.
    auto saved = ParseXml("<s selected=\"beta\"><item id=\"ALPHA\" check=\"1\"/><item id=\"nothing\" check=\"1\"/>"
                          "<item id=\"gamma\" selected=\"1\"/></s>");
    list->LoadState(*saved);
    EXPECT_EQ(list->GetCurrentItem(), 1);
    EXPECT_EQ(list->GetItem(0)->mFlags & kZpItemCheckMask, 1);
    EXPECT_EQ(list->GetItem(1)->mFlags & kZpItemCheckMask, 0);
    EXPECT_NE(list->GetItem(2)->mFlags & kZpItemSelected, 0);
    // An empty current text writes no "selected".
    list->SetCurrentItem(3, false);
    ZpXmlItem empty;
    list->SaveState(empty);
    EXPECT_FALSE(empty.HasAttribute(ZpString("selected")));
}

TEST_F(ZpListBoxTest, CreatedFromTheElementName)
{
    auto xml = ParseXml("<window><listbox id=\"names\"><item text=\"One\"/></listbox></window>");
    MakeWindow(200, 120);
    ZpControl::LoadChildren(window.get(), *xml, false);
    ASSERT_EQ(window->GetChildCount(), 1);
    auto* list = dynamic_cast<ZpListBox*>(window->GetChild(0));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItemCount(), 1);
}

TEST_F(ZpListBoxTest, Golden)
{
    MakeWindow(180, 124);
    window->SetControlType(int32_t(ZpControlType::kPanel));
    auto* list = new ZpListBox(window.get(), ZpString("list"));
    list->SetPosition(10, 10);
    list->SetSize(160, 104);
    list->SetItemChecks(true);
    for (const char* text : {"Low shelf", "Peak", "High shelf", "Notch", "Band pass", "Low pass", "High pass"})
        list->AddTextItem(ZpString(text));
    list->GetItem(1)->mFlags |= 1;
    list->GetItem(3)->mFlags &= uint8_t(~kZpItemEnabled);
    Show();
    list->SetCurrentItem(2, false);
    ZpBitmap buffer;
    Capture(buffer);
    ZpExpectGoldenIn(buffer, "lists", "list_box");
}

TEST_F(ZpListBoxTest, AutomaticRowsFillNewspaperColumns)
{
    ZpListBox* list = NewList({}, 200, 100);
    list->SetItemHeight(0);
    list->SetColumnCount(2);
    // Alternating one- and three-line rows.
    for (int32_t i = 0; i < 12; ++i)
    {
        auto* item = new ZpListBoxItem(ZpContent(ZpString::FromUTF8(i % 2 == 0 ? "one" : "one\ntwo\nthree")));
        item->mContent.Edit().mTextFlags = 8;
        list->AddItem(item);
    }
    Pump();
    const ZpRect rows = list->GetRowsRect();
    const int32_t h0 = list->MeasureItemHeight(0), h1 = list->MeasureItemHeight(1);
    ASSERT_GT(h1, h0);
    EXPECT_EQ(list->GetItemRect(0), ZpRect(rows.left, rows.top, rows.left + list->GetColumnWidth() - 1, rows.top + h0 - 1));
    EXPECT_EQ(list->GetItemRect(1).top, rows.top + h0);
    // The first item that does not fit below the others starts the second column.
    int32_t y = 0, firstOfSecond = 0;
    while (y + list->MeasureItemHeight(firstOfSecond) <= int32_t(rows.GetHeight()))
        y += list->MeasureItemHeight(firstOfSecond++);
    EXPECT_EQ(list->GetItemRect(firstOfSecond).left, rows.left + list->GetColumnWidth());
    EXPECT_EQ(list->GetItemRect(firstOfSecond).top, rows.top);
    // Hit tests by column and height; Right moves into the next column.
    EXPECT_EQ(list->GetItemAt(rows.left + 2, rows.top + h0 + 1), 1);
    EXPECT_EQ(list->GetItemAt(rows.left + list->GetColumnWidth() + 2, rows.top + 1), firstOfSecond);
    Key(kZpKeyRight);
    EXPECT_EQ(list->GetCurrentItem(), firstOfSecond);
    Key(kZpKeyLeft);
    EXPECT_EQ(list->GetCurrentItem(), 0);
    // Scrolled to the end, the view shows the last item wholly.
    Key(kZpTestKeyEnd);
    EXPECT_EQ(list->GetCurrentItem(), 11);
    EXPECT_LE(list->GetFirstVisible(), 11);
    EXPECT_LT(11, list->GetFirstVisible() + list->GetPageSize());
}

TEST_F(ZpListBoxTest, HelpNamesTheUsageOfItsMode)
{
    ZpListBox* list = NewList(Numbered(2), 100, 60);
    auto lines = [list] {
        ZpXmlItem help;
        list->GetHelpRecord(help);
        ZpXmlItem::Iterator it(&help, ZpString("controlitem"));
        int32_t n = 0;
        while (it.Next() != nullptr)
            ++n;
        return std::to_string(n) + " " + help.GetAttribute(ZpString("controlname"), ZpString()).ToUTF8String();
    };
    EXPECT_EQ(lines(), "5 Listbox");
    list->SetMultiSelect(true);
    list->SetItemMovable(true);
    EXPECT_EQ(lines(), "8 Multi-selection listbox");
}
