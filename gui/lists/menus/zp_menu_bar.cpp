/*
 * Implements the menu bar: a row of captions, one of them hot, each with an optional popup menu.
 * SetHot is the centre: pointer, keys and focus changes go through it, and it hides the old menu
 * and calls OpenItem, which shows a menu only while mOpen is set. The menus run without a modal
 * loop, with the bar as their host, and report their end by kZpMenuClosed. Item positions are
 * worked out from the widths that MeasureItems stored, so measuring must come before drawing and
 * hit testing.
 */
#include "gui/lists/menus/zp_menu_bar.h"

#include "graphics/zp_drawer_to_bitmap.h"
#include "gui/controls/zp_control_helpers.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_windows.h"
#include "io/zp_xml_item.h"

#include <algorithm>
#include <memory>

// ---------------------------------------------------------------- items

template <class Menu>
ZpMenuBarT<Menu>::Item::Item(const ZpContent& content, Menu* menu, bool ownsMenu, bool enabled)
    : mContent(content)
    , mMenu(menu)
    , mFlags(uint8_t((ownsMenu && menu != nullptr ? 1 : 0) | (enabled ? 2 : 0)))
{
    // The menu owns the corrector through its properties. If the menu is deleted first, the
    // corrector goes with it and clears mMenu, so the item is not left with a dangling pointer.
    if (menu != nullptr)
        menu->GetProperties().Insert(int32_t(kCorrectorTag), ZpHeldPointer::Owned(new ItemCorrector(this)));
}

// Detaches the corrector first and then deletes an owned menu. In the other order the corrector's
// destructor would write into this item during its destruction.
template <class Menu>
ZpMenuBarT<Menu>::Item::~Item()
{
    if (mMenu == nullptr)
        return;
    Menu* menu = mMenu;
    // The corrector must not reach this item once it is gone.
    if (ZpHeldPointer* held = menu->GetProperties().Find(int32_t(kCorrectorTag)))
        if (auto* corrector = dynamic_cast<ItemCorrector*>(held->Get()))
            if (corrector->mItem == this)
                corrector->mItem = nullptr;
    if ((mFlags & 1) != 0)
        delete menu;
}

// Runs when the menu drops its properties. mItem is null if the item went first, and then there is
// nothing to clear.
template <class Menu>
ZpMenuBarT<Menu>::ItemCorrector::~ItemCorrector()
{
    if (mItem != nullptr)
        mItem->mMenu = nullptr;
}

// ---------------------------------------------------------------- the bar

template <class Menu>
ZpMenuBarT<Menu>::ZpMenuBarT(ZpControl* parent, const ZpString& name)
    : ZpControl(parent, name)
{
    SetControlType(int32_t(ZpControlType::kMenubar));
    SetLayoutRatio(GetLayoutRatioX(), 0);
    SetFlag(kHot, true);
    SetFlag(kFocusable, true);
    ZpApplyTypeDefaultSize(*this);
}

template <class Menu>
ZpMenuBarT<Menu>::~ZpMenuBarT()
{
    mItems.Clear();
}

// Treats a negative metric as 0, so the sums below cannot shrink because of it.
template <class Menu>
int32_t ZpMenuBarT<Menu>::Metric(int32_t index)
{
    return std::max(0, GetStyle().GetMetric(index));
}

// A null item is ignored. The width of a new item is not known until MeasureItems next runs,
// through GetMinimalSize or UpdateVisibleRect.
template <class Menu>
void ZpMenuBarT<Menu>::AddMenuBarItem(Item* item)
{
    if (item == nullptr)
        return;
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mItems.Add(item);
}

// Stores the natural size of each caption. The height is the one the bar offers, and it matters
// only for contents whose width depends on it.
template <class Menu>
void ZpMenuBarT<Menu>::MeasureItems(int32_t height)
{
    std::unique_ptr<ZpDrawerToZpBitmap> drawer = GetStyle().CreateDrawer(nullptr, *this);
    for (Item* item : mItems)
    {
        ZpContentData& content = item->mContent.Edit();
        content.mAlignment = uint8_t(ZpAlignment::kCenterCenter);
        content.mTextFlags = uint8_t((content.mTextFlags & ~0x0f) | 1 | 8);
        const ZpSize size = content.ComputeSize(this, *drawer);
        item->mWidth = size.width;
        item->mHeight = size.height;
        // Such a content is lower than the bar and is measured again at the full height. It keeps
        // the larger of the two widths, so it does not get narrower than its natural size.
        if (item->mHeight < height && content.IsWidthDependent())
        {
            item->mWidth = std::max(item->mWidth, content.ComputeWidthForHeight(this, *drawer, height));
            item->mHeight = height;
        }
    }
}

