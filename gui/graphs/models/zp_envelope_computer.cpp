/*
 * Turns the points of an envelope into a list of curve segments and evaluates that list, either
 * one value at a time or as whole buffers at a constant step. Prepare builds the list in three
 * passes: a segment for each stretch, then the smooth segments that need their neighbours' slopes,
 * then short joins around points that ask for smoothing. Evaluation walks the list forward with
 * mIndex and mPosition, handing over to the next item once x reaches the current item's end.
 * Because the index moves only forward there, a smaller x needs Rewind first.
 */
#include "gui/graphs/models/zp_envelope_computer.h"

#include "core/zp_exception.h"
#include "gui/graphs/models/zp_envelope.h"

#include <cmath>
#include <memory>
#include <utility>

namespace {

template <class T>
void FillValue(T* out, int32_t count, double value)
{
    const T v = static_cast<T>(value);
    for (int32_t i = 0; i < count; ++i)
        out[i] = v;
}

// Stairs and pulses: at x the step index m = trunc((x - x0) / w) gives one level, written into
// trunc((x0 + (m + 1) w - x) / dx) + 1 samples (at most the samples left); x then advances by that
// many steps from the run's start.
template <class T, class Level>
void FillRuns(T* out, double x, double dx, int32_t count, double x0, double w, double inverseW, const Level& level)
{
    // With x0 = 0, w = 1, dx = 0.3 and x = 0, m is 0 and run is trunc(3.33) + 1 = 4, so 0, 0.3,
    // 0.6 and 0.9 share level 0. The next run starts at 1.2 with m = 1.
    int32_t i = 0;
    while (i < count)
    {
        const double m = std::trunc((x - x0) * inverseW);
        const double run = std::trunc((x0 + (m + 1.0) * w - x) / dx) + 1.0;
        const int32_t left = count - i;
        // The comparison is made in double before the cast, so a run too long for int32_t is cut
        // to the samples left. A run below 1 or NaN still writes one sample, which keeps the loop
        // moving.
        const int32_t k = run >= 1.0 ? (run < left ? static_cast<int32_t>(run) : left) : 1;
        FillValue(out + i, k, level(m));
        x += k * dx;
        i += k;
    }
}

[[noreturn]] void ThrowInvalidType()
{
    throw ZpException(ZpString(), ZpString("Invalid control point type."), 0);
}

} // namespace

// ------------------------------------------------------------------------------------------- items

void ZpEnvelopeComputer::Item::FillFloat(float*, double, double, int32_t) const
{
}

void ZpEnvelopeComputer::Item::FillDouble(double*, double, double, int32_t) const
{
}

double ZpEnvelopeComputer::Item::GetValue(double) const
{
    return 0.0;
}

// The quotient goes through the virtual GetValue, so a class that overrides only that still gets
// slopes. It reads 1e-10 outside the point asked for, so GetValue must give sensible results just
// beyond the segment. For values near 1, rounding of about 1e-16 grows to about 1e-6 in the slope.
double ZpEnvelopeComputer::Item::GetSlopeLeft(double x) const
{
    return (GetValue(x) - GetValue(x - 1e-10)) * 1e10;
}

double ZpEnvelopeComputer::Item::GetSlopeRight(double x) const
{
    return (GetValue(x + 1e-10) - GetValue(x)) * 1e10;
}

void ZpEnvelopeComputer::ItemConstant::FillFloat(float* out, double, double, int32_t count) const
{
    FillValue(out, count, mValue);
}

void ZpEnvelopeComputer::ItemConstant::FillDouble(double* out, double, double, int32_t count) const
{
    FillValue(out, count, mValue);
}

ZpEnvelopeComputer::ItemLinear::ItemLinear(double x0, double y0, double x1, double y1)
    : mOffset(0.0)
    , mSlope((y1 - y0) / (x1 - x0))
{
    // mOffset is declared before mSlope and therefore initialised first, so it can be worked out
    // only here in the body. From (2, 10) to (4, 20) the slope is 5 and the offset 10 - 5 * 2 = 0.
    // The width must not be 0; Prepare gives near-vertical stretches an ItemConstant instead.
    mOffset = y0 - mSlope * x0;
    end = x1;
}

