/*
 * Measures ZpFlangerProcessor from outside, by feeding it signals and comparing the output with
 * closed formulas, exact delays or a second run. A test builds an LFO table, hands it to the
 * processor, then calls Init, Prepare and Process in that order, with a further Prepare wherever
 * settings change mid-stream. A constant table holds the delay still, so the response can be
 * checked as a plain filter, while a sine table exercises the sweep. The last test runs the same
 * input twice with the global ZpCpuHasSSE2 flag off and on, and compares the results bit by bit.
 */
#include "products/zp_flanger/zp_flanger_processor.h"

#include "core/zp_library.h"
#include "support/zp_counting_hooks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <complex>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Complex = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

struct Lfo
{
    // 8192 steps of one cycle plus a closing point. The sine tables below fill index 8192 through
    // i % 8192, so it equals entry 0 and the cycle joins without a jump.
    float table[8193];
    explicit Lfo(double value)
    {
        for (float& v : table)
            v = static_cast<float>(value);
    }
};

// Impulse response of a mono flanger with a frozen LFO.
std::vector<float> Impulse(const ZpFlangerSettings& settings, const float* lfo, double rate, int32_t count)
{
    ZpFlangerProcessor flanger(lfo);
    flanger.Init(1, rate);
    flanger.Prepare(settings);
    std::vector<float> signal(static_cast<size_t>(count), 0.0f);
    signal[0] = 1.0f;
    float* buffer = signal.data();
    // The processor has to carry its state from one call to the next, because the response runs
    // across blocks. With 32768 samples there are 327 full blocks, and std::min cuts the last one
    // to 68.
    for (int32_t at = 0; at < count; at += 100) // in place, in blocks
    {
        const float* in[1] = {buffer + at};
        float* out[1] = {buffer + at};
        flanger.Process(in, out, std::min(100, count - at));
    }
    return signal;
}

