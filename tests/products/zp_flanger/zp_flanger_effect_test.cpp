#include "products/zp_flanger/zp_flanger_effect.h"

#include "plugin/framework/zp_midi_processor.h"
#include "plugin/framework/zp_plugin_module.h"
#include "products/common/zp_flanger_family_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace {

using namespace zp_test;
using Effect = ZpFlangerAudioEffectPlugin;

std::unique_ptr<ZpAudioEffectPluginToAudioPluginAdapter> MakePlugin(int32_t rate = 44100)
{
    return MakeProductPlugin("ZpFlanger", &ZpFlangerAudioEffectPluginInterface, rate);
}

// The deliverable's plug-in: the shell build with the interpolation setting and Random.
std::unique_ptr<ZpFlangerFamilyPlugin> MakeShell(int32_t rate = 44100)
{
    return MakeFamilyPlugin("ZpFlanger", &ZpFlangerAudioEffectPluginInterface, rate);
}

Effect& Product(ZpAudioEffectPluginToAudioPluginAdapter& plugin)
{
    return *static_cast<Effect*>(plugin.GetProduct());
}

// Reports what the host would hear of: the latency at every end of InitProcessing.
class LatencyRecorder final : public ZpAudioPluginAdapter
{
public:
    explicit LatencyRecorder(ZpAudioPlugin& plugin) : mPlugin(plugin) {}
    void SendAutomation(int32_t, double) override {}
    void GenerateMIDIEvent(int32_t, const uint8_t*) override {}
    void PrepareProcessing() override { mLatencies.push_back(mPlugin.GetReportedLatency()); }
    ZpAudioPlugin& mPlugin;
    std::vector<int32_t> mLatencies;
};

// Mono-like impulse response (the same in both channels).
std::vector<float> Impulse(ZpAudioEffectPluginToAudioPluginAdapter& plugin, size_t count)
{
    std::vector<float> left(count, 0.0f), right(count, 0.0f);
    left[0] = right[0] = 1.0f;
    RunBlocks(plugin, left, right, 64);
    return left;
}

size_t Peak(const std::vector<float>& x)
{
    size_t at = 0;
    for (size_t i = 1; i < x.size(); i++)
        if (std::abs(x[i]) > std::abs(x[at]))
            at = i;
    return at;
}

} // namespace

TEST(ZpFlangerAudioEffectPlugin, ParametersKeysRangesAndTexts)
{
    auto plugin = MakePlugin();
    Effect& effect = Product(*plugin);
    struct Row
    {
        int32_t record;
        const char* key;
        const char* name;
        double minimum, maximum, fallback;
        bool updates, randomised;
    } rows[] = {
        {Effect::kDepth, "Depth", "Depth", -2, 2, 1, false, true},
        {Effect::kRange, "Range2", "Range", 0, 0.01, 0.0008, true, true},
        {Effect::kRate, "Rate", "Rate", -2, std::log10(20.0), std::log10(0.2), true, true},
        {Effect::kFeedback, "Feedback", "Feedback", -1, 1, 0, false, true},
        {Effect::kPhaseDifference, "phasediff", "Phase difference", -1, 1, 0, true, true},
        {Effect::kDelay, "Delay", "Delay", 0, 0.02, 0, true, true},
        {Effect::kMinFrequency, "MinFreq", "Min frequency", std::log10(20.0), std::log10(20000.0), std::log10(40.0),
         true, false},
        {Effect::kMaxFrequency, "MaxFreq", "Max frequency", std::log10(20.0), std::log10(20000.0),
         std::log10(20000.0), true, false},
        {Effect::kJet, "TremoloDepth", "Jet", -1, 1, 0, false, true},
        {Effect::kJetPhase, "TremoloPhase", "Jet phase", 0, 1, 0, false, true},
        {Effect::kSaturation, "Saturation", "Saturation", 0, 1, 0, true, true},
    };
    for (const Row& row : rows)
    {
        const ZpEffectParameter& r = effect.GetRecord(row.record);
        EXPECT_EQ(r.mKey.ToUTF8String(), row.key);
        EXPECT_EQ(r.mName.ToUTF8String(), row.name);
        EXPECT_DOUBLE_EQ(r.mReal.mMinimum, row.minimum) << row.key;
        EXPECT_DOUBLE_EQ(r.mReal.mMaximum, row.maximum) << row.key;
        EXPECT_DOUBLE_EQ(r.mReal.mDefault, row.fallback) << row.key;
        EXPECT_EQ((r.mFlags & kZpParameterCallsUpdate) != 0, row.updates) << row.key;
        EXPECT_EQ((r.mFlags & kZpParameterRandom) != 0, row.randomised) << row.key;
    }
    EXPECT_EQ(effect.GetRecord(Effect::kMode).mKey.ToUTF8String(), "Mode");
    EXPECT_EQ(effect.GetRecord(Effect::kMode).mEnumeration.mCount, 2);
    EXPECT_EQ(effect.GetRecord(Effect::kRange).mCurve, 1);
    EXPECT_EQ(effect.GetDescription().mSpecialCount, 1);
    EXPECT_EQ(effect.GetDescription().mSpecialRecords[0].mText1.ToUTF8String(), "Shape");

    auto depth = [&](double v) { return Effect::DepthText(effect.GetRecord(Effect::kDepth), v, nullptr).ToUTF8String(); };
    EXPECT_EQ(depth(1.0), "100.00% wet, 100.00% dry");
    EXPECT_EQ(depth(-1.5), "-100.00% wet, 50.00% dry");
    EXPECT_EQ(depth(2.0), "100.00% wet, 0.00% dry");
    EXPECT_EQ(plugin->GetParameterName(Effect::kDepth).ToUTF8String(), "Depth");

    // "MinFreq" and "MaxFreq" keep their values when the plug-in randomises.
    SetRecord(*plugin, Effect::kMinFrequency, 2.5);
    SetRecord(*plugin, Effect::kMaxFrequency, 3.5);
    plugin->GenerateRandomSettings(1.0);
    EXPECT_NEAR(effect.GetRecord(Effect::kMinFrequency).mReal.mValue, 2.5, 1e-9);
    EXPECT_NEAR(effect.GetRecord(Effect::kMaxFrequency).mReal.mValue, 3.5, 1e-9);
}

