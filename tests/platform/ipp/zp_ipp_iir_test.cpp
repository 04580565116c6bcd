/*
 * Checks the biquad IIR filters, with float and with double taps, against a direct-form-I
 * recursion kept in long double. LowPass designs the taps, Noise supplies repeatable input, and
 * Reference is stepped sample by sample while the library runs in blocks, so history lost at a
 * block edge or a tap change shows up as an error. The remaining cases cover refused arguments,
 * the starting history, and a cascade that must match its sections run one after another bit for
 * bit. A state carries its history from call to call, so the order of the calls on it matters.
 */
#include "platform/ipp/zp_ipp_iir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Direct-form-I reference in long double over the float input.
struct Reference
{
    // The last two inputs and outputs. They start at zero, which matches a library state created
    // with a null history.
    long double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    // The taps are read as B0, B1, B2, A0, A1, A2. They are passed on each call, so a test can
    // change them mid-signal while the history stays.
    float Step(const double* t, float xin)
    {
        const long double a0 = t[3];
        const long double x = xin;
        const long double y = (t[0] * x + t[1] * x1 + t[2] * x2 - t[4] * y1 - t[5] * y2) / a0;
        // The older value must move first; assigning x1 or y1 before this would lose the sample
        // that x2 or y2 needs.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        // Rounding happens on the returned value only; y1 keeps the full precision for the next
        // step.
        return static_cast<float>(y);
    }
};

std::vector<float> Noise(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(static_cast<std::size_t>(n));
    for (float& x : v)
        x = dist(gen);
    return v;
}

// RBJ low pass at f0/fs, Q.
void LowPass(double f0, double fs, double q, double* taps)
{
    // Needs f0 between 0 and fs/2 and q above 0. For f0 = fs/4 and q = 0.5, cs is 0, alpha is 1
    // and a0 is 2, giving taps 0.25, 0.5, 0.25, 1, 0, 0, whose gain for a constant input is 1.
    const double w = 2 * 3.14159265358979323846 * f0 / fs;
    const double alpha = std::sin(w) / (2 * q), cs = std::cos(w);
    const double a0 = 1 + alpha;
    taps[0] = (1 - cs) / 2 / a0;
    taps[1] = (1 - cs) / a0;
    taps[2] = (1 - cs) / 2 / a0;
    // The other taps are already divided by a0, so A0 is 1.
    taps[3] = 1;
    taps[4] = -2 * cs / a0;
    taps[5] = (1 - alpha) / a0;
}

double MaxRelativeError(const std::vector<float>& got, const std::vector<float>& want)
{
    // The error is measured against the peak of want rather than sample by sample, so samples near
    // zero do not inflate it. want must hold a non-zero sample, as the peak is the divisor.
    double peak = 0, err = 0;
    for (std::size_t i = 0; i < want.size(); ++i)
    {
        peak = std::max(peak, std::abs(static_cast<double>(want[i])));
        err = std::max(err, std::abs(static_cast<double>(got[i]) - want[i]));
    }
    return err / peak;
}

} // namespace

TEST(ZpIppIIR, DoubleTapsMatchDirectFormIAcrossBlocksAndTapChanges)
{
    double taps[6], taps2[6];
    LowPass(0.49 * 44100, 88200, 0.7071, taps);
    LowPass(1000, 48000, 2.0, taps2);
    IppsIIRState64f_32f* state = nullptr;
    ASSERT_EQ(ippsIIRInitAlloc64f_BiQuad_32f(&state, taps, 1, nullptr), ippStsNoErr);
    const std::vector<float> x = Noise(3000, 1);
    std::vector<float> got(x.size()), want(x.size());
    Reference ref;
    // Blocks of odd sizes, taps switched at sample 1000 with the history kept.
    std::size_t pos = 0;
    // The first three blocks add up to 1 + 17 + 982 = 1000, so the tap change falls exactly on a
    // block edge; 500 and 1500 complete the 3000 samples.
    for (int block : {1, 17, 982, 500, 1500})
    {
        if (pos == 1000)
        {
            ASSERT_EQ(ippsIIRSetTaps64f_32f(taps2, state), ippStsNoErr);
        }
        ASSERT_EQ(ippsIIR64f_32f(x.data() + pos, got.data() + pos, block, state), ippStsNoErr);
        pos += static_cast<std::size_t>(block);
    }
    // The reference runs without blocks, so the result must not depend on how the input was cut.
    for (std::size_t i = 0; i < x.size(); ++i)
        want[i] = ref.Step(i < 1000 ? taps : taps2, x[i]);
    EXPECT_LT(MaxRelativeError(got, want), 1e-6);
    // In place gives the same.
    std::vector<float> again = x;
    IppsIIRState64f_32f* state2 = nullptr;
    ASSERT_EQ(ippsIIRInitAlloc64f_BiQuad_32f(&state2, taps, 1, nullptr), ippStsNoErr);
    ASSERT_EQ(ippsIIR64f_32f_I(again.data(), 1000, state2), ippStsNoErr);
    // Only the first 1000 samples are comparable, because got uses the second tap set after that.
    // The match is exact, not within a tolerance.
    EXPECT_TRUE(std::equal(again.begin(), again.begin() + 1000, got.begin()));
    EXPECT_EQ(ippsIIRFree64f_32f(state), ippStsNoErr);
    EXPECT_EQ(ippsIIRFree64f_32f(state2), ippStsNoErr);
}

