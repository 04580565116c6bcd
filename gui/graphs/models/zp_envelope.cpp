/*
 * Keeps the control points of an editable curve ordered and inside its ranges, edits them and
 * moves them to and from XML. Loading reads the envelope's flags, then the points, then calls
 * Normalize, which clamps the values, sorts only when needed and pushes coinciding points apart.
 * Each point's flag byte steers these steps: lock bits stop a move, the side lock ties both
 * smoothing shares together, the selection bit feeds DeleteSelected. The point list is public and
 * AddPoint ignores order, so code that changes positions has to restore it before FindSegment or
 * the smoothing methods run.
 */
#include "gui/graphs/models/zp_envelope.h"

#include "core/zp_formatter.h"
#include "gui/graphs/models/zp_curve_xml_internal.h"
#include "gui/graphs/models/zp_envelope_computer.h"
#include "io/zp_xml_serializer.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

// Indexed by point type, and also the text stored in the Type attribute: after a rename, files
// with the old name load as index 0. The order has to match ZpEnvelopePointType.
const char* const kTypeNames[kZpEnvelopePointTypeCount] = {"Mode 1",   "Mode 2",   "Mode 3", "Free 1",
                                                           "Smooth 1", "Smooth 2", "Stairs", "Pulses"};
// Sums of the kZpEnvelopeType bits: 6 is curvature c plus smooth, 3 is cx and c, 4 is smooth
// alone, 2 is c alone.
const uint32_t kTypeFlags[kZpEnvelopePointTypeCount] = {6, 6, 6, 3, 4, 4, 2, 2};
const char* const kTypeDescriptions[kZpEnvelopePointTypeCount] = {
    "Fastest, minimal curvature freedom.",
    "Fast, average curvature freedom.",
    "Very slow, very high curvature freedom.",
    "Normal speed, curvature adjustable in both axes.",
    "Fast, no curvature, provides smooth connection between neighboring segments.",
    "Fast, no curvature, provides smooth connection between neighboring segments.",
    "Stairs-like image, curvature controls number of stairs.",
    "Pulses, curvature controls number of pulses.",
};

const char* const kSmoothingNames[kZpEnvelopeSmoothingTypeCount] = {"Mode 1", "Mode 2"};
const char* const kSmoothingDescriptions[kZpEnvelopeSmoothingTypeCount] = {
    "Slower, but usually gives less unnecessary curving.", "Faster, but can give unnecessary curving."};

// Index of the name among the names (case-insensitive), 0 when empty or matching none.
int32_t FindName(const ZpString& text, const char* const* names, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (text.CompareNoCase(ZpString(names[i])) == 0)
            return i;
    return 0;
}

int64_t RoundHalfUp(double v)
{
    // Halves go up, not away from zero: 2.5 gives 3 and -2.5 gives -2.
    return static_cast<int64_t>(std::floor(v + 0.5));
}

// Point order of the sort: true when the earlier point a must go after b.
bool GoesAfter(const ZpEnvelopePoint& a, const ZpEnvelopePoint& b)
{
    const double d = a.x - b.x;
    if (d < -1e-50)
        return false;
    if (d > 1e-50)
        return true;
    // Fully locked points (the list's end points) go last among equal positions. Two of them keep
    // their order, so a pass over them swaps nothing and the sort ends.
    constexpr uint8_t both = kZpPointLockX | kZpPointLockY;
    return (a.flags & both) == both && (b.flags & both) != both;
}

double Finite(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

} // namespace

const char* ZpEnvelopePointTypeName(int32_t type)
{
    return type >= 0 && type < kZpEnvelopePointTypeCount ? kTypeNames[type] : nullptr;
}

uint32_t ZpEnvelopePointTypeFlags(int32_t type)
{
    return type >= 0 && type < kZpEnvelopePointTypeCount ? kTypeFlags[type] : 0;
}

const char* ZpEnvelopePointTypeDescription(int32_t type)
{
    return type >= 0 && type < kZpEnvelopePointTypeCount ? kTypeDescriptions[type] : nullptr;
}

