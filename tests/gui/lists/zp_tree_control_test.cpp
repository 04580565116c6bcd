// The tree control through its root window: display order, keyboard, wheel and mouse, opening and
// closing branches, checks, XML and saved state.
#include "gui/lists/zp_tree_control.h"

#include "gui/lists/zp_preset_tree.h"

#include "gui/window/layouts/zp_xml_loader.h"
#include "io/zp_xml_item.h"
#include "zp_lists_fixture.h"

#include <cstring>
#include <string>

namespace {

// Records what the tree reports. Captions are appended with ";" so that one string comparison
// covers the order and any repeats, as in "Drums;Drums;Kit;".
class TreeEvents : public ZpEventTarget
{
public:
    void OnSelection(const ZpOnNotifyParams&) { ++selections; }
    void OnCheck(const ZpOnItemParams<ZpTreeControlItem*>& p) { checked += p.item->GetText().ToUTF8String() + ";"; }
    void OnExpand(const ZpOnItemParams<ZpTreeControlItem*>& p) { expanded += p.item->GetText().ToUTF8String() + ";"; }
    int32_t selections = 0;
    std::string checked;
    std::string expanded;
};

// Parses text held in memory; the caller owns the result. A parse error is reported with the text
// but does not stop the test, and the element is returned all the same.
std::unique_ptr<ZpXmlItem> ParseXml(const char* text)
{
    ZpMemoryStream stream;
    stream.AttachBuffer(text, static_cast<int32_t>(std::strlen(text)));
    auto root = std::make_unique<ZpXmlItem>();
    EXPECT_TRUE(root->LoadFromStream(stream)) << text;
    return root;
}

// Root "Presets" with Bass (Deep, Round), Drums (Kit (Snare, Kick)), Keys, Pads, Strings, Voices.
const char* const kTreeXml =
    "<treecontrol itemheight=\"20\" itemchecks=\"1\">"
    "<item text=\"Presets\">"
    "<item text=\"Bass\"><item text=\"Deep\"/><item text=\"Round\"/></item>"
    "<item text=\"Drums\"><item text=\"Kit\"><item text=\"Snare\"/><item text=\"Kick\"/></item></item>"
    "<item text=\"Keys\"/><item text=\"Pads\"/><item text=\"Strings\"/><item text=\"Voices\"/>"
    "</item></treecontrol>";

// Fixture around one tree in the window. NewTree fills in the tree and connects the recorder; the
// helpers find items by caption and turn them into strings or click points. A test that needs a
// second tree resets the window first and looks its items up again, since pointers from the first
// tree no longer count.
class ZpTreeControlTest : public ZpListsTest
{
protected:
    // A shown window holding a tree of kTreeXml (or xml) with five whole rows.
    ZpTreeControl* NewTree(const char* xml = kTreeXml, bool showRoot = true)
    {
        MakeWindow(220, 130);
        tree = new ZpTreeControl(window.get(), ZpString("tree"));
        tree->SetPosition(10, 10);
        auto element = ParseXml(xml);
        // The events are connected further down, after loading, so a selection made while loading
        // is not recorded.
        tree->LoadFromXml(*element);
        tree->SetShowRoot(showRoot);
        // A first size only. Once shown, the client height is measured and the size corrected: a
        // frame taking 6 pixels leaves 98, so the height becomes 204 - 98 = 106 and the client
        // 100, which is five rows of 20.
        tree->SetSize(200, 104);
        tree->GetSelectionChangeEvent().Connect(&events, &TreeEvents::OnSelection);
        tree->GetItemCheckEvent().Connect(&events, &TreeEvents::OnCheck);
        tree->GetItemExpandEvent().Connect(&events, &TreeEvents::OnExpand);
        Show();
        // Five whole rows, whatever the style's frame.
        tree->SetSize(200, 104 + 100 - int32_t(tree->GetClientRect().GetHeight()));
        // The corrected size must be laid out and painted before rows are counted or clicked.
        window->RelayoutWindow();
        tree->Repaint();
        Pump();
        EXPECT_EQ(tree->GetVisibleRowCount(), 5) << tree->GetRowHeight();
        return tree;
    }
    // Walks down from the root, whose own caption is not part of the path: "Drums/Kit" looks for
    // Drums among the root's children, then Kit below it. Closed branches are searched too. An
    // empty path gives the root, a missing part null; among siblings of equal caption the last one
    // is taken.
    ZpTreeControlItem* Find(const char* path)
    {
        ZpTreeControlItem* node = tree->GetRootItem();
        std::string rest = path;
        while (!rest.empty() && node != nullptr)
        {
            const size_t slash = rest.find('/');
            const std::string part = rest.substr(0, slash);
            rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
            ZpTreeControlItem* next = nullptr;
            for (int32_t i = 0; i < node->GetChildCount(); ++i)
                if (node->GetChild(i)->GetText().ToUTF8String() == part)
                    next = node->GetChild(i);
            node = next;
        }
        return node;
    }
    std::string Name(ZpTreeControlItem* item) { return item == nullptr ? "(none)" : item->GetText().ToUTF8String(); }
    // Lists the captions from the top item on, following open branches to the end and not just the
    // five rows in view. After scrolling, the rows above the top item are missing. Each caption is
    // followed by a space, the last one too.
    std::string Rows()
    {
        std::string rows;
        for (ZpTreeControlItem* item = tree->GetTopItem(); item != nullptr; item = tree->GetNextVisibleItem(item))
            rows += Name(item) + " ";
        return rows;
    }
    // Window coordinates of a point in the row of item, dx from the client's left edge.
    ZpPoint RowPoint(ZpTreeControlItem* item, int32_t dx)
    {
        // The result is the row's number within the view; below zero there is no row to point at
        // and the test fails. The point lies at half the row's height.
        ZpRect rect;
        EXPECT_GE(tree->GetItemRect(item, rect), 0) << Name(item);
        return ZpPoint{tree->GetOriginX() + tree->GetClientRect().left + dx,
                       tree->GetOriginY() + (rect.top + rect.bottom) / 2};
    }
    // The expand mark's column of item (level + 1 with the root shown).
    int32_t MarkX(ZpTreeControlItem* item) { return 2 + item->mLevel * 14 + 5; }

