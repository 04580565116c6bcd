/*
 * Shows and navigates the outline by walking the links between nodes; no table of rows is kept, so
 * finding a row costs a walk. GetNextVisibleItem and GetPrevVisibleItem define the display order,
 * and counting, hit testing, drawing and paging rest on them. UpdateRows brings the first visible
 * node, the current node, the row counts and the scroll bar back into agreement, and Repaint runs
 * it, so a change to what is open or linked has to end there. Input arrives in OnEvent and becomes
 * selection, check or expand calls, which post the events. Methods that hold the tree lock call
 * others that take it again, so the lock must allow nesting.
 */
#pragma once
// The operations of ZpTreeControlT; included by the sources that instantiate the template for
// their node types.

#include "gui/controls/zp_control_helpers.h"
#include "gui/controls/zp_scroll_bar.h"
#include "gui/lists/zp_list_box_impl.h"
#include "gui/lists/zp_tree_control.h"
#include "gui/styles/zp_drawer_using_style.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_windows.h"
#include "io/zp_xml_item.h"

#include <algorithm>
#include <vector>

template <class Item>
ZpTreeControlT<Item>::ZpTreeControlT(ZpControl* parent, const ZpString& name)
    : ZpControl(parent, name)
{
    SetControlType(int32_t(ZpControlType::kTreecontrol));
    SetFlag(kFocusable, true);
    SetFlag(kTabStop, true);
    // Row numbers are found by dividing by the row height, so it must not reach 0. GetRowHeight
    // applies the same limit again after scaling.
    mItemHeight = std::max(1, GetStyle().GetMetric(int32_t(ZpStyleMetric::kDefaulttreeitemheight)));
    mCheckBoxSize = std::max(0, GetStyle().GetMetric(int32_t(ZpStyleMetric::kTreeitemcheckboxsize)));
    mScrollBar = new ZpScrollBar(this, ZpString("VScrollBar"), 0, 0, 100, 0, 10, 1);
    mScrollBar->SetFlag(kTabStop, false);
    mScrollBar->SetFlag(kUseParentHelp, true);
    mScrollBar->GetNotifyEvent().Connect(this, &ZpTreeControlT::OnScrollBar);
    auto* layout = new ZpLayoutSide(this, ZpLayoutSide::kRight);
    layout->AddControl(mScrollBar);
    ZpApplyTypeDefaultSize(*this);
}

template <class Item>
ZpTreeControlT<Item>::~ZpTreeControlT()
{
    // Deleting the root takes its descendants along through the child lists. A root that is not
    // owned is left to its owner.
    if (mOwnsRoot)
        delete mRootItem;
    mRootItem = nullptr;
}

// ---------------------------------------------------------------- properties

template <class Item>
void ZpTreeControlT<Item>::LoadTreeProperties(ZpXmlItem& item)
{
    using namespace zp_list_box_detail;
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ReadFlag(item, "showroot", mShowRoot);
    ReadFlag(item, "itemchecks", mItemChecks);
    int32_t value = 0;
    // Stored directly and not through SetItemHeight, so loading neither drops the current node nor
    // repaints. The next UpdateRows picks the height up through GetRowHeight.
    if (ReadExtent(item, "itemheight", 1, value))
        mItemHeight = value;
    if (ReadExtent(item, "minvisiblerows", 0, value))
        mMinVisibleRows = value;
}

template <class Item>
void ZpTreeControlT<Item>::LoadFromXml(ZpXmlItem& item)
{
    ZpControl::LoadFromXml(item);
    LoadTreeProperties(item);
}

template <class Item>
void ZpTreeControlT<Item>::GetMinimalSize(int32_t& width, int32_t& height)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    width = 0;
    height = zp_list_box_detail::Extent(GetRowHeight(), mMinVisibleRows);
}

template <class Item>
void ZpTreeControlT<Item>::UpdateVisibleRect()
{
    // The base class goes first because UpdateRows works from the client rectangle.
    ZpControl::UpdateVisibleRect();
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    UpdateRows();
}

template <class Item>
void ZpTreeControlT<Item>::Repaint()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    UpdateRows();
    Invalidate();
}

template <class Item>
void ZpTreeControlT<Item>::SetRoot(Item* root)
{
    // Setting the same root again does nothing, so a caller that only changed nodes below it must
    // call Repaint itself.
    if (root == mRootItem)
        return;
    if (mOwnsRoot)
        delete mRootItem;
    mRootItem = root;
    // Both pointers may lead into the tree just deleted. Null makes UpdateRows choose the first
    // item for each.
    mCurrent = nullptr;
    mFirstVisible = nullptr;
    // GetRoot answers the top control of the window, not the root node of this tree.
    if (GetRoot()->HasFlag(kRealized))
    {
        Repaint();
        Invalidate();
    }
}

template <class Item>
void ZpTreeControlT<Item>::SetItemHeight(int32_t height)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    height = std::max(height, 1);
    if (height == mItemHeight)
        return;
    mItemHeight = height;
    if (GetRoot()->HasFlag(kRealized))
    {
        // Once realized, a new height sends the view back to the top and makes the first item
        // current, without posting a selection change.
        mCurrent = nullptr;
        mFirstVisible = nullptr;
        Repaint();
    }
}

template <class Item>
int32_t ZpTreeControlT<Item>::GetRowHeight() const
{
    return std::max(1, ScaleHeight(mItemHeight));
}

