/*
 * Keeps a list of items on screen in one or more columns, scrolls it, and turns mouse, wheel and
 * key events into selection, check marks and reordering. Two layouts share the code: with a
 * non-zero mItemHeight, rows are equal and items run left to right, row by row; with zero, each
 * item is measured and items run down one column and then the next. Changes to items or geometry
 * go through Repaint, which fixes mCurrent and the columns and then calls UpdateScrollRange;
 * GetItemRect, drawing and hit tests depend on the mFirstVisible and mVisibleCount it leaves
 * behind. Input ends in SelectItemByInput, SetCurrentItem or MoveDraggedItems, which scroll,
 * invalidate and post events. Methods take the tree lock again while their caller holds it, so the
 * lock has to allow nesting.
 */
#pragma once
// The operations of ZpListBoxT; included by the sources that instantiate the template for their
// item types.

#include "gui/controls/zp_control_helpers.h"
#include "gui/controls/zp_scroll_bar.h"
#include "gui/lists/zp_list_box.h"
#include "gui/styles/zp_drawer_using_style.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_windows.h"
#include "io/zp_xml_item.h"

#include <algorithm>
#include <memory>

namespace zp_list_box_detail
{

// Rectangles here include their right and bottom edges. Inputs that don't overlap give a result
// whose left exceeds its right, or top its bottom, so callers test IsEmpty before using it.
inline ZpRect Intersect(const ZpRect& a, const ZpRect& b)
{
    return ZpRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom));
}

// A missing attribute leaves flag untouched, which lets callers pass a member directly and keep
// its present value. GetFoundAttribute refers to the last successful HasAttribute, so nothing may
// look up another attribute between the two calls.
inline bool ReadFlag(ZpXmlItem& item, const char* name, bool& flag)
{
    if (!item.HasAttribute(ZpString::FromText(name)))
        return false;
    flag = ZpReadXmlInteger(item.GetFoundAttribute()) != 0;
    return true;
}

inline bool ReadInt(ZpXmlItem& item, const char* name, int32_t& value)
{
    if (!item.HasAttribute(ZpString::FromText(name)))
        return false;
    value = ZpReadXmlInteger(item.GetFoundAttribute());
    return true;
}

// A size or a count of rows or columns from a description, within what a screen can hold (one
// pixel a row or column at least), so that products of them fit an int32.
inline bool ReadExtent(ZpXmlItem& item, const char* name, int32_t low, int32_t& value)
{
    if (!ReadInt(item, name, value))
        return false;
    // The clamp runs only when the attribute exists, so a missing one can't force value up to low.
    value = std::clamp(value, low, kZpMaxLayoutExtent);
    return true;
}

// a * b, within what a layout can hold.
inline int32_t Extent(int32_t a, int32_t b)
{
    // The product is formed in 64 bits before the clamp; 50000 * 50000 is 2500000000, which would
    // already have overflowed an int32.
    return int32_t(std::clamp<int64_t>(int64_t(a) * b, -kZpMaxLayoutExtent, kZpMaxLayoutExtent));
}

// Integer division that never divides by less than 1.
inline int32_t Div(int32_t a, int32_t b)
{
    // The quotient truncates toward zero: with b = 10, a = -5 gives 0, not -1. GetItemAt clamps
    // the column afterwards, so this makes no difference there.
    return a / std::max(b, 1);
}

} // namespace zp_list_box_detail

template <class ItemList>
ZpListBoxT<ItemList>::ZpListBoxT(ZpControl* parent, const ZpString& name)
    : ZpControl(parent, name)
{
    SetControlType(int32_t(ZpControlType::kListbox));
    SetFlag(kFocusable, true);
    SetFlag(kTabStop, true);
    // Zero is a valid height and selects the layout with measured items, so a negative metric ends
    // up there too.
    mItemHeight = std::max(0, GetStyle().GetMetric(int32_t(ZpStyleMetric::kDefaultlistboxitemheight)));
    mScrollBar = new ZpScrollBar(this, ZpString("VScrollBar"), 0, 0, 100, 0, 10, 1);
    // Keyboard focus stays on the list itself; the bar is left out of the tab order.
    mScrollBar->SetFlag(kTabStop, false);
    mScrollBar->SetFlag(kUseParentHelp, true);
    // The bar reports to OnScrollBar, which calls SetFirstVisible, which in turn sets the bar's
    // range. The loop ends because SetFirstVisible returns early once the index is unchanged.
    mScrollBar->GetNotifyEvent().Connect(this, &ZpListBoxT::OnScrollBar);
    auto* layout = new ZpLayoutSide(this, ZpLayoutSide::kRight);
    layout->AddControl(mScrollBar);
    ZpApplyTypeDefaultSize(*this);
}

template <class ItemList>
ZpListBoxT<ItemList>::~ZpListBoxT()
{
    if (mItems != nullptr)
    {
        // Clear gets the inverse of mOwnsItems, the same convention as in RemoveItem and
        // RemoveAllItems. The list object itself is deleted only when the control owns it.
        mItems->Clear(!mOwnsItems);
        if (mOwnsItems)
            delete mItems;
        mItems = nullptr;
    }
}

// The list is created on the first AddItem, so mItems can be null for a long time. Other methods
// must check it, or reach items only after IsValidIndex, GetItem or a GetItemCount loop has shown
// that there are some.
template <class ItemList>
void ZpListBoxT<ItemList>::EnsureItems()
{
    if (mItems == nullptr)
    {
        mItems = new ItemList;
        mOwnsItems = true;
    }
}

template <class ItemList>
void ZpListBoxT<ItemList>::PostSimple(ZpOnNotifyEvent& event)
{
    event.Post(ZpGetWindows(), static_cast<ZpObject*>(this));
}

template <class ItemList>
void ZpListBoxT<ItemList>::OnScrollBar(const ZpOnNotifyParams&)
{
    SetFirstVisible(mScrollBar->GetPosition());
}

// ---------------------------------------------------------------- properties