namespace {

template <class T>
void FillLinear(T* out, double x0, double dx, int32_t count, double slope, double offset)
{
    double v = slope * x0 + offset;
    // Each sample adds this step to the one before, so the loop needs no multiplication, but
    // rounding errors add up over a long buffer.
    const double step = dx * slope;
    for (int32_t i = 0; i < count; ++i)
    {
        out[i] = static_cast<T>(v);
        v += step;
    }
}

} // namespace

void ZpEnvelopeComputer::ItemLinear::FillFloat(float* out, double x0, double dx, int32_t count) const
{
    FillLinear(out, x0, dx, count, mSlope, mOffset);
}

void ZpEnvelopeComputer::ItemLinear::FillDouble(double* out, double x0, double dx, int32_t count) const
{
    FillLinear(out, x0, dx, count, mSlope, mOffset);
}

ZpEnvelopeComputer::ItemQuadratic::ItemQuadratic(double x0, double y0, double x1, double y1, double c)
{
    // The curve is y0 + s (x - x0) + a (x - x0)^2, with a chosen so that it reaches y1 and then
    // multiplied out into powers of x. From (0, 0) to (2, 4) with c = 0.5, s is 1 and a is (4 - 2)
    // / 4 = 0.5, giving 2 + 2 = 4 at x = 2. With c = 0, a is 0 and a straight line is left.
    const double d = x1 - x0;
    const double s = (y1 - y0) / d * (1.0 - c);
    const double a = (y1 - y0 - s * d) / (d * d);
    mK.a = a;
    mK.b = s - 2.0 * a * x0;
    mK.c = y0 + a * x0 * x0 - s * x0;
    end = x1;
}

void ZpEnvelopeComputer::ItemQuadratic::FillFloat(float* out, double x0, double dx, int32_t count) const
{
    mK.FillFloat(out, x0, dx, count);
}

void ZpEnvelopeComputer::ItemQuadratic::FillDouble(double* out, double x0, double dx, int32_t count) const
{
    mK.FillDouble(out, x0, dx, count);
}