// ---------------------------------------------------------------- display order

template <class Item>
Item* ZpTreeControlT<Item>::GetFirstItem()
{
    if (mRootItem == nullptr)
        return nullptr;
    if (mShowRoot)
        return mRootItem;
    // The first child of a hidden root counts as shown whether or not the root has its open bit
    // set.
    return ChildCount(mRootItem) > 0 ? ChildAt(mRootItem, 0) : nullptr;
}

template <class Item>
Item* ZpTreeControlT<Item>::GetNextVisibleItem(Item* item)
{
    if (item == nullptr)
        return nullptr;
    // Preorder step: into an open node, else to the next sibling, else to the next sibling of the
    // nearest ancestor that has one. With an open root holding A (open, child A1) and B, the order
    // is root, A, A1, B; from A1 the loop climbs to A and returns B. The item passed in must
    // itself be shown, since siblings inside a closed branch are returned just the same. The climb
    // ends at mRootItem.
    if ((item->mFlags & kZpItemOpen) != 0 && ChildCount(item) > 0)
        return ChildAt(item, 0);
    for (Item* node = item; node != nullptr && node != mRootItem; node = node->mParent)
        if (node->mNext != nullptr)
            return node->mNext;
    return nullptr;
}

template <class Item>
Item* ZpTreeControlT<Item>::GetPrevVisibleItem(Item* item)
{
    if (item == nullptr)
        return nullptr;
    // Reverse of GetNextVisibleItem: a first child is preceded by its parent, other nodes by the
    // deepest last open descendant of the previous sibling. In the order root, A, A1, B, the step
    // back from B enters the open A and ends on A1.
    if (item->mPrevious == nullptr)
        return item->mParent;
    Item* node = item->mPrevious;
    while ((node->mFlags & kZpItemOpen) != 0 && IsExpandable(node))
    {
        const int32_t count = ChildCount(node);
        if (count <= 0)
            break;
        node = ChildAt(node, count - 1);
    }
    return node;
}

template <class Item>
Item* ZpTreeControlT<Item>::GetTopItem()
{
    // A null mFirstVisible means that the view starts at the top, so other methods reset the
    // scroll position by clearing it.
    if (mFirstVisible == nullptr)
        mFirstVisible = GetFirstItem();
    return mFirstVisible;
}

template <class Item>
Item* ZpTreeControlT<Item>::GetLastItem()
{
    Item* item = GetTopItem();
    if (item == nullptr)
        return nullptr;
    while (Item* next = GetNextVisibleItem(item))
        item = next;
    return item;
}

template <class Item>
Item* ZpTreeControlT<Item>::GetItemAtRow(int32_t row)
{
    Item* item = GetFirstItem();
    // Rows are counted from the first item, not from the scrolled position, which matches the
    // positions of the scroll bar. A row past the end gives null.
    for (int32_t i = 0; i < row && item != nullptr; ++i)
        item = GetNextVisibleItem(item);
    return row < 0 ? nullptr : item;
}

template <class Item>
int32_t ZpTreeControlT<Item>::GetRowOfItem(Item* item)
{
    int32_t row = 0;
    // The answer -1 covers nodes inside a closed branch as well as nodes of no tree; UpdateRows
    // and EnsureItemVisible use it to recognise hidden nodes.
    for (Item* node = GetFirstItem(); node != nullptr; node = GetNextVisibleItem(node), ++row)
        if (node == item)
            return row;
    return -1;
}

template <class Item>
int32_t ZpTreeControlT<Item>::GetVisibleRowOfItem(Item* item)
{
    Item* node = GetTopItem();
    // The limit is inclusive so that a partly visible row below the full ones is found too. In a
    // client 105 pixels high with rows of 20, mVisibleRows is 5 and row 5 still shows 5 pixels.
    for (int32_t row = 0; node != nullptr && row <= mVisibleRows; ++row, node = GetNextVisibleItem(node))
        if (node == item)
            return row;
    return -1;
}

template <class Item>
Item* ZpTreeControlT<Item>::GetItemAtY(int32_t y)
{
    const int32_t dy = y - GetClientRect().top;
    // A point above the client area counts as the first row, one below the last item gives null.
    // With the client top at 10 and rows of 20, y 55 gives 45 / 20, row 2.
    const int32_t row = dy < 0 ? 0 : dy / GetRowHeight();
    Item* node = GetTopItem();
    for (int32_t i = 0; i < row && node != nullptr; ++i)
        node = GetNextVisibleItem(node);
    return node;
}

template <class Item>
int32_t ZpTreeControlT<Item>::GetVisibleRowCount()
{
    const ZpRect& client = GetClientRect();
    // Only whole rows count, and the client bottom is inclusive, hence the + 1: 0 to 104 is 105
    // pixels, which holds 5 rows of 20. The result is stored for paging, filling and scrolling.
    mVisibleRows = std::max(0, (client.bottom - client.top + 1) / GetRowHeight());
    return mVisibleRows;
}

// ---------------------------------------------------------------- layout

