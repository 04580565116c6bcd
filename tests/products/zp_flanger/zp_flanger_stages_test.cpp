#include "products/zp_flanger/zp_flanger_stages.h"

#include "products/common/zp_delay_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Sat(a) = a (a^2 + 3) / (3 a^2 + 1) for the rational curve with amount 0, odd in a.
double Rational(double a)
{
    return a * (a * a + 3.0) / (3.0 * a * a + 1.0);
}

TEST(ZpFlangerStages, SaturationFollowsTheCurveAndLimitsOverRangeSamples)
{
    ZpSaturator saturator;
    saturator.Setup(5, 0.0);
    const struct { double s, f, expected; } cases[] = {
        // In range: (1 - s) f + s (q + (q - f)^2), q = Sat(f).
        {1.0, 0.1, Rational(0.1) + std::pow(Rational(0.1) - 0.1, 2)},
        {0.5, -0.4, 0.5 * -0.4 + 0.5 * (Rational(-0.4) + std::pow(Rational(-0.4) + 0.4, 2))},
        {1.0, 1.0, 1.0},
        // Over range the wet part is the limit itself: no growth with the input, no sign flip.
        {1.0, 3.0, 1.0},
        {1.0, -3.0, -1.0},
        {1.0, -1e6, -1.0},
        {0.25, 2.0, 0.75 * 2.0 + 0.25},
        {0.25, -2.0, 0.75 * -2.0 - 0.25},
        {0.0, 5.0, 5.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ZpFlangerSaturate(saturator, 1.0, c.s, c.f), c.expected, 1e-12) << c.s << " " << c.f;
}

TEST(ZpFlangerStages, FeedbackAndLowPassStayInsideTheirBounds)
{
    const struct { double in, out; } feedback[] = {
        {0.5, 0.5}, {-0.5, -0.5}, {1.0, 0.99}, {-1.0, -0.99}, {7.0, 0.99},
        {std::numeric_limits<double>::quiet_NaN(), 0.0}, {-std::numeric_limits<double>::infinity(), -0.99}};
    for (const auto& c : feedback)
        EXPECT_EQ(ZpFlangerFeedback(c.in), c.out) << c.in;
    const struct { double hz, rate, out; } lowPass[] = {
        {20000.0, 44100.0, 20000.0}, {20000.0, 48000.0, 20000.0}, {20000.0, 32000.0, 15680.0},
        {20000.0, 22050.0, 10804.5}, {20000.0, 8000.0, 3920.0}, {1000.0, 8000.0, 1000.0}};
    for (const auto& c : lowPass)
        EXPECT_DOUBLE_EQ(ZpFlangerLowPassFrequency(c.hz, c.rate), c.out) << c.hz << " " << c.rate;
}

// An impulse circulating in a line with full feedback requested decays with either read (the loop
// gain is the limited feedback times the read's gain at DC), over many passes at every fraction.
TEST(ZpFlangerStages, FullFeedbackDecaysWithEitherRead)
{
    for (bool sinc : {false, true})
        for (double offset : {-0.0, -0.37, -2.5})
        {
            ZpAudioFilters::Vibrato<float> line;
            line.Center = 2;
            line.Margin = sinc ? line.kSincMargin : line.kCubicMargin;
            line.Resize(2 * 2 + line.Margin);
            const double f = ZpFlangerFeedback(1.0);
            double last = 0.0;
            for (int32_t t = 0; t < 40000; t++)
            {
                const float r = sinc ? line.ReadSincAt(offset) : line.ReadCubicAt(offset);
                line.Write(static_cast<float>((t < 40 ? 1.0 : 0.0) + f * r));
                if (t >= 39000)
                    last = std::fmax(last, std::abs(r));
            }
            EXPECT_LT(last, 1e-3) << sinc << " " << offset;
        }
}

} // namespace
