/*
 * Checks biquad designs, the state objects that carry their history, and the low-level section and
 * cascade runs. Designs are compared with analog prototypes, and their poles are tested over
 * extreme and even non-numeric parameters. Processing is compared with a long double reference,
 * the runs with the same formula in plain code, and the cascades with single sections run in turn,
 * mostly to the bit. A section takes five coefficients and four history values; the history must
 * be carried from block to block or the output breaks at the seam.
 */
#include "dsp/kernels/zp_biquad_filter.h"

#include "core/zp_exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <complex>
#include <limits>
#include <random>
#include <vector>

namespace {

using Complex = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;
const double kRates[] = {22050, 44100, 48000, 88200, 96000, 176400, 192000, 384000};

// H(e^jw) of the section y = c0 x + c3 x1 + c1 x2 + c4 y1 + c2 y2.
template <typename T>
Complex Response(const T* c, double w)
{
    const Complex z1 = std::polar(1.0, -w), z2 = z1 * z1;
    const Complex num = double(c[0]) + double(c[3]) * z1 + double(c[1]) * z2;
    // The feedback coefficients are stored with their sign already turned, so they are subtracted
    // here but added in the section formula. At w = 0 the gain is (c0 + c3 + c1) / (1 - c4 - c2).
    const Complex den = 1.0 - double(c[4]) * z1 - double(c[2]) * z2;
    return num / den;
}

// The analog prototypes of the designs, bilinear-transformed: s = j tan(w/2) / tan(w0/2).
Complex Prototype(int type, double gain, double w0, double q, double w)
{
    // Dividing by tan(w0 / 2) puts the design frequency at s = j for any rate, so the formulas
    // below need no frequency of their own.
    const Complex s(0.0, std::tan(w / 2) / std::tan(w0 / 2));
    // a is the square root of the linear gain, as numerator and denominator each take a share. For
    // 18 dB a is 2.818, and type 0 at s = j gives a * a = 7.94, which is 18 dB.
    const double a = std::pow(10.0, gain / 40.0), ra = std::sqrt(a);
    const Complex s2 = s * s;
    switch (type)
    {
    case 0:
        return (s2 + s * (a / q) + 1.0) / (s2 + s / (a * q) + 1.0);
    // Low shelf: s = 0 gives a * a, and a very large s gives 1.
    case 1:
        return a * (s2 + (ra / q) * s + a) / (a * s2 + (ra / q) * s + 1.0);
    // High shelf, the mirror of case 1: 1 at s = 0 and a * a far above the corner.
    case 2:
        return a * (a * s2 + (ra / q) * s + 1.0) / (s2 + (ra / q) * s + a);
    case 3:
        return 1.0 / (s2 + s / q + 1.0);
    case 4:
        return s2 / (s2 + s / q + 1.0);
    // Scaled to a peak of 1 at s = j whatever q is.
    case 7:
        return (s / q) / (s2 + s / q + 1.0);
    case 8:
        return (s2 + 1.0) / (s2 + s / q + 1.0);
    // All-pass, meant for type 9. Types 5 and 6 would land here too, so a caller must leave them
    // out.
    default:
        return (s2 - s / q + 1.0) / (s2 + s / q + 1.0);
    }
}

// Poles of z^2 - c4 z - c2 strictly inside the unit circle.
template <typename T>
double PoleRadius(const T* c)
{
    // Complex arithmetic lets real and conjugate poles share one formula. With c4 = 0 and c2 =
    // -0.81 the root is 1.8j and the radius 0.9.
    const Complex c4 = double(c[4]), c2 = double(c[2]);
    const Complex d = std::sqrt(c4 * c4 + 4.0 * c2);
    return std::max(std::abs((c4 + d) / 2.0), std::abs((c4 - d) / 2.0));
}

} // namespace

TEST(ZpBiquadFilter, ResponsesMatchTheAnalogPrototypes)
{
    // 5 and 6 are missing because they are one-pole sections without a prototype above; they have
    // a test of their own.
    const int types[] = {0, 1, 2, 3, 4, 7, 8, 9};
    const double gains[] = {-24, -6, 0, 3, 18};
    const double qs[] = {0.3, 0.7071, 2.0, 12.0};
    ZpBiquadFilter f;
    for (double fs : kRates)
        for (int type : types)
            for (double f0 : {30.0, 440.0, 4000.0, 0.3 * fs, 0.45 * fs})
                for (double q : qs)
                    for (double gain : gains)
                    {
                        f.Design(type, gain, f0, fs, q);
                        const double w0 = 2 * kPi * f0 / fs;
                        // Starting at 1 leaves out 10 Hz itself, and the factor 0.999 keeps w
                        // below pi, where the tangent in the prototype blows up. At 48 kHz i = 32
                        // falls near 490 Hz.
                        for (int i = 1; i < 64; ++i)
                        {
                            // Frequencies spread logarithmically from 10 Hz to just below Nyquist.
                            const double w = kPi * std::pow(10.0 / (fs / 2), 1.0 - i / 64.0) * 0.999;
                            const Complex got = Response(f.GetCoefficients(), w);
                            const Complex want = Prototype(type, gain, w0, q, w);
                            // Magnitude and phase at once; relative where the response is large.
                            ASSERT_LT(std::abs(got - want), 2e-6 * std::max(1.0, std::abs(want)))
                                << "type " << type << " fs " << fs << " f0 " << f0 << " q " << q << " gain " << gain
                                << " w " << w;
                        }
                    }
}

