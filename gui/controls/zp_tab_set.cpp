/*
 * Draws a row of tabs, keeps one selected and shows its page while hiding the others. Mouse, keys,
 * menu and loaded state go through Select to SetSelection, which stores a clamped index and calls
 * Refresh to switch pages, scroll the tab into view and update the scroll buttons. Drawing, hit
 * testing and scrolling all take tab positions from GetTabRect. The tree lock guards this state;
 * methods holding it for writing call others that take it again, so it must allow nested locking
 * by one thread.
 */
#include "gui/controls/zp_tab_set.h"

#include "core/zp_lock.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_control_helpers.h"
#include "gui/styles/zp_drawer_using_style.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_windows.h"
#include "io/zp_xml_item.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<ZpTabSet::MenuHook> sMenuHook{nullptr};

ZpRepeaterButton* NewScrollButton(ZpControl* owner, const char* name, ZpStdIcon icon, int32_t side)
{
    ZpContent content;
    content.Edit().SetStdIcon(int32_t(icon));
    auto* button = new ZpRepeaterButton(owner, ZpString(name), content);
    button->SetFlag(ZpControl::kTabStop, false);
    button->SetFlag(ZpControl::kUseParentHelp, true);
    auto* layout = new ZpLayoutSide(owner, side);
    layout->AddControl(button);
    button->ComputeMinimalSizes();
    return button;
}

} // namespace

void ZpTabSet::SetMenuHook(MenuHook hook)
{
    sMenuHook.store(hook);
}

ZpTabSet::ZpTabSet(ZpControl* parent, const ZpString& name, bool fitAllButtons)
    : ZpControl(parent, name)
    , mFitAllButtons(fitAllButtons)
{
    SetControlType(int32_t(ZpControlType::kTabset));
    SetFlag(kHot, true);
    SetLayoutRatio(GetLayoutRatioX(), 0);
    ZpApplyTypeDefaultSize(*this);
    mDown = NewScrollButton(this, "Down", ZpStdIcon::kLeft, ZpLayoutSide::kLeft);
    mUp = NewScrollButton(this, "Up", ZpStdIcon::kRight, ZpLayoutSide::kRight);
    mDown->GetButtonClickEvent().Connect(this, &ZpTabSet::OnScrollLeft);
    mUp->GetButtonClickEvent().Connect(this, &ZpTabSet::OnScrollRight);
    UpdateScrollButtons();
}

ZpTabSet::~ZpTabSet() = default;

int32_t ZpTabSet::LeftSize() const
{
    return GetStyle().GetMetric(int32_t(ZpStyleMetric::kTabsetleftsize));
}

int32_t ZpTabSet::RightSize() const
{
    return GetStyle().GetMetric(int32_t(ZpStyleMetric::kTabsetrightsize));
}

int32_t ZpTabSet::OverlapSize() const
{
    return GetStyle().GetMetric(int32_t(ZpStyleMetric::kTabsetoverlapsize));
}

// The stored width counts the content only; GetTabRect adds the style's side sizes. A width of 0
// is measured here. page may be null: the tab is then a choice with nothing to show.
void ZpTabSet::AddTab(const ZpContent& content, ZpControl* page, int32_t width)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    Tab tab;
    tab.page = page;
    tab.content = content;
    tab.width = width;
    if (width == 0)
    {
        std::unique_ptr<ZpDrawerToZpBitmap> drawer = GetStyle().CreateDrawer(nullptr, *this);
        tab.width = content->ComputeSize(this, *drawer).width;
    }
    mTabs.push_back(tab);
    // The first tab refreshes at once so that its page shows. Later tabs added before the window
    // is realized wait for the next Refresh, such as the one in UpdateVisibleRect.
    if (mTabs.size() == 1 || GetRoot()->HasFlag(kRealized))
        Refresh();
}

void ZpTabSet::SetSelection(const ZpStorageRef<int32_t>& request, bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // When ApplyTo returns false there is no refresh, relayout or notification.
    if (!request.ApplyTo(mOwnSelection, mSelection))
        return;
    const int32_t last = std::max(GetTabCount() - 1, 0);
    // Corrects the stored index in place: with 3 tabs, 7 becomes 2 and -1 becomes 0; without tabs
    // it is 0.
    ZpStorageRef<int32_t>::Write(*mSelection, std::clamp(Selected(), 0, last));
    ZpControl* root = GetRoot();
    const bool realized = root->HasFlag(kRealized);
    // The root counts as not realized while Refresh switches pages. The old value is put back
    // before the single Relayout, which then sees the final pages.
    root->SetFlag(kRealized, false);
    Refresh();
    root->SetFlag(kRealized, realized);
    root->Relayout();
    if (notify)
        PostNotify();
}