const char* ZpEnvelopeSmoothingTypeName(int32_t type)
{
    return type >= 0 && type < kZpEnvelopeSmoothingTypeCount ? kSmoothingNames[type] : nullptr;
}

const char* ZpEnvelopeSmoothingTypeDescription(int32_t type)
{
    return type >= 0 && type < kZpEnvelopeSmoothingTypeCount ? kSmoothingDescriptions[type] : nullptr;
}

int32_t ZpEnvelopeStepCount(double c)
{
    // The square drops the sign of c: both 0.3 and -0.3 give 5.76 and so 6 steps, and 1 gives 64.
    const double v = 64.0 * c * c;
    // The negated test also catches NaN, which fails the inner test too and gives 1. Huge values
    // stop at 1e9 because casting a double beyond the int32_t range is undefined.
    if (!(v < 1e9))
        return v >= 1e9 ? 1000000000 : 1;
    const double f = std::floor(v);
    const int32_t n = static_cast<int32_t>(v - f >= 0.5 ? f + 1.0 : f);
    return n > 1 ? n : 1;
}

// ----------------------------------------------------------------------------------------- point

bool ZpEnvelopePoint::IsLinear() const
{
    // Only the values the type uses count: a Mode 2 point with a leftover cx can still be linear.
    // Smooth 1, Smooth 2 and unknown types use neither value and return true. The negated
    // comparisons make a used NaN count as not linear.
    const uint32_t f = ZpEnvelopePointTypeFlags(Type);
    if ((f & kZpEnvelopeTypeUsesCX) != 0 && !(std::abs(cx) < 1e-20))
        return false;
    if ((f & kZpEnvelopeTypeUsesC) != 0 && !(std::abs(c) < 1e-20))
        return false;
    return true;
}

ZpString ZpEnvelopePoint::GetCurvatureText() const
{
    switch (Type)
    {
    case kZpEnvelopeMode1:
    case kZpEnvelopeMode2:
    case kZpEnvelopeMode3:
        return ZpFormatter("{0}%").AddInteger(RoundHalfUp(c * 100.0)).GetText();
    case kZpEnvelopeFree1:
        return ZpFormatter("{0}% x {1}%")
            .AddInteger(RoundHalfUp(cx * 100.0))
            .AddInteger(RoundHalfUp(c * 100.0))
            .GetText();
    case kZpEnvelopeStairs:
    case kZpEnvelopePulses:
    {
        const int32_t n = ZpEnvelopeStepCount(c);
        const bool stairs = Type == kZpEnvelopeStairs;
        if (n < 2)
            return ZpString(stairs ? "1 stair" : "1 pulse");
        return ZpString::FromInteger(n) + ZpString(stairs ? " stairs" : " pulses");
    }
    // The smooth types use no curvature value, so there is nothing to show for them.
    default:
        return ZpString();
    }
}

