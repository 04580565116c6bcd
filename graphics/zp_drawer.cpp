/*
 * Translates drawing calls from a view's coordinates into those of the drawer it wraps, and
 * translates sizes and the clip rectangle back. Primitives add the origin once and forward, so
 * nested views add up their origins. Tiling, banded stretching, fitting and nine-part drawing
 * instead call this object's own virtual primitives with unmoved coordinates; moving them there
 * too would apply the origin twice, and a derived drawer that overrides the primitives gets these
 * operations on top of them. The view keeps no pen position, so MoveTo and LineTo rely on the
 * wrapped drawer, which must outlive the view.
 */
#include "graphics/zp_drawer.h"

#include "core/zp_exception.h"
#include "graphics/zp_bitmap.h"

#include <algorithm>

ZpDrawer::ZpDrawer(ZpDrawer* wrapped, int32_t originX, int32_t originY, int32_t fixedWidth, int32_t fixedHeight)
    : mWrapped(wrapped)
    , mOriginX(originX)
    , mOriginY(originY)
    , mFixedWidth(fixedWidth)
    , mFixedHeight(fixedHeight)
{
}

int32_t ZpDrawer::GetWidth()
{
    // A fixed size is returned as it is, without the origin taken off.
    if (mFixedWidth != 0)
        return mFixedWidth;
    // A wrapped width of 100 seen from origin 30 gives 70. The result is not held at 0: origin 120
    // gives -20.
    return mWrapped ? Shifted(mWrapped->GetWidth(), -int64_t(mOriginX)) : 0;
}

int32_t ZpDrawer::GetHeight()
{
    if (mFixedHeight != 0)
        return mFixedHeight;
    return mWrapped ? Shifted(mWrapped->GetHeight(), -int64_t(mOriginY)) : 0;
}

ZpBitmap* ZpDrawer::GetStdIcon(int32_t index)
{
    return mWrapped ? mWrapped->GetStdIcon(index) : nullptr;
}

ZpBitmap* ZpDrawer::GetStdBitmap(int32_t index)
{
    return mWrapped ? mWrapped->GetStdBitmap(index) : nullptr;
}

ZpFont* ZpDrawer::GetStdFont(int32_t index)
{
    return mWrapped ? mWrapped->GetStdFont(index) : nullptr;
}

void ZpDrawer::GetStdColor(ZpColor& color, int32_t index)
{
    // The colour is written on both paths, so a caller may pass one it has not set.
    if (mWrapped)
        mWrapped->GetStdColor(color, index);
    else
        color = ZpColor(0, 0, 0, 255);
}

int32_t ZpDrawer::GetMetric(int32_t index)
{
    return mWrapped ? mWrapped->GetMetric(index) : 0;
}

int32_t ZpDrawer::ScaleX(int32_t value)
{
    return mWrapped ? mWrapped->ScaleX(value) : value;
}

int32_t ZpDrawer::ScaleY(int32_t value)
{
    return mWrapped ? mWrapped->ScaleY(value) : value;
}

int32_t ZpDrawer::GetVisualState()
{
    return mWrapped ? mWrapped->GetVisualState() : 1;
}

int32_t ZpDrawer::GetContentAlpha()
{
    return mWrapped ? mWrapped->GetContentAlpha() : 255;
}

ZpRect ZpDrawer::GetClipRect()
{
    if (!mWrapped)
        return ZpRect();
    const ZpRect r = mWrapped->GetClipRect();
    // The opposite of Moved: with origin 10, a wrapped left edge of 15 is 5 here. The origin is
    // widened before the minus because INT32_MIN has no positive int32 counterpart.
    const int64_t dx = -int64_t(mOriginX), dy = -int64_t(mOriginY);
    return ZpRect(Shifted(r.left, dx), Shifted(r.top, dy), Shifted(r.right, dx), Shifted(r.bottom, dy));
}

void ZpDrawer::SetClipRect(const ZpRect& clip)
{
    // GetClipRect undoes this move, so a clip rectangle read earlier can be set again to restore
    // it, as long as no edge was saturated.
    if (mWrapped)
        mWrapped->SetClipRect(Moved(clip));
}

