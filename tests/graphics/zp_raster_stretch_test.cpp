// Scaled blits with bilinear sampling, stretching and tiling.
#include "tests/graphics/zp_raster_test_util.h"

#include <gtest/gtest.h>

namespace {

// Records the sample position of each pixel through its colour: source pixel (x, y) holds
// blue x * 10, green y * 10.
ZpBitmap ramp(int w, int h)
{
    // Positions stay distinct only up to 25, since 26 * 10 no longer fits 8 bits; keep the sizes
    // below that.
    ZpBitmap b(ZpSize{w, h}, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.PixelAt(x, y) = ZpColor(uint8_t(x * 10), uint8_t(y * 10), 77, 255);
    return b;
}

const ZpSourceOperator<ZpColorOp::Copy> kCopy(255);

} // namespace

TEST(ZpRasterStretch, SamplerScalesBy255Over256)
{
    ZpBitmap white(ZpSize{2, 2}, false);
    white.Fill(ZpColor(255, 255, 255, 255));
    // Two rounds of scaling give this value: 255 * 255 >> 8 = 254, then 254 * 255 >> 8 = 253. The
    // one-pixel bitmap below shows a single round, 128 to 127 and 255 to 254.
    EXPECT_EQ(white.GetPixelBilinear(0, 0), ZpColor(253, 253, 253, 253));
    ZpBitmap one(ZpSize{1, 1}, false);
    one.Fill(ZpColor(128, 0, 255, 255));
    // One pixel: no read beside it, whatever the position asks.
    EXPECT_EQ(one.GetPixelBilinear(0.7f, 0.9f), ZpColor(127, 0, 254, 254));
    EXPECT_EQ(one.GetPixelBilinear(5.0f, -3.0f), ZpColor(127, 0, 254, 254));
    EXPECT_EQ(one.GetPixelBilinear(NAN, INFINITY), ZpColor(127, 0, 254, 254));
}

TEST(ZpRasterStretch, CornersMapExactly)
{
    ZpBitmap src = ramp(5, 4);
    ZpCanaryBitmap dst(17, 11);
    // The 17 columns make 16 steps over source 0 to 4, or 0.25 each, and the 11 rows make 10 steps
    // of 0.3, so first and last pixels land on whole source positions. Expected values come from
    // the sampler because it darkens slightly; the raw source pixels would not match.
    dst.StretchBltT(3, 3, 19, 13, src, 0, 0, 4, 3, kCopy);
    EXPECT_EQ(dst.GetPixel(3, 3), src.GetPixelBilinear(0, 0));
    EXPECT_EQ(dst.GetPixel(19, 3), src.GetPixelBilinear(4, 0));
    EXPECT_EQ(dst.GetPixel(3, 13), src.GetPixelBilinear(0, 3));
    EXPECT_EQ(dst.GetPixel(19, 13), src.GetPixelBilinear(4, 3));
    EXPECT_TRUE(dst.BorderIntact());
    ZpBitmap white(ZpSize{3, 3}, false);
    white.Fill(ZpColor(255, 255, 255, 255));
    dst.StretchBltT(3, 3, 19, 13, white, 0, 0, 2, 2, kCopy);
    EXPECT_EQ(dst.GetPixel(8, 8), ZpColor(253, 253, 253, 253));
}

TEST(ZpRasterStretch, OnePixelDestinationAndSourceEdges)
{
    ZpBitmap src = ramp(6, 6);
    ZpCanaryBitmap dst(20, 20);
    // Clearing the inside first lets an untouched pixel be recognised as ZpColor().
    dst.FillInside(ZpColor());
    // With left equal to right there is no horizontal distance to divide by; the column has to
    // sample at the left source edge, 2. Only blue is compared below, as it carries the x
    // position.
    dst.StretchBltT(5, 3, 5, 10, src, 2, 0, 5, 5, kCopy);
    for (int y = 3; y <= 10; ++y)
        EXPECT_EQ(dst.GetPixel(5, y).b, src.GetPixelBilinear(2, float(y - 3) * 5.0f / 7.0f).b);
    // uR beyond the source: the destination ends at the last sample inside, scale unchanged.
    dst.FillInside(ZpColor());
    dst.StretchBltT(3, 3, 22, 3, src, 0, 0, 19, 0, kCopy);
    // The step is 19 / 19 = 1, and the last source column is 5, so column 3 + 5 is the last one
    // painted.
    EXPECT_NE(dst.GetPixel(3 + 5, 3), ZpColor());
    EXPECT_EQ(dst.GetPixel(3 + 6, 3), ZpColor());
    // uL = -2.5 with step 1 moves the start two pixels right, sampling from 0 there.
    dst.FillInside(ZpColor());
    dst.StretchBltT(3, 5, 10, 5, src, -2.5f, 0, 4.5f, 0, kCopy);
    // Columns 3, 4 and 5 would sample at -2.5, -1.5 and -0.5. The first two are dropped and the
    // third is moved to 0.
    EXPECT_EQ(dst.GetPixel(4, 5), ZpColor());
    EXPECT_EQ(dst.GetPixel(5, 5), src.GetPixelBilinear(0, 0));
    // A source rectangle starting beyond the source reads only its edge.
    dst.StretchBltT(3, 5, 10, 8, src, 40.0f, 3.0f, 60.0f, 90.0f, kCopy);
    ZpBitmap one(ZpSize{1, 1}, false);
    one.Fill(ZpColor(9, 9, 9, 9));
    // Fractional positions inside a one-pixel source leave no neighbour to blend with. These calls
    // are checked through the border alone.
    dst.StretchBltT(3, 3, 22, 22, one, 0.0f, 0.0f, 0.75f, 0.75f, kCopy);
    dst.StretchBltHT(3, 3, 22, 22, one, 0.0f, 0, 0.9f, 3, kCopy);
    dst.StretchBltVT(3, 3, 22, 22, one, 0, 0.0f, 3, 0.9f, kCopy);
    EXPECT_TRUE(dst.BorderIntact());
}

TEST(ZpRasterStretch, ClippedStartSamplesTheSamePositions)
{
    ZpBitmap src = ramp(8, 8);
    ZpBitmap whole(ZpSize{40, 40}, false), part(ZpSize{40, 40}, false);
    whole.Fill(ZpColor());
    part.Fill(ZpColor());
    whole.StretchBltT(2, 2, 30, 30, src, 0, 0, 7, 7, kCopy);
    part.SetClipRect(ZpRect(10, 12, 39, 39));
    // The first visible column must start at (10 - 2) * 7 / 28 = 2.0 and the first row at (12 - 2)
    // * 7 / 28 = 2.5, not at source 0.
    part.StretchBltT(2, 2, 30, 30, src, 0, 0, 7, 7, kCopy);
    for (int y = 12; y <= 30; ++y)
        for (int x = 10; x <= 30; ++x)
        {
            ZpColor a = whole.GetPixel(x, y), b = part.GetPixel(x, y);
            // One level of difference is allowed because the two runs may round the same position
            // differently.
            EXPECT_LE(std::abs(a.b - b.b), 1);
            EXPECT_LE(std::abs(a.g - b.g), 1);
        }
}

TEST(ZpRasterStretch, TilingCountsFromTheUnclippedCorner)
{
    ZpBitmap src = ramp(4, 3);
    ZpCanaryBitmap dst(10, 8);
    dst.StretchBltHT(3, 3, 9, 10, src, 0, 0, 3, 2, kCopy);
    // Rows are tiled unscaled while columns are stretched: destination rows 3 to 10 repeat source
    // rows 0 to 2.
    const int rows[] = {0, 1, 2, 0, 1, 2, 0, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(dst.GetPixel(3, 3 + i), src.GetPixelBilinear(0, float(rows[i]))) << i;
    ZpCanaryBitmap clipped(10, 8);
    clipped.SetClipRect(ZpRect(3, 7, 12, 10));
    clipped.StretchBltHT(3, 3, 9, 10, src, 0, 0, 3, 2, kCopy);
    // The first visible row is 7, and (7 - 3) % 3 = 1, so the pattern starts at source row 1.
    const int visible[] = {1, 2, 0, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(clipped.GetPixel(3, 7 + i), src.GetPixelBilinear(0, float(visible[i])));
    ZpCanaryBitmap columns(10, 8);
    ZpBitmap two = ramp(2, 5);
    // Here the columns are tiled and the rows stretched. Rows 3 to 7 map to 0 to 4 with step 1, so
    // row 5 samples source row 2.
    columns.StretchBltVT(3, 3, 7, 7, two, 0, 0, 1, 4, kCopy);
    const int cols[] = {0, 1, 0, 1, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(columns.GetPixel(3 + i, 5), two.GetPixelBilinear(float(cols[i]), 2.0f));
    // A tile range starting beyond the source draws nothing.
    ZpCanaryBitmap none(10, 8);
    none.StretchBltHT(3, 3, 9, 10, src, 0, 5, 3, 9, kCopy);
    // A fresh bitmap still holds the canary colour inside, which shows that nothing was drawn.
    EXPECT_EQ(none.GetPixel(4, 4), ZpCanaryColor(4, 4));
    EXPECT_TRUE(dst.BorderIntact());
    EXPECT_TRUE(clipped.BorderIntact());
    EXPECT_TRUE(columns.BorderIntact());
}

TEST(ZpRasterStretch, AddAndOverflowWraps)
{
    ZpBitmap src(ZpSize{1, 1}, false);
    src.Fill(ZpColor(201, 0, 0, 0));
    ZpBitmap dst(ZpSize{3, 3}, false);
    dst.Fill(ZpColor(100, 0, 0, 50));
    // Blue becomes 100 + 200 = 300, which wraps to 300 - 256 = 44; the source alpha of 0 leaves
    // the destination's 50 as it is.
    dst.StretchBltT(0, 0, 2, 2, src, 0, 0, 0, 0, ZpSourceOperator<ZpColorOp::AddAndOverflow>(0));
    // The one-pixel source samples as 200 (201 * 255 >> 8).
    EXPECT_EQ(dst.GetPixel(1, 1), ZpColor(44, 0, 0, 50));
}
