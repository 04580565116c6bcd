// The areas window on the headless window system, driven by injected mouse and keys: adding,
// naming and deleting areas, the list's check boxes and dragging, the trackers' ranges, the
// global settings and the modal run through ShowAreasEditor.
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_edit.h"
#include "gui/controls/zp_scroll_controls_fixture.h"
#include "gui/controls/zp_statics.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/styles/zp_style_golden.h"
#include "gui/graphs/zp_areas_editor.h"
#include "gui/graphs/zp_graph_editor.h"
#include "gui/lists/zp_list_box.h"
#include "gui/window/zp_window_system_headless.h"
#include "io/zp_xml_item.h"
#include "io/zp_xml_serializer.h"
#include "support/zp_areas_script.h"
#include "zp_graph_script.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

using ZpAreas = ZpAreasGraphT<ZpValueFrequencyLog>;

// Home and End send a tracker to the lower and upper limit of its range; Escape ends the modal
// run.
constexpr uint32_t kKeyEnd = 35;
constexpr uint32_t kKeyHome = 36;
constexpr uint32_t kKeyEscape = 27;

// Holds the graph under edit, the editor window on it and a counter of the editor's notifications.
// The inherited window pointer owns the editor, and the member editor is only a second pointer to
// it, null until Open(). The graph is destroyed before the inherited members, so no editor may
// still be alive by then.
class ZpAreasEditorTest : public ZpScrollControlsTest
{
protected:
    void SetUp() override
    {
        ZpScrollControlsTest::SetUp();
        ZpRegisterListControls();
        // The cast is unchecked: this fixture works only where ws is the headless window system,
        // and ws is ready only after the base SetUp().
        hws = static_cast<ZpWindowSystemHeadless*>(ws);
        hws->SetIdleLimit(300);
    }
    void TearDown() override
    {
        // The idle steps of the modal test capture its locals by reference, so a handler must not
        // stay installed once the test body has returned.
        hws->SetIdleHandler(nullptr);
        editor = nullptr;
        ZpScrollControlsTest::TearDown();
    }
    // Takes the limits in Hz but stores their base-10 logarithm, the form the area's values hold:
    // 40 Hz becomes about 1.602. The returned reference lets a test set further fields, such as
    // the height, in the same statement. The tests add their areas before Open(), so that the list
    // starts with them.
    ZpAreas::Item& Add(const char* name, double fromHz, double toHz, int32_t row = 0)
    {
        auto* item = new ZpAreas::Item;
        item->mName = ZpString(name);
        item->mFrom.SetNumber(std::log10(fromHz));
        item->mTo.SetNumber(std::log10(toHz));
        item->mRow = row;
        graph.mItems.Add(item);
        return *item;
    }
    // The window shown (not modally) on the graph.
    void Open()
    {
        // The counter is connected before the window is shown, so it may already hold
        // notifications when a test begins its own steps. Tests therefore clear notes.names or
        // remember the count before the action they check.
        editor = new ZpAreas::Editor(nullptr, ZpString("ZpEqualizerAreasEditor"), &graph);
        window.reset(editor);
        editor->GetNotifyEvent().Connect(&notes, &ZpNotifyCounter::OnNotify);
        editor->ShowWindowTree();
        editor->ActivateWindow();
        Pump();
    }
    // A left click at a point of a control (control coordinates; centre by default).
    void Click(ZpControl* control, int32_t x = -1, int32_t y = -1, uint8_t modifiers = 0)
    {
        // A negative x or y stands for the centre of that axis, so Click(box, 6) means 6 pixels
        // from the left edge at half height. Adding the origin turns control coordinates into
        // those of the window. The events go to the control's own root, so this also works for a
        // window other than editor.
        x = control->GetOriginX() + (x < 0 ? control->GetWidth() / 2 : x);
        y = control->GetOriginY() + (y < 0 ? control->GetHeight() / 2 : y);
        hws->InjectMouse(control->GetRoot(), ZpSystemEvent::kMouseMove, x, y, modifiers);
        hws->InjectMouse(control->GetRoot(), ZpSystemEvent::kLeftDown, x, y, modifiers);
        hws->InjectMouse(control->GetRoot(), ZpSystemEvent::kLeftUp, x, y, modifiers);
        Pump();
    }
    void Type(const char* text)
    {
        // Characters go to the editor window, and its focus decides which control gets them. Each
        // byte is sent as one character, so the text has to be plain ASCII.
        for (const char* c = text; *c != 0; ++c)
            hws->InjectCharacter(editor, uint16_t(*c));
        Pump();
    }
    void Key(ZpControl* control, uint32_t key)
    {
        // Hands the key straight to the control, past the window and its focus, so a tracker can
        // be driven without being clicked first. The messages are pumped only after both events
        // have been handled.
        control->OnEvent(ZpKeyEvent(ZpSystemEvent::kKeyDown, key));
        control->OnEvent(ZpKeyEvent(ZpSystemEvent::kKeyUp, key));
        Pump();
    }
    // The middle of row index of the list (control coordinates of the list).
    ZpPoint RowPoint(int32_t index)
    {
        const ZpRect r = editor->GetList()->GetItemRect(index);
        return ZpPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The names in the order of the graph's items, which is also the painting order, so one
    // comparison checks both content and order.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const ZpAreas::Item* item : graph.mItems)
            names.push_back(item->mName.ToUTF8String());
        return names;
    }

