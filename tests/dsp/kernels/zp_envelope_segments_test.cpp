/*
 * Checks the coefficient types of curve segments and the kernels that fill arrays from them. The
 * first tests fit one segment and compare single values with the formula the segment came from.
 * The fixture's test then runs the same fills through the plain and the SSE2 table and compares
 * the arrays. Which table is active is state shared between calls, so it is selected anew before
 * each fill.
 */
#include "dsp/kernels/zp_envelope_segments.h"

#include "platform/ipp/zp_ipp_core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// |a - b| within tolerance relative to the larger magnitude (at least 1).
bool Near(double a, double b, double tolerance)
{
    // The floor of 1 turns the tolerance into an absolute one for small values, so results near
    // zero can still pass. A NaN on either side makes the comparison false.
    const double scale = std::fmax(1.0, std::fmax(std::abs(a), std::abs(b)));
    return std::abs(a - b) <= tolerance * scale;
}

TEST(ZpEnvelopeSegments, HermiteFitPassesThroughBothPointsWithTheirSlopes)
{
    struct Case
    {
        double x0, y0, s0, x1, y1, s1;
    };
    // The last case drops by 1 over a width of 0.1 at x = 10. Written in powers of x, its cubic
    // term is 2000 x^3, about 2e6 there, and must cancel down to values between 0 and 1.
    const Case cases[] = {
        {0, 0, 1, 1, 1, 1}, {2, -1, 0, 3.5, 4, -2}, {-1, 0.5, 3, 0.25, 0.5, 3}, {10, 1, 0, 10.1, 0, 0}};
    for (const Case& c : cases)
    {
        ZpCubicCoefficients k;
        k.FitHermite(c.x0, c.y0, c.s0, c.x1, c.y1, c.s1);
        EXPECT_TRUE(Near(k.GetValue(c.x0), c.y0, 1e-9)) << c.x0;
        EXPECT_TRUE(Near(k.GetValue(c.x1), c.y1, 1e-9)) << c.x1;
        EXPECT_TRUE(Near(k.GetSlope(c.x0), c.s0, 1e-7));
        EXPECT_TRUE(Near(k.GetSlope(c.x1), c.s1, 1e-7));
    }
}

TEST(ZpEnvelopeSegments, FourthOrderFitFollowsTheNormalisedShape)
{
    // u(t) = 0.5 t^4 - 2 t^3 + 3 t^2 - 0.5 t ... any shape: y = y0 + dy u((x - x0) / dx)
    const double shape[5] = {0.0, 2.5, -3.0, 2.0, -0.5};
    ZpFourthOrderCoefficients k;
    // The shape's coefficients stand in ascending powers and add up to 1, so u(1) = 1 and the
    // curve ends at y = -1. At t = 0.5, u is 0.71875 and the value at x = 0.5 is -0.4375.
    k.Fit(0.25, 1.0, 0.75, -1.0, shape);
    for (double t = 0.0; t <= 1.0; t += 0.125)
    {
        const double u = shape[4] * t * t * t * t + shape[3] * t * t * t + shape[2] * t * t + shape[1] * t;
        const double x = 0.25 + 0.5 * t;
        EXPECT_TRUE(Near(k.GetValue(x), 1.0 - 2.0 * u, 1e-12)) << t;
        EXPECT_TRUE(Near(k.GetValueSSE(x), 1.0 - 2.0 * u, 1e-12)) << t;
    }
}

TEST(ZpEnvelopeSegments, BezierMapsPositionsBackToTheCurveParameter)
{
    // P0 (1, 0), control (1.8, 2), P2 (2, 1): x(t) and y(t) of the quadratic Bezier curve.
    ZpBezierCoefficients k;
    k.Fit(1.0, 0.0, 1.8, 2.0, 2.0, 1.0);
    EXPECT_EQ(k.linear, 0);
    // A step of 1/16 is exact in binary, so the loop does reach t = 1. At t = 0.5 the point is
    // (1.65, 1.25).
    for (double t = 0.0; t <= 1.0; t += 0.0625)
    {
        const double x = (1 - t) * (1 - t) * 1.0 + 2 * t * (1 - t) * 1.8 + t * t * 2.0;
        const double y = (1 - t) * (1 - t) * 0.0 + 2 * t * (1 - t) * 2.0 + t * t * 1.0;
        EXPECT_TRUE(Near(k.GetValue(x), y, 1e-7)) << t;
    }
    // The ends never give a non-number, also a little outside.
    EXPECT_FALSE(std::isnan(k.GetValue(1.0 - 1e-10)));
    EXPECT_FALSE(std::isnan(k.GetValue(2.0 + 1e-10)));

    // A control point halfway in x: x runs linearly along the parameter.
    ZpBezierCoefficients lin;
    lin.Fit(0.0, 0.0, 0.5, 1.0, 1.0, 0.0);
    // The t^2 term of x is 0 - 2 * 0.5 + 1 = 0, and solving x(t) by the quadratic formula would
    // divide by it.
    EXPECT_EQ(lin.linear, 1);
    EXPECT_TRUE(Near(lin.GetValue(0.5), 0.5, 1e-15));
    EXPECT_TRUE(Near(lin.GetValue(0.25), 2 * 0.25 * 0.75, 1e-15));
}