// Frequencies stored as their logarithm and phases as fractions read typed texts in the units they
// show, and every display text reads back to its own value.
TEST(ZpFlangerAudioEffectPlugin, TypedFrequenciesAndPhasesReadInTheirUnits)
{
    auto plugin = MakePlugin();
    const auto normalised = [](double v, double lo, double hi) { return (v - lo) / (hi - lo); };
    const double lf = std::log10(20.0), hf = std::log10(20000.0);
    struct Case
    {
        int32_t record;
        const char* text;
        double expected; // normalised
    } cases[] = {
        {Effect::kRate, "2 Hz", normalised(std::log10(2.0), -2.0, std::log10(20.0))},
        {Effect::kRate, "0.05", normalised(std::log10(0.05), -2.0, std::log10(20.0))},
        {Effect::kMinFrequency, "1.5 kHz", normalised(std::log10(1500.0), lf, hf)},
        {Effect::kMaxFrequency, "440 Hz", normalised(std::log10(440.0), lf, hf)},
        {Effect::kPhaseDifference, "90", normalised(0.25, -1.0, 1.0)},
        {Effect::kJetPhase, "180 deg", 0.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(plugin->ParseParameterValueName(c.record, ZpString(c.text)), c.expected, 1e-9) << c.text;
    // A text without a positive frequency leaves the value where it is.
    SetRecord(*plugin, Effect::kRate, std::log10(0.2));
    const double now = plugin->GetParameter(Effect::kRate);
    for (const char* text : {"0", "-3 Hz", "fast"})
        EXPECT_DOUBLE_EQ(plugin->ParseParameterValueName(Effect::kRate, ZpString(text)), now) << text;
    // Display texts read back.
    for (int32_t record : {int32_t(Effect::kRate), int32_t(Effect::kMinFrequency), int32_t(Effect::kPhaseDifference),
                           int32_t(Effect::kJetPhase)})
    {
        for (double x : {0.1, 0.5, 0.9})
        {
            plugin->SetParameter(record, x);
            const ZpString text = plugin->GetParameterValueName(record);
            EXPECT_NEAR(plugin->ParseParameterValueName(record, text), plugin->GetParameter(record), 5e-3)
                << text.ToUTF8String();
        }
    }
}

TEST(ZpFlangerAudioEffectPlugin, StateRoundTripAndOlderForms)
{
    auto plugin = MakePlugin();
    SetRecord(*plugin, Effect::kFeedback, 0.5);
    SetRecord(*plugin, Effect::kMode, 1);
    Product(*plugin).GetGenerator().value = 2.5;
    Product(*plugin).GetGenerator().Update();
    const std::vector<uint8_t> first = SaveState(*plugin);
    EXPECT_NE(StateContent(first).find("<shape"), std::string::npos);
    auto fresh = MakePlugin();
    LoadState(*fresh, first);
    EXPECT_EQ(SaveState(*fresh), first);
    EXPECT_EQ(Product(*fresh).GetRecord(Effect::kMode).mEnumeration.mValue, 1);

    // Older documents: the range as "parameterRange" (x 0.04), the shape as a number.
    auto older = MakePlugin();
    Product(*older).GetGenerator().EnvelopeDepth = 0.5;
    LoadXml(*older, "<settings parameterRange=\"0.02\" shape=\"3.5\"/>");
    EXPECT_NEAR(Product(*older).GetRecord(Effect::kRange).mReal.mValue, 0.0008, 1e-12);
    EXPECT_EQ(Product(*older).GetGenerator().value, 3.5);
    EXPECT_EQ(Product(*older).GetGenerator().EnvelopeDepth, 0.0);
    EXPECT_NEAR(Product(*older).GetProcessor().GetRangeTarget(), 0.0008 * 44100, 1e-9);
    // Non-finite and out-of-range values are refused or clamped.
    LoadXml(*older, "<settings parameterRange=\"1e999\" parameterFeedback=\"7\" parameterDepth=\"-1e999\"/>");
    EXPECT_EQ(Product(*older).GetRecord(Effect::kRange).mReal.mValue, 0.01);
    EXPECT_EQ(Product(*older).GetRecord(Effect::kFeedback).mReal.mValue, 1.0);
    EXPECT_EQ(Product(*older).GetRecord(Effect::kDepth).mReal.mValue, -2.0);
}

// The interpolation setting: stored as "Sinc", switched by the settings window's action, and a
// state load that flips it re-initialises the product and tells the host of the new latency.
TEST(ZpFlangerFamilyPlugin, SincSettingSwitchesTheReadAndTheReportedLatency)
{
    auto plugin = MakeShell();
    EXPECT_NE(StateContent(SaveState(*plugin)).find("Sinc=\"0\""), std::string::npos);
    EXPECT_EQ(plugin->GetReportedLatency(), 0);
    SetRecord(*plugin, Effect::kDepth, 0.0);
    EXPECT_EQ(Peak(Impulse(*plugin, 64)), 0u) << "depth 0, cubic: the dry signal undelayed";

    LatencyRecorder host(*plugin);
    plugin->mHostAdapter = &host;
    plugin->SetSinc(true);
    EXPECT_EQ(Product(*plugin).GetLatency(), 18);
    EXPECT_EQ(plugin->GetReportedLatency(), 18);
    ASSERT_FALSE(host.mLatencies.empty());
    EXPECT_EQ(host.mLatencies.back(), 18);
    EXPECT_EQ(Peak(Impulse(*plugin, 64)), 18u) << "with the sinc read the dry signal waits 18 samples";
    const std::vector<uint8_t> sinc = SaveState(*plugin);
    EXPECT_NE(StateContent(sinc).find("Sinc=\"1\""), std::string::npos);
    plugin->mHostAdapter = nullptr;

    // A fresh cubic instance loading that state switches over, and the host hears of it.
    auto fresh = MakeShell();
    LatencyRecorder freshHost(*fresh);
    fresh->mHostAdapter = &freshHost;
    LoadState(*fresh, sinc);
    EXPECT_TRUE(fresh->GetSinc());
    EXPECT_EQ(fresh->GetReportedLatency(), 18);
    ASSERT_FALSE(freshHost.mLatencies.empty());
    EXPECT_EQ(freshHost.mLatencies.back(), 18);
    EXPECT_EQ(Peak(Impulse(*fresh, 64)), 18u);
    EXPECT_EQ(SaveState(*fresh), sinc);
    fresh->mHostAdapter = nullptr;

    // "2" is on, "0" off; a state without the attribute keeps the setting.
    struct Case
    {
        const char* xml;
        bool before, after;
    } cases[] = {
        {"<settings Sinc=\"2\"/>", false, true},
        {"<settings Sinc=\"0\"/>", true, false},
        {"<settings/>", true, true},
        {"<settings/>", false, false},
    };
    for (const Case& c : cases)
    {
        auto shell = MakeShell();
        shell->SetSinc(c.before);
        LoadXml(*shell, c.xml);
        EXPECT_EQ(shell->GetSinc(), c.after) << c.xml;
        EXPECT_EQ(shell->GetReportedLatency(), c.after ? 18 : 0) << c.xml;
    }
}

// Random saves the settings first; undo restores them once.
TEST(ZpFlangerFamilyPlugin, RandomWithOneStepUndo)
{
    auto plugin = MakeShell();
    Effect& effect = Product(*plugin);
    const std::vector<uint8_t> start = SaveState(*plugin);
    plugin->OnRandom(true, false);
    EXPECT_EQ(SaveState(*plugin), start) << "undo before any randomisation changes nothing";
    EXPECT_FALSE(plugin->CanUndoRandom());

    plugin->OnRandom(false, false);
    EXPECT_TRUE(plugin->CanUndoRandom());
    EXPECT_NE(SaveState(*plugin), start);
    EXPECT_NEAR(effect.GetRecord(Effect::kMaxFrequency).mReal.mValue, std::log10(20000.0), 1e-12);
    plugin->OnRandom(true, false);
    EXPECT_EQ(SaveState(*plugin), start);
    EXPECT_FALSE(plugin->CanUndoRandom());
    SetRecord(*plugin, Effect::kFeedback, 0.25);
    const std::vector<uint8_t> edited = SaveState(*plugin);
    plugin->OnRandom(true, false);
    EXPECT_EQ(SaveState(*plugin), edited) << "a second undo changes nothing";

    // Fine: each value moves by at most a tenth of its range.
    plugin->OnRandom(false, true);
    const ZpEffectParameter& feedback = effect.GetRecord(Effect::kFeedback);
    EXPECT_LE(std::abs(feedback.mReal.mValue - 0.25), 0.2 + 1e-9);
    const ZpEffectParameter& depth = effect.GetRecord(Effect::kDepth);
    EXPECT_LE(std::abs(depth.mReal.mValue - 1.0), 0.4 + 1e-9);
    plugin->OnRandom(true, false);
    EXPECT_EQ(SaveState(*plugin), edited);
}

// The jet scales the wet signal by G = 1 + J (l - 1) (J >= 0) or 1 + J l (J < 0), l = (g + 1) / 2 of
// the LFO read at the advanced phase plus the jet phase; the line's content does not change, so
// the output with the jet over the output without it is G sample by sample.
TEST(ZpFlangerAudioEffectPlugin, JetEnvelope)
{
    const int32_t rate = 44100;
    const double lfo = 5.0;
    for (double jet : {1.0, 0.5, -0.7})
        for (double jetPhase : {0.0, 0.3})
        {
            auto make = [&](double j) {
                auto plugin = MakePlugin(rate);
                SetRecord(*plugin, Effect::kDepth, 2.0);
                SetRecord(*plugin, Effect::kRate, std::log10(lfo));
                SetRecord(*plugin, Effect::kJet, j);
                SetRecord(*plugin, Effect::kJetPhase, jetPhase);
                return plugin;
            };
            auto plain = make(0.0), jetted = make(jet);
            // The first 8192 samples let the jet settle at its value; then the ratio is G.
            std::vector<float> left = Sine(1000.0, rate, 44100), right = left;
            std::vector<float> left2 = left, right2 = right;
            RunBlocks(*plain, left, right, 256);
            RunBlocks(*jetted, left2, right2, 256);
            int checked = 0;
            for (size_t n = 8192; n < left.size(); n += 37)
            {
                if (std::abs(left[n]) < 0.2)
                    continue;
                const double g = std::sin(2.0 * kPi * (lfo * static_cast<double>(n + 1) / rate + jetPhase));
                const double l = (g + 1.0) * 0.5;
                const double expected = jet >= 0.0 ? 1.0 + jet * (l - 1.0) : 1.0 + jet * l;
                ASSERT_NEAR(left2[n] / left[n], expected, 2e-4) << jet << " " << jetPhase << " at " << n;
                checked++;
            }
            EXPECT_GT(checked, 500);
        }
}

// Tape mode with the depth inverted: where the swept delay meets the dry line's delay the two
// paths cancel but for the band limits, |1 - HLP HHP|.
TEST(ZpFlangerAudioEffectPlugin, TapeModeNullsWhereTheDelaysMeet)
{
    const int32_t rate = 44100;
    auto plugin = MakePlugin(rate);
    SetRecord(*plugin, Effect::kMode, 1);
    SetRecord(*plugin, Effect::kDepth, -1.0);
    // 1 ms range: R = 44.1, tape delay v = 22 + 1 samples. The modulated path waits 1 (pre-delay)
    // + 3 + (1 - g) R, so at (1 - g) R = 19 both wait 23 samples.
    Effect& effect = Product(*plugin);
    effect.GetRecord(Effect::kRange).mReal.mValue = 0.001; // the host's scale is square
    effect.Update();
    // The range glides to its target; the tape delay is set from the range at a preparation.
    std::vector<float> silence(4096, 0.0f), silenceRight = silence;
    RunBlocks(*plugin, silence, silenceRight, 256);
    ASSERT_EQ(effect.GetProcessor().GetRange(), 44.1);
    const double g = 1.0 - 19.0 / 44.1;
    effect.GetGenerator().StepItemCount = 1;
    effect.GetGenerator().Step[0] = static_cast<float>(g / 10.0); // rendered scaled up to the peak, by 10 at most
    effect.GetGenerator().StepDepth = 1.0;
    effect.GetGenerator().Update();
    effect.Update();
    ASSERT_NEAR(effect.GetGenerator().GetValue(0.3), g, 1e-6);
    const double f = 1000.0;
    std::vector<float> warm = Sine(f, rate, 8192), warmRight = warm;
    RunBlocks(*plugin, warm, warmRight, 256);
    std::vector<float> left(static_cast<size_t>(rate)), right;
    for (size_t i = 0; i < left.size(); i++)
        left[i] = static_cast<float>(std::sin(2.0 * kPi * f * static_cast<double>(8192 + i) / rate));
    right = left;
    RunBlocks(*plugin, left, right, 256);
    // The band limits at 1 kHz (cookbook sections, Q 0.7), written out here.
    auto section = [&](bool high, double corner) {
        const double w = 2.0 * kPi * corner / rate, alpha = std::sin(w) / 1.4, a0 = 1.0 + alpha, c = std::cos(w);
        const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / rate);
        const double b0 = (high ? 1 + c : 1 - c) / 2 / a0, b1 = (high ? -(1 + c) : 1 - c) / a0;
        return (b0 + b1 * z1 + b0 * z1 * z1) / (1.0 - 2 * c / a0 * z1 + (1 - alpha) / a0 * z1 * z1);
    };
    const double expected = std::abs(1.0 - section(false, 20000.0) * section(true, 40.0));
    EXPECT_NEAR(Amplitude(left, f, rate), expected, 2e-3);
    EXPECT_LT(expected, 0.12);
    // One sample off the meeting point the null is shallower.
    effect.GetGenerator().Step[0] = static_cast<float>((1.0 - 20.0 / 44.1) / 10.0);
    effect.GetGenerator().Update();
    for (size_t i = 0; i < left.size(); i++)
        left[i] = right[i] = static_cast<float>(std::sin(2.0 * kPi * f * static_cast<double>(8192 + rate + i) / rate));
    RunBlocks(*plugin, left, right, 256);
    const std::complex<double> later = std::polar(1.0, -2.0 * kPi * f / rate);
    const double apart = std::abs(1.0 - section(false, 20000.0) * section(true, 40.0) * later);
    EXPECT_NEAR(Amplitude(left, f, rate), apart, 2e-3);
    EXPECT_GT(apart, 2.0 * expected);
}

// Every stage on at extreme settings: finite at every rate and block size, in place the same as
// out of place, and no allocation after the first block.
TEST(ZpFlangerAudioEffectPlugin, FiniteEverywhereWithoutAllocation)
{
    for (int32_t rate : {8000, 22050, 44100, 48000, 96000, 384000})
        for (bool sinc : {false, true})
            ExpectFiniteAndTheSameInPlace(
                [&]() {
                    auto plugin = MakeShell(rate);
                    plugin->SetSinc(sinc);
                    SetRecord(*plugin, Effect::kFeedback, -1.0);
                    SetRecord(*plugin, Effect::kSaturation, 1.0);
                    SetRecord(*plugin, Effect::kJet, -1.0);
                    SetRecord(*plugin, Effect::kDelay, 0.02);
                    SetRecord(*plugin, Effect::kRange, 0.01);
                    SetRecord(*plugin, Effect::kRate, std::log10(20.0));
                    SetRecord(*plugin, Effect::kPhaseDifference, -0.3);
                    return plugin;
                },
                3.0f, [](ZpFlangerFamilyPlugin& p, int32_t block) { SetRecord(p, Effect::kDepth, block / 4096.0 - 1.5); },
                std::to_string(rate) + (sinc ? " sinc" : " cubic"));
}

TEST(ZpFlangerAudioEffectPlugin, ProductConstants)
{
    const ZpPluginProductInfo* info = ZpFindPluginProductInfo("ZpFlanger");
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->mVst2Id, "ZAE&");
    EXPECT_STREQ(info->mSubCategories, "Fx|Modulation");
    auto shell = MakeShell();
    EXPECT_EQ(shell->mProductName.ToUTF8String(), "ZpFlanger");
    EXPECT_EQ(shell->mVendorName.ToUTF8String(), "Zephane");
    EXPECT_EQ(shell->mEditorWidth, 440);
    EXPECT_EQ(shell->mEditorHeight, 100);
}