void ZpEnvelopePoint::Serialize(ZpXmlSerializer& serializer)
{
    using namespace ZpCurveXml;
    ZpXmlItem* e = serializer.GetElement();
    if (serializer.IsStoring())
    {
        StoreDouble(e, "x", x);
        StoreDouble(e, "y", y);
        StoreDouble(e, "c", c);
        StoreDouble(e, "cx", cx);
        // An unknown type leaves no attribute behind, so the next load derives a type from c.
        if (const char* name = ZpEnvelopePointTypeName(Type))
            e->SetAttribute("Type", ZpString(name));
        else
            e->RemoveAttribute("Type");
        // Bypasses the helpers that drop zero: on loading, a missing Flags means the default 0x0C,
        // not 0.
        e->SetAttributeInt("Flags", flags);
        if (const char* name = ZpEnvelopeSmoothingTypeName(SmoothingType))
            e->SetAttribute("SmoothingType", ZpString(name));
        else
            e->RemoveAttribute("SmoothingType");
        StoreDouble(e, "SmoothX1", SmoothX1);
        // Under lock sides the second share is redundant: loading copies SmoothX1 and does not
        // look at this attribute.
        if ((flags & kZpPointLockSides) == 0)
            StoreDouble(e, "SmoothX2", SmoothX2);
        return;
    }
    x = LoadDouble(e, "x", 0.0);
    y = LoadDouble(e, "y", 0.0);
    c = Clamp(LoadDouble(e, "c", 0.0), -1.0, 1.0);
    cx = Clamp(LoadDouble(e, "cx", 0.0), -1.0, 1.0);
    // c must be loaded before this, as it decides when Type is missing: c = 0 gives Mode 2, c =
    // 0.2 gives Mode 3.
    if (e->HasAttribute("Type"))
        Type = FindName(e->GetFoundAttribute(), kTypeNames, kZpEnvelopePointTypeCount);
    else
        Type = std::abs(c) < 1e-50 ? kZpEnvelopeMode2 : kZpEnvelopeMode3;
    // Flags wins over fixed when both exist. The fixed value is merged into the defaults, so fixed
    // = 1 gives 0x01 | 0x0C = 0x0D, a point locked in X with both default bits.
    if (e->HasAttribute("Flags"))
        flags = static_cast<uint8_t>(e->GetFoundAttribute().ToInteger() & 0xFF);
    else if (e->HasAttribute("fixed"))
        flags = static_cast<uint8_t>((e->GetFoundAttribute().ToInteger() | kZpPointDefaultFlags) & 0xFF);
    else
        flags = kZpPointDefaultFlags;
    SmoothingType = e->HasAttribute("SmoothingType")
                        ? FindName(e->GetFoundAttribute(), kSmoothingNames, kZpEnvelopeSmoothingTypeCount)
                        : 0;
    SmoothX1 = Clamp(LoadDouble(e, "SmoothX1", 0.0), 0.0, 1.0);
    // Depends on the flags read above, so this has to stay after them.
    if ((flags & kZpPointLockSides) != 0)
        SmoothX2 = SmoothX1;
    else
        SmoothX2 = Clamp(LoadDouble(e, "SmoothX2", 0.0), 0.0, 1.0);
}

// -------------------------------------------------------------------------------------- envelope

ZpEnvelope::ZpEnvelope(const ZpEnvelope& other)
    : minx(other.minx)
    , maxx(other.maxx)
    , miny(other.miny)
    , maxy(other.maxy)
    , DrawingMode(other.DrawingMode)
    , SnapToGridX(other.SnapToGridX)
    , SnapToGridY(other.SnapToGridY)
{
    CopyPointsFrom(other);
}

ZpEnvelope& ZpEnvelope::operator=(const ZpEnvelope& other)
{
    if (this != &other)
    {
        CopyPointsFrom(other);
        minx = other.minx;
        maxx = other.maxx;
        miny = other.miny;
        maxy = other.maxy;
        DrawingMode = other.DrawingMode;
        SnapToGridX = other.SnapToGridX;
        SnapToGridY = other.SnapToGridY;
    }
    return *this;
}

void ZpEnvelope::Swap(ZpEnvelope& other) noexcept
{
    std::swap(points, other.points);
    std::swap(minx, other.minx);
    std::swap(maxx, other.maxx);
    std::swap(miny, other.miny);
    std::swap(maxy, other.maxy);
    std::swap(DrawingMode, other.DrawingMode);
    std::swap(SnapToGridX, other.SnapToGridX);
    std::swap(SnapToGridY, other.SnapToGridY);
}

void ZpEnvelope::CopyPointsFrom(const ZpEnvelope& other)
{
    // Clearing the list first would destroy the source if both were the same envelope.
    if (this == &other)
        return;
    points.Clear();
    for (const ZpEnvelopePoint* p : other.points)
        points.Add(new ZpEnvelopePoint(*p));
}

ZpEnvelopePoint& ZpEnvelope::AddPoint(double x, double y)
{
    // The list takes ownership. The point goes to the end whatever its x, and the returned
    // reference lasts only until the point is removed.
    ZpEnvelopePoint* p = new ZpEnvelopePoint(x, y);
    points.Add(p);
    return *p;
}

