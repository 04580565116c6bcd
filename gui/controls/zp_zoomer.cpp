/*
 * Keeps a visible window (position and page size) inside a real range and mirrors it in a scroll
 * bar, buttons and two optional outside variables. The zoom, position and range methods store raw
 * numbers under the tree's write lock and leave the clamping to Update, which then pushes the
 * result outwards. Scrolling takes the opposite path: OnScroll turns the bar's integer position
 * back into a real one and calls Update too. The bar and buttons may be absent, so Update tests
 * each pointer.
 */
#include "gui/controls/zp_zoomer.h"

#include "core/zp_lock.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_control_helpers.h"
#include "gui/controls/zp_scroll_bar.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_enum.h"
#include "io/zp_xml_item.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps the current number when the attribute is missing or not finite. HasAttribute must come
// first, because GetFoundAttribute returns what that search found.
double ReadReal(ZpXmlItem& item, const char* name, double current)
{
    if (!item.HasAttribute(ZpString(name)))
        return current;
    const double value = item.GetFoundAttribute().ToDouble();
    return std::isfinite(value) ? value : current;
}

} // namespace

ZpZoomer::ZpZoomer(ZpControl* parent, const ZpString& name)
    : ZpControl(parent, name)
{
    SetControlType(int32_t(ZpControlType::kEmpty));
    SetFlag(kTabStop, false);
    ZpApplyTypeDefaultSize(*this);
}

ZpZoomer::ZpZoomer(ZpControl* parent, const ZpString& name, int32_t orientation, double minimum, double maximum,
                   int32_t buttons, double minimalPageSize)
    : ZpControl(parent, name)
    , mMinimum(minimum)
    , mMaximum(maximum)
    , mMinimalPageSize(minimalPageSize)
    , mPosition(minimum)
    , mPageSize(maximum - minimum)
{
    SetControlType(int32_t(ZpControlType::kEmpty));
    SetFlag(kTabStop, false);
    ZpApplyTypeDefaultSize(*this);
    // The bar comes before the buttons because AddButton reads its orientation to choose their
    // side.
    CreateScrollBar(orientation);
    if ((buttons & kButtonZoomDefault) != 0)
        mDefaultButton = AddButton("ZoomDefault", int32_t(ZpStdIcon::kZoomdefault), &ZpZoomer::OnZoomDefault);
    if ((buttons & kButtonZoomOut) != 0)
        mZoomOutButton = AddButton("ZoomOut", int32_t(ZpStdIcon::kZoomout), &ZpZoomer::OnZoomOut);
    if ((buttons & kButtonZoomIn) != 0)
        mZoomInButton = AddButton("ZoomIn", int32_t(ZpStdIcon::kZoomin), &ZpZoomer::OnZoomIn);
    Update(false);
}

void ZpZoomer::CreateScrollBar(int32_t orientation)
{
    // The numbers given here last only until Update sets the real range, position, page and step;
    // both callers run it after this.
    mScrollBar = new ZpScrollBar(this, ZpString("ScrollBar"), orientation, 0, 100, 0, 10, 1);
    SetClientLayoutControl(mScrollBar);
    mScrollBar->SetFlag(kUseParentHelp, true);
    mScrollBar->GetNotifyEvent().Connect(this, &ZpZoomer::OnScroll);
}

ZpButton* ZpZoomer::AddButton(const char* name, int32_t icon, void (ZpZoomer::*handler)(const ZpOnClickParams&))
{
    ZpContent content;
    content.Edit().SetStdIcon(icon);
    auto* button = new ZpButton(this, ZpString(name), content);
    button->GetButtonClickEvent().Connect(this, handler);
    button->SetFlag(kUseParentHelp, true);
    button->SetControlType(int32_t(ZpControlType::kNobackground));
    button->SetFlag(kTabStop, false);
    button->SetLayoutPlacement(0);
    // Without a scroll bar the buttons get the same side as with a vertical one.
    auto* layout = new ZpLayoutSide(this, mScrollBar != nullptr && !mScrollBar->IsVertical() ? 2 : 3);
    layout->AddControl(button);
    return button;
}

