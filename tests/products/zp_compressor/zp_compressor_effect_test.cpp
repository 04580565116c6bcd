#include "products/zp_compressor/zp_compressor_effect.h"

#include "support/zp_product_fixture.h"

#include <atomic>
#include <cmath>
#include <string>
#include <thread>

namespace {

using C = ZpCompressorAudioEffectPlugin;

std::unique_ptr<ZpProductAdapter> MakeCompressor(int32_t rate = 44100)
{
    return ZpMakeProduct("ZpCompressor", &ZpCompressorAudioEffectPluginInterface, rate);
}

C& Compressor(ZpProductAdapter& plugin)
{
    return ZpProductOf<C>(plugin);
}

// A current state: the records by key (key="value" ...), the rest at their defaults, plus any
// further attributes and children given as they stand.
void Settings(ZpProductAdapter& plugin, const std::string& records, const std::string& extra = "",
              const std::string& children = "")
{
    std::string attributes;
    bool quoted = false, start = true;
    for (char c : records)
    {
        if (start && c != ' ')
            attributes += "parameter";
        start = !quoted && c == ' ';
        quoted = c == '"' ? !quoted : quoted;
        attributes += c;
    }
    ZpLoadProductXml(plugin, "<settings halfgain=\"0\" amplituderatio=\"0\" " + attributes + " " + extra + ">" +
                                 children + "</settings>");
}

// Peak detection that follows at once: the envelope is the input's magnitude.
const std::string kInstant = "attack=\"0\" release=\"0\" rmslength=\"0\" ";

// Steady-state output of a DC input x (both channels) after enough samples to settle.
double SteadyOutput(ZpProductAdapter& plugin, double x, int32_t samples = 2048)
{
    std::vector<float> left(static_cast<size_t>(samples), static_cast<float>(x)), right = left;
    ZpRunStereo(plugin, left, right, 256);
    return left.back();
}

// The hard law written from its geometry: the diagonal up to T, then the line through (T, T) and
// (1, F), F = T^(1 - 1/R).
double HardLevel(double t, double r, double x)
{
    const double f = std::pow(t, 1.0 - 1.0 / r);
    return x <= t ? x : t + (x - t) * (f - t) / (1.0 - t);
}

// The knees written from their geometry: the ends lie K/4 from the corner (T, T) along each line;
// the linear knee is the chord between them, the soft knee the circle tangent to both lines there
// (centre on the bisector of the angle at the corner, radius d tan(phi / 2)).
double KneeLevel(double t, double r, double k, bool soft, double x)
{
    const double f = std::pow(t, 1.0 - 1.0 / r);
    const double j = (f - t) / (1.0 - t);
    const double d = k / 4.0;
    const double u1x = -std::sqrt(0.5), u1y = -std::sqrt(0.5);
    const double n2 = std::sqrt(1.0 + j * j);
    const double u2x = 1.0 / n2, u2y = j / n2;
    const double x1 = t + d * u1x, y1 = t + d * u1y, x2 = t + d * u2x, y2 = t + d * u2y;
    if (x <= x1 || x >= x2)
        return HardLevel(t, r, x);
    if (!soft)
        return y1 + (x - x1) * (y2 - y1) / (x2 - x1);
    const double phi = std::acos(u1x * u2x + u1y * u2y);
    const double wx = u1x + u2x, wy = u1y + u2y, wn = std::hypot(wx, wy);
    const double centre = d / std::cos(phi / 2.0);
    const double cx = t + centre * wx / wn, cy = t + centre * wy / wn;
    const double radius = d * std::tan(phi / 2.0);
    return cy + std::sqrt(radius * radius - (x - cx) * (x - cx));
}

} // namespace