// Adds up the captions with their left and right borders, less one overlap for each neighbouring
// pair. Borders of 4 and 4, an overlap of 2 and widths 30, 40 and 50 give 38 + 48 + 58 - 4 = 140.
// An empty bar takes no space.
template <class Menu>
void ZpMenuBarT<Menu>::GetMinimalSize(int32_t& width, int32_t& height)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (mItems.IsEmpty())
    {
        width = height = 0;
        return;
    }
    MeasureItems(height);
    const int32_t l = Metric(int32_t(ZpStyleMetric::kMenubarleftsize));
    const int32_t r = Metric(int32_t(ZpStyleMetric::kMenubarrightsize));
    const int32_t o = Metric(int32_t(ZpStyleMetric::kMenubaroverlapsize));
    int64_t total = 0;
    int32_t tallest = 0;
    for (const Item* item : mItems)
    {
        total += int64_t(l) + item->mWidth + r;
        tallest = std::max(tallest, item->mHeight);
    }
    total -= int64_t(o) * (mItems.GetCount() - 1);
    width = int32_t(std::clamp<int64_t>(total, 0, kMaxSize / 4));
    height = tallest;
}

// Measures again with the real client height, which can differ from the one GetMinimalSize was
// asked about. GetItemRect uses the widths from the latest measurement.
template <class Menu>
void ZpMenuBarT<Menu>::UpdateVisibleRect()
{
    ZpControl::UpdateVisibleRect();
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    MeasureItems(int32_t(GetClientRect().GetHeight()));
}

// Adds up the items before this one, each stepping on by its width and borders less the overlap.
// In the example of GetMinimalSize the items cover 0 to 37, 36 to 83 and 82 to 139, right edges
// included. An empty bar gives the whole client area, a wrong index an empty rectangle.
template <class Menu>
ZpRect ZpMenuBarT<Menu>::GetItemRect(int32_t index)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    const ZpRect client = GetClientRect();
    if (mItems.IsEmpty())
        return client;
    if (index < 0 || index >= GetItemCount())
        return ZpRect();
    const int32_t l = Metric(int32_t(ZpStyleMetric::kMenubarleftsize));
    const int32_t r = Metric(int32_t(ZpStyleMetric::kMenubarrightsize));
    const int32_t o = Metric(int32_t(ZpStyleMetric::kMenubaroverlapsize));
    int32_t x = client.left;
    for (int32_t i = 0; i < index; ++i)
        x += l + mItems.Get(i)->mWidth + r - o;
    return ZpRect(x, client.top, x + l + mItems.Get(index)->mWidth + r - 1, client.bottom);
}

// Neighbours overlap, and the first match wins, so a point in the shared strip belongs to the left
// item.
template <class Menu>
int32_t ZpMenuBarT<Menu>::GetItemAt(int32_t x, int32_t y)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    for (int32_t i = 0; i < GetItemCount(); ++i)
        if (GetItemRect(i).Contains(x, y))
            return i;
    return -1;
}

template <class Menu>
void ZpMenuBarT<Menu>::DrawItemContent(ZpDrawer& drawer, int32_t index, const ZpRect& rect, int32_t)
{
    if (Item* item = GetItem(index))
        item->mContent->Draw(this, drawer, rect);
}

