#pragma once
// The tree control: a vertically scrolled outline of nodes, one per row, indented by depth, with
// connecting lines, expand marks, optional check boxes, keyboard and wheel navigation, XML
// properties and saved state. ZpTreeControlT is the one template over the node type; its
// operations live in zp_tree_control_impl.h and are instantiated beside each node type.
// ZpTreeControl (XML "treecontrol") shows ZpTreeControlItem nodes read from XML.
//
// A node type provides mParent, mNext, mPrevious, mLevel, mFlags (the item flag bits of
// zp_list_box.h, bit 4 open), mChildren (a ZpList of nodes in display order), GetContent() and
// GetId() (its identifier in saved state). The tree reaches children only through ChildCount and
// ChildAt, so that a derived tree can list them on demand.

#include "core/zp_event.h"
#include "core/zp_list.h"
#include "core/zp_map.h"
#include "core/zp_string.h"
#include "gui/lists/zp_list_box.h"
#include "gui/window/values/zp_content_data.h"
#include "gui/window/zp_control.h"

#include <cstdint>

class ZpScrollBar;

constexpr uint8_t kZpItemOpen = 0x10;

// Appends child as the last child of parent: parent, level and sibling links set; the parent's
// list owns it from then on (on failure, "Out of memory.", the caller still does).
template <class Item>
Item* ZpAppendTreeChild(Item* parent, Item* child)
{
    Item* last = parent->mChildren.Get(parent->mChildren.GetCount() - 1);
    parent->mChildren.Add(child);
    child->mParent = parent;
    child->mLevel = parent->mLevel + 1;
    child->mPrevious = last;
    child->mNext = nullptr;
    if (last != nullptr)
        last->mNext = child;
    return child;
}

class ZpTreeControlItem
{
public:
    // Enabled, open, has a check box, unchecked.
    static constexpr uint8_t kNewItemFlags = 0x34;

    ZpTreeControlItem();
    explicit ZpTreeControlItem(const ZpString& text);
    ZpTreeControlItem(const ZpTreeControlItem&) = delete;
    ZpTreeControlItem& operator=(const ZpTreeControlItem&) = delete;
    ~ZpTreeControlItem() = default;

    // Appends child as the last child (parent, level and sibling links set) and owns it from then on.
    // On failure ("Out of memory.") the caller still owns the child.
    ZpTreeControlItem* AddChild(ZpTreeControlItem* child) { return ZpAppendTreeChild(this, child); }
    // Deletes every child (recursively).
    void ClearChildren() { mChildren.Clear(false); }

    // The caption of the node; also its identifier in saved state.
    const ZpString& GetText() const { return mContent->mText; }
    void SetText(const ZpString& text) { mContent.Edit().SetText(text); }
    const ZpString& GetId() const { return mContent->mText; }
    const ZpContent& GetContent() const { return mContent; }
    int32_t GetChildCount() const { return mChildren.GetCount(); }
    ZpTreeControlItem* GetChild(int32_t index) const { return mChildren.Get(index); }

    ZpTreeControlItem* mParent = nullptr;
    ZpTreeControlItem* mNext = nullptr;
    ZpTreeControlItem* mPrevious = nullptr;
    int32_t mLevel = 0;
    ZpList<ZpTreeControlItem, 2> mChildren;
    uint8_t mFlags = kNewItemFlags;
    ZpContent mContent;
    ZpHeldPointer mUserData;
};

template <class Item>
class ZpTreeControlT : public ZpControl
{
public:
    using ItemType = Item;
    using ItemEvent = ZpEvent<ZpOnItemParams<Item*>, ZpHandlerNoAdditionals>;

    ZpTreeControlT(ZpControl* parent, const ZpString& name);
    ~ZpTreeControlT() override;

    // ---- ZpControl ----
    void LoadFromXml(ZpXmlItem& item) override;
    void GetMinimalSize(int32_t& width, int32_t& height) override;
    int32_t GetPlasticity() override { return 3; }
    void UpdateVisibleRect() override;
    void DrawContent(ZpDrawer& drawer) override;
    // UpdateRows, then an invalidation.
    void Repaint() override;
    void GetHelpRecord(ZpXmlItem& item) override;
    bool HasTypeHelp() override { return true; }
    int32_t OnEvent(const ZpSystemEvent& event) override;
    int32_t GetCursor(int32_t x, int32_t y) override;
    bool SaveState(ZpXmlItem& item) override;
    void LoadState(ZpXmlItem& item) override;

    // ---- own virtual operations ----
    virtual void DrawItem(ZpDrawer& drawer, const ZpRect& row, const ZpRect& client, Item* item);
    virtual bool SaveItemStates(Item* item, ZpXmlItem& element);
    virtual void LoadItemStates(Item* item, ZpXmlItem& element);
    // Children as the display sees them; a derived tree lists them here on demand.
    virtual int32_t ChildCount(Item* item) { return item->mChildren.GetCount(); }
    virtual Item* ChildAt(Item* item, int32_t index) { return item->mChildren.Get(index); }
    // Whether the node shows an expand mark and can be opened.
    virtual bool IsExpandable(Item* item) { return ChildCount(item) > 0; }
    // Clears check state and open bit of the node and its descendants.
    virtual void ResetItemStates(Item* item);
    virtual ZpContent GetItemContent(Item* item) { return item->GetContent(); }