    ZpWindowSystemHeadless* hws = nullptr;
    ZpAreas graph;
    ZpAreas::Editor* editor = nullptr;
    ZpNotifyCounter notes;
};

TEST_F(ZpAreasEditorTest, AddOnAnEmptyGraphCreatesUndefinedReadyToBeNamed)
{
    Open();
    EXPECT_FALSE(editor->GetProperties()->IsEnabled());
    EXPECT_TRUE(editor->GetNameEdit()->GetText().IsEmpty());
    EXPECT_EQ(editor->GetTracker("Min")->GetValue(), nullptr);
    // Typing into the disabled name names nothing.
    Type("x");
    EXPECT_EQ(graph.mItems.GetCount(), 0);

    Click(editor->GetAddButton());
    ASSERT_EQ(graph.mItems.GetCount(), 1);
    const ZpAreas::Item& item = *graph.mItems.Get(0);
    EXPECT_EQ(item.mName, ZpString("Undefined"));
    // A new area starts switched on, with its check bits set.
    EXPECT_EQ(item.mFlags & ZpAreas::kCheckMask, 3);
    // Both limits start at 2.0, the logarithm of 100 Hz, so a new area has no width until a
    // tracker moves one of them.
    EXPECT_DOUBLE_EQ(item.mFrom.GetNumber(), 2.0);
    EXPECT_DOUBLE_EQ(item.mTo.GetNumber(), 2.0);
    EXPECT_EQ(editor->GetList()->GetCurrentItem(), 0);
    EXPECT_TRUE(editor->GetProperties()->IsEnabled());
    // The trackers are bound to the area's own value objects, not to copies. An edit thus lands in
    // the graph directly, and a tracker must be bound anew when its area goes away.
    EXPECT_EQ(editor->GetTracker("Min")->GetValue(), &item.mFrom);
    EXPECT_EQ(editor->GetTracker("Max")->GetValue(), &item.mTo);
    // The caret is in the name with the whole text selected: typing replaces it.
    EXPECT_EQ(editor->GetFocusedControl(), editor->GetNameEdit());
    // Starts from -1 so that a call which fills in nothing cannot pass for a selection starting at
    // 0. The end is the index of the last selected character: "Undefined" has 9 characters, so 8
    // means all of it.
    int32_t first = -1, last = -1;
    editor->GetNameEdit()->GetSelection(first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 8);
    // Adding the area has already been notified by now; the typing has to raise the count beyond
    // this value.
    const int32_t before = notes.Count();
    EXPECT_GE(before, 1);
    Type("Bass");
    EXPECT_EQ(Names(), std::vector<std::string>{"Bass"});
    EXPECT_GT(notes.Count(), before);
}

