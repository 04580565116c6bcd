#include "dsp/kernels/zp_saturator.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ZpSaturator, EveryShapeMapsOneToOneAndJoinsTheLinearPartSmoothly)
{
    for (unsigned shape = 0; shape <= 7; ++shape)
        for (double amount : {0.0, 0.1, 0.5, 0.8, 0.99})
        {
            SCOPED_TRACE(testing::Message() << "shape " << shape << " amount " << amount);
            ZpSaturator s;
            s.Setup(shape, amount);
            // y(1) = 1 from both sides.
            EXPECT_NEAR(s.Transfer(1.0 - 1e-12), 1.0, 1e-9);
            EXPECT_EQ(s.Transfer(1.0), 1.0);
            EXPECT_EQ(s.Transfer(7.0), 1.0);
            // Continuous at the knee, with the same slope on both sides (each curve has slope 1 at 0).
            const double h = 1e-7;
            const double below = s.Transfer(amount - h), at = s.Transfer(amount), above = s.Transfer(amount + h);
            EXPECT_NEAR(at, amount * s.GetNormaliser(), 1e-12);
            EXPECT_NEAR((above - at) / h, (at - below) / h, 1e-4);
            // Monotonic and within [0, 1].
            double previous = 0.0;
            for (int i = 0; i <= 1000; ++i)
            {
                const double y = s.Transfer(i / 1000.0);
                EXPECT_GE(y, previous - 1e-12) << i;
                EXPECT_LE(y, 1.0 + 1e-12) << i;
                previous = y;
            }
        }
}

TEST(ZpSaturator, StatedValues)
{
    ZpSaturator s;
    s.Setup(0, 0.0);
    EXPECT_NEAR(s.GetNormaliser(), 1.5707963267948966, 1e-15);
    for (double v : {0.1, 0.3, 0.7, 0.95})
        EXPECT_NEAR(s.Transfer(v), std::sin(v * 1.5707963267948966), 1e-15);
    // Amount 1: k = 1, g = 0, n = 1, the identity below 1.
    for (unsigned shape = 0; shape <= 7; ++shape)
    {
        s.Setup(shape, 1.0);
        EXPECT_EQ(s.GetInputScale(), shape == 0   ? 1.5707963267948966
                                     : shape == 1 ? 1.1941918983186133
                                     : shape == 4 ? 3.141592653589793
                                     : shape == 5 ? 3.0
                                     : shape == 6 ? 6.283185307179586
                                                  : 1.0);
        EXPECT_EQ(s.GetNormaliser(), 1.0);
        EXPECT_EQ(s.Transfer(0.4), 0.4);
    }
    // Shapes above 6 are linear: n = 1.
    s.Setup(9, 0.3);
    EXPECT_EQ(s.GetNormaliser(), 1.0);
    EXPECT_DOUBLE_EQ(s.Transfer(0.6), 0.6);
    // Shapes 1, 2 and 5 reach their maximum at the end of the curved part.
    for (unsigned shape : {0u, 1u, 2u, 5u})
    {
        s.Setup(shape, 0.25);
        const double end = 0.75, h = 1e-5;
        EXPECT_NEAR((s.Curve(end) - s.Curve(end - h)) / h, 0.0, 1e-3) << shape;
    }
    // Shape 3 slope 1 at 0; the cubic as (a b + (a + b)) g.
    s.Setup(3, 0.0);
    EXPECT_NEAR(s.Curve(1e-9) / 1e-9, 1.0, 1e-9);
    s.Setup(1, 0.0);
    const double a = 1.1941918983186133 * 0.5;
    EXPECT_NEAR(s.Curve(0.5), (a - 0.15 * a * a - 0.15 * a * a * a) * 0.837386354243376, 1e-15);
    // Out-of-range amounts are clamped.
    s.Setup(0, 1.5);
    EXPECT_EQ(s.GetAmount(), 1.0);
    s.Setup(0, std::nan(""));
    EXPECT_EQ(s.GetAmount(), 0.0);
    EXPECT_TRUE(std::isfinite(s.GetNormaliser()));
}
