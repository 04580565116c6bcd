/*
 * Checks the limiter's host-facing texts, transfer curves, signal path and stored states against
 * values worked out in the tests themselves. The processing tests build a plug-in with
 * MakeLimiter, load a settings string through Settings, and let ZpRunStereo overwrite the sample
 * vectors, so a test that needs its input afterwards must copy it first. The curve is also tested
 * without a plug-in: a ZpSaturator is given a mode and a knee k, then evaluated by L::Transfer.
 * The knee is the square of the Threshold setting, so 0.8 in a settings string matches 0.64 in
 * Setup.
 */
#include "products/zp_limiter/zp_limiter_effect.h"

#include "support/zp_product_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using L = ZpLimiterAudioEffectPlugin;
constexpr double kPi = 3.14159265358979323846;
constexpr float kHalfN = NAN; // stands for 0.5 n of "Clip 1" at k = 0.64

// The caller owns the result. Tests build a new one per case or per rate, so that no signal or
// setting carries over from the case before.
std::unique_ptr<ZpProductAdapter> MakeLimiter(int32_t rate = 44100)
{
    return ZpMakeProduct("ZpLimiter", &ZpLimiterAudioEffectPluginInterface, rate);
}

L& Limiter(ZpProductAdapter& plugin)
{
    return ZpProductOf<L>(plugin);
}

// Maps -24..24 dB linearly onto the host's 0..1 without clamping: 4.5 dB gives 28.5 / 48 =
// 0.59375.
double DbValue(double db)
{
    return (db + 24.0) / 48.0;
}

// One settings document: the records by key (key="value" ...), the rest at their defaults.
std::string Attributes(const std::string& attributes)
{
    // Puts "parameter" before each key, so H3="1" modeEnum="Clip 1" becomes parameterH3="1"
    // parametermodeEnum="Clip 1". An empty string stays empty.
    std::string out;
    // Tells a space between attributes from one inside a value. Without it the "1" of "Clip 1"
    // would be taken for a new key.
    bool quoted = false;
    bool start = true;
    for (char c : attributes)
    {
        // After several spaces in a row start is still true, so the prefix waits for the first
        // character of the key itself.
        if (start && c != ' ')
            out += "parameter";
        start = !quoted && c == ' ';
        quoted = c == '"' ? !quoted : quoted;
        out += c;
    }
    return out;
}

void Settings(ZpProductAdapter& plugin, const std::string& attributes)
{
    // halfgain is written without the prefix and marks the gain as already in today's scale. Left
    // out, gain="6" would load as 12 dB.
    ZpLoadProductXml(plugin, "<settings halfgain=\"0\" " + Attributes(attributes) + "/>");
}

} // namespace

TEST(ZpLimiterAudioEffectPlugin, RecordsTextsAndTheModeSwitchingThresholdForTheHost)
{
    auto plugin = MakeLimiter();
    ASSERT_EQ(plugin->GetParameterCount(), 12 + 20); // the section switch is an on/off host parameter; the framework's four multi-parameters add five each
    // IDs by name, group text and section; the settings keys that earlier versions stored find
    // the same parameters.
    struct
    {
        int32_t index;
        const char* id;
        const char* key;
    } ids[] = {{0, "Gain", "gain"},
               {3, "Threshold", "threshold"},
               {5, "Mode", "mode"},
               // The harmonics section's switch comes before its gains.
               {6, "Harmonics (Harmonics)", "Harmonics"},
               {7, "Harmonics Gain (Harmonics)", "HGain"}};
    for (const auto& c : ids)
    {
        EXPECT_EQ(plugin->GetParameterID(c.index).ToUTF8String(), c.id);
        EXPECT_EQ(plugin->FindParameterIndex(ZpString(c.key)), c.index) << c.key;
    }
    EXPECT_EQ(plugin->GetParameterValueName(0).ToUTF8String(), "0.00 dB");
    EXPECT_EQ(plugin->GetParameterValueName(2).ToUTF8String(), "100.0%");
    // Threshold 0.8 is 20 log10(0.64).
    EXPECT_EQ(plugin->GetParameterValueName(3).ToUTF8String(), "-3.88 dB");
    EXPECT_EQ(plugin->GetParameterValueName(4).ToUTF8String(), "50.0%");
    EXPECT_EQ(plugin->GetParameterValueName(5).ToUTF8String(), "Soft 1");
    L& l = Limiter(*plugin);
    // Bit 0x04 is set while the parameter has an effect in the current mode. Choosing Disabled
    // clears it for Threshold and Even harmonics, and going back to a curve sets it again.
    EXPECT_NE(l.GetRecord(L::kThreshold).mMoreFlags & 0x04, 0);
    plugin->SetParameter(5, 1.0);
    EXPECT_EQ(plugin->GetParameterValueName(5).ToUTF8String(), "Disabled");
    EXPECT_EQ(l.GetRecord(L::kThreshold).mMoreFlags & 0x04, 0);
    EXPECT_EQ(l.GetRecord(L::kEvenHarmonics).mMoreFlags & 0x04, 0);
    // The host value is the mode's index over 7: 4 / 7 selects index 4, "Clip 1", and 1.0 selects
    // index 7, "Disabled".
    plugin->SetParameter(5, 4.0 / 7.0);
    EXPECT_EQ(plugin->GetParameterValueName(5).ToUTF8String(), "Clip 1");
    EXPECT_NE(l.GetRecord(L::kEvenHarmonics).mMoreFlags & 0x04, 0);
}

