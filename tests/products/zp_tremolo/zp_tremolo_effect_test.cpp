#include "products/zp_tremolo/zp_tremolo_effect.h"

#include "plugin/framework/zp_midi_processor.h"
#include "support/zp_counting_hooks.h"
#include "support/zp_product_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace zp_test;
using Effect = ZpTremoloAudioEffectPlugin;

std::unique_ptr<ZpAudioEffectPluginToAudioPluginAdapter> MakePlugin(int32_t rate = 44100)
{
    return MakeProductPlugin("ZpTremolo", &ZpTremoloAudioEffectPluginInterface, rate);
}

Effect& Product(ZpAudioEffectPluginToAudioPluginAdapter& plugin)
{
    return *static_cast<Effect*>(plugin.GetProduct());
}

// The gain of a sine LFO at phase p: r = (sin 2 pi p + 1) / 2 swings it between 1 and 1 - d.
double Gain(double p, double d, bool invert)
{
    const double r = (std::sin(2.0 * kPi * p) + 1.0) * 0.5;
    return invert ? 1.0 - r * d : 1.0 - (1.0 - r) * d;
}

} // namespace

TEST(ZpTremoloAudioEffectPlugin, ParametersKeysAndTexts)
{
    auto plugin = MakePlugin();
    ASSERT_EQ(plugin->GetParameterCount(), 7 + 20); // the framework's four multi-parameters add five host parameters each
    const char* ids[7] = {"depth", "rate", "phasediff", "invert", "synclength__", "synctype", "syncphase"};
    const char* texts[4] = {"40.0%", "4.00 Hz", "0\u00B0 (0%)", "Off"};
    for (int32_t i = 0; i < 7; i++)
        // Settings keys, the IDs of earlier versions: stored mappings still find the parameter.
        EXPECT_EQ(plugin->FindParameterIndex(ZpString(ids[i])), i) << ids[i];
    for (int32_t i = 0; i < 4; i++)
        EXPECT_EQ(plugin->GetParameterValueName(i).ToUTF8String(), texts[i]) << ids[i];
    EXPECT_EQ(plugin->GetParameterValueName(4).ToUTF8String(), "1 / 4");
    SetRecord(*plugin, Effect::kRate, -2.0);
    EXPECT_EQ(plugin->GetParameterValueName(1).ToUTF8String(), "0.0100 Hz");
    EXPECT_NEAR(Product(*plugin).GetRecord(Effect::kRate).mReal.mMaximum, std::log10(20.0), 1e-15);
}

// A DC input of 1 gives the gain curve itself, at both switch positions and several rates; the
// rate is the curve's strongest frequency (one second: whole periods of every whole hertz).
TEST(ZpTremoloAudioEffectPlugin, DcInputGivesTheGainCurve)
{
    for (int32_t rate : {22050, 44100, 48000, 96000})
        for (bool invert : {false, true})
        {
            auto plugin = MakePlugin(rate);
            SetRecord(*plugin, Effect::kDepth, 0.75);
            SetRecord(*plugin, Effect::kInvert, invert ? 1.0 : 0.0);
            std::vector<float> warm(64, 1.0f), warmRight(64, 1.0f);
            RunBlocks(*plugin, warm, warmRight, 64); // the depth ramp from 0.4
            std::vector<float> left(static_cast<size_t>(rate), 1.0f), right = left;
            RunBlocks(*plugin, left, right, 300);
            for (size_t i = 0; i < left.size(); i++)
            {
                const double p = 4.0 * static_cast<double>(64 + i) / rate;
                ASSERT_NEAR(left[i], Gain(p, 0.75, invert), 1e-6) << rate << " " << i;
                ASSERT_EQ(left[i], right[i]) << i;
            }
            double best = 0.0, strongest = 0.0;
            for (double f = 1.0; f <= 20.0; f += 1.0)
            {
                const double a = Amplitude(left, f, rate);
                if (a > strongest)
                {
                    strongest = a;
                    best = f;
                }
            }
            EXPECT_EQ(best, 4.0) << rate;
            EXPECT_NEAR(strongest, 0.375, 1e-4) << rate;
        }
}

// Depth 0 passes the input; depth 1 silences it at the bottom (or, inverted, the top) of the LFO.
TEST(ZpTremoloAudioEffectPlugin, DepthExtremes)
{
    const int32_t rate = 44100;
    for (double depth : {0.0, 1.0})
        for (bool invert : {false, true})
        {
            auto plugin = MakePlugin(rate);
            SetRecord(*plugin, Effect::kDepth, depth);
            SetRecord(*plugin, Effect::kInvert, invert ? 1.0 : 0.0);
            std::vector<float> warm(64, 0.5f), warmRight(64, 0.5f);
            RunBlocks(*plugin, warm, warmRight, 64);
            std::vector<float> left(rate / 4, 0.5f), right = left;
            RunBlocks(*plugin, left, right, 512);
            float low = 1.0f, high = 0.0f;
            for (float v : left)
            {
                low = std::min(low, v);
                high = std::max(high, v);
            }
            if (depth == 0.0)
            {
                EXPECT_EQ(low, 0.5f);
                EXPECT_EQ(high, 0.5f);
            }
            else
            {
                EXPECT_NEAR(low, 0.0f, 1e-6);
                EXPECT_NEAR(high, 0.5f, 1e-6);
            }
        }
}

