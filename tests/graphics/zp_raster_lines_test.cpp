// Integer and precise lines, segment clipping, polygon fill and alpha masks.
#include "tests/graphics/zp_raster_test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace {

// Paint order of a line: (x, y, coverage) per application.
struct Paint
{
    int x, y;
    uint32_t coverage;
    bool operator==(const Paint&) const = default;
};

class OrderOperator
{
public:
    explicit OrderOperator(std::vector<Paint>& out)
        : mOut(&out)
    {
    }
    void Apply(ZpColor&, int32_t x, int32_t y, uint32_t k) const { mOut->push_back(Paint{x, y, k}); }
    void ApplySpan(ZpColor*, int32_t x, int32_t y, int32_t n) const
    {
        for (int32_t i = 0; i < n; ++i)
            mOut->push_back(Paint{x + i, y, 255});
    }

private:
    std::vector<Paint>* mOut;
};

std::vector<Paint> line(int x0, int y0, int x1, int y1, ZpRect clip = ZpRect(0, 0, 49, 49))
{
    std::vector<Paint> out;
    ZpBitmap b(ZpSize{50, 50}, false);
    b.SetClipRect(clip);
    b.LineT(x0, y0, x1, y1, OrderOperator(out));
    return out;
}

std::vector<Paint> precise(double x0, double y0, double x1, double y1, ZpRect clip = ZpRect(0, 0, 49, 49))
{
    std::vector<Paint> out;
    ZpBitmap b(ZpSize{50, 50}, false);
    b.SetClipRect(clip);
    b.LineToPreciseT(x0, y0, x1, y1, OrderOperator(out));
    return out;
}

ZpCoverageLog polygon(std::vector<ZpPoint> points, int size = 20, ZpRect clip = ZpRect(0, 0, 19, 19))
{
    ZpCoverageLog log;
    ZpBitmap b(ZpSize{size, size}, false);
    b.SetClipRect(clip);
    b.FillPolygonT(points.data(), int32_t(points.size()), ZpRecordingOperator(log));
    for (const auto& entry : log)
        EXPECT_EQ(entry.second.size(), 1u) << "pixel painted twice";
    return log;
}

std::vector<int> rowPixels(const ZpCoverageLog& log, int y)
{
    std::vector<int> xs;
    for (const auto& entry : log)
        if (entry.first.second == y)
            xs.push_back(entry.first.first);
    return xs;
}

} // namespace

TEST(ZpRasterLine, IntegerWalkSplitsTheStep)
{
    EXPECT_EQ(line(0, 0, 4, 2),
              (std::vector<Paint>{
                  {0, 0, 255}, {1, 1, 127}, {1, 0, 128}, {2, 1, 255}, {3, 2, 127}, {3, 1, 128}, {4, 2, 255}}));
    EXPECT_EQ(line(0, 0, 3, 1),
              (std::vector<Paint>{{0, 0, 255}, {1, 0, 170}, {1, 1, 85}, {2, 1, 170}, {2, 0, 85}, {3, 1, 255}}));
    EXPECT_EQ(line(4, 2, 0, 0), line(0, 0, 4, 2));
    EXPECT_EQ(line(7, 7, 7, 7), (std::vector<Paint>{{7, 7, 255}}));
    for (const Paint& p : line(3, 3, 9, 9))
        EXPECT_EQ(p.coverage, 255u);
    for (const Paint& p : line(3, 20, 3, 2))
        EXPECT_EQ(p.coverage, 255u);
    // A one-column clip still takes integer lines.
    EXPECT_FALSE(line(0, 5, 40, 9, ZpRect(10, 0, 10, 49)).empty());
}

TEST(ZpRasterLine, IntegerClippingWithFarEndpoints)
{
    // Products of far coordinates would overflow 32 bits.
    const auto far = line(-2000000000, -1999999990, 2000000000, 2000000010, ZpRect(0, 0, 49, 49));
    ASSERT_FALSE(far.empty());
    for (const Paint& p : far)
        EXPECT_NEAR(p.y, p.x + 10, 1);
    EXPECT_TRUE(line(-5, -5, -1, 40).empty());
    ZpCanaryBitmap b(30, 20);
    const ZpSolidOperator<ZpColorOp::Copy> copy(ZpColor(1, 2, 3, 4));
    b.LineT(-100, 5, 100, 17, copy);
    b.LineT(15, -100, 16, 100, copy);
    b.LineT(2147483647, -2147483647, -2147483647, 2147483647, copy);
    EXPECT_TRUE(b.BorderIntact());
}