template <class Item>
int32_t ZpTreeControlT<Item>::CountItems()
{
    if (mRootItem == nullptr)
        return 0;
    int32_t count = 0;
    int32_t firstIndex = -1;
    for (Item* node = GetFirstItem(); node != nullptr; node = GetNextVisibleItem(node), ++count)
        if (node == mFirstVisible)
            firstIndex = count;
    mItemCount = count;
    mFirstVisibleIndex = std::max(firstIndex, 0);
    // Rows in use from the first visible one down, capped at what fits: with 12 items, the first
    // visible at index 9 and room for 5, it is 3. If mFirstVisible has no row, the large negative
    // number gives FillView enough steps to walk back to the start.
    mShownCount = firstIndex < 0 ? -0x10000000 : std::min(count - firstIndex, mVisibleRows);
    return count;
}

template <class Item>
bool ZpTreeControlT<Item>::FillView()
{
    const ZpRect& client = GetClientRect();
    if (client.bottom - client.top + 1 <= 0 || mRootItem == nullptr || mFirstVisible == nullptr)
        return false;
    bool moved = false;
    // Moves the top up by one node for each empty row at the bottom. With 3 of 5 rows used, the
    // top goes from index 9 to 7. A true result means the counts are out of date and CountItems
    // must run again.
    for (int32_t i = mShownCount; i < mVisibleRows; ++i)
    {
        Item* previous = GetPrevVisibleItem(mFirstVisible);
        // The walk back can arrive at a root that is not shown, which must not become the first
        // row.
        if (previous == nullptr || (previous == mRootItem && !mShowRoot))
            break;
        mFirstVisible = previous;
        moved = true;
    }
    return moved;
}

template <class Item>
void ZpTreeControlT<Item>::UpdateRows()
{
    const ZpRect& client = GetClientRect();
    if (client.bottom - client.top + 1 <= 0)
        return;
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // Remembered before mCurrent is filled in, because a newly chosen current node has to be
    // scrolled into view further down.
    const bool chosen = mCurrent == nullptr;
    if (chosen)
        mCurrent = GetFirstItem();
    // A first visible row that a collapse hid gives way to the first item.
    if (mFirstVisible != nullptr && GetRowOfItem(mFirstVisible) < 0)
        mFirstVisible = nullptr;
    GetTopItem();
    // Each pass that returns true has moved the top to an earlier node, so the loop ends when the
    // view is full or the start is reached. A client lower than one row leaves before the scroll
    // bar is touched.
    do
    {
        if (GetVisibleRowCount() == 0)
            return;
        CountItems();
    } while (FillView());
    // For an arranged control this happens only when the current node was just chosen; done on
    // each update, it would undo scrolling away from the current node. The call can come back into
    // UpdateRows through SetTopItem and Repaint, but mCurrent is set by then.
    if (chosen || !HasFlag(kArranged))
        EnsureItemVisible(mCurrent);
    // Positions are row indices, so 12 items give the range 0 to 11, and OnScrollBar can turn a
    // position straight into a row.
    mScrollBar->SetRange(0, std::max(mItemCount - 1, 0), mFirstVisibleIndex, std::max(mVisibleRows, 1), false);
}

template <class Item>
void ZpTreeControlT<Item>::OnScrollBar(const ZpOnNotifyParams&)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // A position near the end is pulled back by the Repaint inside SetTopItem: with 12 items and 5
    // visible rows, position 10 ends with index 7 on top.
    if (Item* item = GetItemAtRow(mScrollBar->GetPosition()))
        SetTopItem(item);
}

template <class Item>
void ZpTreeControlT<Item>::SetTopItem(Item* item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const ZpRect& client = GetClientRect();
    if (client.bottom - client.top + 1 <= 0)
        return;
    if (item == nullptr || item == GetTopItem() || (item == mRootItem && !mShowRoot))
        return;
    mFirstVisible = item;
    // The ancestors must be open before Repaint, since UpdateRows discards a first visible node
    // that has no row and falls back to the first item.
    ExpandParents(item);
    Repaint();
    mOnScroll.Post(ZpGetWindows(), static_cast<ZpObject*>(this));
}

template <class Item>
void ZpTreeControlT<Item>::EnsureItemVisible(Item* item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (item == nullptr)
        return;
    GetTopItem();
    // Opening or closing a branch may have shifted the rows since the last count, and the distance
    // below needs a current mFirstVisibleIndex.
    CountItems();
    const int32_t row = GetRowOfItem(item);
    const int32_t n = row - mFirstVisibleIndex;
    // A node above the view or inside a closed branch becomes the top row; SetTopItem opens its
    // ancestors on the way.
    if (row < 0 || n < 0)
        SetTopItem(item);
    else if (n >= mVisibleRows)
    {
        Item* top = GetTopItem();
        // A node below the view is scrolled just far enough to be the last full row. With the top
        // at index 3, 5 visible rows and the node at row 10, n is 7, so the top moves 3 rows to
        // index 6 and rows 6 to 10 show.
        for (int32_t i = 0; i < n + 1 - mVisibleRows; ++i)
        {
            Item* next = GetNextVisibleItem(top);
            if (next == nullptr)
                break;
            top = next;
        }
        SetTopItem(top);
    }
}

template <class Item>
int32_t ZpTreeControlT<Item>::GetItemRect(Item* item, ZpRect& rect)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    const int32_t row = GetVisibleRowOfItem(item);
    if (row < 0)
    {
        rect = ZpRect();
        return -1;
    }
    const ZpRect& client = GetClientRect();
    const int32_t h = GetRowHeight();
    // Both edges are inclusive: with the client top at 10 and rows of 20, row 2 covers 50 to 69. A
    // partly visible last row gets its full height, so the rectangle can reach below the client
    // area.
    rect = ZpRect(client.left, client.top + row * h, client.right, client.top + row * h + h - 1);
    return row;
}

