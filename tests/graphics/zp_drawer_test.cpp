// The software drawer: what each primitive hands to the rasteriser, its exact shortcuts, the
// gradient rule, clipping of pixel reads, neutral colour operations, failure containment and the
// offset view of the base drawer.
#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "support/zp_counting_hooks.h"
#include "zp_image_test_util.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>

using namespace zp_image_test;

namespace {

ZpBitmap filled(int32_t w, int32_t h, ZpColor c, bool system = true)
{
    ZpBitmap b(ZpSize{w, h}, system);
    b.Fill(c);
    return b;
}

// Blue and alpha follow x, green follows y and red both, so a pixel drawn at the wrong place
// differs from its neighbours. Larger sizes wrap at 256: alpha at x 5 is 260, stored as 4.
ZpBitmap pattern(int32_t w, int32_t h)
{
    ZpBitmap b(ZpSize{w, h}, false);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.PixelAt(x, y) =
                ZpColor(uint8_t(10 + x * 20), uint8_t(20 + y * 30), uint8_t(x * y * 7), uint8_t(60 + x * 40));
    return b;
}

// Opaque black is both a common background here and the colour the drawer returns for pixels it
// may not read.
constexpr ZpColor kBlack(0, 0, 0, 255);

// Every primitive once with the given operation, through the drawer.
void drawEverything(ZpDrawer& d, ZpBitmap& source, ZpAlphaMask& mask, ZpColorOp op)
{
    const ZpColor c(200, 100, 50, 180);
    // Rectangles include their right and bottom edges, so this one is 19 x 13 pixels.
    const ZpRect r(2, 2, 20, 14);
    const ZpPoint tri[] = {{1, 1}, {20, 3}, {8, 15}};
    d.PatBlt(r, source, ZpRect(0, 0, 3, 3), 200, op);
    d.BitBlt(r, source, 1, 1, 200, op);
    d.DrawAlphaMask(r, mask, 0, 0, c, op);
    d.StretchBlt(r, source, ZpRect(0, 0, 5, 4), 200, op);
    d.StretchBltH(r, source, ZpRect(0, 0, 5, 2), 200, op);
    d.StretchBltV(r, source, ZpRect(0, 0, 2, 4), 200, op);
    d.StretchBltBorders(r, source, ZpRect(0, 0, 5, 4), 0, 200, op);
    // A line starts at the pen, so each LineTo form needs its own move first to make the start
    // independent of earlier drawing.
    d.MoveTo(ZpPoint{0, 0});
    d.LineTo(ZpPoint{20, 9}, c, op);
    d.MoveToPrecise(ZpPointF{0.5, 3.25});
    d.LineToPrecise(ZpPointF{19.75, 12.5}, c, op);
    d.Rectangle(r, c, op);
    d.FillRectangle(r, c, op);
    d.FillRectangleGradient(r, c, kBlack, 1, op);
    d.RoundRectangle(r, 4, c, op);
    d.FillRoundRectangle(r, 4, c, op);
    d.Circle(10, 8, 5, c, op);
    d.FillCircle(10, 8, 5, c, op);
    d.PolyLine(tri, 3, c, op);
    d.FillPolygon(tri, 3, c, op);
}

void makeTestMask(ZpAlphaMask& mask)
{
    // The mask values run from 0 upwards and wrap at 256, so they mix low and high coverage: the
    // last one, at (8, 6), is 350 & 255 = 94.
    mask.Create(9, 7);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 9; ++x)
            mask.SetValue(x, y, uint8_t((x * 31 + y * 17) & 255));
}

} // namespace

TEST(ZpDrawerToZpBitmap, CopyBlitKeepsEveryByte)
{
    ZpBitmap target = filled(8, 8, ZpColor(1, 2, 3, 4));
    ZpBitmap source = pattern(4, 4);
    ZpDrawerToZpBitmap d(&target);
    // The alpha argument is 0, yet the source's four channels must arrive unchanged: a Copy blit
    // does not scale alpha the way the source operator does.
    d.BitBlt(ZpRect(2, 2, 5, 5), source, 0, 0, 0, ZpColorOp::Copy);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            ASSERT_EQ(target.GetPixel(x + 2, y + 2), source.GetPixel(x, y));
    EXPECT_EQ(target.GetPixel(1, 1), ZpColor(1, 2, 3, 4));
    // No premultiplied copy is needed for it.
    EXPECT_EQ(source.GetPremultipliedCopy(), nullptr);
}