template <class ItemList>
void ZpListBoxT<ItemList>::LoadListProperties(ZpXmlItem& item)
{
    using namespace zp_list_box_detail;
    // Absent attributes keep the current values, so this can be applied on top of defaults.
    // Heights and counts are stored directly, without the setters and their Repaint; the new
    // geometry takes hold at the next Repaint.
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ReadFlag(item, "multiselect", mMultiSelect);
    ReadFlag(item, "selectonmove", mSelectOnMove);
    ReadFlag(item, "itemchecks", mItemChecks);
    ReadFlag(item, "itemmovable", mItemMovable);
    int32_t value = 0;
    // The lower limit is 0 here because zero selects measured items; columns below start at 1
    // because Repaint divides by both the count and the width.
    if (ReadExtent(item, "itemheight", 0, value))
        mItemHeight = value;
    if (ReadExtent(item, "columncount", 1, value))
        mColumnCount = value;
    if (ReadExtent(item, "columnwidth", 1, value))
        mColumnWidth = value;
    bool compute = false;
    if (ReadFlag(item, "computecolumncount", compute))
        SetComputeColumnCount(compute);
    if (ReadExtent(item, "minvisiblerows", 0, value))
        mMinVisibleRows = value;
    // Read last, so that the scrolling done by SetCurrentItem works with the values loaded above.
    // The number is an index, and one that matches no item is ignored, as happens when the list is
    // still empty.
    if (ReadInt(item, "selected", value))
        SetCurrentItem(value, false);
}

template <class ItemList>
void ZpListBoxT<ItemList>::LoadFromXml(ZpXmlItem& item)
{
    ZpControl::LoadFromXml(item);
    LoadListProperties(item);
}

template <class ItemList>
int32_t ZpListBoxT<ItemList>::GetCheckBoxSize()
{
    return std::max(0, GetStyle().GetMetric(int32_t(ZpStyleMetric::kListboxitemcheckboxsize)));
}

// Room for the check column in each column, and for mMinVisibleRows rows. GetRowHeight is at least
// 1, so with measured items this still asks for one pixel or more per row.
template <class ItemList>
void ZpListBoxT<ItemList>::GetMinimalSize(int32_t& width, int32_t& height)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    width = zp_list_box_detail::Extent(GetCheckColumnWidth(), mColumnCount);
    height = zp_list_box_detail::Extent(GetRowHeight(), mMinVisibleRows);
}

template <class ItemList>
void ZpListBoxT<ItemList>::UpdateVisibleRect()
{
    ZpControl::UpdateVisibleRect();
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // A new size changes the column width or count and the page size, so the whole layout is
    // recomputed, not just redrawn.
    Repaint();
}

// ---------------------------------------------------------------- items

template <class ItemList>
void ZpListBoxT<ItemList>::AddItem(Item* item)
{
    // A null item is dropped before EnsureItems, so it doesn't create a list either.
    if (item == nullptr)
        return;
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    EnsureItems();
    mItems->Add(item);
    Repaint();
}

template <class ItemList>
void ZpListBoxT<ItemList>::RemoveItem(int32_t index)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (!IsValidIndex(index))
        return;
    mItems->RemoveAt(index, !mOwnsItems);
    // mCurrent may now lie past the end or on another item; Repaint brings it back into range and
    // redoes the scroll range.
    Repaint();
}

// An index outside the list, such as a negative result for an unknown item, is turned away by the
// range check in RemoveItem.
template <class ItemList>
void ZpListBoxT<ItemList>::RemoveItemByPointer(Item* item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (mItems != nullptr)
        RemoveItem(mItems->IndexOf(item));
}

template <class ItemList>
void ZpListBoxT<ItemList>::RemoveAllItems()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (mItems != nullptr)
        mItems->Clear(!mOwnsItems);
    Repaint();
}

// The comparison ignores case and the first match wins, so of several items with the same text
// only the first can be found. Empty text matches nothing, even if an item has empty text.
// SaveState and LoadState use this text as the item's identity.
template <class ItemList>
int32_t ZpListBoxT<ItemList>::FindItemByText(const ZpString& text) const
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (text.IsEmpty())
        return -1;
    for (int32_t i = 0; i < GetItemCount(); ++i)
        if (mItems->Get(i)->GetText().CompareNoCase(text) == 0)
            return i;
    return -1;
}

// Looks at the stored flags, not at mCurrent. With single selection this code marks the chosen
// item through mCurrent alone, so the result can be -1 although an item is current.
template <class ItemList>
int32_t ZpListBoxT<ItemList>::FirstSelectedIndex() const
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    for (int32_t i = 0; i < GetItemCount(); ++i)
        if ((mItems->Get(i)->mFlags & kZpItemSelected) != 0)
            return i;
    return -1;
}

// ---------------------------------------------------------------- geometry

template <class ItemList>
void ZpListBoxT<ItemList>::SetItemHeight(int32_t height)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // Setting 0 switches to measured items, and any positive value switches back to equal rows.
    height = std::max(height, 0);
    if (height == mItemHeight)
        return;
    mItemHeight = height;
    // Until the root is realized the value is only stored; layout waits for a later Repaint.
    if (GetRoot()->HasFlag(kRealized))
        Repaint();
}

template <class ItemList>
void ZpListBoxT<ItemList>::SetColumnCount(int32_t count)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // At least one column, since the count is used as a divisor and in modulo operations. If
    // mComputeColumnCount is set, the next Repaint replaces this value with one derived from the
    // width.
    count = std::max(count, 1);
    if (count == mColumnCount)
        return;
    mColumnCount = count;
    if (GetRoot()->HasFlag(kRealized))
        Repaint();
}

template <class ItemList>
void ZpListBoxT<ItemList>::SetColumnWidth(int32_t width)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // The width is an input only while mComputeColumnCount is on. Otherwise Repaint overwrites it
    // with the row area divided by the column count. The minimum of 1 protects the divisions that
    // use it.
    mColumnWidth = std::max(width, 1);
}

template <class ItemList>
void ZpListBoxT<ItemList>::SetComputeColumnCount(bool on)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (on == mComputeColumnCount)
        return;
    mComputeColumnCount = on;
    if (GetRoot()->HasFlag(kRealized))
        Repaint();
}

// Never below 1, because GetItemAt and UpdateScrollRange divide by it. mItemHeight is scaled
// unless it is already given in pixels.
template <class ItemList>
int32_t ZpListBoxT<ItemList>::GetRowHeight()
{
    const int32_t h = mItemHeightInPixels ? mItemHeight : ScaleHeight(mItemHeight);
    return std::max(h, 1);
}

// The one source of the row area: layout, clipping, hit tests and scrolling all start from it, so
// they stay in agreement.
template <class ItemList>
ZpRect ZpListBoxT<ItemList>::GetRowsRect() const
{
    return GetClientRect();
}

