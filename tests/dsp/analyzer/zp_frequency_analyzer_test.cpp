/*
 * Tests the real transform on its own, then the whole analyzer from host samples to display
 * points. Most analyzer tests use a Rig, which sets up an engine, configures one analysis for it,
 * feeds blocks and reads either the last frame's bins or the mapped display. Expected values come
 * from theory: a sine of amplitude A reads A/2 in its bin, and Hann leakage and interpolation
 * bound the losses. Further tests cover decimation, reuse of frequency maps, super-resolution
 * levels, out-of-range settings, allocations and peak picking. An analysis must be configured
 * after the engine's Setup, because one made for another size ignores its input.
 */
#include "dsp/analyzer/zp_frequency_analyzer.h"

#include "support/zp_counting_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#if defined(ZP_HAVE_FFTW)
#include <fftw3.h>
#endif

namespace {

constexpr double kPi = 3.14159265358979323846;
using Analyzer = ZpSpectralAnalyzer;

// Worst-case Hann scalloping (a tone half-way between bins), in dB, with a little slack.
constexpr double kHannScallopDb = 1.43;

// The phase is computed from the index for each sample, so long signals gather no accumulated
// phase error. The rate is the host's, not the decimated one.
std::vector<float> Sine(double frequency, double rate, double amplitude, int count, double phase = 0.0)
{
    std::vector<float> x(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        x[static_cast<std::size_t>(i)] = static_cast<float>(amplitude * std::sin(2 * kPi * frequency * i / rate + phase));
    return x;
}

// Keeps an engine and an analysis matched to each other. The constructor runs Setup before
// ConfigureAnalysis because the analysis takes its size from the engine.
struct Rig
{
    Analyzer engine;
    Analyzer::Analysis analysis;
    Analyzer::AnalysisConfig config;

    Rig(double hostRate, int n, bool superResolution, double averageLength = 0.02, double overlap = 0.5)
    {
        engine.Setup(hostRate, n, 20000);
        config.averageLength = averageLength;
        config.overlapFraction = overlap;
        config.superResolution = superResolution;
        // All four types are enabled so that a test can read any of them through Display or
        // GetSpectrum.
        config.processorEnabled[0] = config.processorEnabled[1] = config.processorEnabled[2] =
            config.processorEnabled[3] = true;
        engine.ConfigureAnalysis(analysis, config);
    }
    void Feed(const std::vector<float>& x, int block)
    {
        // The last block is cut to what remains, so the signal's length need not be a multiple of
        // the block size and nothing is read past its end.
        for (std::size_t at = 0; at < x.size(); at += static_cast<std::size_t>(block))
            engine.FeedAnalysis(analysis, x.data() + at,
                                static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), x.size() - at)));
    }
    std::vector<float> Display(int type = 0)
    {
        std::vector<float> out(Analyzer::kPoints);
        engine.GetSpectrum(analysis, out.data(), type, 0.0);
        return out;
    }
    // Linear magnitude of the last frame of level 0.
    double Bin(int k) const { return std::exp(static_cast<double>(analysis.GetMagnitudes()[k])); }
};

// Compares logarithms of frequency ratios, matching the logarithmic spacing of the points. On a
// tie the lower index stays, since a later point must be strictly closer.
int NearestPoint(const Analyzer::FrequencyMap& map, double frequency)
{
    int best = 0;
    for (int k = 1; k < map.count; ++k)
        if (std::abs(std::log(map.frequency[k] / frequency)) < std::abs(std::log(map.frequency[best] / frequency)))
            best = k;
    return best;
}

// Returns the first of several equal maxima; the vector must not be empty.
int ArgMax(const std::vector<float>& v)
{
    return static_cast<int>(std::max_element(v.begin(), v.end()) - v.begin());
}

// For amplitude ratios: a ratio of 0.5 gives about -6.02 dB.
double Db(double ratio)
{
    return 20.0 * std::log10(ratio);
}

} // namespace

