#include "gui/controls/zp_scroll_bar.h"

#include "core/zp_lock.h"
#include "gui/controls/zp_control_helpers.h"
#include "gui/styles/zp_textured_style.h"
#include "io/zp_xml_item.h"

#include <algorithm>

namespace {

constexpr uint32_t kKeyPageUp = 33;
constexpr uint32_t kKeyPageDown = 34;
constexpr uint32_t kKeyEnd = 35;
constexpr uint32_t kKeyHome = 36;

bool IsScrollKey(uint32_t key)
{
    return (key >= kKeyPageUp && key <= kKeyHome) || (key >= kZpKeyLeft && key <= kZpKeyDown);
}

int32_t ReadInt(ZpXmlItem& item, const char* name, int32_t current)
{
    return item.HasAttribute(ZpString(name)) ? ZpReadXmlInteger(item.GetFoundAttribute()) : current;
}

// Positions are int32 but their sums may not be: the arithmetic runs in 64 bits and saturates.
int32_t Saturate(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

ZpScrollBar::ZpScrollBar(ZpControl* parent, const ZpString& name, int32_t orientation, int32_t minimum,
                         int32_t maximum, int32_t position, int32_t pageSize, int32_t increase)
    : ZpControl(parent, name)
{
    SetFlag(kTabStop, false);
    SetFlag(kHot, true);
    SetFlag(kUseParentHelp, true);
    SetOrientation(orientation);
    mMinimum = minimum;
    mMaximum = maximum;
    mPageSize = pageSize;
    mIncrease = increase;
    mDragOffset = -1;
    mDragging = 0;
    SetLayoutPlacement(0);
    SetPosition(position, false);
}

void ZpScrollBar::SetOrientation(int32_t orientation)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    if (orientation == 1)
    {
        SetControlType(int32_t(ZpControlType::kHscrollbar));
        SetLayoutRatio(100, 0);
    }
    else
    {
        SetControlType(int32_t(ZpControlType::kVscrollbar));
        SetLayoutRatio(0, 100);
    }
    ZpApplyTypeDefaultSize(*this);
}

void ZpScrollBar::SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t pageSize, bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mMinimum = minimum;
    mMaximum = maximum;
    const int64_t count = int64_t(maximum) - minimum + 1;
    mPageSize = count < 0 || pageSize < 0 ? 0 : int32_t(std::min<int64_t>(pageSize, count));
    const int64_t last = int64_t(maximum) - mPageSize + 1;
    mPosition = last < minimum ? minimum : Saturate(std::clamp<int64_t>(position, minimum, last));
    SetEnabled(int64_t(maximum) >= int64_t(minimum) + mPageSize);
    Invalidate();
    if (notify)
        PostNotify();
}

void ZpScrollBar::ResetRange(bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    SetRange(0, 100, 0, 100, notify);
    SetEnabled(false);
}

void ZpScrollBar::SetPosition(int32_t position, bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ChangePosition(position, notify);
}

void ZpScrollBar::ChangePosition(int32_t p, bool notify)
{
    int32_t next = p;
    if (p < mMinimum)
        next = mMinimum;
    else if (int64_t(p) + mPageSize - 1 > mMaximum)
        next = Saturate(int64_t(mMaximum) - mPageSize + 1);
    if (next == mPosition)
        return;
    mPosition = next;
    Invalidate();
    if (notify)
        PostNotify();
}

void ZpScrollBar::StepBack(bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ChangePosition(Saturate(int64_t(mPosition) - mIncrease), notify);
}

void ZpScrollBar::StepForward(bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ChangePosition(Saturate(int64_t(mPosition) + mIncrease), notify);
}

void ZpScrollBar::PageBack(bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ChangePosition(Saturate(int64_t(mPosition) - mPageSize), notify);
}

void ZpScrollBar::PageForward(bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ChangePosition(Saturate(int64_t(mPosition) + mPageSize), notify);
}

void ZpScrollBar::MoveToStart(bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ChangePosition(mMinimum, notify);
}

void ZpScrollBar::MoveToEnd(bool notify)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    ChangePosition(mMaximum, notify);
}