// Used for the layout with measured items. The result is at least 1, also for an invalid index, so
// callers can divide by it and their walks move on with each item. Each call creates a drawer and
// measures the content, which makes it costly in loops.
template <class ItemList>
int32_t ZpListBoxT<ItemList>::MeasureItemHeight(int32_t index)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    Item* item = GetItem(index);
    if (item == nullptr)
        return 1;
    const ZpRect rows = GetRowsRect();
    int32_t width = int32_t(rows.GetWidth());
    if (mItemChecks && (item->mFlags & kZpItemHasCheckBox) != 0)
        width -= GetCheckColumnWidth();
    std::unique_ptr<ZpDrawerToZpBitmap> drawer = GetStyle().CreateDrawer(nullptr, *this);
    // The content can differ for the current item, so an item's height may change when the
    // selection moves. SetCurrentItem allows for that by invalidating the whole control.
    const ZpContent& content = item->GetContent(index == mCurrent);
    // When the check column uses up all the width, the content's own size is taken instead of a
    // height for a width of zero or less.
    const int32_t h = width > 0 ? content->ComputeHeightForWidth(this, *drawer, width)
                                : content->ComputeSize(this, *drawer).height;
    return std::max(h, 1);
}

// Lays out items from start and counts those that begin inside the view (visible) and those that
// fit entirely (whole). It returns true only if the end of the list is reached with nothing cut
// off. With a height of 100, one column and three items of 40, visible is 3, whole is 2 and the
// result is false; with two columns the third item moves over, both are 3 and the result is true.
template <class ItemList>
bool ZpListBoxT<ItemList>::FitFrom(int32_t start, int32_t& visible, int32_t& whole)
{
    const ZpRect rows = GetRowsRect();
    const int32_t height = int32_t(rows.GetHeight());
    const int32_t count = GetItemCount();
    visible = whole = 0;
    int32_t column = 0, y = 0;
    int32_t i = start;
    for (; i < count; ++i)
    {
        const int32_t h = MeasureItemHeight(i);
        // An item that would overflow starts the next column, unless it is the first in its
        // column. Without y > 0, an item taller than the view would leave an empty column behind.
        // GetItemRect and GetItemAt repeat this condition and must change together with it.
        if (y > 0 && y + h > height && column < mColumnCount - 1)
        {
            ++column;
            y = 0;
        }
        if (y >= height && y > 0)
            break;
        ++visible;
        if (y + h <= height)
            ++whole;
        y += h;
        // The last column is overfull, so nothing further can begin in view. The item just counted
        // is cut off, so visible and whole already differ and the result is false.
        if (y > height && column == mColumnCount - 1)
        {
            ++i;
            break;
        }
    }
    return i >= count && (visible == whole);
}

// Gives an empty rectangle for an item outside the range that UpdateScrollRange last computed, so
// after a change of geometry that method must run first. The right and bottom edges are inclusive,
// hence the - 1 in the results.
template <class ItemList>
ZpRect ZpListBoxT<ItemList>::GetItemRect(int32_t index)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (!IsValidIndex(index) || index < mFirstVisible || index >= mFirstVisible + mVisibleCount)
        return ZpRect();
    const ZpRect rows = GetRowsRect();
    if (mItemHeight != 0)
    {
        if (mVisibleRows <= 0)
            return ZpRect();
        const int32_t rowHeight = GetRowHeight();
        // Equal rows fill from left to right: with mFirstVisible 6 and 3 columns, index 10 gives n
        // = 4, so column 1, row 1.
        const int32_t n = index - mFirstVisible;
        const int32_t column = n % mColumnCount, row = n / mColumnCount;
        const int32_t left = rows.left + column * mColumnWidth, top = rows.top + row * rowHeight;
        return ZpRect(left, top, left + mColumnWidth - 1, top + rowHeight - 1);
    }
    const int32_t height = int32_t(rows.GetHeight());
    int32_t column = 0, y = 0;
    // Measured items have no direct formula, so the walk of FitFrom is repeated from the first
    // visible item up to the one wanted. The cost grows with the distance from the top.
    for (int32_t i = mFirstVisible; i <= index; ++i)
    {
        const int32_t h = MeasureItemHeight(i);
        if (y > 0 && y + h > height && column < mColumnCount - 1)
        {
            ++column;
            y = 0;
        }
        if (i == index)
        {
            const int32_t left = rows.left + column * mColumnWidth, top = rows.top + y;
            return ZpRect(left, top, left + mColumnWidth - 1, top + h - 1);
        }
        y += h;
    }
    return ZpRect();
}

template <class ItemList>
ZpRect ZpListBoxT<ItemList>::GetCheckBoxRect(int32_t index)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    const ZpRect item = GetItemRect(index);
    if (item.IsEmpty())
        return item;
    // The box is centred vertically in the item: with a row height of 20 and a size of 13 it
    // starts 10 - 6 = 4 pixels below the item's top and ends 16 below it.
    const int32_t size = GetCheckBoxSize();
    const int32_t rowHeight = mItemHeight != 0 ? GetRowHeight() : int32_t(item.GetHeight());
    const int32_t left = item.left + mCheckBoxMargin;
    const int32_t top = item.top + rowHeight / 2 - size / 2;
    return ZpRect(left, top, left + size - 1, top + size - 1);
}

// For a list with items, the result is a valid index even when the point lies outside the rows;
// only an empty list gives -1. Dragging relies on this to reach items beyond the edges, while
// callers that care about the area test it themselves.
template <class ItemList>
int32_t ZpListBoxT<ItemList>::GetItemAt(int32_t x, int32_t y)
{
    using zp_list_box_detail::Div;
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    const int32_t count = GetItemCount();
    if (count == 0)
        return -1;
    const ZpRect rows = GetRowsRect();
    // Points left or right of the columns count as the first or last column.
    const int32_t column = std::clamp(Div(x - rows.left, mColumnWidth), 0, mColumnCount - 1);
    const int32_t dy = y - rows.top;
    int64_t index = 0;
    if (mItemHeight != 0)
    {
        // With rows of 20, a dy of -1 or -20 gives row -1, and -21 gives row -2. Plain division
        // would put -1 into row 0, the first visible row.
        const int32_t rowHeight = GetRowHeight();
        // Floor division, so that points above the rows reach the items before the first shown.
        const int32_t row = dy >= 0 ? dy / rowHeight : -((-dy + rowHeight - 1) / rowHeight);
        // Summed in 64 bits, so that a far-off coordinate can't overflow before the final clamp.
        index = int64_t(mFirstVisible) + column + int64_t(row) * mColumnCount;
    }
    else
    {
        const int32_t height = int32_t(rows.GetHeight());
        // Above or below the view the distance is only estimated, taking the height of the first
        // visible item as the step. With a height of 30, a dy of -10 still gives the first visible
        // item and -30 the one before it.
        if (dy < 0)
            index = int64_t(mFirstVisible) + dy / MeasureItemHeight(mFirstVisible);
        else if (dy > height - 1)
            index = int64_t(mFirstVisible) + mVisibleCount + (dy - (height - 1)) / MeasureItemHeight(mFirstVisible);
        else
        {
            int32_t c = 0, top = 0;
            int32_t i = mFirstVisible;
            index = -1;
            for (; i < count; ++i)
            {
                const int32_t h = MeasureItemHeight(i);
                if (top > 0 && top + h > height && c < mColumnCount - 1)
                {
                    ++c;
                    top = 0;
                }
                // The walk has left the column under the point, which means the point is below
                // that column's last item; i is then the first item of the next column.
                if (c > column)
                    break;
                if (c == column && top + h > dy)
                {
                    index = i;
                    break;
                }
                top += h;
            }
            // No item covers the point. This yields the item where the walk stopped, or a position
            // at or past the end, which the final clamp turns into the last item.
            if (index < 0)
                index = i + (column == mColumnCount - 1 ? 1 : 0);
        }
    }
    return int32_t(std::clamp<int64_t>(index, 0, count - 1));
}

