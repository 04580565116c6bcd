/*
 * Runs a modal window whose controls work directly on an areas graph: the list shows the graph's
 * own items, and the property controls point into the current item. Because of these borrowed
 * pointers, ShowItem must unbind or rebind the controls before an item is deleted. Selecting,
 * adding, deleting and loading all end in Refresh, which binds the list's current item again, and
 * edits post the window's notify event. Access to the items is guarded by the graph's mItemsLock,
 * which must allow the same thread to take it again, since Refresh calls ShowItem while holding
 * it. A load may come from another thread, so the old items are parked in mRetired until the GUI
 * thread has let go of them.
 */
#include "gui/graphs/zp_areas_editor.h"

#include "gui/graphs/zp_captioned_panel.h"

#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_edit.h"
#include "gui/controls/zp_statics.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/lists/zp_list_box_impl.h"
#include "gui/window/layouts/zp_layout_grid.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_windows.h"
#include "io/zp_xml_item.h"
#include "io/zp_xml_serializer.h"

#include <climits>

namespace {

ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString(text));
}

// Upper limit of both the row and the height trackers; the graph clamps loaded values to the same
// number.
constexpr int32_t kMaximumRow = 16;

// A label and its control as one row of a two-column grid.
template <class C>
C* AddRow(ZpLayoutGrid* grid, ZpControl* parent, const char* label, C* control)
{
    // The label goes in first because the grid's two columns are filled in the order of adding.
    grid->AddControlDefault(new ZpStatic(parent, ZpString(), ZpContent(Tr(label)), false));
    grid->AddControlDefault(control);
    return control;
}

// A two-column grid on a container filling the panel below its caption.
ZpLayoutGrid* GridIn(ZpPanel* panel, const char* name)
{
    auto* container = new ZpContainer(panel, ZpString(name));
    panel->SetClientLayoutControl(container);
    return new ZpLayoutGrid(container, 2, 0);
}

// A value holding its own number, which gives the row and height trackers something to show while
// no area is bound.
ZpValueInt* OwnInteger(int32_t value, int32_t minimum)
{
    auto* v = new ZpValueInt(ZpValueRef<int32_t>::Own(value), minimum, kMaximumRow);
    v->SetSteps(1, 1);
    return v;
}

// A value that writes straight into storage. The tracker has to be given another value before the
// item holding the storage is deleted.
ZpValueInt* IntegerOf(int32_t& storage, int32_t minimum)
{
    auto* v = new ZpValueInt(ZpValueRef<int32_t>::Of(storage), minimum, kMaximumRow);
    v->SetSteps(1, 1);
    return v;
}