// ---------------------------------------------------------------- the transform

TEST(ZpRealFFTTest, AnalyticCasesInPackedLayout)
{
    constexpr int n = 64;
    ZpRealFFT fft;
    fft.SetSize(n);
    std::vector<float> x(n);
    // Transforms x in place and returns a copy. The captured x still holds the packed spectrum
    // afterwards, which the inverse check at the end relies on.
    auto run = [&](auto fill) {
        for (int i = 0; i < n; ++i)
            x[static_cast<std::size_t>(i)] = static_cast<float>(fill(i));
        fft.Forward(x.data());
        return x;
    };
    // Packed layout: [R0, R(n/2), R1, I1, ...].
    auto expectBins = [&](const std::vector<float>& y, auto re, auto im) {
        // The DC and n/2 bins of a real signal have no imaginary part, so they share the first two
        // slots. The loop for the other bins therefore starts at k = 1.
        EXPECT_NEAR(y[0], re(0), 1e-4);
        EXPECT_NEAR(y[1], re(n / 2), 1e-4);
        for (int k = 1; k < n / 2; ++k)
        {
            EXPECT_NEAR(y[static_cast<std::size_t>(2 * k)], re(k), 1e-4) << k;
            EXPECT_NEAR(y[static_cast<std::size_t>(2 * k + 1)], im(k), 1e-4) << k;
        }
    };
    // The forward transform is unscaled: an impulse gives 1 in every bin, and the constant 1 on
    // the next line gives n = 64 in bin 0.
    expectBins(run([](int i) { return i == 0 ? 1.0 : 0.0; }), [](int) { return 1.0; }, [](int) { return 0.0; });
    expectBins(run([](int) { return 1.0; }), [](int k) { return k == 0 ? n : 0.0; }, [](int) { return 0.0; });
    // A cosine of five whole periods splits between bins 5 and -5, so the stored bin reads n/2 =
    // 32.
    expectBins(run([](int i) { return std::cos(2 * kPi * 5 * i / n); }), [](int k) { return k == 5 ? n / 2.0 : 0.0; },
               [](int) { return 0.0; });
    // The same tone as a sine lands in the imaginary part as -32; the minus sign fixes the
    // direction of the forward transform's exponent.
    expectBins(run([](int i) { return std::sin(2 * kPi * 5 * i / n); }), [](int) { return 0.0; },
               [](int k) { return k == 5 ? -n / 2.0 : 0.0; });
    // An alternating sign is the highest frequency there is, so all 64 must appear in y[1], the
    // slot shared with DC's missing imaginary part.
    expectBins(run([](int i) { return i % 2 == 0 ? 1.0 : -1.0; }), [](int k) { return k == n / 2 ? n : 0.0; },
               [](int) { return 0.0; });
    // Inverse scales by 1/n: forward then inverse gives the input back.
    run([](int i) { return std::sin(0.3 * i) + 0.25; });
    fft.Inverse(x.data());
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(x[static_cast<std::size_t>(i)], std::sin(0.3 * i) + 0.25, 1e-5);
}