TEST_F(ZpAreasEditorTest, DeleteRemovesTheCurrentAreaAndTheLastLeavesThePanelDisabled)
{
    Add("Low", 40, 200);
    Add("Mid", 300, 2000);
    Add("High", 4000, 16000);
    Open();
    // The current row shows first.
    EXPECT_EQ(editor->GetNameEdit()->GetText(), ZpString("Low"));
    const ZpPoint mid = RowPoint(1);
    Click(editor->GetList(), mid.x, mid.y);
    EXPECT_EQ(editor->GetNameEdit()->GetText(), ZpString("Mid"));
    Click(editor->GetDeleteButton());
    EXPECT_EQ(Names(), (std::vector<std::string>{"Low", "High"}));
    // The same row index holds the next area, which the panel shows.
    EXPECT_TRUE(editor->GetProperties()->IsEnabled());
    EXPECT_EQ(editor->GetNameEdit()->GetText(), ZpString("High"));
    // The current row is 1 (High) and that row disappears, so the selection has to move up to Low.
    // Otherwise the second click would have nothing to delete and one area would stay.
    Click(editor->GetDeleteButton());
    Click(editor->GetDeleteButton());
    EXPECT_EQ(graph.mItems.GetCount(), 0);
    EXPECT_FALSE(editor->GetProperties()->IsEnabled());
    EXPECT_TRUE(editor->GetNameEdit()->GetText().IsEmpty());
    EXPECT_EQ(editor->GetTracker("Min")->GetValue(), nullptr);
    // Delete with nothing left does nothing.
    Click(editor->GetDeleteButton());
    EXPECT_EQ(graph.mItems.GetCount(), 0);
}

TEST_F(ZpAreasEditorTest, CheckBoxesAndDraggingInTheListChangeTheGraph)
{
    Add("A", 40, 200);
    Add("B", 300, 2000);
    Add("C", 4000, 16000);
    Open();
    const ZpRect box = editor->GetList()->GetCheckBoxRect(1);
    notes.names.clear();
    // The box rectangle is in list coordinates, as Click() expects. The same point is clicked
    // twice, so the second click has to undo the first.
    Click(editor->GetList(), (box.left + box.right) / 2, (box.top + box.bottom) / 2);
    EXPECT_FALSE(graph.mItems.Get(1)->IsEnabled());
    EXPECT_TRUE(graph.mItems.Get(0)->IsEnabled());
    EXPECT_GE(notes.Count(), 1);
    Click(editor->GetList(), (box.left + box.right) / 2, (box.top + box.bottom) / 2);
    EXPECT_TRUE(graph.mItems.Get(1)->IsEnabled());

    // A drags below C: the painting order becomes B, C, A (A now drawn over the others).
    const ZpPoint a = RowPoint(0), c = RowPoint(2);
    ZpControl* list = editor->GetList();
    const int32_t ox = list->GetOriginX(), oy = list->GetOriginY();
    notes.names.clear();
    hws->InjectMouse(editor, ZpSystemEvent::kMouseMove, ox + a.x, oy + a.y);
    hws->InjectMouse(editor, ZpSystemEvent::kLeftDown, ox + a.x, oy + a.y);
    // Moves in steps of 4 pixels with the left button reported as held, so the list sees a gradual
    // drag and not one jump. The last move can fall up to 3 pixels short of the target row's
    // middle; the release is sent exactly there.
    for (int32_t y = a.y; y <= c.y; y += 4)
        hws->InjectMouse(editor, ZpSystemEvent::kMouseMove, ox + a.x, oy + y, kZpModifierLeftButton);
    hws->InjectMouse(editor, ZpSystemEvent::kLeftUp, ox + c.x, oy + c.y);
    Pump();
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_GE(notes.Count(), 1);
    // The panel follows the dragged area.
    EXPECT_EQ(editor->GetNameEdit()->GetText(),
              graph.mItems.Get(editor->GetList()->GetCurrentItem())->mName);
}