TEST(ZpBiquadFilter, FloatDesignsAreTheDoubleDesignsRounded)
{
    ZpBiquadFilter d;
    ZpBiquadFilterFloat f;
    for (int type = 0; type <= 9; ++type)
        for (float fs : {44100.0f, 192000.0f})
            for (float f0 : {100.0f, 1000.0f, 24900.0f})
            {
                f.Design(type, 6.0f, f0, fs, 1.4142135f);
                // The Q is widened from the float constant so that both designs start from the
                // same number; a longer double literal would add a difference that is not
                // rounding. 24900 Hz at 44.1 kHz also compares the two beyond half the rate.
                d.Design(type, 6.0, f0, fs, double(1.4142135f));
                for (int i = 0; i < 5; ++i)
                    EXPECT_NEAR(f.GetCoefficients()[i], d.GetCoefficients()[i],
                                1e-6 * std::max(1.0, std::abs(d.GetCoefficients()[i])))
                        << type << " " << i;
            }
}

TEST(ZpBiquadFilter, OnePoleSections)
{
    ZpBiquadFilter f;
    for (double fs : kRates)
        for (double f0 : {5.0, 100.0, 5000.0, 0.4 * fs, 0.8 * fs})
        {
            // The pole of a one-pole section. At 0.8 * fs it is about 0.0066, and the design must
            // use that value and not one limited to half the rate.
            const double e = std::exp(-2 * kPi * f0 / fs);
            f.Design(5, 12.0, f0, fs, 3.0); // gain and Q ignored
            const double* c = f.GetCoefficients();
            EXPECT_EQ(c[1], 0.0);
            EXPECT_EQ(c[2], 0.0);
            EXPECT_EQ(c[3], 0.0);
            // The feed-forward part is 1 - e and the feedback part e, which gives a gain of 1 at
            // zero frequency. What remains over 1 is two denormal guards.
            EXPECT_NEAR(c[0] + c[4], 1.0 + 2e-15, 1e-15);
            for (double w : {0.001, 0.1, 1.0, 3.0})
                EXPECT_LT(std::abs(Response(c, w) - (1 - e) / (1.0 - e * std::polar(1.0, -w))), 1e-9);
            f.Design(6, -12.0, f0, fs, 0.1);
            c = f.GetCoefficients();
            EXPECT_EQ(c[1], 0.0);
            EXPECT_EQ(c[2], 0.0);
            // Scales the high-pass to 1 at half the rate, where the numerator is 2g and the
            // denominator 1 + e. With e = 0.5, g is 0.75 and 1.5 / 1.5 = 1.
            const double g = (1 + e) / 2;
            for (double w : {0.001, 0.1, 1.0, 3.0})
                EXPECT_LT(std::abs(Response(c, w) - g * (1.0 - std::polar(1.0, -w)) / (1.0 - e * std::polar(1.0, -w))),
                          1e-9);
            EXPECT_NEAR(std::abs(Response(c, kPi)), 1.0, 1e-9); // unity at Nyquist
        }
}

TEST(ZpBiquadFilter, DesignEdgeCases)
{
    ZpBiquadFilter f;
    f.Design(3, 0.0, 0.49 * 44100, 88200, 0.7071);
    // Fetched once and read again after later designs, so GetCoefficients has to keep pointing at
    // the same live storage.
    const double* c = f.GetCoefficients();
    EXPECT_EQ(c[0], c[1]);
    // In a low-pass the middle numerator coefficient is twice the outer one, but the guard is
    // added after the doubling. It therefore has to come off c0 first and go back on once.
    EXPECT_NEAR(c[3], 2 * (c[0] - kZpDenormalGuard) + kZpDenormalGuard, 1e-16);
    f.Design(0, 0.0, 1000, 48000, 2.0);
    // At 0 dB numerator and denominator of type 0 are equal, so c0 is 1 and c3 cancels c4, apart
    // from the guards.
    EXPECT_EQ(c[0], 1.0 + kZpDenormalGuard);
    EXPECT_NEAR(c[3] + c[4], 2e-15, 5e-16); // up to the rounding of values near 2
    EXPECT_EQ(kZpDenormalGuard, 1.0000000036274937e-15);

    const int counter = f.GetChangeCounter();
    // Copied by value, because c goes on showing whatever the design holds next.
    const std::vector<double> before(c, c + 5);
    try
    {
        f.Design(10, 1.0, 2.0, 3.0, 4.0);
        FAIL() << "no exception";
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetCode(), 2);
        EXPECT_EQ(e.GetMessage(), ZpString("Invalid filter type."));
    }
    // A rejected type still stores its parameters and moves the change counter by one, while the
    // coefficients stay those of the last valid design.
    EXPECT_EQ(f.GetType(), 10);
    EXPECT_EQ(f.GetQ(), 4.0);
    EXPECT_EQ(f.GetChangeCounter(), counter + 1);
    EXPECT_EQ(std::vector<double>(c, c + 5), before);
    ZpBiquadFilterFloat ff;
    EXPECT_THROW(ff.Design(-1, 0, 1000, 48000, 1), ZpException);
}