#if defined(ZP_HAVE_FFTW)
// The analyzer's frame path (window, transform, magnitude, window correction, log) against FFTW's
// real transform of the same windowed frame.
TEST(ZpSpectralAnalyzerTest, FramePathMatchesFFTW)
{
    for (int n : {1024, 4096, 16384})
    {
        // Zero averaging and zero overlap, fed exactly n samples, leave a single frame that
        // depends on nothing but x.
        Rig rig(48000.0, n, false, 0.0, 0.0);
        std::mt19937 random(static_cast<unsigned>(n));
        std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
        std::vector<float> x(static_cast<std::size_t>(n));
        for (float& v : x)
            v = uniform(random);
        // Blocks of 333 do not divide n, so the frame is pieced together across calls: 1024 is
        // three blocks and 25 samples.
        rig.Feed(x, 333);

        float* in = fftwf_alloc_real(static_cast<std::size_t>(n));
        fftwf_complex* bins = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
        fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, bins, FFTW_ESTIMATE);
        const float* w = rig.engine.GetWindow().GetCoefficients();
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
        {
            // The plan is made before the input is filled, an order that stays valid even for FFTW
            // planning modes that overwrite their arrays.
            in[i] = x[static_cast<std::size_t>(i)] * w[i];
            // Dividing by the window's sum makes a constant 1 read 1 in bin 0, which is the
            // analyzer's window correction.
            sum += w[i];
        }
        fftwf_execute(plan);
        double worst = 0.0;
        for (int k = 0; k < n / 2; ++k)
        {
            const double expected = std::hypot(static_cast<double>(bins[k][0]), static_cast<double>(bins[k][1])) / sum;
            // The expected value gets the same 1e-10 floor that the analyzer applies before its
            // logarithm, so an almost empty bin does not count as a difference.
            worst = std::max(worst, std::abs(rig.Bin(k) - std::max(expected, 1e-10)));
        }
        EXPECT_LT(worst, 2e-6) << n;
        // The plan goes before the arrays it refers to, and memory from fftwf_alloc has to be
        // returned through fftwf_free.
        fftwf_destroy_plan(plan);
        fftwf_free(bins);
        fftwf_free(in);
    }
}
#endif

// ---------------------------------------------------------------- tones

class ZpSpectralAnalyzerRateTest : public ::testing::TestWithParam<std::tuple<double, bool>>
{
};

// A bin-centred sine reads A/2 in its bin (A/4 beside it with the Hann window), and the display
// peaks at the point nearest the tone with at most the geometric interpolation's 3 dB loss.
TEST_P(ZpSpectralAnalyzerRateTest, BinCentredSine)
{
    const auto [hostRate, superResolution] = GetParam();
    const int n = superResolution ? 2048 : 4096;
    Rig rig(hostRate, n, superResolution);
    // This is the rate after decimation, for instance 96000 for a 192000 host. Bin positions
    // follow from it, while the sine is generated at the host rate.
    const double rate = rig.engine.GetSampleRate();
    // Centred on a bin of level 0, hence of every super-resolution level (level i has 2^i times
    // finer bins).
    const double binWidth = rate / n;
    const double amplitude = 0.5;
    for (double target : {150.0, 1000.0, 6000.0})
    {
        // At 48 kHz and n = 4096 a bin is 11.71875 Hz wide: a target of 1000 gives 85.33, rounded
        // to m = 85, and the tone becomes 996.09375 Hz.
        const int m = static_cast<int>(std::lround(target / binWidth));
        const double f = m * binWidth;
        // Clears the previous tone, whose share in the running average would otherwise remain in
        // the display.
        rig.engine.ResetAnalysis(rig.analysis);
        // Super-resolution needs far more signal. Its lowest level runs at a sixteenth of the
        // rate, so at 48 kHz one frame of 2048 samples there spans about 0.68 s.
        rig.Feed(Sine(f, hostRate, amplitude, static_cast<int>(hostRate * (superResolution ? 3.0 : 0.4))), 512);
        const int bin0 = static_cast<int>(std::lround(f * n / rate));
        EXPECT_NEAR(rig.Bin(bin0), amplitude / 2, amplitude * 0.005) << f;
        // The Hann window puts half of the centre value into each neighbouring bin, hence A/4.
        EXPECT_NEAR(rig.Bin(bin0 + 1), amplitude / 4, amplitude * 0.005) << f;
        const std::vector<float> display = rig.Display();
        const int nearest = NearestPoint(rig.engine.GetMainMap(), f);
        // A tolerance of 0 demands the nearest point itself, not one beside it.
        EXPECT_NEAR(ArgMax(display), nearest, 0) << f;
        EXPECT_LT(display[static_cast<std::size_t>(nearest)], amplitude / 2 * 1.01) << f;
        // The worst place for a display point is midway between the bins reading A/2 and A/4.
        // Their geometric mean is A/2 divided by the square root of 2, or -3.01 dB, just inside
        // the limit.
        EXPECT_GT(Db(display[static_cast<std::size_t>(nearest)] / (amplitude / 2)), -3.02) << f;
    }
    // DC reads A in bin 0.
    rig.Feed(std::vector<float>(static_cast<std::size_t>(hostRate), 0.25f), 512);
    // DC has no mirror image at a negative frequency, so it keeps its full amplitude instead of
    // half. No reset is needed first, because Bin reads the last frame and not the average.
    EXPECT_NEAR(rig.Bin(0), 0.25, 0.25 * 0.002);
}

