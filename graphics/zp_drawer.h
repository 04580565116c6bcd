#pragma once
// ZpDrawer: the drawing interface of controls and styles. The base class is a view onto another
// drawer: every operation forwards to the wrapped drawer with coordinates moved by the origin
// (AlignedTextOut with colour operation Alphablend whatever its caller gave). Without a wrapped
// drawer the operations draw nothing and the queries answer neutral values. ZpDrawerToZpBitmap
// (zp_drawer_to_bitmap.h) draws into a bitmap; the style's drawer answers the style queries.
//
// Rectangles are inclusive on all four sides, in the drawer's coordinates. Colour operations
// outside 1..16 draw nothing.
#include "core/zp_object.h"
#include "core/zp_string.h"
#include "graphics/zp_color.h"
#include "graphics/zp_color_op.h"
#include "graphics/zp_geometry.h"

#include <cstdint>

class ZpAlphaMask;
class ZpBitmap;
class ZpFont;

// Fit flags of StretchBltBorders.
enum ZpFitFlags : int32_t
{
    kZpFitLeft = 1,
    kZpFitRight = 2,
    kZpFitFullWidth = 4,
    kZpFitTop = 8,
    kZpFitBottom = 0x10,
    kZpFitFullHeight = 0x20,
};

class ZpDrawer : public ZpObject
{
public:
    ZpDrawer() = default;
    // A view onto wrapped (borrowed) moved by the origin; a fixed size of 0 means the wrapped
    // drawer's size minus the origin.
    ZpDrawer(ZpDrawer* wrapped, int32_t originX, int32_t originY, int32_t fixedWidth = 0, int32_t fixedHeight = 0);
    ZpDrawer(const ZpDrawer&) = delete;
    ZpDrawer& operator=(const ZpDrawer&) = delete;
    ~ZpDrawer() override = default;

    virtual int32_t GetWidth();
    virtual int32_t GetHeight();

    // Style and visual-state queries (answered by the style's drawer; the base forwards, or gives
    // null, black, 0, 255 and the unscaled value without a wrapped drawer).
    virtual ZpBitmap* GetStdIcon(int32_t index);
    virtual ZpBitmap* GetStdBitmap(int32_t index);
    virtual ZpFont* GetStdFont(int32_t index);
    virtual void GetStdColor(ZpColor& color, int32_t index);
    virtual int32_t GetMetric(int32_t index);
    // The content opacity for the visual state (the style's enabled or disabled alpha); the
    // same query under the name the content drawing uses.
    int32_t GetStateAlpha() { return GetContentAlpha(); }
    virtual int32_t ScaleX(int32_t value);
    virtual int32_t ScaleY(int32_t value);
    // Bits 1 enabled, 2 focused, 4 highlighted, 8 clicked.
    virtual int32_t GetVisualState();
    virtual int32_t GetContentAlpha();

    virtual ZpRect GetClipRect();
    virtual void SetClipRect(const ZpRect& clip);

    // Tiles the source rectangle over the rectangle from its top-left corner (base: repeated
    // BitBlt).
    virtual void PatBlt(const ZpRect& rect, ZpBitmap& source, const ZpRect& sourceRect, uint8_t alpha, ZpColorOp op);
    virtual void BitBlt(const ZpRect& rect, ZpBitmap& source, int32_t sourceX, int32_t sourceY, uint8_t alpha,
                        ZpColorOp op);
    // Paints color through the mask region whose top-left pixel is (maskX, maskY).
    virtual void DrawAlphaMask(const ZpRect& rect, const ZpAlphaMask& mask, int32_t maskX, int32_t maskY, ZpColor color,
                               ZpColorOp op);
    virtual void StretchBlt(const ZpRect& rect, ZpBitmap& source, const ZpRect& sourceRect, uint8_t alpha,
                            ZpColorOp op);
    // Source width stretched to the rectangle's, rows repeated downwards (base: bands of
    // StretchBlt).
    virtual void StretchBltH(const ZpRect& rect, ZpBitmap& source, const ZpRect& sourceRect, uint8_t alpha,
                             ZpColorOp op);
    // Source height stretched to the rectangle's, columns repeated to the right.
    virtual void StretchBltV(const ZpRect& rect, ZpBitmap& source, const ZpRect& sourceRect, uint8_t alpha,
                             ZpColorOp op);
    // The source fitted into the rectangle: scaled down keeping its aspect ratio, never enlarged,
    // placed by the fit flags (centred by default); BitBlt when the size is kept, else StretchBlt.
    virtual void StretchBltBorders(const ZpRect& rect, ZpBitmap& source, const ZpRect& sourceRect, int32_t fitFlags,
                                   uint8_t alpha, ZpColorOp op);
    // Lays out and paints text in the rectangle (alignment flags of zp_text_layout.h). Returns 0.
    virtual int32_t AlignedTextOut(ZpFont* font, const ZpRect& rect, const ZpString& text, int32_t flags, ZpColor color,
                                   ZpColorOp op);
    virtual void MoveTo(ZpPoint point);
    virtual void LineTo(ZpPoint point, ZpColor color, ZpColorOp op);
    virtual void MoveToPrecise(ZpPointF point);
    virtual void LineToPrecise(ZpPointF point, ZpColor color, ZpColorOp op);
    virtual void Rectangle(const ZpRect& rect, ZpColor color, ZpColorOp op);
    virtual void FillRectangle(const ZpRect& rect, ZpColor color, ZpColorOp op);
    // direction 1: columns from color1 at the left; any other value: rows from color1 at the top.
    virtual void FillRectangleGradient(const ZpRect& rect, ZpColor color1, ZpColor color2, int32_t direction,
                                       ZpColorOp op);
    virtual void RoundRectangle(const ZpRect& rect, int32_t radius, ZpColor color, ZpColorOp op);
    virtual void FillRoundRectangle(const ZpRect& rect, int32_t radius, ZpColor color, ZpColorOp op);
    virtual void Circle(int32_t x, int32_t y, int32_t radius, ZpColor color, ZpColorOp op);
    virtual void FillCircle(int32_t x, int32_t y, int32_t radius, ZpColor color, ZpColorOp op);
    virtual void PolyLine(const ZpPoint* points, int32_t count, ZpColor color, ZpColorOp op);
    virtual void FillPolygon(const ZpPoint* points, int32_t count, ZpColor color, ZpColorOp op);
    // Opaque black outside the clip rectangle.
    virtual ZpColor GetPixel(ZpPoint point);
    virtual void SetPixel(ZpPoint point, ZpColor color);