TEST(ZpRasterLine, PenAndPolyLine)
{
    std::vector<Paint> out;
    ZpBitmap b(ZpSize{20, 20}, false);
    const ZpPoint points[] = {{1, 1}, {5, 1}, {5, 1}, {5, 6}};
    b.PolyLineT(points, 4, OrderOperator(out));
    EXPECT_EQ(b.GetPen(), (ZpPoint{5, 6}));
    int atVertex = 0;
    for (const Paint& p : out)
        atVertex += (p.x == 5 && p.y == 1) ? 1 : 0;
    EXPECT_EQ(atVertex, 2);
    out.clear();
    b.LineToT(ZpPoint{5, 6}, OrderOperator(out));
    EXPECT_TRUE(out.empty());
}

TEST(ZpRasterLine, CheckerLineAlternates)
{
    ZpBitmap b(ZpSize{10, 3}, false);
    b.Fill(ZpColor(0, 0, 0, 255));
    b.LineT(0, 1, 9, 1, ZpCheckerOperator(ZpColor(255, 255, 255, 255), ZpColor(0, 0, 255, 255)));
    EXPECT_EQ(b.GetPixel(1, 1), ZpColor(254, 254, 254, 255));
    EXPECT_EQ(b.GetPixel(2, 1), ZpColor(0, 0, 254, 255));
}

TEST(ZpRasterPreciseLine, WalkAndSplat)
{
    std::vector<Paint> horizontal = precise(2, 5, 6, 5);
    EXPECT_EQ(horizontal, (std::vector<Paint>{{2, 5, 255}, {3, 5, 255}, {4, 5, 255}, {5, 5, 255}, {6, 5, 255}}));
    std::vector<Paint> half = precise(2, 5.5, 6, 5.5);
    ASSERT_EQ(half.size(), 10u);
    for (size_t i = 0; i < half.size(); i += 2)
    {
        EXPECT_EQ(half[i], (Paint{int(2 + i / 2), 6, 127}));
        EXPECT_EQ(half[i + 1], (Paint{int(2 + i / 2), 5, 128}));
    }
    // Length 2.5: points at 0, 1 and 2, never the end point.
    std::vector<Paint> partial = precise(2, 7, 4.5, 7);
    EXPECT_EQ(partial.size(), 3u);
    EXPECT_EQ(partial.back(), (Paint{4, 7, 255}));
    EXPECT_EQ(precise(2.5, 3, 2.5, 3), (std::vector<Paint>{{3, 3, 127}, {2, 3, 128}}));
    EXPECT_EQ(precise(2, 3, 2, 3), (std::vector<Paint>{{2, 3, 255}}));
    // A vertical line gives the same pixels whichever end comes first.
    EXPECT_EQ(precise(7, 30, 7, 2), precise(7, 2, 7, 30));
    std::vector<Paint> rising = precise(10, 30, 10.001, 2);
    EXPECT_EQ(rising.front().y, 2);
    // A one-column clip takes no precise line; far or non-finite points draw nothing harmful.
    EXPECT_TRUE(precise(0, 5, 40, 9, ZpRect(10, 0, 10, 49)).empty());
    EXPECT_TRUE(precise(NAN, 5, 40, 9).empty());
    EXPECT_TRUE(precise(INFINITY, 5, 40, 9).empty());
    ZpCanaryBitmap b(30, 20);
    b.LineToPreciseT(-1e300, 3.25, 1e300, 12.75, ZpSolidOperator<ZpColorOp::AddAndOverflow>(ZpColor(1, 2, 3, 4)));
    b.LineToPreciseT(-5.5, -7.25, 40.125, 30.5, ZpSolidOperator<ZpColorOp::Alphablend>(ZpColor(1, 2, 3, 4)));
    EXPECT_TRUE(b.BorderIntact());
}

