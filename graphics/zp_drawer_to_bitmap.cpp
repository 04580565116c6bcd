/*
 * Turns drawing calls into raster work on a borrowed ZpBitmap. A typical primitive checks the
 * target with drawable, then lets ZpDispatchColorOp turn the runtime colour operation into a
 * compile-time constant k.value, which selects the operator type given to one of the target's
 * templated routines. Blits build a ZpSourceOperator from the global alpha, while shapes, lines
 * and text build a ZpSolidOperator from a colour. The clip rectangle and both pens live in the
 * target, so drawers that share a bitmap share them too. Text goes through PaintText and gradients
 * through FillRectangle, both virtual, so a derived drawer can step in there.
 */
#include "graphics/zp_drawer_to_bitmap.h"

#include "core/zp_exception.h"
#include "graphics/zp_bitmap.h"
#include "graphics/zp_font.h"
#include "graphics/zp_text_layout.h"

#include <algorithm>

namespace {

// Runs a primitive's body inside its handler (see the header).
template <class Body>
void guarded(const char* context, Body&& body)
{
    // A return inside a body leaves just that lambda, not the primitive around it. That is why
    // AlignedTextOut still reaches its own return statement after an early exit.
    ZpGuardEntry(context, std::forward<Body>(body));
}

// A 32-bit target to draw into, or null.
ZpBitmap* drawable(ZpBitmap* target)
{
    // The null test must stay first, since the other tests dereference the pointer. Callers ask
    // again on each call instead of keeping the answer, because SetTarget can swap the bitmap
    // between two primitives.
    return target && !target->IsEmpty() && !target->IsPalette() && target->GetPixels() ? target : nullptr;
}

// A 32-bit source whose pixels the raster routines read directly. No premultiplied copy is made
// for it: nothing here reads one, and a system bitmap is a handle quota shared with the host.
bool readable(const ZpBitmap& source)
{
    return !source.IsEmpty() && !source.IsPalette() && source.GetPixels();
}

} // namespace

ZpDrawerToZpBitmap::ZpDrawerToZpBitmap(ZpBitmap* target, bool systemDrawing)
    : mTarget(target)
    , mSystemDrawing(systemDrawing)
{
}

int32_t ZpDrawerToZpBitmap::GetWidth()
{
    // Asks for a target but not for a drawable one, so a palette bitmap still reports its size
    // although the primitives draw nothing into it.
    return mTarget ? mTarget->GetWidth() : 0;
}

int32_t ZpDrawerToZpBitmap::GetHeight()
{
    return mTarget ? mTarget->GetHeight() : 0;
}

ZpRect ZpDrawerToZpBitmap::GetClipRect()
{
    // The clip belongs to the bitmap, not to this drawer: after SetTarget the new target's own
    // clip applies.
    return mTarget ? mTarget->GetClipRect() : ZpRect();
}

void ZpDrawerToZpBitmap::SetClipRect(const ZpRect& clip)
{
    // Without a target the clip is dropped, not remembered for a later SetTarget. A ZpDrawerClip
    // restores through this method, so swapping the target inside its block would put the saved
    // clip on the new bitmap.
    if (mTarget)
        mTarget->SetClipRect(clip);
}

void ZpDrawerToZpBitmap::PatBlt(const ZpRect& rect, ZpBitmap& source, const ZpRect& sourceRect, uint8_t alpha,
                                ZpColorOp op)
{
    guarded("ZpDrawerToZpBitmap::PatBlt", [&] {
        ZpBitmap* target = drawable(mTarget);
        if (!target || !readable(source))
            return;
        ZpDispatchColorOp(op, [&](auto k) {
            // The last pair repeats the rectangle's own top-left corner, so the caller has no
            // separate origin to choose.
            target->PatBltT(rect.left, rect.top, rect.right, rect.bottom, source, sourceRect.left, sourceRect.top,
                            sourceRect.right, sourceRect.bottom, ZpSourceOperator<k.value>(alpha), rect.left, rect.top);
        });
    });
}

