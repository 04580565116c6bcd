/*
 * Shows an envelope as a curve with draggable points inside a graph editor and turns mouse and key
 * events into edits of it. OnViewChanged derives the linear maps between pixels and values, so it
 * has to run before painting, hit tests or drags, which all go through these maps. A left press
 * picks a drag mode in StartDrag or begins a stroke, moves continue it, and the release ends it
 * and posts a change that is still pending. Point edits run under the optional lock mLock, while
 * Paint works from a copy taken under it. The menu actions apply commands to a list of point
 * pointers and then notify.
 */
#include "gui/graphs/zp_envelope_graph.h"
#include "gui/graphs/zp_envelope_graph_menu.h"

#include "core/zp_display_text.h"
#include "core/zp_formatter.h"
#include "core/zp_library.h"
#include "core/zp_lock.h"
#include "core/zp_translation.h"
#include "graphics/zp_drawer.h"
#include "graphics/zp_drawer_clip.h"
#include "gui/controls/zp_control_helpers.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"
#include "io/zp_xml_item.h"

#include <algorithm>
#include <cmath>

namespace {

// Virtual key codes, not characters, so the letter below matches with or without Shift.
constexpr uint32_t kKeyDelete = 0x2E;
constexpr uint32_t kKeyA = 0x41;
// Point-type flag of the types whose handle sits on the curve at the segment's middle.
constexpr uint32_t kTypeHandleOnCurve = 4;

// Works on its own copy of the colour, so the caller's stays as it was. An alpha outside 0..255 is
// clamped, where the bare cast to a byte would wrap.
ZpColor WithAlpha(ZpColor c, int32_t alpha)
{
    c.a = uint8_t(std::clamp(alpha, 0, 255));
    return c;
}

// One locked axis is enough to keep a point from being removed. IsMovable is more lenient and
// still accepts a point with one free axis.
bool IsRemovable(const ZpEnvelopePoint& p)
{
    return (p.flags & (kZpPointLockX | kZpPointLockY | kZpPointLocked)) == 0;
}

// Tests the lock of the whole point; the locks of single axes do not count here.
bool IsLocked(const ZpEnvelopePoint& p)
{
    return (p.flags & kZpPointLocked) != 0;
}

// A column range of the drawing and removal strokes from the previous pointer column lx to px.
void StrokeColumns(int32_t px, int32_t lx, int32_t sameLeft, int32_t& from, int32_t& to)
{
    // The range leaves out the column lx, so that a point set there by the previous step survives,
    // and reaches three columns ahead of the pointer. From 10 to 14 it is 11..17, from 14 back to
    // 10 it is 7..13, and at rest on 14 with sameLeft 3 it is 11..17.
    if (lx < px)
        from = lx + 1, to = px + 3;
    else if (lx == px)
        from = px - sameLeft, to = px + 3;
    else
        from = px - 3, to = lx - 1;
}

} // namespace

// The palette of one Paint call, derived from the graph's single colour; the selected and locked
// colours are fixed.
struct ZpEnvelopeGraph::Colors
{
    ZpColor line, fill, darkFill, handle;
    ZpColor selected = ZpColor(0, 255, 0, 255);
    // With blue first this is opaque red, while the selected colour above is opaque green.
    ZpColor locked = ZpColor(0, 0, 255, 255); // blue, green, red, alpha

    explicit Colors(ZpColor c)
    {
        // The alpha is scaled in 256ths: an opaque colour gets 200 for the line and 100 for the
        // fill, and a fully transparent one stays at 0.
        line = WithAlpha(c, ((c.a + 1) * 200) >> 8);
        fill = WithAlpha(c, ((c.a + 1) * 100) >> 8);
        // Lowers the strongest channel by 128 and the others in proportion, which keeps the hue.
        // Red 200, green 100, blue 50 gives k = 72 and so 72, 36, 18. With no channel above 128
        // the result is black, and the test for m == 0 avoids a division by zero.
        const int32_t m = std::max({int32_t(c.r), int32_t(c.g), int32_t(c.b)});
        const int32_t k = m >= 128 ? m - 128 : 0;
        darkFill = fill;
        darkFill.r = uint8_t(m == 0 ? 0 : c.r * k / m);
        darkFill.g = uint8_t(m == 0 ? 0 : c.g * k / m);
        darkFill.b = uint8_t(m == 0 ? 0 : c.b * k / m);
        // The handle keeps hue and saturation but takes the opposite brightness, so that it stands
        // out from the line: a value of 255 becomes 0. The alpha is set last, so it equals the
        // line's whatever SetHSV does to it.
        handle = line;
        int32_t h = 0, s = 0, v = 0;
        handle.GetHSV(h, s, v);
        handle.SetHSV(h, s, 255 - v);
        handle.a = line.a;
    }
};

// The graph starts with an envelope of its own and a computer prepared for it, so mEnvelope is
// usable before SetEnvelope is called from outside.
ZpEnvelopeGraph::ZpEnvelopeGraph()
{
    SetFlag(kFill | (1u << 6) | (1u << 8) | (1u << 9) | kContinuousNotify, true);
    CreateOwnEnvelope();
    mComputer.Prepare(*mEnvelope);
}

// An envelope that was handed over without ownership is left to its owner.
ZpEnvelopeGraph::~ZpEnvelopeGraph()
{
    if (HasFlag(kOwnsEnvelope))
        delete mEnvelope;
}

// Takes over the envelope when owned is true, otherwise just refers to it, and then the caller
// must keep it alive. The pixel maps keep the old range until OnViewChanged runs.
void ZpEnvelopeGraph::SetEnvelope(ZpEnvelope* envelope, bool owned)
{
    // The comparison lets a caller pass the current envelope again to change who owns it, without
    // deleting the object that is about to be kept.
    if (HasFlag(kOwnsEnvelope) && envelope != mEnvelope)
        delete mEnvelope;
    mEnvelope = envelope;
    SetFlag(kOwnsEnvelope, owned);
}

// Goes through SetEnvelope, so a previously owned envelope is deleted on the way. The new one
// spans 0..1 on both axes.
void ZpEnvelopeGraph::CreateOwnEnvelope()
{
    SetEnvelope(new ZpEnvelope(0.0, 1.0, 0.0, 1.0), true);
}

void ZpEnvelopeGraph::GetRange(double& xMinimum, double& xMaximum, double& yMinimum, double& yMaximum)
{
    xMinimum = mEnvelope->minx;
    xMaximum = mEnvelope->maxx;
    yMinimum = mEnvelope->miny;
    yMaximum = mEnvelope->maxy;
}

// Computes offset, scale and origin for each axis, and the inverse scale for the way back. The
// divisions need an envelope range, a view window and a plot size that are not zero.
void ZpEnvelopeGraph::OnViewChanged(ZpGraphEditor& editor)
{
    const ZpEnvelope& e = *mEnvelope;
    const ZpRect& p = editor.GetPlotRect();
    // The view limits are fractions of the whole range. With a range of 0..1, a view of 0.25..0.75
    // and a plot from 100 to 300, x0 is 0.25 and w is 0.5, which gives 400 pixels per unit; pixel
    // 200 then maps back to 100 * 0.0025 + 0.25 = 0.5.
    const double x0 = e.minx + (e.maxx - e.minx) * editor.mXFrom;
    const double w = (e.maxx - e.minx) * (editor.mXTo - editor.mXFrom);
    mXOffset = -x0;
    mXOrigin = p.left;
    mXScale = (double(p.right) - p.left) / w;
    mXInverse = w / (double(p.right) - p.left);
    const double y0 = e.miny + (e.maxy - e.miny) * editor.mYFrom;
    const double h = (e.maxy - e.miny) * (editor.mYTo - editor.mYFrom);
    mYOffset = -y0;
    // Rows grow downward while values grow upward, so the origin is the bottom edge and both the
    // scale and its inverse are negative. With a plot from 0 to 100 and a full view of 0..1, row
    // 75 gives (75 - 100) * -0.01 = 0.25.
    mYOrigin = p.bottom;
    mYScale = (double(p.top) - p.bottom) / h;
    mYInverse = -(h / (double(p.bottom) - p.top));
    // These turn a value into its fraction of the whole range, the unit in which the editor snaps.
    mXRangeInverse = 1.0 / (e.maxx - e.minx);
    mYRangeInverse = 1.0 / (e.maxy - e.miny);
    // Remembers the range for which the maps were made.
    mRanges[0] = e.minx, mRanges[1] = e.maxx, mRanges[2] = e.miny, mRanges[3] = e.maxy;
}

