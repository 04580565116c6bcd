#include "gui/graphs/models/zp_envelope_computer.h"

#include "core/zp_exception.h"
#include "gui/graphs/models/zp_envelope.h"
#include "platform/ipp/zp_ipp_core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

bool Near(double a, double b, double tolerance)
{
    const double scale = std::fmax(1.0, std::fmax(std::abs(a), std::abs(b)));
    return std::abs(a - b) <= tolerance * scale;
}

// Runs a test body once with the plain segments and once with the SSE2 ones (when available).
void ForBothPaths(const std::function<void(bool)>& body)
{
    ZpEnvelopeSegmentsSelect(false);
    body(false);
    if (ZpIppCpuHasSSE2())
    {
        ZpEnvelopeSegmentsSelect(true);
        body(true);
    }
    ZpEnvelopeSegmentsSelect(true);
}

// A two-point envelope over x0..x1 from y0 to y1 with the first point's type and curvatures.
ZpEnvelope Segment(int32_t type, double c, double cx = 0.0, double x0 = 0.2, double y0 = -0.5, double x1 = 0.8,
                   double y1 = 0.7)
{
    ZpEnvelope e(0.0, 1.0, -1.0, 1.0);
    ZpEnvelopePoint& a = e.AddPoint(x0, y0);
    a.Type = type;
    a.c = c;
    a.cx = cx;
    e.AddPoint(x1, y1);
    return e;
}

// y of the quadratic Bezier from (x0, y0) over (px, py) to (x1, y1) at x, by bisection on x(t).
double BezierAt(double x0, double y0, double px, double py, double x1, double y1, double x)
{
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 200; ++i)
    {
        const double t = 0.5 * (lo + hi);
        const double xt = (1 - t) * (1 - t) * x0 + 2 * t * (1 - t) * px + t * t * x1;
        (xt < x ? lo : hi) = t;
    }
    const double t = 0.5 * (lo + hi);
    return (1 - t) * (1 - t) * y0 + 2 * t * (1 - t) * py + t * t * y1;
}

double Hermite(double xa, double ya, double sa, double xb, double yb, double sb, double x)
{
    const double d = xb - xa, t = (x - xa) / d;
    const double h00 = 2 * t * t * t - 3 * t * t + 1, h10 = t * t * t - 2 * t * t + t;
    const double h01 = -2 * t * t * t + 3 * t * t, h11 = t * t * t - t * t;
    return h00 * ya + h10 * d * sa + h01 * yb + h11 * d * sb;
}

// Values at many positions, through GetValue and through both fills. The fills accumulate their
// positions themselves, so they are not compared where the curve jumps or is infinitely steep
// (within 1e-9 of the positions that steep() names).
void ExpectCurve(
    ZpEnvelope& e, const std::function<double(double)>& expected, double tolerance, const char* what,
    const std::function<bool(double)>& steep = [](double) { return false; })
{
    ForBothPaths([&](bool sse) {
        ZpEnvelopeComputer computer(e);
        const int n = 1000;
        const double dx = 1.0 / n;
        std::vector<double> d(static_cast<size_t>(n));
        std::vector<float> f(static_cast<size_t>(n));
        ZpEnvelopeComputer fills(e);
        fills.FillDouble(d.data(), 0.0, dx, n);
        ZpEnvelopeComputer floats(e);
        floats.FillFloat(f.data(), 0.0, dx, n);
        double x = 0.0;
        for (int i = 0; i < n; ++i, x += dx)
        {
            const double want = expected(x);
            ASSERT_TRUE(Near(computer.GetValue(x), want, tolerance))
                << what << " sse " << sse << " x " << x << " got " << computer.GetValue(x) << " want " << want;
            if (steep(x))
                continue;
            ASSERT_TRUE(Near(d[static_cast<size_t>(i)], want, tolerance)) << what << " fill sse " << sse << " x " << x;
            ASSERT_TRUE(Near(static_cast<double>(f[static_cast<size_t>(i)]), want, std::fmax(tolerance, 3e-7)))
                << what << " float fill sse " << sse << " x " << x;
        }
    });
}