template <class Menu>
void ZpMenuBarT<Menu>::DrawContent(ZpDrawer& drawer)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (mItems.IsEmpty())
        return;
    const ZpRect clip = drawer.GetClipRect();
    const ZpRect client = GetClientRect();
    const int32_t l = Metric(int32_t(ZpStyleMetric::kMenubarleftsize));
    const int32_t r = Metric(int32_t(ZpStyleMetric::kMenubarrightsize));
    ZpTexturedStyle* style = ZpGetTexturedStyle(*this);
    const int32_t state = GetVisualState();
    auto drawOne = [&](int32_t i) {
        // The span is cut to the visible part for clipping only. Face and text are still placed by
        // the full span, so a partly covered item is not squeezed.
        const ZpRect span = GetItemRect(i);
        const ZpRect part(std::max({span.left, client.left, clip.left}), std::max({0, client.top, clip.top}),
                          std::min({span.right, client.right, clip.right}),
                          std::min({GetHeight() - 1, client.bottom, clip.bottom}));
        if (part.IsEmpty())
            return;
        drawer.SetClipRect(part);
        const bool enabled = (mItems.Get(i)->mFlags & 2) != 0;
        const int32_t itemState = enabled ? state : (state & ~kStateEnabled);
        const ZpRect face(span.left, 0, span.right, GetHeight() - 1);
        if (style != nullptr)
            style->DrawTabItem(drawer, true, face, i == mHot, itemState);
        DrawItemContent(drawer, i, ZpRect(span.left + l, span.top, span.right - r, span.bottom), state);
    };
    for (int32_t i = 0; i < GetItemCount(); ++i)
        if (i != mHot)
            drawOne(i);
    // The hot item comes last so that it lies over the edges of both neighbours.
    if (mHot >= 0 && mHot < GetItemCount())
        drawOne(mHot);
    drawer.SetClipRect(clip);
}

// Makes index the hot item, with -1 for none. The old item's menu is hidden if the index changes
// or the bar is no longer open. While mOpen is set, the final OpenItem shows the menu of the new
// item, and so moving along the bar switches from menu to menu.
template <class Menu>
void ZpMenuBarT<Menu>::SetHot(int32_t index)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (index != mHot || mOpen == 0)
    {
        Item* hot = GetItem(mHot);
        if (hot != nullptr && (hot->mFlags & 2) != 0 && hot->mMenu != nullptr)
            hot->mMenu->HideMenuChain();
    }
    if (index != mHot)
    {
        mHot = index;
        Invalidate();
        PostNotify();
    }
    OpenItem(index);
}

// Does nothing unless the bar is open and the item is enabled and has a menu, so callers need not
// check. The bar is passed both as the source of the style and as the host.
template <class Menu>
void ZpMenuBarT<Menu>::OpenItem(int32_t index)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    Item* item = GetItem(index);
    if (mOpen == 0 || item == nullptr || (item->mFlags & 2) == 0 || item->mMenu == nullptr)
        return;
    const ZpRect span = GetItemRect(index);
    ZpControl* root = GetRoot();
    // Screen position of the item's left edge, just under the bar: a root at 200, 100, a bar
    // origin of 8, 30, a span starting at 36 and a height of 24 give 244, 154.
    item->mMenu->PopupForHost(root->GetPosX() + GetOriginX() + span.left, root->GetPosY() + GetOriginY() + GetHeight(),
                              this, this);
}