TEST(ZpDrawerToZpBitmap, OpaqueFillsAreExact)
{
    ZpBitmap target = filled(4, 4, kBlack);
    ZpDrawerToZpBitmap d(&target);
    // Alpha 255 has to reach 255 exactly. The general blend would stop at (255 * 255) >> 8 = 254,
    // which is why an opaque fill takes a shortcut, and alpha 254 in the next call must not take
    // it.
    d.FillRectangle(ZpRect(0, 0, 1, 3), ZpColor::FromARGB(0xFFFFFFFF), ZpColorOp::Alphablend);
    d.FillRectangle(ZpRect(2, 0, 3, 3), ZpColor::FromARGB(0xFEFFFFFF), ZpColorOp::Alphablend);
    EXPECT_EQ(target.GetPixel(0, 0), ZpColor(255, 255, 255, 255));
    // (255 * 254) >> 8 through the blend.
    EXPECT_EQ(target.GetPixel(3, 3).r, 253);
    // Copy replaces alpha as well, so 6 is stored over the opaque pixels.
    d.FillRectangle(ZpRect(0, 0, 3, 3), ZpColor(9, 8, 7, 6), ZpColorOp::Copy);
    EXPECT_EQ(target.GetPixel(2, 2), ZpColor(9, 8, 7, 6));
}

TEST(ZpDrawerToZpBitmap, GradientFactors)
{
    struct Case
    {
        int32_t width, height, direction;
        std::vector<uint32_t> factors; // t of each column or row
    };
    // Line i of n gets 255 * i / (n - 1) with the fraction dropped, so five rows give 63.75 as 63
    // and 191.25 as 191. A single line gets factor 0, since n - 1 would divide by zero. Direction
    // 1 changes along x, direction 2 along y.
    const Case cases[] = {{1, 3, 1, {0}}, {3, 2, 1, {0, 127, 255}}, {2, 5, 2, {0, 63, 127, 191, 255}}};
    const ZpColor c1(200, 100, 50, 255), c2(0, 250, 10, 255);
    for (const Case& c : cases)
    {
        ZpBitmap target = filled(c.width, c.height, ZpColor(0, 0, 0, 0));
        ZpDrawerToZpBitmap d(&target);
        d.FillRectangleGradient(ZpRect(0, 0, c.width - 1, c.height - 1), c1, c2, c.direction, ZpColorOp::Copy);
        for (size_t i = 0; i < c.factors.size(); ++i)
        {
            const uint32_t t = c.factors[i];
            // Alpha goes through the same shift as the colours, so a gradient between two opaque
            // colours is stored with alpha 65025 >> 8 = 254.
            const ZpColor expected(
                uint8_t((c1.b * (255 - t) + c2.b * t) >> 8), uint8_t((c1.g * (255 - t) + c2.g * t) >> 8),
                uint8_t((c1.r * (255 - t) + c2.r * t) >> 8), uint8_t((255 * (255 - t) + 255 * t) >> 8));
            // Columns are read in the last row, which also shows that the gradient fills the full
            // height and not only the first row.
            const ZpColor got =
                c.direction == 1 ? target.GetPixel(int32_t(i), c.height - 1) : target.GetPixel(0, int32_t(i));
            EXPECT_EQ(got, expected) << "line " << i;
        }
    }
    // 256 rows: t = i on every row.
    ZpBitmap tall = filled(1, 256, ZpColor(0, 0, 0, 0));
    ZpDrawerToZpBitmap d(&tall);
    d.FillRectangleGradient(ZpRect(0, 0, 0, 255), ZpColor(0, 0, 0, 255), ZpColor(255, 255, 255, 255), 2,
                            ZpColorOp::Copy);
    for (int32_t i = 0; i < 256; ++i)
        ASSERT_EQ(tall.GetPixel(0, i).b, uint8_t((255 * i) >> 8));
}

