// Circles, discs and rounded rectangles: the coverage of every touched pixel, the fixed radii,
// and nothing written outside the clip rectangle.
#include "tests/graphics/zp_raster_test_util.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Table = std::vector<std::vector<int>>; // -1: not touched

// Coverages around a centre (dx, dy from -n to n); fails when a pixel is touched twice.
Table around(const ZpCoverageLog& log, int cx, int cy, int n)
{
    // The table has 2n + 1 rows and columns, and offset (dx, dy) is stored at [dy + n][dx + n], so
    // for n = 2 the centre sits at [2][2]. Starting at -1 keeps an untouched pixel apart from one
    // touched with coverage 0.
    Table t(size_t(2 * n + 1), std::vector<int>(size_t(2 * n + 1), -1));
    for (const auto& [pos, list] : log)
    {
        EXPECT_EQ(list.size(), 1u) << "pixel (" << pos.first << ", " << pos.second << ") touched twice";
        int dx = pos.first - cx, dy = pos.second - cy;
        EXPECT_TRUE(dx >= -n && dx <= n && dy >= -n && dy <= n) << dx << "," << dy;
        // The expectation above reports an offset outside the window but does not stop the
        // function, so the range is tested again before it is used as an index.
        if (dx >= -n && dx <= n && dy >= -n && dy <= n)
            t[size_t(dy + n)][size_t(dx + n)] = int(list[0]);
    }
    return t;
}

// Each call draws into a fresh bitmap and log, so no clip or earlier shape carries over. The
// default clip is the whole bitmap.
ZpCoverageLog circle(int radius, bool fill, ZpRect clip = ZpRect(0, 0, 99, 99), ZpPoint centre = {50, 50})
{
    ZpCoverageLog log;
    ZpBitmap b(ZpSize{100, 100}, false);
    b.SetClipRect(clip);
    if (fill)
        b.FillCircleT(centre, radius, ZpRecordingOperator(log));
    else
        b.CircleT(centre, radius, ZpRecordingOperator(log));
    return log;
}

// Looks at the first coverage of a pixel only, so a pixel touched twice would count once; around()
// is what rejects repeats.
int countWith(const ZpCoverageLog& log, uint32_t coverage)
{
    int n = 0;
    for (const auto& entry : log)
        n += entry.second[0] == coverage ? 1 : 0;
    return n;
}

} // namespace

TEST(ZpRasterCircle, RingOfRadiusTwo)
{
    // Column offset 1 meets the arc at sqrt(4 - 1) = 1.732. The outer pixel gets the fraction,
    // trunc(0.732 * 255) = 186, and the inner one the remaining 255 - 186 = 69. Column offset 0
    // meets it at exactly 2, so one pixel takes the full 255.
    const Table want = {{-1, 186, 255, 186, -1},
                        {186, 69, -1, 69, 186},
                        {255, -1, -1, -1, 255},
                        {186, 69, -1, 69, 186},
                        {-1, 186, 255, 186, -1}};
    EXPECT_EQ(around(circle(2, false), 50, 50, 2), want);
}

TEST(ZpRasterCircle, DiscOfRadiusTwo)
{
    // Edge pixels of a disc follow their distance from the centre: offset (1, 2) lies at 2.236,
    // which gives trunc((3 - 2.236) * 255) = 194. The corners (2, 2) stay untouched.
    const Table want = {{-1, 194, 255, 194, -1},
                        {194, 255, 255, 255, 194},
                        {255, 255, 255, 255, 255},
                        {194, 255, 255, 255, 194},
                        {-1, 194, 255, 194, -1}};
    EXPECT_EQ(around(circle(2, true), 50, 50, 2), want);
}

TEST(ZpRasterCircle, SmallAndDegenerateRadii)
{
    // Column offset 1 meets the arc at height 0, so the pixel there is full and the next one out,
    // the corner, is still visited with coverage 0. It must be 0 here and not -1.
    const Table ring1 = {{0, 255, 0}, {255, -1, 255}, {0, 255, 0}};
    EXPECT_EQ(around(circle(1, false), 50, 50, 1), ring1);
    // The corners lie at distance 1.414, so they get trunc((2 - 1.414) * 255) = 149.
    const Table disc1 = {{149, 255, 149}, {255, 255, 255}, {149, 255, 149}};
    EXPECT_EQ(around(circle(1, true), 50, 50, 1), disc1);
    // Radius 0: the centre pixel once; a negative radius draws nothing.
    for (bool fill : {false, true})
    {
        const ZpCoverageLog zero = circle(0, fill);
        // This has to be fatal, since begin() is dereferenced next and an empty log has no first
        // entry.
        ASSERT_EQ(zero.size(), 1u);
        EXPECT_EQ(zero.begin()->first, std::make_pair(50, 50));
        EXPECT_EQ(zero.begin()->second, std::vector<uint32_t>{255});
        EXPECT_TRUE(circle(-3, fill).empty());
    }
}