// Where display points are further apart than a bin, a tone half-way between two bins loses at most
// the Hann window's scalloping.
TEST_P(ZpSpectralAnalyzerRateTest, ScallopingWithinHannBound)
{
    const auto [hostRate, superResolution] = GetParam();
    const int n = superResolution ? 2048 : 4096;
    Rig rig(hostRate, n, superResolution);
    const double rate = rig.engine.GetSampleRate();
    const double amplitude = 0.5;
    for (double target : {9000.0, 14000.0})
    {
        // Leaves out tones too close to the top of the analysed band, where the comparison would
        // not be about scalloping.
        if (target > rate / 2 - 1000)
            continue;
        // Rounding down and adding a half puts the tone midway between bins: at 48 kHz and n =
        // 4096, 9000 Hz falls on bin 768, so the tone is at 768.5 bins, or 9005.86 Hz.
        const double f = (std::floor(target * n / rate) + 0.5) * rate / n;
        rig.engine.ResetAnalysis(rig.analysis);
        rig.Feed(Sine(f, hostRate, amplitude, static_cast<int>(hostRate * 0.4)), 1000);
        const std::vector<float> display = rig.Display();
        const double peak = *std::max_element(display.begin(), display.end());
        EXPECT_LT(peak, amplitude / 2 * 1.01) << f;
        EXPECT_GT(Db(peak / (amplitude / 2)), -kHannScallopDb) << f;
        // One point of slack, since a tone between two bins raises both of them equally.
        EXPECT_NEAR(ArgMax(display), NearestPoint(rig.engine.GetMainMap(), f), 1) << f;
    }
}

// Six rates with both modes make twelve runs of each parameterised test, including rates that are
// decimated by 2 and by 4.
INSTANTIATE_TEST_SUITE_P(Rates, ZpSpectralAnalyzerRateTest,
                         ::testing::Combine(::testing::Values(32000.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0),
                                            ::testing::Bool()));

TEST(ZpSpectralAnalyzerTest, RatesAndDecimation)
{
    struct Case
    {
        double host;
        int decimation;
    } cases[] = {{44100, 1}, {96000, 1}, {100000, 1}, {192000, 2}, {384000, 4}, {176400, 2}, {32000, 1}};
    for (const auto& c : cases)
    {
        Analyzer engine;
        // The cases sit on both sides of the switch: 100000 is still analysed as it is, while
        // 176400 is halved to 88200 and 384000 is divided by 4 to 96000.
        engine.Setup(c.host, 4096, 20000);
        EXPECT_EQ(engine.GetDecimation(), c.decimation) << c.host;
        // The display spans 20 Hz to 20 kHz at every rate.
        const auto& map = engine.GetMainMap();
        // Points lie in the middle of 1024 equal logarithmic steps over three decades, so the
        // first is at about 20.07 Hz and the last at about 19933 Hz, not at 20 and 20000.
        EXPECT_NEAR(map.frequency[0], 20.0 * std::pow(1000.0, 0.5 / 1024), 1e-3);
        EXPECT_NEAR(map.frequency[1023], 20.0 * std::pow(1000.0, 1023.5 / 1024), 0.05);
    }
}