TEST(ZpBiquadFilter, EveryDesignIsStableOverTheWholeParameterRange)
{
    // Including what callers should never pass: frequencies at and beyond half the rate, zero and
    // negative frequencies, tiny, zero and negative Q.
    ZpBiquadFilter d;
    ZpBiquadFilterFloat f;
    double worst = 0.0, worstFloat = 0.0;
    for (double fs : kRates)
        for (int type = 0; type <= 9; ++type)
            for (double ratio : {-0.1, 0.0, 1e-9, 1e-6, 1e-4, 0.01, 0.25, 0.49, 0.4999, 0.5, 0.50001, 0.7, 1.0, 2.0})
                for (double q : {-1.0, 0.0, 1e-4, 0.1, 0.7071, 5.0, 40.0, 200.0})
                    for (double gain : {-48.0, 0.0, 48.0})
                    {
                        d.Design(type, gain, ratio * fs, fs, q);
                        const double r = PoleRadius(d.GetCoefficients());
                        ASSERT_LT(r, 1.0) << type << " " << fs << " " << ratio << " " << q << " " << gain;
                        for (double c : std::vector<double>(d.GetCoefficients(), d.GetCoefficients() + 5))
                            ASSERT_TRUE(std::isfinite(c));
                        worst = std::max(worst, r);
                        // The float design gets its own check: rounding to float can push a pole
                        // that is inside the circle in double onto it.
                        f.Design(type, float(gain), float(ratio * fs), float(fs), float(q));
                        const double rf = PoleRadius(f.GetCoefficients());
                        ASSERT_LT(rf, 1.0) << "float " << type << " " << fs << " " << ratio << " " << q;
                        worstFloat = std::max(worstFloat, rf);
                    }
    EXPECT_LT(worst, 1.0);
    EXPECT_LT(worstFloat, 1.0);
    // A design above half the rate behaves like one just below it.
    ZpBiquadFilter above, below;
    // 30000 Hz is over the 22050 Hz limit. Exact equality below pins the ceiling to 0.49999 of the
    // rate, 22049.559 Hz here.
    above.Design(3, 0, 30000, 44100, 0.7071);
    below.Design(3, 0, 0.49999 * 44100, 44100, 0.7071);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(above.GetCoefficients()[i], below.GetCoefficients()[i]);
    EXPECT_EQ(above.GetFrequency(), 30000.0); // the stored parameter stays as given
}

namespace {

// Jury's conditions for z^2 - c4 z - c2, in long double where |c4| + c2 is exact for the
// coefficients near the unit circle: |c2| < 1 and |c4| + c2 < 1.
template <typename T>
bool PolesInside(const T* c)
{
    // The radius from the quadratic formula is too coarse here: for two nearly equal poles close
    // to 1, an error of 1e-15 under the root grows to about 3e-8. These sums avoid the root. With
    // c4 = 1.8 and c2 = -0.81 the second condition reads 0.99 < 1, a double pole at 0.9.
    const long double c2 = c[2], c4 = c[4];
    return std::isfinite(static_cast<double>(c2)) && std::isfinite(static_cast<double>(c4)) && std::abs(c2) < 1.0L &&
           std::abs(c4) + c2 < 1.0L;
}

} // namespace

TEST(ZpBiquadFilter, DesignsAtTheExtremesStayStable)
{
    // The lowest frequencies (where the poles sit within 1e-15 of the unit circle), gains of
    // +-100 dB and beyond, Q from tiny to huge, and values that are not numbers at all.
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double ratios[] = {nan, -inf, 0.0, 1e-12, 1e-9, 1e-7, 1.5e-7, 3e-7, 1e-6, 1e-5, 1e-4, 0.49999, 0.5, inf};
    const double gains[] = {nan, -inf, -1e4, -300, -200, -120,  -100.5, -100, -99.5, -60, -0.1,
                            0.0, 0.1,  60,   99.5, 100,  100.5, 120,    200,  300,   1e4, inf};
    const double qs[] = {nan, -1.0, 0.0, 1e-9, 1e-3, 0.01, 0.1, 0.7071, 10, 1e3, 1e6, 1e9, 1e12, 1e300, inf};
    const double rates[] = {8000, 44100, 48000, 192000, 768000};
    ZpBiquadFilter d;
    ZpBiquadFilterFloat f;
    // Failures are counted over all 231000 combinations instead of stopping at the first, so a
    // broken design shows which region it fails in.
    int failures = 0;
    for (double fs : rates)
        for (int type = 0; type <= 9; ++type)
            for (double ratio : ratios)
                for (double q : qs)
                    for (double gain : gains)
                    {
                        d.Design(type, gain, ratio * fs, fs, q);
                        f.Design(type, float(gain), float(ratio * fs), float(fs), float(q));
                        const bool okD = PolesInside(d.GetCoefficients());
                        const bool okF = PolesInside(f.GetCoefficients());
                        bool finite = true;
                        // The pole test reads only the two feedback coefficients, so the numerator
                        // has to be looked at here.
                        for (int i = 0; i < 5; ++i)
                            finite = finite && std::isfinite(d.GetCoefficients()[i]) &&
                                     std::isfinite(f.GetCoefficients()[i]);
                        // The increment sits behind the &&, so it runs only for a failing
                        // combination; the first ten are printed and the rest just counted.
                        if ((!okD || !okF || !finite) && ++failures <= 10)
                            ADD_FAILURE() << (okD ? "" : "double ") << (okF ? "" : "float ")
                                          << (finite ? "" : "not finite ") << "type " << type << " fs " << fs
                                          << " ratio " << ratio << " q " << q << " gain " << gain;
                    }
    EXPECT_EQ(failures, 0);
}