template <class Item>
ZpRect ZpTreeControlT<Item>::GetCheckBoxRect(Item* item, int32_t rowTop)
{
    const ZpRect& client = GetClientRect();
    // The parameter rowTop is relative to the client top, which is added here. With the default
    // margin 2 and indent 14, a node in column 2 has its box 30 pixels in; a 13 pixel box in a row
    // of 20 starts 10 - 6 = 4 pixels down.
    const int32_t left = client.left + mMargin + Column(item) * mIndent;
    const int32_t top = client.top + rowTop + GetRowHeight() / 2 - mCheckBoxSize / 2;
    return ZpRect(left, top, left + mCheckBoxSize - 1, top + mCheckBoxSize - 1);
}

template <class Item>
void ZpTreeControlT<Item>::InvalidateItem(Item* item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ZpRect rect;
    // A null node or one scrolled out of view has nothing to redraw.
    if (item != nullptr && GetItemRect(item, rect) >= 0)
        InvalidateRect(rect);
}

// ---------------------------------------------------------------- drawing

template <class Item>
void ZpTreeControlT<Item>::DrawContent(ZpDrawer& drawer)
{
    using zp_list_box_detail::Intersect;
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (mRootItem == nullptr)
        return;
    const ZpRect client = GetClientRect();
    const ZpRect saved = drawer.GetClipRect();
    const ZpRect clip = Intersect(saved, client);
    const int32_t h = GetRowHeight();
    // Only rows touching the clip are drawn: with rows of 20 and the client top at 0, a clip from
    // 45 to 79 covers rows 2 and 3. The rows above still have to be walked to reach the first of
    // them.
    const int32_t firstRow = (clip.top - client.top) / h;
    const int32_t lastRow = (clip.bottom - client.top) / h;
    Item* item = GetTopItem();
    for (int32_t row = 0; row <= lastRow && item != nullptr; ++row, item = GetNextVisibleItem(item))
    {
        if (row < firstRow)
            continue;
        const ZpRect rect(client.left, client.top + row * h, client.right, client.top + row * h + h - 1);
        const ZpRect part = Intersect(rect, clip);
        if (part.IsEmpty())
            continue;
        // Clipping to the single row keeps long or tall content from painting over its neighbours;
        // the clip of the caller is put back after the loop.
        drawer.SetClipRect(part);
        DrawItem(drawer, ZpRect(rect.left + 2, rect.top, rect.right - 2, rect.bottom), client, item);
    }
    drawer.SetClipRect(saved);
}