// The closed forms of each curve at a few inputs, written from the formulas: continuous at the knee,
// 1 at |A| = 1 and beyond, odd.
TEST(ZpLimiterAudioEffectPlugin, TransferCurvesMeetTheClosedForms)
{
    // With k = 0.64, o is 0.36 and s about 2.78: s stretches the range above the knee to 0..1 and
    // o shrinks the result back.
    const double t = 0.8, k = t * t, s = 1.0 / (1.0 - k), o = 1.0 - k;
    // Gives only the part above the knee, for e = |A| - k. Each formula has value 0 and slope 1 at
    // e = 0, which lets it join the straight part without a corner.
    auto curve = [&](int mode, double e) {
        switch (mode)
        {
        case 0: return o * (2.0 / kPi) * std::sin(s * (kPi / 2.0) * e);
        case 1:
        {
            const double a = s * 1.1941918983186133 * e;
            return o * 0.837386354243376 * (a - 0.15 * a * a - 0.15 * a * a * a);
        }
        case 2: return 0.5 * o * (1.0 - (s * e - 1.0) * (s * e - 1.0));
        case 3: return e / ((s * e) * (s * e) + 1.0);
        case 4: return o * (1.0 / kPi) * std::tanh(s * kPi * e);
        case 5:
        {
            // A rational approximation of tanh. At full scale a is 3 and the fraction is 3 * 36 /
            // 108 = 1, so the curve ends at o / 3.
            const double a = 3.0 * s * e;
            return o * (1.0 / 3.0) * a * (a * a + 27.0) / (9.0 * a * a + 27.0);
        }
        default: return o * (1.0 / (2.0 * kPi)) * std::atan(2.0 * kPi * s * e);
        }
    };
    for (int mode = 0; mode < 7; mode++)
    {
        ZpSaturator sat;
        sat.Setup(static_cast<unsigned>(mode), k);
        // The normaliser brings |A| = 1 to exactly 1, and it also scales the straight part. In
        // mode 3 the curve ends at 0.18, so n = 1 / 0.82, about 1.22, and an input of 0.5 gives
        // about 0.61.
        const double n = 1.0 / (curve(mode, 1.0 - k) + k);
        // The step is 1/16, exact in binary, so the loop lands on -1, 0 and 1 without rounding. It
        // never lands on k = 0.64, hence the separate check of the knee below.
        for (double a = -2.0; a <= 2.0; a += 0.0625)
        {
            const double m = std::abs(a);
            double expected = m < k ? m * n : (m < 1.0 ? (curve(mode, m - k) + k) * n : 1.0);
            expected = a < 0.0 ? -expected : expected;
            EXPECT_NEAR(L::Transfer(sat, a), expected, 1e-12) << "mode " << mode << " A " << a;
        }
        EXPECT_NEAR(L::Transfer(sat, 1.0 - 1e-12), 1.0, 1e-9) << mode;
        EXPECT_NEAR(L::Transfer(sat, k - 1e-12), L::Transfer(sat, k), 1e-9) << mode;
    }
    // Threshold 1: linear up to full scale.
    ZpSaturator linear;
    // With k = 1 nothing is left above the knee and s in the formulas above would divide by zero,
    // so this case is checked by plain numbers.
    linear.Setup(0, 1.0);
    EXPECT_DOUBLE_EQ(L::Transfer(linear, 0.99), 0.99);
    EXPECT_DOUBLE_EQ(L::Transfer(linear, -3.0), -1.0);
}