int32_t ZpScrollBar::GetLength() const
{
    const ZpSize size = GetShownSize();
    return IsVertical() ? size.height : size.width;
}

int32_t ZpScrollBar::AlongAxis(const ZpSystemEvent& event) const
{
    return IsVertical() ? event.y - GetOriginY() : event.x - GetOriginX();
}

void ZpScrollBar::UpdateThumb(int32_t a, int32_t m)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const double count = double(mMaximum) - mMinimum + 1.0;
    double s = 0.0, e = 1.0;
    if (count > 0.0)
    {
        s = std::clamp((double(mPosition) - mMinimum) / count, 0.0, 1.0);
        e = std::clamp((double(mPosition) + mPageSize - mMinimum) / count, 0.0, 1.0);
    }
    const double track = double(GetLength()) - 2.0 * a;
    s *= track;
    e *= track;
    if (m > e - s + 1.0)
    {
        const double g = m - (e - s + 1.0);
        s -= g / 2.0;
        e += g / 2.0;
        if (s < 0.0)
        {
            e -= s;
            s = 0.0;
        }
        if (e > track)
        {
            s -= e - track;
            e = track;
            s = std::max(s, 0.0);
        }
    }
    mThumbStart = Saturate(int64_t(a) + ZpRoundHalfUp(s));
    mThumbEnd = Saturate(int64_t(a) + ZpRoundHalfUp(e));
}

int32_t ZpScrollBar::HandleTrackInput(int32_t a, const ZpSystemEvent& event)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const int32_t length = GetLength();
    const int32_t b = std::clamp(AlongAxis(event), 0, std::max(length - 1, 0));
    bool paging = false;
    if (mDragOffset < 0 && mDragging == 0)
    {
        if (b < a)
        {
            ChangePosition(Saturate(int64_t(mPosition) - mIncrease), true);
            return 1;
        }
        if (b > length - a)
        {
            ChangePosition(Saturate(int64_t(mPosition) + mIncrease), true);
            return 1;
        }
        paging = b < mThumbStart || b > mThumbEnd;
    }
    if (!paging)
    {
        switch (event.type)
        {
        case ZpSystemEvent::kLeftDown:
        case ZpSystemEvent::kLeftDoubleClick:
            mDragOffset = b - mThumbStart;
            mDragging = 1;
            return 1;
        case ZpSystemEvent::kLeftUp:
            mDragOffset = -1;
            mDragging = 0;
            return 1;
        default:
            if (mDragOffset >= 0)
            {
                // A track without length (arrows covering the bar) has no position to drag to.
                const double track = double(length) - 2.0 * a;
                if (track > 0.0)
                {
                    const double count = double(mMaximum) - mMinimum + 1.0;
                    const double offset = count * (double(b) - mDragOffset - a) / track;
                    ChangePosition(Saturate(int64_t(mMinimum) + ZpTruncToInt32(offset)), true);
                }
                return 1;
            }
            break;
        }
    }
    mDragOffset = -1;
    mDragging = 0;
    if (b < mThumbStart)
        ChangePosition(Saturate(int64_t(mPosition) - mPageSize), true);
    else
        ChangePosition(Saturate(int64_t(mPosition) + mPageSize), true);
    return 1;
}

int32_t ZpScrollBar::GetPartCursor(int32_t a, int32_t x, int32_t y)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (mDragging != 0)
        return int32_t(ZpStdCursor::kMove);
    const int32_t c = IsVertical() ? y : x;
    if (c < a || c > GetLength() - a)
        return int32_t(ZpStdCursor::kLink);
    if (c < mThumbStart || c > mThumbEnd)
        return int32_t(ZpStdCursor::kArrow);
    return int32_t(ZpStdCursor::kMove);
}

void ZpScrollBar::GetStyleMetrics(int32_t& arrowLength, int32_t& minimalThumb)
{
    arrowLength = minimalThumb = 0;
    if (ZpTexturedStyle* style = ZpGetTexturedStyle(*this))
    {
        const ZpTexturedStyle::ScrollBarElement& element = IsVertical() ? style->vScrollBar : style->hScrollBar;
        arrowLength = element.arrowSize;
        minimalThumb = element.locatorSize;
    }
}

