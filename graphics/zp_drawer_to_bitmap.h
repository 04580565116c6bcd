#pragma once
// ZpDrawerToZpBitmap: the drawer that draws into a ZpBitmap through the software rasteriser. Each
// primitive picks the raster routine of its colour operation once per call, so no pixel loop
// branches on the operation. Both builds draw the same pixels: no primitive hands its work to the
// system's drawing calls.
//
// Primitives that can fail (blits, shapes, text) catch every exception themselves: a ZpException is
// dropped, anything else is reported as "SYSTEM EXCEPTION! ZpDrawerToZpBitmap::<name>", and the
// primitive stops, keeping what it drew.
#include "graphics/zp_drawer.h"

class ZpBitmap;

class ZpDrawerToZpBitmap : public ZpDrawer
{
public:
    // target is borrowed; the pens and the clip rectangle are the target's.
    explicit ZpDrawerToZpBitmap(ZpBitmap* target = nullptr, bool systemDrawing = false);
    ~ZpDrawerToZpBitmap() override = default;

    ZpBitmap* GetTarget() const { return mTarget; }
    void SetTarget(ZpBitmap* target) { mTarget = target; }
    // Kept for the window and renderer code that sets it; the raster path draws either way.
    bool GetSystemDrawing() const { return mSystemDrawing; }
    void SetSystemDrawing(bool on) { mSystemDrawing = on; }

    int32_t GetWidth() override;
    int32_t GetHeight() override;
    ZpRect GetClipRect() override;
    void SetClipRect(const ZpRect& clip) override;
    void PatBlt(const ZpRect& rect, ZpBitmap& source, const ZpRect& sourceRect, uint8_t alpha, ZpColorOp op) override;
    // Copy copies the source pixels unchanged, alpha included, whatever the global alpha.
    void BitBlt(const ZpRect& rect, ZpBitmap& source, int32_t sourceX, int32_t sourceY, uint8_t alpha,
                ZpColorOp op) override;
    void DrawAlphaMask(const ZpRect& rect, const ZpAlphaMask& mask, int32_t maskX, int32_t maskY, ZpColor color,
                       ZpColorOp op) override;
    void StretchBlt(const ZpRect& rect, ZpBitmap& source, const ZpRect& sourceRect, uint8_t alpha,
                    ZpColorOp op) override;
    void StretchBltH(const ZpRect& rect, ZpBitmap& source, const ZpRect& sourceRect, uint8_t alpha,
                     ZpColorOp op) override;
    void StretchBltV(const ZpRect& rect, ZpBitmap& source, const ZpRect& sourceRect, uint8_t alpha,
                     ZpColorOp op) override;
    // Fonts taller than 10 pixels get a shadow one pixel right and down in the complementary
    // colour, with alpha ((colour alpha + 1) * text-shadow alpha) >> 8.
    int32_t AlignedTextOut(ZpFont* font, const ZpRect& rect, const ZpString& text, int32_t flags, ZpColor color,
                           ZpColorOp op) override;
    void MoveTo(ZpPoint point) override;
    void LineTo(ZpPoint point, ZpColor color, ZpColorOp op) override;
    void MoveToPrecise(ZpPointF point) override;
    void LineToPrecise(ZpPointF point, ZpColor color, ZpColorOp op) override;
    void Rectangle(const ZpRect& rect, ZpColor color, ZpColorOp op) override;
    // Copy, and Alphablend with an opaque colour, write the colour exactly.
    void FillRectangle(const ZpRect& rect, ZpColor color, ZpColorOp op) override;
    // Line i of n + 1 gets t = 255 * i / n and each byte (c1 * (255 - t) + c2 * t) >> 8, drawn by
    // the (virtual) FillRectangle.
    void FillRectangleGradient(const ZpRect& rect, ZpColor color1, ZpColor color2, int32_t direction,
                               ZpColorOp op) override;
    void RoundRectangle(const ZpRect& rect, int32_t radius, ZpColor color, ZpColorOp op) override;
    void FillRoundRectangle(const ZpRect& rect, int32_t radius, ZpColor color, ZpColorOp op) override;
    void Circle(int32_t x, int32_t y, int32_t radius, ZpColor color, ZpColorOp op) override;
    void FillCircle(int32_t x, int32_t y, int32_t radius, ZpColor color, ZpColorOp op) override;
    void PolyLine(const ZpPoint* points, int32_t count, ZpColor color, ZpColorOp op) override;
    void FillPolygon(const ZpPoint* points, int32_t count, ZpColor color, ZpColorOp op) override;
    ZpColor GetPixel(ZpPoint point) override;
    void SetPixel(ZpPoint point, ZpColor color) override;

    // Create with the system flag (the renderer's back buffers).
    static void CreateBitmap(ZpBitmap& bitmap, ZpSize size);
    // Makes sure the bitmap has its premultiplied copy (for system alpha blending); false for an
    // empty bitmap or a failure. The drawer's own blits read the source's pixels and never ask
    // for it.
    static bool PrepareBitmap(ZpBitmap& bitmap);
    // The bitmap's pixels changed: drops its premultiplied copy.
    static void UpdateBitmap(ZpBitmap& bitmap);

protected:
    // Paints one text run with the colour operation into the target (no shadow).
    virtual void PaintText(ZpFont& font, const ZpRect& rect, const ZpString& text, int32_t flags, ZpColor color,
                           ZpColorOp op);

    ZpBitmap* mTarget = nullptr; // borrowed
    bool mSystemDrawing = false;
};