// An engine set up again keeps its maps only while the size, the rate and the top are those they
// were made for: after every change they equal a fresh engine's.
TEST(ZpSpectralAnalyzerTest, SetupAgainMapsAsAFreshEngine)
{
    struct Case
    {
        // The second case repeats the first, so the maps may be kept; the next three change the
        // rate, the size and the top one at a time. The last case changes rate and size together.
        double host;
        int n;
        int top;
    } cases[] = {{44100, 4096, 20000}, {44100, 4096, 20000},  {48000, 4096, 20000},  {48000, 8192, 20000},
                 {48000, 8192, 12000}, {192000, 8192, 12000}, {192000, 8192, 20000}, {44100, 1024, 20000}};
    Analyzer reused;
    for (const auto& c : cases)
    {
        reused.Setup(c.host, c.n, c.top);
        Analyzer fresh;
        fresh.Setup(c.host, c.n, c.top);
        // Level -1 stands for the main map, so one loop body serves it and all the
        // super-resolution maps.
        for (int level = -1; level < Analyzer::kLevels; ++level)
        {
            const auto& a = level < 0 ? reused.GetMainMap() : reused.GetLevelMap(level);
            const auto& b = level < 0 ? fresh.GetMainMap() : fresh.GetLevelMap(level);
            // Asserted, not merely expected, because the loop below indexes both maps with a's
            // count.
            ASSERT_EQ(a.count, b.count);
            EXPECT_EQ(a.validCount, b.validCount) << c.host << " " << c.n << " " << c.top;
            EXPECT_EQ(a.fftSize, b.fftSize);
            EXPECT_EQ(a.rate, b.rate);
            for (int k = 0; k < a.count; ++k)
            {
                ASSERT_EQ(a.frequency[k], b.frequency[k]) << k;
                ASSERT_EQ(a.binPosition[k], b.binPosition[k]) << k;
            }
            // Neighbouring bins get clearly different values: the first four are 1, 42, 83 and 23.
            // A point mapped to a wrong bin therefore changes the output, which the maps'
            // frequencies alone might not reveal.
            std::vector<float> spectrum(static_cast<size_t>(a.fftSize / 2));
            for (size_t j = 0; j < spectrum.size(); ++j)
                spectrum[j] = 1.0f + static_cast<float>((j * 7919) % 101);
            std::vector<float> x(Analyzer::kPoints), y(Analyzer::kPoints);
            a.MapSpectrum(spectrum.data(), x.data());
            b.MapSpectrum(spectrum.data(), y.data());
            EXPECT_EQ(x, y) << c.host << " " << c.n << " " << c.top << " level " << level;
        }
    }
}

// At 32 kHz the points above 16 kHz read 0 (the floor), the others do not.
TEST(ZpSpectralAnalyzerTest, PointsAboveNyquistAtTheFloor)
{
    Rig rig(32000.0, 4096, false);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> noise(32000);
    for (float& v : noise)
        v = uniform(random);
    rig.Feed(noise, 256);
    for (bool superResolution : {false, true})
    {
        Rig r(32000.0, 2048, superResolution);
        // Two seconds are needed for super-resolution: a frame of the lowest level spans 2048 * 16
        // = 32768 input samples, slightly more than the 32000 in one pass of the noise.
        r.Feed(noise, 256);
        r.Feed(noise, 256);
        const std::vector<float> display = r.Display();
        const auto& map = r.engine.GetMainMap();
        for (int k = 0; k < Analyzer::kPoints; ++k)
        {
            // Points between 15 and 16 kHz are left unchecked, as they may lie in the transition
            // near half the sample rate.
            if (map.frequency[k] >= 16000.0f)
            {
                // The floor is 1e-10, not exact zero; the small excess allows for float rounding
                // through the logarithm and back.
                EXPECT_LE(display[static_cast<std::size_t>(k)], 1.001e-10f) << k;
            }
            else if (map.frequency[k] < 15000.0f)
            {
                EXPECT_GT(display[static_cast<std::size_t>(k)], 1e-4f) << k;
            }
        }
    }
}