namespace {

std::vector<float> Noise(int n, unsigned seed)
{
    // A fixed seed gives the same signal on each run, so a failing index can be met again in a
    // debugger.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(static_cast<std::size_t>(n));
    for (float& x : v)
        x = dist(gen);
    return v;
}

// Section formula in long double over the float input, history kept across tap changes.
struct Reference
{
    // Two past inputs and two past outputs, newest in x1 and y1. The taps are passed in per step,
    // so they can change while the history stays.
    long double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    template <typename T>
    long double Step(const T* c, float xin)
    {
        const long double x = xin;
        // No denormal guard is added here. Tests that want it add 1e-15 to the result, and it does
        // not enter this history.
        const long double y = c[0] * x + c[3] * x1 + c[1] * x2 + c[4] * y1 + c[2] * y2;
        // The older values must move first; storing x before x1 is shifted would lose a sample.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

} // namespace

TEST(ZpBiquadFilterState, ProcessKeepsTheHistoryAcrossRedesigns)
{
    ZpBiquadFilter f;
    ZpBiquadFilterState state;
    f.Design(3, 0.0, 0.49 * 44100, 88200, 0.7071);
    const std::vector<float> x = Noise(4000, 3);
    std::vector<float> y(x.size());
    // A copy is needed since the redesign below overwrites the coefficients in place, and the
    // reference still has to replay the first 1500 samples with them.
    std::vector<double> c1(f.GetCoefficients(), f.GetCoefficients() + 5);
    f.Process(state, x.data(), y.data(), 1500);
    // Process itself loads the design into the state; no explicit Synchronize call comes before
    // it.
    EXPECT_EQ(state.GetDoubleCounter(), f.GetChangeCounter());
    f.Design(0, 9.0, 2000, 88200, 1.5);
    std::vector<double> c2(f.GetCoefficients(), f.GetCoefficients() + 5);
    f.Process(state, x.data() + 1500, y.data() + 1500, 2500);
    Reference ref;
    double peak = 0, err = 0;
    // The reference switches taps at sample 1500 and keeps its history. A state that cleared its
    // own at the redesign would drift apart from that sample on.
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const long double want = ref.Step(i < 1500 ? c1.data() : c2.data(), x[i]) + 1e-15L;
        peak = std::max(peak, std::abs(double(want)));
        err = std::max(err, std::abs(double(want - y[i])));
    }
    EXPECT_LT(err / peak, 1e-6);
    // Released: the history starts again from zero.
    state.Release();
    EXPECT_EQ(state.GetDoubleState(), nullptr);
    EXPECT_EQ(state.GetDoubleCounter(), -1);
    std::vector<float> again(100);
    // The state must rebuild itself on demand after the release, with the second design, the one
    // now in the filter.
    f.Process(state, x.data(), again.data(), 100);
    Reference fresh;
    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR(again[i], double(fresh.Step(c2.data(), x[i])), 1e-6);
}

TEST(ZpBiquadFilterState, SynchronizesOnlyWhenTheDesignMoved)
{
    ZpBiquadFilter f;
    ZpBiquadFilterState state;
    f.Design(8, 0.0, 1000, 48000, 1.0);
    ASSERT_TRUE(state.Synchronize(f));
    IppsIIRState64f_32f* library = state.GetDoubleState();
    const int loaded = state.GetDoubleCounter();
    // Nothing was designed since the last call, so neither the state pointer nor the recorded
    // counter may change.
    ASSERT_TRUE(state.Synchronize(f));
    EXPECT_EQ(state.GetDoubleState(), library);
    EXPECT_EQ(state.GetDoubleCounter(), loaded);
    f.Design(8, 0.0, 2000, 48000, 1.0);
    ASSERT_TRUE(state.Synchronize(f));
    EXPECT_EQ(state.GetDoubleState(), library); // taps reloaded into the same state
    EXPECT_EQ(state.GetDoubleCounter(), loaded + 1);
    // The double and float sides are separate: loading a double design leaves the float state
    // unallocated, with -1 as its counter.
    EXPECT_EQ(state.GetFloatState(), nullptr);
    EXPECT_EQ(state.GetFloatCounter(), -1);

    ZpBiquadFilterFloat ff;
    ff.Design(3, 0.0f, 24900.0f, 192000.0f, 0.9f);
    ASSERT_TRUE(state.SynchronizeFloat(ff));
    EXPECT_NE(state.GetFloatState(), nullptr);
    EXPECT_EQ(state.GetFloatCounter(), ff.GetChangeCounter());
}

TEST(ZpBiquadFilterState, FloatProcessAndInPlace)
{
    ZpBiquadFilterFloat f;
    ZpBiquadFilterState state;
    f.Design(3, 0.0f, 24900.0f, 192000.0f, 1.4142135f);
    std::vector<float> x = Noise(1000, 4);
    // The filter overwrites x, so the reference needs its own copy of the input.
    const std::vector<float> input = x;
    f.Process(state, x.data(), x.data(), 1000);
    Reference ref;
    double peak = 0, err = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const long double want = ref.Step(f.GetCoefficients(), input[i]) + 1e-15L;
        peak = std::max(peak, std::abs(double(want)));
        err = std::max(err, std::abs(double(want - x[i])));
    }
    // Looser than the 1e-6 of the double filter, as rounding in float feeds back through the
    // outputs.
    EXPECT_LT(err / peak, 1e-4);
    // Silence in, 1e-15 out: the guard keeps decaying outputs away from denormals.
    std::vector<float> zeros(64, 0.0f);
    ZpBiquadFilterState fresh;
    f.Process(fresh, zeros.data(), zeros.data(), 64);
    // Only the first sample is exact: later ones also contain the earlier guards, fed back through
    // the poles.
    EXPECT_EQ(zeros[0], 1e-15f);
}

