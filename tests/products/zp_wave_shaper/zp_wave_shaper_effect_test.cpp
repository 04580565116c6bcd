/*
 * Checks a wave shaper effect through a plugin adapter: settings XML or normalised parameters go
 * in, stereo blocks are run, and the output is compared with a formula worked out here in double
 * precision. The formula takes the magnitude after input gain, maps it by mode, reads the curve,
 * maps back, restores the sign, mixes in the dry signal and applies the output gain. Further tests
 * cover gain ramps, saved state, out-of-range points and allocations.
 */
#include "products/zp_wave_shaper/zp_wave_shaper_effect.h"

#include "support/zp_product_fixture.h"

#include <cmath>

namespace {

using W = ZpWaveShaperAudioEffectPlugin;

std::unique_ptr<ZpProductAdapter> MakeShaper(int32_t rate = 44100)
{
    return ZpMakeProduct("ZpWaveShaper", &ZpWaveShaperAudioEffectPluginInterface, rate);
}

W& Shaper(ZpProductAdapter& plugin)
{
    return ZpProductOf<W>(plugin);
}

// A state with the given records and "graph" points (straight segments: fourth order, c 0).
void Load(ZpProductAdapter& plugin, int mode, double depth, double gain, double outputGain,
          const std::vector<std::pair<double, double>>& points)
{
    // Depth is a fraction, while the two gains are in decibels. An empty points list leaves an
    // empty graph element, which loads the default curve.
    std::string xml = "<settings parametershapingmode=\"" + std::to_string(mode) + "\" parameterDepth=\"" +
                      std::to_string(depth) + "\" parametergain=\"" + std::to_string(gain) +
                      "\" parameteroutputgain=\"" + std::to_string(outputGain) + "\"><graph>";
    for (const auto& [x, y] : points)
        xml += "<Point x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" Type=\"Mode 2\"/>";
    ZpLoadProductXml(plugin, xml + "</graph></settings>");
}

// Linear interpolation through the points, holding the end levels.
double Interpolate(const std::vector<std::pair<double, double>>& p, double x)
{
    if (x <= p.front().first)
        return p.front().second;
    // The points must be in ascending x. With (0, 0.1) and (0.2, 0.6), x = 0.1 gives 0.1 + 0.5 x
    // 0.1 / 0.2 = 0.35. Two points at the same x never cause a division by zero, because an x that
    // is not below the first is not below the second either.
    for (size_t i = 1; i < p.size(); i++)
        if (x < p[i].first)
            return p[i - 1].second +
                   (p[i].second - p[i - 1].second) * (x - p[i - 1].first) / (p[i].first - p[i - 1].first);
    return p.back().second;
}

// The argument must be a magnitude, not negative, as all four maps are worked out before one is
// picked. Each map keeps 0 and 1 in place.
double PreMap(int mode, double m)
{
    const double p[4] = {m, std::sqrt(m), std::cbrt(m), std::pow(2.0, m) - 1.0};
    return p[mode];
}

// Each entry undoes the PreMap entry of the same index, which is why an identity curve changes
// nothing: mode 1 takes 0.25 to 0.5 and back to 0.25.
double PostMap(int mode, double c)
{
    const double q[4] = {c, c * c, c * c * c, std::log1p(c) / std::log(2.0)};
    return q[mode];
}

std::vector<float> Ramp(size_t n, double from, double to)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; i++)
        v[i] = static_cast<float>(from + (to - from) * static_cast<double>(i) / static_cast<double>(n - 1));
    return v;
}

} // namespace

TEST(ZpWaveShaperAudioEffectPlugin, RecordsAndTexts)
{
    auto plugin = MakeShaper();
    ASSERT_EQ(plugin->GetParameterCount(), 4 + 20); // the framework's four multi-parameters add five host parameters each
    const char* ids[4] = {"Depth", "gain", "outputgain", "shapingmode"};
    for (int32_t i = 0; i < 4; i++)
        // Settings keys, the IDs of earlier versions: stored mappings still find the parameter.
        EXPECT_EQ(plugin->FindParameterIndex(ZpString(ids[i])), i) << ids[i];
    EXPECT_EQ(plugin->GetParameterValueName(0).ToUTF8String(), "50.0%");
    EXPECT_EQ(plugin->GetParameterValueName(3).ToUTF8String(), "Squared");
    plugin->SetParameter(3, 1.0);
    EXPECT_EQ(plugin->GetParameterValueName(3).ToUTF8String(), "Logarithmic");
    // The gain runs from -24 to +24 dB over 0 to 1: 0.75 x 48 - 24 = 12, and the other way -6 dB
    // is (-6 + 24) / 48 = 0.375.
    plugin->SetParameter(1, 0.75);
    EXPECT_EQ(plugin->GetParameterValueName(1).ToUTF8String(), "+12.00 dB");
    EXPECT_NEAR(plugin->ParseParameterValueName(1, "-6 dB"), 18.0 / 48.0, 1e-12);
}