TEST(ZpEnvelopeComputer, CurvedSegmentsFollowTheirClosedForms)
{
    const double x0 = 0.2, y0 = -0.5, x1 = 0.8, y1 = 0.7, dy = y1 - y0;
    auto inside = [&](double x, const std::function<double(double)>& f) {
        if (x < x0)
            return y0;
        if (x >= x1)
            return y1;
        return f((x - x0) / (x1 - x0));
    };
    for (double c : {-1.0, -0.4, 0.3, 1.0})
    {
        ZpEnvelope q = Segment(kZpEnvelopeMode1, c);
        ExpectCurve(
            q, [&](double x) { return inside(x, [&](double t) { return y0 + dy * ((1 - c) * t + c * t * t); }); },
            1e-12, "quadratic");
        ZpEnvelope f = Segment(kZpEnvelopeMode2, c);
        ExpectCurve(
            f,
            [&](double x) {
                return inside(x, [&](double t) {
                    const double u =
                        c > 0 ? c * std::pow(t, 4) + (1 - c) * t : c * std::pow(1 - t, 4) + (1 + c) * t - c;
                    return y0 + dy * u;
                });
            },
            1e-12, "fourth order");
        ZpEnvelope x = Segment(kZpEnvelopeMode3, c);
        const double e = std::exp(3 * c);
        ExpectCurve(
            x,
            [&](double p) {
                return inside(
                    p, [&](double t) { return y0 + dy * (1 - std::pow(std::fmax(0.0, 1 - std::pow(t, e)), 1 / e)); });
            },
            1e-12, "exponential", [&](double p) { return std::abs(p - x0) < 1e-9; });
        for (double cx : {-0.6, 0.0, 0.8})
        {
            ZpEnvelope b = Segment(kZpEnvelopeFree1, c, cx);
            const double px = x0 + (x1 - x0) * (cx + 1) / 2, py = y0 + dy * (c + 1) / 2;
            ExpectCurve(
                b, [&](double p) { return inside(p, [&](double) { return BezierAt(x0, y0, px, py, x1, y1, p); }); },
                1e-9, "bezier");
        }
    }
    // Curvature 0 gives straight lines (linear segments) for every curved type.
    for (int32_t type : {0, 1, 2, 3})
    {
        ZpEnvelope s = Segment(type, 0.0);
        ExpectCurve(
            s, [&](double p) { return inside(p, [&](double t) { return y0 + dy * t; }); }, 1e-12, "straight");
    }
}

TEST(ZpEnvelopeComputer, StairsAndPulses)
{
    // c = 0.3: 64 c^2 = 5.76, 6 stairs; c = 0.1: one stair, a plain constant.
    ZpEnvelope s = Segment(kZpEnvelopeStairs, 0.3, 0.0, 0.0, 0.0, 1.0, 1.0);
    ExpectCurve(
        s, [](double x) { return x >= 1.0 ? 1.0 : std::trunc(x * 6.0 + 1e-9) / 6.0; }, 1e-9, "stairs",
        [](double x) { return std::abs(x * 6.0 - std::round(x * 6.0)) < 1e-7; });
    ZpEnvelope one = Segment(kZpEnvelopeStairs, 0.1, 0.0, 0.0, 0.25, 1.0, 1.0);
    ExpectCurve(
        one, [](double x) { return x >= 1.0 ? 1.0 : 0.25; }, 1e-15, "one stair");
    // Pulses with c = 0.5 (16 pulses) from 0 to 1 start at level 1 and alternate every 1/32.
    ZpEnvelope p = Segment(kZpEnvelopePulses, 0.5, 0.0, 0.0, 0.0, 1.0, 1.0);
    ExpectCurve(
        p,
        [](double x) {
            if (x >= 1.0)
                return 1.0;
            return (static_cast<int>(std::floor(x * 32.0 + 1e-9)) & 1) == 0 ? 1.0 : 0.0;
        },
        1e-15, "pulses", [](double x) { return std::abs(x * 32.0 - std::round(x * 32.0)) < 1e-7; });
    // Curvature 0: one pulse, the start level for the first half.
    ZpEnvelope q = Segment(kZpEnvelopePulses, 0.0, 0.0, 0.0, 0.0, 1.0, 1.0);
    ZpEnvelopeComputer c(q);
    EXPECT_EQ(c.GetValue(0.25), 0.0);
    EXPECT_EQ(c.GetValue(0.75), 1.0);
}

