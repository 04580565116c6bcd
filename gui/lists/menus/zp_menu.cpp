/*
 * Builds popup menus on top of the list box: rows are styled-text contents, and a menu sizes its
 * window to them, using several columns when the work area is too low for one. Open submenus form
 * a chain linked both ways through mOpenSubmenu and mParentMenu, and the top menu of the chain
 * holds the chosen item and the result. A choice or a cancel goes to that top menu, which closes
 * the submenus and then ends its modal loop or sends kZpMenuClosed to its host. The style must be
 * set before a menu is placed, because placing measures the rows with it.
 */
#include "gui/lists/menus/zp_menu.h"

#include "gui/lists/zp_list_box_impl.h"
#include "gui/styles/stml/zp_stml.h"
#include "gui/window/zp_window_system.h"

#include <algorithm>

// ---------------------------------------------------------------- items

ZpString ZpMenuItemMarkup(const ZpString& text, const ZpString* description, int32_t iconIndex)
{
    // Stays empty for a negative index. The icon cell is written all the same, so rows with and
    // without an icon keep their texts in the same column.
    ZpString icon;
    if (iconIndex >= 0)
        icon = ZpString::FromText("<img icon=") + ZpStdIconIdentifier(iconIndex) +
               ZpString::FromText(" align=center valign=center>");
    ZpString markup = ZpString::FromText("<tr padding=0 cellspaces=0 height=100%><td valign=center "
                                         "width=MaxStdIconSizeX fillalpha=50 padding=3>") +
                      icon;
    // Only a null description gives the one-line form; an empty one still gives the bold title
    // with a second paragraph. Both texts are escaped, so a text such as "<b>" is shown as typed
    // and not read as markup.
    if (description == nullptr)
        markup = markup + ZpString::FromText("</td><td valign=center>") + ZpSTMLEscape(text);
    else
        markup = markup + ZpString::FromText("</td><td valign=center autosize=1><p><b>") + ZpSTMLEscape(text) +
                 ZpString::FromText("</b><p>") + ZpSTMLEscape(*description);
    return markup + ZpString::FromText("</td></tr>");
}

namespace
{

ZpContent MenuRow(const ZpString& markup)
{
    ZpContent content;
    ZpContentData& data = content.Edit();
    data.SetSTML(markup);
    // The icon cell brings its own padding and DrawItemContent insets the row at both sides, so
    // margins here would add to those gaps.
    data.SetMargins(0, 0);
    return content;
}

} // namespace

// Takes the content as it is, without the icon column that the other two constructors build
// through ZpMenuItemMarkup. AddSeparator uses it for its line.
ZpMenuItem::ZpMenuItem(const ZpContent& content, int32_t commandId)
    : mCommandId(commandId)
    , mContent(content)
    , mText(content->mText)
{
}

ZpMenuItem::ZpMenuItem(const ZpString& text, int32_t iconIndex, int32_t commandId)
    : mCommandId(commandId)
    , mContent(MenuRow(ZpMenuItemMarkup(text, nullptr, iconIndex)))
    , mText(text)
{
}

// Only the title becomes mText; the description exists just in the styled row.
ZpMenuItem::ZpMenuItem(const ZpString& title, const ZpString& description, int32_t iconIndex, int32_t commandId)
    : mCommandId(commandId)
    , mContent(MenuRow(ZpMenuItemMarkup(title, &description, iconIndex)))
    , mText(title)
{
}

// An owned submenu goes with its item, and its own destructor then unlinks it from a menu that
// still has it open. A submenu that is not owned must be deleted by someone else.
ZpMenuItem::~ZpMenuItem()
{
    if (mOwnsSubmenu != 0)
        delete mSubmenu;
}

// Replaces the submenu and the ownership together. Passing the submenu that is already set deletes
// nothing and only changes who owns it.
void ZpMenuItem::SetSubmenu(ZpMenu* submenu, bool owns)
{
    if (submenu != mSubmenu && mOwnsSubmenu != 0)
        delete mSubmenu;
    mSubmenu = submenu;
    // A null submenu is recorded as not owned, whatever the caller passed.
    mOwnsSubmenu = owns && submenu != nullptr ? 1 : 0;
}