TEST(ZpBiquadRuns, FollowTheSectionFormulaAndStateLayout)
{
    ZpBiquadFilter d;
    d.Design(0, 6.0, 3000, 48000, 0.8);
    const std::vector<float> x = Noise(257, 5);
    // Double runs: exactly the stated operation order.
    double state[4] = {0.1, -0.2, 0.3, -0.4};
    // The state order is x2, y2, x1, y1, as the shifts at the end of the loop show: the first pair
    // takes over the second, which takes the new input and output.
    double s0 = 0.1, s1 = -0.2, s2 = 0.3, s3 = -0.4;
    std::vector<float> out(x.size());
    BiquadRunDoubleSSE(d.GetCoefficients(), state, x.data(), out.data(), 257);
    const double* c = d.GetCoefficients();
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const double xi = x[i];
        // The brackets are part of the contract. Floating-point addition is not associative, so
        // another grouping, or the guard added earlier, could change the last bit and fail the
        // exact comparison.
        const double y = ((c[1] * s0 + c[3] * s2) + (c[2] * s1 + c[4] * s3)) + c[0] * xi + kZpDenormalGuard;
        ASSERT_EQ(out[i], static_cast<float>(y)) << i;
        s0 = s2;
        s1 = s3;
        s2 = xi;
        s3 = y;
    }
    EXPECT_EQ(state[0], s0);
    EXPECT_EQ(state[1], s1);
    EXPECT_EQ(state[2], s2);
    EXPECT_EQ(state[3], s3); // y kept unrounded
    // The unrounded state after every short count: the last output at each position of a run's
    // pairs and of its odd tail, to the bit.
    for (int n = 1; n <= 9; ++n)
    {
        // Each count starts again from the same history, so a wrong state points to that one
        // length and not to an earlier run.
        double run[4] = {0.1, -0.2, 0.3, -0.4};
        double f[4] = {0.1, -0.2, 0.3, -0.4};
        BiquadRunDoubleSSE(c, run, x.data(), out.data(), n);
        for (int i = 0; i < n; ++i)
        {
            const double xi = x[static_cast<std::size_t>(i)];
            const double y = ((c[1] * f[0] + c[3] * f[2]) + (c[2] * f[1] + c[4] * f[3])) + c[0] * xi + kZpDenormalGuard;
            f[0] = f[2];
            f[1] = f[3];
            f[2] = xi;
            f[3] = y;
        }
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(run[k], f[k]) << n << " samples, state " << k;
    }
    // Widening float to double is exact, so this run sees the same input values as the one before.
    std::vector<double> xd(x.begin(), x.end()), yd(x.size());
    double stateIO[4] = {0.1, -0.2, 0.3, -0.4};
    BiquadRunDoubleIOSSE(c, stateIO, xd.data(), yd.data(), 257);
    // The short runs rewrote out[0] to out[8], but from the same starting state and input, so they
    // still hold the start of the long run.
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_EQ(static_cast<float>(yd[i]), out[i]);

    // Float run.
    ZpBiquadFilterFloat f;
    f.Design(0, 6.0f, 3000.0f, 48000.0f, 0.8f);
    const float* cf = f.GetCoefficients();
    float fs[4] = {0.1f, -0.2f, 0.3f, -0.4f};
    float t0 = 0.1f, t1 = -0.2f, t2 = 0.3f, t3 = -0.4f;
    BiquadRunSSE(cf, fs, x.data(), out.data(), 257);
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        // The same grouping as in double, with each operation and the guard in float.
        const float y = (((cf[1] * t0 + cf[3] * t2) + (cf[2] * t1 + cf[4] * t3)) + cf[0] * x[i]) + 1e-15f;
        ASSERT_EQ(out[i], y) << i;
        t0 = t2;
        t1 = t3;
        t2 = x[i];
        t3 = y;
    }
    EXPECT_EQ(fs[3], t3);
    EXPECT_EQ(fs[2], t2);
    // A count of 0 changes nothing.
    double keep[4] = {1, 2, 3, 4};
    BiquadRunDoubleSSE(c, keep, x.data(), out.data(), 0);
    EXPECT_EQ(keep[3], 4.0);
    float keepF[4] = {1, 2, 3, 4};
    // A negative count must act like 0 and leave state and output alone.
    BiquadRunSSE(cf, keepF, x.data(), out.data(), -3);
    EXPECT_EQ(keepF[0], 1.0f);
}