// 192 kHz is analysed at 96 kHz: a 1 kHz tone looks the same as at 96 kHz.
TEST(ZpSpectralAnalyzerTest, DecimatedRateAgreesWithNativeRate)
{
    for (bool superResolution : {false, true})
    {
        const int n = superResolution ? 2048 : 4096;
        Rig native(96000.0, n, superResolution);
        Rig decimated(192000.0, n, superResolution);
        const double seconds = superResolution ? 3.0 : 0.5;
        // Both signals last equally long, and the blocks of 480 and 960 samples both cover 5 ms,
        // so the two analyses go through comparable frames.
        native.Feed(Sine(1000.0, 96000.0, 0.5, static_cast<int>(96000 * seconds)), 480);
        decimated.Feed(Sine(1000.0, 192000.0, 0.5, static_cast<int>(192000 * seconds)), 960);
        const std::vector<float> a = native.Display();
        const std::vector<float> b = decimated.Display();
        const float peak = *std::max_element(a.begin(), a.end());
        EXPECT_EQ(ArgMax(a), ArgMax(b));
        // Only points within 40 dB of the peak are compared. Further down the ratio would be
        // between tiny residues and say little about the tone.
        for (int k = 0; k < Analyzer::kPoints; ++k)
            if (a[static_cast<std::size_t>(k)] > peak * 0.01f)
            {
                EXPECT_NEAR(Db(b[static_cast<std::size_t>(k)] / a[static_cast<std::size_t>(k)]), 0.0, 0.1) << k;
            }
    }
}

// Blocks of any length give the same frames as one long block: the decimation phase runs on.
TEST(ZpSpectralAnalyzerTest, DecimationKeepsItsPhaseAcrossBlocks)
{
    const std::vector<float> x = Sine(3000.0, 384000.0, 0.5, 384000 / 2);
    Rig whole(384000.0, 1024, false, 0.0);
    Rig pieces(384000.0, 1024, false, 0.0);
    whole.Feed(x, static_cast<int>(x.size()));
    // Seven is not a multiple of the decimation factor 4, so the samples that are kept sit at a
    // different place in successive blocks. Restarting the phase with each block would change the
    // frames.
    pieces.Feed(x, 7);
    // The absolute part of the bound covers nearly empty bins, the relative part the strong ones.
    for (int k = 0; k < 512; ++k)
        ASSERT_NEAR(whole.Bin(k), pieces.Bin(k), 1e-5 + 1e-4 * whole.Bin(k)) << k;
    const std::vector<float> a = whole.Display();
    const int peak = ArgMax(a);
    EXPECT_EQ(peak, NearestPoint(whole.engine.GetMainMap(), 3000.0));
}

// Each super-resolution level is low-passed before its 2:1 step: a 2.7 kHz tone at 44.1 kHz does not
// fold to 2756.25 - 2700 = 56.25 Hz on the lowest level.
TEST(ZpSpectralAnalyzerTest, SuperResolutionLevelsDoNotAlias)
{
    Rig rig(44100.0, 2048, true);
    rig.Feed(Sine(2700.0, 44100.0, 0.5, 44100 * 4), 441);
    // Level 4 runs at 44100 / 16 = 2756.25 Hz, so an unfiltered 2700 Hz tone would appear there as
    // a false bass tone.
    const float* level4 = rig.analysis.GetMagnitudes(4);
    ASSERT_NE(level4, nullptr);
    const double binWidth = 44100.0 / 16 / 2048;
    double alias = 0.0;
    // With bins of about 1.346 Hz this scans bins 29 to 54, and the possible image at 56.25 Hz
    // would lie near bin 42.
    for (int k = static_cast<int>(40 / binWidth); k < static_cast<int>(75 / binWidth); ++k)
        alias = std::max(alias, std::exp(static_cast<double>(level4[k])));
    // The reference 0.25 is what the tone reads in its own bin, so the image must stay below
    // 0.00025.
    EXPECT_LT(Db(alias / 0.25), -60.0);
    const std::vector<float> display = rig.Display();
    // The tone itself must still show at its true place; the filtering may not remove it from the
    // level that displays it.
    EXPECT_NEAR(ArgMax(display), NearestPoint(rig.engine.GetMainMap(), 2700.0), 1);
}

