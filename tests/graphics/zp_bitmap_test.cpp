// Bitmap housekeeping, colour conversion, the clip step, blits, fills and rectangle outlines.
#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer_clip.h"
#include "graphics/zp_drawer_to_bitmap.h"

#include "core/zp_memory.h"
#include "tests/graphics/zp_raster_test_util.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Copy = ZpSolidOperator<ZpColorOp::Copy>;
using Blend = ZpSolidOperator<ZpColorOp::Alphablend>;

// A palette bitmap built by hand (palette creation lives with the image code).
class PaletteBitmap : public ZpBitmap
{
public:
    // Fills the base class fields directly. The size has to be set before ResetClip, which derives
    // the clip from it.
    PaletteBitmap(int32_t width, int32_t height)
    {
        mWidth = width;
        mHeight = height;
        mPalette = 1;
        // Header and indices share one allocation, and the indices pointer is aimed just behind
        // the header. The copy test below relies on that layout.
        auto* block = static_cast<ZpPaletteBlock*>(ZpHookAllocate(sizeof(ZpPaletteBlock) + size_t(width * height)));
        for (int i = 0; i < 256; ++i)
            block->palette[i] = ZpColor(uint8_t(i), uint8_t(255 - i), 7, 200);
        block->indices = reinterpret_cast<uint8_t*>(block + 1);
        // Index i holds i * 3, so pixel 5 uses entry 15, which is (15, 240, 7, 200). From i = 86
        // on the value wraps.
        for (int i = 0; i < width * height; ++i)
            block->indices[i] = uint8_t(i * 3);
        mPixels = block;
        ResetClip();
    }
};

// Every pixel encodes its position, so a test can tell which source pixel arrived: (1, 2) holds
// (10, 20, 3, 101). Columns or rows above 25 would wrap and become ambiguous.
ZpBitmap gradient(int32_t width, int32_t height)
{
    ZpBitmap b(ZpSize{width, height}, false);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            b.PixelAt(x, y) = ZpColor(uint8_t(x * 10), uint8_t(y * 10), uint8_t(x + y), uint8_t(100 + x));
    return b;
}

} // namespace

TEST(ZpColor, IntegerHsvConversions)
{
    struct Case
    {
        int h, s, v;
        ZpColor rgb;
    };
    // Hue runs over 0 to 255, with 85 and 170 a third and two thirds of the circle. Saturation 0
    // ignores the hue, integer steps leave small remainders such as the 1 at hue 85, and the alpha
    // of 9 must survive.
    const Case set[] = {{0, 0, 200, ZpColor(200, 200, 200, 9)},  {77, 0, 200, ZpColor(200, 200, 200, 9)},
                        {0, 255, 255, ZpColor(0, 0, 255, 9)},    {85, 255, 255, ZpColor(0, 255, 1, 9)},
                        {170, 255, 255, ZpColor(255, 3, 0, 9)}};
    for (const Case& c : set)
    {
        ZpColor color(1, 1, 1, 9);
        color.SetHSV(c.h, c.s, c.v);
        EXPECT_EQ(color, c.rgb) << c.h << " " << c.s << " " << c.v;
    }
    struct Back
    {
        ZpColor rgb;
        int h, s, v;
    };
    // Blue slightly above green puts the hue just below red, where it wraps: an excess of 10 gives
    // 255, while an excess of 1 is too small to count and stays 0. Grey reports hue and saturation
    // 0.
    const Back back[] = {{ZpColor(0, 0, 255, 0), 0, 255, 255},
                         {ZpColor(255, 0, 0, 0), 170, 255, 255},
                         {ZpColor(10, 0, 255, 0), 255, 255, 255},
                         {ZpColor(1, 0, 255, 0), 0, 255, 255},
                         {ZpColor(50, 50, 50, 0), 0, 0, 50}};
    for (const Back& c : back)
    {
        int h, s, v;
        c.rgb.GetHSV(h, s, v);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(v, c.v);
    }
}