namespace {

// Tiles of size laid from start on: the start of the first one that reaches from. Tiles and bands
// are walked only where they cross the clip rectangle, so that a rectangle reaching far outside
// costs its visible tiles (the others draw nothing).
int64_t firstTileFrom(int64_t start, int64_t size, int64_t from)
{
    // The division rounds down to a whole number of tiles: start 0, size 10 and from 25 give 20,
    // the tile covering 20..29. Keeping to multiples of size from start means the pattern does not
    // shift when the clip rectangle changes. size must be above 0.
    return from <= start ? start : start + (from - start) / size * size;
}

} // namespace

void ZpDrawer::PatBlt(const ZpRect& rect, ZpBitmap& source, const ZpRect& sourceRect, uint8_t alpha, ZpColorOp op)
{
    const int64_t tileW = sourceRect.GetWidth(), tileH = sourceRect.GetHeight();
    const ZpRect clip = GetClipRect();
    // Must come before the loops: a tile size of 0 would divide by zero in firstTileFrom and never
    // advance x or y.
    if (tileW <= 0 || tileH <= 0 || rect.IsEmpty() || clip.IsEmpty())
        return;
    // Both limits are inclusive, hence the <= in the loops. The counters are 64-bit so that
    // stepping past a limit near INT32_MAX ends the loop and does not overflow.
    const int64_t lastY = std::min(rect.bottom, clip.bottom), lastX = std::min(rect.right, clip.right);
    for (int64_t y = firstTileFrom(rect.top, tileH, clip.top); y <= lastY; y += tileH)
        for (int64_t x = firstTileFrom(rect.left, tileW, clip.left); x <= lastX; x += tileW)
        {
            // Tiles are cut at the rectangle, not at the clip: columns 0..24 with tiles 10 wide
            // give 0..9, 10..19 and 20..24. Cutting at the clip is left to the drawer that paints.
            const int64_t r = std::min<int64_t>(x + tileW - 1, rect.right);
            const int64_t b = std::min<int64_t>(y + tileH - 1, rect.bottom);
            BitBlt(ZpRect(int32_t(x), int32_t(y), int32_t(r), int32_t(b)), source, sourceRect.left, sourceRect.top,
                   alpha, op);
        }
}

void ZpDrawer::BitBlt(const ZpRect& rect, ZpBitmap& source, int32_t sourceX, int32_t sourceY, uint8_t alpha,
                      ZpColorOp op)
{
    if (mWrapped)
        mWrapped->BitBlt(Moved(rect), source, sourceX, sourceY, alpha, op);
}

void ZpDrawer::DrawAlphaMask(const ZpRect& rect, const ZpAlphaMask& mask, int32_t maskX, int32_t maskY, ZpColor color,
                             ZpColorOp op)
{
    if (mWrapped)
        mWrapped->DrawAlphaMask(Moved(rect), mask, maskX, maskY, color, op);
}

void ZpDrawer::StretchBlt(const ZpRect& rect, ZpBitmap& source, const ZpRect& sourceRect, uint8_t alpha, ZpColorOp op)
{
    if (mWrapped)
        mWrapped->StretchBlt(Moved(rect), source, sourceRect, alpha, op);
}

void ZpDrawer::StretchBltH(const ZpRect& rect, ZpBitmap& source, const ZpRect& sourceRect, uint8_t alpha, ZpColorOp op)
{
    const int64_t bandH = sourceRect.GetHeight();
    const ZpRect clip = GetClipRect();
    // bandH has to be positive here, for the division in firstTileFrom and for the loop to
    // advance.
    if (bandH <= 0 || rect.IsEmpty() || clip.IsEmpty())
        return;
    const int64_t lastY = std::min(rect.bottom, clip.bottom);
    for (int64_t y = firstTileFrom(rect.top, bandH, clip.top); y <= lastY; y += bandH)
    {
        const int64_t b = std::min<int64_t>(y + bandH - 1, rect.bottom);
        // The last band takes only as many source rows as it has target rows, so it is cut and not
        // squeezed. For rows 0..24 and bands of 10, the band at 20 ends at 24 and reads the first
        // 5 source rows.
        const ZpRect src(sourceRect.left, sourceRect.top, sourceRect.right, int32_t(sourceRect.top + (b - y)));
        StretchBlt(ZpRect(rect.left, int32_t(y), rect.right, int32_t(b)), source, src, alpha, op);
    }
}