TEST(ZpCompressorAudioEffectPlugin, RecordsTextsAndTypedTextsRoundTrip)
{
    auto plugin = MakeCompressor();
    ASSERT_EQ(plugin->GetParameterCount(), 12 + 20); // the framework's four multi-parameters add five each
    const char* keys[12] = {"gain",      "outputgain", "attack",   "release",      "rmslength", "threshold",
                            "ratio",     "kneemode",   "kneesize", "linkchannels", "maximize",  "customshape"};
    for (int32_t i = 0; i < 12; i++)
        // Settings keys, the IDs of earlier versions: stored mappings still find the parameter.
        EXPECT_EQ(plugin->FindParameterIndex(ZpString(keys[i])), i) << keys[i];
    struct Text
    {
        int32_t index;
        const char* shown;
    } defaults[] = {{0, "0.00 dB"}, {2, "10 ms"}, {3, "50 ms"},  {4, "1.0 ms"}, {5, "-12.0 dB"},
                    {6, "1.80 : 1"}, {7, "Hard"},    {8, "25.0%"},    {9, "On"},      {10, "Off"}};
    for (const Text& t : defaults)
        EXPECT_EQ(plugin->GetParameterValueName(t.index).ToUTF8String(), t.shown) << t.index;
    EXPECT_EQ(plugin->GetParameterValueNameFrom01(4, 0.0).ToUTF8String(), "Peak");

    // Typed texts in the units shown: milliseconds, decibels of the squared threshold, percent.
    struct Typed
    {
        int32_t index;
        const char* text;
        double value; // product units
    } typed[] = {{2, "250", 0.25},  {3, "1000 ms", 1.0},  {4, "Peak", 0.0},      {4, "20 ms", 0.02},
                 {5, "-6 dB", std::sqrt(std::pow(10.0, -6.0 / 20.0))},           {5, "silence", 0.01},
                 {6, "4", 4.0},     {8, "50", 0.5},       {0, "-6 dB", -6.0}};
    C& c = Compressor(*plugin);
    for (const Typed& t : typed)
    {
        plugin->SetParameter(t.index, plugin->ParseParameterValueName(t.index, ZpString(t.text)));
        EXPECT_NEAR(c.GetRecord(t.index).mReal.mValue, t.value, 1e-9) << t.text;
    }
    // A text without a number leaves the value; every shown text reads back to its value.
    const double before = plugin->GetParameter(2);
    EXPECT_DOUBLE_EQ(plugin->ParseParameterValueName(2, ZpString("fast")), before);
    for (int32_t index : {0, 1, 2, 3, 4, 5, 6, 8})
        for (double x : {0.0, 0.13, 0.5, 0.77, 1.0})
        {
            const ZpString text = plugin->GetParameterValueNameFrom01(index, x);
            EXPECT_EQ(plugin->GetParameterValueNameFrom01(index, plugin->ParseParameterValueName(index, text))
                          .ToUTF8String(),
                      text.ToUTF8String())
                << index << " at " << x;
        }
    // Knee size is in use only while the knee is not hard.
    EXPECT_EQ(c.GetRecord(C::kKneeSize).mMoreFlags & 0x04, 0);
    plugin->SetParameter(7, 1.0);
    EXPECT_EQ(plugin->GetParameterValueName(7).ToUTF8String(), "Soft");
    EXPECT_NE(c.GetRecord(C::kKneeSize).mMoreFlags & 0x04, 0);
    Settings(*plugin, "kneemodeEnum=\"Hard\"");
    EXPECT_EQ(c.GetRecord(C::kKneeSize).mMoreFlags & 0x04, 0);
}