TEST(ZpEnvelopeComputer, SmoothSegmentsTakeTheirNeighboursSlopes)
{
    // Linear, Smooth 1, linear: the cubic joins with the slopes of the straight neighbours.
    ZpEnvelope e(0.0, 1.0, 0.0, 1.0);
    e.AddPoint(0.0, 0.0);
    e.AddPoint(0.25, 0.5).Type = kZpEnvelopeSmooth1;
    ZpEnvelopePoint& p = e.AddPoint(0.75, 0.6);
    p.Type = kZpEnvelopeMode2;
    e.AddPoint(1.0, 1.0);
    ExpectCurve(
        e,
        [](double x) {
            if (x < 0.25)
                return 2.0 * x;
            if (x < 0.75)
                return Hermite(0.25, 0.5, 2.0, 0.75, 0.6, 1.6, x);
            return 0.6 + 1.6 * (x - 0.75);
        },
        1e-7, "smooth 1");

    // Smooth 2 at a rising middle point: slopes are the means of the neighbouring secants.
    ZpEnvelope s(0.0, 1.0, 0.0, 1.0);
    s.AddPoint(0.0, 0.0);
    s.AddPoint(0.4, 0.2).Type = kZpEnvelopeSmooth2;
    s.AddPoint(0.6, 0.8);
    s.AddPoint(1.0, 1.0);
    const double secant = 0.6 / 0.2;
    const double s0 = (0.2 / 0.4 + secant) / 2, s1 = (0.2 / 0.4 + secant) / 2;
    ExpectCurve(
        s,
        [&](double x) {
            if (x < 0.4)
                return 0.5 * x;
            if (x < 0.6)
                return Hermite(0.4, 0.2, s0, 0.6, 0.8, s1, x);
            return 0.8 + 0.5 * (x - 0.6);
        },
        1e-9, "smooth 2");

    // At a peak the Smooth 2 slope is 0.
    ZpEnvelope peak(0.0, 1.0, 0.0, 1.0);
    peak.AddPoint(0.0, 0.0);
    peak.AddPoint(0.5, 1.0).Type = kZpEnvelopeSmooth2;
    peak.AddPoint(1.0, 0.0);
    ExpectCurve(
        peak, [](double x) { return x < 0.5 ? 2.0 * x : Hermite(0.5, 1.0, 0.0, 1.0, 0.0, 0.0, x); }, 1e-9,
        "smooth 2 peak");
}

TEST(ZpEnvelopeComputer, SmoothingJoinsTheSegmentsAroundAPoint)
{
    for (int32_t mode : {0, 1})
    {
        // A corner at (0.5, 1) between two lines; the smoothing area runs over half of each side.
        ZpEnvelope e(0.0, 1.0, 0.0, 1.0);
        e.AddPoint(0.0, 0.0).flags = 0;
        ZpEnvelopePoint& corner = e.AddPoint(0.5, 1.0);
        corner.SmoothX1 = 0.5;
        corner.SmoothingType = mode;
        e.AddPoint(1.0, 0.5).flags = 0;
        // Proportional: the area is symmetric, 0.25 on each side, so it runs from 0.375 to 0.625.
        const double xa = 0.375, xb = 0.625, ya = 0.75, yb = 0.875, sa = 2.0, sb = -1.0;
        ExpectCurve(
            e,
            [&](double x) {
                if (x < xa)
                    return 2.0 * x;
                if (x >= xb)
                    return 1.0 - (x - 0.5);
                if (mode == 1)
                    return Hermite(xa, ya, sa, xb, yb, sb, x);
                const double k = (ya - yb - sb * (xa - xb)) / (sb - sa); // the tangents meet at xa + k
                return BezierAt(xa, ya, xa + k, ya + sa * k, xb, yb, x);
            },
            mode == 1 ? 1e-7 : 1e-7, mode == 0 ? "smoothing mode 1" : "smoothing mode 2");
    }
}