TEST(ZpRasterCircle, PixelCountsOfLargerRadii)
{
    const ZpCoverageLog five = circle(5, false);
    // Called for its checks alone: no pixel twice, and none more than 6 from the centre in either
    // direction.
    around(five, 50, 50, 6);
    EXPECT_EQ(five.size(), 56u);
    // Zero coverage appears where the arc meets a whole pixel. With radius 5, column offset 3
    // meets it at 4 and column offset 4 at 3, so the next pixels out, (3, 5) and (4, 4), get 0.
    // Mirrored, these are 8 and 4 pixels, 12 together.
    EXPECT_EQ(countWith(five, 0), 12);
    EXPECT_EQ(five.at({53, 54})[0], 255u);
    EXPECT_EQ(five.at({53, 55})[0], 0u);
    EXPECT_EQ(five.at({54, 54})[0], 0u);
    EXPECT_EQ(circle(10, false).size(), 112u);
    EXPECT_EQ(circle(3, false).size(), 32u);
    const ZpCoverageLog disc = circle(5, true);
    around(disc, 50, 50, 6);
    EXPECT_EQ(disc.size(), 101u);
    // Row dy = 0 spans x 45 to 55 with full ends.
    EXPECT_EQ(disc.at({45, 50})[0], 255u);
    EXPECT_EQ(disc.at({55, 50})[0], 255u);
}

TEST(ZpRasterCircle, ClippedDiscChoosesRowKinds)
{
    const ZpCoverageLog full = circle(6, true);
    // Clip top below the centre: the first drawn row is a span row (interior pixels 255, ends
    // exact), unlike the same row of the unclipped disc, which is a span row too.
    const ZpCoverageLog below = circle(6, true, ZpRect(0, 53, 99, 99));
    // at() throws for a position the full disc does not hold, so this also fails when clipping
    // adds a pixel.
    for (const auto& [pos, list] : below)
        EXPECT_EQ(list, full.at(pos));
    // Clip top above the centre: the first drawn row is shaded, every pixel with its coverage.
    const ZpCoverageLog above = circle(6, true, ZpRect(0, 47, 99, 99));
    for (const auto& [pos, list] : above)
    {
        // Row 47 is left out because a shaded row and a span row need not agree on coverage; the
        // rows after it must match the full disc.
        if (pos.second != 47)
        {
            EXPECT_EQ(list, full.at(pos));
        }
    }
    // The last drawn row is shaded also where the clip cuts it.
    const ZpCoverageLog cut = circle(6, true, ZpRect(0, 0, 99, 51));
    // Offset (-6, 1) is sqrt(37) = 6.08 from the centre, just past the radius, so this pixel
    // appears only as a partly covered edge.
    EXPECT_EQ(cut.count({44, 51}), 1u);
    // Wholly outside: nothing.
    EXPECT_TRUE(circle(5, true, ZpRect(0, 0, 40, 40)).empty());
    // The leftmost ring column is 50 - 5 = 45, one past the clip's right edge.
    EXPECT_TRUE(circle(5, false, ZpRect(0, 0, 44, 99)).empty());
}