    // Set by NewTree or by the test itself; Find, Rows and RowPoint need it.
    ZpTreeControl* tree = nullptr;
    TreeEvents events;
};

} // namespace

TEST_F(ZpTreeControlTest, DisplayOrderFollowsOpenBranchesWithOrWithoutTheRoot)
{
    NewTree();
    EXPECT_EQ(Rows(), "Presets Bass Deep Round Drums Kit Snare Kick Keys Pads Strings Voices ");
    EXPECT_EQ(tree->GetItemCount(), 12);
    EXPECT_EQ(Name(tree->GetCurrentItem()), "Presets") << "the first item becomes current";
    // The flag is written straight into the item, so no expand event is sent; the Repaint follows
    // before anything is counted. Without Deep and Round, 12 items become 10.
    Find("Bass")->mFlags &= uint8_t(~kZpItemOpen);
    tree->Repaint();
    EXPECT_EQ(tree->GetItemCount(), 10);
    EXPECT_EQ(tree->GetRowOfItem(Find("Bass/Deep")), -1);
    // Going back from Drums skips the children of the closed Bass, while going back from Keys
    // descends through the open Drums and Kit to Kick.
    EXPECT_EQ(Name(tree->GetPrevVisibleItem(Find("Drums"))), "Bass");
    EXPECT_EQ(Name(tree->GetPrevVisibleItem(Find("Keys"))), "Kick");

    // Without the root the children form the first level; Up from the first row reaches the
    // hidden root, and no row is then highlighted.
    window.reset();
    NewTree(kTreeXml, false);
    EXPECT_EQ(Name(tree->GetFirstItem()), "Bass");
    // With false the selection changes without a notification; the tests that count selections
    // depend on it.
    tree->SetCurrentItem(Find("Bass"), false);
    Key(kZpKeyUp);
    EXPECT_EQ(tree->GetCurrentItem(), tree->GetRootItem());
    EXPECT_EQ(tree->GetVisibleRowOfItem(tree->GetRootItem()), -1);
}