// The float run skips the guard's add where it cannot change the sum; the bits must stay those
// of the plain formula at every magnitude, around the smallest magnitudes where the add is skipped
// (where the floats below a power of two are twice as dense) and on a tail decaying to the guard.
TEST(ZpBiquadRuns, FloatGuardKeepsTheFormulasBitsAtEveryMagnitude)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> x;
    // The guard of 1e-15 matters once it exceeds half the spacing of floats. Above 2^-25 half a
    // step is 1.78e-15 and the sum stays; below it half a step is 0.89e-15 and the sum moves. So
    // 2^-25 is unchanged while -2^-25, pulled towards zero, changes, which is why both signs and
    // both neighbours are tried.
    for (float m : {0x1p-22f, 0x1p-23f, 0x1p-24f, 0x1p-25f, 0x1p-26f, 0x1p-49f, 0x1p-50f, 0x1p-126f, 0x1p-140f})
        for (float v : {m, std::nextafter(m, 0.0f), std::nextafter(m, 1.0f)})
        {
            x.push_back(v);
            x.push_back(-v);
        }
    // -1e-15 cancels the guard to zero, while infinities and NaN must pass through the shortcut as
    // they do through the plain add.
    for (float v : {0.0f, -0.0f, 1e-15f, -1e-15f, -2e-15f, 1.0f, -0.75f, inf, -inf, nan})
        x.push_back(v);
    // c0 = 1 alone: y = (0 + x) + 1e-15.
    const float unit[5] = {1, 0, 0, 0, 0};
    std::vector<float> out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        float state[4] = {};
        BiquadRunSSE(unit, state, &x[i], &out[i], 1);
        const float y = (((0.0f * 0.0f + 0.0f * 0.0f) + (0.0f * 0.0f + 0.0f * 0.0f)) + 1.0f * x[i]) + 1e-15f;
        // Bits are compared because NaN never equals itself and 0 equals -0, so a plain comparison
        // would fail on the one and miss the other.
        EXPECT_EQ(std::bit_cast<uint32_t>(out[i]), std::bit_cast<uint32_t>(y)) << i << ": " << x[i];
        EXPECT_EQ(std::bit_cast<uint32_t>(state[3]), std::bit_cast<uint32_t>(y)) << i;
    }
    // A resonant section rung by noise, then silence: the output falls through every magnitude
    // down to where the guard holds it. Odd and even counts, the history carried across calls.
    ZpBiquadFilterFloat f;
    f.Design(0, 12.0f, 200.0f, 48000.0f, 8.0f);
    const float* c = f.GetCoefficients();
    std::vector<float> in = Noise(64, 9);
    // Only the first 64 samples are noise; the nearly 30000 zeros after them give the ringing time
    // to die away.
    in.resize(30001, 0.0f);
    std::vector<float> y(in.size());
    float state[4] = {};
    // The step to the next block uses the old n before n is renewed. Lengths run 1, 4, 13, 40,
    // 121, 364, 92 and so on, and the last one is cut to what remains.
    for (std::size_t at = 0, n = 1; at < in.size(); at += n, n = n * 3 % 1001 + 1)
        BiquadRunSSE(c, state, in.data() + at, y.data() + at, int(std::min(n, in.size() - at)));
    float t0 = 0, t1 = 0, t2 = 0, t3 = 0;
    bool small = false;
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        const float r = (((c[1] * t0 + c[3] * t2) + (c[2] * t1 + c[4] * t3)) + c[0] * in[i]) + 1e-15f;
        ASSERT_EQ(std::bit_cast<uint32_t>(y[i]), std::bit_cast<uint32_t>(r)) << i;
        // Records that the output fell below 1e-9. Without it a tail that never got so small would
        // pass without having tried the range in question.
        small |= std::abs(r) < 1e-9f;
        t0 = t2;
        t1 = t3;
        t2 = in[i];
        t3 = r;
    }
    EXPECT_TRUE(small); // the tail reached the magnitudes where the guard counts
    EXPECT_EQ(state[3], t3);
    EXPECT_EQ(state[1], t1);
}