TEST(ZpDrawerToZpBitmap, GradientsReachingFarOutsideDrawOnlyTheirVisibleLines)
{
    // 2^32 lines, of which the clip shows a few: drawn at once, each with its own factor.
    const ZpColor c1(0, 0, 0, 255), c2(255, 255, 255, 255);
    for (int32_t direction : {1, 2})
    {
        ZpBitmap target = filled(8, 6, ZpColor(0, 0, 0, 0));
        ZpDrawerToZpBitmap d(&target);
        d.SetClipRect(ZpRect(1, 1, 6, 4));
        // The time limit is there to expose a walk over every line of the rectangle when only
        // those inside the clip need drawing.
        const auto start = std::chrono::steady_clock::now();
        const ZpRect r = direction == 1 ? ZpRect(INT32_MIN, 0, INT32_MAX, 5) : ZpRect(0, -2147483000, 7, INT32_MAX);
        d.FillRectangleGradient(r, c1, c2, direction, ZpColorOp::Copy);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        // The line count needs 64 bits: from INT32_MIN to INT32_MAX the width is 4294967296, so n
        // is 4294967295.
        const int64_t n = (direction == 1 ? r.GetWidth() : r.GetHeight()) - 1;
        // The clip belongs to the bitmap, not to the drawer, so it can be lifted here before the
        // whole picture is compared.
        target.ResetClip();
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x)
            {
                const int64_t i = direction == 1 ? int64_t(x) - r.left : int64_t(y) - r.top;
                // For x 3 in direction 1, i is 2147483651 and t is 127, so v is 32385 >> 8 = 126.
                // The subtraction and the product are done in 64 bits because both exceed an
                // int32_t.
                const uint32_t t = uint32_t(255 * i / n);
                const uint8_t v = uint8_t((255 * t) >> 8);
                const bool inside = x >= 1 && x <= 6 && y >= 1 && y <= 4;
                ASSERT_EQ(target.GetPixel(x, y), inside ? ZpColor(v, v, v, 254) : ZpColor(0, 0, 0, 0))
                    << direction << ": " << x << "," << y;
            }
    }
}

TEST(ZpDrawerToZpBitmap, PixelsOutsideTheClipReadAsBlack)
{
    ZpBitmap target = filled(6, 6, ZpColor(5, 6, 7, 8));
    ZpDrawerToZpBitmap d(&target);
    d.SetClipRect(ZpRect(1, 1, 3, 3));
    EXPECT_EQ(d.GetPixel(ZpPoint{2, 2}), ZpColor(5, 6, 7, 8));
    EXPECT_EQ(d.GetPixel(ZpPoint{4, 4}), kBlack);
    EXPECT_EQ(d.GetPixel(ZpPoint{-1, 0}), kBlack);
    // The first write lies outside the clip and must be dropped; the second hits the clip's last
    // pixel, which is still inside.
    d.SetPixel(ZpPoint{4, 4}, ZpColor(1, 1, 1, 1));
    d.SetPixel(ZpPoint{3, 3}, ZpColor(1, 1, 1, 1));
    target.ResetClip();
    EXPECT_EQ(target.GetPixel(4, 4), ZpColor(5, 6, 7, 8));
    EXPECT_EQ(target.GetPixel(3, 3), ZpColor(1, 1, 1, 1));
    // The reset was made on the bitmap, yet the drawer reports the full area, because it keeps no
    // clip of its own.
    EXPECT_EQ(d.GetClipRect(), ZpRect(0, 0, 5, 5));
}

TEST(ZpDrawerToZpBitmap, OperationsOutsideTheRangeDrawNothing)
{
    ZpBitmap source = pattern(6, 5);
    ZpAlphaMask mask;
    makeTestMask(mask);
    // These values lie just outside and far outside 1 to 16. The target is a pattern and the whole
    // of it is compared, so even one changed pixel is noticed.
    for (int32_t op : {0, 17, -1, 1000})
    {
        ZpBitmap target = pattern(24, 18);
        const std::vector<uint8_t> before = ToRGBA(target);
        ZpDrawerToZpBitmap d(&target);
        drawEverything(d, source, mask, ZpColorOp(op));
        d.AlignedTextOut(nullptr, ZpRect(0, 0, 20, 20), ZpString("x"), 0, kBlack, ZpColorOp(op));
        EXPECT_EQ(ToRGBA(target), before) << op;
    }
}