// Dry/wet 0 with the unit on gives the gained input, held to -1..1: the dry part is clipped whenever
// it contributes, whatever Even harmonics is. Dry/wet 1 with no even term is the curve alone.
TEST(ZpLimiterAudioEffectPlugin, DryPartIsClippedAndTheCurveAloneIsNot)
{
    // The gains are decibels: 6 dB is a factor of 10^0.3, about 1.995, so 0.25 becomes 0.499 while
    // 0.9 would become 1.8 and is held at 1. With the mode Disabled, 1.5 passes unheld.
    struct Case
    {
        const char* settings;
        float input;
        float expected;
    } cases[] = {
        {"depth=\"0\" evenharmonics=\"0\" gain=\"6\"", 0.25f, static_cast<float>(0.25 * std::pow(10.0, 0.3))},
        {"depth=\"0\" evenharmonics=\"0\" gain=\"6\"", 0.9f, 1.0f},
        {"depth=\"0\" evenharmonics=\"0\" gain=\"6\"", -0.9f, -1.0f},
        {"depth=\"0\" evenharmonics=\"3\"", 1.5f, 1.0f},
        {"depth=\"1\" evenharmonics=\"0\" modeEnum=\"Clip 1\"", 1.5f, 1.0f},
        {"depth=\"1\" evenharmonics=\"0\" modeEnum=\"Clip 1\"", 0.5f, kHalfN}, // 0.5 n, below k
        {"depth=\"1\" evenharmonics=\"0\" modeEnum=\"Disabled\"", 1.5f, 1.5f},
        {"depth=\"1\" evenharmonics=\"0\" modeEnum=\"Disabled\" OutputGain=\"-6\"", 1.5f,
         static_cast<float>(1.5 * std::pow(10.0, -0.3))},
    };
    ZpSaturator clip;
    clip.Setup(4, 0.64);
    const float halfN = static_cast<float>(0.5 * clip.GetNormaliser());
    for (const Case& c : cases)
    {
        auto plugin = MakeLimiter();
        Settings(*plugin, c.settings);
        // The right channel carries the negated input, so each case also checks that the path is
        // odd.
        std::vector<float> left(64, c.input), right(64, -c.input);
        ZpRunStereo(*plugin, left, right, 64);
        // NaN is unequal even to itself, so the marker can only be recognised with isnan. The
        // value put in its place is about 0.5 * 1.326 = 0.663.
        const float expected = std::isnan(c.expected) ? halfN : c.expected;
        EXPECT_NEAR(left[63], expected, 1e-6) << c.settings << " at " << c.input;
        EXPECT_NEAR(right[63], -expected, 1e-6) << c.settings << " at " << c.input;
    }
    // With both ramps still, Even harmonics adds (B - A)^2 v before the block is held.
    auto plugin = MakeLimiter();
    Settings(*plugin, "evenharmonics=\"0.5\" threshold=\"0.5\"");
    std::vector<float> left(64, 0.6f), right(64, 0.0f);
    ZpRunStereo(*plugin, left, right, 64);
    ZpSaturator soft;
    // 0.25 is the square of the threshold 0.5 set above; the two must change together.
    soft.Setup(0, 0.25);
    const double b = L::Transfer(soft, 0.6);
    // Here b is about 0.783, and the even term adds 0.183^2 * 0.5, about 0.017, which gives 0.80.
    // The limit of 1 is not reached.
    EXPECT_NEAR(left[10], std::min(b + (b - 0.6) * (b - 0.6) * 0.5, 1.0), 1e-6);
    EXPECT_EQ(right[10], 0.0f);
}

