/*
 * Keeps the controls a layout places, measures and arranges them, and adds two simple layouts: one
 * overlays its controls, the other only takes margins off. The control list and each control's
 * placing link change together in AddControl and RemoveControl. Measure adds needs to shared
 * accumulators, with a SizeComputer deciding how large a control counts, while Arrange narrows a
 * rectangle and hands on the rest. Far edges of rectangles are inclusive, hence the many +1 and -1
 * terms.
 */
#include "gui/window/layouts/zp_layout.h"

#include "core/zp_exception.h"
#include "core/zp_string.h"
#include "gui/window/zp_control.h"
#include "gui/window/zp_style.h"
#include "gui/window/zp_windows.h"
#include "io/zp_xml_item.h"

#include <algorithm>

namespace {

// One axis of ZpAlignRect.
void AlignAxis(uint8_t bits, int32_t& start, int32_t& end, int32_t size)
{
    // Near is tested first, so it wins when both bits are set, and size is then ignored.
    if ((bits & 1) != 0)
        return;
    if ((bits & 2) != 0)
        start = end - size + 1;
    else
    {
        // The end is derived from the moved start, so an odd remainder falls on the far side: 10
        // to 20 with size 4 starts at 10 + 7 / 2 = 13 and ends at 16.
        start += (end - start + 1 - size) / 2;
        end = start + size - 1;
    }
}

} // namespace

ZpRect ZpAlignRect(uint8_t alignment, const ZpRect& rect, ZpSize size)
{
    ZpRect r = rect;
    AlignAxis(alignment & 3, r.left, r.right, size.width);
    AlignAxis((alignment >> 2) & 3, r.top, r.bottom, size.height);
    return r;
}

ZpRect ZpAlignContentBox(uint8_t alignment, const ZpRect& rect, int32_t w, int32_t h)
{
    // Cut to the rectangle first, as AlignAxis would let an oversized far or centred box stick
    // out.
    ZpSize size{std::min(w, static_cast<int32_t>(rect.GetWidth())),
                std::min(h, static_cast<int32_t>(rect.GetHeight()))};
    return ZpAlignRect(alignment, rect, size);
}