TEST(ZpRasterPreciseLine, SegmentClipping)
{
    const ZpRectD rect{0, 0, 10, 10};
    ZpPointF p{-5, 5}, q{15, 5};
    ASSERT_TRUE(ZpClipSegment(rect, p, q));
    EXPECT_DOUBLE_EQ(p.x, 0);
    EXPECT_DOUBLE_EQ(q.x, 10);
    p = {12, 0};
    q = {-2, 14};
    ASSERT_TRUE(ZpClipSegment(rect, p, q));
    EXPECT_LE(p.x, q.x);
    p = {-5, -5};
    q = {-1, 20};
    EXPECT_FALSE(ZpClipSegment(rect, p, q));
    p = {1, 1};
    q = {2, 2};
    EXPECT_FALSE(ZpClipSegment(ZpRectD{3, 0, 3, 10}, p, q));
    // Touching a corner: the end points coincide and one point is visited.
    EXPECT_EQ(precise(-1, 1, 1, -1, ZpRect(0, 0, 49, 49)).size(), 1u);
}

TEST(ZpRasterPreciseLine, HugeFiniteEndPointsClipToTheLineInside)
{
    // End points whose differences or products pass the largest double. Lines along an axis come
    // out as the same line between near points; every clipped end point is finite and inside.
    const double big = 1.7976931348623157e308;
    struct Case
    {
        double x0, y0, x1, y1;
        double nx0, ny0, nx1, ny1; // the same line inside the clip
    };
    const Case axes[] = {
        {-big, 7, big, 7, 0, 7, 49, 7},
        {big, 7.5, -big, 7.5, 0, 7.5, 49, 7.5},
        {9, -big, 9, big, 9, 0, 9, 49},
        {-big, 3, 1e300, 3, 0, 3, 49, 3},
    };
    for (const Case& c : axes)
        EXPECT_EQ(precise(c.x0, c.y0, c.x1, c.y1), precise(c.nx0, c.ny0, c.nx1, c.ny1)) << c.x0 << "," << c.y0;
    struct Clip
    {
        ZpRectD rect;
        ZpPointF p, q;
        ZpPointF cp, cq; // the clipped ends
    };
    const Clip clips[] = {
        {{0, 0, 10, 10}, {-big, 0}, {big, 10}, {0, 5}, {10, 5}},
        {{0, 0, 10, 10}, {5, 5}, {big, big}, {5, 5}, {10, 10}},
        {{-5, -5, 5, 5}, {big, -big}, {-big, big}, {-5, 5}, {5, -5}},
        {{0, 0, 10, 10}, {0, 2}, {big, 2 + big / 4}, {0, 2}, {10, 4.5}},
    };
    for (const Clip& c : clips)
    {
        ZpPointF p = c.p, q = c.q;
        ASSERT_TRUE(ZpClipSegment(c.rect, p, q)) << c.q.x;
        EXPECT_NEAR(p.x, c.cp.x, 1e-5);
        EXPECT_NEAR(p.y, c.cp.y, 1e-5);
        EXPECT_NEAR(q.x, c.cq.x, 1e-5);
        EXPECT_NEAR(q.y, c.cq.y, 1e-5);
    }
    // Cut at the top, this nearly vertical segment ended a rounding step left of its start; the
    // walk then ran leftwards without end. It touches the clip in one point.
    EXPECT_EQ(precise(0, 0, 2.7513652036870776e-135, -1545266944.0039062), (std::vector<Paint>{{0, 0, 255}}));
    // Lines that pass the bitmap draw nothing, far or not.
    EXPECT_TRUE(precise(-big, -big, big, -big / 2).empty());
    EXPECT_TRUE(precise(-big, 60, big, 60).empty());
    ZpCanaryBitmap b(30, 20);
    for (double far : {big, 1e300, 1e200, 0x1p64, 3e9})
    {
        b.LineToPreciseT(-far, -far, far, far, ZpSolidOperator<ZpColorOp::Add>(ZpColor(1, 1, 1, 0)));
        b.LineToPreciseT(-far, far / 3, far, -far / 7, ZpSolidOperator<ZpColorOp::Add>(ZpColor(1, 1, 1, 0)));
    }
    EXPECT_TRUE(b.BorderIntact());
}