// ---------------------------------------------------------------- the menu template

template <class ItemList>
ZpMenuT<ItemList>::ZpMenuT(ZpControl* owner, const ZpString& name)
    : Base(nullptr, name)
{
    this->mEnabledItemsOnly = true;
    this->SetFlag(ZpControl::kAutoDetectMinimalSize, false);
    // The window is always as large as its items need.
    this->SetFlag(ZpControl::kSizeEqualsMinimal, true);
    this->SetFlag(ZpControl::kMoveToScreenCenter, false);
    this->SetFlag(ZpControl::kAutoSaveState, false);
    this->SetFlag(ZpControl::kPassInactiveMouse, true);
    // OnEvent tests this flag when the window loses the focus; without it, moving the focus
    // elsewhere would leave the menu open.
    this->SetFlag(ZpControl::kEndModalOnDeactivation, true);
    this->SetResizeBorder(0);
    this->SetCaptionButtons(ZpControl::kCaptionClose);
    this->SetControlType(int32_t(ZpControlType::kMenu));
    // Placeholders until the menu is shown: PlaceAt then works out the real size and position.
    this->SetPosition(0, 0);
    this->SetSize(1, 1);
    this->CreateWindow(owner, false);
    // After CreateWindow, which gives a window without caption the large one: a menu has none.
    this->SetCaptionType(0);
    // From here on a change of the selection opens and closes submenus, but OnSelectionChanged
    // ignores it while the window is hidden.
    this->mOnSelectionChange.Connect(this, &ZpMenuT::OnSelectionChanged);
    this->EnsureItems();
    this->mSelectOnMove = true;
    // Rows that do not fit the height go into further columns, so there is nothing to scroll to.
    this->mScrollBar->SetVisible(false);
    ZpApplyTypeDefaultSize(*this);
}

template <class ItemList>
ZpMenuT<ItemList>::~ZpMenuT()
{
    // Submenus may outlive this menu (their items own them, not the menu): unlink the chain.
    if (mOpenSubmenu != nullptr && mOpenSubmenu->mParentMenu == this)
        mOpenSubmenu->mParentMenu = nullptr;
    // The parent may have opened a different submenu by now, so its link is cleared only if it
    // still points here.
    if (mParentMenu != nullptr && mParentMenu->mOpenSubmenu == this)
        mParentMenu->mOpenSubmenu = nullptr;
}

// Follows the parent links to the menu that holds the result and the host of the chain. The walk
// ends because OpenSubmenu refuses a menu that is already among the parents, so the links form no
// loop.
template <class ItemList>
ZpMenuT<ItemList>* ZpMenuT<ItemList>::GetTopMenu()
{
    ZpMenuT* menu = this;
    while (menu->mParentMenu != nullptr)
        menu = menu->mParentMenu;
    return menu;
}

// The width kept free at the right of a row for the submenu mark. With an icon 16 wide and the
// default spacing this is 16 + 12 = 28; without a drawer or an icon only the spacing remains.
template <class ItemList>
int32_t ZpMenuT<ItemList>::GetMarkWidth(ZpDrawer* drawer)
{
    ZpBitmap* mark = drawer != nullptr ? drawer->GetStdIcon(int32_t(ZpStdIcon::kRight)) : nullptr;
    return (mark != nullptr ? mark->GetWidth() : 0) + mSubmenuMarkSpacing;
}

