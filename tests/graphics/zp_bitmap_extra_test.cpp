// Palette bitmaps, scaled copies, whole-bitmap colour adjustments, coloured masks, and storage
// failures that must leave a bitmap empty.
#include "graphics/zp_bitmap.h"
#include "support/zp_counting_hooks.h"
#include "zp_image_test_util.h"

#include <gtest/gtest.h>

using namespace zp_image_test;

namespace {

void greyPalette(ZpColor (&palette)[256])
{
    for (int i = 0; i < 256; ++i)
        palette[i] = ZpColor(uint8_t(i), uint8_t(i), uint8_t(i), uint8_t(255 - i));
}

uint8_t maxOf(ZpColor c)
{
    return std::max({c.b, c.g, c.r});
}

} // namespace

TEST(ZpBitmapStorage, FailedStorageLeavesTheBitmapEmpty)
{
    for (bool system : {false, true})
    {
        SCOPED_TRACE(system);
        ZpBitmap bitmap(ZpSize{4, 4}, system);
        {
            ZpCountingHooks hooks;
            hooks.FailAt(1);
            EXPECT_THROW(bitmap.Create(ZpSize{30, 20}, system), ZpException);
        }
        EXPECT_EQ(bitmap.GetSize(), (ZpSize{0, 0}));
        EXPECT_EQ(bitmap.GetPixels(), nullptr);
        EXPECT_EQ(bitmap.GetClipRect(), ZpRect());
        // Pixel counts of 2^30 and more, also those whose product leaves 32 bits, are refused.
        for (ZpSize size : {ZpSize{1 << 15, 1 << 15}, ZpSize{65536, 65536}, ZpSize{INT32_MAX, 3}})
        {
            EXPECT_THROW(bitmap.Create(size, system), ZpException);
            EXPECT_TRUE(bitmap.IsEmpty());
            EXPECT_EQ(bitmap.GetWidth(), 0);
        }
    }
    // A copy that cannot get its pixels stays empty too.
    ZpColor palette[256];
    greyPalette(palette);
    ZpBitmap plain(ZpSize{6, 5}, false), paletted;
    paletted.CreatePalette(ZpSize{6, 5}, palette);
    for (const ZpBitmap* source : {&plain, &paletted})
    {
        ZpBitmap copy;
        ZpCountingHooks hooks;
        hooks.FailAt(1);
        EXPECT_THROW(copy.CopyFrom(*source), ZpException);
        EXPECT_EQ(copy.GetWidth(), 0);
        EXPECT_FALSE(copy.IsPalette());
        EXPECT_EQ(copy.GetPixels(), nullptr);
        EXPECT_EQ(copy.GetClipRect(), ZpRect());
    }
    ZpBitmap indexed;
    {
        ZpCountingHooks hooks;
        hooks.FailAt(1);
        EXPECT_THROW(indexed.CreatePalette(ZpSize{8, 8}, palette), ZpException);
    }
    EXPECT_EQ(indexed.GetWidth(), 0);
    EXPECT_FALSE(indexed.IsPalette());
    EXPECT_THROW(indexed.CreatePalette(ZpSize{70000, 70000}, palette), ZpException);
    EXPECT_TRUE(indexed.IsEmpty());
}

TEST(ZpBitmapStorage, PaletteBitmaps)
{
    ZpColor palette[256];
    greyPalette(palette);
    ZpBitmap bitmap;
    bitmap.CreatePalette(ZpSize{5, 3}, palette);
    ASSERT_TRUE(bitmap.IsPalette());
    EXPECT_EQ(bitmap.GetClipRect(), ZpRect(0, 0, 4, 2));
    EXPECT_EQ(bitmap.GetPaletteBlock()->palette[7], ZpColor(7, 7, 7, 248));
    // The same size keeps the palette; another size or the 32-bit form replaces it.
    ZpColor other[256] = {};
    bitmap.CreatePalette(ZpSize{5, 3}, other);
    EXPECT_EQ(bitmap.GetPaletteBlock()->palette[7], ZpColor(7, 7, 7, 248));
    bitmap.Create(ZpSize{5, 3}, false);
    EXPECT_FALSE(bitmap.IsPalette());
    bitmap.CreatePalette(ZpSize{0, 3}, palette);
    EXPECT_TRUE(bitmap.IsEmpty());
    EXPECT_EQ(bitmap.GetClipRect(), ZpRect());
    // Copies keep the form.
    bitmap.CreatePalette(ZpSize{2, 2}, palette);
    for (int i = 0; i < 4; ++i)
        bitmap.GetPaletteBlock()->indices[i] = uint8_t(i * 50);
    ZpBitmap copy(bitmap);
    EXPECT_TRUE(copy.IsPalette());
    EXPECT_EQ(ToRGBA(copy), ToRGBA(bitmap));
}