// DC inputs at steady state with instant peak detection against the laws written from their
// geometry; gains and make-up on top.
TEST(ZpCompressorAudioEffectPlugin, StaticCurveOnDcMatchesTheClosedForms)
{
    struct Case
    {
        const char* knee;
        double threshold, ratio, kneeSize;
    } cases[] = {{"Hard", 0.5, 2.0, 0.25},   {"Hard", 0.3, 8.0, 0.25},  {"Linear", 0.5, 2.0, 0.25},
                 {"Linear", 0.7, 4.0, 1.0},  {"Soft", 0.5, 2.0, 0.25},  {"Soft", 0.4, 20.0, 0.6},
                 {"Soft", 0.5, 3.0, 0.0}, // knee size 0: hard
                 {"Linear", 1.0, 5.0, 0.5}}; // threshold at full scale: no compression
    for (const Case& k : cases)
    {
        auto plugin = MakeCompressor();
        Settings(*plugin, kInstant + "kneemodeEnum=\"" + k.knee + "\" threshold=\"" + std::to_string(k.threshold) +
                              "\" ratio=\"" + std::to_string(k.ratio) + "\" kneesize=\"" +
                              std::to_string(k.kneeSize) + "\"");
        const double t = k.threshold * k.threshold;
        const bool hard = std::string(k.knee) == "Hard" || k.kneeSize == 0.0 || t == 1.0;
        for (double x : {0.01, 0.1, 0.2, 0.24, 0.25, 0.26, 0.3, 0.4, 0.5, 0.7, 0.9, 1.0})
        {
            const double expected = hard ? HardLevel(t, k.ratio, x)
                                         : KneeLevel(t, k.ratio, k.kneeSize, std::string(k.knee) == "Soft", x);
            EXPECT_NEAR(SteadyOutput(*plugin, x), expected, 2e-6 * std::max(1.0, expected))
                << k.knee << " T " << t << " R " << k.ratio << " K " << k.kneeSize << " x " << x;
            EXPECT_NEAR(Compressor(*plugin).LevelAt(x), expected, 1e-12) << k.knee << " " << x;
        }
    }
    // T 0.25, R 2: a full-scale input leaves at 0.5 (about -6 dB), with Maximize at 1.0; input and
    // output gains act before and after the law.
    auto plugin = MakeCompressor();
    Settings(*plugin, kInstant + "ratio=\"2\"");
    EXPECT_NEAR(SteadyOutput(*plugin, 1.0), 0.5, 1e-6);
    Settings(*plugin, kInstant + "ratio=\"2\" maximize=\"1\"");
    EXPECT_NEAR(SteadyOutput(*plugin, 1.0), 1.0, 1e-6);
    EXPECT_NEAR(SteadyOutput(*plugin, 0.1), 0.2, 1e-6);
    Settings(*plugin, kInstant + "ratio=\"2\" gain=\"6\" outputgain=\"-3\"");
    const double gi = std::pow(10.0, 6.0 / 20.0), go = std::pow(10.0, -3.0 / 20.0);
    EXPECT_NEAR(SteadyOutput(*plugin, 0.4), HardLevel(0.25, 2.0, 0.4 * gi) * go, 1e-6);
}

// The soft knee is continuous and tangent to both lines at its ends.
TEST(ZpCompressorAudioEffectPlugin, SoftKneeMeetsBothLinesTangentially)
{
    for (double ratio : {1.5, 2.0, 6.0, 20.0})
        for (double size : {0.1, 0.5, 1.0})
        {
            ZpCompressorLaw law;
            law.Setup(0.6, ratio, 2, size, false, false, 1.0, 1.0);
            ASSERT_EQ(law.form, ZpCompressorLaw::kSoftKnee);
            const double h = 1e-7;
            for (double end : {law.tLow, law.tHigh})
            {
                const double below = law.Level(end - h), above = law.Level(end + h);
                EXPECT_NEAR(below, above, 1e-6) << ratio << " " << size;
                const double slopeLeft = (law.Level(end - h) - law.Level(end - 2 * h)) / h;
                const double slopeRight = (law.Level(end + 2 * h) - law.Level(end + h)) / h;
                EXPECT_NEAR(slopeLeft, slopeRight, 1e-4) << ratio << " " << size << " at " << end;
            }
            EXPECT_NEAR(law.Level(law.tLow - h) / (law.tLow - h), 1.0, 1e-12);
            EXPECT_NEAR((law.Level(law.tHigh + 2 * h) - law.Level(law.tHigh + h)) / h, law.J, 1e-4);
        }
}