TEST_F(ZpAreasEditorTest, TrackersEditTheCurrentAreaWithinTheirRanges)
{
    // Row 3 and height 2 lie away from the limits of their trackers, so every key press in the
    // table below really changes a value and has something to notify.
    Add("A", 40, 200, 3).mHeight = 2;
    Add("B", 300, 2000, 40); // a row beyond 16 comes back into the range when bound
    Open();
    // Each case points at the field itself, in the first area or in the graph. The first area is
    // the current one after Open(), so the panel's trackers edit it. The order matters for the end
    // of the test, which expects that area to keep row 0 and height 16.
    struct Case
    {
        const char* tracker;
        uint32_t key;
        int32_t expected;
        int32_t* field;
    } cases[] = {
        {"Row", kKeyEnd, 16, &graph.mItems.Get(0)->mRow},
        {"Row", kKeyHome, 0, &graph.mItems.Get(0)->mRow},
        {"Height", kKeyHome, 1, &graph.mItems.Get(0)->mHeight},
        {"Height", kKeyEnd, 16, &graph.mItems.Get(0)->mHeight},
        {"RowHeight", kKeyHome, 2, &graph.mRowHeight},
        {"RowHeight", kKeyEnd, 64, &graph.mRowHeight},
    };
    for (const Case& c : cases)
    {
        notes.names.clear();
        Key(editor->GetTracker(c.tracker), c.key);
        EXPECT_EQ(*c.field, c.expected) << c.tracker << " " << c.key;
        EXPECT_GE(notes.Count(), 1) << c.tracker;
    }
    Key(editor->GetTracker("Opacity"), kKeyEnd);
    EXPECT_EQ(graph.mAlpha, 1.0);
    Key(editor->GetTracker("Max"), kKeyEnd);
    // The limits are compared as logarithms: the frequency trackers run from 20 Hz (about 1.301)
    // to 20000 Hz (about 4.301).
    EXPECT_DOUBLE_EQ(graph.mItems.Get(0)->mTo.GetNumber(), std::log10(20000.0));
    Key(editor->GetTracker("Min"), kKeyHome);
    EXPECT_DOUBLE_EQ(graph.mItems.Get(0)->mFrom.GetNumber(), std::log10(20.0));

    // The second area: its row was clamped into 0..16 as the tracker bound to it.
    const ZpPoint b = RowPoint(1);
    Click(editor->GetList(), b.x, b.y);
    // Selecting the area is enough to bring its row from 40 down to 16; no key has been pressed on
    // it yet.
    EXPECT_EQ(graph.mItems.Get(1)->mRow, 16);
    Key(editor->GetTracker("Row"), kKeyHome);
    EXPECT_EQ(graph.mItems.Get(1)->mRow, 0);
    // The same trackers now edit the second area, so the first one must keep the values the table
    // left in it.
    EXPECT_EQ(graph.mItems.Get(0)->mRow, 0);
    EXPECT_EQ(graph.mItems.Get(0)->mHeight, 16);
}

TEST_F(ZpAreasEditorTest, GlobalBoxesSwitchTheGraphsFlags)
{
    Open();
    struct Case
    {
        const char* name;
        bool* flag;
        bool initially;
    } cases[] = {{"MaximizeRows", &graph.mMaximizeRows, true},
                 {"FromTop", &graph.mFromTop, false},
                 {"InvertRows", &graph.mInvertRows, false}};
    for (const Case& c : cases)
    {
        ZpControl* box = ZpFindControl(editor, c.name);
        // The cast below is unchecked and the result is used at once, so a missing box has to end
        // the test here.
        ASSERT_NE(box, nullptr) << c.name;
        EXPECT_EQ(static_cast<ZpCheckBox*>(box)->GetState() != 0, c.initially) << c.name;
        notes.names.clear();
        Click(box, 6);
        EXPECT_EQ(*c.flag, !c.initially) << c.name;
        EXPECT_GE(notes.Count(), 1) << c.name;
        // The second click restores the flag, which shows that the box switches both ways.
        Click(box, 6);
        EXPECT_EQ(*c.flag, c.initially) << c.name;
    }
}