template <class Item>
void ZpTreeControlT<Item>::DrawItem(ZpDrawer& drawer, const ZpRect& row, const ZpRect& client, Item* item)
{
    // The selected bit stored in the node is ignored. Selection on screen follows mCurrent alone,
    // and a disabled node does not get the selected bit even when it is current.
    int32_t flags = item->mFlags & 0xff & ~kZpItemSelected;
    int32_t state = GetVisualState();
    if ((flags & kZpItemEnabled) == 0)
        state &= ~kStateEnabled;
    // A plain drawer carries no visual state, so the cast may give null. For a styled one the
    // state is put back at the end, or a disabled node would affect what is drawn after it.
    auto* styled = dynamic_cast<ZpDrawerUsingStyle*>(&drawer);
    const int32_t savedState = styled != nullptr ? styled->GetVisualState() : 0;
    if (styled != nullptr)
        styled->SetVisualState(state);
    const bool current = item == mCurrent;
    if ((flags & kZpItemEnabled) != 0 && current)
        flags |= kZpItemSelected;
    ZpTexturedStyle* style = ZpGetTexturedStyle(*this);
    if (style != nullptr)
        style->DrawItemBackground(drawer, false, row, flags, current, state);
    else if ((flags & kZpItemSelected) != 0)
    {
        ZpColor highlight;
        drawer.GetStdColor(highlight, int32_t(ZpStdColor::kHighlight));
        drawer.FillRectangle(row, highlight, ZpColorOp::Alphablend);
    }
    // The topmost shown nodes are in column 1 either way: a shown root has level 0 plus 1, and the
    // children of a hidden root have level 1 plus 0. That leaves one indent on the left for lines
    // and expand marks.
    const int32_t col = Column(item);
    const int32_t x0 = client.left + mMargin + col * mIndent;
    int32_t contentLeft = x0;
    const bool checkBox = mItemChecks && (flags & kZpItemHasCheckBox) != 0;
    ZpRect checkRect;
    if (checkBox)
    {
        checkRect = GetCheckBoxRect(item, row.top - client.top);
        contentLeft = checkRect.right + mCheckBoxGap;
    }
    if (mShowLines)
    {
        ZpColor shape;
        drawer.GetStdColor(shape, int32_t(ZpStdColor::kShape));
        // The connecting line runs in the indent left of the node. With the defaults and a client
        // left of 0, column 1 has its line at 2 + 0 + 5 = 7, its content at 16, and the horizontal
        // stroke ends at 12.
        const int32_t lineX = client.left + mMargin + (col - 1) * mIndent + mLineOffset;
        const int32_t mid = (row.top + row.bottom) / 2;
        // A node with a later sibling gets a line through the whole row; for the last sibling it
        // stops halfway and forms a corner.
        drawer.DrawVerticalLine(lineX, row.top, item->mNext != nullptr ? row.bottom : mid, shape,
                                ZpColorOp::Alphablend);
        drawer.DrawHorizontalLine(lineX, mid, x0 - mLineGap, shape, ZpColorOp::Alphablend);
        if (IsExpandable(item))
        {
            // The mark is centred on the line: for lineX 7 and size 9 it covers 3 to 11. The
            // horizontal stroke is drawn for open and closed nodes, and the vertical one turns it
            // into a plus while the node is closed.
            const int32_t left = lineX - mMarkSize / 2, top = mid - mMarkSize / 2;
            const ZpRect mark(left, top, left + mMarkSize - 1, top + mMarkSize - 1);
            ZpColor back;
            drawer.GetStdColor(back, int32_t(ZpStdColor::kLight));
            drawer.FillRectangle(mark, back, ZpColorOp::Alphablend);
            drawer.Rectangle(mark, shape, ZpColorOp::Alphablend);
            ZpColor text;
            drawer.GetStdColor(text, int32_t(ZpStdColor::kText));
            drawer.DrawHorizontalLine(left + 2, mid, mark.right - 2, text, ZpColorOp::Alphablend);
            if ((item->mFlags & kZpItemOpen) == 0)
                drawer.DrawVerticalLine(lineX, top + 2, mark.bottom - 2, text, ZpColorOp::Alphablend);
        }
        // One indent further left for each ancestor, a line passes through this row if that
        // ancestor has a later sibling still to be joined below. A hidden root has no column, so
        // the loop stops there.
        int32_t x = lineX - mIndent;
        for (Item* ancestor = item->mParent; ancestor != nullptr; ancestor = ancestor->mParent, x -= mIndent)
        {
            if (ancestor == mRootItem && !mShowRoot)
                break;
            if (ancestor->mNext != nullptr)
                drawer.DrawVerticalLine(x, row.top, row.bottom, shape, ZpColorOp::Alphablend);
        }
    }
    const ZpRect contentRect(contentLeft, row.top, row.right, row.bottom);
    // Deep nesting in a narrow control can leave no room for the content.
    if (!contentRect.IsEmpty())
        GetItemContent(item)->Draw(this, drawer, contentRect);
    if (checkBox)
    {
        if (style != nullptr)
            style->DrawCheckBox(drawer, checkRect, flags & kZpItemCheckMask, false, state);
        else
        {
            ZpColor text;
            drawer.GetStdColor(text, int32_t(ZpStdColor::kText));
            drawer.Rectangle(checkRect, text, ZpColorOp::Alphablend);
        }
    }
    if (styled != nullptr)
        styled->SetVisualState(savedState);
}

// ---------------------------------------------------------------- selection and expansion

template <class Item>
bool ZpTreeControlT<Item>::InSubtree(Item* item, Item* branch) const
{
    // A node counts as part of its own branch, and a null item belongs to none.
    for (Item* node = item; node != nullptr; node = node->mParent)
        if (node == branch)
            return true;
    return false;
}

template <class Item>
void ZpTreeControlT<Item>::SetCurrentItem(Item* item, bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // Making the current node current again posts nothing. The node is not scrolled into view and
    // its enabled bit is not looked at; callers that need it visible call EnsureItemVisible
    // afterwards.
    if (item == mCurrent)
        return;
    InvalidateItem(mCurrent);
    mCurrent = item;
    InvalidateItem(mCurrent);
    if (notify)
        mOnSelectionChange.Post(ZpGetWindows(), static_cast<ZpObject*>(this));
}

template <class Item>
void ZpTreeControlT<Item>::ExpandParents(Item* item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (item == nullptr)
        return;
    // Opens the ancestors but not the node itself, and posts no expand event. The row counts stay
    // as they were until a Repaint.
    for (Item* node = item->mParent; node != nullptr; node = node->mParent)
        node->mFlags |= kZpItemOpen;
    Invalidate();
}

template <class Item>
void ZpTreeControlT<Item>::ToggleCheck(Item* item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (item == nullptr || (item->mFlags & kZpItemEnabled) == 0)
        return;
    // A nonzero check value of whatever kind goes to 0, and 0 goes to 1. Parents and children keep
    // their own state, and testing for a check box is left to the caller.
    const int32_t next = (item->mFlags & kZpItemCheckMask) == 0 ? 1 : 0;
    item->mFlags = decltype(item->mFlags)((item->mFlags & ~kZpItemCheckMask) | next);
    InvalidateItem(item);
    mOnItemCheck.Post(ZpGetWindows(), static_cast<ZpObject*>(this), item);
}