void ZpDrawerToZpBitmap::BitBlt(const ZpRect& rect, ZpBitmap& source, int32_t sourceX, int32_t sourceY, uint8_t alpha,
                                ZpColorOp op)
{
    guarded("ZpDrawerToZpBitmap::BitBlt", [&] {
        ZpBitmap* target = drawable(mTarget);
        if (!target)
            return;
        // Copy leaves before the dispatch because CopyRegion takes neither an alpha nor an
        // operator. The other operations go on to BitBltT, where alpha is part of the operator.
        if (op == ZpColorOp::Copy)
        {
            if (!source.IsPalette() && source.GetPixels())
                target->CopyRegion(rect, source, ZpPoint{sourceX, sourceY});
            return;
        }
        if (!readable(source))
            return;
        ZpDispatchColorOp(op, [&](auto k) {
            target->BitBltT(rect.left, rect.top, rect.right, rect.bottom, source, sourceX, sourceY,
                            ZpSourceOperator<k.value>(alpha));
        });
    });
}

void ZpDrawerToZpBitmap::DrawAlphaMask(const ZpRect& rect, const ZpAlphaMask& mask, int32_t maskX, int32_t maskY,
                                       ZpColor color, ZpColorOp op)
{
    // Runs outside guarded, as do the line methods and FillRectangle, so an exception from the
    // raster routine would reach the caller.
    ZpBitmap* target = drawable(mTarget);
    if (!target || mask.IsEmpty())
        return;
    ZpDispatchColorOp(op, [&](auto k) {
        target->DrawAlphaMaskT(rect.left, rect.top, rect.right, rect.bottom, mask, maskX, maskY,
                               ZpSolidOperator<k.value>(color), false);
    });
}

void ZpDrawerToZpBitmap::StretchBlt(const ZpRect& rect, ZpBitmap& source, const ZpRect& sourceRect, uint8_t alpha,
                                    ZpColorOp op)
{
    guarded("ZpDrawerToZpBitmap::StretchBlt", [&] {
        ZpBitmap* target = drawable(mTarget);
        if (!target || !readable(source))
            return;
        ZpDispatchColorOp(op, [&](auto k) {
            // The source edges go in as float on both axes. StretchBltH and StretchBltV pass float
            // on one axis and keep integers on the other.
            target->StretchBltT(rect.left, rect.top, rect.right, rect.bottom, source, float(sourceRect.left),
                                float(sourceRect.top), float(sourceRect.right), float(sourceRect.bottom),
                                ZpSourceOperator<k.value>(alpha));
        });
    });
}

void ZpDrawerToZpBitmap::StretchBltH(const ZpRect& rect, ZpBitmap& source, const ZpRect& sourceRect, uint8_t alpha,
                                     ZpColorOp op)
{
    guarded("ZpDrawerToZpBitmap::StretchBltH", [&] {
        ZpBitmap* target = drawable(mTarget);
        if (!target || !readable(source))
            return;
        ZpDispatchColorOp(op, [&](auto k) {
            // Just the left and right source edges become float; top and bottom stay whole rows,
            // as this variant scales across the width.
            target->StretchBltHT(rect.left, rect.top, rect.right, rect.bottom, source, float(sourceRect.left),
                                 sourceRect.top, float(sourceRect.right), sourceRect.bottom,
                                 ZpSourceOperator<k.value>(alpha));
        });
    });
}

void ZpDrawerToZpBitmap::StretchBltV(const ZpRect& rect, ZpBitmap& source, const ZpRect& sourceRect, uint8_t alpha,
                                     ZpColorOp op)
{
    guarded("ZpDrawerToZpBitmap::StretchBltV", [&] {
        ZpBitmap* target = drawable(mTarget);
        if (!target || !readable(source))
            return;
        ZpDispatchColorOp(op, [&](auto k) {
            // The mirror of StretchBltH: top and bottom source edges are float, left and right
            // stay whole columns.
            target->StretchBltVT(rect.left, rect.top, rect.right, rect.bottom, source, sourceRect.left,
                                 float(sourceRect.top), sourceRect.right, float(sourceRect.bottom),
                                 ZpSourceOperator<k.value>(alpha));
        });
    });
}