void ZpEnvelope::Reset(double firstLevel, double lastLevel)
{
    // Nothing is cleared: points already in the list stay ahead of these two. Only X is locked, so
    // Normalize keeps both at the range ends while their levels stay free to change.
    AddPoint(minx, firstLevel).flags |= kZpPointLockX;
    AddPoint(maxx, lastLevel).flags |= kZpPointLockX;
}

void ZpEnvelope::Normalize()
{
    const int32_t count = points.GetCount();
    // 1. Into the ranges; NaN (which no comparison places) to the range's low end.
    bool outOfOrder = false;
    // The first point is at least minx once clamped, so it cannot set outOfOrder by itself.
    double previous = minx;
    for (int32_t i = 0; i < count; ++i)
    {
        ZpEnvelopePoint& p = *points[i];
        // Infinities need no special case: the comparisons send them to maxx or minx. The low end
        // is applied last.
        double x = std::isnan(p.x) ? minx : (p.x < maxx ? p.x : maxx);
        p.x = x < minx ? minx : x;
        double y = std::isnan(p.y) ? miny : (p.y < maxy ? p.y : maxy);
        p.y = y < miny ? miny : y;
        p.c = ZpCurveXml::Clamp(Finite(p.c, 0.0), -1.0, 1.0);
        p.cx = ZpCurveXml::Clamp(Finite(p.cx, 0.0), -1.0, 1.0);
        p.SmoothX1 = ZpCurveXml::Clamp(Finite(p.SmoothX1, 0.0), 0.0, 1.0);
        p.SmoothX2 = ZpCurveXml::Clamp(Finite(p.SmoothX2, 0.0), 0.0, 1.0);
        if (p.x < previous)
            outOfOrder = true;
        previous = p.x;
    }
    // 2. Ordered first, so that the separation below sees the real neighbours.
    if (outOfOrder)
        Sort();
    // 3. Separation of the movable points from their neighbours: a forward pass moves each right of
    // its predecessor (removing it beyond maxx), a backward pass moves each left of its successor
    // (removing it when that leaves no room above its predecessor or minx).
    constexpr double kGap = 1e-10;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // The index advances only when the point stays, since a removal brings the next point to i.
    // Three movable points at 0.5 end up at 0.5, 0.5 + 1e-10 and 0.5 + 2e-10. A point already
    // right of its predecessor is not moved, however small the distance.
    for (int32_t i = 1; i < points.GetCount();)
    {
        ZpEnvelopePoint& p = *points[i];
        const double prev = points[i - 1]->x;
        if (!p.IsXFixed() && prev >= p.x)
        {
            // For large positions the gap vanishes in rounding: near 1e7 neighbouring doubles lie
            // about 1.9e-9 apart, so adding 1e-10 changes nothing and nextafter supplies the
            // smallest real step.
            p.x = prev + kGap > prev ? prev + kGap : std::nextafter(prev, kInf);
            if (p.x > maxx)
            {
                points.RemoveAt(i);
                continue;
            }
        }
        ++i;
    }
    // Needed because the forward pass looks only at predecessors: a movable point at 1 followed by
    // an X-locked one at 1 is still touching it, and here becomes 1 - 1e-10. Going downwards lets
    // each move carry on to the point before.
    for (int32_t i = points.GetCount() - 2; i >= 0; --i)
    {
        ZpEnvelopePoint& p = *points[i];
        const double next = points[i + 1]->x;
        if (p.IsXFixed() || p.x < next)
            continue;
        const double x = next - kGap < next ? next - kGap : std::nextafter(next, -kInf);
        // The new position must stay strictly above the predecessor, or the order made by Sort and
        // the forward pass would break. After a removal, the next lower point is compared with the
        // same successor.
        if (x < minx || (i > 0 && !(x > points[i - 1]->x)))
            points.RemoveAt(i);
        else
            p.x = x;
    }
}