// With tempo synchronisation the host's tempo and position set the LFO: a quarter note at 120 bpm
// is 2 Hz, and the position 1 beat with the phase offset 0.25 starts the block at phase 0.25.
// Switching it on marks "Rate" inactive and tells the host once.
TEST(ZpFlangerAudioEffectPlugin, TempoSynchronisation)
{
    auto plugin = MakePlugin();
    Effect& effect = Product(*plugin);
    EXPECT_NE(effect.GetRecord(Effect::kRate).mMoreFlags & 0x04, 0);
    effect.GetSync().SetEnabled(true);
    effect.Update();
    EXPECT_EQ(effect.GetRecord(Effect::kRate).mMoreFlags & 0x04, 0);
    ZpHostTimeInfo time;
    time.mTempo = 120.0;
    time.mSongPosition = 1.0;
    std::vector<float> left(256, 0.0f), right(256, 0.0f);
    float* io[8] = {left.data(), right.data()};
    effect.ProcessAudio(&time, io, io, 256);
    EXPECT_NEAR(effect.GetProcessor().GetRate(), 2.0 / 44100, 1e-15);
    EXPECT_NEAR(effect.GetProcessor().GetPhase(), 0.25 + 256 * 2.0 / 44100, 1e-12);
    effect.GetSync().SetEnabled(false);
    effect.Update();
    EXPECT_NE(effect.GetRecord(Effect::kRate).mMoreFlags & 0x04, 0);
    EXPECT_NEAR(effect.GetProcessor().GetRate(), 0.2 / 44100, 1e-15);
}