TEST_F(ZpTreeControlTest, KeysAndWheelMoveTheSelectionOneItemAtATime)
{
    NewTree();
    // One input and the item it must lead to; a key of 0 means a wheel step.
    struct Step
    {
        uint32_t key;
        int32_t wheel;
        const char* current;
    };
    // Each step starts where the one before ended. The size of a wheel turn does not matter: three
    // notches down go from Bass to Deep, two up from Round to Deep. Page Down moves by the five
    // rows of the view, from Presets at position 0 to Kit at 5.
    const Step steps[] = {
        {kZpKeyDown, 0, "Bass"},          {kZpKeyDown, 0, "Deep"},   {kZpKeyUp, 0, "Bass"},
        {0, -120 * 3, "Deep"},            {0, -120, "Round"},        {0, 240, "Deep"},
        {kZpTestKeyEnd, 0, "Voices"},     {kZpTestKeyHome, 0, "Presets"},
        {kZpTestKeyPageDown, 0, "Kit"}, {0x21, 0, "Presets"},
    };
    for (const Step& step : steps)
    {
        if (step.key != 0)
            Key(step.key);
        else
            Mouse(ZpSystemEvent::kMouseWheel, RowPoint(tree->GetTopItem(), 40), 0, step.wheel);
        EXPECT_EQ(Name(tree->GetCurrentItem()), step.current) << step.key << " " << step.wheel;
    }
    // One notification a step, also for the jumps across many items.
    EXPECT_EQ(events.selections, int32_t(std::size(steps)));

    // End shows the last item on the last whole row, not on the first.
    Key(kZpTestKeyEnd);
    ZpRect rect;
    // Voices is item 11 counted from 0; on row 4, the last whole row, it leaves item 7, Kick, at
    // the top.
    EXPECT_EQ(tree->GetItemRect(Find("Voices"), rect), 4);
    EXPECT_EQ(Name(tree->GetTopItem()), "Kick");
}

TEST_F(ZpTreeControlTest, ClosingABranchWithTheCurrentItemSelectsTheBranchSilently)
{
    NewTree();
    ZpTreeControlItem* kit = Find("Drums/Kit");
    tree->SetCurrentItem(Find("Drums/Kit/Kick"), false);
    // Kick lies two levels below Drums, so the current item is looked for in the whole closed
    // branch and not just among the direct children.
    tree->ToggleExpand(Find("Drums"));
    Pump();
    EXPECT_EQ(tree->GetCurrentItem(), Find("Drums"));
    EXPECT_EQ(events.selections, 0);
    EXPECT_EQ(events.expanded, "Drums;");
    EXPECT_EQ(tree->GetRowOfItem(kit), -1);

    // Opening a branch low in the view scrolls so that its last child shows, the branch too.
    tree->ToggleExpand(Find("Drums"));
    tree->SetTopItem(Find("Presets"));
    // Closed through the flag, so this leaves no "Kit;" in the record checked below.
    kit->mFlags &= uint8_t(~kZpItemOpen);
    tree->Repaint();
    tree->SetTopItem(Find("Bass/Round"));
    ZpRect rect;
    // With Round at the top, Drums is on row 1 and Kit on row 2.
    ASSERT_EQ(tree->GetItemRect(kit, rect), 2);
    // Kit is at level 2, so its mark is hit at 2 + 2 * 14 + 5 = 35 pixels from the client's left
    // edge.
    Mouse(ZpSystemEvent::kLeftDown, RowPoint(kit, MarkX(kit)));
    Mouse(ZpSystemEvent::kLeftUp, RowPoint(kit, MarkX(kit)));
    EXPECT_NE(kit->mFlags & kZpItemOpen, 0);
    EXPECT_GE(tree->GetItemRect(Find("Drums/Kit/Kick"), rect), 0);
    EXPECT_GE(tree->GetItemRect(kit, rect), 0);
    // Drums closed, Drums opened again, Kit opened by the click.
    EXPECT_EQ(events.expanded, "Drums;Drums;Kit;");

    // A double click on a leaf opens nothing; on a branch it toggles it.
    Mouse(ZpSystemEvent::kLeftDoubleClick, RowPoint(Find("Drums/Kit/Snare"), 120));
    EXPECT_EQ(events.expanded, "Drums;Drums;Kit;");
    // 120 pixels in lies to the right of the mark, so it is the double click on the row itself
    // that toggles.
    Mouse(ZpSystemEvent::kLeftDoubleClick, RowPoint(kit, 120));
    EXPECT_EQ(kit->mFlags & kZpItemOpen, 0);
}