TEST(ZpIppIIR, FloatTapsAndSeveralSectionsAndUnnormalisedA0)
{
    // The analyser's decimation low pass: 24.9 kHz at 192 kHz, three sections.
    double d[3][6];
    const double qs[3] = {1.4142135, 0.9, 0.48};
    float taps[18];
    for (int s = 0; s < 3; ++s)
    {
        LowPass(24900, 192000, qs[s], d[s]);
        for (int k = 0; k < 6; ++k)
        {
            taps[6 * s + k] = static_cast<float>(d[s][k] * 2.0); // A0 = 2: divided out
            // The reference takes back the rounded float taps, so the comparison measures the
            // filter's arithmetic and not the loss from storing the taps as float.
            d[s][k] = static_cast<double>(taps[6 * s + k]);
        }
    }
    IppsIIRState_32f* state = nullptr;
    ASSERT_EQ(ippsIIRInitAlloc_BiQuad_32f(&state, taps, 3, nullptr), ippStsNoErr);
    const std::vector<float> x = Noise(2000, 2);
    std::vector<float> got(x.size()), want(x.size());
    ASSERT_EQ(ippsIIR_32f(x.data(), got.data(), 2000, state), ippStsNoErr);
    Reference ref[3];
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        // The value passed between sections is a float here, since Step rounds its result. Each
        // section has its own Reference and therefore its own history.
        float v = x[i];
        for (int s = 0; s < 3; ++s)
            v = ref[s].Step(d[s], v);
        want[i] = v;
    }
    EXPECT_LT(MaxRelativeError(got, want), 1e-4);
    // From here on just the status codes are checked: an in-place call and a reload of all 18 taps
    // on a running state.
    ASSERT_EQ(ippsIIR_32f_I(got.data(), 10, state), ippStsNoErr);
    ASSERT_EQ(ippsIIRSetTaps_32f(taps, state), ippStsNoErr);
    EXPECT_EQ(ippsIIRFree_32f(state), ippStsNoErr);
}

TEST(ZpIppIIR, FailuresLeaveNoState)
{
    // A0, at index 3, is zero, and the taps would have to be divided by it.
    const double zeroA0[6] = {1, 0, 0, 0, 0, 0};
    IppsIIRState64f_32f* state = reinterpret_cast<IppsIIRState64f_32f*>(16);
    EXPECT_EQ(ippsIIRInitAlloc64f_BiQuad_32f(&state, zeroA0, 1, nullptr), ippStsDivByZeroErr);
    EXPECT_EQ(state, nullptr);
    EXPECT_EQ(ippsIIRInitAlloc64f_BiQuad_32f(&state, nullptr, 1, nullptr), ippStsNullPtrErr);
    const double ok[6] = {0.5, 0, 0, 1, 0, 0};
    EXPECT_EQ(ippsIIRInitAlloc64f_BiQuad_32f(&state, ok, 0, nullptr), ippStsSizeErr);
    ASSERT_EQ(ippsIIRInitAlloc64f_BiQuad_32f(&state, ok, 1, nullptr), ippStsNoErr);
    // A failed tap load keeps the old taps.
    EXPECT_EQ(ippsIIRSetTaps64f_32f(zeroA0, state), ippStsDivByZeroErr);
    // The taps still in force halve the input, so 2, 4, 6 must give 1, 2, 3. The refused
    // zero-length call must leave these values alone, or the results would differ.
    float v[3] = {2, 4, 6};
    EXPECT_EQ(ippsIIR64f_32f_I(v, 0, state), ippStsSizeErr);
    ASSERT_EQ(ippsIIR64f_32f_I(v, 3, state), ippStsNoErr);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[2], 3.0f);
    // A state of the other kind is refused.
    EXPECT_EQ(ippsIIR_32f_I(v, 3, reinterpret_cast<IppsIIRState_32f*>(state)), ippStsContextMatchErr);
    EXPECT_EQ(ippsIIRFree64f_32f(state), ippStsNoErr);
    EXPECT_EQ(ippsIIRFree_32f(nullptr), ippStsNullPtrErr);
}

TEST(ZpIppIIR, InitialHistory)
{
    const double taps[6] = {1, 1, 1, 1, 0, 0}; // y = x + x1 + x2
    // With zero input the output shows the history alone: first 0 + 2 + 3 = 5, then 0 + 0 + 2 = 2.
    // This fixes the order as x1, x2, since swapped entries would give 3 for the second sample.
    const double history[4] = {2, 3, 0, 0};
    IppsIIRState64f_32f* state = nullptr;
    ASSERT_EQ(ippsIIRInitAlloc64f_BiQuad_32f(&state, taps, 1, history), ippStsNoErr);
    float v[2] = {0, 0};
    ASSERT_EQ(ippsIIR64f_32f_I(v, 2, state), ippStsNoErr);
    EXPECT_EQ(v[0], 5.0f);
    EXPECT_EQ(v[1], 2.0f);
    ippsIIRFree64f_32f(state);
}