// The default curve is the identity in every mode: go gi x for magnitudes up to 1, whatever the
// dry/wet; above 1 the wet part holds at 1 and the dry part does not.
TEST(ZpWaveShaperAudioEffectPlugin, DefaultCurveIsTransparentInEveryMode)
{
    for (int mode = 0; mode < 4; mode++)
        for (double depth : {0.0, 0.3, 1.0})
        {
            auto plugin = MakeShaper(48000);
            Load(*plugin, mode, depth, -6.0, 3.0, {});
            // After -6 dB the ramp peaks at 1.9 x 0.501 = 0.95, so the clamp in the expected value
            // stays idle here; the constant blocks of 4 further down test the hold.
            std::vector<float> left = Ramp(512, -1.9, 1.9), right = Ramp(512, 0.0, 0.0);
            const std::vector<float> source = left;
            ZpRunStereo(*plugin, left, right, 128, mode % 2 == 0);
            const double gi = std::pow(10.0, -0.3), go = std::pow(10.0, 0.15);
            for (size_t i = 0; i < left.size(); i++)
            {
                const double g = source[i] * gi;
                const double wet = std::clamp(g, -1.0, 1.0);
                EXPECT_NEAR(left[i], go * ((1 - depth) * g + depth * wet), 2e-6) << mode << " " << depth << " " << i;
                EXPECT_EQ(right[i], 0.0f);
            }
            // Above full scale the wet part holds.
            std::vector<float> loud(16, 4.0f), quiet(16, -4.0f);
            Load(*plugin, mode, 1.0, 0.0, 0.0, {});
            ZpRunStereo(*plugin, loud, quiet, 16);
            // Load has just changed the output gain from 3 to 0 dB. A ramp over these 16 samples
            // would still be near 1.026 at the last one, so the tolerance also shows that loading
            // a state leaves no ramp.
            EXPECT_NEAR(loud[15], 1.0f, 1e-6);
            EXPECT_NEAR(quiet[15], -1.0f, 1e-6);
        }
}

// A few-point curve against piecewise-linear interpolation composed with the maps; odd symmetry.
TEST(ZpWaveShaperAudioEffectPlugin, FewPointCurveFollowsTheMapsAndIsOdd)
{
    const std::vector<std::pair<double, double>> points = {{0.0, 0.1}, {0.2, 0.6}, {0.5, 0.7}, {0.9, 0.95},
                                                           {1.0, 1.0}};
    for (int mode = 0; mode < 4; mode++)
    {
        auto plugin = MakeShaper();
        Load(*plugin, mode, 0.8, 2.0, -1.0, points);
        std::vector<float> left = Ramp(1001, -1.2, 1.2), right = left;
        for (float& v : right)
            v = -v;
        const std::vector<float> source = left;
        ZpRunStereo(*plugin, left, right, 100);
        const double gi = std::pow(10.0, 0.1), go = std::pow(10.0, -0.05), d = 0.8;
        for (size_t i = 0; i < left.size(); i++)
        {
            const double g = source[i] * gi;
            const double m = std::abs(g);
            // The position is capped at 1 after the map, so input above full scale reads the last
            // point. In mode 1, m = 0.01 maps to 0.1, the curve gives 0.35 and squaring gives
            // 0.1225.
            const double q = PostMap(mode, Interpolate(points, std::min(PreMap(mode, m), 1.0)));
            const double expected = go * ((1 - d) * g + d * (g < 0 ? -q : q));
            EXPECT_NEAR(left[i], expected, 3e-6) << "mode " << mode << " x " << source[i];
            // Zero has no sign to mirror: the curve starts at 0.1, so an input of 0 yields the
            // same positive wet value in both channels instead of opposite ones.
            if (source[i] != 0.0f)
            {
                EXPECT_EQ(right[i], -left[i]) << mode << " " << i;
            }
        }
    }
}