// Snapping happens on the fraction of the whole range: the value is normalized, snapped by the
// editor and scaled back. Without snap the result is not limited, so a pixel beside the plot gives
// a value beyond the visible part.
double ZpEnvelopeGraph::PixelToX(ZpGraphEditor& editor, double pixel, bool snap) const
{
    const double x = (pixel - mXOrigin) * mXInverse - mXOffset;
    if (!snap)
        return x;
    const double n = editor.SnapX((x - mEnvelope->minx) * mXRangeInverse);
    return mEnvelope->minx + n * (mEnvelope->maxx - mEnvelope->minx);
}

// The counterpart of PixelToX; the negative mYInverse turns a higher row number into a lower
// value.
double ZpEnvelopeGraph::PixelToY(ZpGraphEditor& editor, double pixel, bool snap) const
{
    const double y = (pixel - mYOrigin) * mYInverse - mYOffset;
    if (!snap)
        return y;
    const double n = editor.SnapY((y - mEnvelope->miny) * mYRangeInverse);
    return mEnvelope->miny + n * (mEnvelope->maxy - mEnvelope->miny);
}

// Truncates as the hit tests do, while Paint rounds its points, so the two can differ by a pixel.
int32_t ZpEnvelopeGraph::ColumnOf(double x) const
{
    return ZpTruncToInt32(XToPixel(x));
}

// With kContinuousNotify set, each call posts at once and the argument plays no part. Otherwise
// the flag is just stored, and the release of the mouse button posts one change for the whole
// gesture.
void ZpEnvelopeGraph::MarkChanged(bool pending)
{
    if (HasFlag(kContinuousNotify))
        PostChange();
    else
        SetFlag(kChangePending, pending);
}

void ZpEnvelopeGraph::PostChange()
{
    mChangeEvent.Post(ZpGetWindows(), this);
}

// One free axis is enough, provided the point as a whole is not locked; MovePoints then leaves the
// locked axis alone.
bool ZpEnvelopeGraph::IsMovable(const ZpEnvelopePoint& p) const
{
    return (p.flags & kZpPointLocked) == 0 &&
           (p.flags & (kZpPointLockX | kZpPointLockY)) != (kZpPointLockX | kZpPointLockY);
}

// ---------------------------------------------------------------------------------------------
// Paint

ZpString ZpEnvelopeGraph::PointLabel(ZpGraphEditor& editor, const ZpEnvelopePoint& p)
{
    // A callback in mPointText replaces the editor's own format for the labels of points and line
    // ends.
    return mPointText != nullptr ? mPointText(*this, p) : editor.FormatPoint(p.x, p.y);
}