TEST(ZpSpectralAnalyzerTest, OverlapAndHostileConfiguration)
{
    Analyzer engine;
    engine.Setup(48000.0, 4096, 20000);
    Analyzer::Analysis a;
    Analyzer::AnalysisConfig c;
    c.overlapFraction = 0.5;
    engine.ConfigureAnalysis(a, c);
    // Half of 4096 samples are shared by successive frames, leaving a hop of 2048.
    EXPECT_EQ(a.overlapSamples, 2048);
    c.overlapFraction = 0.0;
    engine.ConfigureAnalysis(a, c);
    EXPECT_EQ(a.overlapSamples, 0);
    // Fractions at or beyond 1, negative or not finite never leave a hop below n/32.
    for (double bad : {1.0, 1.5, -3.0, std::nan(""), static_cast<double>(INFINITY), 0.999999})
    {
        c.overlapFraction = bad;
        // The averaging length is made extreme along with the overlap: negative, huge, infinite or
        // not a number, depending on the entry.
        c.averageLength = bad * 1e9;
        engine.ConfigureAnalysis(a, c);
        // 4096 / 32 = 128 is the smallest hop. Even 0.999999, which is below 1, would otherwise
        // leave a hop of a tiny fraction of a sample.
        EXPECT_GE(4096 - a.overlapSamples, 128) << bad;
        EXPECT_GE(a.overlapSamples, 0) << bad;
        EXPECT_TRUE(std::isfinite(a.averageLength)) << bad;
    }
    // A hostile size or rate is brought into range.
    engine.Setup(std::nan(""), 3, 20000);
    // A size of 3 is raised to 256 and a rate that is not a number becomes 44100; the next call
    // shows the upper limit, 16384.
    EXPECT_EQ(engine.GetSize(), 256);
    EXPECT_EQ(engine.GetSampleRate(), 44100.0);
    engine.Setup(48000.0, 1 << 30, 20000);
    EXPECT_EQ(engine.GetSize(), 16384);
    // An analysis configured for another size ignores input and reads zeros.
    std::vector<float> x(5000, 0.5f);
    engine.FeedAnalysis(a, x.data(), 5000);
    // The buffer starts at ones, so the zero maximum proves that GetSpectrum writes its output
    // even for an analysis of the wrong size.
    std::vector<float> out(Analyzer::kPoints, 1.0f);
    engine.GetSpectrum(a, out.data(), 0, 0.0);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
    // Types outside 0 to 3 must be tolerated as well; neither call may leave anything above zero
    // in the output.
    engine.GetSpectrum(a, out.data(), 7, 0.0);
    engine.GetSpectrum(a, out.data(), -1, 0.0);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
}