// Measures every item, takes one common cell size from the widest and the highest, and arranges
// the cells in as many columns as the work area needs. It also stores the row height, the column
// count and mHasSubmenus, so it changes the menu and takes the write lock. The base class result
// is a lower bound for the size.
template <class ItemList>
void ZpMenuT<ItemList>::GetMinimalSize(int32_t& width, int32_t& height)
{
    ZpRWLockGuard guard(this->GetTreeLock(), ZpERWLock::kWrite);
    Base::GetMinimalSize(width, height);
    // The work area less the window's frame, so that the whole window fits.
    const ZpRect area = this->GetScreenWorkArea(this);
    const int32_t areaWidth = std::max(
        0, this->GetStyle().RemoveFrame(*this, 0, int32_t(std::min<int64_t>(area.GetWidth(), INT32_MAX / 4))));
    const int32_t areaHeight = std::max(
        0, this->GetStyle().RemoveFrame(*this, 1, int32_t(std::min<int64_t>(area.GetHeight(), INT32_MAX / 4))));
    std::unique_ptr<ZpDrawerToZpBitmap> drawer = this->GetStyle().CreateDrawer(nullptr, *this);
    const int32_t count = this->GetItemCount();
    // Found anew at each measurement. DrawItemContent reads it too, so the width reserved here and
    // the width left free when drawing agree.
    mHasSubmenus = 0;
    for (int32_t i = 0; i < count; ++i)
        if (this->mItems->Get(i)->mSubmenu != nullptr)
            mHasSubmenus = 1;
    // One submenu is enough to reserve the mark column in all rows; the check column is added when
    // the list has item checks.
    const int32_t extra =
        (mHasSubmenus != 0 ? GetMarkWidth(drawer.get()) : 0) + (this->mItemChecks ? this->GetCheckColumnWidth() : 0);
    const int32_t f = this->GetRowHeight();
    const int32_t layoutWidth = std::max(1, areaWidth - extra);
    // Starting at extra + 1 keeps itemWidth above zero for an empty menu, and it is a divisor
    // below.
    int32_t maxHeight = 0, widest = extra + 1;
    for (int32_t i = 0; i < count; ++i)
    {
        const Item* item = this->mItems->Get(i);
        // The height at the whole width, then the narrowest width that keeps that height (a
        // styled-text row fills whatever width it is given).
        const ZpContentData& content = *item->GetContent(i == this->mCurrent).operator->();
        const int32_t h = content.ComputeHeightForWidth(this, *drawer, layoutWidth);
        const int32_t used = std::min(layoutWidth, content.ComputeWidthForHeight(this, *drawer, h));
        maxHeight = std::max(maxHeight, h);
        widest = std::max(widest, used + extra);
    }
    // The 4 is the inset of 2 at each side that DrawItemContent takes off again.
    const int32_t itemWidth = 4 + widest;
    // The larger of the highest content plus 2 and the list's own row height: content 18 with a
    // row height of 16 gives 20, content 10 gives 16. At least 1, as it is a divisor.
    const int32_t rowHeight = std::max(1, maxHeight + 2 >= f ? maxHeight + 2 : f);
    this->mItemHeight = rowHeight;
    this->mItemHeightInPixels = true;
    // A tiny work area still gives one row per column and one column.
    const int32_t rowsPerScreen = std::max(1, areaHeight / rowHeight);
    // Rounded up: 25 items with 10 rows per screen need 34 / 10 = 3 columns. The row count below
    // then becomes 27 / 3 = 9, which spreads the items evenly instead of filling the first
    // columns.
    int32_t columns = (count + rowsPerScreen - 1) / rowsPerScreen;
    columns = std::max(columns, this->mColumnCount);
    // The width limit comes after the set column count, so it wins over it. It can give 0 when one
    // item is wider than the work area, which the next line raises to 1.
    columns = std::min(columns, areaWidth / itemWidth);
    columns = std::max(columns, 1);
    const int32_t rows = (count + columns - 1) / columns;
    this->SetColumnCount(columns);
    // Multiplied in 64 bits and capped, so that many wide columns cannot overflow the 32-bit size.
    width = std::max(width, int32_t(std::min<int64_t>(int64_t(itemWidth) * columns, INT32_MAX / 4)));
    height = std::max(height, int32_t(std::min<int64_t>(int64_t(rowHeight) * rows, INT32_MAX / 4)));
}

template <class ItemList>
void ZpMenuT<ItemList>::UpdateMinimalSize()
{
    ZpRWLockGuard guard(this->GetTreeLock(), ZpERWLock::kWrite);
    this->ComputeMinimalSizes();
}

