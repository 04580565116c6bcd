/*
 * Frames a client area with four corner controls and four edge strips, each strip being a layout
 * of its own. Corner controls sit both in the inherited list and in a slot array, and the two must
 * agree; edge controls belong to the edge layouts alone. Arrange and Measure both start from
 * MeasureStrips, which settles the thickness of each side from edges and corners together.
 */
#include "gui/window/layouts/zp_layout_corner.h"

#include "core/zp_exception.h"
#include "gui/window/zp_style.h"
#include "io/zp_xml_item.h"

#include <algorithm>

ZpLayoutCorner::ZpLayoutCorner(ZpControl* owner)
    : ZpLayout(owner)
{
    // A null owner keeps the edges out of the owner's list, so they are arranged only from here
    // and the destructor has to delete them.
    mEdges[ZpLayoutSide::kLeft] = new ZpLayoutVertical(nullptr);
    mEdges[ZpLayoutSide::kTop] = new ZpLayoutHorizontal(nullptr);
    mEdges[ZpLayoutSide::kRight] = new ZpLayoutVertical(nullptr);
    mEdges[ZpLayoutSide::kBottom] = new ZpLayoutHorizontal(nullptr);
}

ZpLayoutCorner::~ZpLayoutCorner()
{
    for (ZpLayoutClient*& edge : mEdges)
    {
        delete edge;
        edge = nullptr;
    }
}

void ZpLayoutCorner::LoadItemAttributes(ZpControl* control, ZpXmlItem& item)
{
    static const char* const kTargets[] = {"corner0", "corner1", "corner2", "corner3",
                                           "left",    "top",     "right",   "bottom"};
    ZpString target = item.GetRequiredAttribute(ZpString::FromText("target"));
    for (int32_t i = 0; i < 8; ++i)
    {
        if (target.CompareNoCase(ZpString::FromText(kTargets[i])) != 0)
            continue;
        if (i < 4)
            SetCorner(i, control);
        else
        {
            // Indexes 4 to 7 map to edges 0 to 3, so "top" at 5 reaches edge 1; kTargets has to
            // keep the order of the ZpLayoutSide values.
            ZpLayoutClient& edge = *mEdges[i - 4];
            edge.AddControlDefault(control);
            edge.LoadItemAttributes(control, item);
        }
        return;
    }
    ZpThrow("Invalid target for corner layout.");
}

// Places nothing, since the position depends on the target attribute; LoadItemAttributes does the
// adding.
void ZpLayoutCorner::AddControlDefault(ZpControl*)
{
}

void ZpLayoutCorner::SetCorner(int32_t corner, ZpControl* control)
{
    // The slot is written last: AddControl detaches a control that already sits in another corner
    // here, and that removal clears any slot naming it. The index must be 0 to 3, as it is not
    // checked.
    if (mCorners[corner] != nullptr)
        RemoveControl(mCorners[corner]);
    AddControl(control);
    control->SetLayoutPlacement(0);
    mCorners[corner] = control;
}

void ZpLayoutCorner::RemoveControl(ZpControl* control)
{
    ZpLayout::RemoveControl(control);
    for (ZpControl*& c : mCorners)
    {
        if (c == control)
            c = nullptr;
    }
}

ZpLayoutCorner::Strips ZpLayoutCorner::MeasureStrips()
{
    ZpLayoutMeasure m[4];
    for (int32_t i = 0; i < 4; ++i)
        mEdges[i]->MeasureMinimal(GetOwner(), m[i]);
    Strips s{m[ZpLayoutSide::kLeft].sideWidth,
             m[ZpLayoutSide::kRight].sideWidth,
             m[ZpLayoutSide::kTop].sideHeight,
             m[ZpLayoutSide::kBottom].sideHeight,
             std::max(m[ZpLayoutSide::kLeft].height, m[ZpLayoutSide::kRight].height),
             std::max(m[ZpLayoutSide::kTop].width, m[ZpLayoutSide::kBottom].width)};
    auto minimal = [this](int32_t corner, bool width) {
        ZpControl* c = mCorners[corner];
        if (c == nullptr)
            return 0;
        int32_t w = 0;
        int32_t h = 0;
        c->GetMinimalSizeStored(w, h);
        return width ? w : h;
    };
    // A corner can thicken both strips it touches: with a left strip of 20 and a top strip of 30,
    // a 32 by 24 top-left control makes left 32 and leaves top at 30.
    s.left = std::max({s.left, minimal(kTopLeft, true), minimal(kBottomLeft, true)});
    s.right = std::max({s.right, minimal(kTopRight, true), minimal(kBottomRight, true)});
    s.top = std::max({s.top, minimal(kTopLeft, false), minimal(kTopRight, false)});
    s.bottom = std::max({s.bottom, minimal(kBottomLeft, false), minimal(kBottomRight, false)});
    return s;
}

