#pragma once
// The window "Area settings" that edits an areas graph: the row settings at the top, the list of
// areas on the left (check boxes switch an area on and off, dragging reorders, "Add" and "Delete"
// above it) and the properties of the current area on the right. Every change goes into the graph
// at once and posts the window's notify event, so that the graph's editor can repaint. The window
// never owns the items: the list shows the graph's own item list.

#include "gui/graphs/zp_areas_graph.h"
#include "gui/graphs/zp_graph_presets.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/lists/zp_list_box.h"

#include <memory>

class ZpButton;
class ZpCheckBox;
class ZpColorSelectButton;
class ZpEdit;
class ZpPanel;
class ZpTracker;

// The areas list: the graph's items, each row its name with the area's check box.
template <class V>
class ZpAreasListBox : public ZpListBoxT<ZpList<typename ZpAreasGraphT<V>::Item, 2>>
{
public:
    ZpAreasListBox(ZpControl* parent, const ZpString& name, ZpList<typename ZpAreasGraphT<V>::Item, 2>* items);
    ~ZpAreasListBox() override;
};

template <class V>
class ZpAreasGraphT<V>::Editor : public ZpControl, public ZpGraphPresetSubject
{
public:
    using Item = typename ZpAreasGraphT<V>::Item;

    // A window without an owner; shown with ShowModal. The graph outlives the window.
    Editor(ZpControl* parent, const ZpString& name, ZpAreasGraphT<V>* graph);
    ~Editor() override;

    // Repaints the list and shows the list's current item (none without items).
    void Refresh();
    // Binds the property controls to an item, or (null) empties and disables them.
    void ShowItem(Item* item);
    // Appends a new area, makes it current and puts the caret into its name, text selected.
    void OnAdd(const ZpOnClickParams&);
    // Deletes the current area.
    void OnDelete(const ZpOnClickParams&);

    // A preset is the graph's document.
    ZpString GetPresetStoreName() const override { return GetName(); }
    void StorePresetValues(ZpXmlItem& preset) override;
    bool LoadPresetValues(ZpXmlItem& preset) override;

    ZpAreasListBox<V>* GetList() const { return mList; }
    ZpPanel* GetProperties() const { return mProperties; }
    ZpEdit* GetNameEdit() const { return mNameEdit; }
    ZpColorSelectButton* GetColorButton() const { return mColorButton; }
    ZpTracker* GetTracker(const char* name) const;
    ZpButton* GetAddButton() const { return mAdd; }
    ZpButton* GetDeleteButton() const { return mDelete; }
    ZpButton* GetOkButton() const { return mRow.ok; }

private:
    void OnChanged(const ZpOnNotifyParams&) { PostNotify(); }
    void OnFlagChanged(const ZpOnNotifyParams&);
    void OnNameChanged(const ZpOnNotifyParams&);
    void OnSelection(const ZpOnNotifyParams&) { Refresh(); }
    void OnListChanged(const ZpOnNotifyParams&);
    void OnItemCheck(const ZpOnItemParams<Item*>&);
    void OnItemsReplaced(const ZpOnNotifyParams&);

    ZpAreasGraphT<V>* mGraph;
    ZpAreasListBox<V>* mList = nullptr;
    ZpOkCancelRow mRow;
    ZpPanel* mProperties = nullptr;
    ZpEdit* mNameEdit = nullptr;
    ZpColorSelectButton* mColorButton = nullptr;
    ZpTracker* mMin = nullptr;
    ZpTracker* mMax = nullptr;
    ZpTracker* mRowTracker = nullptr;
    ZpTracker* mHeightTracker = nullptr;
    ZpTracker* mRowHeightTracker = nullptr;
    ZpTracker* mOpacityTracker = nullptr;
    ZpButton* mAdd = nullptr;
    ZpButton* mDelete = nullptr;
    // The three boxes' states; their changes are copied into the graph's flags.
    char mFlagStates[3] = {};
    ZpCheckBox* mFlagBoxes[3] = {};
    std::unique_ptr<ZpObject> mPresets;
    // Posted when a load replaced the graph's items; the replaced ones wait here until then.
    ZpOnNotifyEvent mItemsReplaced;
    ZpList<Item, 2> mRetired;
};

extern template class ZpAreasListBox<ZpValueFrequencyLog>;
// The member class Editor is instantiated in zp_areas_editor.cpp without an extern declaration
// here: with one, clang emits its type information nowhere.

// Runs the window "ZpEqualizerAreasEditor" on the graph modally for parent; graphEditor (may be
// null) is repainted after every change and when the window closes.
void ShowAreasEditor(ZpControl* parent, ZpAreasGraphT<ZpValueFrequencyLog>& graph, ZpControl* graphEditor);