void ZpTabSet::Select(int32_t index, bool notify)
{
    SetSelection(ZpStorageRef<int32_t>(index), notify);
}

void ZpTabSet::Repaint()
{
    Refresh();
}

void ZpTabSet::Refresh()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (mTabs.empty())
        return;
    const int32_t selected = Selected();
    // Old pages are hidden before the new one is shown, so two are not visible together. A
    // selection out of range leaves all pages hidden.
    for (int32_t i = 0; i < GetTabCount(); ++i)
        if (i != selected && mTabs[size_t(i)].page != nullptr)
            mTabs[size_t(i)].page->SetVisible(false);
    if (selected >= 0 && selected < GetTabCount() && mTabs[size_t(selected)].page != nullptr)
        mTabs[size_t(selected)].page->SetVisible(true);
    ScrollToTab(selected);
    // Needed even after ScrollToTab, which updates the buttons only when the offset changes; a
    // newly added tab can alter them while the offset stays at 0.
    UpdateScrollButtons();
}

ZpRect ZpTabSet::GetRowRect() const
{
    return GetClientRect();
}

// Computes in 64 bits and clamps at the end, because the sum of many wide tabs could overflow 32
// bits.
ZpRect ZpTabSet::GetTabRect(int32_t i) const
{
    const ZpRect row = GetRowRect();
    const int32_t L = LeftSize(), R = RightSize();
    const int64_t e = int64_t(L) + R - OverlapSize();
    const int64_t n = GetTabCount();
    int64_t left = 0, right = 0;
    if (!mFitAllButtons)
    {
        // Scrolling mode: tabs keep their own widths. In a row starting at 0, with sides of 10,
        // overlap 5, offset 0 and widths 40 and 60, e is 15, the first tab spans 0 to 59 and the
        // second starts at 55.
        left = row.left - int64_t(mScrollOffset);
        for (int32_t j = 0; j < i && j < n; ++j)
            left += e + mTabs[size_t(j)].width;
        right = left + L + (i >= 0 && i < n ? mTabs[size_t(i)].width : 0) + R - 1;
    }
    else if (n > 0)
    {
        // Fitting mode: g is the space left for contents, split evenly. For a row from 0 to 300, 3
        // tabs, sides of 10 and overlap 5, g is 250 and the tabs span 0 to 103, 98 to 201 and 196
        // to 300. Dividing the running total, not one share, makes the last tab end exactly at the
        // row's right edge.
        const int64_t g = int64_t(row.right) - row.left - e * (n - 1) - L - R;
        left = row.left + i * e + (i * g) / n;
        right = row.left + i * e + L + R + ((i + 1) * g) / n;
    }
    auto clamp32 = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return ZpRect(clamp32(left), row.top, clamp32(right), row.bottom);
}

ZpRect ZpTabSet::GetTabContentRect(const ZpRect& tab) const
{
    return ZpRect(tab.left + LeftSize(), tab.top, tab.right - RightSize(), tab.bottom);
}

// Where tabs overlap, the lower index wins. Tabs scrolled out of the row still count, so a caller
// that cares must test the row first.
int32_t ZpTabSet::HitTestTab(int32_t x, int32_t y) const
{
    for (int32_t i = 0; i < GetTabCount(); ++i)
        if (GetTabRect(i).Contains(x, y))
            return i;
    return -1;
}

void ZpTabSet::ScrollToTab(int32_t i)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const int32_t before = mScrollOffset;
    if (GetTabCount() <= 1)
        mScrollOffset = 0;
    else if (mFitAllButtons)
        return;
    else
    {
        const ZpRect row = GetRowRect();
        const ZpRect last = GetTabRect(GetTabCount() - 1);
        int64_t offset = mScrollOffset;
        // Takes back empty space after the last tab, for instance when the control grew. The
        // result is stored before GetTabRect is called again, because that reads mScrollOffset.
        if (last.right < row.right)
            offset -= row.right - last.right;
        mScrollOffset = int32_t(std::max<int64_t>(offset, 0));
        if (i >= 0 && i < GetTabCount())
        {
            const ZpRect tab = GetTabRect(i);
            if (tab.left < row.left || tab.right > row.right)
            {
                // A tab that would fit but is cut off on the right moves until the right edges
                // meet: in a row from 0 to 200, a tab at 150 to 230 adds 30 to the offset. A tab
                // that is cut off on the left, too wide, or wholly past the right edge is aligned
                // by its left edge instead.
                const bool narrower = tab.right - tab.left < row.right - row.left;
                if (narrower && tab.left >= row.left && tab.left <= row.right)
                    offset = int64_t(mScrollOffset) + (tab.right - row.right);
                else
                    offset = int64_t(mScrollOffset) + (tab.left - row.left);
                mScrollOffset = int32_t(std::clamp<int64_t>(offset, 0, INT32_MAX));
            }
        }
    }
    if (mScrollOffset != before)
    {
        Invalidate();
        UpdateScrollButtons();
    }
}