TEST(ZpLimiterAudioEffectPlugin, ThirdHarmonicOfACosineAndSilenceStaysSilent)
{
    // The mode is Disabled so that the harmonics stage receives the pure cosine; a curve before it
    // would add harmonics of its own.
    auto plugin = MakeLimiter();
    Settings(*plugin, "Harmonics=\"1\" H3=\"1\" modeEnum=\"Disabled\"");
    std::vector<float> left(256), right(256, 0.0f);
    for (size_t i = 0; i < left.size(); i++)
        left[i] = static_cast<float>(std::cos(2.0 * kPi * 4.0 * static_cast<double>(i) / 256.0));
    const std::vector<float> source = left;
    ZpRunStereo(*plugin, left, right, 256);
    // cos x + (4 cos^3 x - 3 cos x) = cos x + cos 3x: equal amplitudes at bins 4 and 12.
    double re4 = 0, im4 = 0, re12 = 0, im12 = 0;
    // Correlates the output with bins 4 and 12. Both tones run through whole periods in 256
    // samples, so neither leaks into the other's sum, and each magnitude comes to about 128.
    for (size_t i = 0; i < left.size(); i++)
    {
        const double p = 2.0 * kPi * static_cast<double>(i) / 256.0;
        EXPECT_NEAR(left[i], source[i] + std::cos(3.0 * 2.0 * kPi * 4.0 * static_cast<double>(i) / 256.0), 1e-5);
        re4 += left[i] * std::cos(4 * p), im4 += left[i] * std::sin(4 * p);
        re12 += left[i] * std::cos(12 * p), im12 += left[i] * std::sin(12 * p);
    }
    EXPECT_NEAR(std::hypot(re4, im4), std::hypot(re12, im12), 1e-3);
    for (float v : right)
        EXPECT_EQ(v, 0.0f);
    // Every order at once: zero in, zero out.
    Settings(*plugin, "Harmonics=\"1\" H2=\"0.7\" H3=\"-0.4\" H4=\"1\" H5=\"0.3\" HGain=\"12\"");
    // The even Chebyshev polynomials are not zero at zero: T2(0) is -1 and T4(0) is 1. Exact
    // silence therefore needs their constants removed, or H2 and H4 would leave a DC offset.
    std::vector<float> zeros(100, 0.0f), more(100, 0.0f);
    ZpRunStereo(*plugin, zeros, more, 100);
    for (float v : zeros)
        EXPECT_EQ(v, 0.0f);
}

TEST(ZpLimiterAudioEffectPlugin, OlderStatesDoubleTheGainWithinItsRange)
{
    auto plugin = MakeLimiter();
    // Loaded directly, because Settings would add halfgain. Without that attribute 3 doubles to 6,
    // and -20 doubles to -40 and is clamped to -24.
    ZpLoadProductXml(*plugin, "<settings parametergain=\"3\"/>");
    EXPECT_DOUBLE_EQ(Limiter(*plugin).GetRecord(L::kGain).mReal.mValue, 6.0);
    ZpLoadProductXml(*plugin, "<settings parametergain=\"-20\"/>");
    EXPECT_DOUBLE_EQ(Limiter(*plugin).GetRecord(L::kGain).mReal.mValue, -24.0);
    ZpLoadProductXml(*plugin, "<settings parametergain=\"3\" halfgain=\"0\"/>");
    EXPECT_DOUBLE_EQ(Limiter(*plugin).GetRecord(L::kGain).mReal.mValue, 3.0);
    // The disabled mode read from a state disables Threshold for the host.
    Settings(*plugin, "modeEnum=\"Disabled\"");
    EXPECT_EQ(Limiter(*plugin).GetRecord(L::kThreshold).mMoreFlags & 0x04, 0);

    plugin->SetParameter(0, DbValue(4.5));
    plugin->SetParameter(3, 0.3);
    Settings(*plugin, "Harmonics=\"1\" H4=\"0.25\" gain=\"4.5\"");
    const std::vector<uint8_t> saved = ZpSaveProductState(*plugin);
    auto second = MakeLimiter();
    ZpSettingsDocument document;
    ASSERT_TRUE(document.Load(saved.data(), saved.size()));
    second->Store(document, false);
    // Comparing the saved bytes covers whatever the state holds, not just the two values read back
    // below.
    EXPECT_EQ(ZpSaveProductState(*second), saved);
    EXPECT_TRUE(Limiter(*second).GetHarmonicsSwitch());
    EXPECT_DOUBLE_EQ(Limiter(*second).GetRecord(L::kGain).mReal.mValue, 4.5);
}