template <class ItemList>
int32_t ZpMenuT<ItemList>::GetCursor(int32_t, int32_t)
{
    return this->GetItemCount() > 0 ? int32_t(ZpStdCursor::kLink) : int32_t(ZpStdCursor::kNo);
}

// The size comes first, because keeping the window inside the work area depends on its new size.
template <class ItemList>
void ZpMenuT<ItemList>::PlaceAt(ZpPoint point)
{
    UpdateMinimalSize();
    this->MoveToScreenPosition(point);
}

template <class ItemList>
int32_t ZpMenuT<ItemList>::ShowModal(ZpControl* owner)
{
    ZpWindowSystem* ws = this->GetWindowSystem();
    return ShowModalAt(owner, ws != nullptr ? ws->GetCursorPos() : ZpPoint{0, 0});
}

// Prepares the menu as the top of a new chain, runs the modal loop and turns mResultId into the
// return value. Since -1 means that nothing was chosen, an item with the command id -1 is reported
// as cancelled.
template <class ItemList>
int32_t ZpMenuT<ItemList>::ShowModalAt(ZpControl* owner, ZpPoint point)
{
    {
        // The guard ends with this block, before the modal loop starts, so this function does not
        // hold the tree lock for as long as the menu is open.
        ZpRWLockGuard guard(this->GetTreeLock(), ZpERWLock::kWrite);
        // The owner -1 is a marker and not a pointer, so it must be excluded before owner is
        // dereferenced.
        if (owner != reinterpret_cast<ZpControl*>(intptr_t(-1)) && owner != nullptr)
            this->SetStyle(&owner->GetRoot()->GetStyle());
        PlaceAt(point);
        mChosenItem = nullptr;
        mResultId = -1;
        mOpenSubmenu = mParentMenu = nullptr;
        mHost = nullptr;
    }
    ZpControl::ShowModal(owner);
    return mResultId == -1 ? 2 : 1;
}

// Shows the menu and returns at once. Setting mHost is what makes EndMenu send an event instead of
// ending a modal loop, and what makes OnFocusLeft leave the menu open.
template <class ItemList>
void ZpMenuT<ItemList>::PopupForHost(int32_t x, int32_t y, ZpControl* styleSource, ZpControl* host)
{
    ZpRWLockGuard guard(this->GetTreeLock(), ZpERWLock::kWrite);
    if (styleSource != nullptr)
        this->SetStyle(&styleSource->GetRoot()->GetStyle());
    PlaceAt(ZpPoint{x, y});
    mHost = host;
    mChosenItem = nullptr;
    mResultId = -1;
    mParentMenu = nullptr;
    this->ShowWindowTree();
    this->ActivateWindow();
    this->UpdateWindow();
}

template <class ItemList>
void ZpMenuT<ItemList>::OnSelectionChanged(const ZpOnNotifyParams&)
{
    if (this->IsShown())
        OpenSubmenuFor(this->mCurrent);
}

// A disabled item, or one without a submenu, passes null and so closes the submenu that is open.
// An index without an item changes nothing.
template <class ItemList>
void ZpMenuT<ItemList>::OpenSubmenuFor(int32_t index)
{
    Item* item = this->GetItem(index);
    if (item == nullptr)
        return;
    OpenSubmenu((item->mFlags & kZpItemEnabled) != 0 ? item->mSubmenu : nullptr, index);
}

// Hides the submenus from this menu downwards, then this menu. The link is cleared before the call
// goes down, so anything that looks at the chain meanwhile no longer finds the closing part.
template <class ItemList>
void ZpMenuT<ItemList>::HideMenuChain()
{
    if (mOpenSubmenu != nullptr)
    {
        ZpMenuT* below = mOpenSubmenu;
        mOpenSubmenu = nullptr;
        below->HideMenuChain();
        below->mParentMenu = nullptr;
    }
    this->HideWindow();
}