// Magnitude of the terms that the item covering x sums (at least 1): the two evaluations sum the
// same terms in different orders, so their difference is bounded relative to this, not to the
// (possibly much smaller) value.
double TermScale(const ZpEnvelopeComputer& c, double x)
{
    int32_t i = 0;
    while (i + 1 < c.GetItemCount() && c.GetItem(i)->end <= x)
        ++i;
    const ZpEnvelopeComputer::Item* item = c.GetItem(i);
    const double ax = std::abs(x);
    double scale = 1.0;
    if (auto* q = dynamic_cast<const ZpEnvelopeComputer::ItemQuadratic*>(item))
        scale = std::abs(q->mK.a) * ax * ax + std::abs(q->mK.b) * ax + std::abs(q->mK.c);
    else if (auto* f = dynamic_cast<const ZpEnvelopeComputer::ItemFourthOrder*>(item))
        scale = std::abs(f->mK.e4) * std::pow(ax, 4) + std::abs(f->mK.e3) * std::pow(ax, 3) +
                std::abs(f->mK.e2) * ax * ax + std::abs(f->mK.e1) * ax + std::abs(f->mK.e0);
    else if (auto* k = dynamic_cast<const ZpEnvelopeComputer::ItemCubic*>(item))
        scale = std::abs(k->mK.a) * std::pow(ax, 3) + std::abs(k->mK.b) * ax * ax + std::abs(k->mK.c) * ax +
                std::abs(k->mK.d);
    else if (auto* ks = dynamic_cast<const ZpEnvelopeComputer::ItemCubicSSE*>(item))
        scale = std::abs(ks->mK.a) * std::pow(ax, 3) + std::abs(ks->mK.b) * ax * ax + std::abs(ks->mK.c) * ax +
                std::abs(ks->mK.d);
    else if (auto* b = dynamic_cast<const ZpEnvelopeComputer::ItemBezier*>(item))
    {
        const double t = std::abs(b->mK.GetParameter(x));
        scale = std::abs(b->mK.a) * t * t + std::abs(b->mK.b) * t + std::abs(b->mK.c) + std::abs(b->mK.radicand) +
                std::abs(b->mK.g * x);
    }
    return std::fmax(1.0, scale);
}