template <class Item>
void ZpTreeControlT<Item>::ToggleExpand(Item* item)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (item == nullptr || !IsExpandable(item))
        return;
    if ((item->mFlags & kZpItemOpen) != 0)
    {
        // Closing would hide a current node inside the branch, so the closed node takes over as
        // current. No selection change is posted for this.
        if (mCurrent != item && InSubtree(mCurrent, item))
            mCurrent = item;
        item->mFlags &= decltype(item->mFlags)(~kZpItemOpen);
    }
    else
    {
        // The open bit must be set first, because the children have no rows without it and
        // EnsureItemVisible would treat them as hidden.
        item->mFlags |= kZpItemOpen;
        const int32_t count = ChildCount(item);
        if (count > 0)
            EnsureItemVisible(ChildAt(item, count - 1));
        // Comes second so that the opened node wins when the branch is taller than the view. With
        // 5 rows and a node at row 10 opening 8 children, the first call shows rows 14 to 18, this
        // one brings row 10 to the top.
        EnsureItemVisible(item);
    }
    Repaint();
    mOnItemExpand.Post(ZpGetWindows(), static_cast<ZpObject*>(this), item);
}

template <class Item>
Item* ZpTreeControlT<Item>::HitTestCheckBox(int32_t x, int32_t y)
{
    if (mRootItem == nullptr || !mItemChecks)
        return nullptr;
    Item* item = GetItemAtY(y);
    if (item == nullptr || (item->mFlags & kZpItemHasCheckBox) == 0)
        return nullptr;
    const int32_t left = GetClientRect().left + mMargin + Column(item) * mIndent;
    // Only x is compared, so the full height of the row beside the box counts as a hit.
    return x >= left && x <= left + mCheckBoxSize ? item : nullptr;
}

template <class Item>
Item* ZpTreeControlT<Item>::HitTestExpandMark(int32_t x, int32_t y)
{
    if (mRootItem == nullptr)
        return nullptr;
    Item* item = GetItemAtY(y);
    if (item == nullptr || !IsExpandable(item))
        return nullptr;
    // The whole indent in front of the node reacts, not just the drawn mark: with the defaults,
    // column 1 takes x 2 to 16 from the client left.
    const int32_t left = GetClientRect().left + mMargin + (Column(item) - 1) * mIndent;
    return x >= left && x <= left + mIndent ? item : nullptr;
}

template <class Item>
void ZpTreeControlT<Item>::PageUp()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (mRootItem == nullptr || mCurrent == nullptr)
        return;
    InvalidateItem(mCurrent);
    // Steps through mCurrent directly, so only the old and the new row are redrawn and a single
    // event is posted for the whole page.
    for (int32_t i = 0; i < mVisibleRows; ++i)
    {
        Item* previous = GetPrevVisibleItem(mCurrent);
        if (previous == nullptr)
            break;
        mCurrent = previous;
    }
    InvalidateItem(mCurrent);
    EnsureItemVisible(mCurrent);
    mOnSelectionChange.Post(ZpGetWindows(), static_cast<ZpObject*>(this));
}

template <class Item>
void ZpTreeControlT<Item>::PageDown()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (mRootItem == nullptr || mCurrent == nullptr)
        return;
    InvalidateItem(mCurrent);
    // Moves by the number of whole rows, from row 3 to row 8 when 5 fit, and stops early at the
    // last node. The event is posted even if the node did not change.
    for (int32_t i = 0; i < mVisibleRows; ++i)
    {
        Item* next = GetNextVisibleItem(mCurrent);
        if (next == nullptr)
            break;
        mCurrent = next;
    }
    InvalidateItem(mCurrent);
    EnsureItemVisible(mCurrent);
    mOnSelectionChange.Post(ZpGetWindows(), static_cast<ZpObject*>(this));
}

// ---------------------------------------------------------------- input

template <class Item>
int32_t ZpTreeControlT<Item>::HandleKeyDown(const ZpSystemEvent& event)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    Item* target = nullptr;
    switch (event.keyCode)
    {
    case kZpKeyReturn:
        if (mCurrent != nullptr)
            ToggleExpand(mCurrent);
        return 1;
    case 0x20: // Space
        if (mCurrent == nullptr)
            return 1;
        // Without a usable check box, Space opens or closes the node as Enter does.
        if (mItemChecks && (mCurrent->mFlags & kZpItemHasCheckBox) != 0)
            ToggleCheck(mCurrent);
        else
            ToggleExpand(mCurrent);
        return 1;
    case 0x21: PageUp(); return 1;
    case 0x22: PageDown(); return 1;
    case 0x23: // End
        target = GetLastItem();
        SetCurrentItem(target, true);
        // The last node is asked for as the top row, and UpdateRows then fills the view upwards:
        // with 12 items and 5 rows, index 7 ends on top and the last node on the bottom row.
        SetTopItem(target);
        Repaint();
        return 1;
    case 0x24: // Home
        target = GetFirstItem();
        SetCurrentItem(target, true);
        SetTopItem(target);
        return 1;
    case kZpKeyUp:
    case kZpKeyDown:
        if (mCurrent == nullptr)
            return 1;
        target = event.keyCode == kZpKeyUp ? GetPrevVisibleItem(mCurrent) : GetNextVisibleItem(mCurrent);
        if (target != nullptr)
        {
            SetCurrentItem(target, true);
            EnsureItemVisible(target);
        }
        return 1;
    default: return ZpControl::OnEvent(event);
    }
}