// A square wave has a constant power: at steady state its level follows the law, through the RMS
// detector with the default times as well.
TEST(ZpCompressorAudioEffectPlugin, SquareWaveAtSteadyStateAndTheCustomShape)
{
    for (const char* knee : {"Hard", "Linear", "Soft"})
        for (double a : {0.1, 0.3, 0.8})
        {
            auto plugin = MakeCompressor(48000);
            Settings(*plugin, std::string("kneemodeEnum=\"") + knee + "\" ratio=\"3\" kneesize=\"0.5\"");
            std::vector<float> left(48000), right(48000);
            for (size_t i = 0; i < left.size(); i++)
                left[i] = right[i] = static_cast<float>((i / 24) % 2 == 0 ? a : -a);
            ZpRunStereo(*plugin, left, right, 512);
            const double expected = std::string(knee) == "Hard"
                                        ? HardLevel(0.25, 3.0, a)
                                        : KneeLevel(0.25, 3.0, 0.5, std::string(knee) == "Soft", a);
            EXPECT_NEAR(std::abs(left.back()), expected, 1e-5) << knee << " " << a;
            EXPECT_NEAR(left[47999 - 24], -left.back(), 1e-5);
        }
    // The custom shape maps the amplitude u^2 to s(u)^2; three straight segments through the points.
    const std::string graph = "<graph><Point x=\"0\" y=\"0\"/><Point x=\"0.3\" y=\"0.5\" Type=\"Mode 2\"/>"
                              "<Point x=\"0.7\" y=\"0.6\"/><Point x=\"1\" y=\"0.9\"/></graph>";
    auto plugin = MakeCompressor();
    Settings(*plugin, kInstant + "customshape=\"1\" ratio=\"1\"", "", graph);
    auto s = [](double u) {
        if (u < 0.3)
            return u * 0.5 / 0.3;
        if (u < 0.7)
            return 0.5 + (u - 0.3) * 0.1 / 0.4;
        return 0.6 + (u - 0.7) * 0.3 / 0.3;
    };
    for (double x : {0.01, 0.05, 0.09, 0.2, 0.36, 0.5, 0.81, 1.0})
        EXPECT_NEAR(SteadyOutput(*plugin, x), s(std::sqrt(x)) * s(std::sqrt(x)), 2e-6) << x;
    EXPECT_FALSE(Compressor(*plugin).IsSimpleGain());
}

// Attack, release and RMS length against exp(-1 / (t fs)) on steps.
TEST(ZpCompressorAudioEffectPlugin, StepResponsesFollowTheirTimeConstants)
{
    const double fs = 44100.0, a = 0.5;
    struct Case
    {
        const char* settings;
        bool rms;      // the mean power p rises as A^2 (1 - z^n)
        bool releases; // a step down after settling
        double seconds;
    } cases[] = {{"attack=\"0.01\" release=\"0\" rmslength=\"0\"", false, false, 0.01},
                 {"attack=\"0.1\" release=\"0\" rmslength=\"0\"", false, false, 0.1},
                 {"attack=\"0\" release=\"0.05\" rmslength=\"0\"", false, true, 0.05},
                 {"attack=\"0\" release=\"0.5\" rmslength=\"0\"", false, true, 0.5},
                 {"attack=\"0\" release=\"0\" rmslength=\"0.001\"", true, false, 0.001},
                 {"attack=\"0\" release=\"0\" rmslength=\"0.02\"", true, false, 0.02}};
    for (const Case& k : cases)
    {
        auto plugin = MakeCompressor();
        Settings(*plugin, std::string(k.settings) + " ratio=\"2\"");
        const double z = std::exp(-1.0 / (k.seconds * fs));
        if (k.releases)
        {
            std::vector<float> l(8192, static_cast<float>(a)), r = l;
            ZpRunStereo(*plugin, l, r, 256);
        }
        std::vector<float> left(1), right(1, 0.0f);
        for (int32_t n = 1; n <= 3000; n++)
        {
            left[0] = right[0] = k.releases ? 0.0f : static_cast<float>(a);
            ZpRunStereo(*plugin, left, right, 1);
            if (n % 250 != 0)
                continue;
            const double zn = std::pow(z, n);
            const double expected = k.rms ? a * std::sqrt(1.0 - zn) : (k.releases ? a * zn : a * (1.0 - zn));
            EXPECT_NEAR(Compressor(*plugin).GetEnvelope(0), expected, 1e-6) << k.settings << " n " << n;
        }
    }
}

// One channel of signal: linked, the detector hears the mean power of both channels.
TEST(ZpCompressorAudioEffectPlugin, LinkedChannelsShareTheMeanPower)
{
    for (bool linked : {true, false})
    {
        auto plugin = MakeCompressor();
        Settings(*plugin, kInstant + "ratio=\"4\" threshold=\"0.4\" linkchannels=\"" + (linked ? "1" : "0") + "\"");
        std::vector<float> left(2048, 0.8f), right(2048, 0.0f);
        ZpRunStereo(*plugin, left, right, 256);
        const double t = 0.16;
        const double e = linked ? 0.8 / std::sqrt(2.0) : 0.8;
        EXPECT_NEAR(left.back(), 0.8 * HardLevel(t, 4.0, e) / e, 1e-6) << linked;
        EXPECT_EQ(right.back(), 0.0f);
        EXPECT_NEAR(Compressor(*plugin).GetEnvelope(0), e, 1e-6);
    }
}