TEST(ZpBiquadRuns, CascadesGiveTheBitsOfSectionAfterSection)
{
    // Section counts around the lane widths and the 32 sections of one pipeline, blocks shorter
    // and longer than the pipeline, out of place then in place, histories carried across blocks.
    for (int sections : {1, 2, 3, 4, 5, 10, 17, 32, 33, 45})
    {
        SCOPED_TRACE(sections);
        std::vector<double> cd;
        std::vector<float> cf;
        for (int k = 0; k < sections; ++k)
        {
            // The type cycles through all ten and the settings change with k, so that two swapped
            // sections would alter the result.
            ZpBiquadFilter d;
            d.Design(k % 10, 4.0 - k, 60.0 * (k + 1), 48000, 0.6 + 0.05 * k);
            // Sections lie one after another, so section k begins at 5 * k here and at 4 * k in
            // the state arrays.
            cd.insert(cd.end(), d.GetCoefficients(), d.GetCoefficients() + 5);
            ZpBiquadFilterFloat f;
            f.Design((k + 4) % 10, 2.0f, 15000.0f / float(k + 1), 48000.0f, 0.9f);
            cf.insert(cf.end(), f.GetCoefficients(), f.GetCoefficients() + 5);
        }
        const auto n = static_cast<std::size_t>(sections);
        std::vector<double> sd(4 * n, 0.0), rd(4 * n, 0.0);
        std::vector<float> sf(4 * n, 0.0f), rf(4 * n, 0.0f);
        const std::vector<float> x = Noise(2600, 11);
        std::vector<float> yd(x.size()), wd(x.size()), yf(x.size()), wf(x.size());
        int at = 0;
        // The blocks add up to the 2600 samples of x, which the loop therefore uses exactly once.
        for (int block : {1, 7, 40, 552, 2000})
        {
            const auto i = static_cast<std::size_t>(at);
            BiquadRunCascadeDoubleSSE(cd.data(), sd.data(), sections, x.data() + i, yd.data() + i, block);
            BiquadRunCascadeSSE(cf.data(), sf.data(), sections, x.data() + i, yf.data() + i, block);
            std::copy(x.begin() + at, x.begin() + at + block, wd.begin() + at);
            std::copy(x.begin() + at, x.begin() + at + block, wf.begin() + at);
            for (std::size_t k = 0; k < n; ++k)
            {
                // Each section reads the float output of the one before. The cascade can match
                // only if it also rounds to float between sections instead of handing doubles on.
                BiquadRunDoubleSSE(cd.data() + 5 * k, rd.data() + 4 * k, wd.data() + i, wd.data() + i, block);
                BiquadRunSSE(cf.data() + 5 * k, rf.data() + 4 * k, wf.data() + i, wf.data() + i, block);
            }
            at += block;
        }
        ASSERT_EQ(yd, wd);
        ASSERT_EQ(yf, wf);
        // The histories are compared as well, since a difference there might stay hidden in the
        // rounded output until a later block.
        EXPECT_EQ(sd, rd);
        EXPECT_EQ(sf, rf);
        // In place.
        std::vector<float> id = x, jf = x;
        // Both sides go on from the histories the blocks left behind, so the in-place pass does
        // not start from silence.
        BiquadRunCascadeDoubleSSE(cd.data(), sd.data(), sections, id.data(), id.data(), 2600);
        BiquadRunCascadeSSE(cf.data(), sf.data(), sections, jf.data(), jf.data(), 2600);
        wd = x;
        wf = x;
        for (std::size_t k = 0; k < n; ++k)
        {
            BiquadRunDoubleSSE(cd.data() + 5 * k, rd.data() + 4 * k, wd.data(), wd.data(), 2600);
            BiquadRunSSE(cf.data() + 5 * k, rf.data() + 4 * k, wf.data(), wf.data(), 2600);
        }
        EXPECT_EQ(id, wd);
        EXPECT_EQ(jf, wf);
    }
    // Nothing to do: the output stays as it was.
    double cd[5] = {1, 0, 0, 0, 0}, sd[4] = {};
    float cf[5] = {1, 0, 0, 0, 0}, sf[4] = {};
    float in[4] = {1, 2, 3, 4}, out[4] = {9, 9, 9, 9};
    // No sections means no work, not a copy of the input to the output.
    BiquadRunCascadeDoubleSSE(cd, sd, 0, in, out, 4);
    BiquadRunCascadeSSE(cf, sf, 1, in, out, 0);
    EXPECT_EQ(out[0], 9.0f);
    EXPECT_EQ(sf[3], 0.0f);
}

TEST(ZpBiquadRuns, StereoCascadeGivesEachChannelItsOwnCascade)
{
    // Two channels of different signals and histories through the same sections: each gets the
    // bits and the states of the one-channel cascade, out of place and in place, across blocks.
    for (int sections : {1, 2, 3, 6, 17, 32, 33})
    {
        SCOPED_TRACE(sections);
        std::vector<double> c;
        for (int k = 0; k < sections; ++k)
        {
            ZpBiquadFilter d;
            d.Design(k % 10, 6.0 - k, 50.0 * (k + 1), 44100, 0.7 + 0.03 * k);
            c.insert(c.end(), d.GetCoefficients(), d.GetCoefficients() + 5);
        }
        const auto n = static_cast<std::size_t>(sections);
        std::vector<double> sl(4 * n, 0.0), sr(4 * n, 0.0), rl(4 * n, 0.0), rr(4 * n, 0.0);
        // With equal histories in both channels a swap of the two states could go unnoticed at the
        // start. The reference gets the same values.
        for (std::size_t k = 0; k < 4 * n; ++k)
            sr[k] = rr[k] = 1e-3 * double(k % 7); // the right channel starts from another history
        const std::vector<float> xl = Noise(3000, 21), xr = Noise(3000, 22);
        std::vector<float> yl(xl.size()), yr(xl.size()), wl(xl.size()), wr(xl.size());
        int at = 0;
        // The first block is empty and must leave outputs and states untouched; the others add up
        // to the 3000 samples.
        for (int block : {0, 1, 5, 31, 64, 899, 2000})
        {
            const auto i = static_cast<std::size_t>(at);
            BiquadRunCascadeDoubleStereoSSE(c.data(), sl.data(), sr.data(), sections, xl.data() + i, xr.data() + i,
                                            yl.data() + i, yr.data() + i, block);
            BiquadRunCascadeDoubleSSE(c.data(), rl.data(), sections, xl.data() + i, wl.data() + i, block);
            BiquadRunCascadeDoubleSSE(c.data(), rr.data(), sections, xr.data() + i, wr.data() + i, block);
            at += block;
        }
        ASSERT_EQ(yl, wl);
        ASSERT_EQ(yr, wr);
        EXPECT_EQ(sl, rl);
        EXPECT_EQ(sr, rr);
        std::vector<float> il = xl, ir = xr;
        // Input and output are the same buffers here, while the references read the untouched
        // originals.
        BiquadRunCascadeDoubleStereoSSE(c.data(), sl.data(), sr.data(), sections, il.data(), ir.data(), il.data(),
                                        ir.data(), 3000);
        BiquadRunCascadeDoubleSSE(c.data(), rl.data(), sections, xl.data(), wl.data(), 3000);
        BiquadRunCascadeDoubleSSE(c.data(), rr.data(), sections, xr.data(), wr.data(), 3000);
        EXPECT_EQ(il, wl);
        EXPECT_EQ(ir, wr);
    }
}