template <class Item>
int32_t ZpTreeControlT<Item>::OnEvent(const ZpSystemEvent& event)
{
    // With no nodes to act on, the base class gets the event unchanged.
    if (mRootItem == nullptr)
        return ZpControl::OnEvent(event);
    const int32_t x = event.x - GetOriginX(), y = event.y - GetOriginY();
    switch (event.type)
    {
    case ZpSystemEvent::kLeftDown:
    case ZpSystemEvent::kLeftDoubleClick:
    {
        if (!GetClientRect().Contains(x, y))
            return ZpControl::OnEvent(event);
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
        // The check box is tested before the expand mark because their zones share one pixel
        // column: the zone of the mark ends exactly where the box begins.
        if (Item* box = HitTestCheckBox(x, y))
        {
            ToggleCheck(box);
            return 1;
        }
        if (Item* mark = HitTestExpandMark(x, y))
        {
            ToggleExpand(mark);
            return 1;
        }
        if (Item* item = GetItemAtY(y))
        {
            SetCurrentItem(item, true);
            if (event.type == ZpSystemEvent::kLeftDoubleClick)
                ToggleExpand(item);
        }
        return 1;
    }
    case ZpSystemEvent::kMouseWheel:
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
        // One wheel notch is 120. The division drops smaller movements, and just the sign of the
        // result is used, so 240 moves the selection by one node as 120 does.
        const int32_t steps = event.wheelDelta / 120;
        Item* target = nullptr;
        if (steps < 0)
            target = GetNextVisibleItem(mCurrent);
        else if (steps > 0)
            target = GetPrevVisibleItem(mCurrent);
        if (target != nullptr)
        {
            SetCurrentItem(target, true);
            EnsureItemVisible(target);
        }
        return 1;
    }
    case ZpSystemEvent::kKeyDown: return HandleKeyDown(event);
    case ZpSystemEvent::kKeyUp:
        // Releases of the keys that HandleKeyDown consumes are consumed as well, so the base class
        // does not see a release without its press. Both key lists have to stay the same.
        switch (event.keyCode)
        {
        case kZpKeyReturn:
        case 0x20:
        case 0x21:
        case 0x22:
        case 0x23:
        case 0x24:
        case kZpKeyUp:
        case kZpKeyDown: return 1;
        default: return ZpControl::OnEvent(event);
        }
    default: return ZpControl::OnEvent(event);
    }
}

template <class Item>
int32_t ZpTreeControlT<Item>::GetCursor(int32_t x, int32_t y)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    // Uses the same hit tests as a click, so the link cursor appears where a click would toggle
    // something.
    if (HitTestCheckBox(x, y) != nullptr || HitTestExpandMark(x, y) != nullptr)
        return int32_t(ZpStdCursor::kLink);
    return ZpControl::GetCursor(x, y);
}

// ---------------------------------------------------------------- help

template <class Item>
void ZpTreeControlT<Item>::GetHelpRecord(ZpXmlItem& item)
{
    ZpControl::GetHelpRecord(item);
    item.SetAttribute(ZpString::FromText("controlname"), ZpTranslate(ZpString::FromText("Tree-control")));
    auto line = [&item](const char* text) {
        item.AddSubItem(ZpString::FromText("controlitem"))->SetValue(ZpTranslate(ZpString::FromText(text)));
    };
    // These texts describe what OnEvent and HandleKeyDown do, so a change of keys or mouse actions
    // there belongs here too.
    line("<control>Left mouse button</control> selects an item. If you click on a check-box, the item will be "
         "checked/unchecked.");
    line("<control>Mouse-wheel</control>, <control>up</control> and <control>down</control> arrow keys, "
         "<control>page-up</control> and <control>page-down</control> move the selection.");
    line("<control>Enter</control> opens/closes selected item.");
    line("<control>Space</control> checks or unchecks selected item.");
    line("<control>Home</control> key selects the topmost item, <control>End</control> selects the last one.");
}

// ---------------------------------------------------------------- saved state

template <class Item>
void ZpTreeControlT<Item>::ResetItemStates(Item* item)
{
    if (item == nullptr)
        return;
    item->mFlags &= decltype(item->mFlags)(~(kZpItemCheckMask | kZpItemOpen));
    // Walks the children already present instead of calling ChildCount, so a tree that lists on
    // demand is not made to list its nodes.
    for (int32_t i = 0; i < item->mChildren.GetCount(); ++i)
        ResetItemStates(item->mChildren.Get(i));
}

template <class Item>
int32_t ZpTreeControlT<Item>::FindChildById(Item* item, const ZpString& id)
{
    if (item == nullptr || id.IsEmpty())
        return -1;
    const int32_t count = ChildCount(item);
    for (int32_t i = 0; i < count; ++i)
        if (ChildAt(item, i)->GetId().CompareNoCase(id) == 0)
            return i;
    return -1;
}

template <class Item>
bool ZpTreeControlT<Item>::SaveItemPath(Item* item, ZpXmlItem& element, const char* name)
{
    if (item == nullptr)
        return false;
    std::vector<ZpString> ids;
    // Collected from the node upwards and written in reverse, so the path reads from the top down:
    // for Old below Docs, the steps are Docs, Old. The root is left out, so saving the root gives
    // an empty path and false.
    for (Item* node = item; node != nullptr && node != mRootItem; node = node->mParent)
        if (!node->GetId().IsEmpty())
            ids.push_back(node->GetId());
    ZpXmlItem* path = element.AddSubItem(ZpString::FromText(name));
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        path->AddSubItem(ZpString::FromText("item"))->SetAttribute(ZpString::FromText("id"), *it);
    return !ids.empty();
}

