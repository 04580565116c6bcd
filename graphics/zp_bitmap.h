#pragma once
// ZpBitmap: 32-bit pixel rectangle (or 8-bit palette image) and the software rasteriser's
// per-operation routines.
//
// Storage forms of a non-empty bitmap:
//   plain 32-bit   width x height ZpColor, row after row from the top, no padding, pixel (x, y) at
//                  element y * width + x; memory from the library's allocator.
//   system 32-bit  the same layout in the memory of a top-down DIB section (mSystemBitmap owns it).
//   palette        mPixels points to a ZpPaletteBlock: 256 colours and the index pointer; the
//                  indices follow the block (plain copies) or live in an 8-bit system bitmap.
// The raster routines draw into 32-bit bitmaps only and never consult the palette flag.
//
// Raster routines: templates over a pixel operator (ZpSolidOperator<op>, ZpSourceOperator<op>,
// ZpCheckerOperator), named after the drawer operation with the suffix T. The library instantiates
// every routine for the sixteen operations (zp_bitmap_raster_*.cpp), so callers need only this
// header; a caller with an operator of its own includes "graphics/zp_bitmap_raster.h". Every
// routine clips each pixel against the clip rectangle and never throws; only the polygon fill
// allocates (its edge lists).
//
// Open for extension (palette creation, scaled copies, colour adjustments, icons, image files):
// the storage members are protected and the virtual slots are CopyFrom, ExtractAlpha,
// CreateSystemBitmap, CreatePremultipliedCopy, ReleasePremultipliedCopy in this order.
#include "graphics/zp_alpha_mask.h"
#include "graphics/zp_base_bitmap.h"
#include "graphics/zp_color.h"
#include "graphics/zp_color_op.h"
#include "graphics/zp_gdi_object.h"
#include "graphics/zp_geometry.h"

#include <cstddef>
#include <cstdint>

struct ZpTextLayout;
class ZpGlyphSource;
class ZpString;
class ZpStream;

// Palette form: 256 colours (blue, green, red, alpha), then the pointer to width x height index
// bytes (index of (x, y) at x + y * width).
struct ZpPaletteBlock
{
    ZpColor palette[256];
    uint8_t* indices;
};

class ZpBitmap : public ZpBaseBitmap
{
public:
    ZpBitmap();
    // Empty, then Create(size, system).
    ZpBitmap(ZpSize size, bool system);
    // Empty, then CopyFrom(other).
    ZpBitmap(const ZpBitmap& other);
    ZpBitmap& operator=(const ZpBitmap& other);
    ~ZpBitmap() override;

    // Deep copy into a bitmap that holds no pixels: size and palette flag of the source, a plain
    // block (no system bitmap, no premultiplied copy), clip = whole bitmap. Throws "Out of memory."
    // and leaves the bitmap empty.
    virtual void CopyFrom(const ZpBitmap& source);
    // The mask takes the bitmap's size and each pixel's alpha as coverage.
    virtual void ExtractAlpha(ZpAlphaMask& mask) const;
    // Moves the 32-bit pixels into a new DIB section; without one when the system refuses.
    virtual void CreateSystemBitmap();
    // Snapshot with premultiplied alpha ((c * a) >> 8, a) as a DIB section, for the system's
    // alpha blend. Throws "Could not create system bitmap with alpha." when the system refuses.
    virtual void CreatePremultipliedCopy();
    virtual void ReleasePremultipliedCopy();

    // New size in the 32-bit form (nothing when already 32-bit of that size); width or height
    // below 1 leaves the bitmap empty. With system, the pixels live in a DIB section ("Could not
    // create system bitmap with direct access." when refused). Pixels are not initialised.
    void Create(ZpSize size, bool system);
    // Size 0, no pixels, no system bitmaps, clip empty; frees nothing.
    void Reset();
    // Releases premultiplied copy, system bitmap and pixels, then Reset.
    void Free();
    void ResetClip();
    // Clip = rectangle cut to the bitmap; the system bitmap keeps the rectangle unchanged.
    void SetClipRect(const ZpRect& clip);
    // Free, then CopyFrom.
    void Assign(const ZpBitmap& source);
    // Takes the other bitmap's storage as it is (the other is reset without freeing); clip reset.
    void TakeStorage(ZpBitmap& other);
    // Free, then reads the system bitmap's pixels as 32-bit rows into plain memory; when every
    // alpha byte is 0 all become 255. False (size set, no pixels) when the capture fails. The
    // clip stays empty.
    bool FromSystemBitmap(const ZpSysBitmap& systemBitmap);