// Second-order sections from the cookbook (Q 0.7), written out here.
Complex Section(double b0, double b1, double b2, double a1, double a2, Complex z1)
{
    // The coefficients arrive already divided by a0, hence the leading 1 in the denominator.
    return (b0 + b1 * z1 + b2 * z1 * z1) / (1.0 + a1 * z1 + a2 * z1 * z1);
}
Complex LowPass(double f, double rate, Complex z1)
{
    // The 1.4 is 2 Q. At DC, z1 is 1 and both numerator and denominator come to 2 (1 - c) / a0, so
    // the gain there is 1.
    const double w = 2.0 * kPi * f / rate, alpha = std::sin(w) / 1.4, a0 = 1.0 + alpha, c = std::cos(w);
    return Section((1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0, z1);
}
Complex HighPass(double f, double rate, Complex z1)
{
    // The numerator is (1 + c) / 2 (1 - z1)^2 / a0, which is zero at DC, so a constant offset
    // doesn't pass the wet path.
    const double w = 2.0 * kPi * f / rate, alpha = std::sin(w) / 1.4, a0 = 1.0 + alpha, c = std::cos(w);
    return Section((1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0, z1);
}

// With the LFO frozen at g the flanger is a comb: H = dry z^-v + wet z^-w HLP HHP z^-L / (1 - F z^-L),
// L = 3 + (1 - g) T (the cubic read's margin plus the offset), w the pre-delay, v the tape delay.
TEST(ZpFlangerProcessor, FrozenLfoIsTheCombOfTheFormula)
{
    // The jet's gain with the frozen LFO: l = (g + 1) / 2, G = 1 + J (l - 1) for J >= 0, else 1 + J l.
    const struct { double rate, g, depth, feedback, delay, lowHz, jet, gain; int32_t mode, depthSamples; } cases[] = {
        {44100.0, 0.0, 1.0, 0.0, 0.0, 20000.0, 0.0, 1.0, 0, 1},
        {44100.0, -1.0, 1.0, 0.7, 0.0, 20000.0, 0.5, 0.5, 0, 10},
        {48000.0, 0.0, -1.5, -0.6, 0.001, 12000.0, -0.4, 0.8, 0, 20},
        {22050.0, 0.0, 1.0, 0.5, 0.0, 20000.0, 0.0, 1.0, 0, 8},
        {96000.0, -1.0, 0.8, 0.9, 0.0005, 20000.0, -1.0, 1.0, 0, 30},
        {44100.0, 0.0, 1.0, 0.3, 0.0, 20000.0, 0.0, 1.0, 1, 12},
        {32000.0, 0.0, 1.0, 1.0, 0.0, 20000.0, 0.0, 1.0, 0, 6}, // feedback 1 acts as 0.99
    };
    for (const auto& c : cases)
    {
        const Lfo lfo(c.g);
        ZpFlangerSettings s;
        s.mode = c.mode;
        s.depth = c.depth;
        s.feedback = c.feedback;
        s.delay = c.delay;
        s.maxFrequency = c.lowHz;
        s.jet = c.jet;
        // Dividing by the rate makes the range a whole number of samples, and with g at 0 or -1
        // the loop is whole too. The formula can then use a pure delay with no interpolation
        // error.
        s.range = c.depthSamples / c.rate;
        // Long enough for the slowest tail to vanish. Feedback 0.99 with a loop of 9 samples makes
        // about 3640 passes, and 0.99^3640 is near 1e-16, so cutting the response here doesn't
        // affect the comparison.
        const int32_t n = 1 << 15;
        const std::vector<float> h = Impulse(s, lfo.table, c.rate, n);
        // For g = -1 and 10 samples of depth this gives 3 + 2 * 10 = 23 samples.
        const double loop = 3.0 + (1.0 - c.g) * c.depthSamples;
        // A delay of 0 still costs one sample, while 0.001 s at 48 kHz gives 48.
        const double pre = std::fmax(std::floor(c.delay * c.rate), 1.0);
        // In mode 1 the dry signal is delayed as well: 12 samples of depth give 6 + 1 = 7. In mode
        // 0 it passes undelayed.
        const double tape = c.mode == 1 ? std::floor(c.depthSamples / 2.0) + 1.0 : 0.0;
        const double f = std::fmin(c.feedback, 0.99);
        // Beyond a depth of 1 in size the wet gain stops growing and the dry gain falls instead:
        // -1.5 gives wet -1 and dry 0.5, while 0.8 gives wet 0.8 and dry 1.
        const double wet = std::fmax(-1.0, std::fmin(1.0, c.depth)), dry = std::fmin(1.0, 2.0 - std::abs(c.depth));
        const double lowHz = std::fmin(c.lowHz, 0.49 * c.rate);
        for (double hz = 25.0; hz < 0.48 * c.rate; hz *= 1.37)
        {
            const Complex z1 = std::polar(1.0, -2.0 * kPi * hz / c.rate);
            const Complex zl = std::pow(z1, loop);
            const Complex expected = dry * std::pow(z1, tape) + wet * c.gain * std::pow(z1, pre) * LowPass(lowHz, c.rate, z1) *
                                                                    HighPass(40.0, c.rate, z1) * zl / (1.0 - f * zl);
            // Evaluates the z-transform of the response at a single frequency, with zi holding
            // z1^i. The sum runs in double so that its rounding stays far below the tolerance.
            Complex measured = 0.0, zi = 1.0;
            for (int32_t i = 0; i < n; i++, zi *= z1)
                measured += static_cast<double>(h[static_cast<size_t>(i)]) * zi;
            // The tolerance is absolute up to a magnitude of 1 and relative above it, because the
            // comb's peaks grow with 1 / (1 - F), which is 100 at feedback 0.99.
            EXPECT_LT(std::abs(measured - expected), 2e-4 * std::fmax(1.0, std::abs(expected)))
                << c.rate << " Hz rate, case g " << c.g << " depth " << c.depthSamples << " at " << hz;
        }
    }
}

// Noise through every stage at extreme settings: finite at every rate and block size, and the same
// in place as out of place.
TEST(ZpFlangerProcessor, FiniteAndTheSameInPlaceAtEveryRateAndBlockSize)
{
    Lfo lfo(0.0);
    for (int32_t i = 0; i <= 8192; i++)
        lfo.table[i] = static_cast<float>(std::sin(2.0 * kPi * (i % 8192) / 8192.0));
    ZpFlangerSettings s;
    s.feedback = -1.0;
    s.saturation = 1.0;
    s.jet = 0.7;
    s.jetPhase = 0.25;
    s.range = 0.01;
    s.rate = 5.0;
    s.phaseDifference = -0.3;
    for (bool sinc : {false, true})
        for (double rate : {8000.0, 22050.0, 44100.0, 192000.0, 384000.0})
            for (int32_t block : {1, 7, 4096})
            {
                s.sinc = sinc;
                ZpFlangerProcessor a(lfo.table), b(lfo.table);
                a.Init(2, rate);
                b.Init(2, rate);
                a.Prepare(s);
                b.Prepare(s);
                const int32_t n = 8192;
                std::vector<float> l(n), r(n);
                uint32_t seed = 7;
                for (int32_t i = 0; i < n; i++)
                {
                    // Unsigned arithmetic wraps by definition, so the sequence is the same on
                    // every run and platform.
                    seed = seed * 1664525u + 1013904223u;
                    // The upper 24 bits fit a float exactly, which spreads the samples over -2 to
                    // just below 2, well over full scale. The right channel gets a short step
                    // followed by silence instead, so it also covers the decay.
                    l[static_cast<size_t>(i)] = 4.0f * (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f);
                    r[static_cast<size_t>(i)] = i < 100 ? 1.0f : 0.0f;
                }
                std::vector<float> ol(n), orr(n);
                for (int32_t at = 0; at < n; at += block)
                {
                    const int32_t m = std::min(block, n - at);
                    const float* in[2] = {l.data() + at, r.data() + at};
                    float* out[2] = {ol.data() + at, orr.data() + at};
                    // This call must come before the in-place one, which overwrites l and r with
                    // its output. Swapped, the first processor would read processed samples.
                    a.Process(in, out, m);
                    float* inPlace[2] = {l.data() + at, r.data() + at};
                    b.Process(inPlace, inPlace, m);
                }
                for (int32_t i = 0; i < n; i++)
                {
                    ASSERT_TRUE(std::isfinite(ol[static_cast<size_t>(i)]) &&
                                std::abs(ol[static_cast<size_t>(i)]) < 1e3f)
                        << rate << " " << block << " " << i;
                    ASSERT_EQ(ol[static_cast<size_t>(i)], l[static_cast<size_t>(i)]) << rate << " " << block << " " << i;
                    ASSERT_EQ(orr[static_cast<size_t>(i)], r[static_cast<size_t>(i)]) << rate << " " << block << " " << i;
                }
            }
}

TEST(ZpFlangerProcessor, DepthZeroIsTheDrySignalDelayedByTheLatency)
{
    const Lfo lfo(0.3);
    for (bool sinc : {false, true})
        for (int32_t mode : {0, 1})
        {
            ZpFlangerSettings s;
            s.depth = 0.0;
            s.sinc = sinc;
            s.mode = mode;
            s.range = 0.0005; // 22.05 samples: tape delay 11
            const std::vector<float> h = Impulse(s, lfo.table, 44100.0, 200);
            const int32_t tape = mode == 1 ? 11 : 0;
            // The four cases give 0 for the plain cubic read, 18 for sinc, 11 + 1 = 12 for cubic
            // with tape and 11 + 18 = 29 for sinc with tape. Exact equality is required, so a read
            // at a whole position must return the sample unchanged.
            const int32_t expected = tape > 0 || sinc ? tape + (sinc ? 18 : 1) : 0;
            for (int32_t i = 0; i < 200; i++)
                EXPECT_EQ(h[static_cast<size_t>(i)], i == expected ? 1.0f : 0.0f) << sinc << mode << " " << i;
            ZpFlangerProcessor p(lfo.table);
            p.Init(1, 44100.0);
            p.Prepare(s);
            // The tape delay is part of the effect and stays out of the reported latency: mode 1
            // reports the same 18 or 0 as mode 0.
            EXPECT_EQ(p.GetLatency(), sinc ? 18 : 0);
        }
}

TEST(ZpFlangerProcessor, RangeGlidesAtAHundredthOfASamplePerSample)
{
    const Lfo lfo(0.0);
    ZpFlangerProcessor p(lfo.table);
    p.Init(2, 44100.0);
    ZpFlangerSettings s;
    s.range = 0.0001;
    p.Prepare(s);
    // The first Prepare after Init takes the range at once, 0.0001 * 44100 samples. The second one
    // only sets a target, which Process then approaches.
    EXPECT_DOUBLE_EQ(p.GetRange(), 4.41);
    s.range = 0.01;
    p.Prepare(s);
    std::vector<float> l(512, 0.0f), r(512, 0.0f);
    const float* in[2] = {l.data(), r.data()};
    float* out[2] = {l.data(), r.data()};
    int32_t blocks = 0;
    // The cap on blocks ends the loop if the glide stalls, so the test fails instead of hanging.
    while (p.GetRange() < 441.0 && blocks < 1000)
    {
        p.Process(in, out, 512);
        blocks++;
    }
    EXPECT_DOUBLE_EQ(p.GetRange(), 441.0);
    // Rounds up to whole blocks: 85 blocks cover 43520 samples, which is too few, so the glide
    // ends in the 86th.
    EXPECT_EQ(blocks, (43660 + 511) / 512); // (441 - 4.41) / 0.01 = 43659 samples
}

} // namespace

namespace {

// Switching the read mid-stream starts over: the lines hold silence, no stale sample is stretched
// into the longer dry line, and the latency change is reported once.
TEST(ZpFlangerProcessor, SwitchingTheReadStartsOverAndReportsTheLatency)
{
    const Lfo lfo(0.0);
    ZpFlangerProcessor p(lfo.table);
    p.Init(1, 44100.0);
    ZpFlangerSettings s;
    s.depth = 0.0;
    // Prepare returns whether the latency changed, not whether it succeeded, so false is the
    // normal result here.
    EXPECT_FALSE(p.Prepare(s));
    std::vector<float> noise(300);
    for (size_t i = 0; i < noise.size(); i++)
        noise[i] = static_cast<float>(std::sin(1.7 * static_cast<double>(i)) + 0.5);
    float* io[1] = {noise.data()};
    p.Process(io, io, 300);
    EXPECT_FALSE(p.IsSilent());
    s.sinc = true;
    EXPECT_TRUE(p.Prepare(s));
    EXPECT_EQ(p.GetLatency(), 18);
    EXPECT_TRUE(p.IsSilent());
    EXPECT_FALSE(p.Prepare(s));
    std::vector<float> ramp(40);
    for (size_t i = 0; i < ramp.size(); i++)
        ramp[i] = static_cast<float>(i + 1);
    float* r[1] = {ramp.data()};
    p.Process(r, r, 40);
    // The ramp has a different value at each step, so a delay wrong by one sample shows. Samples 0
    // to 17 must be exactly 0, which also proves that none of the earlier noise is left, and
    // sample 18 is the ramp's first value, 1.
    for (int32_t i = 0; i < 40; i++)
        EXPECT_EQ(ramp[static_cast<size_t>(i)], i < 18 ? 0.0f : static_cast<float>(i + 1 - 18)) << i;
    s.sinc = false;
    EXPECT_TRUE(p.Prepare(s));
    EXPECT_EQ(p.GetLatency(), 0);
}

} // namespace

namespace {

// Under a sweep the wet signal alone (depth 2) is the band-limited input read 4 + (1 - g(t)) R
// samples back: a 1 kHz sine comes out with the filters' gain and phase at 1 kHz and the swept
// delay, so the comb's notches sit at odd multiples of fs / (2 tau(t)).
TEST(ZpFlangerProcessor, SweptDelayFollowsTheLfo)
{
    Lfo lfo(0.0);
    for (int32_t i = 0; i <= 8192; i++)
        lfo.table[i] = static_cast<float>(std::sin(2.0 * kPi * (i % 8192) / 8192.0));
    for (double rate : {44100.0, 96000.0})
    {
        ZpFlangerProcessor p(lfo.table);
        p.Init(1, rate);
        ZpFlangerSettings s;
        // Depth 2 brings the dry gain, 2 - |depth|, down to 0 and leaves the wet gain at 1.
        s.depth = 2.0;
        s.rate = 3.0;
        p.Prepare(s);
        // The 0.0008 s must match the default range, as the settings leave it alone. The
        // expectation also has no term for feedback, jet or saturation, so a change of those
        // defaults would need a new formula here.
        const double range = rate * 0.0008, w0 = 2.0 * kPi * 1000.0 / rate;
        const Complex z1 = std::polar(1.0, -w0);
        const Complex filters = LowPass(20000.0, rate, z1) * HighPass(40.0, rate, z1);
        const int32_t n = 40000;
        std::vector<float> signal(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; i++)
            signal[static_cast<size_t>(i)] = static_cast<float>(std::sin(w0 * i));
        for (int32_t at = 0; at < n; at += 512)
        {
            float* io[1] = {signal.data() + at};
            p.Process(io, io, std::min(512, n - at));
        }
        double worst = 0.0;
        // The first half is skipped to let the filters and the delay line settle from silence.
        for (int32_t i = 20000; i < n; i++)
        {
            const double g = std::sin(2.0 * kPi * std::fmod(i * 3.0 / rate, 1.0));
            // The 4 is the read's margin of 3 plus the minimum pre-delay of 1. At 44.1 kHz the
            // range is 35.28 samples, so the delay swings between 4 and 74.56.
            const double tau = 4.0 + (1.0 - g) * range;
            const double expected = std::abs(filters) * std::sin(w0 * (i - tau) + std::arg(filters));
            worst = std::fmax(worst, std::abs(signal[static_cast<size_t>(i)] - expected));
        }
        EXPECT_LT(worst, 2e-3) << rate;
    }
}

} // namespace

namespace {

// After preparation a block allocates nothing, with every stage on and with either read.
TEST(ZpFlangerProcessor, BlocksAllocateNothing)
{
    Lfo lfo(0.0);
    for (int32_t i = 0; i <= 8192; i++)
        lfo.table[i] = static_cast<float>(std::sin(2.0 * kPi * (i % 8192) / 8192.0));
    for (bool sinc : {false, true})
    {
        ZpFlangerProcessor p(lfo.table);
        p.Init(2, 48000.0);
        ZpFlangerSettings s;
        s.sinc = sinc;
        s.saturation = 0.5;
        s.jet = -0.5;
        s.feedback = 0.8;
        s.mode = 1;
        p.Prepare(s);
        // The second Prepare starts a glide to 240 samples. At 0.01 per sample, the 4360 samples
        // processed below move it by less than 44, so the range is still gliding in the last
        // block.
        s.range = 0.005; // gliding
        p.Prepare(s);
        std::vector<float> l(4096, 0.5f), r(4096, -0.25f);
        // Created after the preparation and the buffers, whose allocations are allowed, so that
        // the count covers the Process calls.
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

namespace {

// A run of settings changes and blocks through one processor, with or without the SSE2 pair body:
// the outputs of every channel, in place or not, block after block.
struct PairCase
{
    const char* name;
    int32_t channels;
    bool sinc, inPlace;
    std::vector<int32_t> blocks;
    // Called before each block with its index. Changes to the settings last for the rest of the
    // run, while the ramps are rebuilt for each block. A plain function pointer suffices because
    // the lambdas capture nothing.
    void (*change)(int32_t block, ZpFlangerSettings& settings, ZpFlangerRamps& ramps, ZpFlangerProcessor& p);
};

std::vector<std::vector<float>> RunPairCase(const PairCase& c, bool sse2, const float* lfo)
{
    // The flag is global, so it is put back before returning; otherwise later tests would run with
    // the body chosen here.
    const bool had = ZpCpuHasSSE2;
    ZpCpuHasSSE2 = sse2;
    ZpFlangerProcessor p(lfo);
    p.Init(c.channels, 48000.0);
    ZpFlangerSettings s;
    s.sinc = c.sinc;
    s.rate = 3.0;
    s.range = 0.002;
    s.feedback = 0.6;
    p.Prepare(s);
    int32_t n = 0;
    for (int32_t b : c.blocks)
        n += b;
    std::vector<std::vector<float>> in(static_cast<size_t>(c.channels)), out(in.size());
    // The fixed seed gives both runs of a case identical input. It runs on from channel to
    // channel, so the channels differ and a mix-up between them would show.
    uint32_t seed = 11;
    for (size_t k = 0; k < in.size(); k++)
    {
        in[k].resize(static_cast<size_t>(n));
        out[k].resize(static_cast<size_t>(n));
        for (float& v : in[k])
        {
            seed = seed * 1664525u + 1013904223u;
            v = 1.5f * (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f);
        }
    }
    int32_t at = 0, index = 0;
    for (int32_t b : c.blocks)
    {
        ZpFlangerRamps ramps;
        // The ramps start from the settings as they stood before this block's change. A callback
        // that alters a setting must therefore also write the ramp's start value if the block is
        // to begin at the new one.
        ramps.depth = s.depth;
        ramps.jet = s.jet;
        ramps.jetPhase = s.jetPhase;
        ramps.feedback = s.feedback;
        c.change(index++, s, ramps, p);
        std::vector<const float*> from(in.size());
        std::vector<float*> to(in.size());
        for (size_t k = 0; k < in.size(); k++)
        {
            // Copies just this block into the output buffer, which then serves as both source and
            // destination. The input stays intact.
            if (c.inPlace)
                std::memcpy(out[k].data() + at, in[k].data() + at, sizeof(float) * static_cast<size_t>(b));
            from[k] = c.inPlace ? out[k].data() + at : in[k].data() + at;
            to[k] = out[k].data() + at;
        }
        p.Process(from.data(), to.data(), b, ramps);
        at += b;
    }
    ZpCpuHasSSE2 = had;
    return out;
}

// The pair body computes what the portable body does, in another order of independent steps:
// the same samples to the bit with every stage, either read, ramps, glides, odd block sizes, an odd
// channel beside the pairs, and the blocks the pair body hands back (phases beyond its range).
TEST(ZpFlangerProcessor, PairBodyGivesThePortableResultToTheBit)
{
    Lfo lfo(0.0);
    for (int32_t i = 0; i <= 8192; i++)
        lfo.table[i] = static_cast<float>(0.8 * std::sin(2.0 * kPi * (i % 8192) / 8192.0) +
                                          0.2 * std::sin(6.0 * kPi * (i % 8192) / 8192.0));
    using S = ZpFlangerSettings;
    using R = ZpFlangerRamps;
    using P = ZpFlangerProcessor;
    const std::vector<int32_t> mixed = {256, 1, 37, 64, 65, 4096, 3, 500};
    const PairCase cases[] = {
        {"defaults", 2, false, false, mixed, [](int32_t, S&, R&, P&) {}},
        {"in place, phase difference, negative feedback", 2, false, true, mixed,
         [](int32_t b, S& s, R& r, P& p) {
             s.phaseDifference = b % 2 == 0 ? 0.3 : -0.45;
             s.feedback = -0.95;
             r.feedback = s.feedback;
             p.Prepare(s);
         }},
        {"jet both ways, saturation, tape, pre-delay", 2, false, false, mixed,
         [](int32_t b, S& s, R& r, P& p) {
             s.jet = b % 2 == 0 ? 0.7 : -0.6;
             s.jetPhase = 0.35;
             s.saturation = 0.8;
             s.mode = 1;
             s.delay = 0.0031;
             r.jet = s.jet;
             r.jetPhase = s.jetPhase;
             p.Prepare(s);
         }},
        {"ramps and a gliding range", 2, false, true, mixed,
         [](int32_t b, S& s, R& r, P& p) {
             // The target alternates between 432 and 19.2 samples. From the initial 96 the glide
             // gets nowhere near either within these blocks, so the range keeps moving throughout.
             s.range = b % 3 == 0 ? 0.009 : 0.0004;
             s.jet = 0.5;
             // In the block of 4096 samples, index 5, the depth falls from 1.2 to about -0.03,
             // crossing both the bend at 1 and zero.
             r.depthStep = b % 2 == 0 ? 2e-4 : -3e-4;
             r.depth = b % 2 == 0 ? -1.7 : 1.2;
             r.jet = -0.9;
             // Over 4096 samples the jet climbs from -0.9 to about 0.74, so the gain formula
             // changes sides within a block.
             r.jetStep = 4e-4;
             r.jetPhase = 0.2;
             r.jetPhaseStep = b % 2 == 0 ? 1e-4 : -1e-6;
             r.feedbackStep = -5e-4;
             p.Prepare(s);
         }},
        {"sinc read with every stage", 2, true, false, mixed,
         [](int32_t b, S& s, R& r, P& p) {
             s.jet = 0.4;
             s.saturation = 0.3;
             s.phaseDifference = -0.2;
             s.mode = b % 2;
             r.jet = s.jet;
             r.depthStep = 1e-4;
             p.Prepare(s);
         }},
        {"three channels, phases out of the pair body's range, a host's rate", 3, false, false, mixed,
         [](int32_t b, S& s, R&, P& p) {
             s.phaseDifference = 0.25;
             p.Prepare(s);
             // Block 2 runs from a phase far outside the pair body's range and block 3 returns to
             // 0.5, so the change to the portable body and back is covered, with the state carried
             // across.
             if (b == 2)
                 p.SetPhase(5e5);
             if (b == 3)
                 p.SetPhase(0.5);
             if (b == 4)
                 p.SetRate(-1e-4);
             if (b == 6)
                 p.SetRate(2e-4);
         }},
        {"five channels, jet phase ramping below zero", 5, true, true, {256, 256, 77},
         [](int32_t, S& s, R& r, P& p) {
             s.jet = 0.6;
             r.jet = s.jet;
             // Falls below zero after about 10 samples, and does so in each block because the
             // start value is set anew.
             r.jetPhase = 0.001;
             r.jetPhaseStep = -1e-4;
             p.Prepare(s);
         }},
    };
    for (const PairCase& c : cases)
    {
        const std::vector<std::vector<float>> portable = RunPairCase(c, false, lfo.table);
        const std::vector<std::vector<float>> vector = RunPairCase(c, true, lfo.table);
        for (size_t k = 0; k < portable.size(); k++)
        {
            // Checked separately, since two runs producing the same NaN would still compare equal
            // byte by byte.
            bool finite = true;
            for (float v : vector[k])
                finite = finite && std::isfinite(v);
            EXPECT_TRUE(finite) << c.name << ", channel " << k;
            size_t first = 0;
            // Comparing bytes is stricter than ==, which would accept 0 against -0. The loop stops
            // at the first mismatch, so a failure reports its sample index; equality with the size
            // means there was none.
            while (first < portable[k].size() &&
                   std::memcmp(&portable[k][first], &vector[k][first], sizeof(float)) == 0)
                first++;
            EXPECT_EQ(first, portable[k].size()) << c.name << ", channel " << k << ": first difference";
        }
    }
}

} // namespace