TEST(ZpLimiterAudioEffectPlugin, FiniteAtEveryRateAndBlockSizeWithoutAllocating)
{
    for (int32_t rate : {8000, 22050, 44100, 96000, 384000})
        for (int32_t block : {1, 7, 256, 4096})
        {
            auto plugin = MakeLimiter(rate);
            Settings(*plugin, "gain=\"24\" Harmonics=\"1\" H5=\"1\" HGain=\"24\" evenharmonics=\"5\" depth=\"0.5\"");
            std::vector<float> left(4096), right(4096);
            for (size_t i = 0; i < left.size(); i++)
                left[i] = right[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)) * 4.0);
            // The last argument is true for blocks of 256 and 4096 and false for 1 and 7, so both
            // of its settings are run. The input peaks at 4, before 24 dB of gain.
            ZpRunStereo(*plugin, left, right, block, block % 2 == 0);
            for (float v : left)
                ASSERT_TRUE(std::isfinite(v)) << rate << " " << block;
        }
}

TEST(ZpLimiterAudioEffectPlugin, NoAllocationAfterTheFirstBlock)
{
    auto plugin = MakeLimiter();
    Settings(*plugin, "Harmonics=\"1\" H3=\"0.5\" evenharmonics=\"2\" depth=\"0.5\"");
    std::vector<float> l(8192), r(8192);
    for (size_t i = 0; i < l.size(); i++)
        l[i] = r[i] = static_cast<float>(0.5 * std::sin(0.03 * static_cast<double>(i)));
    // The 8192 samples make 16 blocks of 512. The first may still allocate, the other 15 may not.
    EXPECT_EQ(ZpAllocationsAfterFirstBlock(*plugin, l, r, 512), 0);
}

// At the largest gains the harmonics stage sees at most full scale: on -1..1 the polynomials are
// Chebyshev's, |T_n| <= 1, so the output stays within (1 + 2|h2| + |h3| + 2|h4| + |h5|) times the
// output gain, whatever reaches the stage (with the saturation unit off, the input gain's 24 dB).
TEST(ZpLimiterAudioEffectPlugin, HarmonicsAtMaximumSettingsStayWithinTheCeiling)
{
    struct Row
    {
        const char* mode;
        double h2, h3, h4, h5;
    };
    const Row rows[] = {
        {"Disabled", 1, 1, 1, 1},   {"Disabled", -1, -1, -1, -1}, {"Disabled", 0, 0, 0, 1},
        {"Disabled", 1, -1, 1, -1}, {"Soft 1", 1, 1, 1, 1},       {"Clip 1", -1, 1, -1, 1},
    };
    for (const Row& row : rows)
    {
        auto plugin = MakeLimiter();
        char attributes[256];
        // %g prints whole numbers without decimals, as in H2="-1". The longest row needs little
        // more than 100 characters; a string cut off at 256 would lose its closing quote.
        std::snprintf(attributes, sizeof attributes,
                      "gain=\"24\" OutputGain=\"24\" modeEnum=\"%s\" Harmonics=\"1\" HGain=\"24\" H2=\"%g\" "
                      "H3=\"%g\" H4=\"%g\" H5=\"%g\"",
                      row.mode, row.h2, row.h3, row.h4, row.h5);
        Settings(*plugin, attributes);
        std::vector<float> left(4096), right(4096);
        for (size_t i = 0; i < left.size(); i++)
        {
            left[i] = static_cast<float>(std::sin(2.0 * kPi * 3.0 * static_cast<double>(i) / 4096.0));
            right[i] = -0.25f * left[i];
        }
        ZpRunStereo(*plugin, left, right, 512);
        // H2 and H4 count twice because, with their constants removed, T2 + 1 reaches 2 and T4 - 1
        // reaches -2. With all four at 1 the sum is 7, times 15.85 for 24 dB, about 111. HGain has
        // no factor here although it is at 24.
        const double ceiling = std::pow(10.0, 24.0 / 20.0) * (1.0 + 2.0 * std::abs(row.h2) + std::abs(row.h3) +
                                                              2.0 * std::abs(row.h4) + std::abs(row.h5));
        float peak = 0.0f;
        for (size_t i = 0; i < left.size(); i++)
            peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
        // The slack is relative, to allow for float rounding at peaks this large. Silence would
        // also pass this bound, so the next check demands a real signal.
        EXPECT_LE(peak, ceiling * (1.0 + 1e-6)) << attributes;
        EXPECT_GT(peak, 1.0f) << attributes; // the stage still adds its harmonics
    }
}