TEST(ZpDrawerToZpBitmap, EmptyAndPaletteSourcesDrawNothing)
{
    ZpBitmap empty;
    // An empty bitmap cannot be prepared, and the call reports that by returning false.
    EXPECT_FALSE(ZpDrawerToZpBitmap::PrepareBitmap(empty));
    ZpColor palette[256] = {};
    ZpBitmap indexed;
    indexed.CreatePalette(ZpSize{4, 4}, palette);
    ZpAlphaMask mask;
    makeTestMask(mask);
    for (ZpBitmap* source : {&empty, &indexed})
        for (int32_t op = 1; op <= 16; ++op)
        {
            // A new target for each operation keeps a stray write from one of them from being
            // blamed on the next.
            ZpBitmap target = pattern(24, 18);
            const std::vector<uint8_t> before = ToRGBA(target);
            ZpDrawerToZpBitmap d(&target);
            d.PatBlt(ZpRect(0, 0, 10, 10), *source, ZpRect(0, 0, 3, 3), 255, ZpColorOp(op));
            d.BitBlt(ZpRect(0, 0, 10, 10), *source, 0, 0, 255, ZpColorOp(op));
            d.StretchBlt(ZpRect(0, 0, 10, 10), *source, ZpRect(0, 0, 3, 3), 255, ZpColorOp(op));
            d.StretchBltH(ZpRect(0, 0, 10, 10), *source, ZpRect(0, 0, 3, 3), 255, ZpColorOp(op));
            d.StretchBltV(ZpRect(0, 0, 10, 10), *source, ZpRect(0, 0, 3, 3), 255, ZpColorOp(op));
            ASSERT_EQ(ToRGBA(target), before) << op;
        }
    // Drawing into an empty or palette target does nothing either.
    ZpBitmap source = pattern(6, 5);
    // The bitmaps that served as sources now serve as targets. Drawing is ignored and a read gives
    // the same opaque black as a read outside the clip.
    for (ZpBitmap* target : {&empty, &indexed})
    {
        ZpDrawerToZpBitmap d(target);
        drawEverything(d, source, mask, ZpColorOp::Alphablend);
        EXPECT_EQ(d.GetPixel(ZpPoint{0, 0}), kBlack);
    }
    // A drawer without a bitmap accepts the same calls and reports width 0.
    ZpDrawerToZpBitmap none;
    drawEverything(none, source, mask, ZpColorOp::Copy);
    EXPECT_EQ(none.GetWidth(), 0);
}

TEST(ZpDrawerToZpBitmap, BlitsMakeNoSystemCopyOfTheirSource)
{
    // Every blit reads the source's own pixels: none makes a premultiplied system copy, so none
    // takes a system handle, and none depends on one being available.
    ZpBitmap source = pattern(6, 5);
    // The lambda takes the drawer as an argument so that the normal run and the run under failing
    // allocations make exactly the same calls.
    const auto blitAll = [&](ZpDrawer& d) {
        for (int32_t op = 1; op <= 16; ++op)
        {
            d.PatBlt(ZpRect(0, 0, 10, 10), source, ZpRect(0, 0, 3, 3), 200, ZpColorOp(op));
            d.BitBlt(ZpRect(2, 3, 12, 12), source, 1, 0, 150, ZpColorOp(op));
            d.StretchBlt(ZpRect(0, 0, 15, 11), source, ZpRect(0, 0, 5, 4), 255, ZpColorOp(op));
            d.StretchBltH(ZpRect(4, 0, 20, 14), source, ZpRect(0, 0, 5, 2), 99, ZpColorOp(op));
            d.StretchBltV(ZpRect(0, 4, 17, 17), source, ZpRect(0, 0, 2, 4), 255, ZpColorOp(op));
        }
    };
    ZpBitmap expected = pattern(24, 18);
    {
        ZpDrawerToZpBitmap d(&expected);
        // Counted after the target and the drawer exist, so a change in the number can only come
        // from the blits.
        const int32_t handles = ZpGetGDIObjectCount();
        blitAll(d);
        EXPECT_EQ(source.GetPremultipliedCopy(), nullptr);
        EXPECT_EQ(ZpGetGDIObjectCount(), handles);
    }
    // The same blits with every allocation (system bitmaps included) refused draw the same pixels.
    ZpDrawerToZpBitmap::UpdateBitmap(source);
    // The target and its drawer need memory, so they are made before allocations start to fail.
    ZpBitmap target = pattern(24, 18);
    ZpDrawerToZpBitmap d(&target);
    {
        // The block ends the life of the hooks before ToRGBA has to allocate its vectors.
        ZpCountingHooks hooks;
        hooks.FailAt(1);
        blitAll(d);
    }
    EXPECT_EQ(FirstDifference(ToRGBA(target), ToRGBA(expected), 24), "");

    // A copy made on request stays until the pixels are declared changed.
    ASSERT_TRUE(ZpDrawerToZpBitmap::PrepareBitmap(source));
    ZpSysBitmap* copy = source.GetPremultipliedCopy();
    ASSERT_NE(copy, nullptr);
    // The second request must reuse the copy, which the pointer comparison below confirms. Code
    // that changes pixels directly therefore has to call UpdateBitmap, or the old copy stays in
    // use.
    EXPECT_TRUE(ZpDrawerToZpBitmap::PrepareBitmap(source));
    EXPECT_EQ(source.GetPremultipliedCopy(), copy);
    ZpDrawerToZpBitmap::UpdateBitmap(source);
    EXPECT_EQ(source.GetPremultipliedCopy(), nullptr);
    ZpBitmap back;
    ZpDrawerToZpBitmap::CreateBitmap(back, ZpSize{7, 3});
    EXPECT_EQ(back.GetSize(), (ZpSize{7, 3}));
    EXPECT_NE(back.GetSystemBitmap(), nullptr);
}

