// The layer's elementary functions against correctly rounded values (mpmath at 300 bits, see
// tools/make-math-table.py), and against the native build's own results bit for bit, so that
// every build computes the same.
#include "platform/ipp/zp_ipp_math.h"
#include "platform/ipp/zp_ipp_vector.h"
#include "tests/platform/ipp/zp_ipp_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// A failing case is traced by the number of its enumerator: 0 is Sin and 4 is Pow10.
enum class Fn
{
    Sin,
    Cos,
    Exp,
    Log,
    Pow10
};

struct Row
{
    Fn fn;
    // All three hold the bits of doubles, so the sign of a zero and the last digit survive. The
    // test allows one ulp from rounded and no difference at all from native.
    std::uint64_t input, rounded, native;
};

const Row kRows[] = {
#include "tests/platform/ipp/zp_ipp_math_table.inc"
};

struct Atan2Row
{
    std::uint64_t y, x, rounded, native;
};

const Atan2Row kAtan2Rows[] = {
#include "tests/platform/ipp/zp_ipp_math_atan2_table.inc"
};

// Distance in ulps: the bit patterns mapped to a line on which neighbouring doubles are 1 apart.
std::uint64_t UlpDistance(std::uint64_t a, std::uint64_t b)
{
    // Drops the sign bit and negates the rest for negative numbers. Both zeros therefore land on
    // 0, and the smallest positive and negative subnormals land on 1 and -1, 2 apart.
    auto line = [](std::uint64_t v) -> std::int64_t {
        const auto magnitude = static_cast<std::int64_t>(v & ~(std::uint64_t(1) << 63));
        return (v >> 63) != 0 ? -magnitude : magnitude;
    };
    const std::int64_t d = line(a) - line(b);
    return static_cast<std::uint64_t>(d < 0 ? -d : d);
}

double Evaluate(Fn fn, double x)
{
    switch (fn)
    {
    case Fn::Sin:
        return ZpIppSin(x);
    case Fn::Cos:
        return ZpIppCos(x);
    case Fn::Exp:
        return ZpIppExp(x);
    case Fn::Log:
        return ZpIppLog(x);
    // Pow10 has no case of its own, so an enumerator added without a case would be evaluated as
    // Pow10.
    default:
        return ZpIppPow10(x);
    }
}

} // namespace

TEST(ZpIppMath, WithinAnUlpAndTheSameInEveryBuild)
{
    int checked = 0;
    for (const Row& row : kRows)
    {
        const double x = ZpIppFromBits(row.input);
        const std::uint64_t got = ZpIppBits(Evaluate(row.fn, x));
        SCOPED_TRACE(testing::Message() << "function " << static_cast<int>(row.fn) << " input " << x);
        EXPECT_LE(UlpDistance(got, row.rounded), 1u);
        // Compares integers, so it also catches a zero of the wrong sign, which UlpDistance counts
        // as distance 0.
        EXPECT_EQ(got, row.native);
        if (row.fn == Fn::Sin || row.fn == Fn::Cos)
        {
            // The layer's vector sine and cosine give the same bits.
            double s = 0, c = 0;
            ASSERT_EQ(ippsSinCos_64f_A53(&x, &s, &c, 1), ippStsNoErr);
            EXPECT_EQ(ZpIppBits(row.fn == Fn::Sin ? s : c), row.native);
        }
        ++checked;
    }
    // Guards against a table cut short: the loop alone would pass on however few rows it was
    // given.
    EXPECT_GT(checked, 600);
}

TEST(ZpIppMath, Atan2WithinAnUlpAndTheSameInEveryBuild)
{
    // Includes every pairing of signed zeros, infinities, extremes and ones.
    for (const Atan2Row& row : kAtan2Rows)
    {
        const double y = ZpIppFromBits(row.y), x = ZpIppFromBits(row.x);
        SCOPED_TRACE(testing::Message() << "atan2(" << y << ", " << x << ")");
        const std::uint64_t got = ZpIppBits(ZpIppAtan2(y, x));
        EXPECT_LE(UlpDistance(got, row.rounded), 1u);
        // A value qualifies if it survives the trip through float: 0.5, infinities and signed
        // zeros do, while 0.1 changes and is skipped.
        EXPECT_EQ(got, row.native);
        // The layer's phase of the pair (as floats where they are floats).
        if (static_cast<double>(static_cast<float>(x)) == x && static_cast<double>(static_cast<float>(y)) == y)
        {
            // The real part is x and the imaginary part y, the reverse of the argument order of
            // atan2.
            const Ipp32fc pair{static_cast<float>(x), static_cast<float>(y)};
            float phase = 0;
            ASSERT_EQ(ippsPhase_32fc(&pair, &phase, 1), ippStsNoErr);
            // The expected phase is the double result rounded to float. This compares values, so
            // the two zeros count as equal here.
            EXPECT_EQ(phase, static_cast<float>(ZpIppFromBits(row.native)));
        }
    }
    EXPECT_TRUE(std::isnan(ZpIppAtan2(std::numeric_limits<double>::quiet_NaN(), 1.0)));
    EXPECT_TRUE(std::isnan(ZpIppAtan2(1.0, std::numeric_limits<double>::quiet_NaN())));
}

TEST(ZpIppMath, SpecialValues)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    for (double x : {inf, -inf, nan})
    {
        EXPECT_TRUE(std::isnan(ZpIppSin(x)));
        EXPECT_TRUE(std::isnan(ZpIppCos(x)));
        double s = 0, c = 0;
        ZpIppSinCos(x, &s, &c);
        EXPECT_TRUE(std::isnan(s) && std::isnan(c));
    }
    // Compared as bits because -0.0 == 0.0 would let a lost sign pass.
    EXPECT_EQ(ZpIppBits(ZpIppSin(-0.0)), ZpIppBits(-0.0));
    EXPECT_EQ(ZpIppCos(-0.0), 1.0);
    // For so small an input the next term of the series, x^3 / 6, underflows to nothing, so the
    // sine is x itself.
    EXPECT_EQ(ZpIppSin(1e-300), 1e-300);
    EXPECT_EQ(ZpIppExp(0.0), 1.0);
    EXPECT_EQ(ZpIppExp(inf), inf);
    // The largest double is about 1.8e308, whose logarithm is about 709.78, so 710 already
    // overflows.
    EXPECT_EQ(ZpIppExp(710.0), inf);
    EXPECT_EQ(ZpIppExp(-inf), 0.0);
    // Half the smallest subnormal has a logarithm of about -745.13, so the result for -746 rounds
    // to zero.
    EXPECT_EQ(ZpIppExp(-746.0), 0.0);
    EXPECT_TRUE(std::isnan(ZpIppExp(nan)));
    EXPECT_EQ(ZpIppPow10(0.0), 1.0);
    EXPECT_EQ(ZpIppPow10(2.0), 100.0);
    EXPECT_EQ(ZpIppPow10(309.0), inf);
    EXPECT_EQ(ZpIppPow10(-inf), 0.0);
    EXPECT_EQ(ZpIppLog(1.0), 0.0);
    EXPECT_EQ(ZpIppLog(0.0), -inf);
    EXPECT_EQ(ZpIppLog(-0.0), -inf);
    EXPECT_EQ(ZpIppLog(inf), inf);
    EXPECT_TRUE(std::isnan(ZpIppLog(-1.0)));
    EXPECT_TRUE(std::isnan(ZpIppLog(nan)));
}