// Makes menu the one open submenu of this menu, closing the previous one with everything below it.
// A null menu only closes; asking for the submenu already open does nothing, so it is not placed
// and shown again.
template <class ItemList>
void ZpMenuT<ItemList>::OpenSubmenu(ZpMenuT* menu, int32_t index)
{
    if (menu == mOpenSubmenu)
        return;
    if (mOpenSubmenu != nullptr)
    {
        ZpMenuT* below = mOpenSubmenu;
        mOpenSubmenu = nullptr;
        below->HideMenuChain();
        below->mParentMenu = nullptr;
    }
    mOpenSubmenu = menu;
    if (menu == nullptr)
        return;
    // Not opened inside itself or its own parents.
    for (ZpMenuT* m = this; m != nullptr; m = m->mParentMenu)
        if (m == menu)
        {
            mOpenSubmenu = nullptr;
            return;
        }
    // The submenu goes to the right edge of this window, level with its item: a menu at 100, 50
    // that is 120 wide, with the item's top at 40, opens it at 220, 90.
    const ZpRect itemRect = this->GetItemRect(index);
    menu->SetStyle(&this->GetStyle());
    menu->mChosenItem = nullptr;
    menu->mOpenSubmenu = nullptr;
    // Linked before the window is shown, so that a focus change caused by showing it finds the
    // submenu inside the chain and does not cancel the menu.
    menu->mParentMenu = this;
    menu->mHost = nullptr;
    menu->PlaceAt(ZpPoint{this->GetPosX() + this->GetWidth(), this->GetPosY() + (itemRect.IsEmpty() ? 0 : itemRect.top)});
    menu->ShowWindowTree();
    // Activation returns to this menu, so the keyboard goes on moving here. The right arrow key
    // activates the submenu when the user wants to enter it.
    this->ActivateWindow();
}

// An item with a submenu opens it and does not end the menu; a disabled item does nothing more
// than that. Otherwise the choice is recorded in the top menu, since that is where ShowModalAt and
// the host read it.
template <class ItemList>
void ZpMenuT<ItemList>::ExecuteCurrent()
{
    Item* item = this->GetItem(this->mCurrent);
    if (item == nullptr)
        return;
    if (item->mSubmenu != nullptr)
    {
        OpenSubmenuFor(this->mCurrent);
        return;
    }
    if ((item->mFlags & kZpItemEnabled) == 0)
        return;
    ZpMenuT* top = GetTopMenu();
    // The chosen item and the result are both set before EndMenu, because a host reads the chosen
    // item while EndMenu is still running.
    top->mChosenItem = item;
    item->mOnChoose.Post(ZpGetWindows(), static_cast<ZpObject*>(item));
    top->mResultId = item->mCommandId;
    top->EndMenu(1);
}

template <class ItemList>
void ZpMenuT<ItemList>::CancelMenu()
{
    mResultId = -1;
    GetTopMenu()->EndMenu(2);
}

// Meant for the top menu of the chain. With a host, only the submenus are closed here: the host
// gets the event and hides this window itself, as the menu bar does in SetHot.
template <class ItemList>
void ZpMenuT<ItemList>::EndMenu(int32_t code)
{
    OpenSubmenu(nullptr, -1);
    if (mHost != nullptr)
    {
        ZpSystemEvent event;
        event.type = kZpMenuClosed;
        event.otherWindow = this;
        event.keyCode = uint32_t(code);
        mHost->OnEvent(event);
        return;
    }
    this->EndModal(code);
    if (ZpControl* owner = this->GetOwner())
        owner->ActivateWindow();
}

// Decides whether a lost focus cancels the menu. The window named by the event and the current
// foreground window are both looked up among the submenus and the parents; this menu itself counts
// only if it is the foreground window. A null target matches nothing.
template <class ItemList>
void ZpMenuT<ItemList>::OnFocusLeft(ZpControl* window)
{
    if (GetTopMenu()->mHost != nullptr)
        return;
    // The focus may already be back in the chain when a late loss arrives (a menu shown again
    // right after it closed): only a focus outside the chain cancels.
    ZpWindowSystem* ws = this->GetWindowSystem();
    ZpControl* foreground = ws != nullptr ? ws->GetForegroundControl() : nullptr;
    for (ZpControl* target : {window, foreground})
    {
        if (target == this && target == foreground)
            return;
        for (ZpMenuT* m = mOpenSubmenu; m != nullptr; m = m->mOpenSubmenu)
            if (m == target)
                return;
        for (ZpMenuT* m = mParentMenu; m != nullptr; m = m->mParentMenu)
            if (m == target)
                return;
    }
    CancelMenu();
}