TEST(ZpDrawerToZpBitmap, EachOperationReachesItsRasterRoutine)
{
    // The drawer's result equals the raster routine called directly with that operation.
    const ZpColor c(200, 100, 50, 180);
    ZpBitmap source = pattern(6, 5);
    for (int32_t op = 1; op <= 16; ++op)
    {
        SCOPED_TRACE(op);
        ZpBitmap viaDrawer = pattern(24, 18), direct = pattern(24, 18);
        ZpDrawerToZpBitmap d(&viaDrawer);
        d.FillCircle(10, 8, 6, c, ZpColorOp(op));
        // The rectangle is 10 x 9 but only 5 x 5 source pixels remain from (1, 0), so both routes
        // must also treat the overhang alike.
        d.BitBlt(ZpRect(3, 4, 12, 12), source, 1, 0, 150, ZpColorOp(op));
        // Alpha 180 keeps this fill away from the exact shortcut for opaque colours, so it can be
        // compared with the plain operator.
        d.FillRectangle(ZpRect(14, 1, 22, 6), c, ZpColorOp(op));
        // The dispatcher turns the runtime number into a type, k, whose value can serve as a
        // template argument for the operators.
        ZpDispatchColorOp(ZpColorOp(op), [&](auto k) {
            direct.FillCircleT(ZpPoint{10, 8}, 6, ZpSolidOperator<k.value>(c));
            // Copy blits go through CopyRegion because they keep the source's alpha. The source
            // operator at 150 would scale it instead, turning alpha 60 into 61 * 150 >> 8 = 35.
            if (k.value == ZpColorOp::Copy)
                direct.CopyRegion(ZpRect(3, 4, 12, 12), source, ZpPoint{1, 0});
            else
                direct.BitBltT(3, 4, 12, 12, source, 1, 0, ZpSourceOperator<k.value>(150));
            direct.FillRectangleT(14, 1, 22, 6, ZpSolidOperator<k.value>(c));
        });
        EXPECT_EQ(FirstDifference(ToRGBA(viaDrawer), ToRGBA(direct), 24), "");
    }
}

TEST(ZpDrawerToZpBitmap, PatternTilesFromTheRectanglesCorner)
{
    ZpBitmap source = pattern(3, 2);
    ZpBitmap target = filled(12, 9, kBlack);
    ZpDrawerToZpBitmap d(&target);
    // The phase starts at the rectangle's corner (1, 2), not at the bitmap's origin, so x 4 shows
    // source column 0 again. Ten columns are no multiple of three, which leaves a cut tile at the
    // right.
    d.PatBlt(ZpRect(1, 2, 10, 7), source, ZpRect(0, 0, 2, 1), 255, ZpColorOp::Copy);
    for (int32_t y = 2; y <= 7; ++y)
        for (int32_t x = 1; x <= 10; ++x)
            ASSERT_EQ(target.GetPixel(x, y), source.GetPixel((x - 1) % 3, (y - 2) % 2)) << x << "," << y;
    EXPECT_EQ(target.GetPixel(11, 7), kBlack);
}