template <class ItemList>
void ZpListBoxT<ItemList>::RepaintItem(int32_t index)
{
    // An item scrolled out of view has an empty rectangle and costs no redraw, so callers needn't
    // check visibility first.
    const ZpRect rect = GetItemRect(index);
    if (!rect.IsEmpty())
        InvalidateRect(rect);
}

// Derives mVisibleCount, which includes items partly in view, and mPageSize, which counts whole
// ones, and passes the range to the scroll bar. It needs final column values, so Repaint sets
// those first.
template <class ItemList>
void ZpListBoxT<ItemList>::UpdateScrollRange()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const int32_t count = GetItemCount();
    if (count == 0)
    {
        mVisibleCount = mPageSize = 0;
        mScrollBar->SetRange(0, 0, 0, 1, false);
        mScrollBar->SetEnabled(false);
        return;
    }
    const ZpRect rows = GetRowsRect();
    const int32_t height = int32_t(rows.GetHeight());
    int32_t maximum = count - 1;
    if (mItemHeight != 0)
    {
        const int32_t rowHeight = GetRowHeight();
        // With rows of 20, a height of 110 and 3 columns there are 5 full rows, a page of 15 and a
        // visible count of 18, since the 10 pixels left over show part of a sixth row.
        mVisibleRows = std::max(0, height / rowHeight);
        mPageSize = mVisibleRows * mColumnCount;
        mVisibleCount = mPageSize + (height % rowHeight != 0 ? mColumnCount : 0);
        // With several columns the end is rounded up to full rows: 10 items in 3 columns give 12,
        // while a single column keeps count - 1, here 9.
        if (mColumnCount > 1)
            maximum = mColumnCount * ((count + mColumnCount - 1) / mColumnCount);
    }
    else
    {
        int32_t visible = 0, whole = 0;
        mFirstVisible = std::clamp(mFirstVisible, 0, count - 1);
        // Everything from here to the end fits, so there may be unused space, for instance after
        // items were removed or the control grew.
        if (FitFrom(mFirstVisible, visible, whole))
        {
            // Scroll back while the items from an earlier start still fit.
            while (mFirstVisible > 0)
            {
                int32_t v = 0, w = 0;
                if (!FitFrom(mFirstVisible - 1, v, w))
                    break;
                --mFirstVisible;
                visible = v;
                whole = w;
            }
        }
        // An item taller than the view gives whole = 0; a page of at least 1 keeps scrolling and
        // EnsureVisible moving.
        mPageSize = std::max(whole, 1);
        mVisibleCount = std::max(visible, mPageSize);
    }
    mScrollBar->SetEnabled(true);
    mScrollBar->SetRange(0, maximum, mFirstVisible, std::max(mPageSize, 1), false);
    // The position is read back so that any limit applied by the bar also holds for the list.
    mFirstVisible = mScrollBar->GetPosition();
}

// Beyond redrawing, this restores the list's rules after a change: mCurrent within range, columns
// matching the width, a fresh scroll range and, with multiple selection, at least one selected
// item. The steps depend on each other in that order.
template <class ItemList>
void ZpListBoxT<ItemList>::Repaint()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const int32_t count = GetItemCount();
    if (count == 0)
    {
        // An empty list keeps mCurrent at 0, which is then not a valid index; users of mCurrent go
        // through GetItem or IsValidIndex.
        mCurrent = 0;
        UpdateScrollRange();
        Invalidate();
        return;
    }
    mCurrent = std::max(mCurrent, 0);
    // Moves forward to the next enabled item but stops at the last one, so if none follows, the
    // last item becomes current even when it is disabled.
    if (mEnabledItemsOnly)
        while (mCurrent < count - 1 && (mItems->Get(mCurrent)->mFlags & kZpItemEnabled) == 0)
            ++mCurrent;
    mCurrent = std::min(mCurrent, count - 1);
    const int32_t width = int32_t(GetRowsRect().GetWidth());
    // One of the two values follows from the other: a width of 300 with columns of 90 gives 3
    // columns, while a fixed count of 4 gives columns of 75.
    if (mComputeColumnCount)
        mColumnCount = std::max(1, width / mColumnWidth);
    else
        mColumnWidth = std::max(1, width / mColumnCount);
    UpdateScrollRange();
    // This has to follow UpdateScrollRange, because RepaintItem looks up a rectangle that depends
    // on the new visible count.
    if (mMultiSelect && FirstSelectedIndex() < 0)
    {
        mItems->Get(mCurrent)->mFlags |= kZpItemSelected;
        RepaintItem(mCurrent);
    }
    Invalidate();
}

// Limits the index so that no more than needed is left blank after the last item, then updates the
// scroll bar and posts mOnScroll. An unchanged index ends the call without a redraw or an event.
template <class ItemList>
void ZpListBoxT<ItemList>::SetFirstVisible(int32_t index)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const int32_t count = GetItemCount();
    if (count == 0)
        return;
    if (mColumnCount > 1 && mItemHeight != 0)
    {
        // The first item shown must begin a row, or all columns would shift; with 3 columns, index
        // 7 becomes 6.
        index = mColumnCount * (index / mColumnCount);
        // For 20 items, 3 columns and a page of 9, index 18 gives 23 < 27 and is set back to 3 *
        // (14 / 3) = 12, the row from which the last items just fit.
        if (int64_t(count) + mColumnCount < int64_t(mPageSize) + index)
            index = mColumnCount * ((mColumnCount + count - mPageSize) / mColumnCount);
    }
    else if (int64_t(count) < int64_t(index) + mPageSize)
        index = count - mPageSize;
    // When the page is larger than the list, count - mPageSize is negative and the clamp brings it
    // to 0.
    index = std::clamp(index, 0, count - 1);
    if (index == mFirstVisible)
        return;
    mFirstVisible = index;
    Invalidate();
    UpdateScrollRange();
    PostSimple(mOnScroll);
}