TEST_F(ZpTreeControlTest, ChecksNeverSpreadAndAreSavedAndRestoredByName)
{
    NewTree();
    ZpTreeControlItem* drums = Find("Drums");
    tree->SetCurrentItem(drums, false);
    // The space key toggles the check of the current item.
    Key(' ');
    // A click on the check box of Deep (right of its column).
    ZpTreeControlItem* deep = Find("Bass/Deep");
    // The box stands one column of 14 pixels to the right of the mark: for Deep at level 2 that is
    // 2 + 3 * 14 + 2 = 46.
    const int32_t boxX = 2 + (deep->mLevel + 1) * 14 + 2;
    Mouse(ZpSystemEvent::kLeftDown, RowPoint(deep, boxX));
    Mouse(ZpSystemEvent::kLeftUp, RowPoint(deep, boxX));
    EXPECT_EQ(events.checked, "Drums;Deep;");
    // Drums is checked but its child Kit is not; Deep is checked but its parent Bass is not.
    EXPECT_EQ(Find("Drums/Kit")->mFlags & kZpItemCheckMask, 0);
    EXPECT_EQ(Find("Bass")->mFlags & kZpItemCheckMask, 0);
    Find("Keys")->mFlags |= 2; // the third state, saved as checked

    tree->SetCurrentItem(Find("Drums/Kit/Snare"), false);
    Find("Bass")->mFlags &= uint8_t(~kZpItemOpen);
    ZpXmlItem state;
    tree->SaveState(state);

    // A fresh tree from the same XML, everything open and unchecked, restores the saved states.
    window.reset();
    NewTree();
    // Drops what the first tree recorded. The connections NewTree has just made stay in force, as
    // the single selection counted below shows.
    events = TreeEvents();
    tree->LoadState(state);
    Pump();
    EXPECT_EQ(Name(tree->GetCurrentItem()), "Snare");
    EXPECT_EQ(events.selections, 1);
    EXPECT_EQ(Find("Drums")->mFlags & kZpItemCheckMask, 1);
    // Deep gets its check back although Bass is restored closed: restoring is not limited to items
    // on display.
    EXPECT_EQ(Find("Bass/Deep")->mFlags & kZpItemCheckMask, 1);
    EXPECT_EQ(Find("Keys")->mFlags & kZpItemCheckMask, 1);
    EXPECT_EQ(Find("Bass")->mFlags & kZpItemOpen, 0);
    EXPECT_NE(Find("Drums/Kit")->mFlags & kZpItemOpen, 0);
}