TEST(ZpEnvelopeComputer, PlainAndSSEFillsAgree)
{
    if (!ZpIppCpuHasSSE2())
        GTEST_SKIP() << "no SSE2";
    // Segments with the same coefficients agree within 1e-12. Smoothing segments and smooth types
    // next to segments with numeric slopes (Bezier, SSE cubic) take their slopes from difference
    // quotients (step 1e-10), which magnify the last-bit differences of the two evaluations about
    // 1e10 times in the slopes.
    for (bool smoothing : {false, true})
    {
        ZpEnvelope e(0.0, 1.0, -1.0, 1.0);
        const int32_t types[] = {0, 1, 2, 3, 1, 5, 6, 7, 1, 0, 3, 0, 4, 2};
        for (int32_t i = 0; i < 14; ++i)
        {
            ZpEnvelopePoint& p = e.AddPoint(i / 13.0, std::sin(1.3 * i));
            p.Type = types[i];
            p.c = 0.35 - 0.07 * i;
            p.cx = -0.2 + 0.05 * i;
            p.SmoothX1 = smoothing && i % 3 == 0 ? 0.4 : 0.0;
            p.SmoothingType = i % 2;
        }
        std::vector<double> plain(8192), sse(8192);
        std::vector<float> plainF(8192), sseF(8192);
        ZpEnvelopeSegmentsSelect(false);
        ZpEnvelopeComputer(e).FillDouble(plain.data(), 0.0, 1.0 / 8192, 8192);
        ZpEnvelopeComputer(e).FillFloat(plainF.data(), 0.0, 1.0 / 8192, 8192);
        ZpEnvelopeSegmentsSelect(true);
        ZpEnvelopeComputer(e).FillDouble(sse.data(), 0.0, 1.0 / 8192, 8192);
        ZpEnvelopeComputer(e).FillFloat(sseF.data(), 0.0, 1.0 / 8192, 8192);
        const double tolerance = smoothing ? 1e-5 : 1e-12;
        const ZpEnvelopeComputer layout(e);
        for (size_t i = 0; i < plain.size(); ++i)
        {
            const double scale = TermScale(layout, static_cast<double>(i) / 8192);
            ASSERT_LE(std::abs(plain[i] - sse[i]), tolerance * scale)
                << smoothing << " " << i << " " << plain[i] << " " << sse[i] << " scale " << scale;
            ASSERT_TRUE(
                Near(static_cast<double>(plainF[i]), static_cast<double>(sseF[i]), std::fmax(2.4e-7, tolerance)))
                << i;
        }
    }
}

TEST(ZpEnvelopeComputer, Edges)
{
    // No points: the middle of the Y range everywhere; one point: its level.
    ZpEnvelope none(0.0, 1.0, -1.0, 3.0);
    EXPECT_EQ(ZpEnvelopeComputer(none).GetValue(0.3), 1.0);
    none.AddPoint(0.5, 0.25);
    EXPECT_EQ(ZpEnvelopeComputer(none).GetValue(-1e300), 0.25);

    ZpEnvelope e(0.0, 1.0, 0.0, 1.0);
    e.AddPoint(0.2, 0.3);
    e.AddPoint(0.5, 0.5);
    e.AddPoint(0.5, 0.9); // same position: the curve jumps there
    e.AddPoint(0.8, 0.0);
    e.AddPoint(1.0, 0.0);
    ZpEnvelopeComputer c(e);
    EXPECT_EQ(c.GetValue(-1e300), 0.3);
    EXPECT_DOUBLE_EQ(c.GetValue(0.5), 0.9); // at a point's x: the segment that starts there
    EXPECT_EQ(c.GetValue(1e300), 0.0);
    c.Rewind(0.2);
    EXPECT_EQ(c.GetValue(0.2), 0.3);
    // The curve stays at 0 from the first of the final zero points on.
    EXPECT_EQ(c.GetZeroFrom(), 0.8);
    ZpEnvelopeComputer copy;
    copy = c;
    EXPECT_EQ(copy.GetItemCount(), c.GetItemCount());
    EXPECT_EQ(copy.GetValue(0.65), ZpEnvelope(e).GetValueAt(0.65));
    // Smoothing on that point moves the start to the end of its area.
    e[3].SmoothX1 = 1.0;
    e[3].SmoothX2 = 1.0;
    e[3].flags = 0;
    ZpEnvelopeComputer smoothed(e);
    EXPECT_DOUBLE_EQ(smoothed.GetZeroFrom(), 0.9);

    // A step that is not positive repeats the start value; nothing is read past the count.
    double out[3] = {-1, -1, -1};
    ZpEnvelopeComputer(e).FillDouble(out, 0.35, 0.0, 2);
    EXPECT_EQ(out[0], out[1]);
    EXPECT_EQ(out[2], -1);

    ZpEnvelope bad = Segment(9, 0.5);
    EXPECT_THROW(ZpEnvelopeComputer{bad}, ZpException);
    try
    {
        ZpEnvelopeComputer{bad};
    }
    catch (const ZpException& ex)
    {
        EXPECT_EQ(ex.GetMessage(), ZpString("Invalid control point type."));
    }
}

} // namespace