    // ---- nodes ----
    Item* GetRootItem() const { return mRootItem; }
    // Installs the root (the old one deleted when the tree owns it).
    void SetRoot(Item* root);
    void SetOwnsRoot(bool on) { mOwnsRoot = on; }
    Item* GetCurrentItem() const { return mCurrent; }

    // ---- display order ----
    Item* GetFirstItem();
    Item* GetNextVisibleItem(Item* item);
    Item* GetPrevVisibleItem(Item* item);
    Item* GetTopItem();
    Item* GetLastItem();
    Item* GetItemAtRow(int32_t row);
    int32_t GetRowOfItem(Item* item);
    int32_t GetVisibleRowOfItem(Item* item);
    Item* GetItemAtY(int32_t y);
    int32_t GetVisibleRowCount();
    int32_t GetItemCount() const { return mItemCount; }
    int32_t GetFirstVisibleIndex() const { return mFirstVisibleIndex; }

    // ---- geometry ----
    int32_t GetItemHeight() const { return mItemHeight; }
    // Rows are at least 1 pixel high: a height below 1 is stored as 1.
    void SetItemHeight(int32_t height);
    int32_t GetRowHeight() const;
    void SetMinVisibleRows(int32_t rows) { mMinVisibleRows = rows < 0 ? 0 : rows; }
    // Row number (or -1) and rectangle of the node's row.
    int32_t GetItemRect(Item* item, ZpRect& rect);
    ZpRect GetCheckBoxRect(Item* item, int32_t rowTop);
    void SetTopItem(Item* item);
    void EnsureItemVisible(Item* item);
    void InvalidateItem(Item* item);

    // ---- selection, expansion, checks ----
    void SetCurrentItem(Item* item, bool notify);
    void ExpandParents(Item* item);
    void ToggleCheck(Item* item);
    virtual void ToggleExpand(Item* item);
    Item* HitTestCheckBox(int32_t x, int32_t y);
    Item* HitTestExpandMark(int32_t x, int32_t y);
    void PageUp();
    void PageDown();

    // ---- saved state ----
    int32_t FindChildById(Item* item, const ZpString& id);
    bool SaveItemPath(Item* item, ZpXmlItem& element, const char* name);
    Item* FindItemByPath(ZpXmlItem& element, const char* name);

    bool IsShowRoot() const { return mShowRoot; }
    void SetShowRoot(bool on) { mShowRoot = on; }
    bool HasItemChecks() const { return mItemChecks; }
    void SetItemChecks(bool on) { mItemChecks = on; }
    ZpScrollBar* GetScrollBar() const { return mScrollBar; }

    ZpOnNotifyEvent& GetSelectionChangeEvent() { return mOnSelectionChange; }
    ItemEvent& GetItemCheckEvent() { return mOnItemCheck; }
    ItemEvent& GetItemExpandEvent() { return mOnItemExpand; }
    ZpOnNotifyEvent& GetScrollEvent() { return mOnScroll; }

protected:
    void LoadTreeProperties(ZpXmlItem& item);
    void UpdateRows();
    int32_t CountItems();
    bool FillView();
    void OnScrollBar(const ZpOnNotifyParams& params);
    bool InSubtree(Item* item, Item* branch) const;
    int32_t HandleKeyDown(const ZpSystemEvent& event);
    int32_t Column(const Item* item) const { return item->mLevel + (mShowRoot ? 1 : 0); }

    Item* mRootItem = nullptr;
    Item* mCurrent = nullptr;
    Item* mFirstVisible = nullptr;
    int32_t mVisibleRows = 1;
    int32_t mItemCount = 1;
    int32_t mFirstVisibleIndex = 0;
    int32_t mShownCount = 0;
    ZpScrollBar* mScrollBar = nullptr;
    int32_t mItemHeight = 1;
    int32_t mMargin = 2;
    int32_t mIndent = 14;
    int32_t mLineOffset = 5;
    int32_t mLineGap = 4;
    int32_t mMarkSize = 9;
    int32_t mCheckBoxSize = 13;
    int32_t mCheckBoxGap = 4;
    int32_t mMinVisibleRows = 2;
    ZpOnNotifyEvent mOnSelectionChange;
    ItemEvent mOnItemCheck;
    ItemEvent mOnItemExpand;
    ZpOnNotifyEvent mOnScroll;
    bool mShowLines = true;
    bool mItemChecks = false;
    bool mShowRoot = true;
    bool mOwnsRoot = true;
};

class ZpTreeControl : public ZpTreeControlT<ZpTreeControlItem>
{
public:
    ZpTreeControl(ZpControl* parent, const ZpString& name);
    // The tree properties, then the root from the first child element "item" (its nested "item"
    // elements are the children).
    void LoadFromXml(ZpXmlItem& item) override;
    // A fresh root (open, empty content) installed with SetRoot.
    ZpTreeControlItem* CreateRoot();
};