ZpRect ZpLayoutCorner::Arrange(ZpControl* owner, const ZpRect& r)
{
    // GetSpacing would return 0 with no corner filled, even when edge strips need gaps, so the
    // metric comes from the current style.
    int32_t s = GetCurrentStyle().GetMetric(ZpStyle::kMetricLayoutSpace) + mLayoutSpace;
    Strips st = MeasureStrips();
    // An edge strip gives up spacing only next to a filled corner.
    auto has = [this, s](int32_t corner) { return mCorners[corner] != nullptr ? s : 0; };
    const ZpRect cells[4] = {
        ZpRect(r.left, r.top, r.left + st.left - 1, r.top + st.top - 1),
        ZpRect(r.right - st.right + 1, r.top, r.right, r.top + st.top - 1),
        ZpRect(r.left, r.bottom - st.bottom + 1, r.left + st.left - 1, r.bottom),
        ZpRect(r.right - st.right + 1, r.bottom - st.bottom + 1, r.right, r.bottom),
    };
    for (int32_t i = 0; i < 4; ++i)
    {
        if (mCorners[i] != nullptr)
            PlaceInLayoutRect(*mCorners[i], cells[i]);
    }
    mEdges[ZpLayoutSide::kLeft]->Arrange(owner, ZpRect(r.left, r.top + st.top + has(kTopLeft), r.left + st.left - 1,
                                                       r.bottom - st.bottom - has(kBottomLeft)));
    mEdges[ZpLayoutSide::kTop]->Arrange(owner, ZpRect(r.left + st.left + has(kTopLeft), r.top,
                                                      r.right - st.right - has(kTopRight), r.top + st.top - 1));
    mEdges[ZpLayoutSide::kRight]->Arrange(owner, ZpRect(r.right - st.right + 1, r.top + st.top + has(kTopRight),
                                                        r.right, r.bottom - st.bottom - has(kBottomRight)));
    mEdges[ZpLayoutSide::kBottom]->Arrange(owner, ZpRect(r.left + st.left + has(kBottomLeft), r.bottom - st.bottom + 1,
                                                         r.right - st.right - has(kBottomRight), r.bottom));
    // A side of no thickness costs no spacing: 0 to 199 with left 30, right 0 and spacing 4 leaves
    // 34 to 199.
    return ZpRect(r.left + st.left + (st.left > 0 ? s : 0), r.top + st.top + (st.top > 0 ? s : 0),
                  r.right - st.right - (st.right > 0 ? s : 0), r.bottom - st.bottom - (st.bottom > 0 ? s : 0));
}

void ZpLayoutCorner::Measure(ZpControl*, ZpLayoutMeasure& m, const SizeComputer&)
{
    Strips st = MeasureStrips();
    int32_t s = GetSpacing();
    auto n = [this](int32_t a, int32_t b) {
        return (mCorners[a] != nullptr ? 1 : 0) + (mCorners[b] != nullptr ? 1 : 0);
    };
    int32_t w = st.left + st.right + s * std::max(n(kTopRight, kBottomRight), n(kTopLeft, kBottomLeft));
    int32_t h = st.top + st.bottom + s * std::max(n(kBottomLeft, kBottomRight), n(kTopLeft, kTopRight));
    m.sideWidth += w;
    m.sideHeight += h;
    // The strips' share comes off the remaining size, but rowNeed stays as a floor: 100 less a w
    // of 58 is 42, and a rowNeed of 60 lifts it to 60.
    m.width = std::max(std::max(0, m.width - w), st.rowNeed);
    m.height = std::max(std::max(0, m.height - h), st.columnNeed);
    m.spaceLeft = m.spaceTop = m.spaceRight = m.spaceBottom = 0;
}

int32_t ZpLayoutCorner::GetPlasticity()
{
    int32_t bits = 0;
    // Corner controls have no say here; only the edge layouts report a use for extra room.
    for (ZpLayoutClient* edge : mEdges)
        bits |= edge->GetPlasticity();
    return bits;
}