// Zooming out divides by the factor, so 0 must not get through; NaN fails both comparisons and
// also gives 0.5.
double ZpZoomer::Factor() const
{
    return mZoomFactor > 0.0 && mZoomFactor < 1.0 ? mZoomFactor : 0.5;
}

void ZpZoomer::Update(bool notify)
{
    // ZoomIn and the setters already hold this lock when they call Update, so the same thread must
    // be able to take it again.
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const double range = mMaximum - mMinimum;
    if (!std::isfinite(mPageSize))
        mPageSize = range;
    if (!std::isfinite(mPosition))
        mPosition = mMinimum;
    // The page is settled before the position, whose upper limit depends on it. With range 0..10,
    // position 9 and page 4, the position becomes 6. The minimal page size is applied after the
    // range and wins if the two conflict.
    mPageSize = std::min(range, mPageSize);
    if (mPageSize < mMinimalPageSize)
        mPageSize = mMinimalPageSize;
    mPosition = std::max(std::min(mMaximum - mPageSize, mPosition), mMinimum);
    // An empty range would divide by zero; a scale of 1 keeps the numbers below finite.
    const double scale = std::abs(range) < 1e-50 ? 1.0 : 1.0 / range;
    constexpr double K = kScrollUnits;
    if (mScrollBar != nullptr)
    {
        // Maps the window to 0..kScrollUnits: range 0..10, position 2.5 and page 5 give position
        // 268435455 and page 536870912. The page stays at least one unit, however far the view is
        // zoomed in.
        mScrollBar->SetRange(0, kScrollUnits, ZpTruncToInt32((mPosition - mMinimum) * scale * K),
                             ZpRoundHalfUp(std::max(1.0, mPageSize * scale * K)), false);
        mScrollBar->SetIncrease(ZpTruncToInt32(mStepFraction * mPageSize * scale * K));
    }
    constexpr double kTiny = 2.3e-308;
    // Zooming in stops at the minimal page; the other two buttons work only while the window is
    // smaller than the range.
    if (mZoomInButton != nullptr)
        mZoomInButton->SetEnabled(mPageSize > mMinimalPageSize + kTiny);
    if (mZoomOutButton != nullptr)
        mZoomOutButton->SetEnabled(range - kTiny > mPageSize);
    if (mDefaultButton != nullptr)
        mDefaultButton->SetEnabled(range - kTiny > mPageSize);
    if (mViewStart != nullptr)
        *mViewStart = mPosition;
    if (mViewEnd != nullptr)
        *mViewEnd = mPosition + mPageSize;
    // Comes last, so the outside variables already hold the new window when the event is posted.
    if (notify)
    {
        PostNotify();
        if (mLinkedControl != nullptr)
            mLinkedControl->Invalidate();
    }
}

void ZpZoomer::ZoomIn(bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const double f = Factor();
    // Needs the old page size, so it precedes the multiplication. Position 0 and page 1 at factor
    // 0.5 become 0.25 and 0.5, with the centre still at 0.5.
    mPosition += (1.0 - f) * mPageSize / 2.0;
    mPageSize *= f;
    Update(notify);
}

void ZpZoomer::ZoomOut(bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const double f = Factor();
    // The reverse order of ZoomIn: the shift below uses the enlarged page. Position 0.25 and page
    // 0.5 return to 0 and 1.
    mPageSize /= f;
    mPosition -= mPageSize * (1.0 - f) / 2.0;
    Update(notify);
}

void ZpZoomer::ZoomInAt(double x, bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const double f = Factor();
    // The distance from x to the window's start shrinks as the page does. With position 0, page 1,
    // x 0.8 and factor 0.5, the window is 0.4..0.9 and x still lies at 80 percent of it. Clamping
    // in Update can shift that place.
    mPosition = x - (x - mPosition) * f;
    mPageSize *= f;
    Update(notify);
}

void ZpZoomer::ZoomOutAt(double x, bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const double f = Factor();
    mPageSize /= f;
    mPosition = x - (x - mPosition) / f;
    Update(notify);
}

void ZpZoomer::ZoomDefault(bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mPageSize = mMaximum - mMinimum;
    mPosition = mMinimum;
    Update(notify);
}