// The pipelined cascade gives the bits of the section after section run: even and odd section
// counts, blocks of one and two samples and longer ones, in place and out of place, histories
// carried across blocks and a tap change.
TEST(ZpIppIIR, CascadeGivesTheBitsOfSectionAfterSection)
{
    for (int count : {1, 2, 3, 4, 7})
    {
        SCOPED_TRACE(count);
        std::vector<IppsIIRState64f_32f*> pipelined(static_cast<std::size_t>(count)), serial(pipelined.size());
        for (int k = 0; k < count; ++k)
        {
            double taps[6];
            LowPass(300.0 * (k + 1), 48000, 0.6 + 0.3 * k, taps);
            // The starting histories differ between sections, so mixing up two sections' states
            // changes the output. Section 2, for example, starts with 0.5, -0.5, 0.125, 1.5.
            const double history[4] = {0.25 * k, -0.5, 0.125, 0.75 * k};
            ASSERT_EQ(ippsIIRInitAlloc64f_BiQuad_32f(&pipelined[static_cast<std::size_t>(k)], taps, 1, history),
                      ippStsNoErr);
            ASSERT_EQ(ippsIIRInitAlloc64f_BiQuad_32f(&serial[static_cast<std::size_t>(k)], taps, 1, history),
                      ippStsNoErr);
        }
        const std::vector<float> x = Noise(1200, 11);
        std::vector<float> got(x.size()), want(x.size());
        std::size_t at = 0;
        // The blocks add up to 1200, the length of x. The taps of the first section change before
        // the block of 97, at sample 23, on both sides alike.
        for (int block : {1, 2, 3, 8, 9, 97, 1080})
        {
            if (block == 97)
            {
                double taps[6];
                LowPass(5000, 48000, 2.0, taps);
                ASSERT_EQ(ippsIIRSetTaps64f_32f(taps, pipelined[0]), ippStsNoErr);
                ASSERT_EQ(ippsIIRSetTaps64f_32f(taps, serial[0]), ippStsNoErr);
            }
            // Odd block lengths (1, 3, 9, 97) run in place and even ones (2, 8, 1080) out of
            // place, so both forms continue the same histories.
            const bool inPlace = block % 2 == 1;
            if (inPlace)
                std::copy(x.begin() + static_cast<std::ptrdiff_t>(at),
                          x.begin() + static_cast<std::ptrdiff_t>(at) + block, got.begin() + static_cast<std::ptrdiff_t>(at));
            ASSERT_EQ(ZpIppIIRCascade64f_32f(pipelined.data(), count, inPlace ? got.data() + at : x.data() + at,
                                             got.data() + at, block, 1e-15f),
                      ippStsNoErr);
            // The first section reads the input and each later one filters want in place, which is
            // the plain serial order the cascade must reproduce.
            const float* in = x.data() + at;
            for (IppsIIRState64f_32f* s : serial)
            {
                ASSERT_EQ(ZpIppIIROffset64f_32f(in, want.data() + at, block, s, 1e-15f), ippStsNoErr);
                in = want.data() + at;
            }
            at += static_cast<std::size_t>(block);
        }
        EXPECT_EQ(got, want);
        for (int k = 0; k < count; ++k)
        {
            EXPECT_EQ(ippsIIRFree64f_32f(pipelined[static_cast<std::size_t>(k)]), ippStsNoErr);
            EXPECT_EQ(ippsIIRFree64f_32f(serial[static_cast<std::size_t>(k)]), ippStsNoErr);
        }
    }
    // A state listed twice or one of several sections is refused; nothing runs.
    const double taps[12] = {0.5, 0, 0, 1, 0, 0, 0.5, 0, 0, 1, 0, 0};
    IppsIIRState64f_32f *one = nullptr, *two = nullptr;
    ASSERT_EQ(ippsIIRInitAlloc64f_BiQuad_32f(&one, taps, 1, nullptr), ippStsNoErr);
    ASSERT_EQ(ippsIIRInitAlloc64f_BiQuad_32f(&two, taps, 2, nullptr), ippStsNoErr);
    float v[2] = {2, 4};
    IppsIIRState64f_32f* twice[2] = {one, one};
    EXPECT_EQ(ZpIppIIRCascade64f_32f(twice, 2, v, v, 2, 0.0f), ippStsContextMatchErr);
    EXPECT_EQ(ZpIppIIRCascade64f_32f(&two, 1, v, v, 2, 0.0f), ippStsContextMatchErr);
    EXPECT_EQ(ZpIppIIRCascade64f_32f(&one, 1, v, v, 0, 0.0f), ippStsSizeErr);
    // Had either of the first two calls filtered anything, two halvings would have left 0.5 here
    // instead of 2.
    EXPECT_EQ(v[0], 2.0f);
    EXPECT_EQ(ippsIIRFree64f_32f(one), ippStsNoErr);
    EXPECT_EQ(ippsIIRFree64f_32f(two), ippStsNoErr);
}