    // Whole-bitmap pixel edits (palette bitmaps: the 256 palette colours, or the index rows).
    void Fill(ZpColor color);
    void SetAlpha(uint8_t alpha);
    void InvertColors();
    void FlipVertical();
    // Inside the clip rectangle, each of red, green, blue (alpha kept):
    // clamp(trunc(k * (v - 127) / 255) + b + 127, 0, 255). Palette bitmaps are left unchanged.
    void ChangeContrastBrightness(int32_t contrast, int32_t brightness);

    // The clip step of every blit (see ZpBaseBitmap::ClipBlit). True when nothing remains.
    bool ClipBlit(ZpRect& dst, const ZpBaseBitmap& source, ZpPoint& sourcePosition) const
    {
        return ZpBaseBitmap::ClipBlit(dst, source.GetWidth(), source.GetHeight(), sourcePosition);
    }
    // Copies the clipped source region, alpha included, row by row (colour operation Copy).
    void CopyRegion(const ZpRect& dst, const ZpBitmap& source, ZpPoint sourcePosition);

    // Bilinear sample; positions are clamped into the bitmap (0..width-1, 0..height-1, NaN to 0),
    // so no sample reads outside it. Each interpolation step scales by 255/256 (255 reads 253).
    ZpColor GetPixelBilinear(float x, float y) const;

    // ---- palette form, scaled copies, colour adjustments (zp_bitmap_extra.cpp)

    // New size in the palette form with the given 256 colours (nothing when already a palette
    // bitmap of that size); width or height below 1 leaves the bitmap empty. Indices are not
    // initialised.
    void CreatePalette(ZpSize size, const ZpColor palette[256]);
    // This bitmap becomes the source at the given size: an exact copy (palette form kept) for the
    // source's own size, else a 32-bit system bitmap stretched bilinearly from the whole source.
    void CreateScaledCopy(const ZpBitmap& source, ZpSize size);
    // Scales this bitmap's own content to a new size (CreateScaledCopy into a temporary).
    void Rescale(ZpSize size);
    // Whole bitmap (palette bitmaps: the 256 colours), alpha never changed. Colorize gives every
    // pixel the colour's hue, blended by the colour's alpha; Tint the colour's hue and saturation
    // at the pixel's value, blended likewise; AdjustSaturation s' = clamp(trunc(s * factor) + offset).
    void Colorize(ZpColor color);
    void Tint(ZpColor color);
    void AdjustSaturation(int32_t offset, float factor);

    // Free, then the icon's colour image with its transparency: alphas as read when any is non-zero,
    // else 255, and 0 wherever the icon's mask is set. False (and empty) when the icon cannot be
    // read; always false without a window system (zp_bitmap_icon_win32.cpp, _headless.cpp).
    bool LoadFromIcon(void* icon);

    // ---- image files (zp_bitmap_png.cpp, zp_bitmap_tga.cpp)

    // Replaces the bitmap by the PNG image at the stream's position: grey (up to 8 bits) and
    // palette images become palette bitmaps, every other image a 32-bit system bitmap. Throws
    // "Error loading a PNG file." for a damaged or unreadable file.
    void LoadPNG(ZpStream& stream);
    // Writes 8-bit RGBA (32-bit bitmaps) or a 256-colour palette image at compression level 9.
    // Throws "Empty image cannot be saved to PNG." for an empty bitmap, "Error saving a PNG file."
    // when libpng fails and the stream's own exception when it cannot take the bytes.
    void SavePNG(ZpStream& stream) const;
    void LoadPNGFile(const ZpString& path);
    // Writes through a temporary file that replaces the target only when complete.
    void SavePNGFile(const ZpString& path) const;
    // Replaces the bitmap by the TGA image at the stream's position (true colour, grey or colour
    // mapped, plain or run-length encoded); system decides whether a true-colour image becomes a
    // system bitmap. Throws code 256 for a bad header or short data.
    void LoadTGA(ZpStream& stream, bool system);
    // The TGA image of a resource pack entry (ZpResourceLibrary::Resource), inflated first when the
    // entry is compressed.
    template <class TResource>
    void LoadFromResource(TResource& resource, bool system)
    {
        LoadTGA(*resource.OpenReadStream(), system);
    }