// Scrolls as little as needed to bring the item fully into the page. An index outside the list is
// clamped, not rejected.
template <class ItemList>
void ZpListBoxT<ItemList>::EnsureVisible(int32_t index)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const int32_t count = GetItemCount();
    if (count == 0)
        return;
    index = std::clamp(index, 0, count - 1);
    // With no page computed yet, or a view lower than one row, there is nothing to compare
    // against, so the item simply becomes the first.
    if (mPageSize == 0)
    {
        SetFirstVisible(index);
        return;
    }
    if (index < mFirstVisible)
    {
        SetFirstVisible(index);
        Invalidate();
    }
    else if (index >= mFirstVisible + mPageSize)
    {
        SetFirstVisible(index - mPageSize + 1);
        int32_t previous = -1;
        // One jump may fall short, since SetFirstVisible rounds down to a row start and, with
        // measured items, the page size changes with the position. With 3 columns and a page of 9,
        // index 10 asks for 2 and gets 0; the next step to 3 shows items up to 11. The test
        // against previous ends the loop when the position can't advance.
        while (index >= mFirstVisible + mPageSize && mPageSize > 0 && mFirstVisible != previous)
        {
            previous = mFirstVisible;
            SetFirstVisible(mFirstVisible + (mItemHeight != 0 ? mColumnCount : 1));
        }
        Invalidate();
    }
}

// ---------------------------------------------------------------- drawing

template <class ItemList>
void ZpListBoxT<ItemList>::DrawContent(ZpDrawer& drawer)
{
    using zp_list_box_detail::Intersect;
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    const int32_t count = GetItemCount();
    if (count == 0)
        return;
    const ZpRect rows = GetRowsRect();
    const ZpRect clip = drawer.GetClipRect();
    const int32_t last = std::min(count, mFirstVisible + mVisibleCount);
    for (int32_t i = mFirstVisible; i < last; ++i)
    {
        // The full rectangle goes to DrawItem and only the clip is cut down, so a partly visible
        // item keeps its layout and is not squeezed into the visible part.
        const ZpRect rect = GetItemRect(i);
        if (rect.top > rows.bottom)
            break;
        const ZpRect part = Intersect(Intersect(rect, clip), rows);
        if (part.IsEmpty())
            continue;
        drawer.SetClipRect(part);
        DrawItem(drawer, rect, i);
    }
    // The clip was narrowed for each item; the caller's clip has to be back in place for whatever
    // is drawn next.
    drawer.SetClipRect(clip);
}

template <class ItemList>
void ZpListBoxT<ItemList>::DrawItem(ZpDrawer& drawer, const ZpRect& rect, int32_t index)
{
    Item* item = GetItem(index);
    if (item == nullptr)
        return;
    // Works on a copy of the flags: with single selection the current item is drawn as selected
    // without the flag ever being stored in it.
    int32_t flags = item->mFlags;
    if (!mMultiSelect && index == mCurrent)
        flags |= kZpItemSelected;
    int32_t state = GetVisualState();
    if ((flags & kZpItemEnabled) == 0)
        state &= ~kStateEnabled;
    auto* styled = dynamic_cast<ZpDrawerUsingStyle*>(&drawer);
    // The drawer is shared by all items, so its state is saved here and put back at the end;
    // otherwise a disabled item would make later drawing look disabled.
    const int32_t savedState = styled != nullptr ? styled->GetVisualState() : 0;
    if (styled != nullptr)
        styled->SetVisualState(state);
    ZpTexturedStyle* style = ZpGetTexturedStyle(*this);
    const bool isMenu = GetControlType() == int32_t(ZpControlType::kMenu);
    // Without a textured style the fallback draws only what is needed to tell items apart: a
    // highlight behind selected ones and a plain frame for the check box.
    if (style != nullptr)
        style->DrawItemBackground(drawer, isMenu, rect, flags, index == mCurrent, state);
    else if ((flags & kZpItemSelected) != 0)
    {
        ZpColor highlight;
        drawer.GetStdColor(highlight, int32_t(ZpStdColor::kHighlight));
        drawer.FillRectangle(rect, highlight, ZpColorOp::Alphablend);
    }
    ZpRect content = rect;
    if (mItemChecks && (flags & kZpItemHasCheckBox) != 0)
    {
        const ZpRect box = GetCheckBoxRect(index);
        if (style != nullptr)
            style->DrawCheckBox(drawer, box, flags & kZpItemCheckMask, false, state);
        else
            drawer.Rectangle(box, ZpColor(0, 0, 0, 255), ZpColorOp::Alphablend);
        // The content starts after the box, with the same margin on both sides of it.
        content.left = box.right + mCheckBoxMargin;
    }
    DrawItemContent(drawer, item->GetContent(index == mCurrent), content, state, index);
    if (styled != nullptr)
        styled->SetVisualState(savedState);
}

template <class ItemList>
void ZpListBoxT<ItemList>::DrawItemContent(ZpDrawer& drawer, const ZpContent& content, const ZpRect& rect,
                                           int32_t /*visualState*/, int32_t /*index*/)
{
    // Leaves 2 pixels free on the left and right; an item too narrow for that draws no content.
    const ZpRect inner(rect.left + 2, rect.top, rect.right - 2, rect.bottom);
    if (!inner.IsEmpty())
        content->Draw(this, drawer, inner);
}

// ---------------------------------------------------------------- help and state

template <class ItemList>
void ZpListBoxT<ItemList>::GetHelpRecord(ZpXmlItem& item)
{
    ZpControl::GetHelpRecord(item);
    item.SetAttribute(ZpString::FromText("controlname"),
                      ZpTranslate(ZpString::FromText(mMultiSelect ? "Multi-selection listbox" : "Listbox")));
    auto line = [&item](const char* text) {
        item.AddSubItem(ZpString::FromText("controlitem"))->SetValue(ZpTranslate(ZpString::FromText(text)));
    };
    line("<control>Left mouse button</control> selects an item. If you click on a check-box, the item will be "
         "checked/unchecked.");
    if (mItemMovable)
        line("<control>Left mouse button drag</control> changes the order of items by moving selected item(s).");
    line("<control>Mouse-wheel</control> scrolls the view.");
    line("<control>Arrow keys</control>, <control>page-up</control> and <control>page-down</control> move the "
         "selection.");
    line("<control>Space</control> checks or unchecks selected item(s).");
    line("<control>Home</control> key selects the first item, <control>End</control> selects the last one.");
    if (mMultiSelect)
    {
        line("<control>Click with Ctrl</control> switches items selection state.");
        line("<control>Click with Shift</control> selects all items from the clicked one to the selected one.");
    }
}