TEST_F(ZpAreasEditorTest, APresetIsTheGraphsDocument)
{
    // The colour arguments are blue, green, red and alpha. Four different values are used so that
    // a swapped channel would show in the stored text.
    Add("Kick", 40, 120, 1).mColor = ZpColor(10, 20, 30, 40);
    graph.mFromTop = true;
    graph.mRowHeight = 30;
    Open();
    ZpXmlItem preset(ZpString("preset"));
    editor->StorePresetValues(preset);
    EXPECT_EQ(preset.GetAttribute(ZpString("FromTop"), ZpString()).ToUTF8String(), "1");
    EXPECT_EQ(preset.GetAttribute(ZpString("RowHeight"), ZpString()).ToUTF8String(), "30");
    ASSERT_EQ(preset.GetSubItemCount(), 1);
    const ZpXmlItem* kick = preset.GetSubItem(0);
    EXPECT_EQ(kick->GetName().ToUTF8String(), "Item");
    EXPECT_EQ(kick->GetAttribute(ZpString("Name"), ZpString()).ToUTF8String(), "Kick");
    // Red 30, green 20, blue 10, alpha 40.
    EXPECT_EQ(kick->GetAttribute(ZpString("Color"), ZpString()).ToUTF8String(), "1E140A28");
    EXPECT_EQ(kick->GetAttribute(ZpString("Row"), ZpString()).ToUTF8String(), "1");

    // Another set: the list, the panel and the boxes follow the loaded graph.
    ZpAreas other;
    other.mItems.Add(new ZpAreas::Item);
    other.mItems.Add(new ZpAreas::Item);
    other.mItems.Get(1)->mName = ZpString("Snare");
    ZpXmlItem second(ZpString("preset"));
    {
        // True stores the graph into the item, false loads it from there. The block ends the
        // serializer before the item is read.
        ZpXmlSerializer serializer(true, &second);
        other.Serialize(serializer);
    }
    notes.names.clear();
    EXPECT_TRUE(editor->LoadPresetValues(second));
    Pump();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Undefined", "Snare"}));
    // Loading replaces the settings instead of merging them: the flag set above and the row height
    // of 30 give way to the other graph's defaults, false and 20.
    EXPECT_FALSE(graph.mFromTop);
    EXPECT_EQ(graph.mRowHeight, 20);
    EXPECT_EQ(editor->GetNameEdit()->GetText(), ZpString("Undefined"));
    EXPECT_EQ(editor->GetList()->GetItemCount(), 2);
    EXPECT_GE(notes.Count(), 1);
}

TEST_F(ZpAreasEditorTest, ADocumentLoadedWhileTheWindowIsOpenLeavesNoControlOnADeletedArea)
{
    Add("Old", 40, 200, 3);
    Open();
    ASSERT_EQ(editor->GetTracker("Min")->GetValue(), &graph.mItems.Get(0)->mFrom);
    // The plug-in's state or a preset arriving while the window shows.
    ZpXmlItem doc(ZpString("Areas"));
    doc.AddSubItem(ZpString("Item"))->SetAttribute(ZpString("Name"), ZpString("New"));
    {
        // Loads straight into the graph behind the open editor, without telling the editor. The
        // key sent next is handled before Key() pumps, so it still meets a tracker bound to the
        // old area, and that area's value must not have been freed yet.
        ZpXmlSerializer serializer(false, &doc);
        graph.Serialize(serializer);
    }
    // Until the GUI thread takes the news, the controls still edit the old area, kept alive.
    Key(editor->GetTracker("Row"), kKeyHome);
    // Then the panel shows the new area; painting and editing touch no deleted one.
    Pump();
    ASSERT_EQ(graph.mItems.GetCount(), 1);
    EXPECT_EQ(editor->GetNameEdit()->GetText(), ZpString("New"));
    EXPECT_EQ(editor->GetTracker("Min")->GetValue(), &graph.mItems.Get(0)->mFrom);
    ZpBitmap buffer;
    // Copies the window's picture after the change, so that drawing with the new area is covered
    // as well as editing it.
    ASSERT_TRUE(ws->CopyWindowBitmap(editor, buffer));
    Key(editor->GetTracker("Row"), kKeyEnd);
    EXPECT_EQ(graph.mItems.Get(0)->mRow, 16);
}