bool ZpReadLayoutAttribute(ZpXmlItem& item, const char* name, int32_t& value)
{
    ZpString key = ZpString::FromText(name);
    if (!item.HasAttribute(key))
        return false;
    value = std::clamp(ZpReadXmlInteger(item.GetFoundAttribute()), -kZpMaxLayoutExtent, kZpMaxLayoutExtent);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Size computers

int32_t ZpLayout::CurrentSizeComputer::GetWidth(const ZpControl& c) const
{
    int32_t w = 0;
    if (IsPlastic(c))
    {
        int32_t h = 0;
        c.GetMinimalSizeStored(w, h);
    }
    else
        w = ShownWidth(c);
    return w + 2 * c.GetLayoutBorderX();
}

int32_t ZpLayout::CurrentSizeComputer::GetHeight(const ZpControl& c) const
{
    int32_t h = 0;
    if (IsPlastic(c))
    {
        int32_t w = 0;
        c.GetMinimalSizeStored(w, h);
    }
    else
        h = ShownHeight(c);
    return h + 2 * c.GetLayoutBorderY();
}

int32_t ZpLayout::MinimalSizeComputer::GetWidth(const ZpControl& c) const
{
    int32_t w = 0;
    int32_t h = 0;
    c.GetMinimalSizeStored(w, h);
    // Without a ratio the shown width is a floor: stored 40, shown 100 and border 3 give 106, but
    // 46 once the ratio is nonzero or the control is plastic.
    if (c.GetLayoutRatioX() == 0 && !IsPlastic(c))
        w = std::max(w, ShownWidth(c));
    return w + 2 * c.GetLayoutBorderX();
}

int32_t ZpLayout::MinimalSizeComputer::GetHeight(const ZpControl& c) const
{
    int32_t w = 0;
    int32_t h = 0;
    // A collapsed control still counts its border, so a border of 3 leaves 6. Inside this branch
    // GetHeight can stand in for ShownHeight, as the collapsed case is gone.
    if (!c.IsCollapsed())
    {
        c.GetMinimalSizeStored(w, h);
        if (c.GetLayoutRatioY() == 0 && !IsPlastic(c))
            h = std::max(h, c.GetHeight());
    }
    return h + 2 * c.GetLayoutBorderY();
}

// ---------------------------------------------------------------------------------------------
// Base

ZpLayout::ZpLayout(ZpControl* owner)
    : mOwner(owner)
{
    // A null owner leaves the layout in no list, so its creator has to delete it, as the corner
    // layout does with its edges.
    if (owner != nullptr)
        owner->mLayouts.Add(this);
}

ZpLayout::~ZpLayout()
{
    // The call is qualified because derived parts are already destroyed here, so no override can
    // run.
    while (!mControls.empty())
        ZpLayout::RemoveControl(mControls.back());
    if (mOwner != nullptr)
    {
        int32_t index = mOwner->mLayouts.IndexOf(this);
        if (index >= 0)
            mOwner->mLayouts.RemoveAt(index, true);
    }
}

bool ZpLayout::Holds(const ZpControl* control) const
{
    return std::find(mControls.begin(), mControls.end(), control) != mControls.end();
}

void ZpLayout::LoadFromXml(ZpXmlItem& item)
{
    // An absent attribute leaves the field as it was. A negative border, like the initial -1,
    // means no default for that axis.
    ZpReadLayoutAttribute(item, "layoutspace", mLayoutSpace);
    ZpReadLayoutAttribute(item, "deflayoutborderx", mDefaultBorderX);
    ZpReadLayoutAttribute(item, "deflayoutbordery", mDefaultBorderY);
}

void ZpLayout::LoadItemAttributes(ZpControl*, ZpXmlItem&)
{
}

void ZpLayout::AddControl(ZpControl* control)
{
    // One placing layout per control: a control listed twice would outlive one of its links.
    if (ZpLayout* previous = control->GetPlacingLayout(); previous != nullptr)
        previous->DetachControl(control);
    // Must follow the detach above, which clears this flag and the placing link. Adding a control
    // already held here takes the same path and moves it to the end.
    control->SetFlag(ZpControl::kLaidOut, true);
    // Each axis falls back separately: defaults of 4 and -1 turn a border of 2, 2 into 4, 2.
    if (mDefaultBorderX >= 0 || mDefaultBorderY >= 0)
        control->SetLayoutBorder(mDefaultBorderX >= 0 ? mDefaultBorderX : control->GetLayoutBorderX(),
                                 mDefaultBorderY >= 0 ? mDefaultBorderY : control->GetLayoutBorderY());
    control->SetPlacingLayout(this);
    mControls.push_back(control);
}

void ZpLayout::RemoveControl(ZpControl* control)
{
    auto it = std::find(mControls.begin(), mControls.end(), control);
    if (it == mControls.end())
        ZpThrow("Index out of range.");
    mControls.erase(it);
    if (control->GetPlacingLayout() == this)
        control->SetPlacingLayout(nullptr);
    control->SetFlag(ZpControl::kLaidOut, false);
}

void ZpLayout::AddControlDefault(ZpControl* control)
{
    AddControl(control);
    control->SetLayoutSpace(0);
}

void ZpLayout::DetachControl(ZpControl* control)
{
    // Goes through the virtual RemoveControl, so a layout with extra bookkeeping, such as corner
    // slots, drops its reference too.
    RemoveControl(control);
}

ZpRect ZpLayout::Arrange(ZpControl*, const ZpRect& rect)
{
    return rect;
}

void ZpLayout::Measure(ZpControl*, ZpLayoutMeasure&, const SizeComputer&)
{
}

void ZpLayout::MeasureMinimal(ZpControl* owner, ZpLayoutMeasure& measure)
{
    Measure(owner, measure, MinimalSizeComputer());
}

void ZpLayout::MeasureCurrent(ZpControl* owner, ZpLayoutMeasure& measure)
{
    Measure(owner, measure, CurrentSizeComputer());
}

int32_t ZpLayout::GetPlasticity()
{
    return 0;
}

ZpStyle& ZpLayout::GetCurrentStyle()
{
    if (ZpWindows* windows = ZpGetWindows(); windows != nullptr && windows->GetStyle() != nullptr)
        return *windows->GetStyle();
    return ZpGetFallbackStyle();
}

int32_t ZpLayout::GetSpacing() const
{
    if (mControls.empty())
        return 0;
    return mControls.front()->GetStyle().GetMetric(ZpStyle::kMetricLayoutSpace) + mLayoutSpace;
}

int32_t ZpLayout::PlasticHeight(ZpControl& control, int32_t width)
{
    // The first argument picks the extent to compute: 0 for the height from a width, 1 for the
    // width from a height.
    return control.ComputePlasticOuterSize(0, width);
}

int32_t ZpLayout::PlasticWidth(ZpControl& control, int32_t height)
{
    return control.ComputePlasticOuterSize(1, height);
}

bool ZpLayout::IsPlastic(const ZpControl& control)
{
    return control.HasFlag(ZpControl::kPlastic);
}

int32_t ZpLayout::ShownWidth(const ZpControl& control)
{
    return control.GetShownSize().width;
}

int32_t ZpLayout::ShownHeight(const ZpControl& control)
{
    return control.GetShownSize().height;
}

void ZpLayout::SetCurrentSize(ZpControl& control, int32_t width, int32_t height)
{
    control.mWidth = width;
    control.mHeight = height;
}

void ZpLayout::SetMinimalSize(ZpControl& control, int32_t width, int32_t height)
{
    control.SetMinimalSizeStored(width, height);
}

void ZpLayout::PlaceInLayoutRect(ZpControl& control, const ZpRect& cell)
{
    ZpControl* owner = control.GetParent();
    if (owner != nullptr)
        owner->PlaceInCell(&control, cell);
}

// ---------------------------------------------------------------------------------------------
// Switch

ZpRect ZpLayoutSwitch::Arrange(ZpControl*, const ZpRect& rect)
{
    ZpControl* shown = nullptr;
    for (ZpControl* c : mControls)
    {
        if (c->IsVisible())
        {
            shown = c;
            break;
        }
    }
    if (shown == nullptr)
        return rect;
    int32_t s = GetSpacing();
    ZpRect cell = rect;
    ZpRect result = rect;
    if (shown->GetLayoutRatioX() == 0)
    {
        // A direction without ratio takes only the shown extent: left 0, right 99 and width 30 end
        // the cell at 29. The min keeps a larger control from passing the far edge.
        int32_t edge = rect.left + ShownWidth(*shown) - 1;
        cell.right = std::min(rect.right, edge);
        result.left = std::min(rect.right, edge + s);
    }
    if (shown->GetLayoutRatioY() == 0)
    {
        int32_t edge = rect.top + ShownHeight(*shown) - 1;
        cell.bottom = std::min(rect.bottom, edge);
        result.top = std::min(rect.bottom, edge + s);
    }
    // A control stretching both ways uses up everything, so an empty rectangle is passed on. With
    // one positive ratio the remainder is cut in the other direction alone.
    if (shown->GetLayoutRatioX() > 0 && shown->GetLayoutRatioY() > 0)
        result = ZpRect();
    PlaceInLayoutRect(*shown, cell);
    return result;
}

void ZpLayoutSwitch::Measure(ZpControl*, ZpLayoutMeasure& m, const SizeComputer& computer)
{
    int32_t h = 0;
    // Visibility is not tested, so hidden controls count too. Heights go first because a plastic
    // width is computed from the largest height.
    for (ZpControl* c : mControls)
        h = std::max(h, computer.GetHeight(*c));
    int32_t w = 0;
    for (ZpControl* c : mControls)
        w = std::max(w, IsPlastic(*c) ? PlasticWidth(*c, h) : computer.GetWidth(*c));
    // The controls share one area, hence a maximum and not a sum: a remaining 80 with a need of
    // 120 becomes 120.
    m.width = std::max(m.width, w);
    m.height = std::max(m.height, h);
    m.spaceLeft = m.spaceTop = m.spaceRight = m.spaceBottom = 0;
}

int32_t ZpLayoutSwitch::GetPlasticity()
{
    int32_t bits = 0;
    for (ZpControl* c : mControls)
        bits |= c->GetPlasticity();
    return bits;
}

// ---------------------------------------------------------------------------------------------
// Occupy border

ZpLayoutOccupyBorder::ZpLayoutOccupyBorder(ZpControl* owner, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    : ZpLayout(owner)
    , mX1(x1)
    , mY1(y1)
    , mX2(x2)
    , mY2(y2)
{
}

void ZpLayoutOccupyBorder::LoadFromXml(ZpXmlItem& item)
{
    ZpLayout::LoadFromXml(item);
    ZpReadLayoutAttribute(item, "x1", mX1);
    ZpReadLayoutAttribute(item, "y1", mY1);
    ZpReadLayoutAttribute(item, "x2", mX2);
    ZpReadLayoutAttribute(item, "y2", mY2);
}

void ZpLayoutOccupyBorder::AddControlDefault(ZpControl*)
{
    ZpThrowFormat(0, "Service \"{0}\" is not implemented.", "add control to occupy-space layout");
}

ZpRect ZpLayoutOccupyBorder::Arrange(ZpControl*, const ZpRect& rect)
{
    int32_t left = rect.left + mX1;
    int32_t top = rect.top + mY1;
    // The far edge never falls before the near one: 0 to 99 with margins 10 and 20 leaves 10 to
    // 79, while 60 and 60 leave 60 to 60.
    return ZpRect(left, top, std::max(rect.right - mX2, left), std::max(rect.bottom - mY2, top));
}

void ZpLayoutOccupyBorder::Measure(ZpControl*, ZpLayoutMeasure& m, const SizeComputer&)
{
    // The remaining height stays as reduced: the margins count once.
    int32_t a = GetSpacing();
    // With spacing 0 and margins 10 and 20, a remaining 100 becomes 70 and the side grows by 30. A
    // remaining 20 stops at 0, yet the side still grows by 30.
    m.sideHeight += a + mY1 + mY2;
    m.height = std::max(0, m.height - (a + mY1 + mY2));
    m.sideWidth += mX1 + mX2 + a;
    m.width = std::max(0, m.width - (mX1 + mX2 + a));
    m.spaceLeft = m.spaceTop = m.spaceRight = m.spaceBottom = 0;
}