template <class ItemList>
int32_t ZpMenuT<ItemList>::OnEvent(const ZpSystemEvent& event)
{
    constexpr uint32_t kSpace = 0x20;
    if (event.type == ZpSystemEvent::kKeyDown)
    {
        switch (event.keyCode)
        {
        case kZpKeyReturn:
        case kSpace: ExecuteCurrent(); return 1;
        case kZpKeyEscape: CancelMenu(); return 1;
        case kZpKeyLeft:
            if (ZpMenuT* parent = mParentMenu)
            {
                // The parent must forget this submenu, or OpenSubmenu would take it as still open
                // and refuse to show it again.
                if (parent->mOpenSubmenu == this)
                    parent->mOpenSubmenu = nullptr;
                mParentMenu = nullptr;
                HideMenuChain();
                parent->ActivateWindow();
            }
            else if (mHost != nullptr)
                mHost->OnEvent(event);
            return 1;
        // Enters the submenu of the current item. Without one the key goes to the host, and an
        // open menu bar moves on to its next menu. A submenu has no host, so there the key has no
        // further effect.
        case kZpKeyRight:
        {
            Item* item = this->GetItem(this->mCurrent);
            if (item != nullptr && (item->mFlags & kZpItemEnabled) != 0 && item->mSubmenu != nullptr)
            {
                OpenSubmenuFor(this->mCurrent);
                if (mOpenSubmenu != nullptr)
                    mOpenSubmenu->ActivateWindow();
            }
            else if (mHost != nullptr)
                mHost->OnEvent(event);
            return 1;
        }
        default: break;
        }
    }
    else if (event.type == ZpSystemEvent::kKeyUp)
    {
        // The releases of the keys handled above are consumed too, so the list box does not get a
        // release without its press.
        switch (event.keyCode)
        {
        case kZpKeyReturn:
        case kSpace:
        case kZpKeyEscape:
        case kZpKeyLeft:
        case kZpKeyRight: return 1;
        default: break;
        }
    }
    else if (event.type == ZpSystemEvent::kWindowFocus && event.gained == 0)
    {
        // A menu that already has a modal result is ending, and a cancel now would replace that
        // result.
        if (this->GetModalResult() == 0 && this->HasFlag(ZpControl::kEndModalOnDeactivation))
            OnFocusLeft(event.otherWindow);
        return 1;
    }
    else if (event.type == ZpSystemEvent::kMouseWheel)
        return 1;
    return Base::OnEvent(event);
}

// The base class handles the input first, because ExecuteCurrent works on the current item.
// Releasing the left button chooses, not pressing it.
template <class ItemList>
void ZpMenuT<ItemList>::SelectItemByInput(const ZpSystemEvent& event, int32_t index)
{
    Base::SelectItemByInput(event, index);
    if (event.type == ZpSystemEvent::kLeftUp)
        ExecuteCurrent();
}

// Goes past the list box straight to ZpControl, so the list's own state is not stored for a menu.
template <class ItemList>
bool ZpMenuT<ItemList>::SaveState(ZpXmlItem& item)
{
    return ZpControl::SaveState(item);
}

template <class ItemList>
void ZpMenuT<ItemList>::LoadState(ZpXmlItem& item)
{
    ZpControl::LoadState(item);
    ZpRWLockGuard guard(this->GetTreeLock(), ZpERWLock::kWrite);
    // Takes the check and selected bits off each item and leaves the others, such as the enabled
    // bit.
    for (int32_t i = 0; i < this->GetItemCount(); ++i)
        this->mItems->Get(i)->mFlags &= uint8_t(~(kZpItemCheckMask | kZpItemSelected));
}

