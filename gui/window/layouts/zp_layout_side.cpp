/*
 * Stacks controls in a column or a row. ZpLayoutSide cuts a strip as thick as its largest visible
 * control off one edge and returns the remainder, while ZpLayoutClient uses up the whole
 * rectangle. Both first run a Collect method that sums fixed lengths and ratios, then pass the
 * sums to a Place method to position controls or to a Need method to find the length required. The
 * sums must come from the same controls in the same state. Collecting also sets the current size
 * of plastic controls, so measuring is not free of side effects.
 */
#include "gui/window/layouts/zp_layout_side.h"

#include "core/zp_exception.h"
#include "gui/window/zp_style.h"
#include "io/zp_xml_item.h"

#include <algorithm>

namespace {

// free x ratio / ratioSum of what is left; a ratio sum of 0 or less shares nothing.
int32_t Share(int32_t free, int32_t ratio, int32_t ratioSum)
{
    if (ratioSum <= 0 || ratio <= 0)
        return 0;
    // The product of two int32 values may exceed 32 bits, so it is formed in 64.
    return static_cast<int32_t>(int64_t(free) * ratio / ratioSum);
}

// The free length at which a control with this ratio receives its extent: ratio 1 of 4 and extent
// 60 need 240. The ratio must be above 0. The cap leaves room for adding the fixed lengths
// afterwards.
int32_t Need(int32_t ratioSum, int32_t extent, int32_t ratio)
{
    return static_cast<int32_t>(std::min<int64_t>(int64_t(ratioSum) * extent / ratio, INT32_MAX / 2));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Stacking arithmetic

void ZpLayoutSideBase::LoadItemAttributes(ZpControl* control, ZpXmlItem& item)
{
    // The same field holds the packed spans when a control sits in a ZpLayoutGrid, so its meaning
    // depends on the layout that places the control.
    int32_t space = Space(*control);
    if (ZpReadLayoutAttribute(item, "space", space))
        control->SetLayoutSpace(static_cast<uint32_t>(space));
}

// Returns the number of visible controls, so that callers can tell a strip with nothing to show
// from one whose controls have no width.
int32_t ZpLayoutSideBase::MaxControlWidth(const SizeComputer& computer, int32_t& width) const
{
    width = 0;
    int32_t count = 0;
    for (ZpControl* c : mControls)
    {
        if (!c->IsVisible())
            continue;
        width = std::max(width, computer.GetWidth(*c));
        ++count;
    }
    return count;
}

int32_t ZpLayoutSideBase::MaxControlHeight(const SizeComputer& computer, int32_t& height) const
{
    height = 0;
    int32_t count = 0;
    for (ZpControl* c : mControls)
    {
        if (!c->IsVisible())
            continue;
        height = std::max(height, computer.GetHeight(*c));
        ++count;
    }
    return count;
}

// Sums a column of the given width. Plastic heights are kept apart from the fixed sum, split by
// whether the control has a ratio, because callers add them in differently.
ZpLayoutSideBase::Collected ZpLayoutSideBase::CollectColumn(int32_t width, const SizeComputer& computer)
{
    Collected r;
    int32_t s = GetSpacing();
    for (ZpControl* c : mControls)
    {
        if (!c->IsVisible())
            continue;
        ++r.count;
        int32_t ratio = std::max(0, c->GetLayoutRatioY());
        if (IsPlastic(*c))
        {
            int32_t h = PlasticHeight(*c, width - 2 * c->GetLayoutBorderX());
            // Stored now, before the controls are placed or measured, since the height follows
            // from the width less both borders.
            SetCurrentSize(*c, c->GetWidth(), h);
            (ratio != 0 ? r.plasticRatio : r.plasticFixed) += h;
            r.ratioSum += ratio;
        }
        else if (ratio != 0 && !c->IsCollapsed())
            r.ratioSum += ratio;
        else
            r.fixed += computer.GetHeight(*c);
        // Spacing is added after the last control too, and the users of the sum correct for it.
        // Heights 20 and 30 with spacing 5 give 60, not 55.
        r.fixed += s + Space(*c);
    }
    return r;
}

// The counterpart for a row of the given height, with widths in place of heights.
ZpLayoutSideBase::Collected ZpLayoutSideBase::CollectRow(int32_t height, const SizeComputer& computer)
{
    Collected r;
    int32_t s = GetSpacing();
    for (ZpControl* c : mControls)
    {
        if (!c->IsVisible())
            continue;
        ++r.count;
        int32_t ratio = std::max(0, c->GetLayoutRatioX());
        if (IsPlastic(*c))
        {
            int32_t w = PlasticWidth(*c, height - 2 * c->GetLayoutBorderY());
            SetCurrentSize(*c, w, c->GetHeight());
            (ratio != 0 ? r.plasticRatio : r.plasticFixed) += w;
            r.ratioSum += ratio;
        }
        else if (ratio != 0)
            r.ratioSum += ratio;
        else
            r.fixed += computer.GetWidth(*c);
        r.fixed += s + Space(*c);
    }
    return r;
}

void ZpLayoutSideBase::PlaceColumn(const ZpRect& rect, int32_t fixed, int32_t ratioSum)
{
    int32_t s = GetSpacing();
    // Adds back the one gap too many in the fixed sum: a height of 100 and a sum of 60 with
    // spacing 5 leave 45. If the fixed controls overflow the rectangle, ratio controls get 0
    // instead of a negative length.
    int32_t free = std::max(0, rect.bottom - rect.top + 1 - fixed + s);
    int32_t y = rect.top;
    for (ZpControl* c : mControls)
    {
        if (!c->IsVisible())
            continue;
        int32_t ratio = std::max(0, c->GetLayoutRatioY());
        int32_t m = 0;
        if (ratio != 0 && !c->IsCollapsed())
        {
            m = Share(free, ratio, ratioSum);
            // Both the free length and the ratio sum shrink with each share, so the last ratio
            // control takes up the rounding: 45 over two equal ratios gives 22 and 23.
            free -= m;
            ratioSum -= ratio;
        }
        else
            m = ShownHeight(*c);
        PlaceInLayoutRect(*c, ZpRect(rect.left, y, rect.right, y + m - 1));
        // The control's own extra space follows it in addition to the common spacing, just as
        // Collect summed it.
        y += m + Space(*c) + s;
    }
}

void ZpLayoutSideBase::PlaceRow(const ZpRect& rect, int32_t fixed, int32_t ratioSum)
{
    int32_t s = GetSpacing();
    int32_t free = std::max(0, rect.right - rect.left + 1 - fixed + s);
    int32_t x = rect.left;
    for (ZpControl* c : mControls)
    {
        if (!c->IsVisible())
            continue;
        int32_t ratio = std::max(0, c->GetLayoutRatioX());
        int32_t m = 0;
        // Only the ratio decides here, so a collapsed control with a ratio still takes its share
        // of a row.
        if (ratio == 0)
            m = ShownWidth(*c);
        else
        {
            m = Share(free, ratio, ratioSum);
            free -= m;
            ratioSum -= ratio;
        }
        PlaceInLayoutRect(*c, ZpRect(x, rect.top, x + m - 1, rect.bottom));
        x += m + Space(*c) + s;
    }
}

// Finds the height at which each ratio control gets at least its own height, by taking the largest
// single demand. The base carries one spacing too many, which is taken off at the end.
int32_t ZpLayoutSideBase::ColumnNeed(int32_t base, int32_t ratioSum, const SizeComputer& computer) const
{
    int32_t d = 0;
    if (ratioSum > 0)
    {
        for (ZpControl* c : mControls)
        {
            int32_t ratio = c->GetLayoutRatioY();
            // Plastic controls are left out; their heights count only if the caller has put them
            // into base.
            if (c->IsVisible() && ratio > 0 && !IsPlastic(*c) && !c->IsCollapsed())
                d = std::max(d, Need(ratioSum, computer.GetHeight(*c), ratio));
        }
    }
    return std::max(0, base + d - GetSpacing());
}

int32_t ZpLayoutSideBase::RowNeed(int32_t base, int32_t ratioSum, const SizeComputer& computer) const
{
    int32_t d = 0;
    if (ratioSum > 0)
    {
        for (ZpControl* c : mControls)
        {
            int32_t ratio = c->GetLayoutRatioX();
            if (c->IsVisible() && ratio > 0 && !IsPlastic(*c))
                d = std::max(d, Need(ratioSum, computer.GetWidth(*c), ratio));
        }
    }
    return std::max(0, base + d - GetSpacing());
}

// ---------------------------------------------------------------------------------------------
// Docking

ZpLayoutSide::ZpLayoutSide(ZpControl* owner, int32_t side)
    : ZpLayoutSideBase(owner)
    , mSide(side)
{
}

// Checked on use and not in the constructor. Arrange and Measure return early for an empty layout,
// so a wrong value shows up once there is a control.
void ZpLayoutSide::CheckSide() const
{
    if (mSide < kLeft || mSide > kBottom)
        ZpThrow("Invalid side-layout direction.");
}

// A control alone in its strip can be sized from the strip's full length, with no neighbours to
// share it with.
ZpControl* ZpLayoutSide::SinglePlastic() const
{
    if (mControls.size() != 1)
        return nullptr;
    ZpControl* c = mControls.front();
    return c->IsVisible() && IsPlastic(*c) ? c : nullptr;
}

ZpRect ZpLayoutSide::Arrange(ZpControl*, const ZpRect& rect)
{
    if (mControls.empty())
        return rect;
    CheckSide();
    bool vertical = mSide == kLeft || mSide == kRight;
    if (ZpControl* c = SinglePlastic())
    {
        int32_t w = 0;
        int32_t h = 0;
        // Both stored values are read so that the dimension not being computed is written back
        // unchanged.
        c->GetMinimalSizeStored(w, h);
        if (vertical)
            SetMinimalSize(*c, PlasticWidth(*c, rect.bottom - rect.top + 1), h);
        else
            SetMinimalSize(*c, w, PlasticHeight(*c, rect.right - rect.left + 1));
    }
    CurrentSizeComputer computer;
    int32_t s = GetSpacing();
    int32_t thick = 0;
    // Without a visible control or any thickness the strip takes no room, not even the spacing.
    if ((vertical ? MaxControlWidth(computer, thick) : MaxControlHeight(computer, thick)) == 0 || thick <= 0)
        return rect;
    ZpRect result = rect;
    if (vertical)
    {
        Collected c = CollectColumn(thick, computer);
        if (mSide == kLeft)
        {
            PlaceColumn(ZpRect(rect.left, rect.top, rect.left + thick - 1, rect.bottom), c.fixed, c.ratioSum);
            // With left 0, thickness 50 and spacing 4, the column covers 0 to 49 and the remainder
            // starts at 54.
            result.left = rect.left + thick + s;
        }
        else
        {
            PlaceColumn(ZpRect(rect.right - thick + 1, rect.top, rect.right, rect.bottom), c.fixed, c.ratioSum);
            result.right = rect.right - thick - s;
        }
    }
    else
    {
        Collected c = CollectRow(thick, computer);
        if (mSide == kTop)
        {
            PlaceRow(ZpRect(rect.left, rect.top, rect.right, rect.top + thick - 1), c.fixed, c.ratioSum);
            result.top = rect.top + thick + s;
        }
        else
        {
            PlaceRow(ZpRect(rect.left, rect.bottom - thick + 1, rect.right, rect.bottom), c.fixed, c.ratioSum);
            result.bottom = rect.bottom - thick - s;
        }
    }
    return result;
}

// Adds the strip to the measure across its edge and raises the other dimension to the length the
// stack needs.
void ZpLayoutSide::Measure(ZpControl*, ZpLayoutMeasure& m, const SizeComputer& computer)
{
    if (mControls.empty())
        return;
    CheckSide();
    int32_t s = GetSpacing();
    int32_t thick = 0;
    if (mSide == kLeft || mSide == kRight)
    {
        if (MaxControlWidth(computer, thick) == 0 || thick <= 0)
            return;
        Collected c = CollectColumn(thick, computer);
        int32_t need = ColumnNeed(c.fixed + c.plasticFixed, c.ratioSum, computer);
        m.sideWidth += s + thick;
        // What remains is the width still required beside the strip. From 52, spacing 4 and
        // thickness 50 leave -2, so 2 goes into the space on that side and the width becomes 0.
        m.width -= s + thick;
        (mSide == kLeft ? m.spaceLeft : m.spaceRight) = std::max(0, std::min(s, -m.width));
        m.spaceTop = m.spaceBottom = 0;
        m.width = std::max(0, m.width);
        // Strips on the left and right lie side by side, so the tallest need counts and not the
        // sum.
        m.height = std::max(m.height, need);
    }
    else
    {
        if (MaxControlHeight(computer, thick) == 0 || thick <= 0)
            return;
        Collected c = CollectRow(thick, computer);
        int32_t need = RowNeed(c.fixed + c.plasticFixed, c.ratioSum, computer);
        m.sideHeight += s + thick;
        m.height -= s + thick;
        (mSide == kTop ? m.spaceTop : m.spaceBottom) = std::max(0, std::min(s, -m.height));
        m.spaceLeft = m.spaceRight = 0;
        m.height = std::max(0, m.height);
        m.width = std::max(m.width, need);
    }
}

// Refreshes the stored minimal size of a lone plastic control from the owner's minimal client area
// before Measure reads minimal sizes. Without an owner the stored size is used as it is.
void ZpLayoutSide::MeasureMinimal(ZpControl* owner, ZpLayoutMeasure& measure)
{
    if (ZpControl* c = SinglePlastic(); c != nullptr && owner != nullptr)
    {
        int32_t w = 0;
        int32_t h = 0;
        c->GetMinimalSizeStored(w, h);
        ZpStyle& style = owner->GetStyle();
        // The side is not checked here; a value outside the four falls through to Measure, which
        // throws for it.
        if (mSide == kTop || mSide == kBottom)
            SetMinimalSize(*c, w, PlasticHeight(*c, style.ScaleX(owner->GetMinimalClientWidth())));
        else if (mSide == kLeft || mSide == kRight)
            SetMinimalSize(*c, PlasticWidth(*c, style.ScaleY(owner->GetMinimalClientHeight())), h);
    }
    Measure(owner, measure, MinimalSizeComputer());
}

// Reports only the direction along the strip, 2 for a column and 1 for a row, because ratios act
// in that direction alone. One matching control settles the answer.
int32_t ZpLayoutSide::GetPlasticity()
{
    bool vertical = mSide == kLeft || mSide == kRight;
    for (ZpControl* c : mControls)
    {
        if (!c->IsVisible())
            continue;
        if (vertical ? c->GetLayoutRatioY() > 0 && (c->GetPlasticity() & 2) != 0
                     : c->GetLayoutRatioX() > 0 && (c->GetPlasticity() & 1) != 0)
            return vertical ? 2 : 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Stacking

ZpLayoutClient::ZpLayoutClient(ZpControl* owner, int32_t direction)
    : ZpLayoutSideBase(owner)
    , mDirection(direction)
{
}

// Returns a default rectangle whether or not there are controls, so nothing is left over for a
// layout arranged after this one.
ZpRect ZpLayoutClient::Arrange(ZpControl*, const ZpRect& rect)
{
    if (mControls.empty())
        return ZpRect();
    CurrentSizeComputer computer;
    if (mDirection == kVertical)
    {
        // The column gets the full width of the rectangle, not that of the widest control, so
        // plastic heights are computed for the width they will really have.
        Collected c = CollectColumn(rect.right - rect.left + 1, computer);
        if (c.count > 0)
            PlaceColumn(rect, c.fixed + c.plasticFixed, c.ratioSum);
    }
    else
    {
        Collected c = CollectRow(rect.bottom - rect.top + 1, computer);
        if (c.count > 0)
            PlaceRow(rect, c.fixed + c.plasticFixed, c.ratioSum);
    }
    return ZpRect();
}

void ZpLayoutClient::Measure(ZpControl*, ZpLayoutMeasure& m, const SizeComputer& computer)
{
    if (mControls.empty())
        return;
    int32_t s = GetSpacing();
    int32_t thick = 0;
    if (mDirection == kVertical)
    {
        if (MaxControlWidth(computer, thick) > 0)
        {
            // No rectangle exists while measuring, so the widest visible control stands in for the
            // width.
            Collected c = CollectColumn(thick, computer);
            // Plastic heights with a ratio are added as well, since ColumnNeed passes over plastic
            // controls and would lose them.
            int32_t need = ColumnNeed(c.fixed + c.plasticRatio + c.plasticFixed, c.ratioSum, computer);
            m.sideWidth += s + thick;
            m.width = std::max(0, m.width - s - thick);
            m.height = std::max(m.height, need);
        }
    }
    else if (MaxControlHeight(computer, thick) > 0)
    {
        Collected c = CollectRow(thick, computer);
        int32_t need = RowNeed(c.fixed + c.plasticRatio + c.plasticFixed, c.ratioSum, computer);
        m.sideHeight += s + thick;
        m.height = std::max(0, m.height - s - thick);
        m.width = std::max(m.width, need);
    }
    // Cleared even when no control is visible; only a layout without controls leaves the measure
    // untouched.
    m.spaceLeft = m.spaceTop = m.spaceRight = m.spaceBottom = 0;
}

// Reports both directions whatever the stacking direction, and may combine them to 3, unlike
// ZpLayoutSide.
int32_t ZpLayoutClient::GetPlasticity()
{
    int32_t bits = 0;
    for (ZpControl* c : mControls)
    {
        if (!c->IsVisible())
            continue;
        int32_t p = c->GetPlasticity();
        if (c->GetLayoutRatioX() > 0 && (p & 1) != 0)
            bits |= 1;
        if (c->GetLayoutRatioY() > 0 && (p & 2) != 0)
            bits |= 2;
    }
    return bits;
}
