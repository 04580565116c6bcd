/*
 * Rasterises lines, rectangles, circles, rounded shapes, polygons, blits and alpha masks into a
 * bitmap's pixel rows, leaving the colour arithmetic to an operator object. Shape routines cut
 * themselves to the inclusive rectangle mClip and call the operator per pixel, with a coverage of
 * 0 to 255, or per horizontal span; blits hand it source rows or bilinear samples instead. Larger
 * shapes are assembled from the span and plot routines, and the arcs share a bisection and an
 * interval walk that skip steps outside the clip. The pens mPen and mPrecisePen carry the line
 * position from one line-to call to the next.
 */
#pragma once
// Definitions of ZpBitmap's raster routine templates. The library instantiates them for every
// colour operation; include this header only to instantiate them for an operator of your own.
//
// Coordinates that come from outside are widened to 64 bits before any offset arithmetic, so
// shapes far outside the bitmap neither overflow nor walk rows that cannot be visible.
#include "graphics/zp_bitmap.h"
#include "graphics/zp_graphics_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Both ends are inclusive, and lo > hi draws nothing, which callers rely on for empty ranges.
// Coordinates stay 64-bit until they are clipped, so the narrowing casts below cannot lose
// anything. mPixels is not tested here; the caller has to do that first.
template <class TOperator>
void ZpBitmap::SpanT(int64_t lo, int64_t y, int64_t hi, const TOperator& op)
{
    if (y < mClip.top || y > mClip.bottom)
        return;
    lo = std::max<int64_t>(lo, mClip.left);
    hi = std::min<int64_t>(hi, mClip.right);
    if (lo > hi)
        return;
    op.ApplySpan(GetRow(int32_t(y)) + lo, int32_t(lo), int32_t(y), int32_t(hi - lo + 1));
}

// The ends may come in either order: they are sorted here because SpanT treats a reversed pair as
// empty.
template <class TOperator>
void ZpBitmap::HLineT(int32_t xa, int32_t y, int32_t xb, const TOperator& op)
{
    if (!mPixels)
        return;
    SpanT(std::min(xa, xb), y, std::max(xa, xb), op);
}

template <class TOperator>
void ZpBitmap::VLineT(int32_t x, int32_t ya, int32_t yb, const TOperator& op)
{
    if (!mPixels || x < mClip.left || x > mClip.right)
        return;
    // The column was tested above, so only the ends are clipped. A line wholly above or below the
    // clip leaves lo greater than hi, and the loop does not run.
    int32_t lo = std::max(std::min(ya, yb), mClip.top);
    int32_t hi = std::min(std::max(ya, yb), mClip.bottom);
    for (int32_t y = lo; y <= hi; ++y)
        op.Apply(PixelAt(x, y), x, y, 255);
}

template <class TOperator>
void ZpBitmap::RectangleT(const ZpRect& rect, const TOperator& op)
{
    // Rows top and bottom in full, the side columns only strictly between them, so that a
    // rectangle one or two pixels high or wide receives the operator once per pixel.
    int32_t lo = std::min(rect.top, rect.bottom);
    int32_t hi = std::max(rect.top, rect.bottom);
    HLineT(rect.left, lo, rect.right, op);
    if (hi != lo)
        HLineT(rect.left, hi, rect.right, op);
    // Widened because two 32-bit rows can differ by more than 32 bits hold, for instance
    // -2000000000 and 2000000000. The test also matters for a rectangle two rows high: there lo +
    // 1 and hi - 1 are a reversed pair, which VLineT would sort and so paint both edge rows a
    // second time.
    if (int64_t(hi) - lo >= 2)
    {
        VLineT(rect.left, lo + 1, hi - 1, op);
        if (rect.right != rect.left)
            VLineT(rect.right, lo + 1, hi - 1, op);
    }
}

// Unlike RectangleT, the edges must already be in order; a reversed pair ends up as r < l or b < t
// and nothing is drawn.
template <class TOperator>
void ZpBitmap::FillRectangleT(int32_t left, int32_t top, int32_t right, int32_t bottom, const TOperator& op)
{
    if (!mPixels)
        return;
    int32_t l = std::max(left, mClip.left), t = std::max(top, mClip.top);
    int32_t r = std::min(right, mClip.right), b = std::min(bottom, mClip.bottom);
    if (r < l || b < t)
        return;
    // Whole rows lie one after the other: one span covers them all.
    if constexpr (requires { requires TOperator::kSpanIgnoresPosition; })
        if (l == 0 && r == mWidth - 1)
        {
            // The x and y passed here describe only the first pixel, and the run continues across
            // row ends, so this path is limited to operators that declare kSpanIgnoresPosition as
            // true. In a bitmap 100 pixels wide, rows 10 to 19 become one span of 1000 pixels.
            op.ApplySpan(GetRow(t), 0, t, mWidth * (b - t + 1));
            return;
        }
    for (int32_t y = t; y <= b; ++y)
        op.ApplySpan(GetRow(y) + l, l, y, r - l + 1);
}

template <class TOperator>
void ZpBitmap::BitBltT(int32_t left, int32_t top, int32_t right, int32_t bottom, const ZpBitmap& source,
                       int32_t sourceX, int32_t sourceY, const TOperator& op)
{
    // If either bitmap has a palette, the blit returns without drawing; the scaled and tiled blits
    // below do the same.
    if (!mPixels || !source.mPixels || mPalette || source.mPalette)
        return;
    ZpRect r(left, top, right, bottom);
    ZpPoint s{sourceX, sourceY};
    // ClipBlit cuts r, moves s to match, and returns true when nothing is left to draw. Afterwards
    // r.left and r.top correspond to source column s.x and row s.y, which the row loop depends on.
    if (ClipBlit(r, source, s))
        return;
    int32_t count = r.right - r.left + 1;
    for (int32_t y = r.top; y <= r.bottom; ++y)
        op.ApplyRow(GetRow(y) + r.left, source.GetRow(s.y + (y - r.top)) + s.x, count);
}