TEST(ZpDrawerToZpBitmap, FittedBlitsKeepTheAspectRatio)
{
    ZpBitmap source = filled(20, 10, ZpColor(0, 0, 255, 255), false);
    ZpBitmap target = filled(10, 10, kBlack);
    ZpDrawerToZpBitmap d(&target);
    d.StretchBltBorders(ZpRect(0, 0, 9, 9), source, ZpRect(0, 0, 19, 9), 0, 255, ZpColorOp::Copy);
    // 10 x 5, centred: rows 2 to 6.
    for (int32_t y = 0; y < 10; ++y)
        EXPECT_EQ(target.GetPixel(5, y).r > 200, y >= 2 && y <= 6) << y;
    // A small source is never enlarged; flags 2 and 0x10 put it at the bottom right.
    ZpBitmap small = filled(3, 2, ZpColor(0, 255, 0, 255), false);
    target.Fill(kBlack);
    d.StretchBltBorders(ZpRect(0, 0, 9, 9), small, ZpRect(0, 0, 2, 1), kZpFitRight | kZpFitBottom, 255,
                        ZpColorOp::Copy);
    // The 3 x 2 picture should cover columns 7 to 9 and rows 8 to 9, so two of its opposite
    // corners are checked along with the pixels just left of it and just above it.
    EXPECT_EQ(target.GetPixel(9, 9).g, 255);
    EXPECT_EQ(target.GetPixel(7, 8).g, 255);
    EXPECT_EQ(target.GetPixel(6, 9).g, 0);
    EXPECT_EQ(target.GetPixel(9, 7).g, 0);
    // Extents of 2^32 on both sides: the aspect comparison multiplies them past 63 bits. The
    // fitted rectangle still covers the clip, and nothing outside it is drawn.
    target.Fill(kBlack);
    d.SetClipRect(ZpRect(2, 2, 7, 7));
    d.StretchBltBorders(ZpRect(INT32_MIN + 1, INT32_MIN + 2, INT32_MAX, INT32_MAX), small,
                        ZpRect(INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX), 0, 255, ZpColorOp::Copy);
    target.ResetClip();
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x)
            ASSERT_EQ(target.GetPixel(x, y).g > 200, x >= 2 && x <= 7 && y >= 2 && y <= 7) << x << "," << y;
}

TEST(ZpDrawerToZpBitmap, PensBelongToTheBitmap)
{
    ZpBitmap target = filled(10, 10, kBlack);
    // The two drawers share one bitmap. The move made through a sets the start of the line drawn
    // through b, and the line leaves the pen at its end.
    ZpDrawerToZpBitmap a(&target), b(&target);
    a.MoveTo(ZpPoint{1, 1});
    b.LineTo(ZpPoint{8, 1}, ZpColor(0, 0, 255, 255), ZpColorOp::Copy);
    EXPECT_EQ(target.GetPixel(5, 1).r, 255);
    EXPECT_EQ(target.GetPen(), (ZpPoint{8, 1}));
    // A line to the pen itself draws nothing.
    target.Fill(kBlack);
    // The pen is already at (8, 1) from the line drawn through b, so this line has no length.
    a.LineTo(ZpPoint{8, 1}, ZpColor(0, 0, 255, 255), ZpColorOp::Copy);
    EXPECT_EQ(target.GetPixel(8, 1), kBlack);
}

TEST(ZpDrawerToZpBitmap, FailuresStayInsideThePrimitive)
{
    // The polygon fill allocates its edge lists; with every allocation failing the primitive
    // returns normally and the bitmap keeps what was there.
    ZpBitmap target = filled(16, 16, kBlack);
    ZpDrawerToZpBitmap d(&target);
    const ZpPoint star[] = {{1, 1}, {14, 2}, {3, 14}, {8, 0}, {13, 13}};
    {
        // The hooks start after the bitmap and the drawer are built, so only allocations made by
        // the fill can fail.
        ZpCountingHooks hooks;
        hooks.FailAt(1);
        EXPECT_NO_THROW(d.FillPolygon(star, 5, ZpColor(255, 255, 255, 255), ZpColorOp::Copy));
    }
    EXPECT_EQ(target.GetPixel(8, 8), kBlack);
}

TEST(ZpDrawer, ViewsMoveCoordinatesByTheirOrigin)
{
    ZpBitmap source = pattern(6, 5);
    ZpAlphaMask mask;
    makeTestMask(mask);
    for (int32_t op : {1, 3, 7, 11})
    {
        SCOPED_TRACE(op);
        ZpBitmap a = pattern(40, 30), b = pattern(40, 30);
        ZpDrawerToZpBitmap direct(&a), inner(&b);
        ZpDrawer view(&inner, 7, 5);
        // Without a size of its own, the view gets what remains to the right of and below its
        // origin: 40 - 7 and 30 - 5.
        EXPECT_EQ(view.GetWidth(), 33);
        EXPECT_EQ(view.GetHeight(), 25);
        drawEverything(view, source, mask, ZpColorOp(op));
        // The same primitives at moved coordinates (PatBlt, StretchBltH and StretchBltV of the base
        // split into BitBlt and StretchBlt calls, which the moved drawing must match too).
        struct Mover : ZpDrawer
        {
            using ZpDrawer::ZpDrawer;
        };
        // Mover only inherits the constructors, so this drawer runs the base class's code with
        // origin (7, 5) over bitmap a, while view does so over b.
        Mover moved(&direct, 7, 5);
        drawEverything(moved, source, mask, ZpColorOp(op));
        EXPECT_EQ(FirstDifference(ToRGBA(a), ToRGBA(b), 40), "");
    }
    ZpBitmap t = filled(10, 10, kBlack);
    ZpDrawerToZpBitmap inner(&t);
    // The last two arguments give the view a size of its own, which here replaces the remaining 8
    // x 7 pixels.
    ZpDrawer view(&inner, 2, 3, 4, 4);
    EXPECT_EQ(view.GetWidth(), 4);
    view.SetClipRect(ZpRect(0, 0, 1, 1));
    // The origin (2, 3) is added when the clip is set and taken off when it is read, so the view
    // gets back the rectangle it passed in.
    EXPECT_EQ(t.GetClipRect(), ZpRect(2, 3, 3, 4));
    EXPECT_EQ(view.GetClipRect(), ZpRect(0, 0, 1, 1));
    view.SetPixel(ZpPoint{1, 1}, ZpColor(1, 2, 3, 4));
    EXPECT_EQ(t.GetPixel(3, 4), ZpColor(1, 2, 3, 4));
    EXPECT_EQ(view.GetPixel(ZpPoint{1, 1}), ZpColor(1, 2, 3, 4));
}