// Ratio 1 without the custom shape is a plain gain stage; the gain-reduction value reads 2.
TEST(ZpCompressorAudioEffectPlugin, RatioOneIsAPlainGainStage)
{
    auto plugin = MakeCompressor();
    Settings(*plugin, "ratio=\"1\" gain=\"-6\" outputgain=\"12\"");
    C& c = Compressor(*plugin);
    c.SetMetering(true);
    std::vector<float> left(300), right(300);
    for (size_t i = 0; i < left.size(); i++)
        left[i] = right[i] = static_cast<float>(std::sin(0.1 * static_cast<double>(i)));
    const std::vector<float> source = left;
    ZpRunStereo(*plugin, left, right, 100, false);
    const double g = std::pow(10.0, 6.0 / 20.0);
    for (size_t i = 0; i < left.size(); i++)
        EXPECT_NEAR(left[i], source[i] * g, 1e-6);
    EXPECT_TRUE(c.IsSimpleGain());
    EXPECT_EQ(c.GetEnvelope(0), 0.0);
    EXPECT_EQ(c.GetGainReductionValue(), 2.0);
}

// The output-level values: sqrt((sqrt(peak power) - 0.001) x 1.001...) held at 0 below -60 dBFS;
// the gain reduction sqrt(gain / R2).
TEST(ZpCompressorAudioEffectPlugin, MeterValuesStayFiniteDownToSilence)
{
    auto plugin = MakeCompressor();
    Settings(*plugin, kInstant + "ratio=\"2\"");
    C& c = Compressor(*plugin);
    c.SetMetering(true);
    std::vector<float> left(4096, 0.0f), right(4096, 0.0f);
    ZpRunStereo(*plugin, left, right, 256);
    EXPECT_EQ(c.GetFastLevelValue(), 0.0);
    EXPECT_EQ(c.GetSlowLevelValue(), 0.0);
    EXPECT_EQ(c.GetGainReductionValue(), 1.000000001);
    std::vector<float> quiet(256, 0.0005f), quietRight = quiet; // -66 dBFS
    ZpRunStereo(*plugin, quiet, quietRight, 256);
    c.ProcessUpdate();
    EXPECT_EQ(c.GetFastLevelValue(), 0.0);
    // DC 0.64 (T 0.25, R 2): output HardLevel(0.64), gain HardLevel / 0.64.
    std::vector<float> loud(256, 0.64f), loudRight = loud;
    ZpRunStereo(*plugin, loud, loudRight, 256);
    const double out = HardLevel(0.25, 2.0, 0.64);
    EXPECT_NEAR(c.GetFastLevelValue(), std::sqrt((out - 0.001) * 1.001001001001001), 1e-6);
    EXPECT_NEAR(c.GetGainReductionValue(), std::sqrt(out / 0.64), 1e-6);
    // Skipped silence decays the followers and keeps the values finite.
    c.SkipSamples(44100 * 3);
    c.ProcessUpdate();
    EXPECT_TRUE(std::isfinite(c.GetSlowLevelValue()));
    EXPECT_LT(c.GetFastLevelValue(), 0.01);
}