TEST(ZpRasterCircle, HugeRadiiStayQuickAndClipped)
{
    const auto start = std::chrono::steady_clock::now();
    ZpCanaryBitmap b(60, 40);
    // The top of this ring is at 2000000000 - 1999999990 = 10, so a nearly flat arc really crosses
    // the view.
    b.CircleT(ZpPoint{30, 2000000000}, 1999999990, ZpSolidOperator<ZpColorOp::Copy>(ZpColor(1, 2, 3, 255)));
    // The disc's rightmost point is x = -2147483647 + 2147483647 = 0, which is in the canary
    // border and left of the first inner column, 3.
    b.FillCircleT(ZpPoint{-2147483647, 20}, 2147483647, ZpSolidOperator<ZpColorOp::Add>(ZpColor(1, 2, 3, 255)));
    // The lowest row of this ring is -2147483648 + 2147483647 = -1, just above the bitmap. The
    // smallest int is written as a subtraction because 2147483648 itself does not fit an int.
    b.CircleT(ZpPoint{2147483647, -2147483647 - 1}, 2147483647,
              ZpSolidOperator<ZpColorOp::Copy>(ZpColor(1, 2, 3, 255)));
    // The top edge at y = 5 is in view while all four corners are about a billion pixels away. The
    // width of 4000000000 does not fit a signed 32-bit integer.
    b.RoundRectangleT(-2000000000, 5, 2000000000, 2100000000, 1000000000,
                      ZpSolidOperator<ZpColorOp::Copy>(ZpColor(1, 2, 3, 255)));
    // Both sides span 2^32 - 1, and half of that rounds down to 2147483647, so the radius passes
    // the limit unchanged.
    b.FillRoundRectangleT(-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647, 2147483647,
                          ZpSolidOperator<ZpColorOp::Invert>(ZpColor(1, 2, 3, 255)));
    EXPECT_TRUE(b.BorderIntact());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // A corner far from the clip matches the same corner drawn with everything in view.
    ZpCoverageLog cornerNear, cornerFull;
    ZpBitmap box(ZpSize{200, 200}, false);
    // The clip shows only part of the top right corner, whose centre is (110, 85). Outline and
    // fill go into the same log, so a pixel's list can hold both coverages in drawing order; the
    // unclipped pass has to draw them in the same order for the lists to compare equal.
    box.SetClipRect(ZpRect(150, 0, 199, 30));
    box.RoundRectangleT(5, 5, 190, 190, 80, ZpRecordingOperator(cornerNear));
    box.FillRoundRectangleT(5, 5, 190, 190, 80, ZpRecordingOperator(cornerNear));
    box.ResetClip();
    box.RoundRectangleT(5, 5, 190, 190, 80, ZpRecordingOperator(cornerFull));
    box.FillRoundRectangleT(5, 5, 190, 190, 80, ZpRecordingOperator(cornerFull));
    for (const auto& [pos, list] : cornerNear)
        EXPECT_EQ(list, cornerFull.at(pos));
    // The skipped steps held no visible pixel: a ring far from the centre matches the ring drawn
    // with the centre inside (same offsets, no skipping).
    ZpCoverageLog nearLog, farLog;
    ZpBitmap big(ZpSize{300, 300}, false);
    // The ring's top row is 150 - 140 = 10, so this clip keeps rows 10 to 20 and leaves the centre
    // far below. nearLog holds that clipped run, farLog the whole ring.
    big.SetClipRect(ZpRect(0, 0, 299, 20));
    big.CircleT(ZpPoint{150, 150}, 140, ZpRecordingOperator(nearLog));
    big.SetClipRect(ZpRect(0, 0, 299, 299));
    big.CircleT(ZpPoint{150, 150}, 140, ZpRecordingOperator(farLog));
    for (const auto& [pos, list] : nearLog)
        EXPECT_EQ(list, farLog.at(pos));
}

TEST(ZpRasterRoundRect, RadiusIsLimitedToHalfTheSmallerSide)
{
    ZpCoverageLog a, b;
    ZpBitmap bitmap(ZpSize{30, 30}, false);
    // Half the side is (9 - 0) / 2 = 4 in whole numbers, so radius 50 must draw the same as 4.
    bitmap.FillRoundRectangleT(0, 0, 9, 9, 50, ZpRecordingOperator(a));
    bitmap.FillRoundRectangleT(0, 0, 9, 9, 4, ZpRecordingOperator(b));
    EXPECT_EQ(a, b);
    // The logs gather coverages across calls, so they are emptied before the next shape.
    a.clear();
    b.clear();
    // The smaller side decides: (6 - 0) / 2 = 3, although the width would allow 5.
    bitmap.RoundRectangleT(0, 0, 10, 6, 9, ZpRecordingOperator(a));
    bitmap.RoundRectangleT(0, 0, 10, 6, 3, ZpRecordingOperator(b));
    EXPECT_EQ(a, b);
}

