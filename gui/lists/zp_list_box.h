#pragma once
// The list control: a scrollable list of items in rows and columns, with single or multiple
// selection, optional check boxes, reordering by dragging, keyboard and wheel navigation, drawing
// of each row through the item's content, XML properties and saved state. ZpListBoxT is the one
// template over the item list; ZpListBox (XML "listbox") lists ZpListBoxItem rows, the menus their
// menu items. The operations live in zp_list_box_impl.h and are instantiated beside each item type.

#include "core/zp_event.h"
#include "core/zp_list.h"
#include "core/zp_map.h"
#include "gui/window/values/zp_content_data.h"
#include "gui/window/zp_control.h"

#include <cstdint>

class ZpScrollBar;

// Bits of the flags byte of list, menu and tree items.
constexpr uint8_t kZpItemCheckMask = 0x03;
constexpr uint8_t kZpItemEnabled = 0x04;
constexpr uint8_t kZpItemSelected = 0x08;
constexpr uint8_t kZpItemHasCheckBox = 0x20;
constexpr uint8_t kZpNewItemFlags = kZpItemEnabled | kZpItemHasCheckBox;

// One row of a ZpListBox.
class ZpListBoxItem
{
public:
    ZpListBoxItem() = default;
    explicit ZpListBoxItem(const ZpContent& content)
        : mContent(content)
    {
    }
    ZpListBoxItem(const ZpListBoxItem&) = delete;
    ZpListBoxItem& operator=(const ZpListBoxItem&) = delete;

    // What the row shows; the same whether or not the item is the current one.
    const ZpContent& GetContent(bool /*current*/) const { return mContent; }
    // The text lookups and saved state use.
    const ZpString& GetText() const { return mContent->mText; }

    uint8_t mFlags = kZpNewItemFlags;
    ZpContent mContent;
    ZpHeldPointer mUserData;
};

template <class ItemList>
class ZpListBoxT : public ZpControl
{
public:
    using Item = typename ItemList::ItemType;
    using ItemCheckEvent = ZpEvent<ZpOnItemParams<Item*>, ZpHandlerNoAdditionals>;

    ZpListBoxT(ZpControl* parent, const ZpString& name);
    ~ZpListBoxT() override;

    // ---- ZpControl ----
    void LoadFromXml(ZpXmlItem& item) override;
    void GetMinimalSize(int32_t& width, int32_t& height) override;
    int32_t GetPlasticity() override { return 3; }
    void UpdateVisibleRect() override;
    void DrawContent(ZpDrawer& drawer) override;
    // The relayout: current index, columns and scroll range, then an invalidation.
    void Repaint() override;
    void GetHelpRecord(ZpXmlItem& item) override;
    bool HasTypeHelp() override { return true; }
    int32_t OnEvent(const ZpSystemEvent& event) override;
    int32_t GetCursor(int32_t x, int32_t y) override;
    bool SaveState(ZpXmlItem& item) override;
    void LoadState(ZpXmlItem& item) override;

    // ---- own virtual operations ----
    // The content drawn into the rectangle narrowed by 2 pixels on both sides.
    virtual void DrawItemContent(ZpDrawer& drawer, const ZpContent& content, const ZpRect& rect, int32_t visualState,
                                 int32_t index);
    virtual void DrawItem(ZpDrawer& drawer, const ZpRect& rect, int32_t index);
    // The selection step of mouse and keyboard input (event in window coordinates).
    virtual void SelectItemByInput(const ZpSystemEvent& event, int32_t index);

    // ---- items ----
    int32_t GetItemCount() const { return mItems == nullptr ? 0 : mItems->GetCount(); }
    bool IsValidIndex(int32_t index) const { return index >= 0 && index < GetItemCount(); }
    Item* GetItem(int32_t index) const { return IsValidIndex(index) ? mItems->Get(index) : nullptr; }
    ItemList* GetItems() const { return mItems; }
    // Appends (taken as the list's own when it owns its items), then Repaint.
    void AddItem(Item* item);
    void RemoveItem(int32_t index);
    void RemoveItemByPointer(Item* item);
    void RemoveAllItems();
    // The first item whose text equals text ignoring case; -1 for none or an empty text.
    int32_t FindItemByText(const ZpString& text) const;
    int32_t FirstSelectedIndex() const;

    // ---- layout ----
    int32_t GetItemHeight() const { return mItemHeight; }
    // 0: automatic rows; a negative height reads as 0.
    void SetItemHeight(int32_t height);
    int32_t GetColumnCount() const { return mColumnCount; }
    // Clamped to at least 1.
    void SetColumnCount(int32_t count);
    int32_t GetColumnWidth() const { return mColumnWidth; }
    // Clamped to at least 1.
    void SetColumnWidth(int32_t width);
    void SetComputeColumnCount(bool on);
    void SetMinVisibleRows(int32_t rows) { mMinVisibleRows = rows < 0 ? 0 : rows; }
    // The row height in pixels (at least 1) of fixed rows.
    int32_t GetRowHeight();
    // The rows' rectangle (control coordinates).
    ZpRect GetRowsRect() const;
    // Hit test in control coordinates: -1 without items, else an index clamped to the items.
    int32_t GetItemAt(int32_t x, int32_t y);
    ZpRect GetItemRect(int32_t index);
    ZpRect GetCheckBoxRect(int32_t index);
    // Automatic rows: the height the item's content needs (at least 1).
    int32_t MeasureItemHeight(int32_t index);
    void RepaintItem(int32_t index);
    void UpdateScrollRange();
    void SetFirstVisible(int32_t index);
    void EnsureVisible(int32_t index);