    bool IsPalette() const { return mPalette != 0; }
    // 32-bit form only.
    ZpColor* GetPixels() { return static_cast<ZpColor*>(mPixels); }
    const ZpColor* GetPixels() const { return static_cast<const ZpColor*>(mPixels); }
    ZpColor* GetRow(int32_t y) { return GetPixels() + size_t(y) * size_t(mWidth); }
    const ZpColor* GetRow(int32_t y) const { return GetPixels() + size_t(y) * size_t(mWidth); }
    ZpColor& PixelAt(int32_t x, int32_t y) { return GetRow(y)[x]; }
    ZpColor GetPixel(int32_t x, int32_t y) const { return GetRow(y)[x]; }
    // Palette form only.
    ZpPaletteBlock* GetPaletteBlock() const { return static_cast<ZpPaletteBlock*>(mPixels); }
    ZpSysBitmap* GetSystemBitmap() const { return mSystemBitmap; }
    ZpSysBitmap* GetPremultipliedCopy() const { return mPremultiplied; }

    // Pens of the drawer's LineTo and LineToPrecise; they belong to the bitmap.
    ZpPoint& GetPen() { return mPen; }
    ZpPointF& GetPrecisePen() { return mPrecisePen; }

    // ---- raster routines (operators: ZpSolidOperator for one colour, ZpSourceOperator for blits)

    // Pixels (x, y) for x between xa and xb in either order, coverage 255; nothing when y is
    // outside the clip rows.
    template <class TOperator>
    void HLineT(int32_t xa, int32_t y, int32_t xb, const TOperator& op);
    template <class TOperator>
    void VLineT(int32_t x, int32_t ya, int32_t yb, const TOperator& op);
    // One-pixel outline: rows top and bottom in full, columns left and right on the rows strictly
    // between. Every pixel is touched once, also for rectangles one or two pixels high or wide.
    template <class TOperator>
    void RectangleT(const ZpRect& rect, const TOperator& op);
    // Every pixel of the clipped rectangle at coverage 255.
    template <class TOperator>
    void FillRectangleT(int32_t left, int32_t top, int32_t right, int32_t bottom, const TOperator& op);

    // Source pixels from (sourceX, sourceY) on through the source operator, after ClipBlit.
    template <class TOperator>
    void BitBltT(int32_t left, int32_t top, int32_t right, int32_t bottom, const ZpBitmap& source, int32_t sourceX,
                 int32_t sourceY, const TOperator& op);
    // Copy member: (S.b, S.g, S.r, ((S.a + 1) * alpha) >> 8); exact copy with alpha 255.
    void BitBltAlphaCopy(int32_t left, int32_t top, int32_t right, int32_t bottom, const ZpBitmap& source,
                         int32_t sourceX, int32_t sourceY, uint8_t alpha);
    // Tiles the source rectangle (inclusive, cut to the source) over the destination rectangle; the
    // tile's top-left pixel lies on (originX, originY) whatever is clipped.
    template <class TOperator>
    void PatBltT(int32_t left, int32_t top, int32_t right, int32_t bottom, const ZpBitmap& source, int32_t sourceLeft,
                 int32_t sourceTop, int32_t sourceRight, int32_t sourceBottom, const TOperator& op, int32_t originX,
                 int32_t originY);

    // Anti-aliased two-pixel ring of radius R around the centre. R = 0 draws the centre pixel
    // once; a negative radius draws nothing.
    template <class TOperator>
    void CircleT(const ZpPoint& centre, int32_t radius, const TOperator& op);
    // Anti-aliased disc; R = 0 draws the centre pixel, a negative radius nothing.
    template <class TOperator>
    void FillCircleT(const ZpPoint& centre, int32_t radius, const TOperator& op);
    // Rounded rectangle outline with anti-aliased quarter-circle corners; the radius is limited
    // to half the smaller side ((right - left) / 2). A limited radius below 1 draws the plain
    // outline; an inverted rectangle draws nothing.
    template <class TOperator>
    void RoundRectangleT(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t radius,
                         const TOperator& op);
    template <class TOperator>
    void FillRoundRectangleT(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t radius,
                             const TOperator& op);

    // Scaled blits: the destination (x0, y0)-(x1, y1) maps onto the source rectangle (pixel
    // centres at integers) with bilinear sampling. H tiles the source rows rT..rB downwards from
    // y0, V the source columns cL..cR to the right of x0.
    template <class TOperator>
    void StretchBltT(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const ZpBitmap& source, float uL, float vT,
                     float uR, float vB, const TOperator& op);
    template <class TOperator>
    void StretchBltHT(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const ZpBitmap& source, float uL, int32_t rT,
                      float uR, int32_t rB, const TOperator& op);
    template <class TOperator>
    void StretchBltVT(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const ZpBitmap& source, int32_t cL, float vT,
                      int32_t cR, float vB, const TOperator& op);