    // ---- helpers built on the operations above

    // For direction 2 the upper half runs from a to b and the lower from b to a (vertically); any
    // other direction splits the width the same way.
    void FillRectangleMirroredGradient(const ZpRect& rect, ZpColor a, ZpColor b, int32_t direction, ZpColorOp op);
    // Draws the source region into the rectangle by fill mode: 0 StretchBlt, 1 StretchBltV,
    // 2 StretchBltH, 3 PatBlt; any other mode throws "Invalid bitmap layout flags specified for
    // processing.".
    void DrawByFillMode(const ZpRect& rect, ZpBitmap& source, const ZpRect& sourceRect, int32_t mode, uint8_t alpha,
                        ZpColorOp op);
    // Nine-part drawing: an empty source draws nothing; a rectangle of the source's size is copied
    // 1:1; otherwise the top and bottom edges (cornerHeight > 0), the four corners unscaled and the
    // left and right edges (cornerWidth > 0), then the centre, each edge and the centre by its
    // fill mode.
    void DrawNinePart(const ZpRect& rect, ZpBitmap& source, const ZpRect& sourceRect, int32_t cornerWidth,
                      int32_t cornerHeight, int32_t topBottomMode, int32_t leftRightMode, int32_t centreMode,
                      uint8_t alpha, ZpColorOp op);

    // One-pixel lines from min to max of the two coordinates.
    void DrawHorizontalLine(int32_t x1, int32_t y, int32_t x2, ZpColor color, ZpColorOp op);
    void DrawVerticalLine(int32_t x, int32_t y1, int32_t y2, ZpColor color, ZpColorOp op);

    // Strength of the text shadow (0: none), set by the style's drawer.
    uint8_t GetTextShadowAlpha() const { return mTextShadowAlpha; }
    void SetTextShadowAlpha(uint8_t alpha) { mTextShadowAlpha = alpha; }
    ZpDrawer* GetWrapped() const { return mWrapped; }
    ZpPoint GetOrigin() const { return ZpPoint{mOriginX, mOriginY}; }
    // v + by, saturated to the int32 range: coordinates near its ends may not overflow.
    static int32_t Shifted(int32_t v, int64_t by)
    {
        const int64_t r = int64_t(v) + by;
        return r > INT32_MAX ? INT32_MAX : (r < INT32_MIN ? INT32_MIN : int32_t(r));
    }

protected:
    ZpRect Moved(const ZpRect& r) const
    {
        return ZpRect(Shifted(r.left, mOriginX), Shifted(r.top, mOriginY), Shifted(r.right, mOriginX),
                      Shifted(r.bottom, mOriginY));
    }
    ZpPoint Moved(ZpPoint p) const { return ZpPoint{Shifted(p.x, mOriginX), Shifted(p.y, mOriginY)}; }

    ZpDrawer* mWrapped = nullptr; // borrowed
    int32_t mOriginX = 0;
    int32_t mOriginY = 0;
    int32_t mFixedWidth = 0;
    int32_t mFixedHeight = 0;
    uint8_t mFlags = 0;
    uint8_t mTextShadowAlpha = 0;
};