// Repeats a source rectangle over the destination. The tile is anchored at (originX, originY) and
// not at the destination's corner, so separate calls with the same origin and tile continue one
// pattern without a seam.
template <class TOperator>
void ZpBitmap::PatBltT(int32_t left, int32_t top, int32_t right, int32_t bottom, const ZpBitmap& source,
                       int32_t sourceLeft, int32_t sourceTop, int32_t sourceRight, int32_t sourceBottom,
                       const TOperator& op, int32_t originX, int32_t originY)
{
    if (!mPixels || !source.mPixels || mPalette || source.mPalette)
        return;
    // The tile is cut to the source, so no pixel outside it is read.
    int64_t sl = std::max<int64_t>(sourceLeft, 0), st = std::max<int64_t>(sourceTop, 0);
    int64_t sr = std::min<int64_t>(sourceRight, source.mWidth - 1);
    int64_t sb = std::min<int64_t>(sourceBottom, source.mHeight - 1);
    int64_t tw = sr - sl + 1, th = sb - st + 1;
    if (tw <= 0 || th <= 0)
        return;
    int64_t l = std::max<int64_t>(left, mClip.left), t = std::max<int64_t>(top, mClip.top);
    int64_t b = std::min<int64_t>(bottom, mClip.bottom), limit = std::min<int64_t>(right, mClip.right);
    if (b < t || limit < l)
        return;
    // Floored modulo: the phase stays right for origins any distance away.
    auto phase = [](int64_t v, int64_t n) { return ((v % n) + n) % n; };
    // For a destination column 3 to the left of the origin and a tile 8 wide, -3 % 8 is -3 and (-3
    // + 8) % 8 is 5, so drawing starts at the tile's column 5. A plain % would give a column
    // before the tile.
    int64_t startColumn = sl + phase(l - originX, tw);
    int64_t sy = st + phase(t - originY, th);
    for (int64_t y = t; y <= b; ++y)
    {
        if (sy > sb)
            sy = st;
        const ZpColor* srcRow = source.GetRow(int32_t(sy));
        ZpColor* dstRow = GetRow(int32_t(y));
        int64_t sx = startColumn;
        int64_t x = l;
        while (x <= limit)
        {
            // A run ends at the destination's limit or at the tile's last column, whichever comes
            // first. With tile columns 0 to 7, origin 0 and destination columns 10 to 30, the
            // first run starts at tile column 2 and has 6 pixels, followed by runs of 8 and 7.
            int64_t run = std::min(limit - x + 1, sr - sx + 1);
            op.ApplyRow(dstRow + x, srcRow + sx, int32_t(run));
            x += run;
            sx = sl;
        }
        ++sy;
    }
}

// ---------------------------------------------------------------------------- circles and discs