TEST(ZpColor, FloatHsvRoundsAndKeepsColourOnSectorSix)
{
    ZpColor c(1, 2, 3, 4);
    // Hue 1.0 falls in a seventh sector past the six real ones, and the colour must stay as it
    // was.
    c.SetHSVFloat(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(c, ZpColor(1, 2, 3, 4));
    // The grey case truncates: 0.5 * 255 = 127.5 becomes 127, whereas the coloured case below
    // turns the same value into 128.
    c.SetHSVFloat(0.3f, 0.0f, 0.5f);
    EXPECT_EQ(c, ZpColor(127, 127, 127, 4));
    // A channel of 0.5 in the coloured case rounds up: sector 0 with s = 0.5 gives p = 0.5.
    c.SetHSVFloat(0.0f, 0.5f, 1.0f);
    EXPECT_EQ(c, ZpColor(128, 128, 255, 4));
    // A NaN hue must end with the same colour as hue 0 at this saturation and value.
    c.SetHSVFloat(std::nanf(""), 0.5f, 1.0f);
    EXPECT_EQ(c, ZpColor(128, 128, 255, 4));
}

TEST(ZpBitmap, ClipRectIsCutToTheBitmap)
{
    ZpBitmap b(ZpSize{100, 50}, true);
    b.SetClipRect(ZpRect(-5, -5, 10000, 10000));
    EXPECT_EQ(b.GetClipRect(), ZpRect(0, 0, 99, 49));
    // The system bitmap receives the rectangle as given; only the bitmap's own clip is cut to its
    // size.
    EXPECT_EQ(b.GetSystemBitmap()->GetClipRect(), ZpRect(-5, -5, 10000, 10000));
    // A clip wholly to the right of the bitmap becomes empty and is not pulled back to the last
    // column.
    b.SetClipRect(ZpRect(200, 0, 300, 10));
    EXPECT_TRUE(b.GetClipRect().IsEmpty());
    b.ResetClip();
    EXPECT_EQ(b.GetSystemBitmap()->GetClipRect(), ZpRect(0, 0, 99, 49));
    // One zero dimension makes the whole bitmap empty, so the width reads 0 too and the clip gets
    // right and bottom of -1.
    b.Create(ZpSize{0, 10}, false);
    EXPECT_EQ(b.GetClipRect(), ZpRect(0, 0, -1, -1));
    EXPECT_EQ(b.GetWidth(), 0);
}

TEST(ZpBitmap, CreateKeepsStorageOfTheSameSize)
{
    ZpBitmap b(ZpSize{6, 4}, false);
    ZpColor* pixels = b.GetPixels();
    // A matching size returns the existing storage even though a system bitmap is requested, so a
    // caller that needs one has to check for it.
    b.Create(ZpSize{6, 4}, true);
    EXPECT_EQ(b.GetPixels(), pixels);
    EXPECT_EQ(b.GetSystemBitmap(), nullptr);
}

TEST(ZpBitmap, ClipStepMovesSourceAndDestination)
{
    ZpBitmap dst(ZpSize{40, 40}, false);
    dst.SetClipRect(ZpRect(10, 10, 30, 30));
    ZpBitmap src(ZpSize{8, 8}, false);
    struct Case
    {
        ZpRect in;
        ZpPoint source;
        bool empty;
        ZpRect out;
        ZpPoint sourceOut;
    };
    // In the first case the clip cuts 3 columns, so the source starts at 3 and its 5 remaining
    // columns end at 14. In the last, right minus left is 4,000,000,000, which does not fit 32
    // bits, so the arithmetic must not overflow.
    const Case cases[] = {
        {{7, 12, 20, 14}, {0, 0}, false, {10, 12, 14, 14}, {3, 0}},    // 3 left of the clip, source ends
        {{12, 12, 20, 14}, {-2, 0}, false, {14, 12, 20, 14}, {0, 0}},  // negative source x
        {{12, 12, 29, 29}, {5, 6}, false, {12, 12, 14, 13}, {5, 6}},   // source runs out
        {{12, 12, 20, 20}, {8, 0}, true, {}, {}},                      // source position beyond
        {{20, 12, 19, 14}, {0, 0}, true, {}, {}},                      // reversed
        {{15, 15, 15, 15}, {0, 0}, false, {15, 15, 15, 15}, {0, 0}},   // one pixel
        {{-2000000000, 12, 2000000000, 12}, {0, 0}, true, {}, {}},     // far left: source beyond
    };
    for (const Case& c : cases)
    {
        ZpRect r = c.in;
        ZpPoint s = c.source;
        // ClipBlit changes both arguments in place and returns true when nothing is left to draw;
        // the rectangle and position are not checked in that case.
        bool empty = dst.ClipBlit(r, src, s);
        EXPECT_EQ(empty, c.empty) << c.in.left << "," << c.in.top;
        if (!empty && !c.empty)
        {
            EXPECT_EQ(r, c.out);
            EXPECT_EQ(s, c.sourceOut);
        }
    }
}

TEST(ZpBitmap, PixelEditsAndFlip)
{
    ZpBitmap b = gradient(4, 3);
    // Row 0 swaps with row 2 and the middle row stays, which the green values 20, 10, 0 show.
    b.FlipVertical();
    EXPECT_EQ(b.GetPixel(1, 0), ZpColor(10, 20, 3, 101));
    EXPECT_EQ(b.GetPixel(1, 1), ZpColor(10, 10, 2, 101));
    EXPECT_EQ(b.GetPixel(1, 2), ZpColor(10, 0, 1, 101));
    b.InvertColors();
    EXPECT_EQ(b.GetPixel(1, 2), ZpColor(245, 255, 254, 101));
    b.SetAlpha(7);
    EXPECT_EQ(b.GetPixel(3, 1).a, 7);
    b.Fill(ZpColor(1, 2, 3, 4));
    EXPECT_EQ(b.GetPixel(2, 2), ZpColor(1, 2, 3, 4));
    // An empty bitmap has no pixels, so these calls must return without touching memory.
    ZpBitmap empty;
    empty.Fill(ZpColor());
    empty.FlipVertical();
    empty.InvertColors();
}

TEST(ZpBitmap, CopiesAreDeepAndPlain)
{
    ZpBitmap source = gradient(5, 4);
    // The system bitmap and the narrowed clip are state that a copy must not take over.
    source.CreateSystemBitmap();
    ASSERT_NE(source.GetSystemBitmap(), nullptr);
    source.SetClipRect(ZpRect(1, 1, 2, 2));
    ZpBitmap copy(source);
    EXPECT_EQ(copy.GetSystemBitmap(), nullptr);
    EXPECT_EQ(copy.GetClipRect(), ZpRect(0, 0, 4, 3));
    EXPECT_EQ(std::memcmp(copy.GetPixels(), source.GetPixels(), 5 * 4 * 4), 0);
    copy.PixelAt(0, 0) = ZpColor();
    EXPECT_NE(source.GetPixel(0, 0), ZpColor());

    // Made on the heap so the source can be deleted before its copy is read; a shared block would
    // then be freed memory.
    auto* palette = new PaletteBitmap(3, 2);
    ZpBitmap paletteCopy(*palette);
    delete palette;
    ASSERT_TRUE(paletteCopy.IsPalette());
    ZpPaletteBlock* block = paletteCopy.GetPaletteBlock();
    // The indices pointer has to be aimed at the copy's own block. Copied as it stands, it would
    // still point into the source.
    EXPECT_EQ(block->indices, reinterpret_cast<uint8_t*>(block + 1));
    EXPECT_EQ(block->indices[5], 15);
    EXPECT_EQ(block->palette[15], ZpColor(15, 240, 7, 200));
    // Filling a palette bitmap rewrites the palette entries and leaves the indices alone, so
    // ExtractAlpha below reads 9 whichever entry a pixel uses.
    paletteCopy.Fill(ZpColor(9, 9, 9, 9));
    EXPECT_EQ(block->palette[200], ZpColor(9, 9, 9, 9));
    EXPECT_EQ(block->indices[5], 15);
    ZpAlphaMask mask;
    paletteCopy.ExtractAlpha(mask);
    EXPECT_EQ(mask.GetValue(2, 1), 9);

    ZpBitmap assigned;
    assigned = source;
    EXPECT_EQ(assigned.GetPixel(4, 3), source.GetPixel(4, 3));
}

TEST(ZpBitmap, PremultipliedCopy)
{
    ZpBitmap b(ZpSize{3, 1}, false);
    b.PixelAt(0, 0) = ZpColor(255, 255, 255, 255);
    b.PixelAt(1, 0) = ZpColor(200, 100, 50, 128);
    b.PixelAt(2, 0) = ZpColor(200, 100, 50, 0);
    b.CreatePremultipliedCopy();
    ASSERT_NE(b.GetPremultipliedCopy(), nullptr);
    auto* p = static_cast<const ZpColor*>(b.GetPremultipliedCopy()->GetBits());
    // Channels become (c * a) >> 8, so full alpha still loses one: (255 * 255) >> 8 = 254. With
    // alpha 128, 200 becomes 100. The alpha itself is kept.
    EXPECT_EQ(p[0], ZpColor(254, 254, 254, 255));
    EXPECT_EQ(p[1], ZpColor(100, 50, 25, 128));
    EXPECT_EQ(p[2], ZpColor(0, 0, 0, 0));
    b.ReleasePremultipliedCopy();
    EXPECT_EQ(b.GetPremultipliedCopy(), nullptr);
}

TEST(ZpBitmap, ContrastAndBrightnessInsideTheClip)
{
    struct Case
    {
        int k, b;
        uint8_t in, out;
    };
    // The expected values follow (in - 127) * k / 255 + 127 + b, limited to 0..255. For k = 510
    // and in = 200 that is 73 * 2 + 127 = 273, so 255; k = -255 mirrors 0 to 254.
    const Case cases[] = {{255, 0, 77, 77}, {0, 0, 200, 127}, {510, 0, 200, 255}, {510, 0, 10, 0}, {255, 30, 10, 40},
                          {-255, 0, 0, 254}};
    for (const Case& c : cases)
    {
        ZpCanaryBitmap b(4, 4);
        b.FillInside(ZpColor(c.in, c.in, c.in, 33));
        b.ChangeContrastBrightness(c.k, c.b);
        EXPECT_EQ(b.GetPixel(4, 4), ZpColor(c.out, c.out, c.out, 33)) << c.k << " " << c.b << " " << int(c.in);
        EXPECT_TRUE(b.BorderIntact());
    }
    PaletteBitmap palette(2, 2);
    // Contrast 0 would turn each colour channel into 127, so an unchanged entry shows that palette
    // bitmaps are left alone.
    palette.ChangeContrastBrightness(0, 0);
    EXPECT_EQ(palette.GetPaletteBlock()->palette[3], ZpColor(3, 252, 7, 200));
}

TEST(ZpBitmap, BlitsClipAgainstTargetAndSource)
{
    ZpBitmap src = gradient(6, 5);
    ZpCanaryBitmap dst(20, 12);
    dst.FillInside(ZpColor(0, 0, 0, 255));
    // Source position (-3, 0) at left 10 draws from column 13 with source column 0.
    dst.BitBltAlphaCopy(10, 4, 30, 20, src, -3, 0, 255);
    EXPECT_EQ(dst.GetPixel(12, 4), ZpColor(0, 0, 0, 255));
    EXPECT_EQ(dst.GetPixel(13, 4), src.GetPixel(0, 0));
    EXPECT_EQ(dst.GetPixel(18, 8), src.GetPixel(5, 4));
    EXPECT_EQ(dst.GetPixel(19, 8), ZpColor(0, 0, 0, 255));
    EXPECT_TRUE(dst.BorderIntact());
    // Starting two columns left of the clip advances the source by two.
    dst.FillInside(ZpColor(0, 0, 0, 255));
    dst.CopyRegion(ZpRect(1, 3, 40, 40), src, ZpPoint{0, 0});
    EXPECT_EQ(dst.GetPixel(3, 3), src.GetPixel(2, 0));
    EXPECT_TRUE(dst.BorderIntact());
    // Alpha parameter 0: weight 0 lowers channels by one; AddAndOverflow ignores it.
    dst.FillInside(ZpColor(100, 100, 100, 255));
    // At weight 0 the target is still scaled: (100 * 255) >> 8 = 99.
    dst.BitBltT(3, 3, 22, 14, src, 0, 0, ZpSourceOperator<ZpColorOp::Alphablend>(0));
    EXPECT_EQ(dst.GetPixel(4, 4), ZpColor(99, 99, 99, 255));
    dst.BitBltT(3, 3, 22, 14, src, 0, 0, ZpSourceOperator<ZpColorOp::AddAndOverflow>(0));
    EXPECT_EQ(dst.GetPixel(4, 4), ZpColor(99 + 10, 99 + 10, 99 + 2, 255));
    EXPECT_TRUE(dst.BorderIntact());
    // BitBltAlphaCopy with alpha 128 scales the alpha.
    dst.BitBltAlphaCopy(3, 3, 3, 3, src, 0, 0, 128);
    // One is added to the source alpha of 100 before scaling, giving 50.
    EXPECT_EQ(dst.GetPixel(3, 3), ZpColor(0, 0, 0, uint8_t((101 * 128) >> 8)));
}

TEST(ZpBitmap, PatBltTilesFromTheOrigin)
{
    ZpBitmap src = gradient(4, 4);
    ZpCanaryBitmap dst(10, 6);
    const ZpSourceOperator<ZpColorOp::Copy> copy(255);
    // 2 x 2 tile (source 1..2, 1..2) over a 5 x 3 destination at (3, 3).
    dst.PatBltT(3, 3, 7, 5, src, 1, 1, 2, 2, copy, 3, 3);
    EXPECT_EQ(dst.GetPixel(3, 3), src.GetPixel(1, 1));
    EXPECT_EQ(dst.GetPixel(7, 3), src.GetPixel(1, 1));
    EXPECT_EQ(dst.GetPixel(6, 4), src.GetPixel(2, 2));
    EXPECT_EQ(dst.GetPixel(4, 5), src.GetPixel(2, 1));
    // Origin three columns left of the clipped edge with a 2-wide tile starts with its column 1.
    ZpCanaryBitmap other(10, 6);
    other.PatBltT(0, 3, 7, 5, src, 0, 0, 1, 1, copy, 0, 3);
    EXPECT_EQ(other.GetPixel(3, 3), src.GetPixel(1, 0));
    // Origins far away keep the phase; a tile beyond the source is cut to it.
    other.PatBltT(3, 3, 12, 8, src, 0, 0, 1, 1, copy, -2000000001, 3);
    EXPECT_EQ(other.GetPixel(3, 3), src.GetPixel(0, 0));
    // The tile 2..100 is cut to 2..3 before the phase is taken, so it repeats every 2 pixels and
    // (5, 5) is back at source (2, 2).
    other.PatBltT(3, 3, 12, 8, src, 2, 2, 100, 100, copy, 3, 3);
    EXPECT_EQ(other.GetPixel(4, 4), src.GetPixel(3, 3));
    EXPECT_EQ(other.GetPixel(5, 5), src.GetPixel(2, 2));
    EXPECT_TRUE(dst.BorderIntact());
    EXPECT_TRUE(other.BorderIntact());
}

TEST(ZpBitmap, FillsAndOutlines)
{
    ZpCanaryBitmap b(16, 12);
    b.FillInside(ZpColor(0, 0, 0, 77));
    b.FillRectangleT(-5, -5, 100, 100, Blend(ZpColor(0, 0, 255, 128)));
    EXPECT_EQ(b.GetPixel(5, 5), ZpColor(0, 0, 127, 77));
    EXPECT_TRUE(b.BorderIntact());

    ZpCoverageLog log;
    ZpBitmap big(ZpSize{20, 20}, false);
    big.RectangleT(ZpRect(0, 0, 9, 9), ZpRecordingOperator(log));
    // A 10 x 10 outline has 100 - 64 = 36 pixels. A corner drawn by two sides would be logged
    // twice, and a blending operator would show it.
    EXPECT_EQ(log.size(), 36u);
    for (const auto& entry : log)
        EXPECT_EQ(entry.second.size(), 1u);
    // Narrow rectangles: every pixel once, nothing beyond.
    const ZpRect narrow[] = {{2, 5, 8, 5}, {2, 5, 8, 6}, {2, 5, 8, 7}, {4, 1, 4, 9}, {4, 1, 5, 9}, {3, 3, 3, 3}};
    for (const ZpRect& r : narrow)
    {
        log.clear();
        big.RectangleT(r, ZpRecordingOperator(log));
        // The interior is subtracted only when both sides exceed 2: 7 x 3 gives 21 - 5 = 16, while
        // 7 x 2 is all outline and gives 14.
        int64_t expected = r.GetWidth() * r.GetHeight();
        if (r.GetWidth() > 2 && r.GetHeight() > 2)
            expected -= (r.GetWidth() - 2) * (r.GetHeight() - 2);
        EXPECT_EQ(int64_t(log.size()), expected);
        for (const auto& entry : log)
        {
            EXPECT_EQ(entry.second.size(), 1u);
            EXPECT_TRUE(r.Contains(entry.first.first, entry.first.second));
        }
    }
    // Outlines partly outside the clip draw only their inside parts.
    b.FillInside(ZpColor(0, 0, 0, 255));
    // The inside spans columns 3 to 18, so both vertical sides fall outside and only rows 5 and 10
    // appear; (3, 7) must keep the fill.
    b.RectangleT(ZpRect(-3, 5, 40, 10), Copy(ZpColor(1, 2, 3, 4)));
    b.HLineT(40, 2, -40, Copy(ZpColor(5, 5, 5, 5)));
    b.VLineT(1, -40, 40, Copy(ZpColor(5, 5, 5, 5)));
    EXPECT_EQ(b.GetPixel(3, 5), ZpColor(1, 2, 3, 4));
    EXPECT_EQ(b.GetPixel(18, 10), ZpColor(1, 2, 3, 4));
    EXPECT_EQ(b.GetPixel(3, 7), ZpColor(0, 0, 0, 255));
    EXPECT_TRUE(b.BorderIntact());
}

TEST(ZpDrawerClip, NarrowsAndRestores)
{
    ZpBitmap bitmap(ZpSize{50, 40}, false);
    ZpDrawerToZpBitmap drawer(&bitmap);
    drawer.SetClipRect(ZpRect(5, 5, 30, 30));
    {
        // With true the new clip is intersected with the current one: (20, 0, 45, 25) and (5, 5,
        // 30, 30) give (20, 5, 30, 25).
        ZpDrawerClip clip(&drawer, ZpRect(20, 0, 45, 25), true);
        EXPECT_EQ(bitmap.GetClipRect(), ZpRect(20, 5, 30, 25));
        {
            ZpDrawerClip outside(&drawer, ZpRect(35, 35, 39, 39), true);
            EXPECT_TRUE(bitmap.GetClipRect().IsEmpty());
        }
        EXPECT_EQ(bitmap.GetClipRect(), ZpRect(20, 5, 30, 25));
    }
    EXPECT_EQ(bitmap.GetClipRect(), ZpRect(5, 5, 30, 30));
    try
    {
        // With false the rectangle replaces the clip, even where it lies outside the old one.
        ZpDrawerClip plain(&drawer, ZpRect(1, 2, 3, 4), false);
        EXPECT_EQ(bitmap.GetClipRect(), ZpRect(1, 2, 3, 4));
        // Leaving by an exception must restore the clip as well, which depends on the destructor
        // running during unwinding.
        throw 1;
    }
    catch (int)
    {
    }
    EXPECT_EQ(bitmap.GetClipRect(), ZpRect(5, 5, 30, 30));
}

TEST(ZpBitmap, HeldObjectsGoWithTheBitmap)
{
    struct Probe : ZpObject
    {
        // The counter lives outside the probe, so it can still be read after the probe is gone.
        explicit Probe(int* c) : counter(c) {}
        ~Probe() override { ++*counter; }
        int* counter;
    };
    int deleted = 0;
    {
        ZpBitmap bitmap(ZpSize{2, 2}, false);
        // Owned hands the probe to the bitmap, so the test must not delete it. A final count of 0
        // would mean a leak.
        bitmap.GetHeldObjects().Insert(0x5043425A, ZpHeldPointer::Owned(new Probe(&deleted)));
    }
    EXPECT_EQ(deleted, 1);
}