    // Anti-aliased line between real points: a walk of unit steps, each spread over its four
    // pixels with bilinear weights. Non-finite points draw nothing.
    template <class TOperator>
    void LineToPreciseT(double x0, double y0, double x1, double y1, const TOperator& op);
    // From the precise pen to the point, then the pen moves there; nothing (and the pen stays)
    // when both coordinates lie within 1e-50 of the pen.
    template <class TOperator>
    void LineToPreciseT(const ZpPointF& to, const TOperator& op);

    // Anti-aliased line between integer points (both ends included).
    template <class TOperator>
    void LineT(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const TOperator& op);
    // From the pen to the point, then the pen moves there; nothing when they are equal.
    template <class TOperator>
    void LineToT(const ZpPoint& to, const TOperator& op);
    // Pen to the first point, then lines to each further point that differs from the pen.
    template <class TOperator>
    void PolyLineT(const ZpPoint* points, int32_t count, const TOperator& op);

    // Polygon fill, closed implicitly, coverage 255, edge pixels included on both sides. Throws
    // "Out of memory." only when its edge lists cannot grow.
    template <class TOperator>
    void FillPolygonT(const ZpPoint* points, int32_t count, const TOperator& op);

    // Paints the mask region starting at (maskX, maskY) onto the rectangle with the mask values as
    // coverage (inverted: 255 minus the value); a mask with runs paints only its run pixels.
    template <class TOperator>
    void DrawAlphaMaskT(int32_t left, int32_t top, int32_t right, int32_t bottom, const ZpAlphaMask& mask,
                        int32_t maskX, int32_t maskY, const TOperator& op, bool inverted);

    // Draws the layout's lines from its current line on: each glyph's mask through the operator.
    // A following line is drawn only while its top is not below the layout's bottom; glyphs are
    // clipped by the clip rectangle only. The run's position moves.
    template <class TOperator>
    void DrawTextLayoutT(ZpTextLayout layout, const TOperator& op);
    // Lays the text out in the rectangle with the font and flags, then draws it.
    template <class TOperator>
    void AlignedTextOutT(int32_t left, int32_t top, int32_t right, int32_t bottom, const ZpString& text,
                         ZpGlyphSource* font, uint8_t flags, const TOperator& op);

protected:
    template <class TOperator>
    void PlotT(int64_t x, int64_t y, uint32_t coverage, const TOperator& op)
    {
        if (x >= mClip.left && x <= mClip.right && y >= mClip.top && y <= mClip.bottom)
            op.Apply(PixelAt(int32_t(x), int32_t(y)), int32_t(x), int32_t(y), coverage);
    }
    // Row y from lo to hi at coverage 255, cut to the clip; nothing when lo > hi (ends not swapped).
    template <class TOperator>
    void SpanT(int64_t lo, int64_t y, int64_t hi, const TOperator& op);

    uint8_t mPalette = 0;
    void* mPixels = nullptr;                // owns unless the pixels are the system bitmap's memory
    ZpSysBitmap* mSystemBitmap = nullptr;  // owns
    ZpSysBitmap* mPremultiplied = nullptr; // owns
    ZpPoint mPen;
    ZpPointF mPrecisePen;
};

// Clips the segment p-q to the rectangle (two passes of outcodes in doubles). False when nothing
// lies inside, and always when the rectangle is at most one unit wide or high (left + 1e-50 >=
// right); on true p.x <= q.x. Non-finite end points give false; end points more than 2^33 from
// the origin are first cut to that square (which must hold the rectangle), so that every result
// stays finite.
bool ZpClipSegment(const ZpRectD& rect, ZpPointF& p, ZpPointF& q);
// The integer counterpart for LineT (64-bit products). False when nothing is visible; on true
// p.x <= q.x.
bool ZpClipLineToRect(const ZpRect& rect, ZpPoint& p, ZpPoint& q);

template <ZpColorOp kOp>
void ZpSolidOperator<kOp>::operator()(ZpBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage, int32_t) const
{
    Apply(bitmap.PixelAt(x, y), x, y, coverage);
}

template <ZpColorOp kOp>
void ZpSourceOperator<kOp>::operator()(ZpBitmap& bitmap, int32_t x, int32_t y, ZpColor source, const ZpBitmap*, float,
                                       float) const
{
    Apply(bitmap.PixelAt(x, y), source);
}

inline void ZpCheckerOperator::operator()(ZpBitmap& bitmap, int32_t x, int32_t y, uint32_t coverage, int32_t) const
{
    Apply(bitmap.PixelAt(x, y), x, y, coverage);
}