namespace ZpRasterDetail {

// Octant walks of the arcs: the first step r >= 1 at which the loop condition o(r) > r + 1 fails
// (o never grows with r, so the condition is monotone), found by bisection.
template <class TStep>
int64_t FirstClosingStep(int64_t radius, TStep outerOffset)
{
    // The bisection keeps the condition true at lo and false at hi. The callers guarantee the
    // latter: at r = radius the root is 0 and the offset is 1, which is not above r + 1. For
    // radius 5 the offsets at 1, 3 and 4 are 5, 5 and 4, so the probes 3 and 4 close the range and
    // 4 is returned.
    int64_t lo = 1, hi = std::max<int64_t>(radius, 1);
    // Step 1 is tested on its own, since the loop may only start with a lo that satisfies the
    // condition. Radii 1 and 2 end here.
    if (!(outerOffset(lo) > lo + 1))
        return lo;
    while (hi - lo > 1)
    {
        int64_t mid = lo + (hi - lo) / 2;
        if (outerOffset(mid) > mid + 1)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

// Calls f(r) for every r in [first, last] that lies in one of the intervals (each visited once,
// in increasing order): the steps whose pixels can reach the clip rectangle.
template <class F>
void ForEachInIntervals(std::vector<std::pair<int64_t, int64_t>> intervals, int64_t first, int64_t last, F&& f)
{
    // The intervals come by value, so sorting leaves the caller's list alone. With them in order,
    // next marks the first step not yet visited and trims overlaps: {3, 8} and {5, 12} give 3 to 8
    // and then 9 to 12. A step visited twice would put the operator on its pixels twice.
    std::sort(intervals.begin(), intervals.end());
    int64_t next = first;
    for (auto [lo, hi] : intervals)
    {
        lo = std::max(lo, next);
        hi = std::min(hi, last);
        for (int64_t r = lo; r <= hi; ++r)
            f(r);
        // The maximum stops next from moving back when an interval ends inside an earlier one or
        // before first.
        next = std::max(next, hi + 1);
    }
}

} // namespace ZpRasterDetail

// Draws an antialiased outline. Symmetry turns one step r into eight arc positions, and at each of
// them an outer and an inner neighbour pixel share a total weight of 255, according to where the
// true arc passes between them.
template <class TOperator>
void ZpBitmap::CircleT(const ZpPoint& centre, int32_t radius, const TOperator& op)
{
    if (!mPixels || radius < 0)
        return;
    const int64_t cx = centre.x, cy = centre.y, R = radius;
    if (cx - R > mClip.right || cx + R < mClip.left || cy - R > mClip.bottom || cy + R < mClip.top)
        return;
    if (R == 0)
    {
        PlotT(cx, cy, 255, op);
        return;
    }
    // The four poles belong to r = 0, where the eight mirrored positions coincide in pairs. They
    // are plotted once here, and the walk starts at r = 1.
    PlotT(cx, cy + R, 255, op);
    PlotT(cx, cy - R, 255, op);
    PlotT(cx + R, cy, 255, op);
    PlotT(cx - R, cy, 255, op);

    const double S = double(R) * double(R);
    // Shared by the lambdas below: step(r) writes o and b, and the plotting lambdas read o. Step
    // therefore has to run for the same r before any of them.
    int64_t o = 0;
    uint32_t b = 0;
    // y = single(sqrt(S - r^2)); o = int(y + 1); f = single(o - y); b = int(255 - 255 f), the
    // sums and products exact in double.
    auto step = [&](int64_t r) {
        // For R = 5 and r = 1 the root is about 4.899, so o = 5, f = 0.101 and b = 229: the pixel
        // at offset 5 gets 229 and the one at offset 4 gets 26. At r = 3 the root is exactly 4,
        // which gives o = 5, f = 1 and b = 0, and the inner pixel takes the full 255.
        double d = S - double(r) * double(r);
        float y = float(std::sqrt(d > 0.0 ? d : 0.0));
        o = int64_t(double(y) + 1.0);
        float f = float(double(o) - double(y));
        b = uint32_t(int32_t(255.0 - 255.0 * double(f)));
    };
    auto outer = [&](int64_t r, uint32_t c) {
        PlotT(cx + r, cy + o, c, op);
        PlotT(cx + r, cy - o, c, op);
        PlotT(cx - r, cy + o, c, op);
        PlotT(cx - r, cy - o, c, op);
        PlotT(cx + o, cy + r, c, op);
        PlotT(cx + o, cy - r, c, op);
        PlotT(cx - o, cy + r, c, op);
        PlotT(cx - o, cy - r, c, op);
    };
    auto innerHalf = [&](int64_t r, uint32_t c) {
        PlotT(cx + r, cy + o - 1, c, op);
        PlotT(cx + r, cy - o + 1, c, op);
        PlotT(cx - r, cy + o - 1, c, op);
        PlotT(cx - r, cy - o + 1, c, op);
    };
    auto innerOther = [&](int64_t r, uint32_t c) {
        PlotT(cx + o - 1, cy + r, c, op);
        PlotT(cx + o - 1, cy - r, c, op);
        PlotT(cx - o + 1, cy + r, c, op);
        PlotT(cx - o + 1, cy - r, c, op);
    };

    // Only the steps whose column or row offset r can reach the clip rectangle are walked, so a
    // huge circle crossing a small clip costs what the clip holds; the skipped steps have no
    // visible pixel.
    auto outerOffset = [&](int64_t r) {
        step(r);
        return o;
    };
    const int64_t closing = ZpRasterDetail::FirstClosingStep(R, outerOffset);
    // Each pair is the range of r that puts one of cx + r, cx - r, cy + r or cy - r inside the
    // clip. Only that one coordinate is known to be inside, so PlotT still receives positions
    // outside the clip. Negative or empty ranges are harmless, because the walk trims them to 1
    // and up.
    const std::vector<std::pair<int64_t, int64_t>> reach = {{mClip.left - cx, mClip.right - cx},
                                                            {cx - mClip.right, cx - mClip.left},
                                                            {mClip.top - cy, mClip.bottom - cy},
                                                            {cy - mClip.bottom, cy - mClip.top}};
    ZpRasterDetail::ForEachInIntervals(reach, 1, closing - 1, [&](int64_t r) {
        step(r);
        outer(r, b);
        innerHalf(r, 255 - b);
        innerOther(r, 255 - b);
    });
    const int64_t r = closing;
    // The bisection and the walk leave o and b at whichever step they computed last, so they are
    // set again for the closing step.
    step(r);
    // The closing step meets the diagonal. If o equals r, the outer pixel (r, o) is its own mirror
    // image, so one plot per quadrant is enough. If o is r + 1, the outer pixels are still
    // distinct, but the inner pixel (r, r) is its own mirror; innerOther would paint it again and
    // is left out.
    if (o - 1 < r)
    {
        PlotT(cx + r, cy + o, b, op);
        PlotT(cx + r, cy - o, b, op);
        PlotT(cx - r, cy + o, b, op);
        PlotT(cx - r, cy - o, b, op);
    }
    else
    {
        outer(r, b);
        innerHalf(r, 255 - b);
    }
}

// Fills the disc row by row. The circle equation gives the half-width of a row, the interior goes
// out as a single span, and edge pixels are weighted by their distance from the centre.
template <class TOperator>
void ZpBitmap::FillCircleT(const ZpPoint& centre, int32_t radius, const TOperator& op)
{
    if (!mPixels || radius < 0)
        return;
    const int64_t cx = centre.x, cy = centre.y, R = radius;
    if (cx - R > mClip.right || cx + R < mClip.left || cy - R > mClip.bottom || cy + R < mClip.top)
        return;
    if (R == 0)
    {
        PlotT(cx, cy, 255, op);
        return;
    }
    const double S = double(R) * double(R);
    const float Rf = float(R);
    const int64_t dyFirst = std::max<int64_t>(-R, mClip.top - cy);
    const int64_t dyLast = std::min<int64_t>(R, mClip.bottom - cy);
    if (dyFirst > dyLast)
        return;

    // Coverage is full up to distance R and falls linearly to 0 at R + 1. For R = 5 the pixel (4,
    // 4) lies at distance 5.657, which leaves 0.343 and a coverage of 87.
    auto coverage = [&](int64_t dx, int64_t dy) -> uint32_t {
        float d = float(std::sqrt(double(dx * dx + dy * dy)));
        float e = Rf - d;
        double c = std::clamp(double(e) + 1.0, 0.0, 1.0);
        return uint32_t(255.0 * c);
    };
    // The half-width n is measured half a pixel nearer to the centre than the row itself, so
    // partly covered pixels are included. For R = 5 and dy = 5, a is 4.5, the root of 25 - 20.25
    // is 2.18, and adding 0.5 and truncating gives n = 2.
    auto drawRow = [&](int64_t dy, bool shaded) {
        double a = double(dy < 0 ? -dy : dy) - 0.5;
        double wv = S - a * a;
        float w = float(wv > 0.0 ? wv : 0.0);
        float h = float(std::sqrt(double(w)));
        int64_t n = int64_t(double(h) + 0.5);
        int64_t lo = std::max<int64_t>(-n, mClip.left - cx);
        int64_t hi = std::min<int64_t>(n, mClip.right - cx);
        if (lo > hi)
            return;
        int32_t y = int32_t(cy + dy);
        ZpColor* row = GetRow(y);
        if (shaded)
        {
            for (int64_t dx = lo; dx <= hi; ++dx)
                op.Apply(row[cx + dx], int32_t(cx + dx), y, coverage(dx, dy));
            return;
        }
        op.Apply(row[cx + lo], int32_t(cx + lo), y, coverage(lo, dy));
        // A row clipped to a single column has lo equal to hi; without this test its pixel would
        // be painted twice.
        if (hi > lo)
        {
            if (hi - lo > 1)
                op.ApplySpan(row + cx + lo + 1, int32_t(cx + lo + 1), y, int32_t(hi - lo - 1));
            op.Apply(row[cx + hi], int32_t(cx + hi), y, coverage(hi, dy));
        }
    };

    int64_t dy = dyFirst;
    // The first visible row, if above the centre, is weighted pixel by pixel, because at the top
    // of the disc more than the two end pixels can be partly covered. For radius 5 the row dy = -5
    // gets the coverages 156, 229, 255, 229 and 156.
    if (dyFirst < 0)
    {
        drawRow(dyFirst, true);
        dy = dyFirst + 1;
    }
    for (; dy < dyLast; ++dy)
        drawRow(dy, false);
    // The last visible row is shaded in the same way, unless it is the first row and has therefore
    // been drawn already.
    if (!(dyFirst < 0 && dyLast == dyFirst))
        drawRow(dyLast, true);
}

// ---------------------------------------------------------------------------- rounded rectangles

template <class TOperator>
void ZpBitmap::RoundRectangleT(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t radius,
                               const TOperator& op)
{
    if (!mPixels || right < left || bottom < top)
        return;
    const int64_t l = left, t = top, rgt = right, btm = bottom;
    const int64_t limit = std::min((rgt - l) / 2, (btm - t) / 2);
    // The radius is capped at half the shorter side, so opposite corners can meet but not cross.
    // Zero and negative radii pass through unchanged and take the plain outline below.
    const int64_t r = radius >= limit ? limit : radius;
    if (r < 1)
    {
        // No room for a corner (or no corner radius): the plain outline, each pixel once.
        RectangleT(ZpRect(left, top, right, bottom), op);
        return;
    }
    const int64_t xL = l + r, xR = rgt - r, yT = t + r, yB = btm - r;
    // The straight parts are half-open, stopping one pixel before xR and yB, and the four plots
    // after them add the missing ends. This keeps sides without a straight part correct: with left
    // 0, right 10 and radius 5, xL and xR are both 5, the span 5 to 4 is empty, and the plot at 5
    // alone paints the top of the arc.
    SpanT(xL, t, xR - 1, op);
    SpanT(xL, btm, xR - 1, op);
    // SpanT has no vertical counterpart for 64-bit coordinates, so the column is tested and the
    // rows are clipped here, before the casts.
    if (l >= mClip.left && l <= mClip.right)
        for (int64_t y = std::max<int64_t>(yT, mClip.top); y <= std::min<int64_t>(yB - 1, mClip.bottom); ++y)
            op.Apply(PixelAt(int32_t(l), int32_t(y)), int32_t(l), int32_t(y), 255);
    if (rgt >= mClip.left && rgt <= mClip.right)
        for (int64_t y = std::max<int64_t>(yT, mClip.top); y <= std::min<int64_t>(yB - 1, mClip.bottom); ++y)
            op.Apply(PixelAt(int32_t(rgt), int32_t(y)), int32_t(rgt), int32_t(y), 255);
    PlotT(xR, btm, 255, op);
    PlotT(xR, t, 255, op);
    PlotT(rgt, yB, 255, op);
    PlotT(l, yB, 255, op);

    const double r2 = double(r) * double(r);
    int64_t v = 0;
    uint32_t F = 0;
    // Computes the same weights as the step in CircleT, with v as the outer offset and F as its
    // weight. The lambdas below read both, so step(w) has to come first.
    auto step = [&](int64_t w) {
        double d = r2 - double(w) * double(w);
        float s = float(std::sqrt(d > 0.0 ? d : 0.0));
        v = int64_t(double(s) + 1.0);
        float frac = float(double(v) - double(s));
        F = uint32_t(int32_t(255.0 - 255.0 * double(frac)));
    };
    // The four arc centres combine xL or xR with yT or yB. Offsets point away from the rectangle's
    // middle, so one step serves two mirrored positions in each corner.
    auto outer = [&](int64_t w) {
        PlotT(xR + w, yB + v, F, op);
        PlotT(xR + w, yT - v, F, op);
        PlotT(xL - w, yB + v, F, op);
        PlotT(xL - w, yT - v, F, op);
        PlotT(xR + v, yB + w, F, op);
        PlotT(xR + v, yT - w, F, op);
        PlotT(xL - v, yB + w, F, op);
        PlotT(xL - v, yT - w, F, op);
    };
    auto innerHalf = [&](int64_t w) {
        PlotT(xR + w, yB + v - 1, 255 - F, op);
        PlotT(xR + w, yT - v + 1, 255 - F, op);
        PlotT(xL - w, yB + v - 1, 255 - F, op);
        PlotT(xL - w, yT - v + 1, 255 - F, op);
    };
    auto outerOffset = [&](int64_t w) {
        step(w);
        return v;
    };
    const int64_t closing = ZpRasterDetail::FirstClosingStep(r, outerOffset);
    const std::vector<std::pair<int64_t, int64_t>> reach = {{mClip.left - xR, mClip.right - xR},
                                                            {xL - mClip.right, xL - mClip.left},
                                                            {mClip.top - yB, mClip.bottom - yB},
                                                            {yT - mClip.bottom, yT - mClip.top}};
    ZpRasterDetail::ForEachInIntervals(reach, 1, closing - 1, [&](int64_t w) {
        step(w);
        outer(w);
        // At F = 255 the inner pixel has no weight left, and plotting it would only call the
        // operator with a coverage of 0.
        if (F < 255)
        {
            innerHalf(w);
            PlotT(xR + v - 1, yB + w, 255 - F, op);
            PlotT(xR + v - 1, yT - w, 255 - F, op);
            PlotT(xL - v + 1, yB + w, 255 - F, op);
            PlotT(xL - v + 1, yT - w, 255 - F, op);
        }
    });
    const int64_t w = closing;
    step(w);
    // As in CircleT, v == w puts the outer pixel on the corner's diagonal, where its mirror image
    // is the same pixel. Otherwise v is w + 1, and the inner pixel is the one on the diagonal.
    if (v == w)
    {
        PlotT(xR + w, yB + v, F, op);
        PlotT(xR + w, yT - v, F, op);
        PlotT(xL - w, yB + v, F, op);
        PlotT(xL - w, yT - v, F, op);
    }
    else
    {
        outer(w);
        if (F < 255)
            innerHalf(w);
    }
}

template <class TOperator>
void ZpBitmap::FillRoundRectangleT(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t radius,
                                   const TOperator& op)
{
    if (!mPixels || right < left || bottom < top)
        return;
    const int64_t l = left, t = top, rgt = right, btm = bottom;
    const int64_t limit = std::min((rgt - l) / 2, (btm - t) / 2);
    const int64_t r = radius >= limit ? limit : radius;
    if (r < 1)
    {
        FillRectangleT(left, top, right, bottom, op);
        return;
    }
    const int64_t xL = l + r, xR = rgt - r, yT = t + r, yB = btm - r;
    auto band = [&](int64_t y0, int64_t y1, int64_t x0, int64_t x1) {
        for (int64_t y = std::max<int64_t>(y0, mClip.top); y <= std::min<int64_t>(y1, mClip.bottom); ++y)
            SpanT(x0, y, x1, op);
    };
    // The three bands and the corner rows divide the rectangle without overlap, so a blending
    // operator reaches a pixel only once. For a square from 0 to 9 with radius 3 the bands cover
    // columns 3 to 5 of rows 0 to 2 and 6 to 9, and all columns of rows 3 to 5. The corners keep
    // columns 0 to 2 and 6 to 9.
    band(t, yT - 1, xL, xR - 1);
    band(yB, btm, xL, xR - 1);
    band(yT, yB - 1, l, rgt);

    const float rf = float(r);
    const float r2 = float(r * r);
    auto coverage = [&](int64_t dx, int64_t dy) -> uint32_t {
        float d = float(std::sqrt(double(dx * dx + dy * dy)));
        float e = rf - d;
        double c = std::clamp(double(e) + 1.0, 0.0, 1.0);
        return uint32_t(255.0 * c);
    };
    // Paints one row of a left and a right corner together. The left corner uses offsets up to -1
    // and the right one starts at 0, because the bands stop at xR - 1 and leave column xR to the
    // corner.
    auto cornerRow = [&](int64_t dy) {
        const int64_t y = dy < 0 ? yT + dy : yB + dy;
        float a = float(dy < 0 ? -dy : dy) - 0.5f;
        float a2 = a * a;
        float diff = r2 - a2;
        float s = float(std::sqrt(double(diff > 0.0f ? diff : 0.0f)));
        // The outermost column offset, rounded up for nearly any fraction. With r = 3 and dy = -1,
        // the root of 9 - 0.25 is 2.958, adding 0.99 gives 3.948, and E is 3: offset 3 is weighted
        // by coverage, and the columns inside it are solid.
        const int64_t E = int64_t(s + 0.99f);
        if (dy == -r || dy == r)
        {
            // Every corner pixel with its own coverage; only the columns inside the clip.
            for (int64_t dx = std::max<int64_t>(-E, mClip.left - xL); dx <= std::min<int64_t>(-1, mClip.right - xL);
                 ++dx)
                PlotT(xL + dx, y, coverage(dx, dy), op);
            for (int64_t dx = std::max<int64_t>(0, mClip.left - xR); dx <= std::min<int64_t>(E, mClip.right - xR); ++dx)
                PlotT(xR + dx, y, coverage(dx, dy), op);
        }
        else
        {
            PlotT(xL - E, y, coverage(-E, dy), op);
            SpanT(xL - E + 1, y, xL - 1, op);
            SpanT(xR, y, xR + E - 1, op);
            PlotT(xR + E, y, coverage(E, dy), op);
        }
    };
    // Corner rows inside the clip only: top corners dy = -r .. -1 on rows yT + dy, bottom corners
    // dy = 0 .. r on rows yB + dy.
    for (int64_t dy = std::max<int64_t>(-r, mClip.top - yT); dy <= std::min<int64_t>(-1, mClip.bottom - yT); ++dy)
        cornerRow(dy);
    for (int64_t dy = std::max<int64_t>(0, mClip.top - yB); dy <= std::min<int64_t>(r, mClip.bottom - yB); ++dy)
        cornerRow(dy);
}

// ---------------------------------------------------------------------------- scaled blits

template <class TOperator>
void ZpBitmap::StretchBltT(int32_t x0i, int32_t y0i, int32_t x1i, int32_t y1i, const ZpBitmap& source, float uL,
                           float vT, float uR, float vB, const TOperator& op)
{
    if (!mPixels || !source.mPixels || mPalette || source.mPalette)
        return;
    // Comparisons with NaN are false, so the order test below would let one through to the
    // conversions to integer.
    if (!std::isfinite(uL) || !std::isfinite(vT) || !std::isfinite(uR) || !std::isfinite(vB))
        return;
    int64_t x0 = x0i, y0 = y0i, x1 = x1i, y1 = y1i;
    if (x1 < x0 || y1 < y0 || uR < uL || vB < vT)
        return;
    // Source distance per destination pixel, with both end pixels included: columns 0 to 9 over u
    // from 0 to 4.5 give 0.5. For a single column or an equal uL and uR the step is 0, and its
    // inverse is set to 0 too, so the corrections below move nothing and no division by zero
    // occurs.
    const float du = x1 == x0 ? 0.0f : (uR - uL) / float(x1 - x0);
    const float dv = y1 == y0 ? 0.0f : (vB - vT) / float(y1 - y0);
    const float idu = du == 0.0f ? 0.0f : 1.0f / du;
    const float idv = dv == 0.0f ? 0.0f : 1.0f / dv;
    const int64_t W = source.mWidth, H = source.mHeight;
    // Cutting the destination moves the source start by the same distance, so the visible part
    // shows what it would show unclipped. This comes before the test for uL < 0, which needs the
    // source position of the column actually drawn first.
    if (x0 < mClip.left)
    {
        uL += float(mClip.left - x0) * du;
        x0 = mClip.left;
    }
    if (y0 < mClip.top)
    {
        vT += float(mClip.top - y0) * dv;
        y0 = mClip.top;
    }
    if (uL < 0.0f)
    {
        // Skips destination columns that would sample left of the source. With uL = -3 and du =
        // 0.5 the product is -6, so x0 moves 6 columns to the right and sampling starts at 0.
        x0 -= ZpTruncSaturated(double(uL * idu));
        uL = 0.0f;
    }
    if (vT < 0.0f)
    {
        y0 -= ZpTruncSaturated(double(vT * idv));
        vT = 0.0f;
    }
    if (x1 > mClip.right)
    {
        uR -= float(x1 - mClip.right) * du;
        x1 = mClip.right;
    }
    if (y1 > mClip.bottom)
    {
        vB -= float(y1 - mClip.bottom) * dv;
        y1 = mClip.bottom;
    }
    // Counted from the final x0 and uL, so it has to follow the adjustments on the left. For a
    // source 4 wide with uL = 0 and du = 0.5, (3 - 0) * 2 = 6, so the last column is x0 + 6 and
    // samples u = 3.
    if (uR >= float(W))
        x1 = x0 + ZpTruncSaturated(double((float(W - 1) - uL) * idu));
    if (vB >= float(H))
        y1 = y0 + ZpTruncSaturated(double((float(H - 1) - vT) * idv));
    // The right edge may just have been recomputed from the source size, so it is held to the clip
    // again before rows are written.
    x1 = std::min<int64_t>(x1, mClip.right);
    y1 = std::min<int64_t>(y1, mClip.bottom);
    if (x1 < x0 || y1 < y0)
        return;
    for (int64_t y = y0; y <= y1; ++y)
    {
        const float v = vT + float(y - y0) * dv;
        ZpColor* row = GetRow(int32_t(y));
        for (int64_t x = x0; x <= x1; ++x)
            op.Apply(row[x], source.GetPixelBilinear(uL + float(x - x0) * du, v));
    }
}

// Scales horizontally like StretchBltT but repeats the source rows rT to rB vertically, unscaled.
template <class TOperator>
void ZpBitmap::StretchBltHT(int32_t x0i, int32_t y0i, int32_t x1i, int32_t y1i, const ZpBitmap& source, float uL,
                            int32_t rT, float uR, int32_t rB, const TOperator& op)
{
    if (!mPixels || !source.mPixels || mPalette || source.mPalette || !std::isfinite(uL) || !std::isfinite(uR))
        return;
    int64_t x0 = x0i, y0 = y0i, x1 = x1i, y1 = y1i, top = rT, bottom = rB;
    if (x1 < x0 || y1 < y0 || uR < uL || bottom < top)
        return;
    const float du = x1 == x0 ? 0.0f : (uR - uL) / float(x1 - x0);
    const float idu = du == 0.0f ? 0.0f : 1.0f / du;
    const int64_t W = source.mWidth, H = source.mHeight;
    if (x0 < mClip.left)
    {
        uL += float(mClip.left - x0) * du;
        x0 = mClip.left;
    }
    // The clipped first row gets its own variable, because y0 must remain the unclipped top for
    // the tile phase below.
    const int64_t ys = std::max<int64_t>(y0, mClip.top);
    if (uL < 0.0f)
    {
        x0 -= ZpTruncSaturated(double(uL * idu));
        uL = 0.0f;
    }
    if (top < 0)
        top = 0;
    if (x1 > mClip.right)
    {
        uR -= float(x1 - mClip.right) * du;
        x1 = mClip.right;
    }
    y1 = std::min<int64_t>(y1, mClip.bottom);
    if (uR >= float(W))
        x1 = x0 + ZpTruncSaturated(double((float(W - 1) - uL) * idu));
    if (bottom >= H)
        bottom = H - 1;
    x1 = std::min<int64_t>(x1, mClip.right);
    if (x1 < x0 || y1 < ys || bottom < top)
        return;
    const int64_t n = bottom - top + 1;
    for (int64_t y = ys; y <= y1; ++y)
    {
        // Counting from the unclipped y0 keeps the pattern in place when the clip hides its
        // beginning. With source rows 0 to 2, y0 = -4 and a first visible row 0, (0 + 4) % 3 = 1,
        // so drawing starts with source row 1.
        const float v = float(top + (y - y0) % n);
        ZpColor* row = GetRow(int32_t(y));
        for (int64_t x = x0; x <= x1; ++x)
            op.Apply(row[x], source.GetPixelBilinear(uL + float(x - x0) * du, v));
    }
}

// The counterpart of StretchBltHT: it scales vertically and repeats the source columns cL to cR.
// Here x0 stays unclipped for the phase, and xs is the first column drawn.
template <class TOperator>
void ZpBitmap::StretchBltVT(int32_t x0i, int32_t y0i, int32_t x1i, int32_t y1i, const ZpBitmap& source, int32_t cL,
                            float vT, int32_t cR, float vB, const TOperator& op)
{
    if (!mPixels || !source.mPixels || mPalette || source.mPalette || !std::isfinite(vT) || !std::isfinite(vB))
        return;
    int64_t x0 = x0i, y0 = y0i, x1 = x1i, y1 = y1i, left = cL, right = cR;
    if (x1 < x0 || y1 < y0 || right < left || vB < vT)
        return;
    const float dv = y1 == y0 ? 0.0f : (vB - vT) / float(y1 - y0);
    const float idv = dv == 0.0f ? 0.0f : 1.0f / dv;
    const int64_t W = source.mWidth, H = source.mHeight;
    const int64_t xs = std::max<int64_t>(x0, mClip.left);
    if (y0 < mClip.top)
    {
        vT += float(mClip.top - y0) * dv;
        y0 = mClip.top;
    }
    if (left < 0)
        left = 0;
    if (vT < 0.0f)
    {
        y0 -= ZpTruncSaturated(double(vT * idv));
        vT = 0.0f;
    }
    x1 = std::min<int64_t>(x1, mClip.right);
    if (y1 > mClip.bottom)
    {
        vB -= float(y1 - mClip.bottom) * dv;
        y1 = mClip.bottom;
    }
    if (right >= W)
        right = W - 1;
    if (vB >= float(H))
        y1 = y0 + ZpTruncSaturated(double((float(H - 1) - vT) * idv));
    y1 = std::min<int64_t>(y1, mClip.bottom);
    // right < left has to be rejected after the tile is cut to the source; otherwise n could be
    // zero or negative in the modulo below.
    if (x1 < xs || y1 < y0 || right < left)
        return;
    const int64_t n = right - left + 1;
    for (int64_t y = y0; y <= y1; ++y)
    {
        const float v = vT + float(y - y0) * dv;
        ZpColor* row = GetRow(int32_t(y));
        for (int64_t x = xs; x <= x1; ++x)
            op.Apply(row[x], source.GetPixelBilinear(float(left + (x - x0) % n), v));
    }
}

// ---------------------------------------------------------------------------- lines

template <class TOperator>
void ZpBitmap::LineToPreciseT(double x0, double y0, double x1, double y1, const TOperator& op)
{
    if (!mPixels || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    ZpPointF p{x0, y0}, q{x1, y1};
    ZpRectD clip{double(mClip.left), double(mClip.top), double(mClip.right), double(mClip.bottom)};
    if (!ZpClipSegment(clip, p, q))
        return;
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // A segment of zero length keeps the direction (1, 0), so the loop over x paints one splat and
    // stops.
    double sx = 1.0, sy = 0.0;
    if (length != 0.0)
    {
        sx = dx / length;
        sy = dy / length;
    }
    // Spreads one sample over the four pixels around it, weighted by its fractional position. The
    // + 1 and the 256 make the shift by 8 give a full 255 at whole coordinates: 255 * 256 >> 8 is
    // 255, while the neighbour's 255 * 1 >> 8 is 0. At x = 10.5 and a whole y, wx is 127 and the
    // two pixels get 128 and 127.
    auto splat = [&](double x, double y) {
        const int64_t ix = int64_t(x), iy = int64_t(y);
        int32_t wx = int32_t((x - double(ix)) * 255.0), wy = int32_t((y - double(iy)) * 255.0);
        wx = std::clamp(wx, 0, 255);
        wy = std::clamp(wy, 0, 255);
        const uint32_t c11 = uint32_t(wy * (wx + 1)) >> 8;
        const uint32_t c10 = uint32_t((255 - wy) * (wx + 1)) >> 8;
        const uint32_t c01 = uint32_t(wy * (256 - wx)) >> 8;
        const uint32_t c00 = uint32_t((255 - wy) * (256 - wx)) >> 8;
        if (c11)
            PlotT(ix + 1, iy + 1, c11, op);
        if (c10)
            PlotT(ix + 1, iy, c10, op);
        if (c01)
            PlotT(ix, iy + 1, c01, op);
        if (c00)
            PlotT(ix, iy, c00, op);
    };
    // On a nearly vertical line x hardly changes and cannot measure progress, so y drives the
    // loop. The ends are swapped if needed to make y increase, and the direction is reversed with
    // them.
    if (std::abs(sx) < 0.001)
    {
        ZpPointF start = p;
        double endY = q.y;
        if (q.y < p.y)
        {
            start = q;
            endY = p.y;
            sx = -sx;
            sy = -sy;
        }
        double x = start.x, y = start.y;
        while (y <= endY + 1.2e-38)
        {
            splat(x, y);
            x += sx;
            y += sy;
        }
    }
    else
    {
        double x = p.x, y = p.y;
        while (x <= q.x + 1.2e-38)
        {
            splat(x, y);
            x += sx;
            y += sy;
        }
    }
}

// Draws from the precise pen to the given point and then moves the pen there. A point practically
// equal to the pen draws nothing and leaves the pen where it is.
template <class TOperator>
void ZpBitmap::LineToPreciseT(const ZpPointF& to, const TOperator& op)
{
    if (std::abs(to.x - mPrecisePen.x) < 1e-50 && std::abs(to.y - mPrecisePen.y) < 1e-50)
        return;
    LineToPreciseT(mPrecisePen.x, mPrecisePen.y, to.x, to.y, op);
    mPrecisePen = to;
}

// Integer line in which two pixels, side by side across the main direction, share a weight of 255
// at each step. The error e decides when the minor coordinate moves, and s tracks the line's
// distance from the current pixel in 256ths, scaled by twice the major length.
template <class TOperator>
void ZpBitmap::LineT(int32_t x0i, int32_t y0i, int32_t x1i, int32_t y1i, const TOperator& op)
{
    if (!mPixels)
        return;
    ZpPoint p{x0i, y0i}, q{x1i, y1i};
    if (!ZpClipLineToRect(mClip, p, q))
        return;
    int64_t x = p.x, y = p.y;
    const int64_t dx = int64_t(q.x) - p.x, dy = int64_t(q.y) - p.y;
    const int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    int64_t stepX = dx > 0 ? 1 : (dx < 0 ? -1 : 0), stepY = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    if (ay < ax)
    {
        int64_t e = -ax, s = 0;
        if (stepY == 0)
            stepY = 1;
        while (x != q.x)
        {
            // From (0, 0) to (4, 1), t runs through 0, 64, -128 and -64. At x = 1, row 0 gets 191
            // and row 1 gets 64. Then y moves to 1, t turns negative, and the second pixel lies on
            // the side the line came from: at x = 2, row 1 gets 127 and row 0 gets 128.
            const int64_t t = s / (2 * ax);
            const int64_t m = t < 0 ? -t : t;
            if (255 - m > 0)
                PlotT(x, y, uint32_t(255 - m), op);
            if (m > 0)
                PlotT(x, t >= 0 ? y + stepY : y - stepY, uint32_t(m), op);
            e += 2 * ay;
            s += 2 * ay * 256;
            // Moving y by one pixel takes a whole pixel, 256 units, off s. Both accumulators must
            // change together with y, or the weights would refer to the wrong row.
            if (e >= 0)
            {
                e -= 2 * ax;
                y += stepY;
                s -= 2 * ax * 256;
            }
            x += stepX;
        }
    }
    else
    {
        int64_t e = -ay, s = 0;
        if (stepX == 0)
            stepX = 1;
        while (y != q.y)
        {
            const int64_t t = s / (2 * ay);
            const int64_t m = t < 0 ? -t : t;
            if (255 - m > 0)
                PlotT(x, y, uint32_t(255 - m), op);
            if (m > 0)
                PlotT(t >= 0 ? x + stepX : x - stepX, y, uint32_t(m), op);
            e += 2 * ax;
            s += 2 * ax * 256;
            if (e >= 0)
            {
                x += stepX;
                e -= 2 * ay;
                s -= 2 * ay * 256;
            }
            y += stepY;
        }
    }
    // The loops stop before the end point, so it is painted here with full weight. This also
    // paints a line that consists of one point, for which neither loop runs.
    PlotT(x, y, 255, op);
}

template <class TOperator>
void ZpBitmap::LineToT(const ZpPoint& to, const TOperator& op)
{
    if (to == mPen)
        return;
    LineT(mPen.x, mPen.y, to.x, to.y, op);
    mPen = to;
}

// Starts by placing mPen on the first point, so a single point moves the pen and draws nothing.
// After the call the pen is on the last point.
template <class TOperator>
void ZpBitmap::PolyLineT(const ZpPoint* points, int32_t count, const TOperator& op)
{
    if (!points || count <= 0)
        return;
    mPen = points[0];
    for (int32_t i = 1; i < count; ++i)
        LineToT(points[i], op);
}

// ---------------------------------------------------------------------------- polygons

struct ZpPolygonEdge
{
    // The current point starts at the upper end of the edge and moves down row by row, while the
    // top and bottom points keep the edge's fixed ends.
    int32_t currentX;
    int32_t currentY;
    int32_t topX;
    int32_t topY;
    int32_t bottomX;
    int32_t bottomY;
    int32_t direction; // +1: the polygon runs downwards along the edge, -1 upwards
};

// Edge table sorted by top y, then top x, with the library's list quicksort (ties land where
// that sort puts them, which decides the spans at shared vertices).
void ZpSortPolygonEdges(std::vector<ZpPolygonEdge>& edges);
// The active edges of the first drawn row when the polygon starts above the clip rectangle's
// top: every edge crossing row y, in the order that walking the rows from the top would leave.
void ZpActivatePolygonEdgesAt(const std::vector<ZpPolygonEdge>& table, size_t& next, int64_t y,
                              std::vector<ZpPolygonEdge>& active);
// Inclusive column pairs to paint on one row, from the active edges in x order.
void ZpPolygonRowSpans(const std::vector<ZpPolygonEdge>& active, int32_t clipLeft, int32_t clipRight,
                       std::vector<std::pair<int32_t, int32_t>>& spans);
// Advances the active edges to the next row; edges that end leave the list. Keeps x order.
void ZpAdvancePolygonEdges(std::vector<ZpPolygonEdge>& active);

template <class TOperator>
void ZpBitmap::FillPolygonT(const ZpPoint* points, int32_t count, const TOperator& op)
{
    if (!mPixels || !points || count <= 0 || mClip.IsEmpty())
        return;
    std::vector<ZpPolygonEdge> table;
    table.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        // Point 0 is paired with the last one, which closes the outline without the caller
        // repeating a point.
        const ZpPoint& p = points[i == 0 ? count - 1 : i - 1];
        const ZpPoint& q = points[i];
        // Horizontal edges are dropped, since an edge has to cross rows to bound a span. If all
        // edges are horizontal, the table stays empty and nothing is filled.
        if (p.y == q.y)
            continue;
        if (p.y <= q.y)
            table.push_back(ZpPolygonEdge{p.x, p.y, p.x, p.y, q.x, q.y, 1});
        else
            table.push_back(ZpPolygonEdge{q.x, q.y, q.x, q.y, p.x, p.y, -1});
    }
    if (table.empty())
        return;
    ZpSortPolygonEdges(table);
    std::vector<ZpPolygonEdge> active;
    std::vector<std::pair<int32_t, int32_t>> spans;
    size_t next = 0;
    // Rows above the clip rectangle are not walked one by one: drawing starts at its top.
    const int64_t y0 = std::max<int64_t>(table[0].topY, mClip.top);
    // On return, next has to be past the entries that start at or above y0. The loop below picks
    // up edges only when their top equals the new row, so an earlier entry would hold back those
    // behind it.
    ZpActivatePolygonEdgesAt(table, next, y0, active);
    int64_t y = y0;
    while (!active.empty() && y <= mClip.bottom)
    {
        ZpPolygonRowSpans(active, mClip.left, mClip.right, spans);
        ZpColor* row = GetRow(int32_t(y));
        for (const auto& span : spans)
            op.ApplySpan(row + span.first, span.first, int32_t(y), span.second - span.first + 1);
        // The active edges move to the new row before the edges starting there are added, so the
        // sort compares x positions that belong to the same row.
        ZpAdvancePolygonEdges(active);
        ++y;
        while (next < table.size() && table[next].topY == y)
            active.push_back(table[next++]);
        // Stable sort by current x; the list changes little from row to row.
        for (size_t i = 1; i < active.size(); ++i)
            for (size_t j = i; j > 0 && active[j - 1].currentX > active[j].currentX; --j)
                std::swap(active[j - 1], active[j]);
    }
}

// ---------------------------------------------------------------------------- alpha masks

template <class TOperator>
void ZpBitmap::DrawAlphaMaskT(int32_t left, int32_t top, int32_t right, int32_t bottom, const ZpAlphaMask& mask,
                              int32_t maskX, int32_t maskY, const TOperator& op, bool inverted)
{
    if (!mPixels || mask.IsEmpty())
        return;
    ZpRect r(left, top, right, bottom);
    ZpPoint m{maskX, maskY};
    if (ClipBlit(r, mask, m))
        return;
    // Inverting turns a mask value of 0 into 255, so pixels outside the runs have to be painted as
    // well and the runs cannot be used as a shortcut.
    if (inverted || !mask.HasRuns())
    {
        for (int32_t y = r.top; y <= r.bottom; ++y)
        {
            ZpColor* row = GetRow(y);
            const int32_t my = m.y + (y - r.top);
            for (int32_t x = r.left; x <= r.right; ++x)
            {
                uint32_t value = mask.GetValue(m.x + (x - r.left), my);
                op.Apply(row[x], x, y, inverted ? 255 - value : value);
            }
        }
        return;
    }
    const int32_t lastRow = m.y + (r.bottom - r.top);
    const int32_t lastColumn = m.x + (r.right - r.left);
    for (const ZpAlphaRun& run : mask.GetRuns())
    {
        // The runs are taken in ascending row order: rows above the visible part are skipped, and
        // the first one below it ends the loop.
        if (run.row < m.y)
            continue;
        if (run.row > lastRow)
            break;
        const int32_t y = run.row + r.top - m.y;
        ZpColor* row = GetRow(y);
        // The run is cut to the visible mask columns, in mask coordinates; the shift to bitmap
        // columns comes afterwards. With r.left = 50 and m.x = 10, mask column 12 lands on x = 52.
        for (int32_t column = std::max(run.first, m.x); column <= std::min(run.last, lastColumn); ++column)
        {
            const int32_t x = column + r.left - m.x;
            op.Apply(row[x], x, y, mask.GetValue(column, run.row));
        }
    }
}