TEST(ZpRasterRoundRect, OutlineCorners)
{
    ZpBitmap bitmap(ZpSize{30, 30}, false);
    // r = 1: the box's corners at coverage 0, the rest of the frame 255, each pixel once.
    ZpCoverageLog log;
    bitmap.RoundRectangleT(2, 3, 8, 9, 1, ZpRecordingOperator(log));
    // The box is 7 by 7 pixels with both edges included, so its frame has 4 * 7 - 4 = 24 pixels.
    EXPECT_EQ(log.size(), 24u);
    for (const auto& [pos, list] : log)
    {
        ASSERT_EQ(list.size(), 1u);
        bool corner = (pos.first == 2 || pos.first == 8) && (pos.second == 3 || pos.second == 9);
        EXPECT_EQ(list[0], corner ? 0u : 255u) << pos.first << "," << pos.second;
    }
    // r = 2 around the bottom-right corner centre (xR, yB) = (6, 7) of the box 0..8 x 0..9.
    log.clear();
    bitmap.RoundRectangleT(0, 0, 8, 9, 2, ZpRecordingOperator(log));
    for (const auto& entry : log)
        ASSERT_EQ(entry.second.size(), 1u);
    // These are the values of the radius 2 ring seen from (6, 7): (7, 9) is offset (1, 2), (7, 8)
    // is offset (1, 1), and (8, 9) is the corner (2, 2) that stays untouched.
    EXPECT_EQ(log.at({7, 9})[0], 186u);
    EXPECT_EQ(log.at({8, 8})[0], 186u);
    EXPECT_EQ(log.at({7, 8})[0], 69u);
    EXPECT_EQ(log.at({6, 9})[0], 255u);
    EXPECT_EQ(log.at({8, 7})[0], 255u);
    EXPECT_EQ(log.count({8, 9}), 0u);
    // r = 5: column offset 3 meets the arc exactly.
    log.clear();
    bitmap.RoundRectangleT(0, 0, 20, 20, 5, ZpRecordingOperator(log));
    // The corner centre is (15, 15) and sqrt(25 - 9) = 4, so the pixel 4 below it is full and the
    // one 5 below is visited with coverage 0.
    EXPECT_EQ(log.at({15 + 3, 15 + 5})[0], 0u);
    EXPECT_EQ(log.at({15 + 3, 15 + 4})[0], 255u);
}

TEST(ZpRasterRoundRect, FilledCorners)
{
    ZpBitmap bitmap(ZpSize{40, 40}, false);
    ZpCoverageLog log;
    bitmap.FillRoundRectangleT(1, 1, 6, 5, 1, ZpRecordingOperator(log));
    // The box is 6 by 5 pixels, and even its corners are touched, at the 149 of the radius 1 disc.
    EXPECT_EQ(log.size(), 30u);
    for (const auto& [pos, list] : log)
    {
        ASSERT_EQ(list.size(), 1u);
        bool corner = (pos.first == 1 || pos.first == 6) && (pos.second == 1 || pos.second == 5);
        EXPECT_EQ(list[0], corner ? 149u : 255u);
    }
    log.clear();
    bitmap.FillRoundRectangleT(0, 0, 20, 20, 5, ZpRecordingOperator(log));
    // The corner centre is (5, 5). In row 0, x = 2, 3 and 4 lie at distances 5.83, 5.39 and 5.10,
    // and trunc((6 - distance) * 255) gives 43, 156 and 229.
    const std::vector<uint32_t> top = {43, 156, 229, 255};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(log.at({2 + i, 0})[0], top[size_t(i)]);
        // The box is symmetric about x = 10, so 18 - i mirrors 2 + i.
        EXPECT_EQ(log.at({18 - i, 0})[0], top[size_t(i)]);
    }
    for (int x = 5; x <= 15; ++x)
        EXPECT_EQ(log.at({x, 0})[0], 255u);
    // Offset (-4, -5) is 6.40 from the centre, more than a pixel beyond the radius.
    EXPECT_EQ(log.count({1, 0}), 0u);
    // Rows dy = -4 .. -1 (rows 1 .. 4): outermost pixel columns and their coverages.
    EXPECT_EQ(log.at({1, 1})[0], 87u);
    // Column 0 repeats the top row with x and y exchanged, hence the same 43, 156 and 229.
    EXPECT_EQ(log.at({0, 2})[0], 43u);
    EXPECT_EQ(log.at({0, 3})[0], 156u);
    EXPECT_EQ(log.at({0, 4})[0], 229u);
    // Row 15 holds the lower corner centres, where the shape has its full width.
    for (int x = 0; x <= 20; ++x)
        EXPECT_EQ(log.at({x, 15})[0], 255u);
    for (const auto& entry : log)
        ASSERT_EQ(entry.second.size(), 1u);
}