// Scrolls to the tab before the one found at the row's left edge. Only the view moves; the
// selection stays.
void ZpTabSet::OnScrollLeft(const ZpOnClickParams&)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (mScrollOffset <= 0)
        return;
    const ZpRect row = GetRowRect();
    ScrollToTab(std::max(HitTestTab(row.left, row.top) - 1, 0));
}

void ZpTabSet::OnScrollRight(const ZpOnClickParams&)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (mTabs.empty())
        return;
    const ZpRect row = GetRowRect();
    ScrollToTab(std::clamp(HitTestTab(row.right, row.bottom) + 1, 0, GetTabCount() - 1));
}

void ZpTabSet::UpdateScrollButtons()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (mDown == nullptr || mUp == nullptr)
        return;
    if (mFitAllButtons || mTabs.empty())
    {
        mDown->SetVisible(false);
        mUp->SetVisible(false);
        return;
    }
    mDown->SetVisible(true);
    mUp->SetVisible(true);
    const ZpRect row = GetRowRect();
    // The probe lies one side size inside the row, so a neighbour reaching in by less is not taken
    // for the leftmost tab. Index 0 (first tab) and -1 (no tab) both disable the button.
    mDown->SetEnabled(HitTestTab(row.left + RightSize(), row.top) > 0);
    const int32_t right = HitTestTab(row.right - LeftSize(), row.bottom);
    mUp->SetEnabled(right >= 0 && right != GetTabCount() - 1);
}

void ZpTabSet::SetFitAllButtons(bool on)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (on == mFitAllButtons)
        return;
    mFitAllButtons = on;
    if (GetRoot()->HasFlag(kRealized))
    {
        Refresh();
        Invalidate();
    }
}

void ZpTabSet::GetMinimalSize(int32_t& width, int32_t& height)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    const int32_t given = height;
    int64_t W = 0, H = given;
    if (!mTabs.empty())
    {
        std::unique_ptr<ZpDrawerToZpBitmap> drawer = GetStyle().CreateDrawer(nullptr, *this);
        for (const Tab& tab : mTabs)
        {
            ZpSize size = tab.content->ComputeSize(this, *drawer);
            // Content whose width depends on its height is asked for its width at the given
            // height, which is used only if narrower.
            if (size.height < H && tab.content->IsWidthDependent())
            {
                const int32_t w = tab.content->ComputeWidthForHeight(this, *drawer, given);
                if (w < size.width)
                {
                    size.width = w;
                    size.height = given;
                }
            }
            W = std::max<int64_t>(W, size.width);
            H = std::max<int64_t>(H, size.height);
        }
    }
    const int64_t n = GetTabCount(), L = LeftSize(), R = RightSize(), O = OverlapSize();
    int64_t w = 0;
    // Fitting mode needs room for all tabs at the widest content, scrolling mode for just one:
    // with widest content 50, sides of 10, overlap 5 and 3 tabs, 200 against 70.
    if (n > 0)
        w = mFitAllButtons ? n * (W + L + R) - O * (n - 1) : W + L + R;
    width = int32_t(std::clamp<int64_t>(w, 0, kMaxSize));
    height = int32_t(std::clamp<int64_t>(H, 0, kMaxSize));
}

// The base class goes first, since the row is read from the client area; Refresh then scrolls the
// selected tab into view for the new size.
void ZpTabSet::UpdateVisibleRect()
{
    ZpControl::UpdateVisibleRect();
    Refresh();
    UpdateScrollButtons();
}

// A style drawer gets the tab's visual state for this content only; restoring it keeps the next
// tab from inheriting it. An index out of range throws from at().
void ZpTabSet::DrawTab(ZpDrawer& drawer, int32_t index, const ZpRect& rect, int32_t state)
{
    auto* styled = dynamic_cast<ZpDrawerUsingStyle*>(&drawer);
    const int32_t saved = drawer.GetVisualState();
    if (styled != nullptr)
        styled->SetVisualState(state);
    mTabs.at(size_t(index)).content->Draw(this, drawer, rect);
    if (styled != nullptr)
        styled->SetVisualState(saved);
}

