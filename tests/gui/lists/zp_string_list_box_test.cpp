/*
 * Checks a list whose entries are filed under a tree of sections, and the modal window around it.
 * An entry gives a section path, the separator that splits it, a caption and a value; the path
 * picks or creates a tree node, and the current node decides which entries show as rows. Small
 * helpers turn rows and nodes into plain strings, so that a whole state is compared at once. The
 * window test installs a function in place of a modal loop and reads back what it recorded in
 * file-level variables.
 */
#include "gui/lists/zp_string_list_box.h"

#include "core/zp_exception.h"
#include "support/zp_counting_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Text(const ZpString& text)
{
    return text.ToUTF8String();
}

// Captions of the visible rows.
std::vector<std::string> Rows(const ZpStringListBoxWithTree& list)
{
    std::vector<std::string> rows;
    for (const ZpStringListBoxItem* item : list.GetShownItems())
        rows.push_back(Text(item->GetText()));
    return rows;
}

// The captions from the root down to node, joined by "/".
std::string PathOf(const ZpTreeControlItem* node)
{
    std::string path;
    // Climbs by mParent and puts each caption in front, with "/" only once something is there:
    // "Low", then "Filter/Low", then "Global/Filter/Low".
    for (; node != nullptr; node = node->mParent)
        path = Text(node->GetText()) + (path.empty() ? "" : "/" + path);
    return path;
}

} // namespace

TEST(ZpStringListBoxWithTree, SectionPathsBecomeSharedNodes)
{
    ZpStringListBoxWithTree list("list", "Global");
    // Five entries need only three nodes: Filter, Low and High. The third entry finds Low again,
    // the empty path stays on the root, and "Filter" alone ends at the node the first entry made
    // on its way down.
    list.AddEntry("Filter - Low", " - ", "Cut-off", 10);
    list.AddEntry("Filter - High", " - ", "Gain", 11);
    list.AddEntry("Filter - Low", " - ", "Q", 12);
    list.AddEntry("", " - ", "Volume", 13);
    list.AddEntry("Filter", " - ", "Mode", 14);

    ZpTreeControlItem* root = list.GetRoot();
    EXPECT_EQ(Text(root->GetText()), "Global");
    ASSERT_EQ(root->GetChildCount(), 1);
    ZpTreeControlItem* filter = root->GetChild(0);
    ASSERT_EQ(filter->GetChildCount(), 2) << "equal first parts share one node";
    ZpTreeControlItem* low = filter->GetChild(0);
    ZpTreeControlItem* high = filter->GetChild(1);
    EXPECT_EQ(PathOf(low), "Global/Filter/Low");
    EXPECT_EQ(PathOf(high), "Global/Filter/High");
    EXPECT_EQ(low->mLevel, 2) << "a path of two levels lies two levels below the root";
    EXPECT_EQ(low->mNext, high);
    EXPECT_EQ(high->mPrevious, low);
    EXPECT_EQ(low->mFlags, 0x34);
    // The root is not counted.
    EXPECT_EQ(list.GetNodeCount(), 3);
    EXPECT_EQ(list.FindSection("Filter - Low"), low);
    EXPECT_EQ(list.FindSection("Filter"), filter);
    // A path is matched from the root, so the last part alone finds nothing.
    EXPECT_EQ(list.FindSection("Low"), nullptr);
    EXPECT_TRUE(list.HasSections());

    EXPECT_EQ(list.GetEntry(0).mNode, low);
    EXPECT_EQ(list.GetEntry(3).mNode, root);
    EXPECT_EQ(list.GetEntry(4).mNode, filter);

    // The root is current at first and lists the entries without section.
    list.Repaint();
    EXPECT_EQ(list.GetCurrentNode(), root);
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"Volume"}));
    list.SetCurrentNode(low);
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"Cut-off", "Q"}));
    // "Q" is the second row under Low but was the third entry added, hence index 2 on row 1.
    EXPECT_EQ(list.GetShownItems()[1]->mUserData, 2) << "a row carries its entry's index";
    EXPECT_EQ(list.GetShownItems()[1]->mFlags, 0x24);
}

TEST(ZpStringListBoxWithTree, ThreePartsThenTwoReuseTheChain)
{
    ZpStringListBoxWithTree list("list", "Root");
    list.AddEntry("A - B - C", " - ", "deep", 1);
    list.AddEntry("A - B", " - ", "middle", 2);
    // A, B and C come from the first entry; the second stops at B and adds none.
    EXPECT_EQ(list.GetNodeCount(), 3);
    ZpTreeControlItem* b = list.GetRoot()->GetChild(0)->GetChild(0);
    EXPECT_EQ(list.GetEntry(1).mNode, b);
    EXPECT_EQ(b->GetChildCount(), 1);
    EXPECT_EQ(PathOf(b->GetChild(0)), "Root/A/B/C");
}

TEST(ZpStringListBoxWithTree, WithoutSectionsOnePlainListOfEveryEntry)
{
    ZpStringListBoxWithTree list("list", "Global");
    for (int32_t i = 0; i < 4; i++)
        list.AddEntry("", " - ", ZpString::FromInteger(i), i);
    list.Repaint();
    EXPECT_FALSE(list.HasSections());
    EXPECT_EQ(list.GetNodeCount(), 0);
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"0", "1", "2", "3"}));
}

