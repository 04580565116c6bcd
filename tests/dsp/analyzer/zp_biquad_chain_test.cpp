/*
 * Checks the cascade and chain runners against a slow reference built from the same coefficients,
 * then checks the stereo runner against two mono runs. Seeded noise goes through the code under
 * test and through Section objects nested in processing order, and the largest error is judged
 * relative to the largest reference sample. The stereo test uses no tolerance: identically
 * designed chains must give equal floats and equal double histories. Filter histories persist
 * between Process calls, so both sides must see the same samples in the same order.
 */
#include "dsp/analyzer/zp_biquad_chain.h"
#include "platform/ipp/zp_ipp_iir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// A fixed seed gives the same samples in [-1, 1) on each run, so two calls with one seed can stand
// for the same signal.
std::vector<float> Noise(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(static_cast<std::size_t>(n));
    for (float& x : v)
        x = dist(gen);
    return v;
}

// One section in long double; its output rounded to float and given 1e-15 like a runner's block.
template <typename T>
struct Section
{
    // Borrowed from the filter, which must outlive the Section and must not be redesigned while it
    // runs. Taking the filter's own coefficients keeps their rounding out of the comparison,
    // leaving the runner's arithmetic.
    const T* c;
    long double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    float Step(float xin)
    {
        const long double x = xin;
        // The storage order is not the textbook one: c[0], c[3], c[1] weight x, x1, x2, and c[4],
        // c[2] weight y1, y2. Feedback is added, so its coefficients are stored with the sign
        // already turned.
        const long double y = c[0] * x + c[3] * x1 + c[1] * x2 + c[4] * y1 + c[2] * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        // The history keeps the unrounded sum without the 1e-15 offset; rounding affects what the
        // next section receives, not this section's own feedback.
        y1 = y;
        return static_cast<float>(y) + 1e-15f;
    }
};

} // namespace

TEST(ZpBiquadCascade3, DecimationLowPassAgainstDirectForm)
{
    ZpBiquadFilterFloat designs[3];
    ZpBiquadFilterState states[3];
    ZpBiquadCascade3::DesignLowPass(designs, 24900.0f, 192000.0f);
    EXPECT_EQ(designs[0].GetQ(), 1.4142135f);
    EXPECT_EQ(designs[1].GetQ(), 0.9f);
    EXPECT_EQ(designs[2].GetQ(), 0.48f);
    EXPECT_EQ(designs[2].GetType(), 3);
    const std::vector<float> x = Noise(3000, 1);
    std::vector<float> y(x.size());
    // Two calls split the input at sample 1000 while the reference runs straight through all 3000,
    // so a state not carried from one call to the next shows up as error from there on.
    ZpBiquadCascade3::Process(designs, states, x.data(), y.data(), 1000);
    ZpBiquadCascade3::Process(designs, states, x.data() + 1000, y.data() + 1000, 2000);
    Section<float> s0{designs[0].GetCoefficients()}, s1{designs[1].GetCoefficients()}, s2{designs[2].GetCoefficients()};
    double peak = 0, err = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        // The innermost call is the first section. The nesting must follow the order of designs,
        // because each stage rounds its output to float before the next one reads it.
        const float want = s2.Step(s1.Step(s0.Step(x[i])));
        peak = std::max(peak, std::abs(double(want)));
        err = std::max(err, std::abs(double(want) - y[i]));
    }
    EXPECT_LT(err / peak, 1e-4);
    // DC passes with unity gain.
    std::vector<float> ones(4000, 1.0f);
    // New states keep the noise run's tail out of the DC check. The run is in place, and just the
    // last of 4000 samples is compared, after the start-up transient has died away.
    ZpBiquadFilterState fresh[3];
    ZpBiquadCascade3::Process(designs, fresh, ones.data(), ones.data(), 4000);
    EXPECT_NEAR(ones.back(), 1.0f, 1e-5);
}

TEST(ZpBiquadChain, ActiveChainRunsItsSectionsAndInactiveCopies)
{
    ZpBiquadChain chain(3);
    chain.GetFilter(0).Design(0, 6.0, 1000, 48000, 1.0);
    chain.GetFilter(1).Design(4, 0.0, 80, 48000, 0.7071);
    chain.GetFilter(2).Design(2, -3.0, 8000, 48000, 0.7);
    const std::vector<float> x = Noise(2048, 2);
    std::vector<float> y(x.size());
    chain.Process(x.data(), y.data(), 2048);
    // These sections hold double coefficients, unlike the cascade's float ones, and the bound
    // below is accordingly 1e-6 of the peak instead of 1e-4.
    Section<double> a{chain.GetFilter(0).GetCoefficients()}, b{chain.GetFilter(1).GetCoefficients()},
        c{chain.GetFilter(2).GetCoefficients()};
    double peak = 0, err = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const float want = c.Step(b.Step(a.Step(x[i])));
        peak = std::max(peak, std::abs(double(want)));
        err = std::max(err, std::abs(double(want) - y[i]));
    }
    EXPECT_LT(err / peak, 1e-6);

    // Starting z at zero proves that an inactive chain writes its output: leaving the buffer alone
    // would fail the comparison with x.
    chain.SetActive(false);
    std::vector<float> z(x.size(), 0.0f);
    chain.Process(x.data(), z.data(), 2048);
    EXPECT_EQ(z, x);
    chain.Process(z.data(), z.data(), 2048); // same buffer: untouched
    EXPECT_EQ(z, x);
    ZpBiquadChain empty;
    empty.Process(x.data(), z.data(), 2048);
    EXPECT_EQ(z, x);
}