TEST(ZpDrawer, ViewsKeepCoordinatesNearTheEndsOfTheRangeDefined)
{
    const ZpColor white(255, 255, 255, 255);
    ZpBitmap target = filled(16, 12, kBlack);
    ZpDrawerToZpBitmap inner(&target);
    // Moved past the end of the range, a rectangle is cut there instead of wrapping round onto
    // the bitmap; one that lands on the bitmap is drawn where it lands.
    ZpDrawer nearEnd(&inner, INT32_MAX - 4, INT32_MAX - 4);
    // The right edge would be INT32_MAX + 6. In 32 bits that wraps to a negative number, so the
    // sum has to be cut at the end of the range.
    nearEnd.FillRectangle(ZpRect(0, 0, 10, 10), white, ZpColorOp::Copy);
    nearEnd.FillCircle(9, 9, 3, white, ZpColorOp::Copy);
    nearEnd.SetPixel(ZpPoint{10, 10}, white);
    // The bitmap's last column seen from the view is 15 - 2147483643 = -2147483628; the test
    // computes it in 64 bits before narrowing.
    EXPECT_EQ(nearEnd.GetClipRect().right, int32_t(15 - int64_t(INT32_MAX - 4)));
    EXPECT_EQ(FirstDifference(ToRGBA(target), ToRGBA(filled(16, 12, kBlack)), 16), "");
    ZpDrawer fromStart(&inner, INT32_MIN + 5, 0);
    // Here the sums come back into range: INT32_MAX - 3 plus INT32_MIN + 5 is 1, and the right
    // edge lands on 4.
    fromStart.FillRectangle(ZpRect(INT32_MAX - 3, 1, INT32_MAX, 2), white, ZpColorOp::Copy);
    for (int32_t x = 0; x < 16; ++x)
        EXPECT_EQ(target.GetPixel(x, 1), x >= 1 && x <= 4 ? white : kBlack) << x;
    // Tiles and bands over a rectangle 2^32 wide: only those crossing the clip are walked, in the
    // phase of the rectangle's corner.
    ZpBitmap source = pattern(3, 2);
    // The origin is (0, 0), so coordinates stay as they are and only the base class's way of
    // splitting tiles and bands is exercised.
    ZpDrawer view(&inner, 0, 0);
    const auto start = std::chrono::steady_clock::now();
    view.PatBlt(ZpRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), source, ZpRect(0, 0, 2, 1), 255, ZpColorOp::Copy);
    // The corner is at INT32_MIN, and 2147483648 % 3 is 2, so column 0 of the bitmap shows source
    // column 2. The expected phase is computed in 64 bits to avoid overflow.
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(target.GetPixel(x, y), source.GetPixel(int32_t((int64_t(x) - INT32_MIN) % 3),
                                                             int32_t((int64_t(y) - INT32_MIN) % 2)))
                << x << "," << y;
    view.StretchBltH(ZpRect(0, INT32_MIN, 15, INT32_MAX), source, ZpRect(0, 0, 2, 1), 255, ZpColorOp::Copy);
    view.StretchBltV(ZpRect(INT32_MIN, 0, INT32_MAX, 11), source, ZpRect(0, 0, 2, 1), 255, ZpColorOp::Copy);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // Nine parts whose corner sizes pass the ends of the range stay inside the clip.
    target.Fill(kBlack);
    // The clip is set on the inner drawer and also holds for drawing through the view, because
    // both end at the same bitmap.
    inner.SetClipRect(ZpRect(2, 2, 13, 9));
    view.DrawNinePart(ZpRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), source, ZpRect(0, 0, 2, 1), INT32_MAX,
                      INT32_MAX, 0, 3, 1, 255, ZpColorOp::Copy);
    view.DrawNinePart(ZpRect(-5, -5, 20, 20), source, ZpRect(INT32_MIN, 0, INT32_MAX, 1), 7, INT32_MAX, 2, 1, 3, 255,
                      ZpColorOp::Copy);
    target.ResetClip();
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 16; ++x)
        {
            // Only the pixels outside the clip are checked; what such extreme corner sizes draw
            // inside it is left open.
            const bool outside = x < 2 || x > 13 || y < 2 || y > 9;
            ASSERT_TRUE(!outside || target.GetPixel(x, y) == kBlack) << x << "," << y;
        }
}

