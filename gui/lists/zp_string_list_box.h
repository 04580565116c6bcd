#pragma once
// String list items and the list with a section tree: entries (a text and an integer value each)
// grouped by section paths, a tree of the sections and the list of the entries of the current
// section; with no section at all, one plain list of every entry. The window form adds the modal run
// with OK and Cancel.

#include "core/zp_list.h"
#include "core/zp_map.h"
#include "core/zp_object.h"
#include "core/zp_string.h"
#include "gui/lists/zp_tree_control.h"

#include <cstdint>
#include <memory>

class ZpControl;

// One row of a string list box.
struct ZpStringListBoxItem
{
    // Bits 0-1 check state, bit 2 enabled, bit 3 selected, bit 5 has a check box.
    static constexpr int32_t kNewItemFlags = 0x24;

    int32_t mFlags = kNewItemFlags;
    ZpString mText;
    // Borrowed user data; the list with tree stores the index of the row's entry.
    intptr_t mUserData = 0;

    // The caption of the row.
    const ZpString& GetText() const { return mText; }
};

class ZpStringListBoxWithTree : public ZpObject
{
public:
    struct Entry
    {
        ZpTreeControlItem* mNode = nullptr; // the section node; the root for entries without section
        ZpString mText;
        int32_t mValue = 0;
    };

    ZpStringListBoxWithTree(const ZpString& name, const ZpString& rootCaption);
    ZpStringListBoxWithTree(const ZpStringListBoxWithTree&) = delete;
    ZpStringListBoxWithTree& operator=(const ZpStringListBoxWithTree&) = delete;
    ~ZpStringListBoxWithTree() override;

    // Adds an entry under the section path, whose levels are separated by separator (an empty section:
    // under the root). Each level is one node below the previous; equal paths share their nodes.
    void AddEntry(const ZpString& section, const ZpString& separator, const ZpString& text, int32_t value);

    const ZpString& GetName() const { return mName; }
    ZpTreeControlItem* GetRoot() const { return mRoot.get(); }
    // The node of a whole section path (as given to AddEntry), or null.
    ZpTreeControlItem* FindSection(const ZpString& section) const;
    // Number of section nodes made (the root not counted).
    int32_t GetNodeCount() const { return mNodeCount; }
    // Whether the tree is shown; false: one plain list of every entry.
    bool HasSections() const { return mRoot->GetChildCount() > 0; }

    int32_t GetEntryCount() const { return mEntries.GetCount(); }
    const Entry& GetEntry(int32_t index) const { return mEntries[index]; }

    // The tree's current node (the root at first). Choosing another node lists its entries and leaves
    // the list without a current row; null is ignored.
    ZpTreeControlItem* GetCurrentNode() const { return mCurrentNode; }
    void SetCurrentNode(ZpTreeControlItem* node);

    // The rows of the visible list: the entries of the current node, in the order they were added.
    const ZpList<ZpStringListBoxItem, 2>& GetShownItems() const { return mShownItems; }
    // Rebuilds the rows from the current node; a current row beyond them is dropped.
    void Repaint();

    // Current row of the visible list, -1 when none. An index outside the rows clears it.
    int32_t GetCurrentItem() const { return mCurrentItem; }
    void SetCurrentItem(int32_t index);
    // The entry of the current row, or null.
    const Entry* GetCurrentEntry() const;
    // The caption of the current row; empty when none.
    ZpString GetCurrentText() const;

    // Makes the entry with the value current: its node becomes the tree's current node, the list is
    // rebuilt and the entry's row made current. Throws ZpException "Unknown item to set." when no entry
    // has the value (nothing changed then).
    void SelectValue(int32_t value);
    // The value of the current row's entry; 0 when no row is current.
    int32_t GetSelectedValue() const;

private:
    ZpString mName;
    std::unique_ptr<ZpTreeControlItem> mRoot;
    ZpTreeControlItem* mCurrentNode = nullptr;
    ZpList<ZpStringListBoxItem, 2> mShownItems;
    int32_t mCurrentItem = -1;
    ZpValueArray<Entry> mEntries;
    ZpStringMap<ZpTreeControlItem*, 32> mSectionMap;
    int32_t mNodeCount = 0;
};

// Results of a modal run.
constexpr int32_t kZpModalOK = 1;
constexpr int32_t kZpModalCancel = 2;

class ZpStringListBoxWithTreeWindow : public ZpStringListBoxWithTree
{
public:
    // Shows the window modally for the owner and returns its result. The window system installs the
    // runner; the tests install their own.
    using ModalRunner = int32_t (*)(ZpStringListBoxWithTreeWindow& window, ZpControl* owner);

    // name: the key its placement is saved under; title: the caption of the window.
    ZpStringListBoxWithTreeWindow(const ZpString& name, const ZpString& title, const ZpString& rootCaption);

    const ZpString& GetTitle() const { return mTitle; }

    // The modal run: kZpModalOK or kZpModalCancel. Without an installed runner no window can be shown
    // and the run ends with kZpModalCancel at once.
    int32_t ShowModal(ZpControl* owner);
    // A double click in either list: kZpModalOK when the visible list has a valid current row (the
    // modal loop ends with it), else 0 (the loop goes on).
    int32_t OnListDoubleClick() const;

    // Installs the process-wide runner (null: none) and returns the previous one.
    static ModalRunner SetModalRunner(ModalRunner runner);

private:
    ZpString mTitle;
};