void ZpScrollBar::LoadFromXml(ZpXmlItem& item)
{
    ZpControl::LoadFromXml(item);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    SetOrientation(item.HasAttribute(ZpString("vertical")) && ZpReadXmlInteger(item.GetFoundAttribute()) == 0 ? 1 : 0);
    mMinimum = ReadInt(item, "mmin", mMinimum);
    mMaximum = ReadInt(item, "mmax", mMaximum);
    mPageSize = ReadInt(item, "pagesize", mPageSize);
    mIncrease = ReadInt(item, "increase", mIncrease);
    mPosition = ReadInt(item, "position", mPosition);
}

int32_t ZpScrollBar::OnEvent(const ZpSystemEvent& event)
{
    switch (event.type)
    {
    case ZpSystemEvent::kLeftDown:
    case ZpSystemEvent::kLeftUp:
    {
        int32_t a = 0, m = 0;
        GetStyleMetrics(a, m);
        return HandleTrackInput(a, event);
    }
    case ZpSystemEvent::kMouseMove:
        if (HasFlag(kLeftPressed))
        {
            int32_t a = 0, m = 0;
            GetStyleMetrics(a, m);
            return HandleTrackInput(a, event);
        }
        break;
    case ZpSystemEvent::kMouseWheel:
    {
        ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
        const int32_t n = ZpRoundHalfUp(event.wheelDelta / 120.0 * mIncrease);
        ChangePosition(Saturate(IsVertical() ? int64_t(mPosition) - n : int64_t(mPosition) + n), true);
        return 1;
    }
    case ZpSystemEvent::kKeyDown:
        switch (event.keyCode)
        {
        case kKeyPageUp: PageBack(true); return 1;
        case kKeyPageDown: PageForward(true); return 1;
        case kKeyHome: MoveToStart(true); return 1;
        case kKeyEnd: MoveToEnd(true); return 1;
        case kZpKeyUp:
        case kZpKeyRight: StepBack(true); return 1;
        case kZpKeyDown:
        case kZpKeyLeft: StepForward(true); return 1;
        default: break;
        }
        break;
    case ZpSystemEvent::kKeyUp:
        if (IsScrollKey(event.keyCode))
            return 1;
        break;
    default:
        break;
    }
    return ZpControl::OnEvent(event);
}

int32_t ZpScrollBar::GetCursor(int32_t x, int32_t y)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    int32_t a = 0, m = 0;
    GetStyleMetrics(a, m);
    return GetPartCursor(a, x, y);
}

void ZpScrollBar::DrawContent(ZpDrawer& drawer)
{
    ZpTexturedStyle* style = ZpGetTexturedStyle(*this);
    if (style == nullptr)
        return;
    int32_t a = 0, m = 0;
    GetStyleMetrics(a, m);
    UpdateThumb(a, m);
    const ZpSize size = GetShownSize();
    const ZpTexturedStyle::ScrollBarElement& element = IsVertical() ? style->vScrollBar : style->hScrollBar;
    const ZpRect thumb = IsVertical() ? ZpRect(0, mThumbStart, size.width - 1, mThumbEnd)
                                      : ZpRect(mThumbStart, 0, mThumbEnd, size.height - 1);
    element.locator.Draw(drawer, thumb, GetVisualState());
}

bool ZpScrollBar::SaveState(ZpXmlItem& item)
{
    const bool result = ZpControl::SaveState(item);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    item.SetAttributeInt(ZpString("mmin"), mMinimum);
    item.SetAttributeInt(ZpString("mmax"), mMaximum);
    item.SetAttributeInt(ZpString("pos"), mPosition);
    item.SetAttributeInt(ZpString("pagesize"), mPageSize);
    return result;
}

void ZpScrollBar::LoadState(ZpXmlItem& item)
{
    ZpControl::LoadState(item);
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    const int32_t page = ReadInt(item, "pagesize", mPageSize);
    const int32_t position = ReadInt(item, "pos", mPosition);
    const int32_t maximum = ReadInt(item, "mmax", mMaximum);
    const int32_t minimum = ReadInt(item, "mmin", mMinimum);
    SetRange(minimum, maximum, position, page, false);
}