TEST(ZpStringListBoxWithTree, SelectValueMakesNodeAndRowCurrent)
{
    ZpStringListBoxWithTree list("list", "Global");
    list.AddEntry("", " - ", "Volume", 0);
    list.AddEntry("Env - Attack", " - ", "Time", 7);
    list.AddEntry("Env - Attack", " - ", "Curve", 8);
    list.Repaint();
    EXPECT_EQ(list.GetCurrentItem(), -1);
    // Zero is also the value of "Volume", so it cannot tell "no row" from that entry; the current
    // row and the text are checked as well.
    EXPECT_EQ(list.GetSelectedValue(), 0) << "no current row";
    EXPECT_EQ(list.GetCurrentText().IsEmpty(), true);

    // The value alone is enough: its entry names the node, the node becomes current, and "Curve"
    // is row 1 there.
    list.SelectValue(8);
    EXPECT_EQ(list.GetCurrentNode(), list.FindSection("Env - Attack"));
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"Time", "Curve"}));
    EXPECT_EQ(list.GetCurrentItem(), 1);
    EXPECT_EQ(list.GetSelectedValue(), 8);
    EXPECT_EQ(Text(list.GetCurrentText()), "Curve");

    list.SelectValue(0);
    EXPECT_EQ(list.GetCurrentNode(), list.GetRoot());
    EXPECT_EQ(Text(list.GetCurrentText()), "Volume");

    try
    {
        list.SelectValue(99);
        ADD_FAILURE() << "no exception";
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "Unknown item to set.");
        EXPECT_TRUE(e.GetContext().IsEmpty());
        EXPECT_EQ(e.GetCode(), 0);
    }
    EXPECT_EQ(list.GetSelectedValue(), 0) << "an unknown value changes nothing";

    // Another node leaves the list without a current row; rows outside the list clear it.
    list.SetCurrentItem(0);
    // "Env" exists only as a step on the way to "Attack" and holds no entry itself, so its list is
    // empty.
    list.SetCurrentNode(list.FindSection("Env"));
    EXPECT_TRUE(Rows(list).empty());
    EXPECT_EQ(list.GetCurrentItem(), -1);
    list.SetCurrentNode(list.FindSection("Env - Attack"));
    list.SetCurrentItem(5);
    EXPECT_EQ(list.GetCurrentItem(), -1);
    // Null is ignored and the current node stays.
    list.SetCurrentNode(nullptr);
    EXPECT_EQ(list.GetCurrentNode(), list.FindSection("Env - Attack"));
}

TEST(ZpStringListBoxWithTree, FailedAllocationsLeakNothing)
{
    // The list is local to the lambda, so once constructed it is also destroyed when an exception
    // unwinds the call. The entries cover a three-level chain, a branch sharing its first part,
    // and the root.
    EXPECT_GT(ZpCountingHooks::RunWithFailures([] {
                  ZpStringListBoxWithTree list("list", "Global");
                  list.AddEntry("A - B - C", " - ", "one", 1);
                  list.AddEntry("A - D", " - ", "two", 2);
                  list.AddEntry("", " - ", "three", 3);
                  list.SelectValue(2);
              }),
              0);
}

namespace {

// The runner is installed as a plain function pointer and cannot capture, so it leaves its
// findings here.
int32_t sRuns = 0;
ZpControl* sOwner = nullptr;
std::string sTitle;

// Plays the user's part: makes row 1 current and ends with the double click's result, which
// becomes the result of the modal run.
int32_t ChooseCurveAndAccept(ZpStringListBoxWithTreeWindow& window, ZpControl* owner)
{
    sRuns++;
    sOwner = owner;
    sTitle = Text(window.GetTitle());
    window.SetCurrentItem(1);
    return window.OnListDoubleClick();
}

} // namespace

TEST(ZpStringListBoxWithTreeWindow, ModalRunGoesThroughTheInstalledRunner)
{
    ZpStringListBoxWithTreeWindow window("Chooser", "Choose", "Global");
    window.AddEntry("Env", " - ", "Time", 7);
    window.AddEntry("Env", " - ", "Curve", 8);
    EXPECT_EQ(Text(window.GetName()), "Chooser");
    // Also makes "Env" current; the runner's row 1 counts within that node.
    window.SelectValue(7);

    // The call returns the runner installed before, so this checks that none was set and leaves
    // none.
    ASSERT_EQ(ZpStringListBoxWithTreeWindow::SetModalRunner(nullptr), nullptr);
    EXPECT_EQ(window.ShowModal(nullptr), kZpModalCancel) << "no window system: cancelled, never a fake OK";
    EXPECT_EQ(window.GetSelectedValue(), 7);

    ZpStringListBoxWithTreeWindow::SetModalRunner(&ChooseCurveAndAccept);
    // A recognisable non-null address; the runner stores it and the test compares it.
    ZpControl* owner = reinterpret_cast<ZpControl*>(&window);
    EXPECT_EQ(window.ShowModal(owner), kZpModalOK);
    // Takes the runner out again, so it does not stay installed for later tests.
    EXPECT_EQ(ZpStringListBoxWithTreeWindow::SetModalRunner(nullptr), &ChooseCurveAndAccept);
    EXPECT_EQ(sRuns, 1);
    EXPECT_EQ(sOwner, owner);
    EXPECT_EQ(sTitle, "Choose");
    EXPECT_EQ(window.GetSelectedValue(), 8) << "the value passed with the chosen entry";

    window.SetCurrentItem(-1);
    EXPECT_EQ(window.OnListDoubleClick(), 0) << "no valid row: the loop goes on";
}
