/*
 * Checks a vibrato processor against closed-form results: test signals go through Process and come
 * out delayed by an amount that an LFO table steers. A constant table freezes the delay, so one
 * impulse shows delay and gain directly, while a sine table lets the output be compared with a
 * sine read at the computed position. The tests call Init with channels and rate, then Prepare
 * with settings, then Process. Prepare also reports a latency change, and switching the read mode
 * clears the sound held inside.
 */
#include "products/zp_vibrato/zp_vibrato_processor.h"

#include "support/zp_counting_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Lfo
{
    // A cycle has 8192 steps and one more entry that repeats the first: at i = 8192 the modulo
    // gives sin(0), so a read between entry 8191 and its right neighbour runs into the next cycle
    // without a jump.
    float table[8193];
    explicit Lfo(double value) { std::fill(std::begin(table), std::end(table), static_cast<float>(value)); }
    static Lfo Sine()
    {
        Lfo l(0.0);
        for (int32_t i = 0; i <= 8192; i++)
            l.table[i] = static_cast<float>(std::sin(2.0 * kPi * (i % 8192) / 8192.0));
        return l;
    }
};

// Runs a mono signal through in blocks, in place.
void RunInPlace(ZpVibratoProcessor& p, std::vector<float>& signal, int32_t block)
{
    // The last block is cut to what is left: 20000 samples in blocks of 256 give 78 full blocks
    // and one of 32, so nothing is read past the vector's end.
    for (size_t at = 0; at < signal.size(); at += static_cast<size_t>(block))
    {
        float* io[1] = {signal.data() + at};
        p.Process(io, io, static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(block), signal.size() - at)));
    }
}

// The output is the input read D(n) = 20 + (1 - E(n x rate / fs)) x depth samples back, so a sine of
// f0 comes out as sin(w0 (n - D(n))): instantaneous frequency f0 (1 - dD/dn), +-4.56 % at the
// defaults (depth 80 samples, 4 Hz at 44100 Hz).
TEST(ZpVibratoProcessor, OutputFollowsTheModulatedDelay)
{
    const Lfo lfo = Lfo::Sine();
    // The plain read gets tones near a hundredth of the sample rate (441 / 44100), the sinc read
    // gets tones above a quarter of it (13000 / 44100 = 0.29) and a tolerance ten times wider.
    const struct { double rate, f0, depth, lfoHz; bool sinc; double tolerance; } cases[] = {
        {44100.0, 441.0, 0.4, 4.0, false, 2e-4},  {44100.0, 13000.0, 0.4, 4.0, true, 2e-3},
        {48000.0, 300.0, 1.0, 7.5, false, 2e-4},  {22050.0, 6000.0, 0.2, 2.0, true, 2e-3},
        {96000.0, 1000.0, 0.7, 12.0, false, 2e-4}, {192000.0, 50000.0, 1.0, 0.5, true, 2e-3},
    };
    for (const auto& c : cases)
    {
        ZpVibratoProcessor p(lfo.table);
        p.Init(1, c.rate);
        ZpVibratoSettings s;
        s.depth = c.depth;
        s.rate = c.lfoHz;
        s.sinc = c.sinc;
        p.Prepare(s);
        const double depth = std::fmax(1.0, std::fmin(c.rate * ZpVibratoProcessor::kDepthPerRate * c.depth,
                                                      static_cast<double>(p.GetMaxDepth())));
        const double w0 = 2.0 * kPi * c.f0 / c.rate;
        std::vector<float> signal(20000);
        for (size_t n = 0; n < signal.size(); n++)
            signal[n] = static_cast<float>(std::sin(w0 * static_cast<double>(n)));
        RunInPlace(p, signal, 256);
        double worst = 0.0;
        // The start at 1000 leaves out samples whose read position is still before the signal. The
        // longest such wait is at 192000 Hz, about 20 + 870 = 890 samples, and the rising LFO
        // shortens it there.
        for (int32_t n = 1000; n < 20000; n++)
        {
            const double e = std::sin(2.0 * kPi * std::fmod(n * c.lfoHz / c.rate, 1.0));
            const double d = 20.0 + (1.0 - e) * depth;
            worst = std::fmax(worst, std::abs(signal[static_cast<size_t>(n)] - std::sin(w0 * (n - d))));
        }
        EXPECT_LT(worst, c.tolerance) << c.rate << " " << c.f0 << " " << c.sinc;
    }
}

