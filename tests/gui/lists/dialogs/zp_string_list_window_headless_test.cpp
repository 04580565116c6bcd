// The window of the list with a section tree, run modally on the virtual screen with scripted
// input: the tree of sections beside the list of the current section, one plain list without
// sections, and the row chosen by Enter or a double click, or nothing after Cancel.
#include "gui/lists/dialogs/zp_string_list_window.h"

#include "gui/controls/zp_splitter.h"
#include "gui/lists/zp_list_box.h"
#include "gui/lists/zp_string_list_box.h"
#include "gui/lists/zp_tree_control.h"
#include "zp_dialogs_fixture.h"

#include <string>
#include <vector>

namespace {

// Fixture that opens the window through its real modal path. The modal runner is static and so
// shared by all windows of the type, which is why SetUp and TearDown swap it around each test.
class ZpStringListWindowTest : public ZpDialogsTest
{
protected:
    void SetUp() override
    {
        ZpDialogsTest::SetUp();
        // SetModalRunner hands back the runner it replaces. It is taken before the install call,
        // so TearDown can put back the one that was there before the test.
        mPrevious = ZpStringListBoxWithTreeWindow::SetModalRunner(nullptr);
        ZpInstallStringListBoxWithTreeWindow();
    }
    void TearDown() override
    {
        ZpStringListBoxWithTreeWindow::SetModalRunner(mPrevious);
        ZpDialogsTest::TearDown();
    }
    // Depth-first search by name, starting with the control itself. A control with the right name
    // but another type gives null from the cast and its children are not searched, yet the loop in
    // its parent goes on to the next sibling. The result is null when nothing fits.
    template <class T>
    static T* Find(ZpControl* control, const char* name)
    {
        if (control->GetName() == ZpString(name))
            return dynamic_cast<T*>(control);
        for (int32_t i = 0; i < control->GetChildCount(); ++i)
            if (T* found = Find<T>(control->GetChild(i), name))
                return found;
        return nullptr;
    }
    static std::vector<std::string> Rows(ZpListBox* list)
    {
        std::vector<std::string> rows;
        for (int32_t i = 0; i < list->GetItemCount(); ++i)
            rows.push_back(list->GetItem(i)->GetText().ToUTF8String());
        return rows;
    }
    // Sends down, up, double click, up, the order in which Windows reports a double click. The
    // item's rectangle is relative to the list, so the list's origin is added to reach the root's
    // coordinates: a row from 0 to 100 in a list at 20 is hit at x = 70.
    void DoubleClickRow(ZpListBox* list, int32_t index)
    {
        const ZpRect r = list->GetItemRect(index);
        const int32_t x = list->GetOriginX() + (r.left + r.right) / 2;
        const int32_t y = list->GetOriginY() + (r.top + r.bottom) / 2;
        ZpControl* root = list->GetRoot();
        ws->InjectMouse(root, ZpSystemEvent::kLeftDown, x, y);
        ws->InjectMouse(root, ZpSystemEvent::kLeftUp, x, y);
        ws->InjectMouse(root, ZpSystemEvent::kLeftDoubleClick, x, y);
        ws->InjectMouse(root, ZpSystemEvent::kLeftUp, x, y);
    }

    ZpStringListBoxWithTreeWindow::ModalRunner mPrevious = nullptr;
};

// The parameter chooser's entries: sections of one and two levels and entries without a section.
void Fill(ZpStringListBoxWithTreeWindow& data)
{
    data.AddEntry(ZpString(), ZpString(" - "), ZpString("Bypass"), 0);
    data.AddEntry(ZpString("Main"), ZpString(" - "), ZpString("Gain"), 1);
    // The separator splits the section into Filter below Main. Pan follows later with value 2, so
    // a section's entries need not be added together, and a value differs from the order of
    // adding.
    data.AddEntry(ZpString("Main - Filter"), ZpString(" - "), ZpString("Cutoff"), 3);
    data.AddEntry(ZpString("Main - Filter"), ZpString(" - "), ZpString("Resonance"), 4);
    data.AddEntry(ZpString("Main"), ZpString(" - "), ZpString("Pan"), 2);
}

} // namespace