// Items are identified by their text, not their index, so the state survives a change of order.
// Items with empty text are left out because FindItemByText could not find them again. The result
// tells whether anything was written here or by the base class.
template <class ItemList>
bool ZpListBoxT<ItemList>::SaveState(ZpXmlItem& item)
{
    bool wrote = ZpControl::SaveState(item);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (IsValidIndex(mCurrent) && !mItems->Get(mCurrent)->GetText().IsEmpty())
    {
        // This attribute holds the text of the item, unlike the attribute of the same name in
        // LoadListProperties, which holds an index.
        item.SetAttribute(ZpString::FromText("selected"), mItems->Get(mCurrent)->GetText());
        wrote = true;
    }
    if (!mItemChecks && !mMultiSelect)
        return wrote;
    for (int32_t i = 0; i < GetItemCount(); ++i)
    {
        const Item* entry = mItems->Get(i);
        const int32_t check = entry->mFlags & kZpItemCheckMask;
        const bool selected = (entry->mFlags & kZpItemSelected) != 0;
        // Only items with a check or a selection are written; the rest are covered by the
        // DeselectAll at the start of LoadState.
        if (entry->GetText().IsEmpty() || !((mItemChecks && check != 0) || (mMultiSelect && selected)))
            continue;
        ZpXmlItem* sub = item.AddSubItem(ZpString::FromText("item"));
        sub->SetAttribute(ZpString::FromText("id"), entry->GetText());
        if (check != 0)
            sub->SetAttributeInt(ZpString::FromText("check"), check);
        if (selected)
            sub->SetAttributeInt(ZpString::FromText("selected"), 1);
        wrote = true;
    }
    return wrote;
}

template <class ItemList>
void ZpListBoxT<ItemList>::LoadState(ZpXmlItem& item)
{
    ZpControl::LoadState(item);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // Clears checks as well as selections, since the saved state lists only the items that had
    // one. This happens even if the state names no items at all.
    DeselectAll();
    if (GetItemCount() == 0)
        return;
    if (item.HasAttribute(ZpString::FromText("selected")))
    {
        const int32_t found = FindItemByText(item.GetFoundAttribute());
        if (found >= 0)
            SetCurrentItem(found, true);
    }
    if (!mItemChecks && !mMultiSelect)
        return;
    ZpXmlItem::Iterator it(&item, ZpString::FromText("item"));
    while (ZpXmlItem* sub = it.Next())
    {
        // Items that no longer exist are skipped. With duplicate texts, each entry is applied to
        // the first match.
        const int32_t index = FindItemByText(sub->GetAttribute(ZpString::FromText("id"), ZpString()));
        if (index < 0)
            continue;
        // Checks are restored only on items that have a box now. SetItemSelected needs no such
        // test, as it does nothing without multiple selection.
        if (mItemChecks && (mItems->Get(index)->mFlags & kZpItemHasCheckBox) != 0)
            SetItemCheck(index, ZpReadXmlInteger(sub->GetAttribute(ZpString::FromText("check"), ZpString())), true);
        SetItemSelected(index, ZpReadXmlInteger(sub->GetAttribute(ZpString::FromText("selected"), ZpString())) != 0,
                        true);
    }
}

// ---------------------------------------------------------------- selection and checks

template <class ItemList>
void ZpListBoxT<ItemList>::SetCurrentItem(int32_t index, bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (!IsValidIndex(index) || index == mCurrent)
        return;
    // With equal rows only the old and the new item change. With measured items the new current
    // item may have another height and shift everything after it, so the whole control is redrawn.
    if (mItemHeight != 0)
    {
        RepaintItem(mCurrent);
        mCurrent = mAnchor = index;
        RepaintItem(mCurrent);
    }
    else
    {
        mCurrent = mAnchor = index;
        Invalidate();
    }
    EnsureVisible(mCurrent);
    if (notify)
        PostSimple(mOnSelectionChange);
}

// Common end of mouse, wheel and key input; the modifiers of the event decide how the selection
// changes. With single selection it is just a change of the current item, posted by
// SetCurrentItem.
template <class ItemList>
void ZpListBoxT<ItemList>::SelectItemByInput(const ZpSystemEvent& event, int32_t index)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const int32_t count = GetItemCount();
    if (event.type == ZpSystemEvent::kLeftUp || index < 0 || index >= count)
        return;
    if (!mMultiSelect)
    {
        SetCurrentItem(index, true);
        return;
    }
    index = std::min(index, count - 1);
    const bool control = (event.modifiers & 0x10) != 0, shift = (event.modifiers & 0x40) != 0;
    // Moving to another item without Ctrl starts a new selection. A plain click on the current
    // item leaves the selection as it is, which lets several selected items be dragged together.
    if (index != mCurrent && !control)
        for (int32_t i = 0; i < count; ++i)
            if ((mItems->Get(i)->mFlags & kZpItemSelected) != 0)
            {
                mItems->Get(i)->mFlags &= uint8_t(~kZpItemSelected);
                RepaintItem(i);
            }
    if (shift)
    {
        // The range runs from the anchor to the new item, both included. The anchor stays put
        // while mCurrent moves: with anchor 3, Shift on 6 selects 3 to 6, and Shift on 5
        // afterwards clears that and selects 3 to 5.
        for (int32_t i = std::min(index, mAnchor); i <= std::max(index, mAnchor); ++i)
            if ((mItems->Get(i)->mFlags & kZpItemSelected) == 0)
            {
                mItems->Get(i)->mFlags |= kZpItemSelected;
                RepaintItem(i);
            }
        RepaintItem(index);
        RepaintItem(mCurrent);
        mCurrent = index;
    }
    else
    {
        Item* item = mItems->Get(index);
        if (control)
            item->mFlags ^= kZpItemSelected;
        else if (index != mCurrent && (item->mFlags & kZpItemSelected) == 0)
            item->mFlags |= kZpItemSelected;
        RepaintItem(index);
        // Moves the anchor to this item for the next Shift range. It is called without
        // notification because the event follows below, once for both branches.
        SetCurrentItem(index, false);
    }
    PostSimple(mOnSelectionChange);
}

// Has no effect with single selection, where mCurrent alone decides. Setting the state an item
// already has posts nothing.
template <class ItemList>
void ZpListBoxT<ItemList>::SetItemSelected(int32_t index, bool on, bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (!mMultiSelect || !IsValidIndex(index))
        return;
    Item* item = mItems->Get(index);
    if (((item->mFlags & kZpItemSelected) != 0) == on)
        return;
    item->mFlags ^= kZpItemSelected;
    RepaintItem(index);
    if (notify)
        PostSimple(mOnSelectionChange);
}