namespace {

// Two chains of n sections with different designs per channel.
void DesignPair(ZpBiquadChain& left, ZpBiquadChain& right, int n)
{
    // The section counts come first because the loop then designs sections 0 to n - 1 through
    // GetFilter.
    left.SetSectionCount(n);
    right.SetSectionCount(n);
    for (int i = 0; i < n; ++i)
    {
        // With n = 21 each channel passes through all ten types, three apart at every index. Left
        // frequencies run from 40 up to 40 * 21 * 21 = 17640, right ones from 15000 down to 15000
        // / 21 = 714, all below half of 48000. A lane that took its neighbour's coefficients would
        // therefore change the result.
        left.GetFilter(i).Design(i % 10, 3.0 + i, 40.0 * (i + 1) * (i + 1), 48000, 0.5 + 0.1 * i);
        right.GetFilter(i).Design((i + 3) % 10, -2.0 * i, 15000.0 / (i + 1), 48000, 1.5);
    }
}

// Every section's double history, in order.
std::vector<double> Histories(ZpBiquadChain& chain)
{
    std::vector<double> all;
    for (int i = 0; i < chain.GetSectionCount(); ++i)
    {
        double h[4] = {};
        // Each section adds four doubles, so chains of equal length give vectors that can be
        // compared element by element.
        ZpIppIIRGetHistory64f_32f(chain.GetState(i).GetDoubleState(), h);
        all.insert(all.end(), h, h + 4);
    }
    return all;
}

} // namespace

TEST(ZpBiquadChain, StereoRunGivesTheBitsOfTwoMonoRuns)
{
    // Up to and beyond one group of sixteen sections, blocks split unevenly, out of place and in
    // place; the histories carry across blocks in both forms.
    for (int n : {1, 3, 16, 21})
    {
        // Of the counts tried, 21 is one full group of sixteen plus a remainder of five, and 16
        // fills a group exactly.
        SCOPED_TRACE(n);
        ZpBiquadChain monoL, monoR, stereoL, stereoR;
        DesignPair(monoL, monoR, n);
        DesignPair(stereoL, stereoR, n);
        const std::vector<float> l = Noise(3000, 7), r = Noise(3000, 8);
        std::vector<float> ml(l.size()), mr(r.size()), sl(l.size()), sr(r.size());
        int at = 0;
        // The blocks start at 0, 1, 65 and 1000 and add up to the 3000 samples, so the later calls
        // begin at odd offsets as well as even ones.
        for (int block : {1, 64, 935, 2000})
        {
            const auto i = static_cast<std::size_t>(at);
            monoL.Process(l.data() + i, ml.data() + i, block);
            monoR.Process(r.data() + i, mr.data() + i, block);
            ZpBiquadChain::ProcessStereo(stereoL, stereoR, l.data() + i, r.data() + i, sl.data() + i, sr.data() + i,
                                         block);
            at += block;
        }
        // Exact comparison is intended: the stereo path has to do the same operations in the same
        // order as the mono path, not merely come close.
        EXPECT_EQ(ml, sl);
        EXPECT_EQ(mr, sr);
        // The histories in double too: a sum taken in another order changes them in the last bit,
        // which the float outputs seldom show.
        EXPECT_EQ(Histories(monoL), Histories(stereoL));
        EXPECT_EQ(Histories(monoR), Histories(stereoR));
        // In place, continuing the same histories.
        std::vector<float> il = l, ir = r;
        // The mono runs read l and r again, out of place, while the stereo run overwrites its
        // copies. Both continue from the histories left by the blocks above, so this pass also
        // covers a start from non-zero state.
        monoL.Process(l.data(), ml.data(), 3000);
        monoR.Process(r.data(), mr.data(), 3000);
        ZpBiquadChain::ProcessStereo(stereoL, stereoR, il.data(), ir.data(), il.data(), ir.data(), 3000);
        EXPECT_EQ(ml, il);
        EXPECT_EQ(mr, ir);
        EXPECT_EQ(Histories(monoL), Histories(stereoL));
        EXPECT_EQ(Histories(monoR), Histories(stereoR));
    }
    // Chains that cannot share lanes (different lengths, one inactive) still give the mono results.
    ZpBiquadChain a, b, c, d;
    DesignPair(a, b, 4);
    DesignPair(c, d, 4);
    // Now a and c have four sections while b and d have two. Shortening and redesigning b and d
    // alike keeps each stereo chain equal to its mono partner.
    b.SetSectionCount(2);
    d.SetSectionCount(2);
    for (int i = 0; i < 2; ++i)
    {
        b.GetFilter(i).Design(0, 6.0, 1000, 48000, 1.0);
        d.GetFilter(i).Design(0, 6.0, 1000, 48000, 1.0);
    }
    const std::vector<float> x = Noise(500, 9);
    std::vector<float> ya(500), yb(500), yc(500), yd(500);
    a.Process(x.data(), ya.data(), 500);
    b.Process(x.data(), yb.data(), 500);
    ZpBiquadChain::ProcessStereo(c, d, x.data(), x.data(), yc.data(), yd.data(), 500);
    EXPECT_EQ(ya, yc);
    EXPECT_EQ(yb, yd);
    // Only c is switched off, so its channel must come out as a plain copy of x whatever histories
    // it holds from the run before.
    c.SetActive(false);
    ZpBiquadChain::ProcessStereo(c, d, x.data(), x.data(), yc.data(), yd.data(), 500);
    EXPECT_EQ(yc, x);
}