// With v as defined below, the gain is 1 - tremolo x (1 - v), or 1 - tremolo x v when inverted: E
// = -1 with 0.5 gives 0.5, and inversion moves that dip to E = 1.
TEST(ZpVibratoProcessor, DelayExtremesTremoloAndLatency)
{
    // E = 1: 20 samples; E = -1: 20 + 2 x depth samples; the tremolo's gain with v = (E + 1) / 2.
    const struct { double e, tremolo; bool invert; int32_t delay; double gain; } cases[] = {
        {1.0, 0.0, false, 20, 1.0},   {-1.0, 0.0, false, 20 + 160, 1.0}, {0.0, 0.0, false, 20 + 80, 1.0},
        {1.0, 0.5, false, 20, 1.0},   {-1.0, 0.5, false, 180, 0.5},      {0.0, 0.6, false, 100, 0.7},
        {1.0, 0.5, true, 20, 0.5},    {0.0, 0.6, true, 100, 0.7},
    };
    for (const auto& c : cases)
        for (bool sinc : {false, true})
        {
            const Lfo lfo(c.e);
            ZpVibratoProcessor p(lfo.table);
            p.Init(1, 44100.0);
            ZpVibratoSettings s;
            s.sinc = sinc;
            s.tremolo = c.tremolo;
            s.tremoloInvert = c.invert;
            p.Prepare(s);
            EXPECT_EQ(p.GetLatency(), sinc ? 98 : 80);
            EXPECT_EQ(p.GetTailSize(), 439);
            std::vector<float> signal(400, 0.0f);
            // The table is constant and the depth a whole 80 samples, so the impulse comes out at
            // a fixed whole delay, and the longest, 180, still fits into 400 samples.
            signal[0] = 1.0f;
            RunInPlace(p, signal, 64);
            const auto peak = std::max_element(signal.begin(), signal.end());
            EXPECT_EQ(peak - signal.begin(), c.delay) << c.e << " " << sinc;
            // The sinc read at fraction 0 weighs the sample itself with 0.8314723729548406.
            EXPECT_NEAR(*peak, c.gain * (sinc ? 0.8314723729548406 : 1.0), 1e-5) << c.e << " " << sinc;
        }
    const Lfo flat(0.0);
    ZpVibratoProcessor p(flat.table);
    p.Init(2, 48000.0);
    EXPECT_EQ(p.GetMaxDepth(), 217);
}

TEST(ZpVibratoProcessor, DepthGlidesAndChannelsShareOnePhase)
{
    const Lfo lfo = Lfo::Sine();
    ZpVibratoProcessor p(lfo.table);
    p.Init(2, 44100.0);
    ZpVibratoSettings s;
    p.Prepare(s);
    EXPECT_DOUBLE_EQ(p.GetDepth(), 80.0);
    // The first Prepare has set the depth at once. This second one just moves the target to 100,
    // and Process then approaches it by 0.01 per sample.
    s.depth = 0.5;
    s.phaseDifference = 0.25;
    p.Prepare(s);
    std::vector<float> l(1000), r(1000), ol(1000), orr(1000);
    for (size_t i = 0; i < l.size(); i++)
    {
        l[i] = static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
        r[i] = static_cast<float>(std::cos(0.03 * static_cast<double>(i)));
    }
    const float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    p.Process(in, out, 1000);
    EXPECT_NEAR(p.GetDepth(), 90.0, 1e-9); // 80 + 1000 x 0.01 = 90 < 100
    // In place gives the same as out of place.
    ZpVibratoProcessor q(lfo.table);
    // q needs the same two Prepare calls as p: given s alone it would begin at 100 instead of
    // gliding up from 80, and the exact comparison below would fail.
    q.Init(2, 44100.0);
    q.Prepare(ZpVibratoSettings());
    q.Prepare(s);
    float* io[2] = {l.data(), r.data()};
    q.Process(io, io, 1000);
    EXPECT_EQ(l, ol);
    EXPECT_EQ(r, orr);
    EXPECT_FALSE(q.IsSilent());
}

} // namespace

namespace {

TEST(ZpVibratoProcessor, SwitchingTheReadStartsOverAndReportsTheLatency)
{
    const Lfo lfo = Lfo::Sine();
    ZpVibratoProcessor p(lfo.table);
    p.Init(1, 44100.0);
    ZpVibratoSettings s;
    EXPECT_TRUE(p.Prepare(s)); // 0 -> 80 samples
    EXPECT_FALSE(p.Prepare(s));
    std::vector<float> signal(500, 0.25f);
    RunInPlace(p, signal, 500);
    s.sinc = true;
    EXPECT_TRUE(p.Prepare(s));
    EXPECT_EQ(p.GetLatency(), 98);
    EXPECT_TRUE(p.IsSilent());
    EXPECT_DOUBLE_EQ(p.GetDepth(), 80.0); // straight to the target, no glide from 0
}

} // namespace

namespace {

TEST(ZpVibratoProcessor, BlocksAllocateNothing)
{
    const Lfo lfo = Lfo::Sine();
    for (bool sinc : {false, true})
    {
        ZpVibratoProcessor p(lfo.table);
        p.Init(2, 96000.0);
        ZpVibratoSettings s;
        s.sinc = sinc;
        s.tremolo = 0.5;
        s.phaseDifference = -0.5;
        p.Prepare(s);
        s.depth = 0.9; // gliding
        p.Prepare(s);
        std::vector<float> l(4096, 0.5f), r(4096, -0.25f);
        // The hooks are created after the vectors, Init and Prepare, so what they count comes from
        // the Process calls alone.
        ZpCountingHooks hooks;
        for (int32_t block : {1, 7, 256, 4096})
        {
            float* io[2] = {l.data(), r.data()};
            p.Process(io, io, block);
        }
        EXPECT_EQ(hooks.GetAllocations(), 0) << sinc;
    }
}

} // namespace