// Changes all flags first and posts one event for the whole list rather than one per item.
// Disabled items are included.
template <class ItemList>
void ZpListBoxT<ItemList>::SelectAll(bool on, bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (!mMultiSelect)
        return;
    for (int32_t i = 0; i < GetItemCount(); ++i)
    {
        Item* item = mItems->Get(i);
        item->mFlags = on ? uint8_t(item->mFlags | kZpItemSelected) : uint8_t(item->mFlags & ~kZpItemSelected);
    }
    if (notify)
        PostSimple(mOnSelectionChange);
    Invalidate();
}

// Also resets the check marks, works in both selection modes and posts no event.
template <class ItemList>
void ZpListBoxT<ItemList>::DeselectAll()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    for (int32_t i = 0; i < GetItemCount(); ++i)
        mItems->Get(i)->mFlags &= uint8_t(~(kZpItemCheckMask | kZpItemSelected));
    Invalidate();
}

// Bits of state outside the check mask are dropped, so they can't alter the item's other flags.
// Disabled items are accepted, which LoadState needs; the enabled test is made by ToggleItemCheck
// and SetCheckOfSelected.
template <class ItemList>
void ZpListBoxT<ItemList>::SetItemCheck(int32_t index, int32_t state, bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    Item* item = GetItem(index);
    if (item == nullptr)
        return;
    state &= kZpItemCheckMask;
    if ((item->mFlags & kZpItemCheckMask) == state)
        return;
    item->mFlags = uint8_t((item->mFlags & ~kZpItemCheckMask) | state);
    RepaintItem(index);
    if (notify)
        mOnItemCheck.Post(ZpGetWindows(), static_cast<ZpObject*>(this), item);
}

// Gives one state to the selected items that are enabled. With notify set, mOnItemCheck is posted
// once for each item whose state really changes.
template <class ItemList>
void ZpListBoxT<ItemList>::SetCheckOfSelected(int32_t state, bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (!mMultiSelect)
        return;
    for (int32_t i = 0; i < GetItemCount(); ++i)
    {
        const uint8_t flags = mItems->Get(i)->mFlags;
        if ((flags & kZpItemSelected) != 0 && (flags & kZpItemEnabled) != 0)
            SetItemCheck(i, state, notify);
    }
    Invalidate();
}

template <class ItemList>
void ZpListBoxT<ItemList>::ToggleItemCheck(int32_t index, bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    Item* item = GetItem(index);
    if (item == nullptr)
        return;
    // Any non-zero check state turns to 0, and 0 turns to 1. If the item is part of a multiple
    // selection, this one result goes to all selected items, so mixed marks become equal instead
    // of each being flipped.
    const int32_t next = (item->mFlags & kZpItemCheckMask) == 0 ? 1 : 0;
    if (mMultiSelect && (item->mFlags & kZpItemSelected) != 0)
        SetCheckOfSelected(next, notify);
    else if ((item->mFlags & kZpItemEnabled) != 0)
        SetItemCheck(index, next, notify);
}

// ---------------------------------------------------------------- input

template <class ItemList>
void ZpListBoxT<ItemList>::MoveDraggedItems(int32_t index)
{
    const int32_t count = GetItemCount();
    const int32_t delta = index - mCurrent;
    if (mMultiSelect)
    {
        // Selected items keep their order; each lands at its own index plus delta or right after
        // (before) the previous one placed.
        std::vector<Item*> items(mItems->GetItems(), mItems->GetItems() + count);
        std::vector<Item*> placed(size_t(count), nullptr);
        std::vector<bool> taken(size_t(count), false);
        // Moving up fills from the front. For A B C D E with B and D selected and D dragged to
        // index 1, delta is -2: B goes to 0 (limited by next) and D to 1, giving B D A C E.
        if (delta < 0)
        {
            int32_t next = 0;
            for (int32_t i = 0; i < count; ++i)
                if ((items[size_t(i)]->mFlags & kZpItemSelected) != 0)
                {
                    const int32_t to = std::clamp(std::max(i + delta, next), 0, count - 1);
                    placed[size_t(to)] = items[size_t(i)];
                    taken[size_t(i)] = true;
                    next = to + 1;
                }
        }
        else
        {
            // Moving down works from the back, so that items pushed against the end stack up in
            // order. With B and D selected and a delta of 2, D lands at 4 and B at 3, giving A C E
            // B D.
            int32_t next = count - 1;
            for (int32_t i = count - 1; i >= 0; --i)
                if ((items[size_t(i)]->mFlags & kZpItemSelected) != 0)
                {
                    const int32_t to = std::clamp(std::min(i + delta, next), 0, count - 1);
                    placed[size_t(to)] = items[size_t(i)];
                    taken[size_t(i)] = true;
                    next = to - 1;
                }
        }
        // The unselected items fill the free places in their order.
        int32_t slot = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            if (taken[size_t(i)])
                continue;
            // There are as many free places as unselected items, so slot can't run past the end.
            while (placed[size_t(slot)] != nullptr)
                ++slot;
            placed[size_t(slot)] = items[size_t(i)];
        }
        // The pointers are rearranged inside the list's own storage. Each item appears exactly
        // once, so nothing is added, removed or freed.
        Item* const* storage = mItems->GetItems();
        for (int32_t i = 0; i < count; ++i)
            const_cast<Item**>(storage)[i] = placed[size_t(i)];
    }
    else
        mItems->MoveItem(mCurrent, index);
    mCurrent = mAnchor = index;
    EnsureVisible(index);
    Invalidate();
    PostSimple(mOnItemsMove);
    // Makes the button release in OnEvent post mOnItemsMoveEnd.
    mMoved = 1;
}