int32_t ZpDrawerToZpBitmap::AlignedTextOut(ZpFont* font, const ZpRect& rect, const ZpString& text, int32_t flags,
                                           ZpColor color, ZpColorOp op)
{
    guarded("ZpDrawerToZpBitmap::AlignedTextOut", [&] {
        // Tested before either pass, so an operation outside 1 to 16 draws neither shadow nor
        // text.
        if (!font || !drawable(mTarget) || int32_t(op) < 1 || int32_t(op) > 16)
            return;
        // Holds the text for the call, whoever else releases it.
        const ZpString held = text;
        // The constructor takes blue, green, red, alpha. Adding 1 before the shift keeps full
        // opacity exact: with a shadow alpha of 100, a colour alpha of 255 gives (256 * 100) >> 8
        // = 100, while a colour alpha of 0 gives 100 >> 8 = 0 and skips the shadow.
        const ZpColor shadow(uint8_t(255 - color.b), uint8_t(255 - color.g), uint8_t(255 - color.r),
                             uint8_t(((color.a + 1u) * mTextShadowAlpha) >> 8));
        // The shadow is painted first so that the text lands on top of it. A line height of
        // exactly 10 gets none.
        if (font->GetLineHeight() > 10 && shadow.a != 0)
            PaintText(*font, ZpRect(rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1), held, flags, shadow,
                      op);
        if (color.a != 0)
            PaintText(*font, rect, held, flags, color, op);
    });
    // The result is 0 on every path, a caught exception included, so callers can't learn from it
    // whether anything was drawn.
    return 0;
}

void ZpDrawerToZpBitmap::PaintText(ZpFont& font, const ZpRect& rect, const ZpString& text, int32_t flags, ZpColor color,
                                   ZpColorOp op)
{
    // Checks the target again although AlignedTextOut already did, because derived classes can
    // call this method directly.
    ZpBitmap* target = drawable(mTarget);
    if (!target)
        return;
    // The glyph source lives on the stack and is passed by address, so it is valid just for the
    // duration of this call. The flags are cut to their low 8 bits on the way.
    ZpFontGlyphSource glyphs(font);
    ZpDispatchColorOp(op, [&](auto k) {
        target->AlignedTextOutT(rect.left, rect.top, rect.right, rect.bottom, text, &glyphs, uint8_t(flags),
                                ZpSolidOperator<k.value>(color));
    });
}

void ZpDrawerToZpBitmap::MoveTo(ZpPoint point)
{
    // Needs a target but not a drawable one: the pen moves even when LineTo would draw nothing.
    if (mTarget)
        mTarget->GetPen() = point;
}

void ZpDrawerToZpBitmap::LineTo(ZpPoint point, ZpColor color, ZpColorOp op)
{
    ZpBitmap* target = drawable(mTarget);
    if (!target)
        return;
    // Only the end point is passed; the start is the pen kept in the target, so MoveTo has to come
    // first on the same bitmap.
    ZpDispatchColorOp(op, [&](auto k) { target->LineToT(point, ZpSolidOperator<k.value>(color)); });
}

void ZpDrawerToZpBitmap::MoveToPrecise(ZpPointF point)
{
    // Sets a pen separate from the one MoveTo sets, so a precise line needs its own MoveToPrecise.
    if (mTarget)
        mTarget->GetPrecisePen() = point;
}

void ZpDrawerToZpBitmap::LineToPrecise(ZpPointF point, ZpColor color, ZpColorOp op)
{
    ZpBitmap* target = drawable(mTarget);
    if (!target)
        return;
    ZpDispatchColorOp(op, [&](auto k) { target->LineToPreciseT(point, ZpSolidOperator<k.value>(color)); });
}

void ZpDrawerToZpBitmap::Rectangle(const ZpRect& rect, ZpColor color, ZpColorOp op)
{
    guarded("ZpDrawerToZpBitmap::Rectangle", [&] {
        ZpBitmap* target = drawable(mTarget);
        if (!target)
            return;
        ZpDispatchColorOp(op, [&](auto k) { target->RectangleT(rect, ZpSolidOperator<k.value>(color)); });
    });
}

void ZpDrawerToZpBitmap::FillRectangle(const ZpRect& rect, ZpColor color, ZpColorOp op)
{
    ZpBitmap* target = drawable(mTarget);
    if (!target)
        return;
    // The Copy rule writes (colour, ((a + 1) * 255) >> 8), which is the colour itself: opaque
    // fills stay exact.
    if (op == ZpColorOp::Alphablend && color.a == 255)
        op = ZpColorOp::Copy;
    ZpDispatchColorOp(op, [&](auto k) {
        target->FillRectangleT(rect.left, rect.top, rect.right, rect.bottom, ZpSolidOperator<k.value>(color));
    });
}