template <class Menu>
int32_t ZpMenuBarT<Menu>::OnEvent(const ZpSystemEvent& event)
{
    const int32_t x = event.x - GetOriginX(), y = event.y - GetOriginY();
    switch (event.type)
    {
    case ZpSystemEvent::kLeftDown:
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
        // Each press switches between open and closed, so a second press on an item whose menu is
        // open closes it through SetHot.
        mOpen = mOpen != 0 ? 0 : 1;
        // Only x decides which item was pressed; the middle of the bar stands in for y.
        const int32_t index = GetItemAt(x, GetHeight() / 2);
        Item* item = GetItem(index);
        if (item != nullptr && item->mMenu == nullptr)
        {
            // An item without a menu acts as a button: it sends its own event, then the bar's with
            // a null menu, and leaves the bar closed with no hot item.
            item->mOnChoose.Post(ZpGetWindows(), static_cast<ZpObject*>(item));
            mOnMenu.Post(ZpGetWindows(), static_cast<ZpObject*>(this), static_cast<ZpObject*>(nullptr),
                         static_cast<ZpObject*>(item));
            SetHot(-1);
            mOpen = 0;
        }
        else
            SetHot(index);
        return 1;
    }
    case ZpSystemEvent::kMouseMove: SetHot(GetItemAt(x, y)); return 1;
    case ZpSystemEvent::kMouseLeave:
        // The hot item stays while the bar has the focus or a menu is open, since keyboard and
        // menu still depend on it.
        if (!HasFocus() && mOpen == 0)
            SetHot(-1);
        return ZpControl::OnEvent(event);
    case ZpSystemEvent::kKeyDown:
        switch (event.keyCode)
        {
        case kZpKeyReturn:
            mOpen = 1;
            OpenItem(mHot);
            return 1;
        case kZpKeyLeft:
        case kZpKeyRight:
        {
            const int32_t next = mHot + (event.keyCode == kZpKeyLeft ? -1 : 1);
            // The arrows stop at the ends and do not wrap: with 3 items, right on item 2 stays at
            // 2, and left with no hot item gives 0. These keys also arrive from an open menu that
            // has no use for them.
            SetHot(std::max(0, std::min(GetItemCount() - 1, next)));
            return 1;
        }
        default:
            if (mHot < 0)
                SetHot(0);
            return ZpControl::OnEvent(event);
        }
    case ZpSystemEvent::kKeyUp:
        if (event.keyCode == kZpKeyReturn || event.keyCode == kZpKeyLeft || event.keyCode == kZpKeyRight)
            return 1;
        if (mHot < 0)
            SetHot(0);
        return ZpControl::OnEvent(event);
    case ZpSystemEvent::kFocusGained:
        // Gives the keyboard a starting point for the arrow and return keys.
        if (mHot < 0)
            SetHot(0);
        return ZpControl::OnEvent(event);
    case ZpSystemEvent::kFocusLost: SetHot(-1); return ZpControl::OnEvent(event);
    case kZpMenuClosed:
    {
        // Must come before SetHot: with mOpen at 0 it hides the menu, and OpenItem does not show
        // it again.
        mOpen = 0;
        // After a cancel the item stays hot, so the keyboard can go on from there. After a choice
        // the event is sent with the menu and its chosen item, and no item stays hot.
        if (event.keyCode == 2)
            SetHot(mHot);
        else
        {
            auto* menu = static_cast<Menu*>(event.otherWindow);
            ZpObject* chosen = menu != nullptr ? static_cast<ZpObject*>(menu->GetChosenItem()) : nullptr;
            mOnMenu.Post(ZpGetWindows(), static_cast<ZpObject*>(this), static_cast<ZpObject*>(menu), chosen);
            SetHot(-1);
        }
        ActivateWindow();
        return 1;
    }
    default: return ZpControl::OnEvent(event);
    }
}

// The link cursor appears only over an enabled item; elsewhere the control's usual cursor is used.
template <class Menu>
int32_t ZpMenuBarT<Menu>::GetCursor(int32_t x, int32_t y)
{
    Item* item = GetItem(GetItemAt(x, y));
    if (item != nullptr && (item->mFlags & 2) != 0)
        return int32_t(ZpStdCursor::kLink);
    return ZpControl::GetCursor(x, y);
}

template class ZpMenuBarT<ZpMenu>;

// ---------------------------------------------------------------- ZpMenuBar

ZpMenuBar::ZpMenuBar(ZpControl* parent, const ZpString& name)
    : ZpMenuBarT<ZpMenu>(parent, name)
{
}

void ZpMenuBar::LoadFromXml(ZpXmlItem& item)
{
    ZpControl::LoadFromXml(item);
    ZpXmlItem::Iterator it(&item, ZpString::FromText("item"));
    while (ZpXmlItem* element = it.Next())
    {
        ZpContent caption;
        caption.Edit().LoadFromXml(*element);
        // Holds the submenu until the item takes it over, so it is freed if loading throws. An
        // element without "item" children gives an item with a null menu, which reacts to a press
        // like a button.
        std::unique_ptr<ZpMenu> menu;
        if (element->FindSubItem(ZpString::FromText("item")) != nullptr)
        {
            menu = std::make_unique<ZpMenu>(nullptr, ZpString());
            menu->LoadFromXml(*element);
        }
        AddMenuBarItem(new Item(caption, menu.release(), true, true));
    }
}

// ---------------------------------------------------------------- ZpWindowMenu

ZpWindowMenu::ZpWindowMenu(ZpControl* owner)
    : ZpControl(nullptr, ZpString())
{
    // The same window behaviour as in the constructor of ZpMenuT, set again here because this
    // class derives from ZpControl directly and not from the list box menu.
    SetFlag(kMoveToScreenCenter, false);
    SetFlag(kAutoSaveState, false);
    SetFlag(kPassInactiveMouse, true);
    SetFlag(kEndModalOnDeactivation, true);
    SetCaptionButtons(kCaptionClose);
    SetControlType(int32_t(ZpControlType::kMenu));
    CreateWindow(owner, false);
    // After CreateWindow, which gives a window without caption the large one.
    SetCaptionType(0);
}