// A state without "amplituderatio" holds the ratio of the older amplitude law; one without
// "halfgain" half the gain.
TEST(ZpCompressorAudioEffectPlugin, LegacyRatioAndHalfGainConversions)
{
    struct Case
    {
        const char* attributes;
        double ratio; // Python's math: 1 / (1 - log10(y) / log10(T)), y = T + (1 - T) / r
        double gain;
    } cases[] = {
        {"parameterratio=\"4\" parameterthreshold=\"0.5\"", 2.477225251693334, 0.0},
        {"parameterratio=\"20\" parameterthreshold=\"0.3\"", 5.885067003450294, 0.0},
        {"parameterratio=\"2\" parameterthreshold=\"0.99\"", 1.9900000837505463, 0.0},
        {"parameterratio=\"20\" parameterthreshold=\"0.999\"", 19.980997150309452, 0.0},
        // Threshold at full scale: no amplitude ratio to convert; the ratio stays.
        {"parameterratio=\"4\" parameterthreshold=\"1\"", 4.0, 0.0},
        {"parameterratio=\"4\" parameterthreshold=\"0.5\" amplituderatio=\"0\"", 4.0, 0.0},
        {"parameterratio=\"1\" parameterthreshold=\"0.5\"", 1.0, 0.0},
        // The doubled gain stays within the gain's range.
        {"amplituderatio=\"0\" parametergain=\"5\"", 1.8, 10.0},
        {"amplituderatio=\"0\" parametergain=\"15\"", 1.8, 24.0},
        {"amplituderatio=\"0\" parametergain=\"-13\"", 1.8, -24.0},
        {"amplituderatio=\"0\" parametergain=\"5\" halfgain=\"0\"", 1.8, 5.0},
    };
    for (const Case& k : cases)
    {
        auto plugin = MakeCompressor();
        ZpLoadProductXml(*plugin, std::string("<settings ") + k.attributes + "/>");
        C& c = Compressor(*plugin);
        EXPECT_NEAR(c.GetRecord(C::kRatio).mReal.mValue, k.ratio, 1e-9) << k.attributes;
        EXPECT_NEAR(c.GetRecord(C::kGain).mReal.mValue, k.gain, 1e-9) << k.attributes;
        std::vector<float> left(512, 0.9f), right = left;
        ZpRunStereo(*plugin, left, right, 256);
        EXPECT_TRUE(std::isfinite(left.back())) << k.attributes;
    }
}

// The side-chain filters: limits at 20 Hz and 20 kHz make none; neither is made at or above the
// Nyquist frequency at any rate; listening plays the filtered detector signal.
TEST(ZpCompressorAudioEffectPlugin, SideChainFiltersStayBelowNyquist)
{
    auto plugin = MakeCompressor();
    Settings(*plugin, "", "SideChainEnable=\"1\" SideChainPlay=\"1\"");
    C& c = Compressor(*plugin);
    EXPECT_FALSE(c.IsLowPassActive());
    EXPECT_FALSE(c.IsHighPassActive());
    std::vector<float> left(512, 0.1f), right = left;
    ZpRunStereo(*plugin, left, right, 256);
    EXPECT_NEAR(left.back(), 0.1f, 1e-7); // below the threshold, nothing changes

    struct Case
    {
        int32_t rate;
        double minimum, maximum;
        bool lowPass;
    } cases[] = {{8000, 19000, 19000, false}, {22050, 15000, 12000, false}, {32000, 19000, 19000, false},
                 {44100, 19000, 19000, true}, {48000, 100, 15000, true},    {384000, 19999, 19999, true}};
    for (const Case& k : cases)
    {
        auto p = MakeCompressor(k.rate);
        Settings(*p, "", "SideChainEnable=\"1\" SideChainPlay=\"1\" SideChainMinFrequency=\"" +
                             std::to_string(k.minimum) + "\" SideChainMaxFrequency=\"" + std::to_string(k.maximum) +
                             "\"");
        C& s = Compressor(*p);
        EXPECT_EQ(s.IsLowPassActive(), k.lowPass) << k.rate;
        ASSERT_TRUE(s.IsHighPassActive()) << k.rate;
        EXPECT_LT(s.GetHighPass().GetFrequency(), 0.5f * static_cast<float>(k.rate)) << k.rate;
        if (k.lowPass)
        {
            EXPECT_LT(s.GetLowPass().GetFrequency(), 0.5f * static_cast<float>(k.rate)) << k.rate;
        }
        std::vector<float> l(4096), r(4096);
        for (size_t i = 0; i < l.size(); i++)
            l[i] = r[i] = static_cast<float>(std::sin(0.7 * static_cast<double>(i)) + std::sin(0.01 * i));
        ZpRunStereo(*p, l, r, 333);
        for (float v : l)
            ASSERT_TRUE(std::isfinite(v) && std::abs(v) < 10.0f) << k.rate;
    }
}