TEST(ZpRasterRoundRect, NarrowZeroAndInvertedRectangles)
{
    ZpBitmap bitmap(ZpSize{30, 30}, false);
    struct Case
    {
        ZpRect r;
        int radius;
    };
    // Sides one or two pixels wide have a half of 0 / 2 or 1 / 2, both 0 in whole numbers, so any
    // radius falls back to a plain rectangle, as a zero or negative one does.
    const Case plain[] = {{{3, 3, 10, 3}, 4}, {{3, 3, 10, 4}, 4},  {{3, 3, 3, 10}, 2},
                          {{3, 3, 4, 10}, 6}, {{3, 3, 10, 10}, 0}, {{3, 3, 10, 10}, -5}};
    for (const Case& c : plain)
    {
        ZpCoverageLog outline, frame, fill, box;
        bitmap.RoundRectangleT(c.r.left, c.r.top, c.r.right, c.r.bottom, c.radius, ZpRecordingOperator(outline));
        bitmap.RectangleT(c.r, ZpRecordingOperator(frame));
        EXPECT_EQ(outline, frame);
        bitmap.FillRoundRectangleT(c.r.left, c.r.top, c.r.right, c.r.bottom, c.radius, ZpRecordingOperator(fill));
        bitmap.FillRectangleT(c.r.left, c.r.top, c.r.right, c.r.bottom, ZpRecordingOperator(box));
        EXPECT_EQ(fill, box);
        // Both edges count as part of the rectangle: 3 to 10 is 8 pixels wide.
        EXPECT_EQ(int64_t(fill.size()), c.r.GetWidth() * c.r.GetHeight());
        // When the top and bottom edges share a row, or the sides a column, the pixels must still
        // be painted once, or a blending operator would act on them twice.
        for (const auto& entry : outline)
            EXPECT_EQ(entry.second.size(), 1u);
    }
    ZpCoverageLog none;
    // The first rectangle has left beyond right, the second top beyond bottom; neither may draw.
    bitmap.RoundRectangleT(10, 3, 3, 10, 2, ZpRecordingOperator(none));
    bitmap.FillRoundRectangleT(3, 10, 10, 3, 2, ZpRecordingOperator(none));
    EXPECT_TRUE(none.empty());
}

TEST(ZpRasterShapes, NothingOutsideTheClipUnderAnyOperation)
{
    // The operation arrives as the type of k, which makes it a constant that can be a template
    // argument; the dispatcher turns the runtime number into that type.
    auto draw = [](auto k) {
        constexpr ZpColorOp op = decltype(k)::value;
        const ZpSolidOperator<op> paint(ZpColor(200, 100, 50, 180));
        ZpCanaryBitmap b(40, 30);
        // Alpha is 0 in the background and 180 in the paint, so each operation meets a transparent
        // destination and a translucent source.
        b.FillInside(ZpColor(10, 20, 30, 0));
        // The inside covers x 3 to 42 and y 3 to 32. The first four shapes run over its edges, the
        // fifth is two columns wide and passes the bottom, and the last is a single pixel.
        b.CircleT(ZpPoint{3, 3}, 12, paint);
        b.FillCircleT(ZpPoint{40, 30}, 9, paint);
        b.RoundRectangleT(-5, 10, 50, 40, 7, paint);
        b.FillRoundRectangleT(20, -4, 48, 12, 6, paint);
        b.FillRoundRectangleT(3, 3, 4, 40, 6, paint);
        b.RoundRectangleT(5, 5, 5, 5, 3, paint);
        EXPECT_TRUE(b.BorderIntact()) << ZpGetColorOpIdentifier(op);
    };
    // The bound is written out, so an operation numbered above 16 is covered only once it is
    // raised.
    for (int v = 1; v <= 16; ++v)
        ZpDispatchColorOp(ZpColorOp(v), draw);
}