void ZpDrawerToZpBitmap::FillRectangleGradient(const ZpRect& rect, ZpColor color1, ZpColor color2, int32_t direction,
                                               ZpColorOp op)
{
    guarded("ZpDrawerToZpBitmap::FillRectangleGradient", [&] {
        if (rect.IsEmpty())
            return;
        // Direction 1 changes the colour from left to right; any other value changes it from top
        // to bottom.
        const bool horizontal = direction == 1;
        const int64_t lines = horizontal ? rect.GetWidth() : rect.GetHeight();
        // Dividing by lines - 1 lets the last line reach t = 255: five lines give t = 0, 63, 127,
        // 191, 255. A single line would divide by zero, so n is raised to 1 and that line gets t =
        // 0.
        const int64_t n = lines - 1 < 1 ? 1 : lines - 1;
        // Needs t within 0 to 255, or 255 - t would wrap as unsigned. The largest sum is 255 * 255
        // = 65025, which shifts down to 254, so the cast loses nothing. Mixing 0 and 200 at t =
        // 127 gives 25400 >> 8 = 99.
        auto mix = [](uint8_t a, uint8_t b, uint32_t t) { return uint8_t((a * (255 - t) + b * t) >> 8); };
        // Only the lines that cross the clip rectangle can draw: a rectangle reaching far outside
        // costs its visible lines, not its whole extent.
        const ZpRect clip = GetClipRect();
        if (clip.IsEmpty())
            return;
        // Held in 64 bits so that the subtractions below can't overflow for a rectangle far from
        // the origin.
        const int64_t start = horizontal ? rect.left : rect.top;
        const int64_t first = std::max<int64_t>(0, (horizontal ? clip.left : clip.top) - start);
        // Both ends are inclusive. With top = -1000, 3000 lines and a clip from 0 to 99, first is
        // 1000 and last is 1099, so 100 lines are drawn. A rectangle that misses the clip leaves
        // last below first and the loop doesn't run.
        const int64_t last = std::min<int64_t>(lines - 1, (horizontal ? clip.right : clip.bottom) - start);
        for (int64_t i = first; i <= last; ++i)
        {
            // Uses the line's place in the whole rectangle, not in the visible part, so colours
            // don't shift when the clip changes.
            const uint32_t t = uint32_t((255 * i) / n);
            const ZpColor c(mix(color1.b, color2.b, t), mix(color1.g, color2.g, t), mix(color1.r, color2.r, t),
                            mix(color1.a, color2.a, t));
            if (horizontal)
            {
                const int32_t x = int32_t(rect.left + i);
                FillRectangle(ZpRect(x, rect.top, x, rect.bottom), c, op);
            }
            else
            {
                const int32_t y = int32_t(rect.top + i);
                FillRectangle(ZpRect(rect.left, y, rect.right, y), c, op);
            }
        }
    });
}

void ZpDrawerToZpBitmap::RoundRectangle(const ZpRect& rect, int32_t radius, ZpColor color, ZpColorOp op)
{
    guarded("ZpDrawerToZpBitmap::RoundRectangle", [&] {
        ZpBitmap* target = drawable(mTarget);
        if (!target)
            return;
        ZpDispatchColorOp(op, [&](auto k) {
            // The radius is handed on as given, with no clamping to the rectangle's size here.
            target->RoundRectangleT(rect.left, rect.top, rect.right, rect.bottom, radius,
                                    ZpSolidOperator<k.value>(color));
        });
    });
}

void ZpDrawerToZpBitmap::FillRoundRectangle(const ZpRect& rect, int32_t radius, ZpColor color, ZpColorOp op)
{
    guarded("ZpDrawerToZpBitmap::FillRoundRectangle", [&] {
        ZpBitmap* target = drawable(mTarget);
        if (!target)
            return;
        ZpDispatchColorOp(op, [&](auto k) {
            target->FillRoundRectangleT(rect.left, rect.top, rect.right, rect.bottom, radius,
                                        ZpSolidOperator<k.value>(color));
        });
    });
}