// Channel offsets add the phase difference, wrapping a negative sum once.
TEST(ZpTremoloAudioEffectPlugin, ChannelOffsets)
{
    auto plugin = MakePlugin();
    SetRecord(*plugin, Effect::kPhaseDifference, -0.25);
    const double expected[8] = {0.0, 0.75, 0.5, 0.25, 0.0, 0.75, 0.5, 0.25};
    for (int32_t c = 0; c < 8; c++)
        EXPECT_NEAR(Product(*plugin).GetOffset(c), expected[c], 1e-12) << c;
    // In stereo the right channel's curve runs that much later, and a depth change within the block
    // ramps both channels from the same start.
    SetRecord(*plugin, Effect::kDepth, 1.0);
    std::vector<float> left(1000, 1.0f), right = left;
    RunBlocks(*plugin, left, right, 1000);
    for (size_t i = 0; i < left.size(); i++)
    {
        const double p = 4.0 * static_cast<double>(i) / 44100.0;
        const double d = 0.4 + 0.6 * static_cast<double>(i) / 1000.0;
        ASSERT_NEAR(left[i], Gain(p, d, false), 1e-6) << i;
        ASSERT_NEAR(right[i], Gain(p + 0.75, d, false), 1e-6) << i;
    }
}

// Synchronisation replaces the rate by the host tempo and the phase by the song position, and
// disables the Rate control while it is on.
TEST(ZpTremoloAudioEffectPlugin, TempoSync)
{
    const int32_t rate = 44100;
    Effect effect;
    effect.InitProcessingAndUpdate(1, rate);
    ASSERT_NE(effect.GetRecord(Effect::kRate).mMoreFlags & 0x04, 0);
    effect.GetRecord(Effect::kDepth).mReal.mValue = 1.0;
    effect.GetRecord(Effect::kDepth).mReal.mPrevious = 1.0;
    effect.GetSync().SetEnabled(true);
    effect.Update();
    EXPECT_EQ(effect.GetRecord(Effect::kRate).mMoreFlags & 0x04, 0);
    ZpHostTimeInfo time;
    time.mTempo = 120.0;
    time.mSongPosition = 2.0; // a "1 / 4" cycle per beat: phase frac(2 x 4 / 4 + 0.25)
    std::vector<float> x(2000, 1.0f);
    float* channels[8] = {x.data()};
    effect.ProcessAudio(&time, channels, channels, 2000);
    for (size_t i = 0; i < x.size(); i++)
        ASSERT_NEAR(x[i], Gain(0.25 + 2.0 * static_cast<double>(i) / rate, 1.0, false), 1e-6) << i;
    // Without a tempo the last increment stays.
    time.mTempo = 0.0;
    std::fill(x.begin(), x.end(), 1.0f);
    effect.ProcessAudio(&time, channels, channels, 2000);
    EXPECT_NEAR(x[0], Gain(0.25 + 2.0 * 2000.0 / rate, 1.0, false), 1e-6);
    effect.GetSync().SetEnabled(false);
    effect.Update();
    EXPECT_NE(effect.GetRecord(Effect::kRate).mMoreFlags & 0x04, 0);
}

TEST(ZpTremoloAudioEffectPlugin, StateRoundTripAndOlderForms)
{
    auto plugin = MakePlugin();
    SetRecord(*plugin, Effect::kDepth, 0.8);
    SetRecord(*plugin, Effect::kPhaseDifference, 0.5);
    Product(*plugin).GetGenerator().value = 2.0;
    Product(*plugin).GetGenerator().Update();
    const std::vector<uint8_t> first = SaveState(*plugin);
    EXPECT_NE(StateContent(first).find("<shape"), std::string::npos);
    auto fresh = MakePlugin();
    LoadState(*fresh, first);
    EXPECT_EQ(SaveState(*fresh), first);
    EXPECT_EQ(Product(*fresh).GetRecord(Effect::kInvert).mBoolean.mValue, 0);
    EXPECT_EQ(Product(*fresh).GetGenerator().value, 2.0);

    struct Case
    {
        const char* attributes;
        int invert;
        int length;
        double shape;
        double depth;
    } cases[] = {
        // Without "noinvert" the document is older: invert on whatever it said.
        {"parameterinvert=\"0\"", 1, 9, 5.0, 0.4},
        {"noinvert=\"1\" parameterinvert=\"0\"", 0, 9, 5.0, 0.4},
        {"noinvert=\"1\" parameterinvert=\"1\"", 1, 9, 5.0, 0.4},
        {"parametersynclength=\"3\" shape=\"4\"", 1, 7, 4.0, 0.4},
        {"parametersynclength=\"3\" parametersynclength_=\"1\"", 1, 4, 5.0, 0.4},
        {"noinvert=\"1\" parameterdepth=\"7\" shape=\"-2\"", 0, 9, 0.0, 1.0},
    };
    for (const Case& k : cases)
    {
        auto older = MakePlugin();
        LoadXml(*older, std::string("<settings ") + k.attributes + "/>");
        Effect& effect = Product(*older);
        EXPECT_EQ(effect.GetRecord(Effect::kInvert).mBoolean.mValue, k.invert) << k.attributes;
        EXPECT_EQ(effect.GetSync().GetLength(), k.length) << k.attributes;
        EXPECT_EQ(effect.GetGenerator().value, k.shape) << k.attributes;
        EXPECT_EQ(effect.GetRecord(Effect::kDepth).mReal.mValue, k.depth) << k.attributes;
    }
}

TEST(ZpTremoloAudioEffectPlugin, FiniteEverywhereWithoutAllocation)
{
    ExpectFiniteWithoutAllocation(
        {8000, 22050, 32000, 44100, 96000, 384000},
        [](int32_t rate) {
            auto plugin = MakePlugin(rate);
            SetRecord(*plugin, Effect::kRate, std::log10(20.0));
            SetRecord(*plugin, Effect::kPhaseDifference, -1.0);
            return plugin;
        },
        [](auto& plugin, int32_t block) { plugin.SetParameter(0, block / 4096.0); });
}
