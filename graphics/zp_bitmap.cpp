/*
 * Implements the storage, clipping and whole-image edits of a bitmap, plus the shared clip step
 * for blits. Free, Create, CopyFrom and TakeStorage decide who owns the pixels: the library's
 * allocator, a system bitmap, or a palette block that is allocated separately. The edits test
 * mPixels first, then mPalette, because a size can exist without pixels and the palette form must
 * not be read as ZpColor rows. CopyFrom overwrites the storage pointers without releasing them, so
 * Free has to come first on a bitmap in use, as Assign does.
 */
#include "graphics/zp_bitmap.h"

#include "graphics/zp_gdi_object.h"
#include "graphics/zp_graphics_internal.h"

#include "core/zp_exception.h"
#include "core/zp_identifier_table.h"
#include "core/zp_memory.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

// Pixel counts of 2^30 or more are refused like an exhausted allocation.
constexpr int64_t kMaxPixels = int64_t(1) << 30;

void* allocatePixels(int64_t bytes)
{
    return ZpHookAllocate(size_t(bytes));
}

// Palette header and indices share one allocation, so a single ZpHookFree releases both. A 10 x 4
// image needs 40 bytes behind the header.
size_t paletteBlockBytes(int32_t width, int32_t height)
{
    return sizeof(ZpPaletteBlock) + size_t(width) * size_t(height);
}

} // namespace

// Works along each axis separately. Example for x: clip 0..99, dst -10..50, source 40 wide, source
// x 5. The left cut gives l = 0 and sx = 15; the right end would read source column 65, so r
// becomes 40 - 15 + 0 - 1 = 24, and columns 15..39 land on 0..24. When the result is true, dst and
// sourcePosition keep their old values.
bool ZpBaseBitmap::ClipBlit(ZpRect& dst, int32_t sourceWidth, int32_t sourceHeight, ZpPoint& sourcePosition) const
{
    if (dst.right < dst.left || dst.bottom < dst.top)
        return true;
    // 64-bit throughout: positions far outside may not overflow on the way.
    int64_t l = dst.left, t = dst.top, r = dst.right, b = dst.bottom;
    int64_t sx = sourcePosition.x, sy = sourcePosition.y;
    if (l < mClip.left)
    {
        sx += mClip.left - l;
        l = mClip.left;
    }
    if (t < mClip.top)
    {
        sy += mClip.top - t;
        t = mClip.top;
    }
    // Comes after the clip cut, which may already have raised sx to 0 or more. With l = -4 and sx
    // = -10, the cut leaves l = 0, sx = -6, and this step ends at l = 6, sx = 0.
    if (sx < 0)
    {
        l -= sx;
        sx = 0;
    }
    if (sy < 0)
    {
        t -= sy;
        sy = 0;
    }
    // Cutting the right and bottom ends leaves the source position alone, since that belongs to
    // the top-left pixel.
    r = r < mClip.right ? r : mClip.right;
    b = b < mClip.bottom ? b : mClip.bottom;
    if ((r - l) + sx >= sourceWidth)
        r = sourceWidth - sx + l - 1;
    if ((b - t) + sy >= sourceHeight)
        b = sourceHeight - sy + t - 1;
    // Also catches an empty clip, an empty source and a source position beyond the source's far
    // edge: each leaves an end before its start.
    if (r < l || b < t)
        return true;
    dst = ZpRect(int32_t(l), int32_t(t), int32_t(r), int32_t(b));
    sourcePosition = ZpPoint{int32_t(sx), int32_t(sy)};
    return false;
}

ZpBitmap::ZpBitmap() = default;

ZpBitmap::ZpBitmap(ZpSize size, bool system)
{
    Create(size, system);
}

ZpBitmap::ZpBitmap(const ZpBitmap& other) : ZpBaseBitmap()
{
    CopyFrom(other);
}