void ZpDrawerToZpBitmap::Circle(int32_t x, int32_t y, int32_t radius, ZpColor color, ZpColorOp op)
{
    guarded("ZpDrawerToZpBitmap::Circle", [&] {
        ZpBitmap* target = drawable(mTarget);
        if (!target)
            return;
        ZpDispatchColorOp(op, [&](auto k) { target->CircleT(ZpPoint{x, y}, radius, ZpSolidOperator<k.value>(color)); });
    });
}

void ZpDrawerToZpBitmap::FillCircle(int32_t x, int32_t y, int32_t radius, ZpColor color, ZpColorOp op)
{
    guarded("ZpDrawerToZpBitmap::FillCircle", [&] {
        ZpBitmap* target = drawable(mTarget);
        if (!target)
            return;
        ZpDispatchColorOp(op, [&](auto k) {
            target->FillCircleT(ZpPoint{x, y}, radius, ZpSolidOperator<k.value>(color));
        });
    });
}

void ZpDrawerToZpBitmap::PolyLine(const ZpPoint* points, int32_t count, ZpColor color, ZpColorOp op)
{
    guarded("ZpDrawerToZpBitmap::PolyLine", [&] {
        ZpBitmap* target = drawable(mTarget);
        // A null array or a count of zero or less draws nothing, so callers may pass an empty
        // list.
        if (!target || !points || count <= 0)
            return;
        ZpDispatchColorOp(op, [&](auto k) { target->PolyLineT(points, count, ZpSolidOperator<k.value>(color)); });
    });
}

void ZpDrawerToZpBitmap::FillPolygon(const ZpPoint* points, int32_t count, ZpColor color, ZpColorOp op)
{
    guarded("ZpDrawerToZpBitmap::FillPolygon", [&] {
        ZpBitmap* target = drawable(mTarget);
        if (!target || !points || count <= 0)
            return;
        ZpDispatchColorOp(op, [&](auto k) { target->FillPolygonT(points, count, ZpSolidOperator<k.value>(color)); });
    });
}

ZpColor ZpDrawerToZpBitmap::GetPixel(ZpPoint point)
{
    ZpBitmap* target = drawable(mTarget);
    // A point outside the clip reads as opaque black, the same as without a drawable target, so
    // the result can't be told from a real black pixel.
    if (!target || !target->GetClipRect().Contains(point.x, point.y))
        return ZpColor(0, 0, 0, 255);
    return target->GetPixel(point.x, point.y);
}

void ZpDrawerToZpBitmap::SetPixel(ZpPoint point, ZpColor color)
{
    ZpBitmap* target = drawable(mTarget);
    // Stores the colour as it is, alpha included, with no colour operation and no blending. A
    // point outside the clip is ignored.
    if (target && target->GetClipRect().Contains(point.x, point.y))
        target->PixelAt(point.x, point.y) = color;
}

void ZpDrawerToZpBitmap::CreateBitmap(ZpBitmap& bitmap, ZpSize size)
{
    // A failure is caught and not returned, so the caller has to look at the bitmap itself to
    // learn whether it was created.
    guarded("ZpDrawerToZpBitmap::CreateBitmap", [&] { bitmap.Create(size, true); });
}

bool ZpDrawerToZpBitmap::PrepareBitmap(ZpBitmap& bitmap)
{
    return ZpGuardEntry("ZpDrawerToZpBitmap::PrepareBitmap", false, [&] {
        if (bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0)
            return false;
        // An existing copy is accepted without comparing it to the pixels, so UpdateBitmap must
        // follow a pixel change or the old copy stays in use.
        if (bitmap.GetPremultipliedCopy())
            return true;
        bitmap.CreatePremultipliedCopy();
        // A palette bitmap counts as prepared even when no copy came into being; for other bitmaps
        // a missing copy means failure.
        return bitmap.GetPremultipliedCopy() != nullptr || bitmap.IsPalette();
    });
}

void ZpDrawerToZpBitmap::UpdateBitmap(ZpBitmap& bitmap)
{
    guarded("ZpDrawerToZpBitmap::UpdateBitmap", [&] {
        // Only drops the copy; the next PrepareBitmap builds a new one, so several pixel changes
        // in a row cost one rebuild.
        if (bitmap.GetWidth() > 0 && bitmap.GetHeight() > 0)
            bitmap.ReleasePremultipliedCopy();
    });
}