ZpButton* IconButton(ZpControl* parent, const char* name, ZpStdIcon icon, const char* help)
{
    ZpContent content;
    content.Edit().SetStdIcon(int32_t(icon));
    auto* button = new ZpButton(parent, ZpString(name), content);
    button->SetHelpText(Tr(help));
    return button;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The list

template <class V>
ZpAreasListBox<V>::ZpAreasListBox(ZpControl* parent, const ZpString& name,
                                  ZpList<typename ZpAreasGraphT<V>::Item, 2>* items)
    : ZpListBoxT<ZpList<typename ZpAreasGraphT<V>::Item, 2>>(parent, name)
{
    // The list works on the graph's own item list, so checking and dragging change the graph
    // itself, with no copy to write back.
    this->mItems = items;
    this->mOwnsItems = false;
    this->mItemChecks = true;
    this->mItemMovable = true;
}

template <class V>
ZpAreasListBox<V>::~ZpAreasListBox()
{
    // The items stay with the graph.
    this->mItems = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The window

template <class V>
ZpAreasGraphT<V>::Editor::Editor(ZpControl* /*parent*/, const ZpString& name, ZpAreasGraphT<V>* graph)
    : ZpControl(nullptr, name)
    , mGraph(graph)
{
    CreateWindow(nullptr, Tr("Area settings"), true, ZpPoint{0, 0}, ZpSize{1, 1});
    SetCaptionType(2);
    SetFlag(kCloseOnEscape, true);
    // It edits the graph: a remembered state must not be loaded over it.
    SetFlag(kAutoSaveState, false);
    mRow.Create(this, false);

    // Global settings: two trackers, then the three boxes across both columns.
    auto* globals = ZpNewCaptionedPanel(this, ZpString("Globals"), Tr("Global settings"));
    (new ZpLayoutTop(this))->AddControl(globals);
    auto* globalsGrid = GridIn(globals, "GlobalsGrid");
    ZpControl* g = globalsGrid->GetOwner();
    // Bound to the graph's field, so moving the tracker changes the graph at once and OnChanged
    // has just the notify left to do. The range 2 to 64 and the default 20 are the ones the graph
    // uses when loading.
    auto* rowHeight = new ZpValueInt(ZpValueRef<int32_t>::Of(graph->mRowHeight), 2, 64);
    rowHeight->SetSteps(1, 4);
    rowHeight->SetDefaultNumber(20);
    mRowHeightTracker = AddRow(globalsGrid, g, "Row height",
                               new ZpTracker(g, ZpString("RowHeight"), rowHeight, true));
    auto* opacity = new ZpValuePercents(ZpValueRef<double>::Of(graph->mAlpha), 0.0, 1.0);
    opacity->SetDefaultNumber(0.5);
    mOpacityTracker =
        AddRow(globalsGrid, g, "Opacity", new ZpTracker(g, ZpString("Opacity"), opacity, true));
    mRowHeightTracker->GetNotifyEvent().Connect(this, &Editor::OnChanged);
    mOpacityTracker->GetNotifyEvent().Connect(this, &Editor::OnChanged);
    const struct
    {
        const char* name;
        const char* title;
        const char* info;
        bool* flag;
    } boxes[3] = {
        {"MaximizeRows", "Maximize rows", "Makes the rows cover the entire area if possible.", &graph->mMaximizeRows},
        {"FromTop", "Start on the top", "Makes the first row at the top of the editor as opposed to bottom.",
         &graph->mFromTop},
        {"InvertRows", "Invert rows", "Inverts the row order making the bottom one appear at the top.",
         &graph->mInvertRows},
    };
    for (int32_t i = 0; i < 3; ++i)
    {
        // The boxes work on char while the graph's flags are bool, so the states are copied here
        // and written back in OnFlagChanged. That method and LoadPresetValues list the flags in
        // the same order as this table: maximize, from top, invert.
        mFlagStates[i] = *boxes[i].flag ? 1 : 0;
        mFlagBoxes[i] = new ZpCheckBoxWithInfo(g, ZpString(boxes[i].name), Tr(boxes[i].title),
                                               Tr(boxes[i].info), ZpStorageRef<char>(&mFlagStates[i]));
        mFlagBoxes[i]->GetNotifyEvent().Connect(this, &Editor::OnFlagChanged);
        globalsGrid->AddControlDefault(mFlagBoxes[i]);
        // A box brings its own title, so it takes both columns and needs no label.
        globalsGrid->SetControlSpace(mFlagBoxes[i], 2, true);
    }

    // The areas list with its two buttons above it.
    auto* areas = ZpNewCaptionedPanel(this, ZpString("Areas"), Tr("Areas"));
    areas->SetMinimalClientSize(200, 1);
    (new ZpLayoutLeft(this))->AddControl(areas);
    auto* buttonRow = new ZpContainer(areas, ZpString("Buttons"));
    (new ZpLayoutTop(areas))->AddControl(buttonRow);
    mAdd = IconButton(buttonRow, "Add", ZpStdIcon::kPlus, "<name><img icon=plus> button</name> adds a new area.");
    mDelete = IconButton(buttonRow, "Delete", ZpStdIcon::kMinus,
                         "<name><img icon=minus> button</name> deletes selected area.");
    // Side by side at the right: "Add", then "Delete" at the edge.
    (new ZpLayoutRight(buttonRow))->AddControl(mDelete);
    (new ZpLayoutRight(buttonRow))->AddControl(mAdd);
    mAdd->GetButtonClickEvent().Connect(this, &Editor::OnAdd);
    mDelete->GetButtonClickEvent().Connect(this, &Editor::OnDelete);
    mList = new ZpAreasListBox<V>(areas, ZpString("ListBox"), &graph->mItems);
    areas->SetClientLayoutControl(mList);
    // A new selection runs Refresh, which binds the property controls to the newly current area.
    mList->GetSelectionChangeEvent().Connect(this, &Editor::OnSelection);
    mList->GetItemCheckEvent().Connect(this, &Editor::OnItemCheck);
    mList->GetItemsMoveEvent().Connect(this, &Editor::OnListChanged);

    // Properties of the current area.
    mProperties = ZpNewCaptionedPanel(this, ZpString("Properties"), Tr("Area properties"));
    mProperties->SetMinimalClientSize(200, 1);
    SetClientLayoutControl(mProperties);
    auto* grid = GridIn(mProperties, "PropertiesGrid");
    ZpControl* p = grid->GetOwner();
    // Unlike the colour and the numbers, the name is not bound to the item: ShowItem copies it in
    // and OnNameChanged copies it back.
    mNameEdit = AddRow(grid, p, "Name", new ZpEdit(p, ZpString("Name")));
    mNameEdit->GetNotifyEvent().Connect(this, &Editor::OnNameChanged);
    mColorButton = AddRow(grid, p, "Color", new ZpColorSelectButton(p, ZpString("Color")));
    mColorButton->GetNotifyEvent().Connect(this, &Editor::OnChanged);
    // Min and Max start without a value; ShowItem lends them the item's own mFrom and mTo.
    mMin = AddRow(grid, p, "Min", new ZpTracker(p, ZpString("Min")));
    mMax = AddRow(grid, p, "Max", new ZpTracker(p, ZpString("Max")));
    mRowTracker = AddRow(grid, p, "Row", new ZpTracker(p, ZpString("Row"), OwnInteger(0, 0), true));
    mHeightTracker =
        AddRow(grid, p, "Height", new ZpTracker(p, ZpString("Height"), OwnInteger(1, 1), true));
    for (ZpTracker* t : {mMin, mMax, mRowTracker, mHeightTracker})
        t->GetNotifyEvent().Connect(this, &Editor::OnChanged);

    mPresets = ZpAddGraphPresetControls(*this, *this);
    // A document loaded into the graph while the window is open (a preset, the plug-in's state,
    // perhaps on another thread) would delete the items the controls are bound to: the window
    // takes them over instead, and on the GUI thread it rebinds the controls and deletes them.
    mItemsReplaced.Connect(this, &Editor::OnItemsReplaced);
    // The graph calls this from Serialize with mItemsLock held, just before a load fills the list.
    // It may run on any thread, so it touches no control.
    graph->mBeforeItemsReplaced = [this] {
        // Detaching hands the items over without deleting them, so the controls still point at
        // living objects. Taking them from the end reverses their order, which does not matter as
        // they are just deleted later.
        while (mGraph->mItems.GetCount() > 0)
            mRetired.Add(mGraph->mItems.Detach(mGraph->mItems.GetCount() - 1));
        // Posted rather than called, so that the controls are rebound on the GUI thread.
        mItemsReplaced.Post(ZpGetWindows(), static_cast<ZpControl*>(this));
    };
    Refresh();
}

template <class V>
ZpAreasGraphT<V>::Editor::~Editor()
{
    // The preset controls go first; the trackers borrow the items' values, which stay.
    mPresets.reset();
    // Holds off a load on another thread while the hook is removed and the controls are released.
    ZpLockGuard guard(mGraph->mItemsLock);
    // The hook captures this window, so it must not stay in the graph, which lives longer.
    mGraph->mBeforeItemsReplaced = nullptr;
    ShowItem(nullptr);
    // Items can still be waiting here if a load's posted event has not run yet. The controls were
    // unbound just before.
    mRetired.Clear();
}

template <class V>
ZpTracker* ZpAreasGraphT<V>::Editor::GetTracker(const char* name) const
{
    for (ZpTracker* t : {mRowHeightTracker, mOpacityTracker, mMin, mMax, mRowTracker, mHeightTracker})
        if (t->GetName() == ZpString(name))
            return t;
    return nullptr;
}

template <class V>
void ZpAreasGraphT<V>::Editor::Refresh()
{
    ZpLockGuard guard(mGraph->mItemsLock);
    mList->Repaint();
    // After a deletion or a load the list's index may no longer be valid; then no item is shown
    // and the properties are disabled.
    const int32_t current = mList->GetCurrentItem();
    ShowItem(mGraph->mItems.GetCount() > 0 && mList->IsValidIndex(current) ? mList->GetItem(current) : nullptr);
}

template <class V>
void ZpAreasGraphT<V>::Editor::ShowItem(Item* item)
{
    // Taken here as well because some callers do not hold the lock.
    ZpLockGuard guard(mGraph->mItemsLock);
    if (item != nullptr)
    {
        mNameEdit->SetText(item->mName);
        // Min and Max borrow the values that live in the item, hence false for ownership.
        mMin->SetValue(&item->mFrom, false);
        mMax->SetValue(&item->mTo, false);
        mColorButton->SetColorRef(ZpStorageRef<ZpColor>(&item->mColor));
        // The value object is new and goes to the tracker, but it refers to the item's mRow.
        // Replacing it here also drops the reference to the item shown before.
        mRowTracker->SetValue(IntegerOf(item->mRow, 0), true);
        mHeightTracker->SetValue(IntegerOf(item->mHeight, 1), true);
    }
    else
    {
        // No property control keeps a pointer to an item after this branch, which is why callers
        // run it before they delete items.
        mNameEdit->SetText(ZpString());
        mMin->SetValue(nullptr, false);
        mMax->SetValue(nullptr, false);
        mColorButton->SetColorRef(ZpStorageRef<ZpColor>());
        mRowTracker->SetValue(OwnInteger(0, 0), true);
        mHeightTracker->SetValue(OwnInteger(1, 1), true);
    }
    mProperties->SetEnabled(item != nullptr);
    mProperties->Invalidate();
}

template <class V>
void ZpAreasGraphT<V>::Editor::OnAdd(const ZpOnClickParams&)
{
    {
        ZpLockGuard guard(mGraph->mItemsLock);
        ShowItem(nullptr);
        if (mGraph->mItems.GetCount() >= kZpMaximumAreas)
            return;
        mGraph->mItems.Add(new Item);
    }
    // The new area was appended, so it is the last one. It has to be current before Refresh, which
    // binds whatever the list says is current.
    mList->SetCurrentItem(mList->GetItemCount() - 1, false);
    Refresh();
    PostNotify();
    mNameEdit->SetFocus();
    // Selects the whole name, so that typing replaces the preset "Undefined".
    mNameEdit->SetSelection(0, INT32_MAX);
}

template <class V>
void ZpAreasGraphT<V>::Editor::OnDelete(const ZpOnClickParams&)
{
    // Held to the end, so that no load can swap the items between unbinding, removing and
    // rebinding.
    ZpLockGuard guard(mGraph->mItemsLock);
    if (mGraph->mItems.GetCount() == 0)
        return;
    // The controls must let go first, because removing the item destroys the values they point at.
    ShowItem(nullptr);
    // No current item: "Index out of range.", caught by the event dispatch; nothing is removed.
    mGraph->mItems.RemoveAt(mList->GetCurrentItem());
    // Binds the area that now stands at the current index. Deleting B from A, B, C moves C to
    // index 1.
    Refresh();
    PostNotify();
}

template <class V>
void ZpAreasGraphT<V>::Editor::OnFlagChanged(const ZpOnNotifyParams&)
{
    // Same order as the boxes in the constructor. All three are copied, whichever box changed.
    bool* flags[3] = {&mGraph->mMaximizeRows, &mGraph->mFromTop, &mGraph->mInvertRows};
    for (int32_t i = 0; i < 3; ++i)
        *flags[i] = mFlagStates[i] != 0;
    PostNotify();
}

template <class V>
void ZpAreasGraphT<V>::Editor::OnNameChanged(const ZpOnNotifyParams&)
{
    {
        ZpLockGuard guard(mGraph->mItemsLock);
        Item* item = mList->GetItem(mList->GetCurrentItem());
        if (mGraph->mItems.GetCount() == 0 || item == nullptr)
            return;
        // Written under the lock because painting reads the name as well.
        item->mName = mNameEdit->GetText();
    }
    // The row's text follows by itself, since the item rebuilds its content when its name differs.
    mList->Repaint();
    PostNotify();
}

template <class V>
void ZpAreasGraphT<V>::Editor::OnListChanged(const ZpOnNotifyParams&)
{
    // A drag reordered the areas: the painting order changed, and the current row holds another.
    Refresh();
    PostNotify();
}

template <class V>
void ZpAreasGraphT<V>::Editor::OnItemsReplaced(const ZpOnNotifyParams&)
{
    {
        ZpLockGuard guard(mGraph->mItemsLock);
        // Unbinding must come before the clearing: until now the controls may still have pointed
        // at the retired items.
        ShowItem(nullptr);
        mRetired.Clear();
    }
    // An index into the old list says nothing about the new one, so the first area is chosen.
    mList->SetCurrentItem(0, false);
    Refresh();
}

template <class V>
void ZpAreasGraphT<V>::Editor::OnItemCheck(const ZpOnItemParams<Item*>&)
{
    PostNotify();
}

template <class V>
void ZpAreasGraphT<V>::Editor::StorePresetValues(ZpXmlItem& preset)
{
    ZpXmlSerializer serializer(true, &preset);
    mGraph->Serialize(serializer);
}

template <class V>
bool ZpAreasGraphT<V>::Editor::LoadPresetValues(ZpXmlItem& preset)
{
    {
        ZpXmlSerializer serializer(false, &preset);
        // Loading runs the mBeforeItemsReplaced hook, so the old items move to mRetired and the
        // controls stay valid until Refresh below rebinds them.
        mGraph->Serialize(serializer);
    }
    for (int32_t i = 0; i < 3; ++i)
    {
        const bool* flags[3] = {&mGraph->mMaximizeRows, &mGraph->mFromTop, &mGraph->mInvertRows};
        // The boxes show mFlagStates and not the graph's flags, so the loaded flags must be copied
        // over before the redraw.
        mFlagStates[i] = *flags[i] ? 1 : 0;
        mFlagBoxes[i]->Invalidate();
    }
    // These two trackers read the graph's fields directly, so a repaint is enough.
    mRowHeightTracker->Repaint();
    mOpacityTracker->Repaint();
    mList->SetCurrentItem(0, false);
    Refresh();
    PostNotify();
    return true;
}

// The template bodies are in this source file, so a graph with another value type needs its own
// instantiations here.
template class ZpListBoxT<ZpList<ZpAreasGraphT<ZpValueFrequencyLog>::Item, 2>>;
template class ZpAreasListBox<ZpValueFrequencyLog>;
template class ZpAreasGraphT<ZpValueFrequencyLog>::Editor;

// ---------------------------------------------------------------------------------------------

namespace {

// Turns the window's notify events into redraws of one control, which may be null.
class RepaintOnNotify : public ZpEventTarget
{
public:
    explicit RepaintOnNotify(ZpControl* control)
        : mControl(control)
    {
    }
    void OnNotify(const ZpOnNotifyParams&)
    {
        if (mControl != nullptr)
            mControl->Invalidate();
    }

private:
    ZpControl* mControl;
};

} // namespace

void ShowAreasEditor(ZpControl* parent, ZpAreasGraphT<ZpValueFrequencyLog>& graph, ZpControl* graphEditor)
{
    // Declared outside the block so that it outlives the window whose event is connected to it.
    RepaintOnNotify repaint(graphEditor);
    {
        // The block destroys the window before the last repaint, so its hook is already gone from
        // the graph by then.
        ZpAreasGraphT<ZpValueFrequencyLog>::Editor window(parent, ZpString("ZpEqualizerAreasEditor"), &graph);
        window.GetNotifyEvent().Connect(&repaint, &RepaintOnNotify::OnNotify);
        window.ShowModal(parent);
    }
    // Called directly for the final redraw; the handler ignores its parameters, so null ones will
    // do.
    repaint.OnNotify(ZpOnNotifyParams{nullptr, nullptr});
}
