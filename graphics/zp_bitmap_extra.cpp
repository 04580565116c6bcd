// Palette bitmaps, scaled copies and the whole-bitmap colour adjustments.
#include "graphics/zp_bitmap.h"

#include "core/zp_exception.h"
#include "core/zp_memory.h"

#include <cmath>
#include <cstring>

namespace {

// Pixel counts of 2^30 or more are refused like an exhausted allocation.
constexpr int64_t kMaxPixels = int64_t(1) << 30;

// Calls f(colour&) for every pixel of a 32-bit bitmap or every palette entry of a palette bitmap.
template <class F>
void forEachColor(ZpBitmap& bitmap, F&& f)
{
    if (bitmap.IsEmpty())
        return;
    if (bitmap.IsPalette())
    {
        if (ZpPaletteBlock* block = bitmap.GetPaletteBlock())
            for (ZpColor& c : block->palette)
                f(c);
        return;
    }
    ZpColor* pixels = bitmap.GetPixels();
    if (!pixels)
        return;
    const size_t count = size_t(bitmap.GetWidth()) * size_t(bitmap.GetHeight());
    for (size_t i = 0; i < count; ++i)
        f(pixels[i]);
}

uint8_t blendChannel(uint32_t n, uint32_t p, uint32_t a)
{
    return uint8_t((n * a + p * (255 - a)) >> 8);
}

} // namespace

void ZpBitmap::CreatePalette(ZpSize size, const ZpColor palette[256])
{
    if (mPalette && mPixels && mWidth == size.width && mHeight == size.height)
        return;
    Free();
    if (size.width <= 0 || size.height <= 0)
        return;
    const int64_t count = int64_t(size.width) * size.height;
    if (count >= kMaxPixels)
        ZpThrowOutOfMemory();
    // Block and indices in one allocation, the form of a copied palette bitmap: nothing draws
    // palette bitmaps through the system, so both builds keep them in plain memory. The size is
    // stored only once the storage exists, so a failure leaves the bitmap empty.
    void* block = ZpHookAllocate(sizeof(ZpPaletteBlock) + size_t(count));
    auto* paletteBlock = static_cast<ZpPaletteBlock*>(block);
    std::memcpy(paletteBlock->palette, palette, sizeof(paletteBlock->palette));
    paletteBlock->indices = reinterpret_cast<uint8_t*>(paletteBlock + 1);
    mPixels = block;
    mPalette = 1;
    mWidth = size.width;
    mHeight = size.height;
    ResetClip();
}

void ZpBitmap::CreateScaledCopy(const ZpBitmap& source, ZpSize size)
{
    if (&source == this)
    {
        Rescale(size);
        return;
    }
    if (size == source.GetSize())
    {
        Free();
        CopyFrom(source);
        return;
    }
    Create(size, true);
    if (IsEmpty() || source.IsEmpty() || !source.mPixels)
        return;
    const ZpBitmap* from = &source;
    ZpBitmap expanded;
    if (source.IsPalette())
    {
        // The stretch reads 32-bit pixels: a palette source is expanded through its palette first.
        expanded.Create(source.GetSize(), false);
        const ZpPaletteBlock* block = source.GetPaletteBlock();
        const size_t count = size_t(source.GetWidth()) * size_t(source.GetHeight());
        ZpColor* pixels = expanded.GetPixels();
        for (size_t i = 0; i < count; ++i)
            pixels[i] = block->palette[block->indices[i]];
        from = &expanded;
    }
    StretchBltT(0, 0, mWidth - 1, mHeight - 1, *from, 0.0f, 0.0f, float(from->GetWidth() - 1),
                float(from->GetHeight() - 1), ZpSourceOperator<ZpColorOp::Copy>(255));
}

void ZpBitmap::Rescale(ZpSize size)
{
    if (size == GetSize())
        return;
    ZpBitmap scaled;
    scaled.CreateScaledCopy(*this, size);
    TakeStorage(scaled);
}

void ZpBitmap::Colorize(ZpColor color)
{
    int32_t hc, sc, vc;
    color.GetHSV(hc, sc, vc);
    const uint32_t a = color.a;
    forEachColor(*this, [&](ZpColor& p) {
        int32_t hp, sp, vp;
        p.GetHSV(hp, sp, vp);
        ZpColor n = p;
        n.SetHSV(hc, sp, vp);
        p.b = blendChannel(n.b, p.b, a);
        p.g = blendChannel(n.g, p.g, a);
        p.r = blendChannel(n.r, p.r, a);
    });
}

void ZpBitmap::Tint(ZpColor color)
{
    int32_t hc, sc, vc;
    color.GetHSV(hc, sc, vc);
    const uint32_t a = color.a;
    forEachColor(*this, [&](ZpColor& p) {
        uint8_t v = p.b > p.g ? p.b : p.g;
        v = v > p.r ? v : p.r;
        ZpColor n = p;
        n.SetHSV(hc, sc, v);
        p.b = blendChannel(n.b, p.b, a);
        p.g = blendChannel(n.g, p.g, a);
        p.r = blendChannel(n.r, p.r, a);
    });
}

void ZpBitmap::AdjustSaturation(int32_t offset, float factor)
{
    forEachColor(*this, [&](ZpColor& p) {
        int32_t h, s, v;
        p.GetHSV(h, s, v);
        // In doubles with saturation: a huge or non-finite factor may not overflow the conversion.
        double scaled = std::trunc(double(s) * double(factor));
        if (!(scaled == scaled))
            scaled = 0.0;
        scaled += double(offset);
        const int32_t t = scaled < 0.0 ? 0 : (scaled > 255.0 ? 255 : int32_t(scaled));
        p.SetHSV(h, t, v);
    });
}

void ZpAlphaMask::CreateColoredBitmap(ZpBitmap& target, ZpColor color) const
{
    target.Create(ZpSize{mWidth, mHeight}, true);
    if (target.IsEmpty())
        return;
    for (int32_t y = 0; y < mHeight; ++y)
    {
        ZpColor* row = target.GetRow(y);
        for (int32_t x = 0; x < mWidth; ++x)
            row[x] = ZpColor(color.b, color.g, color.r, uint8_t((GetValue(x, y) * (color.a + 1u)) >> 8));
    }
}