// Save, load into a fresh instance, save again: the same bytes; out-of-range and non-finite
// side-chain limits are held to 20 Hz .. 20 kHz.
TEST(ZpCompressorAudioEffectPlugin, StateRoundTripsAndHoldsTheSideChainLimits)
{
    auto plugin = MakeCompressor();
    Settings(*plugin, "ratio=\"3.5\" threshold=\"0.42\" kneemodeEnum=\"Soft\" linkchannels=\"0\" customshape=\"1\"",
             "SideChainEnable=\"1\" SideChainMinFrequency=\"250\" SideChainMaxFrequency=\"6000\" SideChainPlay=\"1\"",
             "<graph><Point x=\"0\" y=\"0\"/><Point x=\"0.4\" y=\"0.6\"/><Point x=\"1\" y=\"0.8\"/></graph>");
    const std::vector<uint8_t> saved = ZpSaveProductState(*plugin);
    auto second = MakeCompressor();
    ZpSettingsDocument document;
    ASSERT_TRUE(document.Load(saved.data(), saved.size()));
    second->Store(document, false);
    EXPECT_EQ(ZpSaveProductState(*second), saved);
    C& c = Compressor(*second);
    EXPECT_EQ(c.GetCustomShape().GetCount(), 3);
    EXPECT_TRUE(c.GetSideChain().enabled && c.GetSideChain().play);
    EXPECT_DOUBLE_EQ(c.GetSideChain().minFrequency, 250.0);
    EXPECT_DOUBLE_EQ(c.GetRecord(C::kRatio).mReal.mValue, 3.5);

    Settings(*second, "", "SideChainMinFrequency=\"nan\" SideChainMaxFrequency=\"1e9\"",
             "<graph><Point x=\"0.5\" y=\"0.5\"/></graph>");
    EXPECT_DOUBLE_EQ(c.GetSideChain().minFrequency, 20.0);
    EXPECT_DOUBLE_EQ(c.GetSideChain().maxFrequency, 20000.0);
    EXPECT_EQ(c.GetCustomShape().GetCount(), 3); // fewer than two points: the default shape
}

// Skipped silence decays the detectors as processed silence does.
TEST(ZpCompressorAudioEffectPlugin, SkippedSilenceDecaysLikeProcessedSilence)
{
    auto a = MakeCompressor(), b = MakeCompressor();
    for (auto* p : {a.get(), b.get()})
    {
        Settings(*p, "ratio=\"3\" linkchannels=\"0\"");
        std::vector<float> l(4096, 0.7f), r(4096, 0.3f);
        ZpRunStereo(*p, l, r, 256);
    }
    Compressor(*a).SkipSamples(1000);
    std::vector<float> l(1000, 0.0f), r(1000, 0.0f);
    ZpRunStereo(*b, l, r, 250);
    for (int32_t ch : {0, 1})
        EXPECT_NEAR(Compressor(*a).GetEnvelope(ch), Compressor(*b).GetEnvelope(ch), 1e-12) << ch;
    EXPECT_GT(Compressor(*a).GetEnvelope(0), 1e-3);
}

TEST(ZpCompressorAudioEffectPlugin, FiniteAtEveryRateAndBlockSizeWithoutDenormals)
{
    const char* settings[] = {"gain=\"24\" ratio=\"20\" threshold=\"0.01\" maximize=\"1\" kneemodeEnum=\"Soft\"",
                              "attack=\"0\" release=\"0\" rmslength=\"0\" kneemodeEnum=\"Linear\" kneesize=\"1\"",
                              "customshape=\"1\" linkchannels=\"0\""};
    for (int32_t rate : {8000, 22050, 44100, 96000, 384000})
        for (int32_t block : {1, 7, 256, 4096})
            for (const char* s : settings)
            {
                auto plugin = MakeCompressor(rate);
                Settings(*plugin, s, "SideChainEnable=\"1\" SideChainMinFrequency=\"300\" SideChainMaxFrequency=\"3000\"");
                std::vector<float> left(8192, 0.0f), right(8192, 0.0f);
                for (size_t i = 0; i < 2048; i++)
                    left[i] = right[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)) * 4.0);
                ZpRunStereo(*plugin, left, right, block, block % 2 == 0);
                for (float v : left)
                {
                    ASSERT_TRUE(std::isfinite(v)) << rate << " " << block << " " << s;
                    ASSERT_NE(std::fpclassify(v), FP_SUBNORMAL) << rate << " " << block << " " << s;
                }
            }
}