TEST(ZpBitmapStorage, ScaledCopies)
{
    ZpColor palette[256];
    greyPalette(palette);
    ZpBitmap indexed;
    indexed.CreatePalette(ZpSize{4, 4}, palette);
    for (int i = 0; i < 16; ++i)
        indexed.GetPaletteBlock()->indices[i] = uint8_t(i * 16);
    ZpBitmap same;
    same.CreateScaledCopy(indexed, ZpSize{4, 4});
    EXPECT_TRUE(same.IsPalette());
    EXPECT_EQ(ToRGBA(same), ToRGBA(indexed));

    // Another size: a 32-bit system bitmap, the same as scaling the expanded pixels.
    ZpBitmap scaled;
    scaled.CreateScaledCopy(indexed, ZpSize{9, 7});
    EXPECT_FALSE(scaled.IsPalette());
    EXPECT_NE(scaled.GetSystemBitmap(), nullptr);
    ZpBitmap expanded(ZpSize{4, 4}, false);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            expanded.PixelAt(x, y) = palette[(y * 4 + x) * 16];
    ZpBitmap reference;
    reference.CreateScaledCopy(expanded, ZpSize{9, 7});
    EXPECT_EQ(ToRGBA(scaled), ToRGBA(reference));
    // Corners map onto corners (each bilinear step scales by 255/256: 255 reads 253).
    EXPECT_EQ(scaled.GetPixel(0, 0), ZpColor(0, 0, 0, 253));

    // Rescale keeps nothing of the old storage but the content.
    ZpBitmap own(expanded);
    own.Rescale(ZpSize{4, 4});
    EXPECT_EQ(ToRGBA(own), ToRGBA(expanded));
    own.Rescale(ZpSize{9, 7});
    EXPECT_EQ(ToRGBA(own), ToRGBA(reference));
    EXPECT_EQ(own.GetClipRect(), ZpRect(0, 0, 8, 6));
    own.CreateScaledCopy(own, ZpSize{3, 3});
    EXPECT_EQ(own.GetSize(), (ZpSize{3, 3}));
    own.Rescale(ZpSize{0, 0});
    EXPECT_TRUE(own.IsEmpty());
}

TEST(ZpBitmapColor, ColorizeTintAndSaturation)
{
    ZpBitmap b(ZpSize{4, 1}, false);
    const ZpColor pixels[4] = {ZpColor(0, 0, 0, 10), ZpColor(255, 255, 255, 20), ZpColor(100, 100, 100, 30),
                               ZpColor(40, 200, 90, 40)};
    auto load = [&] {
        for (int32_t x = 0; x < 4; ++x)
            b.PixelAt(x, 0) = pixels[x];
    };
    // Colorize with alpha 0: every channel c becomes (c * 255) >> 8; alphas stay.
    load();
    b.Colorize(ZpColor(0, 0, 255, 0));
    for (int32_t x = 0; x < 4; ++x)
    {
        EXPECT_EQ(b.GetPixel(x, 0).g, uint8_t((pixels[x].g * 255) >> 8));
        EXPECT_EQ(b.GetPixel(x, 0).a, pixels[x].a);
    }
    // With alpha 255 a grey pixel stays grey (saturation 0).
    load();
    b.Colorize(ZpColor(0, 0, 255, 255));
    const ZpColor grey = b.GetPixel(2, 0);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
    // Tint: black stays black; white with pure red becomes red (254 after the blend).
    load();
    b.Tint(ZpColor(0, 0, 255, 255));
    EXPECT_EQ(b.GetPixel(0, 0), ZpColor(0, 0, 0, 10));
    EXPECT_EQ(b.GetPixel(1, 0), ZpColor(0, 0, 254, 20));
    // Saturation to 0, by the factor or through the clamp: every pixel grey of its own value.
    for (auto [offset, factor] : {std::pair<int32_t, float>{0, 0.0f}, {-300, 1.0f}})
    {
        load();
        b.AdjustSaturation(offset, factor);
        for (int32_t x = 0; x < 4; ++x)
        {
            const uint8_t v = maxOf(pixels[x]);
            EXPECT_EQ(b.GetPixel(x, 0), ZpColor(v, v, v, pixels[x].a)) << x;
        }
    }
    load();
    b.AdjustSaturation(0, 1.0f / 0.0f);
    b.AdjustSaturation(1000, 1e30f);
    EXPECT_EQ(b.GetPixel(3, 0).a, 40);

    // A palette bitmap changes its palette only.
    ZpColor palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = ZpColor(uint8_t(i), 0, 0, 255);
    ZpBitmap indexed;
    indexed.CreatePalette(ZpSize{2, 1}, palette);
    indexed.GetPaletteBlock()->indices[0] = 9;
    indexed.GetPaletteBlock()->indices[1] = 200;
    indexed.AdjustSaturation(0, 0.0f);
    EXPECT_EQ(indexed.GetPaletteBlock()->palette[200], ZpColor(200, 200, 200, 255));
    EXPECT_EQ(indexed.GetPaletteBlock()->indices[1], 200);
}

TEST(ZpAlphaMask, ColoredBitmap)
{
    ZpAlphaMask mask;
    mask.Create(3, 1);
    mask.SetValue(0, 0, 255);
    mask.SetValue(1, 0, 128);
    ZpBitmap b;
    mask.CreateColoredBitmap(b, ZpColor(10, 20, 30, 200));
    ASSERT_EQ(b.GetSize(), (ZpSize{3, 1}));
    EXPECT_NE(b.GetSystemBitmap(), nullptr);
    EXPECT_EQ(b.GetPixel(0, 0), ZpColor(10, 20, 30, 200));
    EXPECT_EQ(b.GetPixel(1, 0), ZpColor(10, 20, 30, uint8_t((128 * 201) >> 8)));
    EXPECT_EQ(b.GetPixel(2, 0), ZpColor(10, 20, 30, 0));
}

TEST(ZpBitmapStorage, MissingIconLeavesTheBitmapEmpty)
{
    ZpBitmap bitmap(ZpSize{3, 3}, false);
    EXPECT_FALSE(bitmap.LoadFromIcon(nullptr));
    EXPECT_TRUE(bitmap.IsEmpty());
}