class ZpEnvelopeSegmentsSSE : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, but TearDown still runs.
        if (!ZpIppCpuHasSSE2())
            GTEST_SKIP() << "no SSE2";
    }
    // A failed ASSERT can leave Compare while the plain table is selected; this keeps that choice
    // from reaching later tests.
    void TearDown() override { ZpEnvelopeSegmentsSelect(true); }

    // Fills with the plain table and the SSE2 table over awkward counts, with guard zones.
    template <class T, class Fill>
    void Compare(const Fill& fill, double tolerance)
    {
        // A count of 0 must write nothing, and the odd counts leave a remainder after pairs or
        // fours.
        for (int count : {0, 1, 2, 3, 5, 17, 1023})
            for (int offset : {0, 1})
            {
                // Four elements of -7 lie on each side of the filled range, hence count + 8 and
                // data() + 4.
                std::vector<T> plain(static_cast<size_t>(count + 8), T(-7)), sse(static_cast<size_t>(count + 8), T(-7));
                const double x0 = -0.3 + 0.01 * offset, dx = 1.7 / 1023.0;
                ZpEnvelopeSegmentsSelect(false);
                // Without this check and its counterpart below, a selection without effect would
                // compare one table with itself.
                ASSERT_FALSE(ZpEnvelopeSegments().sse2);
                fill(ZpEnvelopeSegments(), plain.data() + 4, &x0, &dx, count);
                ZpEnvelopeSegmentsSelect(true);
                ASSERT_TRUE(ZpEnvelopeSegments().sse2);
                fill(ZpEnvelopeSegments(), sse.data() + 4, &x0, &dx, count);
                for (int i = 0; i < 4; ++i)
                {
                    EXPECT_EQ(sse[static_cast<size_t>(i)], T(-7));
                    EXPECT_EQ(sse[static_cast<size_t>(count + 4 + i)], T(-7));
                }
                for (int i = 0; i < count; ++i)
                    ASSERT_TRUE(Near(static_cast<double>(plain[static_cast<size_t>(i + 4)]),
                                     static_cast<double>(sse[static_cast<size_t>(i + 4)]), tolerance))
                        << "count " << count << " i " << i;
            }
    }
};

TEST_F(ZpEnvelopeSegmentsSSE, EveryPolynomialAgreesWithThePlainFill)
{
    ZpQuadraticCoefficients q{0.7, -1.3, 0.2};
    ZpCubicCoefficients c;
    c.FitHermite(-0.3, 1.0, 2.0, 1.4, -0.5, -1.0);
    ZpFourthOrderCoefficients f;
    const double shape[5] = {0.0, 1.6, -1.2, 0.8, -0.2};
    f.Fit(-0.3, 0.0, 1.4, 2.0, shape);
    ZpBezierCoefficients b, lin;
    // This curve's x peaks near 1.431, while Compare's shifted start takes the last point to about
    // 1.408. A much larger shift would leave no real parameter to find.
    b.Fit(-0.3, 0.0, 1.2, 3.0, 1.4, 1.0);
    // The control point 0.55 is the midpoint of -0.3 and 1.4, the linear case.
    lin.Fit(-0.3, 0.0, 0.55, 3.0, 1.4, 1.0);
    // Doubles within 1e-12 relative; floats within their own rounding.
    Compare<double>([&](const ZpEnvelopeSegmentKernels& k, double* d, const double* x, const double* s,
                        int n) { k.quadratic(q, d, x, s, n); },
                    1e-12);
    Compare<double>([&](const ZpEnvelopeSegmentKernels& k, double* d, const double* x, const double* s,
                        int n) { k.cubic(c, d, x, s, n); },
                    1e-12);
    Compare<double>([&](const ZpEnvelopeSegmentKernels& k, double* d, const double* x, const double* s,
                        int n) { k.fourthOrder(f, d, x, s, n); },
                    1e-12);
    Compare<double>([&](const ZpEnvelopeSegmentKernels& k, double* d, const double* x, const double* s,
                        int n) { k.bezier(b, d, x, s, n); },
                    1e-12);
    Compare<double>([&](const ZpEnvelopeSegmentKernels& k, double* d, const double* x, const double* s,
                        int n) { k.bezier(lin, d, x, s, n); },
                    1e-12);
    // 2.4e-7 is about two float epsilons.
    Compare<float>([&](const ZpEnvelopeSegmentKernels& k, float* d, const double* x, const double* s,
                       int n) { k.quadraticFloat(q, d, x, s, n); },
                   2.4e-7);
    Compare<float>([&](const ZpEnvelopeSegmentKernels& k, float* d, const double* x, const double* s,
                       int n) { k.cubicFloat(c, d, x, s, n); },
                   2.4e-7);
    Compare<float>([&](const ZpEnvelopeSegmentKernels& k, float* d, const double* x, const double* s,
                       int n) { k.fourthOrderFloat(f, d, x, s, n); },
                   2.4e-7);
    Compare<float>([&](const ZpEnvelopeSegmentKernels& k, float* d, const double* x, const double* s,
                       int n) { k.bezierFloat(b, d, x, s, n); },
                   2.4e-7);
}

} // namespace