TEST_F(ZpTreeControlTest, SavedSelectionFallsBackToTheNearestSurvivingAncestor)
{
    NewTree();
    struct Case
    {
        const char* state;
        const char* selected;
    };
    // The saved path starts below the root and is followed part by part until one is missing. In
    // the third case the first part already fails, so the root is taken, even though a Kit exists
    // further down.
    const Case cases[] = {
        // Identifiers match without regard to case.
        {"<s><selected><item id=\"DRUMS\"/><item id=\"kit\"/></selected></s>", "Kit"},
        // The leaf was removed: its parent.
        {"<s><selected><item id=\"Drums\"/><item id=\"Kit\"/><item id=\"Cymbal\"/></selected></s>", "Kit"},
        {"<s><selected><item id=\"Gone\"/><item id=\"Kit\"/></selected></s>", "Presets"},
        // No "selected" at all: the root, with notification.
        {"<s/>", "Presets"},
    };
    for (const Case& c : cases)
    {
        // Every case has to start away from its result. The first two both end on Kit and the last
        // two on Presets, so without this step the second of each pair would begin on the item it
        // expects.
        tree->SetCurrentItem(Find("Keys"), false);
        Pump();
        // Cleared after the Pump, so that only the notification from LoadState is counted.
        events.selections = 0;
        auto state = ParseXml(c.state);
        tree->LoadState(*state);
        Pump();
        EXPECT_EQ(Name(tree->GetCurrentItem()), c.selected) << c.state;
        EXPECT_EQ(events.selections, 1) << c.state;
    }
}

TEST_F(ZpTreeControlTest, ZeroRowHeightIsClampedToOnePixel)
{
    auto xml = ParseXml("<treecontrol itemheight=\"0\"><item text=\"a\"><item text=\"b\"/></item></treecontrol>");
    MakeWindow(100, 60);
    tree = new ZpTreeControl(window.get(), ZpString("tree"));
    tree->SetSize(80, 40);
    tree->LoadFromXml(*xml);
    // The limit holds for the attribute as well as for the setter called next.
    EXPECT_EQ(tree->GetItemHeight(), 1);
    tree->SetItemHeight(0);
    EXPECT_EQ(tree->GetItemHeight(), 1);
    tree->SetItemHeight(-5);
    EXPECT_GE(tree->GetRowHeight(), 1);
    Show();
    Pump();
    ZpBitmap bitmap;
    Capture(bitmap);
    EXPECT_GT(tree->GetVisibleRowCount(), 0);
    // No expectation follows: with such low rows the click only has to return.
    Mouse(ZpSystemEvent::kLeftDown, ZpPoint{tree->GetOriginX() + 40, tree->GetOriginY() + 30});
}

TEST_F(ZpTreeControlTest, CreatedFromTheElementNameWithTheMarkedItemSelected)
{
    // Both a and its child b are marked as selected, and b has a check value beyond the known
    // states.
    auto xml = ParseXml("<window><treecontrol showroot=\"0\" minvisiblerows=\"3\">"
                        "<item text=\"r\"><item text=\"a\" selected=\"1\"><item text=\"b\" selected=\"1\" "
                        "check=\"6\" open=\"0\"/></item><item text=\"c\" enabled=\"0\" hascheckbox=\"0\"/></item>"
                        "</treecontrol></window>");
    MakeWindow(200, 120);
    // The control is created from its element's name, and the cast below proves its type.
    ZpControl::LoadChildren(window.get(), *xml, false);
    ASSERT_EQ(window->GetChildCount(), 1);
    tree = dynamic_cast<ZpTreeControl*>(window->GetChild(0));
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(tree->IsShowRoot());
    EXPECT_EQ(Name(tree->GetCurrentItem()), "b") << "a descendant's mark wins";
    // Of check 6, which is 4 + 2, only the 2 remains, and the open bit is clear because of
    // open="0".
    EXPECT_EQ(Find("a/b")->mFlags & (kZpItemCheckMask | kZpItemOpen), 2);
    EXPECT_EQ(Find("c")->mFlags & (kZpItemEnabled | kZpItemHasCheckBox), 0);
    int32_t w = 0, h = 0;
    tree->GetMinimalSize(w, h);
    // The minimal height comes from minvisiblerows, not from the number of items.
    EXPECT_EQ(h, 3 * tree->GetRowHeight());
    ZpXmlItem help;
    tree->GetHelpRecord(help);
    EXPECT_EQ(help.GetAttribute(ZpString("controlname"), ZpString()).ToUTF8String(), "Tree-control");
}