    // ---- selection and checks ----
    int32_t GetCurrentItem() const { return mCurrent; }
    int32_t GetAnchor() const { return mAnchor; }
    void SetCurrentItem(int32_t index, bool notify);
    void SetItemSelected(int32_t index, bool on, bool notify);
    void SelectAll(bool on, bool notify);
    // Clears the check state and the selected bit of every item.
    void DeselectAll();
    void SetItemCheck(int32_t index, int32_t state, bool notify);
    void SetCheckOfSelected(int32_t state, bool notify);
    void ToggleItemCheck(int32_t index, bool notify);

    int32_t GetFirstVisible() const { return mFirstVisible; }
    int32_t GetVisibleCount() const { return mVisibleCount; }
    int32_t GetPageSize() const { return mPageSize; }
    ZpScrollBar* GetScrollBar() const { return mScrollBar; }

    bool IsMultiSelect() const { return mMultiSelect; }
    void SetMultiSelect(bool on) { mMultiSelect = on; }
    void SetSelectOnMove(bool on) { mSelectOnMove = on; }
    bool HasItemChecks() const { return mItemChecks; }
    void SetItemChecks(bool on) { mItemChecks = on; }
    void SetItemMovable(bool on) { mItemMovable = on; }
    void SetEnabledItemsOnly(bool on) { mEnabledItemsOnly = on; }

    ZpOnNotifyEvent& GetSelectionChangeEvent() { return mOnSelectionChange; }
    ItemCheckEvent& GetItemCheckEvent() { return mOnItemCheck; }
    ZpOnNotifyEvent& GetScrollEvent() { return mOnScroll; }
    ZpOnNotifyEvent& GetItemsMoveEvent() { return mOnItemsMove; }
    ZpOnNotifyEvent& GetItemsMoveEndEvent() { return mOnItemsMoveEnd; }
    ZpOnNotifyEvent& GetItemActivateEvent() { return mOnItemActivate; }

protected:
    // Reads the properties of the table (no items).
    void LoadListProperties(ZpXmlItem& item);
    void EnsureItems();
    int32_t GetCheckBoxSize();
    int32_t GetCheckColumnWidth() { return GetCheckBoxSize() + 2 * mCheckBoxMargin; }
    void PostSimple(ZpOnNotifyEvent& event);
    void MoveDraggedItems(int32_t index);
    int32_t HandleKeyDown(const ZpSystemEvent& event);
    void OnScrollBar(const ZpOnNotifyParams& params);

    ItemList* mItems = nullptr;
    int32_t mCheckBoxMargin = 4;
    int32_t mItemHeight = 0;
    int32_t mColumnCount = 1;
    int32_t mColumnWidth = 10;
    int32_t mMinVisibleRows = 2;
    int32_t mCurrent = 0;
    int32_t mAnchor = 0;
    int32_t mFirstVisible = 0;
    int32_t mVisibleCount = 1;
    int32_t mPageSize = 1;
    int32_t mVisibleRows = 1;
    uint8_t mPressed = 0;
    uint8_t mMoved = 0;
    ZpScrollBar* mScrollBar = nullptr;
    ZpOnNotifyEvent mOnSelectionChange;
    ItemCheckEvent mOnItemCheck;
    ZpOnNotifyEvent mOnScroll;
    ZpOnNotifyEvent mOnItemsMove;
    ZpOnNotifyEvent mOnItemsMoveEnd;
    ZpOnNotifyEvent mOnItemActivate;

    bool mOwnsItems = true;
    bool mMultiSelect = false;
    bool mSelectOnMove = false;
    bool mItemChecks = false;
    bool mItemMovable = false;
    bool mComputeColumnCount = false;
    bool mEnabledItemsOnly = false;
    bool mItemHeightInPixels = false;

private:
    // Automatic rows: walks the layout from start; visible gets the items at least partly shown,
    // whole those wholly shown; true when the walk reached the last item.
    bool FitFrom(int32_t start, int32_t& visible, int32_t& whole);
};

class ZpListBox : public ZpListBoxT<ZpList<ZpListBoxItem, 2>>
{
public:
    ZpListBox(ZpControl* parent, const ZpString& name);
    // The list properties, then one item per child element "item".
    void LoadFromXml(ZpXmlItem& item) override;
    // Appends a text row.
    ZpListBoxItem* AddTextItem(const ZpString& text);
};

// Registers the XML element names of the lists and menus and installs the menus into the hooks of
// the standard controls; once per process.
void ZpRegisterListControls();