ZpBitmap& ZpBitmap::operator=(const ZpBitmap& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

ZpBitmap::~ZpBitmap()
{
    Free();
}

// Pens and held objects are not part of the storage and stay as they are. TakeStorage relies on
// nothing being freed here, because the pointers have moved to another owner by then.
void ZpBitmap::Reset()
{
    mWidth = mHeight = 0;
    mPixels = nullptr;
    mPalette = 0;
    mSystemBitmap = nullptr;
    mPremultiplied = nullptr;
    mClip = ZpRect();
}

void ZpBitmap::Free()
{
    ReleasePremultipliedCopy();
    if (mSystemBitmap)
    {
        delete mSystemBitmap;
        // The 32-bit pixels were the system bitmap's memory; a palette block is ours.
        if (mPalette)
            ZpHookFree(mPixels);
    }
    else if (mPixels)
        ZpHookFree(mPixels);
    // Clears the pointers, so a second Free, or the destructor after an explicit one, finds
    // nothing to release.
    Reset();
}

void ZpBitmap::ResetClip()
{
    mClip = ZpRect(0, 0, mWidth - 1, mHeight - 1);
    if (mSystemBitmap)
        mSystemBitmap->ResetClip();
}

// A rectangle wholly outside gives an inverted clip, not an error: left 120, right 150 on a width
// of 100 becomes 120..99, and loops over it do nothing.
void ZpBitmap::SetClipRect(const ZpRect& clip)
{
    mClip.left = clip.left > 0 ? clip.left : 0;
    mClip.top = clip.top > 0 ? clip.top : 0;
    mClip.right = clip.right < mWidth - 1 ? clip.right : mWidth - 1;
    mClip.bottom = clip.bottom < mHeight - 1 ? clip.bottom : mHeight - 1;
    if (mSystemBitmap)
        mSystemBitmap->SetClipRect(clip);
}

void ZpBitmap::Create(ZpSize size, bool system)
{
    // An existing 32-bit bitmap of this size is kept with its pixels and its clip, whichever
    // storage kind system asks for.
    if (!mPalette && mPixels && mWidth == size.width && mHeight == size.height)
        return;
    Free();
    if (size.width <= 0 || size.height <= 0)
        return;
    // The size is stored only once the storage exists: a failure leaves the bitmap empty, so no
    // caller can index pixels that are not there.
    int64_t count = int64_t(size.width) * size.height;
    if (system)
    {
        void* bits = nullptr;
        ZpSystemHandle handle = count < kMaxPixels ? ZpCreateDIBSection32(size.width, size.height, &bits) : nullptr;
        if (!handle)
            ZpThrow("Could not create system bitmap with direct access.");
        mSystemBitmap = ZpSysBitmap::Adopt(handle);
        mPixels = bits;
    }
    else
    {
        // Below this limit the byte count is at most 2^32 - 4, so it still fits a 32-bit size_t.
        if (count >= kMaxPixels)
            ZpThrowOutOfMemory();
        mPixels = allocatePixels(count * 4);
    }
    mWidth = size.width;
    mHeight = size.height;
    ResetClip();
}

void ZpBitmap::CopyFrom(const ZpBitmap& source)
{
    // The size is taken over only with the pixels: a failed allocation leaves an empty bitmap,
    // never a size without storage.
    mWidth = mHeight = 0;
    mPalette = 0;
    mSystemBitmap = nullptr;
    mPremultiplied = nullptr;
    mPixels = nullptr;
    mClip = ZpRect();
    const int32_t width = source.mWidth, height = source.mHeight;
    if (!source.mPixels || width <= 0 || height <= 0)
        return;
    if (source.mPalette)
    {
        void* block = allocatePixels(int64_t(paletteBlockBytes(width, height)));
        auto* dst = static_cast<ZpPaletteBlock*>(block);
        const ZpPaletteBlock* src = source.GetPaletteBlock();
        ZpCopyPalette(dst->palette, src->palette);
        // The index pointer is aimed into the new block; taking over the source's pointer would
        // tie the copy to the source's memory.
        dst->indices = reinterpret_cast<uint8_t*>(dst + 1);
        std::memcpy(dst->indices, src->indices, size_t(width) * size_t(height));
        mPixels = block;
    }
    else
    {
        mPixels = allocatePixels(int64_t(width) * height * 4);
        std::memcpy(mPixels, source.mPixels, size_t(width) * size_t(height) * 4);
    }
    mWidth = width;
    mHeight = height;
    mPalette = source.mPalette;
    // Every copy gets the whole-bitmap clip, also the copy of a palette bitmap whose indices
    // lived in a system bitmap.
    mClip = ZpRect(0, 0, mWidth - 1, mHeight - 1);
}

void ZpBitmap::Assign(const ZpBitmap& source)
{
    if (this == &source)
        return;
    Free();
    CopyFrom(source);
}

// The premultiplied copy moves along with the pixels. The test for the same object matters because
// Free would destroy the very storage about to be taken.
void ZpBitmap::TakeStorage(ZpBitmap& other)
{
    if (this == &other)
        return;
    Free();
    mWidth = other.mWidth;
    mHeight = other.mHeight;
    mPalette = other.mPalette;
    mPixels = other.mPixels;
    mSystemBitmap = other.mSystemBitmap;
    mPremultiplied = other.mPremultiplied;
    other.Reset();
    ResetClip();
}

bool ZpBitmap::FromSystemBitmap(const ZpSysBitmap& systemBitmap)
{
    Free();
    int32_t width = 0, height = 0, stride = 0;
    uint8_t* bits = ZpGetSystemBitmapBits(systemBitmap.GetHandle(), width, height, stride, 4);
    mWidth = width;
    mHeight = height;
    if (!bits)
        return false;
    // mSystemBitmap stays null, so Free later hands these pixels to ZpHookFree. The clip is still
    // the empty one set by Free, so PlotT draws nothing until ResetClip or SetClipRect is called.
    mPixels = bits;
    ZpColor* pixels = GetPixels();
    size_t count = size_t(width) * size_t(height);
    // An image whose alpha bytes are all 0 would be fully transparent, so it is taken as having no
    // alpha and made opaque. One non-zero alpha keeps all values as read.
    bool anyAlpha = false;
    for (size_t i = 0; i < count && !anyAlpha; ++i)
        anyAlpha = pixels[i].a != 0;
    if (!anyAlpha)
        for (size_t i = 0; i < count; ++i)
            pixels[i].a = 255;
    return true;
}

void ZpBitmap::ExtractAlpha(ZpAlphaMask& mask) const
{
    // Runs before the pixel test, so the mask gets the size even without pixels. Its tiles start
    // as constant 0, and writing 0 to them allocates nothing, which keeps transparent areas cheap.
    // No runs are built here.
    mask.Create(mWidth, mHeight);
    if (!mPixels || mask.IsEmpty())
        return;
    for (int32_t y = 0; y < mHeight; ++y)
        for (int32_t x = 0; x < mWidth; ++x)
        {
            uint8_t alpha;
            if (mPalette)
            {
                const ZpPaletteBlock* block = GetPaletteBlock();
                alpha = block->palette[block->indices[size_t(y) * size_t(mWidth) + size_t(x)]].a;
            }
            else
                alpha = GetPixel(x, y).a;
            mask.SetValue(x, y, alpha);
        }
}

void ZpBitmap::CreateSystemBitmap()
{
    if (mPalette || !mPixels)
        return;
    void* bits = nullptr;
    // The new section is filled from the old pixels before those are released, so a refusal leaves
    // the bitmap unchanged. On success, pointers obtained earlier from GetPixels or GetRow are no
    // longer valid.
    ZpSystemHandle handle = ZpCreateDIBSectionFrom(mWidth, mHeight, mPixels, 4);
    if (!handle)
        return;
    auto* systemBitmap = ZpSysBitmap::Adopt(handle);
    bits = systemBitmap->GetBits();
    if (mSystemBitmap)
        delete mSystemBitmap;
    else
        ZpHookFree(mPixels);
    mSystemBitmap = systemBitmap;
    mPixels = bits;
    mSystemBitmap->SetClipRect(mClip);
}

void ZpBitmap::CreatePremultipliedCopy()
{
    // The old snapshot goes first, so none remains if the method returns early or throws. Later
    // pixel edits do not reach the snapshot; call this again after them.
    ReleasePremultipliedCopy();
    if (mPalette || !mPixels)
        return;
    void* bits = nullptr;
    ZpSystemHandle handle = ZpCreateDIBSection32(mWidth, mHeight, &bits);
    if (!handle)
        ZpThrow("Could not create system bitmap with alpha.");
    auto* dst = static_cast<ZpColor*>(bits);
    const ZpColor* src = GetPixels();
    size_t count = size_t(mWidth) * size_t(mHeight);
    for (size_t i = 0; i < count; ++i)
    {
        ZpColor c = src[i];
        // Colour 200 at alpha 128 gives 25600 >> 8 = 100. The shift divides by 256, so 255 at
        // alpha 255 becomes 254.
        dst[i] = ZpColor(uint8_t((c.b * c.a) >> 8), uint8_t((c.g * c.a) >> 8), uint8_t((c.r * c.a) >> 8), c.a);
    }
    mPremultiplied = ZpSysBitmap::Adopt(handle);
}

void ZpBitmap::ReleasePremultipliedCopy()
{
    delete mPremultiplied;
    mPremultiplied = nullptr;
}

void ZpBitmap::Fill(ZpColor color)
{
    if (!mPixels)
        return;
    if (mPalette)
    {
        // The indices are kept; every pixel shows the colour because all entries they can select
        // are now equal.
        for (ZpColor& c : GetPaletteBlock()->palette)
            c = color;
        return;
    }
    ZpGetRasterKernels().fillSolid(GetPixels(), color, mWidth * mHeight);
}

void ZpBitmap::SetAlpha(uint8_t alpha)
{
    if (!mPixels)
        return;
    // Both forms reduce to one array of colours: the 256 palette entries or all pixels.
    // InvertColors uses the same scheme.
    ZpColor* colors = mPalette ? GetPaletteBlock()->palette : GetPixels();
    size_t count = mPalette ? 256 : size_t(mWidth) * size_t(mHeight);
    for (size_t i = 0; i < count; ++i)
        colors[i].a = alpha;
}

void ZpBitmap::InvertColors()
{
    if (!mPixels)
        return;
    ZpColor* colors = mPalette ? GetPaletteBlock()->palette : GetPixels();
    size_t count = mPalette ? 256 : size_t(mWidth) * size_t(mHeight);
    for (size_t i = 0; i < count; ++i)
    {
        colors[i].b = uint8_t(255 - colors[i].b);
        colors[i].g = uint8_t(255 - colors[i].g);
        colors[i].r = uint8_t(255 - colors[i].r);
    }
}

void ZpBitmap::FlipVertical()
{
    if (!mPixels)
        return;
    uint8_t* base;
    size_t rowBytes;
    if (mPalette)
    {
        base = GetPaletteBlock()->indices;
        rowBytes = size_t(mWidth);
    }
    else
    {
        base = static_cast<uint8_t*>(mPixels);
        rowBytes = size_t(mWidth) * 4;
    }
    // Swaps rows from both ends towards the middle; with height 5, rows 0-4 and 1-3 change places
    // and row 2 stays.
    for (int32_t i = 0; i < mHeight / 2; ++i)
    {
        uint8_t* a = base + size_t(i) * rowBytes;
        uint8_t* b = base + size_t(mHeight - 1 - i) * rowBytes;
        for (size_t k = 0; k < rowBytes; ++k)
            std::swap(a[k], b[k]);
    }
}

void ZpBitmap::ChangeContrastBrightness(int32_t contrast, int32_t brightness)
{
    if (mPalette || !mPixels)
        return;
    // Contrast 255 with brightness 0 changes nothing, and 127 is the fixed point of the contrast.
    // At contrast 510, value 100 becomes -54 + 127 = 73, while 200 gives 146 + 127 = 273 and is
    // cut to 255.
    auto adjust = [&](uint8_t v) {
        int64_t r = (int64_t(contrast) * (int32_t(v) - 127)) / 255 + brightness + 127;
        return uint8_t(r < 0 ? 0 : (r > 255 ? 255 : r));
    };
    for (int32_t y = mClip.top; y <= mClip.bottom; ++y)
    {
        ZpColor* row = GetRow(y);
        for (int32_t x = mClip.left; x <= mClip.right; ++x)
        {
            row[x].r = adjust(row[x].r);
            row[x].g = adjust(row[x].g);
            row[x].b = adjust(row[x].b);
        }
    }
}

void ZpBitmap::CopyRegion(const ZpRect& dst, const ZpBitmap& source, ZpPoint sourcePosition)
{
    ZpRect r = dst;
    // ClipBlit must stay last: it adjusts r and sourcePosition, and the rows below are only valid
    // for two 32-bit bitmaps.
    if (!mPixels || !source.mPixels || mPalette || source.mPalette || ClipBlit(r, source, sourcePosition))
        return;
    size_t bytes = size_t(r.right - r.left + 1) * sizeof(ZpColor);
    for (int32_t y = r.top; y <= r.bottom; ++y)
        std::memmove(GetRow(y) + r.left, source.GetRow(sourcePosition.y + (y - r.top)) + sourcePosition.x, bytes);
}

ZpColor ZpBitmap::GetPixelBilinear(float x, float y) const
{
    if (mWidth <= 0 || mHeight <= 0 || !mPixels || mPalette)
        return ZpColor();
    // Clamped first: a position outside the source (or NaN) reads its edge instead.
    float maxX = float(mWidth - 1), maxY = float(mHeight - 1);
    // Written as a negated comparison because every comparison with NaN is false, so NaN also
    // becomes 0 before the conversion to integer.
    if (!(x >= 0.0f))
        x = 0.0f;
    if (x > maxX)
        x = maxX;
    if (!(y >= 0.0f))
        y = 0.0f;
    if (y > maxY)
        y = maxY;
    // The cell starts at most at width - 2, so column cx + 1 exists. At x = 9 in a width of 10, cx
    // is 8 and wx 255, which selects the last column entirely.
    int32_t cx = int32_t(x);
    if (mWidth > 1 && cx >= mWidth - 1)
        cx = mWidth - 2;
    int32_t cy = int32_t(y);
    if (mHeight > 1 && cy >= mHeight - 1)
        cy = mHeight - 2;
    uint32_t wx = uint32_t((x - float(cx)) * 255.0f);
    uint32_t wy = uint32_t((y - float(cy)) * 255.0f);
    // Keeps 255 - w in lerp from wrapping around as an unsigned value.
    wx = wx > 255 ? 255 : wx;
    wy = wy > 255 ? 255 : wy;
    // The weights sum to 255 but the shift divides by 256: values 100 and 200 with w = 127 give
    // 38200 >> 8 = 149.
    auto lerp = [](ZpColor a, ZpColor b, uint32_t w) {
        uint32_t iw = 255 - w;
        return ZpColor(uint8_t((a.b * iw + b.b * w) >> 8), uint8_t((a.g * iw + b.g * w) >> 8),
                       uint8_t((a.r * iw + b.r * w) >> 8), uint8_t((a.a * iw + b.a * w) >> 8));
    };
    const ZpColor* row0 = GetRow(cy);
    ZpColor upper = mWidth >= 2 ? lerp(row0[cx], row0[cx + 1], wx) : row0[cx];
    ZpColor lower;
    if (mHeight >= 2)
    {
        const ZpColor* row1 = GetRow(cy + 1);
        lower = mWidth >= 2 ? lerp(row1[cx], row1[cx + 1], wx) : row1[cx];
    }
    else
        lower = row0[cx];
    return lerp(upper, lower, wy);
}

void ZpBitmap::BitBltAlphaCopy(int32_t left, int32_t top, int32_t right, int32_t bottom, const ZpBitmap& source,
                               int32_t sourceX, int32_t sourceY, uint8_t alpha)
{
    // Colours are replaced, not blended; alpha only scales the stored alpha, so 128 on an opaque
    // source pixel stores (256 * 128) >> 8 = 128.
    BitBltT(left, top, right, bottom, source, sourceX, sourceY, ZpSourceOperator<ZpColorOp::Copy>(alpha));
}

// An operation without a keyword yields an empty string, so callers never receive null. The number
// of the operation is the key into the table, and ZpParseColorOp reads the same identifier set, so
// table and enum must stay in step.
const char* ZpGetColorOpIdentifier(ZpColorOp op) noexcept
{
    const char* keyword = ZpGetIdentifierTable(ZpIdentifierSet::ColorOp).GetKeyword(int32_t(op));
    return keyword ? keyword : "";
}

ZpColorOp ZpParseColorOp(const ZpString& text)
{
    return ZpColorOp(ZpParseIdentifier(ZpIdentifierSet::ColorOp, text));
}