void ZpTabSet::DrawContent(ZpDrawer& drawer)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (mTabs.empty())
        return;
    ZpTexturedStyle* style = ZpGetTexturedStyle(*this);
    const bool isTabSet = GetControlType() == int32_t(ZpControlType::kTabset);
    ZpColor C;
    drawer.GetStdColor(C, int32_t(ZpStdColor::kShape));
    // The control's own highlight is removed so that only the tab at mHover is drawn highlighted.
    const int32_t state = GetVisualState() & ~kStateHighlighted;
    const int32_t bottom = GetShownSize().height - 1;
    const ZpRect clip = drawer.GetClipRect();
    if (!isTabSet)
    {
        ZpColor fill = C;
        // Keeps 30/256 of the shape colour's opacity: alpha 255 becomes 7680 / 256 = 30.
        fill.a = uint8_t((fill.a * 30 + 30) / 256);
        drawer.FillRectangle(clip, fill, ZpColorOp(1));
    }
    const ZpRect row = GetRowRect();
    const int32_t selected = Selected();
    auto drawOne = [&](int32_t i) {
        const ZpRect tab = GetTabRect(i);
        // Clipping to the tab, the row and the painted area keeps scrolled tabs from spilling past
        // the row.
        const ZpRect cut(std::max({tab.left, row.left, clip.left}), std::max(clip.top, 0),
                         std::min({tab.right, row.right, clip.right}), std::min(clip.bottom, bottom));
        if (cut.IsEmpty())
            return;
        drawer.SetClipRect(cut);
        const bool isSelected = i == selected;
        if (isTabSet)
        {
            if (style != nullptr)
                style->DrawTabItem(drawer, false, ZpRect(tab.left, 0, tab.right, bottom), isSelected, state);
        }
        else if (isSelected)
            drawer.FillRectangle(ZpRect(tab.left, 0, tab.right, bottom), C, ZpColorOp(1));
        const bool inverted = HasFlag(kContentInversion);
        // Here the selected tab is filled with the shape colour itself, so its content is drawn
        // inverted; the old flag is restored afterwards.
        if (!isTabSet && isSelected)
            SetFlag(kContentInversion, true);
        DrawTab(drawer, i, GetTabContentRect(tab), state | (i == mHover ? kStateHighlighted : 0));
        SetFlag(kContentInversion, inverted);
        drawer.SetClipRect(clip);
    };
    // The selected tab is drawn last so that it covers the overlapping edges of its neighbours.
    for (int32_t i = 0; i < GetTabCount(); ++i)
        if (i != selected)
            drawOne(i);
    if (selected >= 0 && selected < GetTabCount())
        drawOne(selected);
}

int32_t ZpTabSet::OnEvent(const ZpSystemEvent& event)
{
    const int32_t x = event.x - GetOriginX(), y = event.y - GetOriginY();
    switch (event.type)
    {
    case ZpSystemEvent::kLeftDown:
    {
        // The read guard ends before Select takes the write lock, so the thread does not ask for
        // writing while still reading. The row test ignores tabs scrolled out of view.
        int32_t hit = -1;
        {
            ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
            if (GetRowRect().Contains(x, y))
                hit = HitTestTab(x, y);
        }
        if (hit >= 0)
            Select(hit, true);
        [[fallthrough]];
    }
    case ZpSystemEvent::kMouseMove:
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
        const int32_t hover = HitTestTab(x, y);
        if (hover != mHover)
        {
            mHover = hover;
            Invalidate();
        }
        return 1;
    }
    case ZpSystemEvent::kRightDown:
        return 1;
    case ZpSystemEvent::kRightUp:
        if (!mFitAllButtons)
            ShowTabMenu();
        return 1;
    case ZpSystemEvent::kKeyDown:
        // The arrow keys stop at the ends without wrapping, and are consumed there as well.
        if (event.keyCode == kZpKeyLeft)
        {
            if (Selected() > 0)
                Select(Selected() - 1, true);
            return 1;
        }
        if (event.keyCode == kZpKeyRight)
        {
            if (Selected() < GetTabCount() - 1)
                Select(Selected() + 1, true);
            return 1;
        }
        break;
    case ZpSystemEvent::kKeyUp:
        if (event.keyCode == kZpKeyLeft || event.keyCode == kZpKeyRight)
            return 1;
        break;
    default:
        break;
    }
    return ZpControl::OnEvent(event);
}