template <class Item>
Item* ZpTreeControlT<Item>::FindItemByPath(ZpXmlItem& element, const char* name)
{
    if (mRootItem == nullptr)
        return nullptr;
    Item* node = mRootItem;
    ZpXmlItem* path = element.GetOrAddSubItem(ZpString::FromText(name));
    ZpXmlItem::Iterator it(path, ZpString::FromText("item"));
    while (ZpXmlItem* step = it.Next())
    {
        const int32_t index = FindChildById(node, step->GetAttribute(ZpString::FromText("id"), ZpString()));
        // A step that no longer matches ends the search at the deepest node found so far. If Old
        // is gone from the path Docs, Old, the result is Docs; with no steps it is the root.
        if (index < 0)
            break;
        node = ChildAt(node, index);
    }
    return node;
}

template <class Item>
bool ZpTreeControlT<Item>::SaveItemStates(Item* item, ZpXmlItem& element)
{
    bool wrote = false;
    if (mItemChecks && (item->mFlags & kZpItemCheckMask) != 0)
    {
        element.SetAttributeInt(ZpString::FromText("check"), 1);
        wrote = true;
    }
    const bool open = (item->mFlags & kZpItemOpen) != 0;
    if (open)
    {
        element.SetAttributeInt(ZpString::FromText("open"), 1);
        wrote = true;
    }
    else if (!mItemChecks)
        return wrote;
    // A closed branch of a tree that lists on demand holds no children worth walking.
    const int32_t count = open ? ChildCount(item) : item->mChildren.GetCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Item* child = open ? ChildAt(item, i) : item->mChildren.Get(i);
        // A child without an identifier could not be found again on loading, so it is left out
        // with its whole branch.
        if (child->GetId().IsEmpty())
            continue;
        ZpXmlItem* sub = element.AddSubItem(ZpString::FromText("item"));
        // The recursion needs an element to write into before it is known whether there is
        // anything to keep. An element with no state of its own or below is removed again; a
        // closed node with a checked descendant stays.
        if (SaveItemStates(child, *sub))
        {
            sub->SetAttribute(ZpString::FromText("id"), child->GetId());
            wrote = true;
        }
        else
            sub->Remove();
    }
    return wrote;
}

template <class Item>
void ZpTreeControlT<Item>::LoadItemStates(Item* item, ZpXmlItem& element)
{
    if (mItemChecks)
        item->mFlags = decltype(item->mFlags)(
            (item->mFlags & ~kZpItemCheckMask) |
            (ZpReadXmlInteger(element.GetAttribute(ZpString::FromText("check"), ZpString())) & kZpItemCheckMask));
    // The open bit is settled before the children are looked up, so ChildCount and ChildAt already
    // see the restored state of the node.
    if (ZpReadXmlInteger(element.GetAttribute(ZpString::FromText("open"), ZpString())) != 0)
        item->mFlags |= kZpItemOpen;
    else
        item->mFlags &= decltype(item->mFlags)(~kZpItemOpen);
    ZpXmlItem::Iterator it(&element, ZpString::FromText("item"));
    while (ZpXmlItem* sub = it.Next())
    {
        const int32_t index = FindChildById(item, sub->GetAttribute(ZpString::FromText("id"), ZpString()));
        // Saved elements that match no child are passed over with all they contain. Nodes that
        // have no saved element keep the closed, unchecked state that ResetItemStates gave them.
        if (index >= 0)
            LoadItemStates(ChildAt(item, index), *sub);
    }
}

template <class Item>
bool ZpTreeControlT<Item>::SaveState(ZpXmlItem& item)
{
    // SaveItemPath and SaveItemStates add elements, so content from an earlier save has to go
    // first.
    item.ClearContent();
    bool wrote = ZpControl::SaveState(item);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    // The call stands on the left of the || so that it still runs when wrote is already true; the
    // other way round, the path would be left out.
    wrote = SaveItemPath(mCurrent, item, "selected") || wrote;
    wrote = SaveItemPath(GetTopItem(), item, "firstvisible") || wrote;
    if (mRootItem != nullptr)
    {
        // Display does not depend on the open bit of a hidden root, but SaveItemStates does: with
        // the bit clear and checks off, it would return before reaching the children.
        if (!mShowRoot)
            mRootItem->mFlags |= kZpItemOpen;
        SaveItemStates(mRootItem, item);
    }
    return wrote;
}

template <class Item>
void ZpTreeControlT<Item>::LoadState(ZpXmlItem& item)
{
    ZpControl::LoadState(item);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (mRootItem == nullptr)
        return;
    mCurrent = nullptr;
    mFirstVisible = nullptr;
    // States are cleared and loaded before the paths are resolved, and Repaint comes last, so
    // UpdateRows judges the first visible node by the restored open bits.
    ResetItemStates(mRootItem);
    LoadItemStates(mRootItem, item);
    // As mCurrent was cleared above, the selection change is posted even if the same node becomes
    // current again.
    if (Item* selected = FindItemByPath(item, "selected"))
        SetCurrentItem(selected, true);
    Item* top = FindItemByPath(item, "firstvisible");
    // A root that is not shown cannot be the top row; mFirstVisible stays null and GetTopItem
    // supplies the first item instead.
    if (!(top == mRootItem && !mShowRoot))
        mFirstVisible = top;
    Repaint();
}