TEST(ZpDrawer, NinePartKeepsCornersAndFillsTheRest)
{
    // A 6 x 6 source: corners of 2 x 2 in four colours, edges and centre in others.
    ZpBitmap source(ZpSize{6, 6}, false);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
        {
            const int32_t col = x < 2 ? 0 : (x < 4 ? 1 : 2), row = y < 2 ? 0 : (y < 4 ? 1 : 2);
            // Blue and green name the part a pixel belongs to, and red, x * 10 + y, differs for
            // each of the 36 pixels, so a shifted copy cannot pass unnoticed.
            source.PixelAt(x, y) = ZpColor(uint8_t(col * 100), uint8_t(row * 100), uint8_t(x * 10 + y), 255);
        }
    ZpBitmap target = filled(20, 14, kBlack);
    ZpDrawerToZpBitmap d(&target);
    // The target is 18 x 12 with corners of 2 x 2, so the parts between them cover columns 3 to 16
    // and rows 3 to 10.
    d.DrawNinePart(ZpRect(1, 1, 18, 12), source, ZpRect(0, 0, 5, 5), 2, 2, 3, 3, 3, 255, ZpColorOp::Copy);
    // Corners unscaled.
    for (auto [tx, ty, sx, sy] : {std::array<int32_t, 4>{1, 1, 0, 0}, {18, 1, 5, 0}, {1, 12, 0, 5}, {17, 11, 4, 4}})
        EXPECT_EQ(target.GetPixel(tx, ty), source.GetPixel(sx, sy)) << tx << "," << ty;
    // Tiled edges and centre (mode 3): the pattern repeats from each region's corner.
    EXPECT_EQ(target.GetPixel(3, 1), source.GetPixel(2, 0));
    EXPECT_EQ(target.GetPixel(4, 1), source.GetPixel(3, 0));
    // The middle part of the source is two pixels wide, so the third target column starts again at
    // source column 2.
    EXPECT_EQ(target.GetPixel(5, 1), source.GetPixel(2, 0));
    EXPECT_EQ(target.GetPixel(1, 5), source.GetPixel(0, 2));
    // The centre region starts at (3, 3), so this pixel is 3 steps in, and 3 % 2 = 1 selects the
    // second source column and row of the centre.
    EXPECT_EQ(target.GetPixel(6, 6), source.GetPixel(3, 3));
    EXPECT_EQ(target.GetPixel(0, 0), kBlack);
    EXPECT_EQ(target.GetPixel(19, 13), kBlack);
    // The source's own size is a plain copy; an unknown fill mode throws.
    target.Fill(kBlack);
    // At equal sizes the parts are not drawn separately, so the fill modes of 9 are not rejected
    // here.
    d.DrawNinePart(ZpRect(3, 3, 8, 8), source, ZpRect(0, 0, 5, 5), 2, 2, 9, 9, 9, 255, ZpColorOp::Copy);
    EXPECT_EQ(target.GetPixel(8, 8), source.GetPixel(5, 5));
    // The 10 x 10 target differs from the source's size, so the fill modes are looked at and 7 is
    // rejected with an exception that reaches the caller.
    EXPECT_THROW(d.DrawNinePart(ZpRect(0, 0, 9, 9), source, ZpRect(0, 0, 5, 5), 2, 2, 0, 0, 7, 255, ZpColorOp::Copy),
                 ZpException);
    ZpBitmap empty;
    // An empty source returns before the fill modes are examined, so the same unknown mode does
    // not throw.
    EXPECT_NO_THROW(d.DrawNinePart(ZpRect(0, 0, 9, 9), empty, ZpRect(0, 0, 5, 5), 2, 2, 7, 7, 7, 255, ZpColorOp::Copy));
}