// Tries keys against the selected page's shortcuts. A press posts the shortcut, while a release
// only reports whether one exists. Once there is a page, the base class is not asked about keys,
// even when nothing matches.
int32_t ZpTabSet::PreviewEvent(ZpControl* child, const ZpSystemEvent& event)
{
    if (event.type == ZpSystemEvent::kKeyDown || event.type == ZpSystemEvent::kKeyUp)
    {
        ZpControl* page = nullptr;
        {
            ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
            const int32_t selected = Selected();
            if (selected >= 0 && selected < GetTabCount())
                page = mTabs[size_t(selected)].page;
        }
        if (page == nullptr)
            return ZpControl::PreviewEvent(child, event);
        const uint8_t modifiers = event.modifiers & uint8_t(~kZpModifierButtons);
        ZpOnKeyboardShortcut& shortcuts = page->GetKeyboardShortcuts();
        if (event.type == ZpSystemEvent::kKeyDown)
            return shortcuts.PostShortcut(ZpGetWindows(), page, int32_t(event.keyCode), modifiers, event.x, event.y, 0)
                       ? 1
                       : 0;
        return shortcuts.HasUnscopedShortcut(int32_t(event.keyCode), modifiers) ? 1 : 0;
    }
    return ZpControl::PreviewEvent(child, event);
}

int32_t ZpTabSet::GetCursor(int32_t x, int32_t y)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (HitTestTab(x, y) >= 0)
        return int32_t(ZpStdCursor::kLink);
    return ZpControl::GetCursor(x, y);
}

void ZpTabSet::ShowTabMenu()
{
    std::vector<MenuItem> items;
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
        for (int32_t i = 0; i < GetTabCount(); ++i)
            items.push_back(MenuItem{mTabs[size_t(i)].content, i});
    }
    // The menu runs modally: no lock is held while it shows.
    MenuHook hook = sMenuHook.load();
    const int32_t chosen = hook != nullptr ? hook(*this, items) : -1;
    if (chosen < 0)
        return;
    // Notifying separately from Select posts the notification even when SetSelection returns early
    // because ApplyTo gave false.
    Select(chosen, false);
    PostNotify();
}

void ZpTabSet::LoadFromXml(ZpXmlItem& item)
{
    ZpControl::LoadFromXml(item);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (item.HasAttribute(ZpString("fitallbuttons")))
        SetFitAllButtons(ZpReadXmlInteger(item.GetFoundAttribute()) != 0);
    if (ZpXmlItem* items = item.FindSubItem(ZpString("items")))
    {
        ZpXmlItem::Iterator it(items, ZpString("item"));
        while (ZpXmlItem* entry = it.Next())
        {
            ZpContent content;
            content.Edit().LoadFromXml(*entry);
            // Tabs from XML have no page. Without a size attribute the width is 0, so AddTab
            // measures it.
            AddTab(content, nullptr, ZpReadXmlInteger(entry->GetAttribute(ZpString("size"), ZpString("0"))));
        }
    }
}

void ZpTabSet::GetHelpRecord(ZpXmlItem& item)
{
    ZpControl::GetHelpRecord(item);
    ZpAddTypeHelp(item, "Tab-set",
                  "Tab-set is typically used whereever there is too much to edit, but not enough space to fit. It can "
                  "be also used to switch between possible alternatives.",
                  {"<control>Left mouse button</control> selects a tab.",
                   "<control>Right mouse button</control> shows a menu containing all of the tabs. This can be useful "
                   "when there are too many of them and cannot fit in the control.",
                   "<control>Left and right arrows</control> select neighboring tab.",
                   "Click on one of the buttons on the border to scroll in the control and show currently invisible "
                   "tabs."});
}

bool ZpTabSet::SaveState(ZpXmlItem& item)
{
    const bool result = ZpControl::SaveState(item);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    item.SetAttributeInt(ZpString("selected"), Selected());
    return result;
}

void ZpTabSet::LoadState(ZpXmlItem& item)
{
    ZpControl::LoadState(item);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    int32_t index = Selected();
    if (item.HasAttribute(ZpString("selected")))
        index = ZpReadXmlInteger(item.GetFoundAttribute());
    // The state may have been saved with more tabs: index 5 with 3 tabs becomes 2. Without the
    // attribute the present selection stays; neither case notifies.
    Select(std::clamp(index, 0, std::max(GetTabCount() - 1, 0)), false);
}