void ZpDrawer::StretchBltV(const ZpRect& rect, ZpBitmap& source, const ZpRect& sourceRect, uint8_t alpha, ZpColorOp op)
{
    const int64_t bandW = sourceRect.GetWidth();
    const ZpRect clip = GetClipRect();
    // As in StretchBltH, a width of 0 must not reach firstTileFrom or the loop.
    if (bandW <= 0 || rect.IsEmpty() || clip.IsEmpty())
        return;
    const int64_t lastX = std::min(rect.right, clip.right);
    for (int64_t x = firstTileFrom(rect.left, bandW, clip.left); x <= lastX; x += bandW)
    {
        const int64_t r = std::min<int64_t>(x + bandW - 1, rect.right);
        // The source is narrowed along with the last band, so its columns keep their scale: a band
        // 4 wide reads the first 4 source columns.
        const ZpRect src(sourceRect.left, sourceRect.top, int32_t(sourceRect.left + (r - x)), sourceRect.bottom);
        StretchBlt(ZpRect(int32_t(x), rect.top, int32_t(r), rect.bottom), source, src, alpha, op);
    }
}

void ZpDrawer::StretchBltBorders(const ZpRect& rect, ZpBitmap& source, const ZpRect& sourceRect, int32_t fitFlags,
                                 uint8_t alpha, ZpColorOp op)
{
    const int64_t sw = sourceRect.GetWidth(), sh = sourceRect.GetHeight();
    const int64_t dw = rect.GetWidth(), dh = rect.GetHeight();
    if (source.IsEmpty() || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    // Scaled down keeping the aspect ratio, never enlarged; full width or height where asked.
    // Extents reach 2^32, so their products are taken unsigned (below 2^64).
    int64_t w = sw, h = sh;
    // Entered when either side is too large; a source that already fits keeps its size.
    if (w > dw || h > dh)
    {
        const uint64_t uw = uint64_t(w), uh = uint64_t(h), udw = uint64_t(dw), udh = uint64_t(dh);
        // Compares the aspect ratios w/h and dw/dh by cross products, without rounding. A 200x100
        // source in a 100x100 rectangle gives 20000 > 10000, so the width is the limit: w becomes
        // 100 and h becomes 100 * 100 / 200 = 50.
        if (uw * udh > uh * udw)
        {
            // At least one row stays: 1000x1 into 100x100 would otherwise round 1 * 100 / 1000
            // down to 0 and leave an empty target.
            h = std::max<int64_t>(1, int64_t(uh * udw / uw));
            w = dw;
        }
        else
        {
            // The height is the limit here, also when the ratios are equal, in which case this
            // gives exactly dw.
            w = std::max<int64_t>(1, int64_t(uw * udh / uh));
            h = dh;
        }
    }
    // Applied after the scaling and to each axis alone, so a full-width or full-height flag may
    // enlarge the source and change its aspect ratio.
    if (fitFlags & kZpFitFullWidth)
        w = dw;
    if (fitFlags & kZpFitFullHeight)
        h = dh;
    int64_t left;
    // Full width comes first, then left, then right, when several flags are set. Without any of
    // them the spare columns are halved, and an odd one goes to the right: 5 spare columns put 2
    // on the left.
    if ((fitFlags & kZpFitFullWidth) || (fitFlags & kZpFitLeft))
        left = rect.left;
    else if (fitFlags & kZpFitRight)
        left = rect.right - w + 1;
    else
        left = rect.left + (dw - w) / 2;
    // The same precedence for rows: full height, top, bottom, then centred with an odd spare row
    // below.
    int64_t top;
    if ((fitFlags & kZpFitFullHeight) || (fitFlags & kZpFitTop))
        top = rect.top;
    else if (fitFlags & kZpFitBottom)
        top = rect.bottom - h + 1;
    else
        top = rect.top + (dh - h) / 2;
    // Edges are inclusive, hence the - 1. By now w <= dw and h <= dh, so the target lies inside
    // rect and the narrowing to int32 loses nothing.
    const ZpRect target(int32_t(left), int32_t(top), int32_t(left + w - 1), int32_t(top + h - 1));
    if (w == sw && h == sh)
        BitBlt(target, source, sourceRect.left, sourceRect.top, alpha, op);
    else
        StretchBlt(target, source, sourceRect, alpha, op);
}

int32_t ZpDrawer::AlignedTextOut(ZpFont* font, const ZpRect& rect, const ZpString& text, int32_t flags, ZpColor color,
                                 ZpColorOp /*op*/)
{
    if (mWrapped)
        mWrapped->AlignedTextOut(font, Moved(rect), text, flags, color, ZpColorOp::Alphablend);
    return 0;
}

void ZpDrawer::MoveTo(ZpPoint point)
{
    if (mWrapped)
        mWrapped->MoveTo(Moved(point));
}

void ZpDrawer::LineTo(ZpPoint point, ZpColor color, ZpColorOp op)
{
    if (mWrapped)
        mWrapped->LineTo(Moved(point), color, op);
}

void ZpDrawer::MoveToPrecise(ZpPointF point)
{
    if (mWrapped)
        mWrapped->MoveToPrecise(ZpPointF{point.x + mOriginX, point.y + mOriginY});
}

void ZpDrawer::LineToPrecise(ZpPointF point, ZpColor color, ZpColorOp op)
{
    if (mWrapped)
        mWrapped->LineToPrecise(ZpPointF{point.x + mOriginX, point.y + mOriginY}, color, op);
}

void ZpDrawer::Rectangle(const ZpRect& rect, ZpColor color, ZpColorOp op)
{
    if (mWrapped)
        mWrapped->Rectangle(Moved(rect), color, op);
}

void ZpDrawer::FillRectangle(const ZpRect& rect, ZpColor color, ZpColorOp op)
{
    if (mWrapped)
        mWrapped->FillRectangle(Moved(rect), color, op);
}

void ZpDrawer::FillRectangleGradient(const ZpRect& rect, ZpColor color1, ZpColor color2, int32_t direction,
                                     ZpColorOp op)
{
    if (mWrapped)
        mWrapped->FillRectangleGradient(Moved(rect), color1, color2, direction, op);
}

void ZpDrawer::RoundRectangle(const ZpRect& rect, int32_t radius, ZpColor color, ZpColorOp op)
{
    if (mWrapped)
        mWrapped->RoundRectangle(Moved(rect), radius, color, op);
}

void ZpDrawer::FillRoundRectangle(const ZpRect& rect, int32_t radius, ZpColor color, ZpColorOp op)
{
    if (mWrapped)
        mWrapped->FillRoundRectangle(Moved(rect), radius, color, op);
}

void ZpDrawer::Circle(int32_t x, int32_t y, int32_t radius, ZpColor color, ZpColorOp op)
{
    // Only the centre moves; the view shifts but does not scale, so the radius is passed on
    // unchanged.
    if (mWrapped)
        mWrapped->Circle(Shifted(x, mOriginX), Shifted(y, mOriginY), radius, color, op);
}

void ZpDrawer::FillCircle(int32_t x, int32_t y, int32_t radius, ZpColor color, ZpColorOp op)
{
    if (mWrapped)
        mWrapped->FillCircle(Shifted(x, mOriginX), Shifted(y, mOriginY), radius, color, op);
}

namespace {

// Calls draw with the points moved by the origin.
template <class Draw>
void withMovedPoints(const ZpPoint* points, int32_t count, int32_t dx, int32_t dy, Draw&& draw)
{
    // Checked before the copy below, which needs a valid array and a positive count.
    if (!points || count <= 0)
        return;
    // Without an origin the caller's array is used directly, which saves the allocation.
    if (dx == 0 && dy == 0)
    {
        draw(points);
        return;
    }
    // The caller's points are const, so a copy is moved. It lives only until this function
    // returns, so draw must finish with the pointer before it returns.
    std::vector<ZpPoint> moved(points, points + count);
    for (ZpPoint& p : moved)
        p = ZpPoint{ZpDrawer::Shifted(p.x, dx), ZpDrawer::Shifted(p.y, dy)};
    draw(moved.data());
}

} // namespace

void ZpDrawer::PolyLine(const ZpPoint* points, int32_t count, ZpColor color, ZpColorOp op)
{
    if (mWrapped)
        withMovedPoints(points, count, mOriginX, mOriginY,
                        [&](const ZpPoint* p) { mWrapped->PolyLine(p, count, color, op); });
}

void ZpDrawer::FillPolygon(const ZpPoint* points, int32_t count, ZpColor color, ZpColorOp op)
{
    if (mWrapped)
        withMovedPoints(points, count, mOriginX, mOriginY,
                        [&](const ZpPoint* p) { mWrapped->FillPolygon(p, count, color, op); });
}

ZpColor ZpDrawer::GetPixel(ZpPoint point)
{
    return mWrapped ? mWrapped->GetPixel(Moved(point)) : ZpColor(0, 0, 0, 255);
}

void ZpDrawer::SetPixel(ZpPoint point, ZpColor color)
{
    if (mWrapped)
        mWrapped->SetPixel(Moved(point), color);
}

void ZpDrawer::FillRectangleMirroredGradient(const ZpRect& rect, ZpColor a, ZpColor b, int32_t direction, ZpColorOp op)
{
    if (direction == 2)
    {
        // Summed in 64 bits, as top + bottom may exceed int32. Rows 0..9 give middle 4, so the
        // halves are 0..4 and 5..9; for 0..10 the first half gets the extra row.
        const int32_t middle = int32_t((int64_t(rect.top) + rect.bottom) / 2);
        FillRectangleGradient(ZpRect(rect.left, rect.top, rect.right, middle), a, b, direction, op);
        if (middle < rect.bottom) // the second half is empty at the end of the range
            FillRectangleGradient(ZpRect(rect.left, middle + 1, rect.right, rect.bottom), b, a, direction, op);
    }
    else
    {
        // The same split by columns. For a rectangle one column wide, middle equals right and only
        // the first half is drawn.
        const int32_t middle = int32_t((int64_t(rect.left) + rect.right) / 2);
        FillRectangleGradient(ZpRect(rect.left, rect.top, middle, rect.bottom), a, b, direction, op);
        if (middle < rect.right)
            FillRectangleGradient(ZpRect(middle + 1, rect.top, rect.right, rect.bottom), b, a, direction, op);
    }
}

void ZpDrawer::DrawHorizontalLine(int32_t x1, int32_t y, int32_t x2, ZpColor color, ZpColorOp op)
{
    // Edges are inclusive, so the same y for top and bottom gives a height of one pixel, and both
    // end points are painted. Ordering the ends keeps the rectangle from being inverted when x2 is
    // left of x1.
    FillRectangle(ZpRect(std::min(x1, x2), y, std::max(x1, x2), y), color, op);
}

void ZpDrawer::DrawVerticalLine(int32_t x, int32_t y1, int32_t y2, ZpColor color, ZpColorOp op)
{
    FillRectangle(ZpRect(x, std::min(y1, y2), x, std::max(y1, y2)), color, op);
}

void ZpDrawer::DrawByFillMode(const ZpRect& rect, ZpBitmap& source, const ZpRect& sourceRect, int32_t mode,
                              uint8_t alpha, ZpColorOp op)
{
    // The mode is checked before any rectangle is looked at, so an invalid one throws even for a
    // part with nothing to draw.
    switch (mode)
    {
    case 0:
        StretchBlt(rect, source, sourceRect, alpha, op);
        break;
    case 1:
        StretchBltV(rect, source, sourceRect, alpha, op);
        break;
    case 2:
        StretchBltH(rect, source, sourceRect, alpha, op);
        break;
    case 3:
        PatBlt(rect, source, sourceRect, alpha, op);
        break;
    default:
        ZpThrow("Invalid bitmap layout flags specified for processing.");
    }
}

void ZpDrawer::DrawNinePart(const ZpRect& rect, ZpBitmap& source, const ZpRect& sourceRect, int32_t cornerWidth,
                            int32_t cornerHeight, int32_t topBottomMode, int32_t leftRightMode, int32_t centreMode,
                            uint8_t alpha, ZpColorOp op)
{
    if (source.IsEmpty() || rect.IsEmpty() || sourceRect.IsEmpty())
        return;
    // This shortcut does not look at the fill modes, so an invalid mode goes unnoticed at exactly
    // the source's size.
    if (rect.GetWidth() == sourceRect.GetWidth() && rect.GetHeight() == sourceRect.GetHeight())
    {
        BitBlt(rect, source, sourceRect.left, sourceRect.top, alpha, op);
        return;
    }
    // A negative corner size counts as 0, which means no edge on that axis.
    const int32_t cw = cornerWidth > 0 ? cornerWidth : 0;
    const int32_t ch = cornerHeight > 0 ? cornerHeight : 0;
    const ZpRect& d = rect;
    const ZpRect& s = sourceRect;
    // The grid lines of both rectangles: first column and row of the centre (l, t) and last ones
    // (r, b), saturated for rectangles near the ends of the int32 range. A corner's far edge is
    // one beside them (never past the range: it is used only with a corner size above 0).
    const int32_t dl = Shifted(d.left, cw), dr = Shifted(d.right, -int64_t(cw));
    // For rows 0..99 and ch 10, dt is 10 and db is 89: the top edge is 0..9, the centre 10..89 and
    // the bottom edge 90..99. A target shorter than two corners inverts the centre: rows 0..14
    // give dt 10 and db 4, and the bottom corners 5..14 are drawn over the top ones 0..9.
    const int32_t dt = Shifted(d.top, ch), db = Shifted(d.bottom, -int64_t(ch));
    const int32_t sl = Shifted(s.left, cw), sr = Shifted(s.right, -int64_t(cw));
    const int32_t st = Shifted(s.top, ch), sb = Shifted(s.bottom, -int64_t(ch));
    // With ch 0, topBottomMode is not used at all. An invalid mode met further down throws after
    // the earlier parts have been drawn.
    if (ch > 0)
    {
        DrawByFillMode(ZpRect(dl, d.top, dr, dt - 1), source, ZpRect(sl, s.top, sr, st - 1), topBottomMode, alpha, op);
        DrawByFillMode(ZpRect(dl, db + 1, dr, d.bottom), source, ZpRect(sl, sb + 1, sr, s.bottom), topBottomMode,
                       alpha, op);
    }
    if (cw > 0)
    {
        if (ch > 0)
        {
            // Corners have the same size in target and source, so a plain copy is enough; sl, sr,
            // st and sb matter only as source start points here.
            BitBlt(ZpRect(d.left, d.top, dl - 1, dt - 1), source, s.left, s.top, alpha, op);
            BitBlt(ZpRect(dr + 1, d.top, d.right, dt - 1), source, sr + 1, s.top, alpha, op);
            BitBlt(ZpRect(d.left, db + 1, dl - 1, d.bottom), source, s.left, sb + 1, alpha, op);
            BitBlt(ZpRect(dr + 1, db + 1, d.right, d.bottom), source, sr + 1, sb + 1, alpha, op);
        }
        // Without a corner height, dt and db are the rectangle's own top and bottom, so the side
        // edges run its full height.
        DrawByFillMode(ZpRect(d.left, dt, dl - 1, db), source, ZpRect(s.left, st, sl - 1, sb), leftRightMode, alpha,
                       op);
        DrawByFillMode(ZpRect(dr + 1, dt, d.right, db), source, ZpRect(sr + 1, st, s.right, sb), leftRightMode, alpha,
                       op);
    }
    // Drawn whatever the corner sizes are; when both are 0 this one call covers the whole
    // rectangle from the whole source.
    DrawByFillMode(ZpRect(dl, dt, dr, db), source, ZpRect(sl, st, sr, sb), centreMode, alpha, op);
}