TEST(ZpBiquadRuns, CascadesMatchTheSectionsRunOneAfterAnother)
{
    // Random stable sections (poles inside the unit circle, any zeros) from random states, in
    // blocks of random lengths, some shorter than the pipeline: the one-channel and the two-channel
    // cascades give the bits and the states of the single section run, section after section, for
    // every section count the steady steps are compiled for, and past them and past one pipeline.
    std::mt19937 random(12345);
    // Radii stay below 0.999, so even poles drawn at the edge decay and the outputs remain finite
    // over thousands of samples.
    std::uniform_real_distribution<double> unit(-1.0, 1.0), radius(0.0, 0.999), angle(0.0, kPi);
    for (int sections = 1; sections <= 34; ++sections)
    {
        SCOPED_TRACE(sections);
        const auto n = static_cast<std::size_t>(sections);
        std::vector<double> c(5 * n);
        for (std::size_t k = 0; k < n; ++k)
        {
            const double r = radius(random), theta = angle(random);
            c[5 * k + 0] = unit(random);              // b0
            c[5 * k + 1] = unit(random);              // b2
            // A conjugate pair at radius r and angle theta gives c2 = -r * r and c4 = 2 r
            // cos(theta). For r = 0.5 and theta = pi / 3 that is -0.25 and 0.5.
            c[5 * k + 2] = -r * r;                    // -a2
            c[5 * k + 3] = 2.0 * unit(random);        // b1
            c[5 * k + 4] = 2.0 * r * std::cos(theta); // -a1
        }
        std::vector<double> sl(4 * n), sr(4 * n), sm(4 * n);
        for (std::size_t k = 0; k < 4 * n; ++k)
        {
            sl[k] = unit(random);
            sr[k] = unit(random);
            sm[k] = unit(random);
        }
        // Copied before anything runs, so both sides start from the same random histories.
        std::vector<double> rl = sl, rr = sr, rm = sm;
        // Lengths just around the section count try blocks that end while the pipeline is still
        // filling or has only just filled. With one section the second length is 0.
        std::vector<int> blocks = {1, sections - 1, sections, sections + 1, 600};
        for (int b = 0; b < 12; ++b)
            blocks.push_back(1 + static_cast<int>(random() % 600));
        // Summed first so that the signals are exactly as long as all blocks together.
        int total = 0;
        for (int block : blocks)
            total += block;
        const std::vector<float> xl = Noise(total, 31), xr = Noise(total, 32), xm = Noise(total, 33);
        std::vector<float> yl(xl.size()), yr(xl.size()), ym(xl.size());
        // The references start as copies of the input and are filtered in place, block by block;
        // samples past the current block are still raw input.
        std::vector<float> wl = xl, wr = xr, wm = xm;
        int at = 0;
        for (std::size_t b = 0; b < blocks.size(); ++b)
        {
            const int block = blocks[b];
            const auto i = static_cast<std::size_t>(at);
            if (b % 2 == 0)
            {
                BiquadRunCascadeDoubleStereoSSE(c.data(), sl.data(), sr.data(), sections, xl.data() + i, xr.data() + i,
                                                yl.data() + i, yr.data() + i, block);
                BiquadRunCascadeDoubleSSE(c.data(), sm.data(), sections, xm.data() + i, ym.data() + i, block);
            }
            else // in place
            {
                // The input block is moved into the output buffer first, so source and destination
                // coincide and the cascade may not read a sample it has already overwritten.
                std::copy(xl.begin() + at, xl.begin() + at + block, yl.begin() + at);
                std::copy(xr.begin() + at, xr.begin() + at + block, yr.begin() + at);
                std::copy(xm.begin() + at, xm.begin() + at + block, ym.begin() + at);
                BiquadRunCascadeDoubleStereoSSE(c.data(), sl.data(), sr.data(), sections, yl.data() + i, yr.data() + i,
                                                yl.data() + i, yr.data() + i, block);
                BiquadRunCascadeDoubleSSE(c.data(), sm.data(), sections, ym.data() + i, ym.data() + i, block);
            }
            // One section covers the whole block before the next begins, while its history waits
            // in its own four values.
            for (std::size_t k = 0; k < n; ++k)
            {
                BiquadRunDoubleSSE(c.data() + 5 * k, rl.data() + 4 * k, wl.data() + i, wl.data() + i, block);
                BiquadRunDoubleSSE(c.data() + 5 * k, rr.data() + 4 * k, wr.data() + i, wr.data() + i, block);
                BiquadRunDoubleSSE(c.data() + 5 * k, rm.data() + 4 * k, wm.data() + i, wm.data() + i, block);
            }
            at += block;
            // Checked after each block and fatal, so the message names the first block where the
            // states part.
            ASSERT_EQ(sl, rl) << "block " << b;
            ASSERT_EQ(sr, rr) << "block " << b;
            ASSERT_EQ(sm, rm) << "block " << b;
        }
        // Compares bits, as vector equality would accept 0 for -0. Passing both end iterators also
        // makes unequal lengths a mismatch.
        const auto same = [](const std::vector<float>& a, const std::vector<float>& b) {
            return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](float p, float q) {
                return std::bit_cast<std::uint32_t>(p) == std::bit_cast<std::uint32_t>(q);
            });
        };
        EXPECT_TRUE(same(yl, wl));
        EXPECT_TRUE(same(yr, wr));
        EXPECT_TRUE(same(ym, wm));
    }
}