// Draws the row inside its side insets and, where a submenu exists, the mark at the right. With a
// row from 0 to 199 and a mark width of 28, the content ends at 169 and the mark lies between 171
// and 197.
template <class ItemList>
void ZpMenuT<ItemList>::DrawItemContent(ZpDrawer& drawer, const ZpContent& content, const ZpRect& rect,
                                        int32_t /*visualState*/, int32_t index)
{
    ZpRect inner(rect.left + 2, rect.top, rect.right - 2, rect.bottom);
    if (mHasSubmenus != 0)
    {
        const int32_t markWidth = GetMarkWidth(&drawer);
        // The content is narrowed in rows without a submenu too, so that the rows keep one common
        // right edge.
        inner.right = rect.right - markWidth - 2;
        Item* item = this->GetItem(index);
        if (item != nullptr && item->mSubmenu != nullptr)
        {
            // The standard "right" icon, drawn as contents draw their icons (masks in the icon
            // colour), centred in the mark column.
            ZpContent mark;
            mark.Edit().SetStdIcon(int32_t(ZpStdIcon::kRight));
            mark.Edit().mAlignment = uint8_t(ZpAlignment::kCenterCenter);
            mark.Edit().SetMargins(0, 0);
            mark->Draw(this, drawer, ZpRect(rect.right - markWidth, rect.top, rect.right - 2, rect.bottom));
        }
    }
    if (!inner.IsEmpty())
        content->Draw(this, drawer, inner);
}

// The member definitions are in this source file, so other files can link only to the item lists
// instantiated here. A menu over another list type needs its own lines.
template class ZpListBoxT<ZpList<ZpMenuItem, 2>>;
template class ZpMenuT<ZpList<ZpMenuItem, 2>>;

// ---------------------------------------------------------------- ZpMenu

ZpMenu::ZpMenu(ZpControl* owner, const ZpString& name)
    : ZpMenuT<ZpList<ZpMenuItem, 2>>(owner, name)
{
}

ZpMenuItem* ZpMenu::AddSeparator()
{
    ZpContent content;
    content.Edit().SetSTML(ZpString::FromText("<hline>"));
    auto* item = new ZpMenuItem(content, 0);
    // Without the enabled bit ExecuteCurrent refuses the row, so its command id 0 is not returned
    // as a choice.
    item->mFlags = uint8_t(item->mFlags & ~kZpItemEnabled);
    AddItem(item);
    return item;
}

ZpMenuItem* ZpMenu::AddTextItem(const ZpString& text, int32_t iconIndex, int32_t commandId)
{
    auto* item = new ZpMenuItem(text, iconIndex, commandId);
    AddItem(item);
    return item;
}

void ZpMenu::LoadFromXml(ZpXmlItem& item)
{
    ZpControl::LoadFromXml(item);
    LoadListProperties(item);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ZpXmlItem::Iterator it(&item, ZpString::FromText("item"));
    while (ZpXmlItem* element = it.Next())
    {
        const ZpString text = element->GetAttribute(ZpString::FromText("text"), ZpString());
        int32_t icon = -1;
        // GetFoundAttribute gives the attribute that HasAttribute has just found, so no other
        // lookup may come between the two. Without the attribute the row has no icon.
        if (element->HasAttribute(ZpString::FromText("icon")))
            icon = ZpParseStdIcon(element->GetFoundAttribute());
        const int32_t id = ZpReadXmlInteger(element->GetAttribute(ZpString::FromText("id"), ZpString()));
        auto* entry = new ZpMenuItem(text, icon, id);
        AddItem(entry);
        if (element->FindSubItem(ZpString::FromText("item")) != nullptr)
        {
            // The submenu is handed to its entry before it is filled, so it already has an owner
            // while the nested elements are read. The recursion handles menus of any depth.
            auto* submenu = new ZpMenu(nullptr, ZpString());
            entry->SetSubmenu(submenu, true);
            submenu->LoadFromXml(*element);
        }
    }
}