ZpEnvelopeComputer::ItemFourthOrder::ItemFourthOrder(double x0, double y0, double x1, double y1, double c)
{
    // Normalised shape k0 .. k4 with u(0) = 0 and u(1) = 1.
    double shape[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    // In both branches the coefficients sum to 1, which is what makes u(1) = 1. With c = 1 the
    // shape is t^4.
    if (c > 0.0)
    {
        shape[4] = c;
        shape[1] = 1.0 - c;
    }
    else
    {
        // This is the mirrored bend: with c = -1 the terms add up to 1 - (1 - t)^4, and values
        // between -1 and 0 blend that with the straight line t.
        shape[4] = c;
        shape[3] = -4.0 * c;
        shape[2] = 6.0 * c;
        shape[1] = 1.0 - 3.0 * c;
    }
    mK.Fit(x0, y0, x1, y1, shape);
    end = x1;
}

void ZpEnvelopeComputer::ItemFourthOrder::FillFloat(float* out, double x0, double dx, int32_t count) const
{
    mK.FillFloat(out, x0, dx, count);
}

void ZpEnvelopeComputer::ItemFourthOrder::FillDouble(double* out, double x0, double dx, int32_t count) const
{
    mK.FillDouble(out, x0, dx, count);
}

ZpEnvelopeComputer::ItemCubic::ItemCubic(double x0, double y0, double s0, double x1, double y1, double s1)
{
    mK.FitHermite(x0, y0, s0, x1, y1, s1);
    end = x1;
}

void ZpEnvelopeComputer::ItemCubic::FillFloat(float* out, double x0, double dx, int32_t count) const
{
    mK.FillFloat(out, x0, dx, count);
}

void ZpEnvelopeComputer::ItemCubic::FillDouble(double* out, double x0, double dx, int32_t count) const
{
    mK.FillDouble(out, x0, dx, count);
}

ZpEnvelopeComputer::ItemCubicSSE::ItemCubicSSE(double x0, double y0, double s0, double x1, double y1, double s1)
{
    mK.FitHermite(x0, y0, s0, x1, y1, s1);
    end = x1;
}

void ZpEnvelopeComputer::ItemCubicSSE::FillFloat(float* out, double x0, double dx, int32_t count) const
{
    // The kernel takes pointers to the start and step. They point to this method's own copies, so
    // the caller's values cannot change.
    ZpEnvelopeSegments().cubicFloat(mK, out, &x0, &dx, count);
}

void ZpEnvelopeComputer::ItemCubicSSE::FillDouble(double* out, double x0, double dx, int32_t count) const
{
    ZpEnvelopeSegments().cubic(mK, out, &x0, &dx, count);
}

// c = 0 gives the exponent 1 and so a straight line. The exponent stays positive for negative c
// too, and both it and its inverse are computed once here because GetValue needs them for every
// sample.
ZpEnvelopeComputer::ItemExponencial::ItemExponencial(double x0, double y0, double x1, double y1, double c)
    : mNegX0(-x0)
    , mInverseWidth(1.0 / (x1 - x0))
    , mY0(y0)
    , mDy(y1 - y0)
    , mE(std::exp(3.0 * c))
    , mInverseE(1.0 / std::exp(3.0 * c))
{
    end = x1;
}

double ZpEnvelopeComputer::ItemExponencial::GetValue(double x) const
{
    double t = (x + mNegX0) * mInverseWidth;
    // Left of the start (numeric slopes look there) the curve stays at its start level.
    t = t > 0.0 ? t : 0.0;
    // Past the end t exceeds 1 and r turns negative, where pow with a fractional exponent would
    // give NaN. Clamping to 0 holds the end level instead, which the numeric right slope relies
    // on. With an exponent of 2 and t = 0.6, r is 0.64 and the result is 1 - 0.8 = 0.2 of the
    // rise.
    const double r = 1.0 - std::pow(t, mE);
    const double u = r > 0.0 ? r : 0.0;
    return (1.0 - std::pow(u, mInverseE)) * mDy + mY0;
}

void ZpEnvelopeComputer::ItemExponencial::FillFloat(float* out, double x0, double dx, int32_t count) const
{
    double x = x0;
    for (int32_t i = 0; i < count; ++i, x += dx)
        out[i] = static_cast<float>(GetValue(x));
}

void ZpEnvelopeComputer::ItemExponencial::FillDouble(double* out, double x0, double dx, int32_t count) const
{
    double x = x0;
    for (int32_t i = 0; i < count; ++i, x += dx)
        out[i] = GetValue(x);
}

ZpEnvelopeComputer::ItemBezier::ItemBezier(double x0, double y0, double px, double py, double x1, double y1)
{
    mK.Fit(x0, y0, px, py, x1, y1);
    end = x1;
}

void ZpEnvelopeComputer::ItemBezier::FillFloat(float* out, double x0, double dx, int32_t count) const
{
    mK.FillFloat(out, x0, dx, count);
}

void ZpEnvelopeComputer::ItemBezier::FillDouble(double* out, double x0, double dx, int32_t count) const
{
    mK.FillDouble(out, x0, dx, count);
}

// With y0 = 0, y1 = 1 and n = 4 the levels are 0, 0.25, 0.5 and 0.75. y1 itself belongs to index
// 4, which begins at x1, where the next item takes over.
ZpEnvelopeComputer::ItemStairs::ItemStairs(double x0, double y0, double x1, double y1, int32_t n)
    : mX0(x0)
    , mY0(y0)
    , mW((x1 - x0) / n)
    , mInverseW(n / (x1 - x0))
    , mDy((y1 - y0) / n)
{
    end = x1;
}

double ZpEnvelopeComputer::ItemStairs::GetValue(double x) const
{
    return mY0 + std::trunc((x - mX0) * mInverseW) * mDy;
}

void ZpEnvelopeComputer::ItemStairs::FillFloat(float* out, double x0, double dx, int32_t count) const
{
    FillRuns(out, x0, dx, count, mX0, mW, mInverseW, [this](double m) { return mY0 + m * mDy; });
}

void ZpEnvelopeComputer::ItemStairs::FillDouble(double* out, double x0, double dx, int32_t count) const
{
    FillRuns(out, x0, dx, count, mX0, mW, mInverseW, [this](double m) { return mY0 + m * mDy; });
}

ZpEnvelopeComputer::ItemPulses::ItemPulses(double x0, double y0, double x1, double y1, double c)
    : mX0(x0)
    , mLevel{c > 1e-20 ? y1 : y0, c > 1e-20 ? y0 : y1}
{
    const int32_t n = ZpEnvelopeStepCount(c);
    // Each of the n periods has two halves, so from 0 to 1 with n = 2 a half is 0.25 wide and the
    // levels run 0, 1, 0, 1 by index into mLevel.
    mH = (x1 - x0) / (2.0 * n);
    mInverseH = 1.0 / mH;
    end = x1;
}

namespace {

// level[m AND 1] for a truncated (possibly huge or negative zero) index.
int32_t Parity(double m)
{
    // fmod keeps the sign of m, so -3 gives -1 and needs abs to count as odd. Working in double
    // avoids casting an index that may not fit an integer.
    return std::abs(std::fmod(m, 2.0)) >= 1.0 ? 1 : 0;
}

} // namespace

double ZpEnvelopeComputer::ItemPulses::GetValue(double x) const
{
    return mLevel[Parity(std::trunc((x - mX0) * mInverseH))];
}

void ZpEnvelopeComputer::ItemPulses::FillFloat(float* out, double x0, double dx, int32_t count) const
{
    FillRuns(out, x0, dx, count, mX0, mH, mInverseH, [this](double m) { return mLevel[Parity(m)]; });
}

void ZpEnvelopeComputer::ItemPulses::FillDouble(double* out, double x0, double dx, int32_t count) const
{
    FillRuns(out, x0, dx, count, mX0, mH, mInverseH, [this](double m) { return mLevel[Parity(m)]; });
}

// ---------------------------------------------------------------------------------------- computer

ZpEnvelopeComputer::ZpEnvelopeComputer(const ZpEnvelope& envelope)
{
    Prepare(envelope);
}

// The index and position have to travel with the list, since mIndex is only meaningful for the
// items it was advanced through.
void ZpEnvelopeComputer::Swap(ZpEnvelopeComputer& other) noexcept
{
    std::swap(mItems, other.mItems);
    std::swap(mPosition, other.mPosition);
    std::swap(mIndex, other.mIndex);
    std::swap(mMinX, other.mMinX);
    std::swap(mMaxX, other.mMaxX);
    std::swap(mZeroFrom, other.mZeroFrom);
}

ZpEnvelopeComputer& ZpEnvelopeComputer::operator=(const ZpEnvelopeComputer& other)
{
    // Without this test, self-assignment would clear the very items it is about to clone.
    if (this == &other)
        return *this;
    mPosition = other.mPosition;
    mIndex = other.mIndex;
    mMinX = other.mMinX;
    mMaxX = other.mMaxX;
    mZeroFrom = other.mZeroFrom;
    mItems.Clear();
    for (const Item* item : other.mItems)
        if (Item* copy = item->Clone())
            mItems.Add(copy);
    // An item whose Clone returns null is left out above, so the copy can be shorter than the
    // source and the index has to be pulled back into range.
    if (mIndex >= mItems.GetCount())
        mIndex = mItems.GetCount() > 0 ? mItems.GetCount() - 1 : 0;
    return *this;
}

// The old items are dropped first and the position returns to the start of the range, so
// evaluation begins afresh after each call.
void ZpEnvelopeComputer::Prepare(const ZpEnvelope& envelope)
{
    mIndex = 0;
    mItems.Clear();
    mMinX = envelope.minx;
    mMaxX = envelope.maxx;
    const int32_t count = envelope.GetCount();
    if (count < 2)
    {
        // With no points the level is the middle of the y range, for example 0.5 for 0 to 1; with
        // one point it is that point's y.
        const double v = count == 0 ? (envelope.miny + envelope.maxy) / 2.0 : envelope[0].y;
        mItems.Add(new ItemConstant(kZpEnvelopeEndless, v));
        mPosition = mMinX;
        mZeroFrom = kZpEnvelopeEndless;
        return;
    }
    const bool sse = ZpEnvelopeSegments().sse2;
    // Item 0 holds the first level for everything left of the first point. From here on, item i
    // ends at point i and item i + 1 starts there; three points give items 0 to 3. The later
    // passes find their neighbours by this rule, so each stretch must add exactly one item.
    mItems.Add(new ItemConstant(envelope[0].x, envelope[0].y));

    // A smooth segment waiting for its curve: its index in mItems and the points around it. At the
    // edges of the envelope, before is o itself and after is p itself. The pointers refer to the
    // envelope's own points, which stay unchanged during Prepare.
    struct Slot
    {
        int32_t slot;
        int32_t type;
        const ZpEnvelopePoint* before;
        const ZpEnvelopePoint* o;
        const ZpEnvelopePoint* p;
        const ZpEnvelopePoint* after;
    };
    ZpList<Slot> slots;
    // The smooth segments need their neighbours: they get a placeholder now, replaced below.
    for (int32_t i = 0; i + 1 < count; ++i)
    {
        const ZpEnvelopePoint& o = envelope[i];
        const ZpEnvelopePoint& p = envelope[i + 1];
        std::unique_ptr<Item> item;
        // This test comes first because the other segments divide by the width. The smooth types
        // are tested before the equal-level shortcut, since their neighbours' slopes can bend a
        // curve between two equal levels.
        if (std::abs(p.x - o.x) <= 1e-8)
            item = std::make_unique<ItemConstant>(p.x, o.y);
        else if (o.Type == kZpEnvelopeStairs)
        {
            // A single stair would never leave its first level, so a plain constant does the same.
            const int32_t n = ZpEnvelopeStepCount(o.c);
            if (n > 1)
                item = std::make_unique<ItemStairs>(o.x, o.y, p.x, p.y, n);
            else
                item = std::make_unique<ItemConstant>(p.x, o.y);
        }
        else if (o.Type == kZpEnvelopePulses)
            item = std::make_unique<ItemPulses>(o.x, o.y, p.x, p.y, o.c);
        else if (o.Type == kZpEnvelopeSmooth1 || o.Type == kZpEnvelopeSmooth2)
        {
            // The count is read before the placeholder is added, so it is the index the
            // placeholder is about to get.
            slots.Add(new Slot{mItems.GetCount(), o.Type, i > 0 ? &envelope[i - 1] : &o, &o, &p,
                               i + 2 < count ? &envelope[i + 2] : &p});
            mItems.Add(new ItemConstant(p.x, o.y)); // placeholder, replaced below
            continue;
        }
        else if (std::abs(o.y - p.y) < 1e-20)
            item = std::make_unique<ItemConstant>(p.x, o.y);
        else if (o.Type >= 0 && o.Type < kZpEnvelopePointTypeCount && o.IsLinear())
            item = std::make_unique<ItemLinear>(o.x, o.y, p.x, p.y);
        else
        {
            switch (o.Type)
            {
            case kZpEnvelopeMode1:
                // Both results fit one conditional expression because the SSE2 form derives from
                // the plain item.
                item = sse ? std::make_unique<ItemQuadraticSSE>(o.x, o.y, p.x, p.y, o.c)
                           : std::make_unique<ItemQuadratic>(o.x, o.y, p.x, p.y, o.c);
                break;
            case kZpEnvelopeMode2:
                item = sse ? std::make_unique<ItemFourthOrderSSE>(o.x, o.y, p.x, p.y, o.c)
                           : std::make_unique<ItemFourthOrder>(o.x, o.y, p.x, p.y, o.c);
                break;
            case kZpEnvelopeMode3:
                item = std::make_unique<ItemExponencial>(o.x, o.y, p.x, p.y, o.c);
                break;
            case kZpEnvelopeFree1:
            {
                // cx and c run from -1 at o to 1 at p. From (0, 0) to (4, 10) with cx = 0 and c =
                // 0.5 the control point is (2, 7.5).
                const double px = o.x + (p.x - o.x) * (o.cx + 1.0) / 2.0;
                const double py = o.y + (p.y - o.y) * (o.c + 1.0) / 2.0;
                item = sse ? std::make_unique<ItemBezierSSE>(o.x, o.y, px, py, p.x, p.y)
                           : std::make_unique<ItemBezier>(o.x, o.y, px, py, p.x, p.y);
                break;
            }
            default:
                ThrowInvalidType();
            }
        }
        item->end = p.x;
        // The pointer is released only after Add has returned, so a throw inside Add leaves the
        // item with an owner. The inserts below keep the same order.
        mItems.Add(item.get());
        item.release();
    }
    mItems.Add(new ItemConstant(kZpEnvelopeEndless, envelope[count - 1].y));

    // The smooth segments, in order, from the slopes of their neighbours.
    std::unique_ptr<bool[]> filled(new bool[static_cast<size_t>(mItems.GetCount())]());
    for (int32_t i = 0; i < mItems.GetCount(); ++i)
        filled[static_cast<size_t>(i)] = true;
    for (const Slot* s : slots)
        filled[static_cast<size_t>(s->slot)] = false;
    for (const Slot* s : slots)
    {
        const ZpEnvelopePoint& o = *s->o;
        const ZpEnvelopePoint& p = *s->p;
        const ZpEnvelopePoint& before = *s->before;
        const ZpEnvelopePoint& after = *s->after;
        double s0 = 0.0, s1 = 0.0;
        if (s->type == kZpEnvelopeSmooth1)
        {
            // Both neighbours exist because constants stand at either end of the list. Going in
            // order, a smooth item on the left already has its final curve. One on the right is
            // still a placeholder, so the slope there is taken as 0.
            s0 = mItems[s->slot - 1]->GetSlopeLeft(o.x);
            s1 = filled[static_cast<size_t>(s->slot + 1)] ? mItems[s->slot + 1]->GetSlopeRight(p.x) : 0.0;
        }
        else if (s->type == kZpEnvelopeSmooth2)
        {
            // Each end slope is the mean of the secants on its two sides: with before (0, 0), o
            // (1, 1) and p (3, 5) they are 1 and 2, so s0 is 1.5.
            const double secant = (p.y - o.y) / (p.x - o.x);
            // At the first point before is o, so this also avoids a division by zero. The slope is
            // 0 as well when o is no higher than both of its neighbours, which keeps the curve
            // flat there.
            if (std::abs(before.x - o.x) < 1e-50 || std::abs(o.x - p.x) < 1e-50 ||
                !((before.y < p.y ? before.y : p.y) < o.y - 1e-20))
                s0 = 0.0;
            else
                s0 = ((o.y - before.y) / (o.x - before.x) + secant) / 2.0;
            if (std::abs(o.x - p.x) < 1e-50 || std::abs(p.x - after.x) < 1e-50 ||
                !((after.y < o.y ? after.y : o.y) < p.y - 1e-20))
                s1 = 0.0;
            else
                s1 = ((after.y - p.y) / (after.x - p.x) + secant) / 2.0;
        }
        else
            ThrowInvalidType();
        std::unique_ptr<Item> cubic;
        // ItemCubicSSE does not derive from ItemCubic, so the two cannot share a conditional
        // expression. The new item is finished before the placeholder is detached; if building it
        // throws, the list still has every slot.
        if (sse)
            cubic = std::make_unique<ItemCubicSSE>(o.x, o.y, s0, p.x, p.y, s1);
        else
            cubic = std::make_unique<ItemCubic>(o.x, o.y, s0, p.x, p.y, s1);
        cubic->end = p.x;
        // Detach hands the item back to the caller, hence the delete. Inserting at the same index
        // keeps the numbering of all the other items.
        Item* old = mItems.Detach(s->slot);
        delete old;
        mItems.Insert(s->slot, cubic.get());
        cubic.release();
        filled[static_cast<size_t>(s->slot)] = true;
    }

    // Smoothing segments and the start of the final run at level 0, from the last point down.
    mZeroFrom = kZpEnvelopeEndless;
    bool nonZero = false;
    // Going downwards matters: an insert at i + 1 moves only the items above i, so for the points
    // still to come item i remains the one on the left and i + 1 the one on the right.
    for (int32_t i = count - 1; i >= 0; --i)
    {
        const ZpEnvelopePoint& pt = envelope[i];
        if ((i + 1 < count && std::abs(envelope[i + 1].x - pt.x) <= 1e-8) ||
            (i > 0 && std::abs(pt.x - envelope[i - 1].x) <= 1e-8))
            continue;
        if (std::abs(pt.y) >= 1e-50)
            nonZero = true;
        else if (!nonZero)
            mZeroFrom = pt.x;
        if (!(std::abs(pt.SmoothX2) >= 0.00001 || std::abs(pt.SmoothX1) >= 0.00001))
            continue;
        double xa = pt.x, xb = pt.x;
        envelope.GetSmoothingArea(i, &xa, &xb);
        // An area without width would give a segment without a defined curve.
        if (!(xb - xa > 1e-10) || !std::isfinite(xa) || !std::isfinite(xb))
            continue;
        // The join starts on the left curve at xa and ends on the right curve at xb, taking over
        // their values and, below, their slopes, so that the curve continues without a corner.
        const double ya = mItems[i]->GetValue(xa);
        const double yb = mItems[i + 1]->GetValue(xb);
        // Both ends already lie at the point's own level, so no join is made.
        if (std::abs(ya - yb) < 1e-50 && std::abs(ya - pt.y) < 1e-50)
            continue;
        const double sa = mItems[i]->GetSlopeLeft(xa);
        const double sb = mItems[i + 1]->GetSlopeRight(xb);
        std::unique_ptr<Item> join;
        auto hermite = [&]() -> std::unique_ptr<Item> {
            if (sse)
                return std::make_unique<ItemCubicSSE>(xa, ya, sa, xb, yb, sb);
            return std::make_unique<ItemCubic>(xa, ya, sa, xb, yb, sb);
        };
        if (pt.SmoothingType == 1)
            join = hermite();
        else if (pt.SmoothingType == 0)
        {
            // k is the distance from xa to where the two end tangents cross, and the crossing
            // becomes the Bezier control point. With xa = 0, ya = 0, sa = 1 and xb = 2, yb = 0, sb
            // = -1, k is -2 / -2 = 1 and the control point is (1, 1).
            const double k = (ya - yb - sb * (xa - xb)) / (sb - sa);
            // Parallel tangents make k infinite or NaN, which the negated comparisons also catch.
            // Without a crossing strictly between xa and xb, the Hermite cubic is used, as it
            // needs only values and slopes.
            if (std::abs(sa - sb) < 1e-50 || !(k >= 1e-10) || !(k <= xb - xa - 1e-10))
                join = hermite();
            else if (sse)
                join = std::make_unique<ItemBezierSSE>(xa, ya, xa + k, ya + sa * k, xb, yb);
            else
                join = std::make_unique<ItemBezier>(xa, ya, xa + k, ya + sa * k, xb, yb);
        }
        else
            continue;
        join->end = xb;
        mItems.Insert(i + 1, join.get());
        join.release();
        if (std::abs(yb) >= 1e-50)
            nonZero = true;
        else if (!nonZero)
            mZeroFrom = xb;
        // The left item now stops where the join begins. The right item needs no change, because
        // an item's start is simply the end of the one before it.
        mItems[i]->end = xa;
    }
    mPosition = mMinX;
}

void ZpEnvelopeComputer::AdvanceTo(double x)
{
    const int32_t last = mItems.GetCount() - 1;
    // The end belongs to the next item, hence <=, which also steps over items without width. The
    // last item is never left, so mIndex stays valid for any x.
    while (mIndex < last && mItems[mIndex]->end <= x)
        ++mIndex;
}

double ZpEnvelopeComputer::GetValue(double x)
{
    if (mItems.IsEmpty())
        return 0.0;
    AdvanceTo(x);
    mPosition = x;
    return mItems[mIndex]->GetValue(x);
}

void ZpEnvelopeComputer::Rewind(double x)
{
    if (mPosition <= x)
        return;
    // Steps back until the item before ends at or before x, which is the same rule AdvanceTo
    // follows going forward.
    while (mIndex > 0 && mItems[mIndex - 1]->end > x)
        --mIndex;
    mPosition = x;
}

template <class T>
void ZpEnvelopeComputer::Fill(T* out, double x, double dx, int32_t n)
{
    if (n <= 0)
        return;
    if (mItems.IsEmpty())
    {
        FillValue(out, n, 0.0);
        return;
    }
    // Written as a negation so that a NaN step is caught too.
    if (!(dx > 0.0) || !std::isfinite(dx) || !std::isfinite(x))
    {
        // No walk is defined: the value at the start (or where the computer stands) throughout.
        FillValue(out, n, std::isfinite(x) ? GetValue(x) : mItems[mIndex]->GetValue(mPosition));
        return;
    }
    const int32_t last = mItems.GetCount() - 1;
    while (mIndex < last && x >= mItems[mIndex]->end)
        ++mIndex;
    const double inverse = 1.0 / dx;
    while (n > 0)
    {
        const Item* item = mItems[mIndex];
        int32_t k = n;
        bool finished = false;
        if (mIndex < last)
        {
            // Counts the samples before the item's end. With end = 1, x = 0 and dx = 0.25 that is
            // 4, and the sample at 1.0 falls to the next item. An item already passed gives 0 or
            // less, writes nothing and is stepped over. The comparison with n comes before the
            // cast, so a huge count cannot overflow.
            const double runs = std::ceil((item->end - x) * inverse);
            if (runs < n)
            {
                k = runs > 0.0 ? static_cast<int32_t>(runs) : 0;
                finished = true;
            }
        }
        if constexpr (sizeof(T) == sizeof(double))
            item->FillDouble(out, x, dx, k);
        else
            item->FillFloat(out, x, dx, k);
        x += k * dx;
        if (finished)
        {
            // For float buffers x is raised to at least the item's end, so rounding cannot start
            // the next item before its range. For double buffers x stays exactly as accumulated.
            if constexpr (sizeof(T) != sizeof(double))
                x = item->end >= x ? item->end : x;
            ++mIndex;
        }
        n -= k;
        out += k;
    }
    // This is the x after the last sample, so a following call can carry on from here without a
    // Rewind.
    mPosition = x;
}

void ZpEnvelopeComputer::FillDouble(double* out, double x0, double dx, int32_t n)
{
    Fill(out, x0, dx, n);
}

void ZpEnvelopeComputer::FillFloat(float* out, double x0, double dx, int32_t n)
{
    Fill(out, x0, dx, n);
}