void ZpZoomer::SetZoom(double fraction, bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const double page = (mMaximum - mMinimum) * fraction;
    // The fraction is of the whole range, not of the current page. In range 0..1, window 0.5..1
    // with fraction 0.25 becomes 0.625..0.875, centred on 0.75 as before.
    mPosition = mPosition + mPageSize / 2.0 - page / 2.0;
    mPageSize = page;
    Update(notify);
}

void ZpZoomer::SetPosition(double x, bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // Compares with the stored, already clamped position, so a request beyond the end still goes
    // through Update.
    if (x == mPosition)
        return;
    mPosition = x;
    Update(notify);
}

void ZpZoomer::SetPageSize(double x, bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (x == mPageSize)
        return;
    mPageSize = x;
    Update(notify);
}

void ZpZoomer::SetRange(double minimum, double maximum, double position, double pageSize, bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mMinimum = minimum;
    mMaximum = maximum;
    mPosition = position;
    mPageSize = pageSize;
    Update(notify);
}

void ZpZoomer::OnScroll(const ZpOnNotifyParams&)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (mScrollBar == nullptr)
        return;
    // The inverse of the mapping in Update; the range is a double, so the product is not limited
    // to integer size.
    mPosition = mMinimum + mScrollBar->GetPosition() * (mMaximum - mMinimum) / kScrollUnits;
    Update(true);
}

void ZpZoomer::LoadFromXml(ZpXmlItem& item)
{
    ZpControl::LoadFromXml(item);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // A missing attribute means vertical, which CreateScrollBar takes as 0 below.
    const bool vertical = !item.HasAttribute(ZpString("vertical")) || ZpReadXmlInteger(item.GetFoundAttribute()) != 0;
    mMinimum = ReadReal(item, "mmin", mMinimum);
    mMaximum = ReadReal(item, "mmax", mMaximum);
    mMinimalPageSize = ReadReal(item, "minpagesize", mMinimalPageSize);
    mPageSize = ReadReal(item, "pagesize", mPageSize);
    mPosition = ReadReal(item, "position", mPosition);
    // Children are created only once; loading again changes just the numbers and keeps the
    // existing bar and its orientation.
    if (mScrollBar == nullptr)
    {
        CreateScrollBar(vertical ? 0 : 1);
        mScrollBar->SetLayoutPlacement(0);
        mDefaultButton = AddButton("ZoomDefault", int32_t(ZpStdIcon::kZoomdefault), &ZpZoomer::OnZoomDefault);
        mZoomOutButton = AddButton("ZoomOut", int32_t(ZpStdIcon::kZoomout), &ZpZoomer::OnZoomOut);
        mZoomInButton = AddButton("ZoomIn", int32_t(ZpStdIcon::kZoomin), &ZpZoomer::OnZoomIn);
    }
    Update(false);
}

void ZpZoomer::GetHelpRecord(ZpXmlItem& item)
{
    ZpControl::GetHelpRecord(item);
    ZpAddTypeHelp(item, "Zoomer", "Zoomer provides a simple way to zoom and move in an enlargeable view. ",
                  {"<control>Plus (+) button</control> zooms-in.", "<control>Minus (-) button</control> zooms-out.",
                   "<control>Slash (/) button</control> zooms to default ratio, which typically means full zoom-out."});
}

bool ZpZoomer::SaveState(ZpXmlItem& item)
{
    const bool result = ZpControl::SaveState(item);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    // The minimal page size is not saved, so a restored page is limited by the one the zoomer has
    // then.
    item.SetAttributeDouble(ZpString("mmin"), mMinimum);
    item.SetAttributeDouble(ZpString("mmax"), mMaximum);
    item.SetAttributeDouble(ZpString("pos"), mPosition);
    item.SetAttributeDouble(ZpString("pagesize"), mPageSize);
    return result;
}

void ZpZoomer::LoadState(ZpXmlItem& item)
{
    ZpControl::LoadState(item);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // All four numbers are read before SetRange applies them together, so no half-restored window
    // is clamped. The position is "pos" here but "position" in LoadFromXml.
    const double page = ReadReal(item, "pagesize", mPageSize);
    const double position = ReadReal(item, "pos", mPosition);
    const double maximum = ReadReal(item, "mmax", mMaximum);
    const double minimum = ReadReal(item, "mmin", mMinimum);
    SetRange(minimum, maximum, position, page, false);
}