// Works out a target index from the key and hands it to SelectItemByInput together with the event,
// so Ctrl and Shift act as they do for the mouse. Returns 1 when the key was used; other keys go
// to the base class.
template <class ItemList>
int32_t ZpListBoxT<ItemList>::HandleKeyDown(const ZpSystemEvent& event)
{
    const int32_t count = GetItemCount();
    const bool fixed = mItemHeight != 0;
    int32_t target = -1;
    switch (event.keyCode)
    {
    case kZpKeyReturn:
    {
        Item* item = GetItem(mCurrent);
        if (mMultiSelect)
        {
            if (item != nullptr)
                SetItemSelected(mCurrent, (item->mFlags & kZpItemSelected) == 0, true);
            return 1;
        }
        if (mItemChecks && item != nullptr && (item->mFlags & kZpItemHasCheckBox) != 0)
        {
            ToggleItemCheck(mCurrent, true);
            return 1;
        }
        // If Post returns false, the key goes on to the base class.
        if (mOnItemActivate.Post(ZpGetWindows(), static_cast<ZpObject*>(this)))
            return 1;
        return ZpControl::OnEvent(event);
    }
    case 0x21: target = mCurrent - mVisibleCount; break; // Page Up
    case 0x22: target = mCurrent + mVisibleCount; break; // Page Down
    case 0x23: target = count - 1; break;                // End
    case 0x24: target = 0; break;                        // Home
    // With equal rows the item above is a whole row away, so mColumnCount is the step; measured
    // items follow each other down the column, so it is 1.
    case kZpKeyUp: target = mCurrent - (fixed ? mColumnCount : 1); break;
    case kZpKeyDown: target = mCurrent + (fixed ? mColumnCount : 1); break;
    case kZpKeyLeft:
    case kZpKeyRight:
    {
        if (mColumnCount <= 1)
            return ZpControl::OnEvent(event);
        const bool left = event.keyCode == kZpKeyLeft;
        if (fixed)
            target = mCurrent + (left ? -1 : 1);
        else
        {
            // Neighbouring columns of measured items have no fixed index distance, so the item at
            // the same height one column over is looked up by position. From the first column,
            // Left goes to the first visible item; from the last, Right goes to the last visible
            // one.
            const ZpRect rows = GetRowsRect();
            const ZpRect current = GetItemRect(mCurrent);
            const int32_t centre = (current.left + current.right) / 2;
            if (left)
                target = current.left >= mColumnWidth + rows.left ? GetItemAt(centre - mColumnWidth, current.top)
                                                                  : mFirstVisible;
            else
                target = rows.right - mColumnWidth < current.right ? mFirstVisible + mVisibleCount - 1
                                                                   : GetItemAt(centre + mColumnWidth, current.top);
        }
        break;
    }
    case 'A':
        if ((event.modifiers & 0x10) != 0 && mMultiSelect)
        {
            SelectAll(true, true);
            return 1;
        }
        return ZpControl::OnEvent(event);
    default:
        return ZpControl::OnEvent(event);
    }
    // Targets may lie before the start or past the end; Page Down near the end therefore stops on
    // the last item.
    SelectItemByInput(event, std::clamp(target, 0, std::max(count - 1, 0)));
    return 1;
}

template <class ItemList>
int32_t ZpListBoxT<ItemList>::OnEvent(const ZpSystemEvent& event)
{
    if (GetItemCount() == 0)
        return ZpControl::OnEvent(event);
    // Events are converted to the control's own coordinates, which GetRowsRect and GetItemAt use.
    const int32_t x = event.x - GetOriginX(), y = event.y - GetOriginY();
    const bool inside = GetRowsRect().Contains(x, y);
    switch (event.type)
    {
    case ZpSystemEvent::kLeftDown:
    case ZpSystemEvent::kMouseMove:
    {
        // Moves without mSelectOnMove serve dragging only. With it, a move continues below and
        // selects the item under the pointer as a press would, except that it never toggles a
        // check box.
        if (event.type == ZpSystemEvent::kMouseMove && !mSelectOnMove)
        {
            ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
            if (mPressed != 0 && mItemMovable)
            {
                // The pointer may be outside the rows here: GetItemAt still returns an item and
                // MoveDraggedItems scrolls to it, so dragging past an edge carries the items
                // along.
                const int32_t index = GetItemAt(x, y);
                if (IsValidIndex(index) && index != mCurrent)
                    MoveDraggedItems(index);
            }
            return 1;
        }
        mMoved = 0;
        if (!inside)
            return 1;
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
        mPressed = 1;
        const int32_t index = GetItemAt(x, y);
        Item* item = GetItem(index);
        if (item == nullptr)
            return 1;
        // Tested before the selection, so a click on the box changes the check without making the
        // item current.
        if (mItemChecks && (item->mFlags & kZpItemHasCheckBox) != 0 && GetCheckBoxRect(index).Contains(x, y) &&
            event.type == ZpSystemEvent::kLeftDown)
        {
            ToggleItemCheck(index, true);
            return 1;
        }
        if (mEnabledItemsOnly && (item->mFlags & kZpItemEnabled) == 0)
            return 1;
        SelectItemByInput(event, index);
        return 1;
    }
    case ZpSystemEvent::kLeftUp:
    {
        mPressed = 0;
        // Runs before the test for inside, so a drag that is released outside the rows is finished
        // too.
        if (mMoved != 0)
        {
            PostSimple(mOnItemsMoveEnd);
            mMoved = 0;
        }
        if (!inside)
            return ZpControl::OnEvent(event);
        const int32_t index = GetItemAt(x, y);
        if (index == mCurrent)
            SelectItemByInput(event, index);
        return 1;
    }
    case ZpSystemEvent::kMouseWheel:
    {
        if (mSelectOnMove)
            return 1;
        // The wheel moves the current item, and the view follows through EnsureVisible. With equal
        // rows and 3 columns a delta of 240 gives 2 * 3 = 6 items towards the start; a delta below
        // 120 gives no step.
        int32_t steps = event.wheelDelta / 120;
        if (mItemHeight != 0)
            steps *= mColumnCount;
        SelectItemByInput(event, std::clamp(mCurrent - steps, 0, GetItemCount() - 1));
        return 1;
    }
    case ZpSystemEvent::kKeyDown: return HandleKeyDown(event);
    case ZpSystemEvent::kKeyUp:
        switch (event.keyCode)
        {
        case kZpKeyReturn:
        {
            Item* item = GetItem(mCurrent);
            // Mirrors the cases in which HandleKeyDown uses this key, so that the base class
            // doesn't get a release without its press.
            if (mMultiSelect || (mItemChecks && item != nullptr && (item->mFlags & kZpItemHasCheckBox) != 0) ||
                mOnItemActivate.GetHandlerCount() > 0)
                return 1;
            return ZpControl::OnEvent(event);
        }
        case 0x21:
        case 0x22:
        case 0x23:
        case 0x24:
        case kZpKeyLeft:
        case kZpKeyUp:
        case kZpKeyRight:
        case kZpKeyDown: return 1;
        default: return ZpControl::OnEvent(event);
        }
    default: return ZpControl::OnEvent(event);
    }
}

template <class ItemList>
int32_t ZpListBoxT<ItemList>::GetCursor(int32_t x, int32_t y)
{
    // A check box that can be clicked shows the link cursor and one on a disabled item the
    // forbidden one; elsewhere the base class decides.
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (mItemChecks && GetItemCount() > 0)
    {
        const int32_t index = GetItemAt(x, y);
        Item* item = GetItem(index);
        if (item != nullptr && (item->mFlags & kZpItemHasCheckBox) != 0 && GetCheckBoxRect(index).Contains(x, y))
            return (item->mFlags & kZpItemEnabled) != 0 ? int32_t(ZpStdCursor::kLink) : int32_t(ZpStdCursor::kNo);
    }
    return ZpControl::GetCursor(x, y);
}