TEST_F(ZpStringListWindowTest, TheTreeChoosesTheSectionAndADoubleClickTheEntry)
{
    ZpStringListBoxWithTreeWindow data(ZpString("ParameterSelector"), ZpString("Select parameter"), ZpString("Global"));
    Fill(data);
    data.SelectValue(2);
    std::vector<std::string> opened, filter;
    std::string title;
    ZpControl* window = nullptr;
    // The steps run while ShowModal below is waiting. What they read goes into locals of the test,
    // because the window is gone once ShowModal returns.
    Script({[&] {
                window = ws->GetActiveWindow();
                ASSERT_NE(window, nullptr);
                title = ws->GetWindowState(window).title.ToUTF8String();
                EXPECT_NE(Find<ZpSplitter>(window, "splitter"), nullptr);
                EXPECT_EQ(Find<ZpListBox>(window, "listsingle"), nullptr);
                auto* list = Find<ZpListBox>(window, "list");
                auto* tree = Find<ZpTreeControl>(window, "tree");
                ASSERT_NE(list, nullptr);
                ASSERT_NE(tree, nullptr);
                // Opened at the preselected entry: its section and its row.
                opened = Rows(list);
                EXPECT_EQ(tree->GetCurrentItem(), data.FindSection(ZpString("Main")));
                // Value 2 is Pan, the second entry of Main, hence row 1.
                EXPECT_EQ(list->GetCurrentItem(), 1);
                // Down in the tree goes to the first subsection.
                tree->SetFocus();
                Key(kZpKeyDown);
            },
            [&] {
                auto* list = Find<ZpListBox>(window, "list");
                filter = Rows(list);
                // Row 1 of Filter is Resonance with value 4; the double click has to choose it and
                // also end the window with OK.
                DoubleClickRow(list, 1);
            }});
    EXPECT_EQ(data.ShowModal(main.get()), kZpModalOK);
    EXPECT_EQ(title, "Select parameter");
    EXPECT_EQ(opened, (std::vector<std::string>{"Gain", "Pan"}));
    EXPECT_EQ(filter, (std::vector<std::string>{"Cutoff", "Resonance"}));
    EXPECT_EQ(data.GetSelectedValue(), 4);
    EXPECT_EQ(windows->GetWindowCount(), 1) << "the window is destroyed";
}

TEST_F(ZpStringListWindowTest, WithoutSectionsOnePlainListAndEnterChooses)
{
    ZpStringListBoxWithTreeWindow data(ZpString("Chooser"), ZpString("Choose"), ZpString("All"));
    // Text and value differ on purpose: row 2 shows "20" and carries 102, so neither the row index
    // nor the text can pass for the value.
    for (int32_t i = 0; i < 3; ++i)
        data.AddEntry(ZpString(), ZpString(" - "), ZpString::FromInteger(10 * i), 100 + i);
    data.SelectValue(100);
    std::vector<std::string> rows;
    Script({[&] {
        ZpControl* window = ws->GetActiveWindow();
        EXPECT_EQ(Find<ZpSplitter>(window, "splitter"), nullptr);
        auto* list = Find<ZpListBox>(window, "listsingle");
        ASSERT_NE(list, nullptr);
        rows = Rows(list);
        // The preselected value 100 is row 0, so two steps down reach row 2. The test sets no
        // focus first: the keys must work in the window just as it opens.
        Key(kZpKeyDown);
        Key(kZpKeyDown);
        Key(kZpKeyReturn);
    }});
    EXPECT_EQ(data.ShowModal(main.get()), kZpModalOK);
    EXPECT_EQ(rows, (std::vector<std::string>{"0", "10", "20"}));
    EXPECT_EQ(data.GetSelectedValue(), 102);
}

TEST_F(ZpStringListWindowTest, EscapeAndCancelChooseNothing)
{
    ZpStringListBoxWithTreeWindow data(ZpString("Chooser"), ZpString("Choose"), ZpString("All"));
    Fill(data);
    data.SelectValue(0);
    Script({[&] { Key(kZpKeyEscape); }});
    EXPECT_EQ(data.ShowModal(main.get()), kZpModalCancel);
    // The same data object is shown a second time, so a cancelled run must leave it fit to open a
    // new window.
    Script({[&] {
        ZpControl* window = ws->GetActiveWindow();
        ClickOn(Find<ZpControl>(window, "cancelbutton"));
    }});
    EXPECT_EQ(data.ShowModal(main.get()), kZpModalCancel);
    EXPECT_EQ(windows->GetWindowCount(), 1);
}