void ZpEnvelope::Sort()
{
    const int32_t count = points.GetCount();
    if (count < 2)
        return;
    // A bubble sort that alternates direction: the forward pass carries a large x to the end, the
    // backward pass a small one to the front. Nearly ordered lists finish quickly: 3, 1, 2 becomes
    // 1, 2, 3 in the first pass and the second finds nothing to do.
    for (bool forward = true;; forward = !forward)
    {
        bool swapped = false;
        if (forward)
        {
            for (int32_t i = 1; i < count; ++i)
                if (GoesAfter(*points[i - 1], *points[i]))
                {
                    // Moving an item by one place exchanges the two neighbours. Only strict
                    // disorder triggers it, which keeps equal points in their order.
                    points.MoveItem(i, i - 1);
                    swapped = true;
                }
        }
        else
        {
            for (int32_t i = count - 1; i >= 1; --i)
                if (GoesAfter(*points[i - 1], *points[i]))
                {
                    points.MoveItem(i, i - 1);
                    swapped = true;
                }
        }
        if (!swapped)
            return;
    }
}

void ZpEnvelope::FitLevelsToRange()
{
    const int32_t count = points.GetCount();
    if (count < 2)
        return;
    double lo = points[0]->y, hi = lo;
    for (const ZpEnvelopePoint* p : points)
    {
        lo = p->y < lo ? p->y : lo;
        hi = p->y > hi ? p->y : hi;
    }
    // A flat list would make the division below blow up, so its levels stay as they are.
    if (!(lo < hi - 1e-20))
        return;
    // Levels from 2 to 6 onto 0..1 give k = 0.25, so a level of 4 becomes 0.5. The first point
    // counts towards lo and hi but keeps its own level.
    const double k = (maxy - miny) / (hi - lo);
    for (int32_t i = 1; i < count; ++i)
        points[i]->y = miny + (points[i]->y - lo) * k;
}

void ZpEnvelope::RemoveDuplicates()
{
    // The index stays after a removal, so the next point is compared with the same survivor and a
    // run of duplicates shrinks to its first point. Flags play no part, so locked points can go as
    // well.
    for (int32_t i = 1; i < points.GetCount();)
    {
        const ZpEnvelopePoint& a = *points[i - 1];
        const ZpEnvelopePoint& b = *points[i];
        if (std::abs(a.x - b.x) < 1e-50 && std::abs(a.y - b.y) < 1e-50)
            points.RemoveAt(i);
        else
            ++i;
    }
}

int32_t ZpEnvelope::FindSegment(double x) const
{
    const int32_t count = points.GetCount();
    // Needs ascending x. With points at 0, 0.5 and 1, x = 0.5 gives 1 and x = -0.1 gives -1, but x
    // = 1 gives 3, the count and not the last index. Callers must handle both ends before using
    // the result as an index.
    for (int32_t i = 0; i < count; ++i)
        if (points[i]->x > x)
            return i - 1;
    return count;
}

void ZpEnvelope::GetSmoothingBounds(int32_t index, double* left, double* right) const
{
    const int32_t last = points.GetCount() - 1;
    const ZpEnvelopePoint& p = *points[index];
    const double x = p.x;
    if ((p.flags & kZpPointProportional) != 0)
    {
        // Proportional areas reach equally far to both sides, limited by the nearer neighbour. For
        // the middle of points at 0, 0.4 and 1 the half distances are 0.2 and 0.3, so the bounds
        // are 0.2 and 0.6. The huge start value stands for a missing left neighbour.
        double half = index > 0 ? x - (x + points[index - 1]->x) / 2.0 : 1.7e308;
        if (index < last)
        {
            const double h = (x + points[index + 1]->x) / 2.0 - x;
            half = h < half ? h : half;
        }
        if (half >= 1.7e308) // a single point: no area
            half = 0.0;
        *left = x - half;
        *right = x + half;
        return;
    }
    // Without the proportional flag each side goes halfway to its own neighbour: the same middle
    // point gets 0.2 and 0.7.
    if (index > 0)
        *left = (x + points[index - 1]->x) / 2.0;
    if (index < last)
        *right = (x + points[index + 1]->x) / 2.0;
    // An end point mirrors its inner side, so its outer bound can lie outside the X range. A
    // single point has no inner side and reads what the caller put into left and right, so both
    // must be set beforehand.
    if (index == 0)
        *left = x - (*right - x);
    if (index == last)
        *right = x + (x - *left);
}