// A burst then a second of silence with strong feedback and every stage on: neither the output nor
// the lines ever hold subnormal numbers (the filters' offset keeps the loop above them).
TEST(ZpFlangerAudioEffectPlugin, NoSubnormalsAfterABurst)
{
    for (bool sinc : {false, true})
    {
        auto plugin = MakeShell();
        plugin->SetSinc(sinc);
        SetRecord(*plugin, Effect::kFeedback, 0.99);
        SetRecord(*plugin, Effect::kSaturation, 0.5);
        SetRecord(*plugin, Effect::kJet, 0.5);
        std::vector<float> left = Sine(700.0, 44100, 4096), right = left;
        RunBlocks(*plugin, left, right, 256);
        int subnormal = 0;
        for (int32_t k = 0; k < 44100 / 256; k++)
        {
            std::vector<float> l(256, 0.0f), r(256, 0.0f);
            RunBlocks(*plugin, l, r, 256);
            for (float v : l)
                subnormal += std::fpclassify(v) == FP_SUBNORMAL;
        }
        const auto& line = Product(*plugin).GetProcessor().GetLine(0);
        for (int32_t i = 0; i < line.GetLength(); i++)
            subnormal += std::fpclassify(line.GetSamples()[i]) == FP_SUBNORMAL;
        EXPECT_EQ(subnormal, 0) << (sinc ? "sinc" : "cubic");
    }
}