// After configuration the audio-side calls never allocate (two channels, super-resolution, a
// listener that reads the spectrum as the sonogram does).
TEST(ZpSpectralAnalyzerTest, NoAllocationWhileAnalysing)
{
    // Reads the spectrum from inside the callback, while the feeding call is still running. Its
    // output is a member array, so reading it there needs no heap.
    struct Reader : Analyzer::Listener
    {
        Analyzer* engine = nullptr;
        float out[Analyzer::kPoints];
        int calls = 0;
        void OnSpectrum(Analyzer::Analysis& analysis) override
        {
            engine->GetSpectrum(analysis, out, 0, 0.5);
            ++calls;
        }
    };
    for (double rate : {48000.0, 192000.0})
        for (bool superResolution : {false, true})
        {
            Rig rig(rate, superResolution ? 2048 : 8192, superResolution, 1.0, 0.75);
            Reader reader;
            reader.engine = &rig.engine;
            // Registered before the hooks exist, because growing the listener list may allocate;
            // the signal and output vectors are made early for the same reason.
            rig.analysis.listeners.push_back(&reader);
            // An odd length keeps the block boundaries drifting against the frames, so frames
            // complete at varying places within a call.
            const std::vector<float> x = Sine(1000.0, rate, 0.5, 4097);
            std::vector<float> out(Analyzer::kPoints);
            ZpCountingHooks hooks;
            for (int i = 0; i < 40; ++i)
            {
                rig.engine.FeedAnalysis(rig.analysis, x.data(), 4097);
                rig.engine.FeedSilence(rig.analysis, 333);
                rig.engine.GetSpectrum(rig.analysis, out.data(), i % 4, 0.3);
            }
            rig.engine.ResetAnalysis(rig.analysis);
            EXPECT_EQ(hooks.GetAllocations(), 0) << rate << superResolution;
            // Guards against an empty success: no allocations would mean little if the listener
            // had hardly been called.
            EXPECT_GT(reader.calls, 10);
        }
}

TEST(ZpSpectralAnalyzerTest, DeharmonizeLimits)
{
    std::vector<float> x = {0.1f, 1.0f, 0.5f, 0.25f, 0.2f, 0.1f, 0.05f, 0.01f};
    // Work space for Deharmonize, as long as the spectrum.
    std::vector<float> s(x.size());
    std::vector<float> copy = x;
    // An amount of 0 must leave the spectrum exactly as it was, hence the exact comparison with
    // the copy.
    Analyzer::Deharmonize(x.data(), s.data(), 8, 0.0);
    EXPECT_EQ(x, copy);
    std::vector<float> quiet(8, 1e-6f);
    // A spectrum this quiet must pass unchanged even at the full amount.
    Analyzer::Deharmonize(quiet.data(), s.data(), 8, 1.0);
    EXPECT_EQ(quiet, std::vector<float>(8, 1e-6f));
    Analyzer::Deharmonize(x.data(), s.data(), 8, 0.5);
    // Whatever is taken from the other bins, the strongest one keeps its level of 1.
    EXPECT_NEAR(*std::max_element(x.begin(), x.end()), 1.0f, 1e-6f);
}

TEST(ZpSpectralAnalyzerTest, AtMostFourPeaksLoudestFirst)
{
    std::vector<float> d(Analyzer::kPoints, 0.01f);
    const int at[] = {100, 200, 300, 400, 500, 600};
    const float level[] = {0.2f, 1.0f, 0.5f, 0.3f, 0.9f, 0.4f};
    // Six proper peaks compete for four places: 1.0, 0.9, 0.5 and 0.4 win, so the ones at 400 and
    // 100 with 0.3 and 0.2 drop out.
    for (int i = 0; i < 6; ++i)
        d[static_cast<std::size_t>(at[i])] = level[i];
    d[700] = 0.1f; // exactly a tenth of the maximum: no peak
    // At 0.8 it would take third place if a flat top counted, so the expected order would expose
    // it. The 0.95 near the edge would likewise come second.
    d[800] = d[801] = 0.8f; // a plateau: no peak
    d[1] = 0.95f; // too near the edge
    int peaks[Analyzer::kMaxPeaks] = {};
    ASSERT_EQ(Analyzer::FindPeaks(d.data(), peaks), 4);
    EXPECT_EQ(peaks[0], 200);
    EXPECT_EQ(peaks[1], 500);
    EXPECT_EQ(peaks[2], 300);
    EXPECT_EQ(peaks[3], 600);
    std::vector<float> silent(Analyzer::kPoints, 0.0f);
    // With a maximum of 0 the threshold is 0 too, and no point rises above it or its neighbours.
    EXPECT_EQ(Analyzer::FindPeaks(silent.data(), peaks), 0);
}