TEST(ZpCompressorAudioEffectPlugin, NoAllocationAfterTheFirstBlock)
{
    for (const char* s : {"", "customshape=\"1\" linkchannels=\"0\" kneemodeEnum=\"Soft\""})
    {
        auto plugin = MakeCompressor();
        Settings(*plugin, s, "SideChainEnable=\"1\" SideChainMinFrequency=\"300\" SideChainMaxFrequency=\"3000\"");
        Compressor(*plugin).SetMetering(true);
        std::vector<float> l(8192), r(8192);
        for (size_t i = 0; i < l.size(); i++)
            l[i] = r[i] = static_cast<float>(0.5 * std::sin(0.03 * static_cast<double>(i)));
        EXPECT_EQ(ZpAllocationsAfterFirstBlock(*plugin, l, r, 512), 0) << s;
    }
}

// While an editor shows the meters, the custom shape follows the law (0, the threshold's point and
// sqrt(mk F) at full scale): switching it on keeps the sound at those points.
TEST(ZpCompressorAudioEffectPlugin, CustomShapeStartsWhereTheLawIs)
{
    auto plugin = MakeCompressor();
    Settings(*plugin, kInstant + "ratio=\"2\"");
    C& c = Compressor(*plugin);
    c.SetMetering(true);
    plugin->SetParameter(10, 1.0); // Maximize: mk F = 1
    c.ProcessUpdate();
    EXPECT_DOUBLE_EQ(c.GetCustomShape()[2].y, 1.0);
    plugin->SetParameter(10, 0.0);
    EXPECT_DOUBLE_EQ(c.GetCustomShape()[2].y, 1.0); // not on the audio thread
    c.ProcessUpdate();
    const ZpEnvelope& shape = c.GetCustomShape();
    ASSERT_EQ(shape.GetCount(), 3);
    EXPECT_DOUBLE_EQ(shape[1].x, 0.5);
    EXPECT_DOUBLE_EQ(shape[1].y, 0.5);
    EXPECT_DOUBLE_EQ(shape[2].y, std::sqrt(0.5));
    const double law[2] = {SteadyOutput(*plugin, 0.25), SteadyOutput(*plugin, 1.0)};
    plugin->SetParameter(11, 1.0);
    EXPECT_FALSE(c.IsSimpleGain());
    EXPECT_NEAR(SteadyOutput(*plugin, 0.25), law[0], 1e-6);
    EXPECT_NEAR(SteadyOutput(*plugin, 1.0), law[1], 1e-6);
    EXPECT_NEAR(law[1], 0.5, 1e-6);
}

// The editor's side (meter updates, side-chain edits, snapshots of the law) beside the audio
// thread's blocks: every shared value is read and written under the processing lock.
TEST(ZpCompressorAudioEffectPlugin, EditorSideRunsBesideTheAudioThread)
{
    auto plugin = MakeCompressor();
    Settings(*plugin, "ratio=\"4\" linkchannels=\"0\"");
    C& c = Compressor(*plugin);
    c.SetMetering(true);
    std::atomic<bool> done{false};
    std::thread audio([&]() {
        std::vector<float> left(256), right(256);
        for (int32_t block = 0; block < 400; block++)
        {
            for (size_t i = 0; i < left.size(); i++)
                left[i] = right[i] = static_cast<float>(0.8 * std::sin(0.02 * static_cast<double>(block * 256 + i)));
            float* io[128] = {left.data(), right.data()};
            plugin->ProcessAudio(io, io, 256);
        }
        done = true;
    });
    int32_t updates = 0;
    while (!done || updates < 20)
    {
        C::SideChain side;
        side.enabled = updates % 2 == 0;
        side.minFrequency = 100.0 + updates;
        side.maxFrequency = 5000.0;
        c.SetSideChain(side);
        c.ProcessUpdate();
        {
            ZpOptionalLockGuard guard(c.GetLockReference(), -1);
            EXPECT_TRUE(std::isfinite(c.GetFastLevelValue()));
            EXPECT_GT(c.GetLaw().R2, 0.0);
        }
        updates++;
    }
    audio.join();
    EXPECT_GT(updates, 0);
}