TEST_F(ZpAreasEditorTest, ShowAreasEditorRunsModallyAndRepaintsTheGraphEditor)
{
    ZpControl* root = MakeWindow(300, 200);
    auto* graphEditor = new ZpGraphEditor(root, ZpString("graph"));
    root->SetClientLayoutControl(graphEditor);
    Show();
    // A failed ASSERT inside a step leaves only that step, not the test. This flag stays false
    // when the window never appeared, and the check after the modal run reports it.
    bool shown = false;
    // The steps have to be set up before ShowAreasEditor(), because that call returns only when
    // the window has closed. They then run in turn while the modal loop is idle.
    ZpScriptIdleSteps(hws, {
        [&] {
            auto* areas = dynamic_cast<ZpAreas::Editor*>(hws->GetActiveWindow());
            ASSERT_NE(areas, nullptr);
            shown = true;
            EXPECT_EQ(areas->GetName(), ZpString("ZpEqualizerAreasEditor"));
            EXPECT_EQ(areas->GetCaption(), ZpString("Area settings"));
            Click(areas->GetAddButton());
            // The characters go to the window found here and not through Type(), because the
            // member editor stays null in this test. They replace the selected default name, which
            // leaves "Lo".
            hws->InjectCharacter(areas, 'L');
            hws->InjectCharacter(areas, 'o');
        },
        [&] {
            ZpControl* active = hws->GetActiveWindow();
            hws->InjectKey(active, ZpSystemEvent::kKeyDown, int32_t(kKeyEscape));
            hws->InjectKey(active, ZpSystemEvent::kKeyUp, int32_t(kKeyEscape));
        },
    });
    ShowAreasEditor(root, graph, graphEditor);
    EXPECT_TRUE(shown);
    // What was done in the window stays: it has no Cancel.
    EXPECT_EQ(Names(), std::vector<std::string>{"Lo"});
}

TEST_F(ZpAreasEditorTest, ScriptTracesWhatTheWin32RunMustTrace)
{
    ZpAreasScriptWindow script(style);
    Pump();
    // The last click's release is left to the message loop, which the OK button ends.
    const auto click = [&](ZpPoint p, bool pump = true) {
        hws->InjectMouseAtScreen(ZpSystemEvent::kMouseMove, p.x, p.y);
        hws->InjectMouseAtScreen(ZpSystemEvent::kLeftDown, p.x, p.y);
        Pump();
        hws->InjectMouseAtScreen(ZpSystemEvent::kLeftUp, p.x, p.y);
        if (pump)
            Pump();
    };
    // Each step depends on the one before: adding an area puts the caret in its name, ready for
    // the typing, and creates the row that the check box and row clicks need.
    click(script.GetAddPoint());
    for (char c : std::string("Bass"))
        hws->InjectCharacter(script.GetWindow(), uint16_t(c));
    Pump();
    click(script.GetFirstCheckPoint());
    click(script.GetRowPoint());
    ZpBitmap buffer;
    Pump();
    ASSERT_TRUE(ws->CopyWindowBitmap(script.GetWindow(), buffer));
    // The picture has to be taken before OK is clicked, while the window still shows the finished
    // state.
    ZpExpectGoldenIn(buffer, "graphs", "areas_editor");
    click(script.GetOkPoint(), false);
    EXPECT_EQ(hws->RunMessageLoop(), 0);
    // ZP_TEST_DATA has to be set, since its value is turned into a string without a null check. If
    // the file cannot be opened, the expected text stays empty and does not match a trace with
    // content.
    std::ifstream expected(std::string(std::getenv("ZP_TEST_DATA")) + "/graphs/areas_x_input.trace");
    std::stringstream text;
    text << expected.rdbuf();
    EXPECT_EQ(script.GetTrace(), text.str());
    // Any value of the variable, even an empty one, prints the trace. This also happens after a
    // mismatch, because EXPECT_EQ does not end the test.
    if (std::getenv("ZP_PRINT_TRACE") != nullptr)
        std::printf("%s", script.GetTrace().c_str());
}

} // namespace