TEST(ZpRasterPen, PrecisePenMovesUnlessTheSamePoint)
{
    std::vector<Paint> out;
    ZpBitmap b(ZpSize{20, 20}, false);
    b.GetPrecisePen() = ZpPointF{1, 1};
    b.LineToPreciseT(ZpPointF{1, 1}, OrderOperator(out));
    EXPECT_TRUE(out.empty());
    b.LineToPreciseT(ZpPointF{4, 1}, OrderOperator(out));
    EXPECT_EQ(out.size(), 4u);
    EXPECT_EQ(b.GetPrecisePen().x, 4);
}

TEST(ZpRasterPolygon, RectangleAndConcaveShapes)
{
    const ZpCoverageLog box = polygon({{0, 0}, {10, 0}, {10, 5}, {0, 5}});
    EXPECT_EQ(box.size(), 66u);
    EXPECT_EQ(polygon({{10, 0}, {10, 5}, {0, 5}, {0, 0}}), box);
    EXPECT_EQ(polygon({{0, 0}, {0, 5}, {10, 5}, {10, 0}}), box);
    EXPECT_TRUE(polygon({{0, 3}, {10, 3}, {5, 3}}).empty());
    EXPECT_TRUE(polygon({}).empty());
    // Two points: one pixel per row.
    const ZpCoverageLog two = polygon({{0, 0}, {9, 3}});
    EXPECT_EQ(two.size(), 4u);
    // Edge x truncates: (0,0)-(3,4) lies at 0, 0, 1, 2, 3.
    const ZpCoverageLog wedge = polygon({{0, 0}, {3, 4}, {0, 4}});
    EXPECT_EQ(rowPixels(wedge, 2), (std::vector<int>{0, 1}));
    EXPECT_EQ(rowPixels(wedge, 3), (std::vector<int>{0, 1, 2}));
    const ZpCoverageLog concave = polygon({{0, 0}, {4, 4}, {8, 0}, {8, 8}, {0, 8}});
    EXPECT_EQ(rowPixels(concave, 2), (std::vector<int>{0, 1, 2, 6, 7, 8}));
    EXPECT_EQ(rowPixels(concave, 4), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(ZpRasterPolygon, StartsAtTheClipTop)
{
    // A vertex two billion rows above: drawing starts at the clip top at once.
    const auto start = std::chrono::steady_clock::now();
    ZpCanaryBitmap b(30, 20);
    const ZpPoint far[] = {{15, -2000000000}, {2000000000, 2000000000}, {-2000000000, 2000000000}};
    b.FillPolygonT(far, 3, ZpSolidOperator<ZpColorOp::Add>(ZpColor(1, 1, 1, 255)));
    EXPECT_TRUE(b.BorderIntact());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // Jumping the rows gives the pixels that walking them gives: the same concave shape, once far
    // above the clip top (jumped) and once shifted onto the bitmap (walked from its top).
    std::vector<ZpPoint> shape = {{5, -9000}, {40, 30}, {22, 12}, {22, 30}, {3, 30}, {12, 12}};
    ZpCoverageLog jumped;
    ZpBitmap small(ZpSize{50, 40}, false);
    small.FillPolygonT(shape.data(), int32_t(shape.size()), ZpRecordingOperator(jumped));
    for (ZpPoint& p : shape)
        p.y += 9000;
    ZpCoverageLog walked;
    ZpBitmap tall(ZpSize{50, 9040}, false);
    tall.FillPolygonT(shape.data(), int32_t(shape.size()), ZpRecordingOperator(walked));
    ZpCoverageLog visible;
    for (const auto& [pos, list] : walked)
        if (pos.second >= 9000)
            visible[{pos.first, pos.second - 9000}] = list;
    EXPECT_EQ(jumped, visible);
}

TEST(ZpRasterPolygon, EdgesSpanningTheWholeIntegerRange)
{
    // The diagonal from (-2^31, -2^31) to (2^31 - 1, 2^31 - 1) lies at x = y on every row; its x
    // and y extents are 2^32 - 1 (beyond 32 bits) and their product beyond 64 bits.
    constexpr int32_t lo = INT32_MIN, hi = INT32_MAX;
    const ZpCoverageLog below = polygon({{lo, lo}, {hi, hi}, {lo, hi}}, 16, ZpRect(0, 0, 15, 15));
    const ZpCoverageLog above = polygon({{lo, lo}, {hi, hi}, {hi, lo}}, 16, ZpRect(0, 0, 15, 15));
    for (int y = 0; y < 16; ++y)
    {
        std::vector<int> left, right;
        for (int x = 0; x < 16; ++x)
            (x <= y ? left : right).push_back(x);
        right.insert(right.begin(), y);
        EXPECT_EQ(rowPixels(below, y), left) << y;
        EXPECT_EQ(rowPixels(above, y), right) << y;
    }
    // The shape the fuzz target found: an edge 2^31 - 1 + 99 wide, walked from just above the clip.
    ZpCanaryBitmap b(30, 20);
    const ZpPoint found[] = {{-99, 0}, {hi - 9, 40}, {-99, 40}};
    b.FillPolygonT(found, 3, ZpSolidOperator<ZpColorOp::Copy>(ZpColor(9, 9, 9, 255)));
    EXPECT_TRUE(b.BorderIntact());
    // Row y ends at -99 + trunc((2^31 + 89) * y / 40), far right of the clip from row 1 on: every
    // row of the clip (rows 3 to 22) is painted in full.
    for (int y = 3; y <= 22; ++y)
        for (int x = 3; x <= 32; ++x)
            ASSERT_EQ(b.GetPixel(x, y), ZpColor(9, 9, 9, 255)) << x << "," << y;
}

TEST(ZpRasterMask, PaintsThroughTilesAndRuns)
{
    ZpAlphaMask mask;
    mask.Create(40, 20);
    mask.SetValue(3, 5, 200);
    mask.SetValue(20, 17, 9);
    mask.SetValue(21, 17, 255);
    mask.SetValue(35, 3, 0);
    EXPECT_NE(mask.GetTiles()[0].data, nullptr);
    EXPECT_EQ(mask.GetTiles()[2].data, nullptr);
    ZpCanaryBitmap b(40, 20);
    b.FillInside(ZpColor(100, 100, 100, 255));
    const ZpSolidOperator<ZpColorOp::Alphablend> blend(ZpColor(0, 0, 0, 255));
    // Without runs every pixel is visited: coverage 0 lowers channels by one.
    b.DrawAlphaMaskT(3, 3, 42, 22, mask, 0, 0, blend, false);
    EXPECT_EQ(b.GetPixel(10, 10), ZpColor(99, 99, 99, 255));
    EXPECT_EQ(b.GetPixel(6, 8), ZpColor(100 * 55 >> 8, 100 * 55 >> 8, 100 * 55 >> 8, 255));
    EXPECT_TRUE(b.BorderIntact());
    // With runs only the run pixels change.
    mask.BuildRuns();
    EXPECT_EQ(mask.GetRuns().size(), 2u);
    b.FillInside(ZpColor(100, 100, 100, 255));
    b.DrawAlphaMaskT(3, 3, 42, 22, mask, 0, 0, blend, false);
    EXPECT_EQ(b.GetPixel(10, 10), ZpColor(100, 100, 100, 255));
    EXPECT_EQ(b.GetPixel(24, 20), ZpColor(0, 0, 0, 255));
    EXPECT_TRUE(b.BorderIntact());
    // Negative mask origin moves the rectangle; inverted ignores runs.
    b.FillInside(ZpColor(100, 100, 100, 255));
    b.DrawAlphaMaskT(3, 3, 42, 22, mask, -3, 0, ZpSolidOperator<ZpColorOp::Copy>(ZpColor(1, 2, 3, 255)), true);
    EXPECT_EQ(b.GetPixel(5, 3), ZpColor(100, 100, 100, 255));
    EXPECT_EQ(b.GetPixel(6, 3), ZpColor(1, 2, 3, 255));
    EXPECT_EQ(b.GetPixel(6 + 3, 3 + 5), ZpColor(1, 2, 3, 55));
    EXPECT_TRUE(b.BorderIntact());
    ZpAlphaMask single;
    single.Create(8, 8);
    single.SetValue(3, 5, 1);
    single.BuildRuns();
    ASSERT_EQ(single.GetRuns().size(), 1u);
    EXPECT_EQ(single.GetRuns()[0].row, 5);
    EXPECT_EQ(single.GetRuns()[0].first, 3);
    EXPECT_EQ(single.GetRuns()[0].last, 3);
}