// Loaded points outside the unit square, NaN among them, are held in it, and so is a smooth segment
// that bends beyond its points (a zig-zag of secant slopes): every mode stays finite and within 1.
TEST(ZpWaveShaperAudioEffectPlugin, LoadedPointsAreHeldInTheUnitSquare)
{
    // The text begins by closing the shaping mode attribute that the loop below opens, so the
    // mode's digit must come directly before it.
    const std::string points = "\"><graph>"
                            "<Point x=\"-3\" y=\"-5\" Type=\"Mode 2\"/><Point x=\"0.5\" y=\"nan\"/>"
                            "<Point x=\"0.6\" y=\"-40\" Type=\"Smooth 2\"/><Point x=\"0.7\" y=\"1\" Type=\"Smooth 2\"/>"
                            "<Point x=\"0.8\" y=\"0\" Type=\"Smooth 2\"/><Point x=\"0.9\" y=\"1\" Type=\"Smooth 2\"/>"
                            "<Point x=\"2\" y=\"9\"/></graph></settings>";
    for (int mode = 0; mode < 4; mode++)
    {
        auto plugin = MakeShaper();
        ZpLoadProductXml(*plugin, "<settings parameterDepth=\"1\" parametershapingmode=\"" + std::to_string(mode) + points);
        const ZpEnvelope& curve = Shaper(*plugin).GetCurve();
        ASSERT_GE(curve.GetCount(), 2);
        for (int32_t i = 0; i < curve.GetCount(); i++)
        {
            // These comparisons also fail for NaN, since >= and <= are false whenever NaN takes
            // part.
            EXPECT_GE(curve[i].x, 0.0);
            EXPECT_LE(curve[i].x, 1.0);
            EXPECT_GE(curve[i].y, 0.0);
            EXPECT_LE(curve[i].y, 1.0);
        }
        std::vector<float> left = Ramp(777, -3.0, 3.0), right = Ramp(777, 3.0, -3.0);
        ZpRunStereo(*plugin, left, right, 64);
        for (size_t i = 0; i < left.size(); i++)
        {
            ASSERT_TRUE(std::isfinite(left[i])) << mode << " " << i;
            ASSERT_LE(std::abs(left[i]), 1.0f) << mode << " " << i;
        }
    }
}

// A gain change between blocks ramps linearly over exactly the next block.
TEST(ZpWaveShaperAudioEffectPlugin, GainChangeRampsOverOneBlock)
{
    auto plugin = MakeShaper();
    // Depth 0 leaves the dry path alone, so the output is just gain times 0.5, and the first block
    // sets the level the ramp starts from.
    Load(*plugin, 0, 0.0, 0.0, 0.0, {});
    std::vector<float> left(64, 0.5f), right(64, 0.5f);
    ZpRunStereo(*plugin, left, right, 64);
    plugin->SetParameter(1, (6.0 + 24.0) / 48.0);
    std::vector<float> a(64, 0.5f), b(64, 0.5f);
    ZpRunStereo(*plugin, a, b, 64);
    const double g1 = std::pow(10.0, 0.3);
    // The divisor is 64, not 63: sample 0 still has the old gain, sample 32 gives 0.749, and the
    // new gain is first reached in full on the next block's first sample.
    for (int i = 0; i < 64; i++)
        EXPECT_NEAR(a[static_cast<size_t>(i)], 0.5 * (1.0 + (g1 - 1.0) * i / 64.0), 1e-6) << i;
    std::vector<float> c(64, 0.5f), d(64, 0.5f);
    ZpRunStereo(*plugin, c, d, 64);
    for (float v : c)
        EXPECT_NEAR(v, 0.5 * g1, 1e-6);
}

TEST(ZpWaveShaperAudioEffectPlugin, StateRoundTripAndShortCurvesLoadTheDefault)
{
    auto plugin = MakeShaper();
    Load(*plugin, 2, 0.7, 1.5, -2.5, {{0.0, 0.0}, {0.3, 0.8}, {1.0, 1.0}});
    const std::vector<uint8_t> saved = ZpSaveProductState(*plugin);
    auto second = MakeShaper();
    ZpSettingsDocument document;
    ASSERT_TRUE(document.Load(saved.data(), saved.size()));
    second->Store(document, false);
    // Comparing the saved bytes covers the stored fields all at once; the count of 3 shows that
    // the loaded curve was not swapped for the two-point default.
    EXPECT_EQ(ZpSaveProductState(*second), saved);
    EXPECT_EQ(Shaper(*second).GetCurve().GetCount(), 3);
    // One point, or no "graph": the identity.
    Load(*second, 1, 1.0, 0.0, 0.0, {{0.5, 0.2}});
    EXPECT_EQ(Shaper(*second).GetCurve().GetCount(), 2);
    ZpLoadProductXml(*second, "<settings/>");
    EXPECT_EQ(Shaper(*second).GetCurve().GetCount(), 2);
    EXPECT_EQ(Shaper(*second).GetCurve()[1].y, 1.0);
}

TEST(ZpWaveShaperAudioEffectPlugin, NoAllocationAfterTheFirstBlock)
{
    auto plugin = MakeShaper();
    // Mode 3 and a bent curve keep the maps and the lookup at work over 16 blocks of 512, of which
    // the first may still allocate.
    Load(*plugin, 3, 0.5, 3.0, -3.0, {{0.0, 0.0}, {0.5, 0.8}, {1.0, 1.0}});
    std::vector<float> l(8192), r(8192);
    for (size_t i = 0; i < l.size(); i++)
        l[i] = r[i] = static_cast<float>(0.5 * std::sin(0.03 * static_cast<double>(i)));
    EXPECT_EQ(ZpAllocationsAfterFirstBlock(*plugin, l, r, 512), 0);
}