// Draws from back to front: fill, curve, points with their smoothing bars, curvature handles, and
// last the rectangle and label of a running drag.
void ZpEnvelopeGraph::Paint(ZpGraphEditor& editor, ZpDrawer& drawer)
{
    if (mEnvelope == nullptr || mEnvelope->GetCount() == 0)
        return;
    ZpDrawerClip frameClip(&drawer, editor.GetFrameRect(), true);
    // The clip from before the frame was applied is kept because the points are clipped to the
    // overlay rectangle instead, which has to be intersected with it by hand.
    const ZpRect initialClip = frameClip.GetSavedClip();
    const ZpRect clip = drawer.GetClipRect();
    const ZpRect& plot = editor.GetPlotRect();
    // The visible part of the plot. It may be empty, with right below left; then no columns are
    // sampled and fill and curve are skipped.
    const ZpRect v(std::max(clip.left, plot.left), std::max(clip.top, plot.top), std::min(clip.right, plot.right),
                   std::min(clip.bottom, plot.bottom));
    const Colors colors(GetColor(editor, drawer));

    // The copy is taken under the lock, so the loops below see one consistent set of points even
    // if the envelope is edited meanwhile, and the lock is not held during the drawing.
    ZpEnvelope copy;
    {
        ZpOptionalLockGuard guard(mLock);
        copy = *mEnvelope;
        try
        {
            mComputer.Prepare(copy);
        }
        catch (...)
        {
            // A point type outside the known ones: nothing sensible to draw.
            return;
        }
    }
    if (copy.GetCount() == 0)
        return;

    const auto valueX = [this](double pixel) { return (pixel - mXOrigin) * mXInverse - mXOffset; };
    std::vector<double> columns;
    if (v.right >= v.left && v.bottom >= v.top)
    {
        // Both edges are inclusive: columns 100..103 are four samples. The test above ensures that
        // n is at least 1, so the division by n is defined.
        const int32_t n = v.right - v.left + 1;
        columns.resize(size_t(n));
        const double xa = valueX(v.left), xb = valueX(v.right);
        mComputer.FillDouble(columns.data(), xa, (xb - xa) / n, n);
    }
    // Columns outside the sampled range read the nearest sample: with four samples from 100 on,
    // column 98 reads the first and 110 the last. The samples must not be empty, which both places
    // that use this have checked before.
    const auto column = [&](int32_t c) {
        return columns[size_t(std::clamp(c - v.left, 0, int32_t(columns.size()) - 1))];
    };

    if (HasFlag(kFill) && !columns.empty())
    {
        ZpDrawerClip fillClip(&drawer, v, false);
        // The fill runs between this row and the curve. The curve may lie on either side of it,
        // hence the minimum and maximum when the strip is built.
        const int32_t base = ZpRoundHalfUp(YToPixel(mBaseLevel));
        for (size_t i = 0; i < columns.size(); ++i)
        {
            // A sample that is infinite or not a number counts as 0, since it could not be turned
            // into a row.
            const double value = std::isfinite(columns[i]) ? std::clamp(columns[i], 0.0, 1.0) : 0.0;
            const int32_t row = ZpRoundHalfUp(YToPixel(value));
            const int32_t x = v.left + int32_t(i);
            drawer.FillRectangleGradient(ZpRect(x, std::min(base, row), x, std::max(base, row)), colors.fill,
                                         colors.darkFill, 2, ZpColorOp(1));
        }
    }

    const bool enabled = HasFlag(kEnabled);
    const int32_t count = copy.GetCount();
    if (!columns.empty())
    {
        // Each pair of neighbours is one segment, drawn column by column from the samples so that
        // curved types keep their shape.
        for (int32_t k = 0; k + 1 < count; ++k)
        {
            const ZpEnvelopePoint& p = copy[k];
            const ZpEnvelopePoint& q = copy[k + 1];
            int32_t a = ZpRoundHalfUp(XToPixel(p.x)), b = ZpRoundHalfUp(XToPixel(q.x));
            if (b < 0 || a >= plot.right)
                continue;
            a = std::clamp(a, v.left, v.right);
            b = std::clamp(b, v.left, v.right);
            // An enabled graph starts and ends a segment at the height of the points themselves,
            // so corners and jumps between two columns still meet the markers. A disabled one
            // shows no markers and uses just the samples.
            drawer.MoveToPrecise(enabled ? ZpPointF{double(a), YToPixel(p.y)}
                                         : ZpPointF{double(a), YToPixel(column(a))});
            for (int32_t c = a + 1; c <= b; ++c)
                drawer.LineToPrecise(ZpPointF{double(c), YToPixel(column(c))}, colors.line, ZpColorOp(1));
            if (enabled)
                drawer.LineToPrecise(ZpPointF{XToPixel(q.x), YToPixel(q.y)}, colors.line, ZpColorOp(1));
        }
    }

    // The rest serves editing by points, which neither a disabled graph nor the drawing mode
    // offers.
    if (!enabled || copy.DrawingMode)
        return;

    // Previews the selection while the rectangle is dragged; the flags change on release. Without
    // a rectangle the limits are 1 and 0, an interval that no coordinate can lie in, so the test
    // below fails for all points.
    const bool rectangle = HasFlag(kDragging) && mDragMode == kDragRectangle;
    const double left = rectangle ? std::min(mRectX1, mRectX2) : 1.0,
                 right = rectangle ? std::max(mRectX1, mRectX2) : 0.0;
    const double bottom = rectangle ? std::min(mRectY1, mRectY2) : 1.0,
                 top = rectangle ? std::max(mRectY1, mRectY2) : 0.0;
    {
        const ZpRect& o = editor.GetOverlayRect();
        ZpDrawerClip pointClip(&drawer,
                               ZpRect(std::max(o.left, initialClip.left), std::max(o.top, initialClip.top),
                                      std::min(o.right, initialClip.right), std::min(o.bottom, initialClip.bottom)),
                               false);
        for (int32_t i = 0; i < count; ++i)
        {
            const ZpEnvelopePoint& p = copy[i];
            const int32_t px = ZpRoundHalfUp(XToPixel(p.x)), py = ZpRoundHalfUp(YToPixel(p.y));
            // A single point has no neighbour towards which smoothing could extend, so it gets no
            // bars.
            if (count > 1)
            {
                // Each bar ends at the fraction SmoothX1 or SmoothX2 of the way to its bound, but
                // at least 8 pixels from the point, so that it can be grabbed at zero size. With
                // the point at pixel 200 and the left bound at 100, a size of 0.5 ends at 150,
                // while 0.02 would end at 198 and is moved out to 192.
                double sl = 0.0, sr = 0.0;
                copy.GetSmoothingBounds(i, &sl, &sr);
                const double s1 = p.SmoothX1;
                // With locked sides the right bar shows the left size, whatever SmoothX2 holds.
                const double s2 = (p.flags & kZpPointLockSides) != 0 ? p.SmoothX1 : p.SmoothX2;
                const int32_t hl = std::min(ZpRoundHalfUp(XToPixel((1 - s1) * p.x + s1 * sl)), px - 8);
                const int32_t hr = std::max(ZpRoundHalfUp(XToPixel((1 - s2) * p.x + s2 * sr)), px + 8);
                drawer.FillRectangle(ZpRect(hl, py - 1, hr, py + 1), colors.line, ZpColorOp(1));
                drawer.FillRectangle(ZpRect(hl - 1, py - 5, hl + 1, py + 5), colors.line, ZpColorOp(1));
                drawer.FillRectangle(ZpRect(hr - 1, py - 5, hr + 1, py + 5), colors.line, ZpColorOp(1));
            }
            const bool inRectangle =
                p.x + 1e-50 >= left && p.x <= right + 1e-50 && p.y + 1e-50 >= bottom && p.y <= top + 1e-50;
            // Selection takes precedence over the lock, so a locked point inside the rectangle
            // also shows as selected.
            const ZpColor dot = (p.flags & kZpPointSelected) != 0 || inRectangle ? colors.selected
                                : IsLocked(p)                                    ? colors.locked
                                                                                 : colors.line;
            drawer.FillCircle(px, py, 2, dot, ZpColorOp(1));
        }
    }
    {
        const ZpRect& f = editor.GetFrameRect();
        ZpDrawerClip handleClip(&drawer,
                                ZpRect(std::max(f.left, initialClip.left), std::max(f.top, initialClip.top),
                                       std::min(f.right, initialClip.right), std::min(f.bottom, initialClip.bottom)),
                                false);
        // The handle belongs to the segment after the point, so the last point has none. Types
        // that use neither curvature value are skipped here and in HitCurvatureHandle alike.
        for (int32_t k = 0; k + 1 < count; ++k)
        {
            if ((ZpEnvelopePointTypeFlags(copy[k].Type) & (kZpEnvelopeTypeUsesCX | kZpEnvelopeTypeUsesC)) == 0)
                continue;
            double hx = 0.0, hy = 0.0;
            ComputeCurvatureHandle(copy, mComputer, k, hx, hy);
            const int32_t x = ZpTruncToInt32(XToPixel(hx)), y = ZpTruncToInt32(YToPixel(hy));
            drawer.FillCircle(x, y, 3, colors.handle, ZpColorOp(1));
            drawer.Circle(x, y, 3, colors.line, ZpColorOp(1));
        }
    }

    if (!HasFlag(kDragging))
        return;
    ZpString text;
    // The index dates from an earlier event, and the envelope may have lost points since, or
    // MovePoints may have stored -1.
    const bool grabbedValid = mGrabbed >= 0 && mGrabbed < count;
    switch (mDragMode)
    {
    case kDragRectangle:
    {
        // The corners are kept as values and turned into pixels here, so the rectangle stays on
        // its values if the view changes.
        const int32_t x1 = ZpTruncToInt32(XToPixel(mRectX1)), y1 = ZpTruncToInt32(YToPixel(mRectY1));
        const int32_t x2 = ZpTruncToInt32(XToPixel(mRectX2)), y2 = ZpTruncToInt32(YToPixel(mRectY2));
        const ZpRect r(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
        ZpColor c;
        drawer.GetStdColor(c, 6);
        // An opaque colour gets an alpha of 40 here, so the curve remains visible through the
        // rectangle.
        drawer.FillRectangle(r, WithAlpha(c, (c.a + 1) * 40 >> 8), ZpColorOp(1));
        drawer.Rectangle(r, c, ZpColorOp(1));
        text = editor.FormatX(mRectX1) + ZpString(", ") + editor.FormatY(mRectY1) + ZpString("\n") +
               editor.FormatX(mRectX2) + ZpString(", ") + editor.FormatY(mRectY2);
        break;
    }
    case kDragPoint:
    case kDragSelection:
        if (grabbedValid)
            text = PointLabel(editor, copy[mGrabbed]);
        break;
    case kDragCurvature:
        if (grabbedValid)
            text = copy[mGrabbed].GetCurvatureText();
        break;
    case kDragLine:
        // The pointers are looked up in the envelope before they are followed, because the points
        // may have been removed since the drag began.
        if (mLineA != nullptr && mLineB != nullptr && mEnvelope->points.IndexOf(mLineA) >= 0 &&
            mEnvelope->points.IndexOf(mLineB) >= 0)
            text = ZpString("A = ") + PointLabel(editor, *mLineA) + ZpString("\nB = ") + PointLabel(editor, *mLineB);
        break;
    case kDragSmoothLeft:
        if (grabbedValid)
            text = ZpFormatPercents(copy[mGrabbed].SmoothX1);
        break;
    case kDragSmoothRight:
        if (grabbedValid)
            text = ZpFormatPercents(copy[mGrabbed].SmoothX2);
        break;
    default:
        break;
    }
    if (!text.IsEmpty())
        editor.DrawPointerLabel(drawer, text, ZpColor(0, 0, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// Hit tests

int32_t ZpEnvelopeGraph::HitPoint(ZpGraphEditor&, int32_t x, int32_t y)
{
    // StartDrag, GetCursor and others call this with mLock already held, so a lock set there must
    // allow the same thread to take it again.
    ZpOptionalLockGuard guard(mLock);
    // The first match wins, so of overlapping points the one with the lowest index is grabbed. The
    // target is a square reaching 5 pixels to each side.
    for (int32_t i = 0; i < mEnvelope->GetCount(); ++i)
    {
        const ZpEnvelopePoint& p = (*mEnvelope)[i];
        if (std::abs(ZpTruncToInt32(XToPixel(p.x)) - x) <= 5 && std::abs(ZpTruncToInt32(YToPixel(p.y)) - y) <= 5)
            return i;
    }
    return -1;
}

// Takes envelope and computer as arguments so that Paint can pass its copy while the hit test uses
// the live envelope. It reads the next point too, so index must be below the count minus 1.
void ZpEnvelopeGraph::ComputeCurvatureHandle(const ZpEnvelope& envelope, ZpEnvelopeComputer& computer, int32_t index,
                                             double& x, double& y)
{
    const ZpEnvelopePoint& p = envelope[index];
    const ZpEnvelopePoint& q = envelope[index + 1];
    if ((ZpEnvelopePointTypeFlags(p.Type) & kTypeHandleOnCurve) != 0)
    {
        // On a nearly vertical segment one x stands for a whole span of heights, so the middle
        // between the two points is used instead of a value from the curve.
        if (std::abs(p.x - q.x) < 0.00001)
        {
            x = p.x;
            y = (p.y + q.y) / 2;
            return;
        }
        x = (p.x + q.x) / 2;
        computer.Rewind(x);
        y = computer.GetValue(x);
        return;
    }
    // Maps -1..1 linearly onto the segment: -1 is the first point, 0 the middle, 1 the second. For
    // points at 0.2 and 0.6 a cx of 0.5 gives (0.5 * 0.2 + 1.5 * 0.6) / 2 = 0.5. DragStep inverts
    // this formula, so the two must change together.
    x = ((1 - p.cx) * p.x + (1 + p.cx) * q.x) / 2;
    y = ((1 - p.c) * p.y + (1 + p.c) * q.y) / 2;
}

void ZpEnvelopeGraph::GetCurvatureHandle(int32_t index, double& x, double& y)
{
    ZpOptionalLockGuard guard(mLock);
    ComputeCurvatureHandle(*mEnvelope, mComputer, index, x, y);
}

// Returns the index of the point that starts the segment, or -1. The target reaches 4 pixels to
// each side of the handle.
int32_t ZpEnvelopeGraph::HitCurvatureHandle(ZpGraphEditor&, int32_t x, int32_t y)
{
    ZpOptionalLockGuard guard(mLock);
    for (int32_t i = 0; i + 1 < mEnvelope->GetCount(); ++i)
    {
        if ((ZpEnvelopePointTypeFlags((*mEnvelope)[i].Type) & (kZpEnvelopeTypeUsesCX | kZpEnvelopeTypeUsesC)) == 0)
            continue;
        double hx = 0.0, hy = 0.0;
        GetCurvatureHandle(i, hx, hy);
        if (std::abs(ZpTruncToInt32(XToPixel(hx)) - x) <= 4 && std::abs(ZpTruncToInt32(YToPixel(hy)) - y) <= 4)
            return i;
    }
    return -1;
}

// Compares the height of the curve in the pointer's column with the pointer, so distance is
// measured vertically and a steep line is harder to hit than a flat one.
int32_t ZpEnvelopeGraph::HitLine(ZpGraphEditor& editor, int32_t x, int32_t y)
{
    ZpOptionalLockGuard guard(mLock);
    const double v = PixelToX(editor, x, false);
    mComputer.Rewind(v);
    const double value = mComputer.GetValue(v);
    if (std::abs(ZpTruncToInt32(YToPixel(value)) - y) > 2)
        return -1;
    const int32_t i = mEnvelope->FindSegment(v);
    // The last point is refused, so callers may use the returned index plus 1 without a check of
    // their own.
    return i >= 0 && i < mEnvelope->GetCount() - 1 ? i : -1;
}

// Tests the row of the point first, then its smoothing area or 8 pixels around it, which matches
// the shortest bar that Paint draws. leftSide is written on a hit alone; the point's own column
// counts as the right side.
int32_t ZpEnvelopeGraph::HitSmoothingHandle(ZpGraphEditor&, int32_t x, int32_t y, bool* leftSide)
{
    ZpOptionalLockGuard guard(mLock);
    const int32_t count = mEnvelope->GetCount();
    if (count < 2)
        return -1;
    for (int32_t i = 0; i < count; ++i)
    {
        const ZpEnvelopePoint& p = (*mEnvelope)[i];
        if (std::abs(ZpTruncToInt32(YToPixel(p.y)) - y) > 5)
            continue;
        const int32_t px = ZpTruncToInt32(XToPixel(p.x));
        double start = 0.0, end = 0.0;
        mEnvelope->GetSmoothingArea(i, &start, &end);
        if (std::abs(px - x) <= 8 || (ZpTruncToInt32(XToPixel(start)) <= x && x <= ZpTruncToInt32(XToPixel(end))))
        {
            if (leftSide != nullptr)
                *leftSide = x < px;
            return i;
        }
    }
    return -1;
}

// Tries point, curvature handle, smoothing bar and line in the order of StartDrag, so that the
// cursor announces what a press would grab. A change of order in one needs the same change in the
// other.
int32_t ZpEnvelopeGraph::GetCursor(ZpGraphEditor& editor, int32_t x, int32_t y, int32_t)
{
    if (HasFlag(kDragging))
    {
        // Indexed by the drag mode, so its order must follow the values of the modes; the range
        // check below guards the access.
        static constexpr int32_t kByMode[] = {0, 9, 9, 4, 11, 12, 12};
        return mDragMode >= 0 && mDragMode <= 6 ? kByMode[mDragMode] : 0;
    }
    ZpWindowSystem* ws = editor.GetWindowSystem();
    const uint8_t modifiers = ws != nullptr ? ws->GetModifiers() : 0;
    if ((modifiers & kZpModifierAlt) != 0)
        return -1;
    if (mEnvelope->DrawingMode)
        return 6;
    ZpOptionalLockGuard guard(mLock);
    const int32_t point = HitPoint(editor, x, y);
    if (point >= 0 && IsMovable((*mEnvelope)[point]))
        return 9;
    const int32_t handle = HitCurvatureHandle(editor, x, y);
    if (handle >= 0 && !IsLocked((*mEnvelope)[handle]))
        return 4;
    const int32_t smooth = HitSmoothingHandle(editor, x, y, nullptr);
    if (smooth >= 0 && !IsLocked((*mEnvelope)[smooth]))
        return 12;
    const int32_t line = HitLine(editor, x, y);
    if (line >= 0 && !IsLocked((*mEnvelope)[line]) && !IsLocked((*mEnvelope)[line + 1]))
        return 11;
    // With Ctrl this is the cursor of the drawing mode, because a Ctrl press draws as well.
    return (modifiers & kZpModifierCtrl) != 0 ? 6 : 0;
}

void ZpEnvelopeGraph::AddHelp(ZpXmlItem& help)
{
    static const char* const kLines[] = {
        "<control>Left mouse button</control> can be used to select points. If there is a <i>point</i>, you can move "
        "it (or the entire selection) by dragging it. If there is a <i>curvature circle</i>, you can setup tension by "
        "dragging it. If there is a <i>line</i>, you can drag both edge points of it. If there is a <i>smoothing "
        "controller</i>, you can drag its size. Hold <control>Shift</control> to drag more accurately. Hold "
        "<control>Ctrl</control> to create a new point and remove any points above or below.",
        "<control>Left mouse button double click</control> can be used to create a new point. If there is a "
        "<i>point</i>, it will be removed instead. If there is a <i>curvature circle</i>, zero tension will be set. If "
        "there is a <i>smoothing controller</i>, zero size will be set.",
        "<control>Right mouse button</control> shows a context menu relevant to object under the cursor or the entire "
        "selection. Hold <control>Ctrl</control> to create or remove any points above or below.",
        "<control>Middle mouse button</control> drag creates a new point and removes any points above or below. It "
        "is equal to holding Ctrl and dragging using left mouse button.",
        "<control>Mouse wheel</control> over a point modifies its smoothing controller. If the point is selected, "
        "the entire selection is modified.",
        "<control>Ctrl+A</control> selects all points. <control>Delete</control> deletes all selected points.",
    };
    // Each text becomes an item of its own and is translated as a whole.
    for (const char* line : kLines)
        help.AddSubItem(ZpString::FromText("controlitem"))->SetValue(ZpTranslate(ZpString::FromText(line)));
}

// ---------------------------------------------------------------------------------------------
// Gestures

int32_t ZpEnvelopeGraph::OnEvent(ZpGraphEditor& editor, const ZpSystemEvent& event)
{
    if (mEnvelope == nullptr)
        return 0;
    // The graph's methods work relative to the editor's origin, while the test for inside uses the
    // event's own coordinates.
    const int32_t x = event.x - editor.GetOriginX(), y = event.y - editor.GetOriginY();
    const bool ctrl = (event.modifiers & kZpModifierCtrl) != 0;
    const bool shift = (event.modifiers & kZpModifierShift) != 0;
    const bool inside = editor.GetVisibleRect().Contains(event.x, event.y);
    switch (event.type)
    {
    case ZpSystemEvent::kLeftDown:
    {
        // Where both locks are held, the tree lock is taken first and mLock inside it. The
        // opposite order could deadlock with these handlers.
        ZpRWLockGuard tree(editor.GetTreeLock(), ZpERWLock::kWrite);
        // Ends what an earlier gesture left behind, even if this press is outside and starts
        // nothing.
        MarkChanged(false);
        SetFlag(kDragging, false);
        if (!inside)
            return 0;
        // Passing x as the previous column too makes the first step of a stroke cover the width of
        // a resting pointer.
        if (ctrl || mEnvelope->DrawingMode)
            DrawAt(editor, x, y, x);
        else
            StartDrag(editor, event, x, y);
        mLastX = x, mLastY = y;
        return 1;
    }
    case ZpSystemEvent::kRightDown:
        // Without Ctrl the press is left alone, and the menu opens on release.
        if (!ctrl)
            return 0;
        {
            ZpRWLockGuard tree(editor.GetTreeLock(), ZpERWLock::kWrite);
            RemovePointsInColumns(editor, x, y, x);
        }
        mLastX = x, mLastY = y;
        return 1;
    case ZpSystemEvent::kMiddleDown:
        DrawAt(editor, x, y, x);
        mLastX = x, mLastY = y;
        return 1;
    case ZpSystemEvent::kLeftUp:
    {
        ZpRWLockGuard tree(editor.GetTreeLock(), ZpERWLock::kWrite);
        int32_t result = 0;
        if (HasFlag(kDragging))
        {
            // The flag is cleared before the rectangle is applied, so the next Paint shows the
            // real selection flags and no longer the preview.
            SetFlag(kDragging, false);
            if (mDragMode == kDragRectangle)
                ApplyRectangle(shift);
            editor.Invalidate();
            result = 1;
        }
        // Reached with kContinuousNotify off, when the steps of the gesture have just set the
        // flag.
        if (HasFlag(kChangePending))
        {
            PostChange();
            result = 1;
        }
        return result;
    }
    case ZpSystemEvent::kRightUp:
        // The modifiers at the moment of release decide: with Shift or Ctrl held no menu opens,
        // which lets a removal stroke end quietly.
        if (shift || ctrl)
        {
            if (!HasFlag(kChangePending))
                return 0;
            PostChange();
            return 1;
        }
        OpenMenu(editor, x, y);
        return 1;
    case ZpSystemEvent::kMiddleUp:
        if (!HasFlag(kChangePending))
            return 0;
        PostChange();
        return 1;
    case ZpSystemEvent::kLeftDoubleClick:
    {
        ZpRWLockGuard tree(editor.GetTreeLock(), ZpERWLock::kWrite);
        if (!inside)
            return 0;
        DoubleClick(editor, x, y);
        return 1;
    }
    case ZpSystemEvent::kMouseMove:
    {
        ZpRWLockGuard tree(editor.GetTreeLock(), ZpERWLock::kWrite);
        // A running drag comes before the strokes. The strokes receive the previous column, so
        // columns that the pointer skipped between two events are covered as well.
        if (HasFlag(kDragging))
            DragStep(editor, event, x, y);
        else if (editor.HasFlag(ZpControl::kMiddlePressed) ||
                 (editor.HasFlag(ZpControl::kLeftPressed) && (mEnvelope->DrawingMode || ctrl)))
            DrawAt(editor, x, y, mLastX);
        else if (ctrl && editor.HasFlag(ZpControl::kRightPressed))
            RemovePointsInColumns(editor, x, y, mLastX);
        // Set after the step, since the step needs the previous position for its differences.
        mLastX = x, mLastY = y;
        return 1;
    }
    case ZpSystemEvent::kMouseWheel:
    {
        if (mEnvelope->DrawingMode)
            return 0;
        const int32_t index = HitSmoothingHandle(editor, x, y, nullptr);
        if (index < 0)
            return 0;
        // A wheel notch is 120 units and the division drops the rest: 240 makes two steps, 60
        // none.
        WheelStep(index, event.wheelDelta / 120);
        PostChange();
        editor.Invalidate();
        return 1;
    }
    case ZpSystemEvent::kKeyUp:
    {
        ZpOptionalLockGuard guard(mLock);
        // With nothing selected the key is not consumed and no change is posted.
        if (event.keyCode == kKeyDelete && mEnvelope->CountSelected() > 0)
        {
            mEnvelope->DeleteSelected();
            PostChange();
            editor.Invalidate();
            return 1;
        }
        if (event.keyCode == kKeyA && ctrl)
        {
            mEnvelope->SelectAll();
            editor.Invalidate();
            return 1;
        }
        return 0;
    }
    default:
        return 0;
    }
}

// Tests the targets from the smallest to the largest and falls through when a hit one is locked.
// The dragging flag is set in each case, since a press on nothing starts the selection rectangle.
void ZpEnvelopeGraph::StartDrag(ZpGraphEditor& editor, const ZpSystemEvent& event, int32_t x, int32_t y)
{
    ZpOptionalLockGuard guard(mLock);
    SetFlag(kDragging, true);
    mLastX = x, mLastY = y;
    ZpEnvelope& e = *mEnvelope;
    const int32_t point = HitPoint(editor, x, y);
    if (point >= 0 && IsMovable(e[point]))
    {
        mGrabbed = point;
        // The whole selection moves if the grabbed point belongs to it and there are at least two
        // selected points; an unselected point moves alone and leaves the selection as it is.
        mDragMode = (e[point].flags & kZpPointSelected) == 0 || e.CountSelected() < 2 ? kDragPoint : kDragSelection;
        return;
    }
    const int32_t handle = HitCurvatureHandle(editor, x, y);
    if (handle >= 0 && !IsLocked(e[handle]))
    {
        mGrabbed = handle;
        mDragMode = kDragCurvature;
        return;
    }
    bool leftSide = false;
    const int32_t smooth = HitSmoothingHandle(editor, x, y, &leftSide);
    if (smooth >= 0 && !IsLocked(e[smooth]))
    {
        mGrabbed = smooth;
        mDragMode = leftSide ? kDragSmoothLeft : kDragSmoothRight;
        return;
    }
    const int32_t line = HitLine(editor, x, y);
    if (line >= 0)
    {
        // Kept as pointers because Normalize may change the order of the points during the drag,
        // and an index could then mean another point.
        mLineA = &e[line];
        mLineB = &e[line + 1];
        if (!IsLocked(*mLineA) && !IsLocked(*mLineB))
        {
            mGrabbed = line;
            mDragMode = kDragLine;
            return;
        }
    }
    // Both corners start at the pressed position, unsnapped. Without Shift the old selection is
    // dropped at once, with Shift the rectangle adds to it.
    mDragMode = kDragRectangle;
    mRectX1 = mRectX2 = PixelToX(editor, x, false);
    mRectY1 = mRectY2 = PixelToY(editor, y, false);
    if ((event.modifiers & kZpModifierShift) == 0)
        e.DeselectAll();
    editor.Invalidate();
}

void ZpEnvelopeGraph::DragStep(ZpGraphEditor& editor, const ZpSystemEvent& event, int32_t x, int32_t y)
{
    // The rectangle changes no point, so this part needs no lock and marks no change.
    if (mDragMode == kDragRectangle)
    {
        mRectX2 = PixelToX(editor, x, false);
        mRectY2 = PixelToY(editor, y, false);
        editor.Invalidate();
        return;
    }
    ZpOptionalLockGuard guard(mLock);
    ZpEnvelope& e = *mEnvelope;
    const int32_t count = e.GetCount();
    switch (mDragMode)
    {
    case kDragCurvature:
    {
        // The segment needs its second point too, and points may have gone since the drag began.
        if (mGrabbed < 0 || mGrabbed + 1 >= count)
            return;
        ZpEnvelopePoint& p = e[mGrabbed];
        const ZpEnvelopePoint& q = e[mGrabbed + 1];
        const uint32_t t = ZpEnvelopePointTypeFlags(p.Type);
        if ((t & kTypeHandleOnCurve) != 0)
        {
            // A handle on the curve cannot be placed freely, so the drag works by differences:
            // 0.005 per pixel, or 200 pixels from 0 to 1. The sign for c depends on whether the
            // segment rises: 20 pixels down add 0.1 on a rising one and subtract 0.1 on a falling
            // one.
            if ((t & kZpEnvelopeTypeUsesCX) != 0)
                p.cx += (mLastX - x) * 0.005;
            if ((t & kZpEnvelopeTypeUsesC) != 0)
                p.c += (q.y > p.y ? y - mLastY : mLastY - y) * 0.005;
        }
        else
        {
            // The inverse of ComputeCurvatureHandle: a pointer a quarter of the way along the
            // segment gives 2 * 0.25 - 1 = -0.5.
            if ((t & kZpEnvelopeTypeUsesCX) != 0)
                p.cx = 2 * (PixelToX(editor, x, false) - p.x) / (q.x - p.x) - 1;
            if ((t & kZpEnvelopeTypeUsesC) != 0)
                p.c = 2 * (PixelToY(editor, y, false) - p.y) / (q.y - p.y) - 1;
        }
        // A flat or vertical segment divides by zero: keep the curve straight.
        p.cx = std::isfinite(p.cx) ? std::clamp(p.cx, -1.0, 1.0) : 0.0;
        p.c = std::isfinite(p.c) ? std::clamp(p.c, -1.0, 1.0) : 0.0;
        break;
    }
    case kDragLine:
    {
        // The lookup compares addresses, so it comes before the first use of either pointer.
        if (e.points.IndexOf(mLineA) < 0 || e.points.IndexOf(mLineB) < 0)
            return;
        double d = 0.0;
        if ((event.modifiers & kZpModifierCtrl) != 0 && (event.modifiers & kZpModifierShift) == 0)
            d = (e.maxy - e.miny) * (mLastY - y) * 0.0001;
        else
        {
            try
            {
                // The line moves by the distance between pointer and curve in the pointer's
                // column: at 0.7 over a curve value of 0.5, both ends rise by 0.2. If the envelope
                // cannot be evaluated, this step is dropped and the drag goes on.
                d = PixelToY(editor, y, e.SnapToGridY) - e.GetValueAt(PixelToX(editor, x, e.SnapToGridX));
            }
            catch (...)
            {
                return;
            }
        }
        for (ZpEnvelopePoint* p : {mLineA, mLineB})
        {
            // An end that is locked vertically stays while the other moves, so the line tilts.
            if ((p->flags & (kZpPointLockY | kZpPointLocked)) == 0)
            {
                p->y += d;
                MarkChanged(true);
            }
        }
        e.Normalize();
        break;
    }
    case kDragSmoothLeft:
    case kDragSmoothRight:
    {
        if (mGrabbed < 0 || mGrabbed >= count)
            return;
        ZpEnvelopePoint& p = e[mGrabbed];
        const double v = PixelToX(editor, x, false);
        double left = 0.0, right = 0.0;
        e.GetSmoothingBounds(mGrabbed, &left, &right);
        const bool sides = (p.flags & kZpPointLockSides) != 0;
        // The share of the way from the point to its bound: point 0.5, left bound 0.3 and pointer
        // 0.4 give 0.5. Beyond the bound the share is held at 1, on the other side of the point at
        // 0, and a bound that coincides with the point gives 0 in place of a division by zero.
        const double s = (v - p.x) / ((mDragMode == kDragSmoothLeft ? left : right) - p.x);
        const double c = std::isfinite(s) ? std::clamp(s, 0.0, 1.0) : 0.0;
        if (mDragMode == kDragSmoothLeft || sides)
            p.SmoothX1 = c;
        if (mDragMode == kDragSmoothRight || sides)
            p.SmoothX2 = c;
        break;
    }
    case kDragPoint:
    case kDragSelection:
        MovePoints(editor, (event.modifiers & kZpModifierShift) != 0, x, y);
        break;
    default:
        return;
    }
    MarkChanged(true);
    editor.Invalidate();
}

// Expects mLock to be held, as it is in DragStep.
void ZpEnvelopeGraph::MovePoints(ZpGraphEditor& editor, bool fine, int32_t x, int32_t y)
{
    ZpEnvelope& e = *mEnvelope;
    if (mGrabbed < 0 || mGrabbed >= e.GetCount())
        return;
    ZpEnvelopePoint* p = &e[mGrabbed];
    if (!IsMovable(*p))
        return;
    // Collects pointers, so the later reordering does not matter to this set.
    std::vector<ZpEnvelopePoint*> set;
    if (mDragMode == kDragPoint)
        set.push_back(p);
    else
        for (int32_t i = 0; i < e.GetCount(); ++i)
            if ((e[i].flags & kZpPointSelected) != 0)
                set.push_back(&e[i]);
    // Keeps the grabbed coordinate inside lo..hi.
    const auto limit = [](double d, double at, double lo, double hi) {
        // At 0.9 with a step of 0.3 and an upper end of 1.0 the step becomes 0.1. The shortened
        // step goes to all points of the set, so they keep their distances to each other.
        if (at + d > hi)
            return hi - at;
        if (at + d < lo)
            return lo - at;
        return d;
    };
    // The pointer to member lets the same code move either coordinate. Points locked on that axis
    // or as a whole stay behind.
    const auto shift = [&](double d, uint8_t lock, double ZpEnvelopePoint::*field) {
        for (ZpEnvelopePoint* q : set)
            if ((q->flags & (lock | kZpPointLocked)) == 0)
                q->*field += d;
    };
    const bool xFree = (p->flags & kZpPointLockX) == 0, yFree = (p->flags & kZpPointLockY) == 0;
    if (fine)
    {
        if (xFree)
        {
            // Each pixel counts for a ten-thousandth of the range, whatever the zoom, so 100
            // pixels move the set by one percent. No snapping takes place here.
            shift(limit((x - mLastX) * 0.0001 * (e.maxx - e.minx), p->x, e.minx, e.maxx), kZpPointLockX,
                  &ZpEnvelopePoint::x);
            MarkChanged(true);
        }
        if (yFree)
        {
            shift(limit((mLastY - y) * 0.0001 * (e.maxy - e.miny), p->y, e.miny, e.maxy), kZpPointLockY,
                  &ZpEnvelopePoint::y);
            MarkChanged(true);
        }
    }
    else
    {
        if (xFree)
        {
            const double vx = PixelToX(editor, x, e.SnapToGridX);
            // A single point goes to the pointer's value itself; a selection moves by the
            // difference between the grabbed point and that value, so the grabbed one leads.
            if (mDragMode == kDragPoint)
                p->x = vx;
            else
                shift(limit(vx - p->x, p->x, e.minx, e.maxx), kZpPointLockX, &ZpEnvelopePoint::x);
        }
        if (yFree)
        {
            const double vy = PixelToY(editor, y, e.SnapToGridY);
            if (mDragMode == kDragPoint)
                p->y = vy;
            else
                shift(limit(vy - p->y, p->y, e.miny, e.maxy), kZpPointLockY, &ZpEnvelopePoint::y);
        }
    }
    e.Normalize();
    // Normalize may have moved the point within the list, so its index is looked up again; if it
    // is gone, the -1 ends the next step early.
    mGrabbed = e.points.IndexOf(p);
}

void ZpEnvelopeGraph::ApplyRectangle(bool add)
{
    ZpOptionalLockGuard guard(mLock);
    ZpEnvelope& e = *mEnvelope;
    if (!add)
        e.DeselectAll();
    // The drag may have run in any direction, so the corners are sorted first. The comparison
    // below matches the one in Paint, so that what the preview showed is what gets selected.
    const double left = std::min(mRectX1, mRectX2), right = std::max(mRectX1, mRectX2);
    const double bottom = std::min(mRectY1, mRectY2), top = std::max(mRectY1, mRectY2);
    for (int32_t i = 0; i < e.GetCount(); ++i)
    {
        ZpEnvelopePoint& p = e[i];
        if (left <= p.x + 1e-50 && p.x <= right + 1e-50 && bottom <= p.y + 1e-50 && p.y <= top + 1e-50)
            p.flags |= kZpPointSelected;
    }
}

// The selection if there is one, otherwise all points, in envelope order. The caller holds mLock.
void ZpEnvelopeGraph::CollectTargetPoints(std::vector<ZpEnvelopePoint*>& list)
{
    const bool any = mEnvelope->CountSelected() > 0;
    for (int32_t i = 0; i < mEnvelope->GetCount(); ++i)
        if (!any || ((*mEnvelope)[i].flags & kZpPointSelected) != 0)
            list.push_back(&(*mEnvelope)[i]);
}

// Chooses the points that the menu acts on by what lies under the pointer. The list holds pointers
// into the envelope, not copies, and the lock is released before the menu is shown.
void ZpEnvelopeGraph::OpenMenu(ZpGraphEditor& editor, int32_t x, int32_t y)
{
    std::vector<ZpEnvelopePoint*> targets;
    bool offerInsert = true;
    {
        ZpOptionalLockGuard guard(mLock);
        ZpEnvelope& e = *mEnvelope;
        int32_t index = -1;
        if (e.DrawingMode)
            CollectTargetPoints(targets);
        else if ((index = HitPoint(editor, x, y)) >= 0)
        {
            offerInsert = false;
            // A click on one of several selected points means the whole selection; a click on an
            // unselected point means that point alone.
            if ((e[index].flags & kZpPointSelected) != 0 && e.CountSelected() > 1)
                CollectTargetPoints(targets);
            else
                targets.push_back(&e[index]);
        }
        else if ((index = HitCurvatureHandle(editor, x, y)) >= 0 ||
                 (index = HitSmoothingHandle(editor, x, y, nullptr)) >= 0)
            targets.push_back(&e[index]);
        else if ((index = HitLine(editor, x, y)) >= 0)
        {
            // A line hit stands for both ends of the segment; HitLine ensures that the second one
            // exists.
            targets.push_back(&e[index]);
            targets.push_back(&e[index + 1]);
        }
        else
            CollectTargetPoints(targets);
    }
    ShowMenu(editor, x, y, targets, offerInsert);
}

void ZpEnvelopeGraph::ShowMenu(ZpGraphEditor& editor, int32_t x, int32_t y, std::vector<ZpEnvelopePoint*>& targets,
                               bool offerInsert)
{
    // A handler that was set replaces the standard menu entirely and receives the same arguments.
    if (mMenuHandler)
        mMenuHandler(editor, *this, x, y, targets, offerInsert);
    else
        ZpShowEnvelopeGraphMenu(editor, *this, x, y, targets, offerInsert);
}

// Tries removal first, then the reset of a curvature handle or smoothing bar, and inserts a point
// if neither applies.
void ZpEnvelopeGraph::DoubleClick(ZpGraphEditor& editor, int32_t x, int32_t y)
{
    if (RemovePointAt(editor, x, y))
        return;
    {
        ZpOptionalLockGuard guard(mLock);
        ZpEnvelope& e = *mEnvelope;
        const int32_t handle = HitCurvatureHandle(editor, x, y);
        if (handle >= 0 && !IsLocked(e[handle]))
        {
            e[handle].cx = 0.0;
            e[handle].c = 0.0;
            editor.Invalidate();
            PostChange();
            return;
        }
        const int32_t smooth = HitSmoothingHandle(editor, x, y, nullptr);
        if (smooth >= 0 && !IsLocked(e[smooth]))
        {
            e[smooth].SmoothX1 = 0.0;
            e[smooth].SmoothX2 = 0.0;
            editor.Invalidate();
            PostChange();
            return;
        }
        e.DeselectAll();
    }
    // The drag is begun so that the new point follows the pointer while the button stays down.
    // This must come before the insertion, which sets mGrabbed and clears the flag again if the
    // envelope is full.
    SetFlag(kDragging, true);
    mDragMode = kDragPoint;
    mLastX = x, mLastY = y;
    InsertPointAt(editor, x, y, 0);
}

// A selected point passes the step on to the whole selection, any other changes alone. The index
// must be valid.
void ZpEnvelopeGraph::WheelStep(int32_t index, int32_t notches)
{
    ZpOptionalLockGuard guard(mLock);
    ZpEnvelope& e = *mEnvelope;
    const bool selection = (e[index].flags & kZpPointSelected) != 0;
    for (int32_t i = 0; i < e.GetCount(); ++i)
    {
        ZpEnvelopePoint& p = e[i];
        if (selection ? (p.flags & kZpPointSelected) == 0 : i != index)
            continue;
        // Each notch is 0.05, held to 0..1: three notches up from 0.9 end at 1. With locked sides
        // the right size is copied from the left, which brings unequal sizes together.
        p.SmoothX1 = std::clamp(p.SmoothX1 + 0.05 * notches, 0.0, 1.0);
        p.SmoothX2 =
            (p.flags & kZpPointLockSides) != 0 ? p.SmoothX1 : std::clamp(p.SmoothX2 + 0.05 * notches, 0.0, 1.0);
    }
}

// ---------------------------------------------------------------------------------------------
// Point operations

void ZpEnvelopeGraph::InsertPointAt(ZpGraphEditor& editor, int32_t px, int32_t py, int32_t direction)
{
    ZpEnvelope& e = *mEnvelope;
    if (e.GetCount() >= mMaximumPoints)
    {
        // Without a new point there is nothing to drag; the flag would otherwise let the following
        // moves act on a point grabbed earlier.
        SetFlag(kDragging, false);
        return;
    }
    {
        ZpOptionalLockGuard guard(mLock);
        const double x = PixelToX(editor, px, e.SnapToGridX);
        int32_t d = 0;
        // Finds the place behind points with an equal x: among 0, 0.5, 0.5, 1 a new 0.5 goes to
        // index 3.
        while (d < e.GetCount() && !(e[d].x > x))
            ++d;
        const double y = PixelToY(editor, py, e.SnapToGridY);
        auto* point = new ZpEnvelopePoint(x, y);
        if (e.GetCount() > 0)
        {
            // The point before the new one, or the first if there is none, passes on type,
            // smoothing type and two flags, so a split segment keeps its kind. Locks and selection
            // are not passed on.
            const ZpEnvelopePoint& from = e[d > 0 ? d - 1 : 0];
            point->Type = from.Type;
            point->SmoothingType = from.SmoothingType;
            const uint8_t kept = kZpPointLockSides | kZpPointProportional;
            point->flags = uint8_t((point->flags & ~kept) | (from.flags & kept));
        }
        e.points.Insert(d, point);
        e.Normalize();
        // Normalize may have moved the point, so its index is searched by address.
        int32_t w = e.points.IndexOf(point);
        mGrabbed = w;
        // A stroke leaves no point on the straight line between its neighbours (in pixels). Points
        // that the list keeps fixed stay.
        if (w >= 0 && direction < 0 && w > 1)
        {
            const ZpEnvelopePoint& b = e[w - 2];
            const ZpEnvelopePoint& c = e[w - 1];
            const double xb = XToPixel(b.x), yb = YToPixel(b.y), xc = XToPixel(c.x), yc = YToPixel(c.y);
            // Measures how far the middle point lies from the straight line between its
            // neighbours. With neighbours at (0, 100) and (10, 0) and the middle at (5, 50.3) this
            // is 100 + 0.5 * -100 - 50.3 = -0.3, so the middle point goes. If both neighbours
            // share a column the result is not finite and the point stays.
            const double dev = yb + (xc - xb) / (px - xb) * (py - yb) - yc;
            if (std::abs(dev) < 0.5 && IsRemovable(c))
            {
                e.points.RemoveAt(w - 1);
                // The removed point stood before the new one, whose index therefore drops by one.
                // The branch for the other direction removes behind it and needs no correction.
                mGrabbed = w - 1;
            }
        }
        else if (w >= 0 && direction > 0 && w < e.GetCount() - 2)
        {
            const ZpEnvelopePoint& c = e[w + 1];
            const ZpEnvelopePoint& f = e[w + 2];
            const double xc = XToPixel(c.x), yc = YToPixel(c.y), xf = XToPixel(f.x), yf = YToPixel(f.y);
            const double dev = py + (xc - px) / (xf - px) * (yf - py) - yc;
            if (std::abs(dev) < 0.5 && IsRemovable(c))
                e.points.RemoveAt(w + 1);
        }
    }
    editor.Invalidate();
    MarkChanged(true);
}

// One step of a drawing stroke: clears or levels the points in the columns passed since lx and, if
// none was kept there, adds one at the pointer.
void ZpEnvelopeGraph::DrawAt(ZpGraphEditor& editor, int32_t px, int32_t py, int32_t lx)
{
    bool hit = false;
    {
        ZpOptionalLockGuard guard(mLock);
        ZpEnvelope& e = *mEnvelope;
        int32_t from = 0, to = 0;
        StrokeColumns(px, lx, 3, from, to);
        if (e.SnapToGridX)
        {
            // Widens the range to the grid positions nearest its ends, with one pixel to spare for
            // the truncation, so that a point already on the grid line is found and reused.
            from = ZpTruncToInt32(XToPixel(PixelToX(editor, from, true))) - 1;
            to = ZpTruncToInt32(XToPixel(PixelToX(editor, to, true))) + 1;
        }
        const int32_t lo = ZpRoundHalfUp(XToPixel(e.minx)), hi = ZpRoundHalfUp(XToPixel(e.maxx));
        from = std::clamp(from, std::min(lo, hi), std::max(lo, hi));
        to = std::clamp(to, std::min(lo, hi), std::max(lo, hi));
        const double level = PixelToY(editor, py, e.SnapToGridY);
        // Runs backwards because a removal shifts the indexes of the points behind it.
        for (int32_t i = e.GetCount() - 1; i >= 0; --i)
        {
            ZpEnvelopePoint& p = e[i];
            const int32_t column = ColumnOf(p.x);
            if (column < from || column > to)
                continue;
            // Off the grid, free points are replaced by the new one. On the grid they stay in
            // their column and just take the new height, as do points that may not be removed.
            if (IsRemovable(p) && !e.SnapToGridX)
            {
                e.points.RemoveAt(i);
                continue;
            }
            if ((p.flags & kZpPointLockY) == 0)
                p.y = level;
            hit = true;
        }
        e.Normalize();
        e.RemoveDuplicates();
    }
    MarkChanged(true);
    editor.Invalidate();
    // A point that was kept already carries the stroke. The difference lx - px is negative when
    // the pointer moves right, which tells InsertPointAt on which side to thin out.
    if (!hit && mEnvelope->GetCount() < mMaximumPoints)
        InsertPointAt(editor, px, py, lx - px);
}

// Returns false if nothing was removed, and DoubleClick then goes on to its other actions. An
// envelope at its minimum number of points refuses.
bool ZpEnvelopeGraph::RemovePointAt(ZpGraphEditor& editor, int32_t px, int32_t py)
{
    if (mEnvelope->GetCount() <= mMinimumPoints)
        return false;
    ZpOptionalLockGuard guard(mLock);
    const int32_t i = HitPoint(editor, px, py);
    if (i < 0 || !IsRemovable((*mEnvelope)[i]))
        return false;
    mEnvelope->points.RemoveAt(i);
    MarkChanged(true);
    mEnvelope->Normalize();
    editor.Invalidate();
    return true;
}

void ZpEnvelopeGraph::RemovePointsInColumns(ZpGraphEditor& editor, int32_t px, int32_t, int32_t lx)
{
    {
        ZpOptionalLockGuard guard(mLock);
        ZpEnvelope& e = *mEnvelope;
        int32_t from = 0, to = 0;
        // With 0 to the left, a resting pointer clears its own column and the three to its right.
        StrokeColumns(px, lx, 0, from, to);
        for (int32_t i = e.GetCount() - 1; i >= 0; --i)
        {
            const int32_t column = ColumnOf(e[i].x);
            if (column >= from && column <= to && IsRemovable(e[i]))
            {
                e.points.RemoveAt(i);
                MarkChanged(true);
            }
        }
        e.Normalize();
    }
    editor.Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Menu commands

void ZpDistributeEnvelopePoints(std::vector<ZpEnvelopePoint*>& targets)
{
    // Spaces the points evenly between the first and the last, which stay. The list has to be in
    // order of x. Four points from 0 to 0.9 end at 0, 0.3, 0.6 and 0.9; with fewer than three
    // there is none in between to move.
    const size_t n = targets.size();
    if (n < 3)
        return;
    const double a = targets.front()->x, b = targets.back()->x;
    for (size_t i = 1; i + 1 < n; ++i)
        targets[i]->x = a + (b - a) / double(n - 1) * double(i);
}

void ZpRandomizeEnvelopePoints(ZpEnvelope& envelope, std::vector<ZpEnvelopePoint*>& targets)
{
    for (ZpEnvelopePoint* p : targets)
    {
        const int32_t r = ZpRandom();
        // The shift is up to about a tenth of the range: a random number of 16383 leaves the
        // height alone, 32767 adds the full tenth and 0 subtracts nearly as much.
        p->y += (envelope.maxy - envelope.miny) * 0.1 * (r - 16383) / 16384.0;
    }
    envelope.Normalize();
}

// ---------------------------------------------------------------------------------------------
// Properties window actions

ZpEnvelopeGraphMenuActions::ZpEnvelopeGraphMenuActions(ZpGraphEditor& editor, ZpEnvelopeGraph& graph, int32_t x,
                                                       int32_t y, std::vector<ZpEnvelopePoint*>& targets,
                                                       bool offerInsert)
    : mEditor(editor)
    , mGraph(graph)
    , mX(x)
    , mY(y)
    , mTargets(targets)
    , mOfferInsert(offerInsert)
{
}

ZpString ZpEnvelopeGraphMenuActions::GetCaption() const
{
    const int32_t n = int32_t(mTargets.size());
    // Tested first, so the one point of a one-point envelope is called all points.
    if (n == mGraph.GetEnvelope()->GetCount())
        return ZpTranslate(ZpString::FromText("Properties of all points"));
    if (n == 1)
        return ZpTranslate(ZpString::FromText("Point properties"));
    return ZpFormat(ZpTranslate(ZpString::FromText("Properties of {0} points")), n);
}

bool ZpEnvelopeGraphMenuActions::IsInsertEnabled() const
{
    return mGraph.GetEnvelope()->GetCount() < mGraph.mMaximumPoints;
}

bool ZpEnvelopeGraphMenuActions::IsClearEnabled() const
{
    return mGraph.GetEnvelope()->GetCount() > mGraph.mMinimumPoints;
}

// True if each target is locked, which also holds for an empty list, as 0 equals 0.
bool ZpEnvelopeGraphMenuActions::IsLockedInitially() const
{
    const auto locked =
        std::count_if(mTargets.begin(), mTargets.end(), [](const ZpEnvelopePoint* p) { return IsLocked(*p); });
    return size_t(locked) == mTargets.size();
}

// The first target stands for the whole list, here and in the queries below; an empty list gets a
// default.
int32_t ZpEnvelopeGraphMenuActions::GetInitialType() const
{
    return mTargets.empty() ? kZpEnvelopeMode2 : mTargets.front()->Type;
}

bool ZpEnvelopeGraphMenuActions::IsLockSidesInitially() const
{
    return !mTargets.empty() && (mTargets.front()->flags & kZpPointLockSides) != 0;
}

bool ZpEnvelopeGraphMenuActions::IsProportionalInitially() const
{
    return !mTargets.empty() && (mTargets.front()->flags & kZpPointProportional) != 0;
}

bool ZpEnvelopeGraphMenuActions::IsFasterSmoothingInitially() const
{
    return !mTargets.empty() && mTargets.front()->SmoothingType != 0;
}

// The mode and the two grid switches below are settings of the envelope and move no point, so they
// repaint without posting a change.
void ZpEnvelopeGraphMenuActions::SetDrawingMode(bool on)
{
    mGraph.GetEnvelope()->DrawingMode = on;
    mEditor.Invalidate();
}

void ZpEnvelopeGraphMenuActions::SetSnapToGridX(bool on)
{
    mGraph.GetEnvelope()->SnapToGridX = on;
    mEditor.Invalidate();
}

void ZpEnvelopeGraphMenuActions::SetSnapToGridY(bool on)
{
    mGraph.GetEnvelope()->SnapToGridY = on;
    mEditor.Invalidate();
}

// Applies one change to all targets under the lock, then notifies once for the whole batch after
// the lock is released.
template <class F>
void ZpEnvelopeGraphMenuActions::ForTargets(F&& change)
{
    {
        ZpOptionalLockGuard guard(mGraph.mLock);
        for (ZpEnvelopePoint* p : mTargets)
            change(*p);
    }
    Notify();
}

namespace {

void SetPointFlag(ZpEnvelopePoint& p, uint8_t flag, bool on)
{
    // The casts are needed because the bit operations yield int.
    p.flags = on ? uint8_t(p.flags | flag) : uint8_t(p.flags & ~flag);
}

} // namespace

void ZpEnvelopeGraphMenuActions::SetLocked(bool on)
{
    ForTargets([on](ZpEnvelopePoint& p) { SetPointFlag(p, kZpPointLocked, on); });
}

// An unknown type is refused before it reaches a point; Paint draws nothing at all when the
// computer rejects a type.
void ZpEnvelopeGraphMenuActions::SetType(int32_t type)
{
    if (type < 0 || type >= kZpEnvelopePointTypeCount)
        return;
    ForTargets([type](ZpEnvelopePoint& p) { p.Type = type; });
}

void ZpEnvelopeGraphMenuActions::ClearCurvature()
{
    // Zero puts a freely placed handle back in the middle of its segment.
    ForTargets([](ZpEnvelopePoint& p) { p.cx = p.c = 0.0; });
}

// Changes the flag alone. Both sizes keep their values, but while the flag is set Paint shows the
// left one on both sides.
void ZpEnvelopeGraphMenuActions::SetLockSides(bool on)
{
    ForTargets([on](ZpEnvelopePoint& p) { SetPointFlag(p, kZpPointLockSides, on); });
}

void ZpEnvelopeGraphMenuActions::SetProportional(bool on)
{
    ForTargets([on](ZpEnvelopePoint& p) { SetPointFlag(p, kZpPointProportional, on); });
}

void ZpEnvelopeGraphMenuActions::SetFasterSmoothing(bool on)
{
    ForTargets([on](ZpEnvelopePoint& p) { p.SmoothingType = on ? 1 : 0; });
}

void ZpEnvelopeGraphMenuActions::ClearSmoothing()
{
    ForTargets([](ZpEnvelopePoint& p) { p.SmoothX1 = p.SmoothX2 = 0.0; });
}

void ZpEnvelopeGraphMenuActions::Distribute()
{
    {
        ZpOptionalLockGuard guard(mGraph.mLock);
        ZpDistributeEnvelopePoints(mTargets);
    }
    Notify();
}

void ZpEnvelopeGraphMenuActions::Randomize()
{
    {
        ZpOptionalLockGuard guard(mGraph.mLock);
        ZpRandomizeEnvelopePoints(*mGraph.GetEnvelope(), mTargets);
    }
    Notify();
}

// A negative count means that no steps were set up yet. Later calls return at once, so values
// entered since then survive.
void ZpEnvelopeGraphMenuActions::PrepareSteps(ZpEnvelopeGraph& graph)
{
    if (graph.mStepCount >= 0)
        return;
    graph.mStepCount = 8;
    std::fill(std::begin(graph.mStepValues), std::end(graph.mStepValues), float(graph.mBaseLevel));
}

// Replaces the whole contents of the envelope by stairs, one point per step.
void ZpEnvelopeGraphMenuActions::ApplySteps()
{
    PrepareSteps(mGraph);
    {
        ZpOptionalLockGuard guard(mGraph.mLock);
        ZpEnvelope& e = *mGraph.GetEnvelope();
        e.points.Clear();
        const int32_t n = std::min(mGraph.mStepCount, int32_t(32));
        for (int32_t i = 0; i < n; ++i)
        {
            // The steps start at the lower end and none sits on the upper: four steps over 0..1
            // begin at 0, 0.25, 0.5 and 0.75. The cast keeps i / n from being an integer division.
            ZpEnvelopePoint& p = e.AddPoint(e.minx + (double(i) / n) * (e.maxx - e.minx), mGraph.mStepValues[i]);
            p.flags = kZpPointLockSides | kZpPointProportional;
            p.Type = kZpEnvelopeStairs;
        }
    }
    Notify();
}

// Acts on two results and ignores the others. An insertion uses the position at which the menu was
// opened, and InsertPointAt does its own locking and notifying.
void ZpEnvelopeGraphMenuActions::Execute(int32_t result)
{
    if (result == kResultInsert)
    {
        mGraph.InsertPointAt(mEditor, mX, mY, 0);
        return;
    }
    if (result != kResultClear)
        return;
    // The list keeps only the targets that stay.
    std::vector<ZpEnvelopePoint*> kept;
    {
        ZpOptionalLockGuard guard(mGraph.mLock);
        ZpEnvelope& e = *mGraph.GetEnvelope();
        for (ZpEnvelopePoint* p : mTargets)
        {
            const int32_t index = e.points.IndexOf(p);
            // Points with a locked axis stay and remain targets. The kept ones are gathered in a
            // separate list because the loop is still walking mTargets.
            if ((p->flags & (kZpPointLockX | kZpPointLockY)) != 0)
                kept.push_back(p);
            else if (index >= 0)
                e.points.RemoveAt(index);
        }
    }
    mTargets = kept;
    Notify();
}

void ZpEnvelopeGraphMenuActions::Notify()
{
    mGraph.PostChange();
    mEditor.Invalidate();
}