void ZpEnvelope::GetSmoothingArea(int32_t index, double* start, double* end) const
{
    const ZpEnvelopePoint& p = *points[index];
    // A single point has no neighbour to mirror: its area is the point itself.
    double left = p.x, right = p.x;
    GetSmoothingBounds(index, &left, &right);
    // A share of 0 puts the edge on the point and 1 puts it on the bound. At x = 0.4 with bounds
    // 0.2 and 0.6, a locked share of 0.5 gives 0.3 to 0.5. Under lock sides SmoothX2 is not read,
    // so it may hold an old value.
    const double s1 = p.SmoothX1;
    const double s2 = (p.flags & kZpPointLockSides) != 0 ? p.SmoothX1 : p.SmoothX2;
    *start = (1.0 - s1) * p.x + s1 * left;
    *end = (1.0 - s2) * p.x + s2 * right;
}

int32_t ZpEnvelope::CountSelected() const
{
    int32_t n = 0;
    for (const ZpEnvelopePoint* p : points)
        n += (p->flags & kZpPointSelected) != 0 ? 1 : 0;
    return n;
}

void ZpEnvelope::SelectAll()
{
    for (ZpEnvelopePoint* p : points)
        p->flags |= kZpPointSelected;
}

void ZpEnvelope::DeselectAll()
{
    // The complement is computed as an int; the cast brings it back to the byte mask 0xEF.
    for (ZpEnvelopePoint* p : points)
        p->flags &= static_cast<uint8_t>(~kZpPointSelected);
}

void ZpEnvelope::DeleteSelected()
{
    // Running downwards keeps the indices still to be visited unchanged by a removal.
    for (int32_t i = points.GetCount() - 1; i >= 0; --i)
    {
        const uint8_t f = points[i]->flags;
        // Either lock bit alone is enough to keep a selected point.
        if ((f & kZpPointSelected) != 0 && (f & (kZpPointLockX | kZpPointLockY)) == 0)
            points.RemoveAt(i);
    }
}

bool ZpEnvelope::IsFlatAt(double level) const
{
    // An empty list counts as flat at any level, and a NaN level makes the result false.
    for (const ZpEnvelopePoint* p : points)
        if (!(std::abs(p->y - level) < 1e-50))
            return false;
    return true;
}

double ZpEnvelope::GetValueAt(double x) const
{
    // The computer is built anew for each call, so evaluating many positions is cheaper with one
    // computer held by the caller.
    ZpEnvelopeComputer computer(*this);
    return computer.GetValue(x);
}

void ZpEnvelope::Serialize(ZpXmlSerializer& serializer)
{
    using namespace ZpCurveXml;
    ZpXmlItem* e = serializer.GetElement();
    if (serializer.IsStoring())
    {
        StoreFlag(e, "DrawingMode", DrawingMode);
        StoreFlag(e, "SnapToGridX", SnapToGridX);
        StoreFlag(e, "SnapToGridY", SnapToGridY);
    }
    else
    {
        DrawingMode = LoadFlag(e, "DrawingMode");
        SnapToGridX = LoadFlag(e, "SnapToGridX");
        SnapToGridY = LoadFlag(e, "SnapToGridY");
    }
    // Loading replaces the present points rather than adding to them.
    SerializePoints(serializer, "Point", true);
    // File content may be unordered or outside the ranges. The ranges themselves are not read
    // here, so they must be set before loading, or the points are clamped to the wrong limits.
    if (!serializer.IsStoring())
        Normalize();
}

void ZpEnvelope::SerializePoints(ZpXmlSerializer& serializer, const ZpString& name, bool clear)
{
    // Loading through this method alone does not normalise; a direct caller has to do that before
    // relying on the order.
    serializer.SerializeList(points, name, clear);
}