TEST_F(ZpTreeControlTest, Golden)
{
    MakeWindow(180, 144);
    window->SetControlType(int32_t(ZpControlType::kPanel));
    tree = new ZpTreeControl(window.get(), ZpString("tree"));
    tree->SetPosition(10, 10);
    tree->SetSize(160, 124);
    auto element = ParseXml(kTreeXml);
    tree->LoadFromXml(*element);
    // Set after loading, because the XML brings its own height of 20.
    tree->SetItemHeight(18);
    // One item for each state in the picture: checked, third state, closed branch, disabled. The
    // checks start at 0, so the OR gives exactly 1 and 2.
    Find("Bass/Deep")->mFlags |= 1;
    Find("Drums")->mFlags |= 2;
    Find("Drums/Kit")->mFlags &= uint8_t(~kZpItemOpen);
    Find("Keys")->mFlags &= uint8_t(~kZpItemEnabled);
    Show();
    tree->SetCurrentItem(Find("Bass/Round"), false);
    ZpBitmap buffer;
    Capture(buffer);
    ZpExpectGoldenIn(buffer, "lists", "tree_control");
}

TEST_F(ZpTreeControlTest, PresetFoldersMirrorTheDocumentAndRestoreTheFirstMatchingSibling)
{
    MakeWindow(220, 130);
    auto* presets = new ZpPresetTreeControl(window.get(), ZpString("tree"));
    presets->SetPosition(10, 10);
    presets->SetSize(200, 110);
    // A document without directories: the preset gets no row of its own, and the root stands
    // alone.
    auto empty = ParseXml("<Presets><Preset Name=\"Init\"/></Presets>");
    presets->SetDocument(empty.get());
    Show();
    EXPECT_EQ(presets->GetItemCount(), 1) << "the single row Default";
    const ZpContent rootContent = presets->GetRootItem()->GetContent();
    EXPECT_EQ(rootContent->mText.ToUTF8String(), "Default");
    EXPECT_EQ(rootContent->mFont, 2);

    auto document = ParseXml("<Presets><Directory Name=\"Bass\"><Directory Name=\"Deep\"/></Directory>"
                             "<Directory Name=\"bass\"/><Preset Name=\"x\"/><Directory Name=\"Keys\"/></Presets>");
    presets->SetDocument(document.get());
    ZpPresetTreeNode* root = presets->GetRootItem();
    // Bass, bass and Keys; the preset between them is left out.
    ASSERT_EQ(root->mChildren.GetCount(), 3);
    ZpPresetTreeNode* first = root->mChildren.Get(0);
    EXPECT_EQ(first->mChildren.Get(0)->GetContent()->mText.ToUTF8String(), "Deep");
    // The way back from a document element to its node.
    EXPECT_EQ(presets->FindNodeOf(first->mChildren.Get(0)->mElement), first->mChildren.Get(0));
    // "BASS" matches both Bass and bass when case is ignored; the first sibling must win.
    auto state = ParseXml("<s><selected><item id=\"BASS\"/></selected></s>");
    presets->LoadState(*state);
    EXPECT_EQ(presets->GetCurrentItem(), first);

    // A document nested deeper than the tree shows stops at the cap.
    ZpXmlItem deep(ZpString("Presets"));
    ZpXmlItem* element = &deep;
    // Each directory is added inside the one before, giving a single chain twenty longer than the
    // cap.
    for (int32_t i = 0; i < ZpPresetTreeControl::kMaxDepth + 20; ++i)
    {
        element = element->AddSubItem(ZpString("Directory"));
        element->SetAttribute(ZpString("Name"), ZpString::FromInteger(i));
    }
    presets->SetDocument(&deep);
    ZpPresetTreeNode* node = presets->GetRootItem();
    // Every node has at most one child here, so following the first one reaches the deepest.
    while (node->mChildren.GetCount() > 0)
        node = node->mChildren.Get(0);
    EXPECT_EQ(node->mLevel, ZpPresetTreeControl::kMaxDepth);
    // The documents are locals and the control outlives them. Without a document there is no root,
    // so no node is left that refers to their elements.
    presets->SetDocument(nullptr);
    EXPECT_EQ(presets->GetRootItem(), nullptr);
}
