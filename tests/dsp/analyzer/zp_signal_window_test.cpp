/*
 * Checks the window generator against closed forms worked out in double, then its edge cases and
 * the Bessel function behind the Kaiser shape. One loop drives each type number through a table of
 * formulas and compares the coefficients, their sum and their energy with values recomputed here.
 * The Bessel reference is a long series of its own, so an early stop in the tested one shows up as
 * a difference.
 */
#include "dsp/analyzer/zp_signal_window.h"

#include "core/zp_exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Modified Bessel I0 by its full series in long double.
double ReferenceI0(double x)
{
    // The term holds (x/2)^k / k! and is squared only when added. For x = 2 the terms run 1, 1,
    // 1/2, 1/6, so the sum goes 1, 2, 2.25, 2.2778.
    long double sum = 1, term = 1;
    for (int k = 1; k < 200; ++k)
    {
        term *= (x / 2) / k;
        sum += term * term;
    }
    return static_cast<double>(sum);
}

} // namespace

TEST(ZpSignalWindow, ShapesMatchTheirClosedForms)
{
    // The first test never sets an attenuation, so type 8 must match this 170 dB beta with the
    // window's default.
    const double beta = 0.1102 * (170 - 8.7);
    // The position in this table is the type number passed to Generate, so the order of the
    // entries matters.
    const std::function<double(int, int)> shapes[9] = {
        [](int, int) { return 1.0; },
        [](int i, int n) { return 0.53836 - 0.46164 * std::cos(2 * kPi * i / (n - 1)); },
        [](int i, int n) { return 0.5 * (1 - std::cos(2 * kPi * i / (n - 1))); },
        [](int i, int n) {
            return 0.42 - 0.5 * std::cos(2 * kPi * i / (n - 1)) + 0.08 * std::cos(4 * kPi * i / (n - 1));
        },
        [](int i, int n) { return std::sin(kPi * i / (n - 1)); },
        [](int i, int n) {
            const double x = 2.0 * i / (n - 1) - 1;
            // The middle of an odd window gives 0/0: with n = 3, i = 1 makes x exactly 0.
            return x == 0 ? 1.0 : std::sin(x) / x;
        },
        [](int i, int n) { return i <= (n - 1) / 2.0 ? 2.0 * i / (n - 1) : 2.0 - 2.0 * i / (n - 1); },
        [](int i, int n) {
            const double c = (n - 1) / 2.0;
            return std::exp(-0.5 * std::pow((i - c) / (0.4 * c), 2));
        },
        [beta](int i, int n) {
            // Centred on n / 2, not (n - 1) / 2 like the shapes above: i = 0 gives a root of 0,
            // and the peak falls on i = n / 2 when n is even.
            const double d = i - n / 2.0;
            return ReferenceI0(beta * std::sqrt(1 - 4 * d * d / (double(n) * n))) / ReferenceI0(beta);
        },
    };
    ZpSignalWindow w;
    for (int type = 0; type < 9; ++type)
        for (int n : {3, 8, 1024, 4096})
        {
            SCOPED_TRACE(testing::Message() << "type " << type << " n " << n);
            w.Generate(n, type, false);
            ASSERT_EQ(w.GetCount(), n);
            EXPECT_EQ(w.GetType(), type);
            EXPECT_EQ(w.GetSize(), n);
            double sum = 0, energy = 0;
            for (int i = 0; i < n; ++i)
            {
                const double want = shapes[type](i, n);
                // The Kaiser series stops at a relative 1e-8.
                ASSERT_NEAR(w.GetCoefficients()[i], want, type == 8 ? 2e-7 : 1.2e-7) << i;
                sum += w.GetCoefficients()[i];
                energy += double(w.GetCoefficients()[i]) * w.GetCoefficients()[i];
            }
            EXPECT_NEAR(w.GetSum(), sum, 1e-6 * n);
            EXPECT_NEAR(w.GetEnergy(), energy, 1e-6 * energy + 1e-7);
        }
}

TEST(ZpSignalWindow, EdgeCases)
{
    ZpSignalWindow w;
    // Attenuation below 20 dB: beta 0, a rectangular Kaiser window.
    w.SetKaiserAttenuation(10);
    w.Generate(64, 8, false);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(w.GetCoefficients()[i], 1.0f);
    EXPECT_EQ(w.GetSum(), 64.0f);
    EXPECT_EQ(w.GetEnergy(), 64.0f);
    // Lanczos between about 0.841 and 1.
    w.Generate(1024, 5, false);
    for (int i = 0; i < 1024; ++i)
    {
        EXPECT_GE(w.GetCoefficients()[i], 0.8414f);
        EXPECT_LE(w.GetCoefficients()[i], 1.0f);
    }
    // Complementary: the first half is 1 minus the coefficient half a window later.
    ZpSignalWindow plain;
    plain.Generate(16, 2, false);
    w.Generate(16, 2, true);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(w.GetCoefficients()[i], 1.0f - plain.GetCoefficients()[i + 8]);
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(w.GetCoefficients()[i], plain.GetCoefficients()[i]);
    // Unknown type: throws after storing type and size and resizing.
    try
    {
        w.Generate(32, 9, false);
        FAIL();
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetMessage(), ZpString("Unknown signal window type."));
        EXPECT_TRUE(e.GetContext().IsEmpty());
    }
    EXPECT_EQ(w.GetType(), 9);
    EXPECT_EQ(w.GetSize(), 32);
    EXPECT_EQ(w.GetCount(), 32);
    EXPECT_THROW(w.Generate(32, -1, false), ZpException);
    // Degenerate sizes are safe.
    w.Generate(1, 2, false);
    // The closed form of type 2 divides by n - 1, which is 0 here; one point must still come out
    // as 1.
    EXPECT_EQ(w.GetCoefficients()[0], 1.0f);
    w.Generate(0, 1, false);
    EXPECT_EQ(w.GetCount(), 0);
    EXPECT_EQ(w.GetSum(), 0.0f);
}

TEST(ZpSignalWindow, BesselI0)
{
    // Accurate over the Kaiser range (beta up to about 18 for 170 dB).
    for (double x : {0.0, 0.5, 1.0, 5.0, 17.77526, 20.0})
        EXPECT_NEAR(BesselI0(x), ReferenceI0(x), 2e-8 * ReferenceI0(x)) << x;
    // Beyond it the series stops after 25 terms.
    long double partial = 1, term = 1;
    for (int k = 1; k <= 25; ++k)
    {
        // 15 is x / 2 for x = 30. The terms left out after 25 are still about 1e-4 of the value,
        // so the full series would miss the 1e-9 tolerance.
        term *= 15.0L / k;
        partial += term * term;
    }
    EXPECT_NEAR(BesselI0(30.0), double(partial), 1e-9 * double(partial));
    EXPECT_EQ(BesselI0(0.0), 1.0);
    EXPECT_NEAR(BesselI0(1.0), 1.2660658777520082, 1e-8);
    // Ties the literal 17.77526 in the loop above to the beta formula.
    EXPECT_NEAR(0.1102 * (170 - 8.7), 17.77526, 1e-12);
}
