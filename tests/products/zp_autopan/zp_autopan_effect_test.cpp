/*
 * Checks the auto-pan effect against a closed-form model of its output. Most tests build the
 * plugin through the adapter, set parameter records, run silence to settle the depth ramp, then
 * push buffers through in place and compare them with the expected pan. The LFO keeps running
 * between those calls, so the warm-up length fixes the phase at which the measured samples begin.
 * Further tests cover parameter keys and texts, channel groups, saved state with older attribute
 * forms, and finite output without allocation.
 */
#include "products/zp_autopan/zp_autopan_effect.h"

#include "support/zp_counting_hooks.h"
#include "support/zp_product_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace zp_test;
using Effect = ZpAutopanAudioEffectPlugin;

std::unique_ptr<ZpAudioEffectPluginToAudioPluginAdapter> MakePlugin(int32_t rate = 44100)
{
    return MakeProductPlugin("ZpAutopan", &ZpAutopanAudioEffectPluginInterface, rate);
}

// The cast holds only for an adapter built by MakePlugin, whose interface creates this effect
// type.
Effect& Product(ZpAudioEffectPluginToAudioPluginAdapter& plugin)
{
    return *static_cast<Effect*>(plugin.GetProduct());
}

// The pan of one sample pair at LFO value e (depth included) and pan law in dB.
void Pan(double a, double b, double e, double law, double* left, double* right)
{
    const double m = std::abs(e);
    // The gain moves linearly from 1 at the centre to the law's gain at full deflection. With law
    // 0 and e = 0.5, h = 0.501187 x 0.5 + 0.5 = 0.750594, so a = 1, b = 0 gives 0.375297 on both
    // sides.
    const double h = std::pow(10.0, (law - 6.0) / 20.0) * m + (1.0 - m);
    if (e >= 0.0)
    {
        *left = a * (1.0 - e) * h;
        *right = (b + a * e) * h;
    }
    else
    {
        *left = (a + b * m) * h;
        *right = b * (1.0 - m) * h;
    }
}

} // namespace

TEST(ZpAutopanAudioEffectPlugin, ParametersKeysAndTexts)
{
    auto plugin = MakePlugin();
    ASSERT_EQ(plugin->GetParameterCount(), 6 + 20); // the framework's four multi-parameters add five host parameters each
    const char* ids[6] = {"depth", "rate", "panlaw2", "synclength__", "synctype", "syncphase"};
    for (int32_t i = 0; i < 6; i++)
        // Settings keys, the IDs of earlier versions: stored mappings still find the parameter.
        EXPECT_EQ(plugin->FindParameterIndex(ZpString(ids[i])), i) << ids[i];
    // Nothing has been set yet, so these are the defaults. MonoAndWiderGroups leans on the +6 dB
    // law, under which the pair's sum is unchanged.
    EXPECT_EQ(plugin->GetParameterValueName(0).ToUTF8String(), "40.0%");
    EXPECT_EQ(plugin->GetParameterValueName(1).ToUTF8String(), "4.00 Hz");
    EXPECT_EQ(plugin->GetParameterValueName(2).ToUTF8String(), "+6.00 dB");
}

// Constant inputs follow the pan formulas sample by sample; the two outputs always sum to
// h x (A + B), exactly A + B at the 6 dB law.
TEST(ZpAutopanAudioEffectPlugin, ConstantInputsFollowThePanLaw)
{
    struct Case
    {
        int32_t rate;
        double a, b, depth, law;
    } cases[] = {
        {44100, 1.0, 0.0, 1.0, 6.0}, {48000, 0.5, -0.25, 0.7, 0.0}, {22050, 0.3, 0.9, 1.0, 12.0},
        {96000, -0.6, 0.2, 0.4, -12.0}, {44100, 0.8, 0.8, 0.0, 0.0},
    };
    for (const Case& k : cases)
    {
        auto plugin = MakePlugin(k.rate);
        SetRecord(*plugin, Effect::kDepth, k.depth);
        SetRecord(*plugin, Effect::kPanLaw, k.law);
        SetRecord(*plugin, Effect::kRate, 1.0); // 10 Hz
        // Silence hides the ramp from the comparison, but it still advances the LFO by 64 samples;
        // the expected phase below therefore starts at 64.
        std::vector<float> warm(64, 0.0f), warmRight(64, 0.0f);
        RunBlocks(*plugin, warm, warmRight, 64); // the depth ramp
        // One full period at 10 Hz, so both signs of the LFO are covered: 4410 samples at 44100.
        const size_t n = static_cast<size_t>(k.rate) / 10;
        std::vector<float> left(n, static_cast<float>(k.a)), right(n, static_cast<float>(k.b));
        // Read back after rounding to float, so the model starts from exactly the values the
        // effect receives; RunBlocks then overwrites both buffers with the output.
        const double a = left[0], b = right[0];
        RunBlocks(*plugin, left, right, 128);
        for (size_t i = 0; i < n; i++)
        {
            const double e = std::sin(2.0 * kPi * 10.0 * static_cast<double>(64 + i) / k.rate) * k.depth;
            double l = 0.0, r = 0.0;
            Pan(a, b, e, k.law, &l, &r);
            ASSERT_NEAR(left[i], l, 1e-6) << k.rate << " " << i;
            ASSERT_NEAR(right[i], r, 1e-6) << k.rate << " " << i;
            const double h = std::pow(10.0, (k.law - 6.0) / 20.0) * std::abs(e) + 1.0 - std::abs(e);
            ASSERT_NEAR(left[i] + right[i], h * (a + b), 1e-6) << i;
            if (k.law == 6.0)
            {
                ASSERT_NEAR(left[i] + right[i], a + b, 1e-6) << i;
            }
            // With no depth the gain is exactly 1 whatever the law, so this case is compared bit
            // for bit although its law is 0 dB.
            if (k.depth == 0.0)
            {
                ASSERT_EQ(left[i], static_cast<float>(a));
                ASSERT_EQ(right[i], static_cast<float>(b));
            }
        }
    }
}

// At depth 1 the extremes carry the sum on one side, scaled by the law's gain at the extremes.
TEST(ZpAutopanAudioEffectPlugin, GainAtTheExtremes)
{
    // Each pair is the law in dB and 10^((law - 6) / 20).
    const double laws[3][2] = {{0.0, 0.501187}, {6.0, 1.0}, {12.0, 1.995262}};
    for (const auto& law : laws)
    {
        // At 40000 Hz a 10 Hz period is exactly 4000 samples, which puts the top at sample 1000
        // and the bottom at 3000.
        auto plugin = MakePlugin(40000);
        SetRecord(*plugin, Effect::kDepth, 1.0);
        SetRecord(*plugin, Effect::kPanLaw, law[0]);
        SetRecord(*plugin, Effect::kRate, 1.0);
        std::vector<float> warm(1000, 0.0f), warmRight(1000, 0.0f);
        RunBlocks(*plugin, warm, warmRight, 1000); // a quarter of a period: the LFO is at its top
        // Two inputs of 0.5 sum to 1, so the loaded side reads the gain directly.
        std::vector<float> left(2000, 0.5f), right(2000, 0.5f);
        RunBlocks(*plugin, left, right, 2000);
        EXPECT_NEAR(left[0], 0.0, 1e-6);
        EXPECT_NEAR(right[0], law[1], 1e-6);
        // This is sample 2999 of the run, one short of the bottom, hence the wider tolerance.
        EXPECT_NEAR(left[2000 - 1], law[1], 1e-3); // half a period on: the bottom
        EXPECT_NEAR(right[2000 - 1], 0.0, 1e-3);
    }
}

// A mono group passes unchanged; in a four-channel group only the first pair pans.
TEST(ZpAutopanAudioEffectPlugin, MonoAndWiderGroups)
{
    for (int32_t channels : {1, 4})
    {
        Effect effect;
        effect.InitProcessingAndUpdate(channels, 44100);
        effect.GetRecord(Effect::kDepth).mReal.mValue = 1.0;
        // Equal previous and current values leave no ramp, so the full depth applies from the
        // first sample.
        effect.GetRecord(Effect::kDepth).mReal.mPrevious = 1.0;
        // The 7.0 fill marks outputs the effect never writes; in the mono case the second channel
        // must still hold it.
        std::vector<std::vector<float>> in(4, std::vector<float>(500)), out(4, std::vector<float>(500, 7.0f));
        for (int32_t c = 0; c < 4; c++)
            for (size_t i = 0; i < 500; i++)
                in[c][i] = 0.1f * static_cast<float>(c + 1);
        float* inputs[8] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
        float* outputs[8] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
        effect.ProcessAudio(nullptr, inputs, outputs, 500);
        if (channels == 1)
        {
            EXPECT_EQ(out[0], in[0]);
            EXPECT_EQ(out[1][0], 7.0f);
            continue;
        }
        EXPECT_EQ(out[2], in[2]);
        EXPECT_EQ(out[3], in[3]);
        // Sample 100 is used because the LFO starts at zero, where panning changes nothing. The
        // sum is 0.1 + 0.2 = 0.3.
        EXPECT_NE(out[0][100], in[0][100]);
        EXPECT_NEAR(out[0][100] + out[1][100], 0.3, 1e-6);
    }
}

TEST(ZpAutopanAudioEffectPlugin, StateRoundTripAndOlderForms)
{
    auto plugin = MakePlugin();
    SetRecord(*plugin, Effect::kPanLaw, -3.0);
    SetRecord(*plugin, Effect::kDepth, 0.9);
    // The shape lives in the generator, not in a parameter record, so it is set separately and
    // must appear in the saved state as its own attribute.
    Product(*plugin).GetGenerator().value = 9.0;
    Product(*plugin).GetGenerator().Update();
    const std::vector<uint8_t> first = SaveState(*plugin);
    EXPECT_NE(StateContent(first).find("<shape"), std::string::npos);
    auto fresh = MakePlugin();
    LoadState(*fresh, first);
    EXPECT_EQ(SaveState(*fresh), first);
    EXPECT_EQ(Product(*fresh).GetGenerator().value, 9.0);

    // Attributes that are absent leave the defaults: law 6, shape 5, length 9. The older
    // parameterpanlaw is stored 6 dB lower and wins over parameterpanlaw2 when both are present:
    // -4.5 loads as 1.5, not 0. Results are limited to 12, so 10 + 6 and a direct 40 both end
    // there. The shape key is accepted in either capitalisation, and a length of 2 under the
    // single-underscore key becomes 5.
    struct Case
    {
        const char* attributes;
        double law;
        double shape;
        int length;
    } cases[] = {
        {"parameterpanlaw=\"0\"", 6.0, 5.0, 9},
        {"parameterpanlaw=\"-4.5\" parameterpanlaw2=\"0\"", 1.5, 5.0, 9},
        {"parameterpanlaw=\"10\"", 12.0, 5.0, 9},
        {"parameterpanlaw2=\"40\" Shape=\"3\"", 12.0, 3.0, 9},
        {"parameterpanlaw2=\"-2\" shape=\"3\" parametersynclength_=\"2\"", -2.0, 3.0, 5},
    };
    for (const Case& k : cases)
    {
        auto older = MakePlugin();
        LoadXml(*older, std::string("<settings ") + k.attributes + "/>");
        Effect& effect = Product(*older);
        EXPECT_EQ(effect.GetRecord(Effect::kPanLaw).mReal.mValue, k.law) << k.attributes;
        EXPECT_EQ(effect.GetGenerator().value, k.shape) << k.attributes;
        EXPECT_EQ(effect.GetSync().GetLength(), k.length) << k.attributes;
    }
}

TEST(ZpAutopanAudioEffectPlugin, FiniteEverywhereWithoutAllocation)
{
    // The rate record holds the base-10 logarithm of the frequency, so this runs a 20 Hz LFO with
    // the 12 dB law. Parameter 0 is the depth; the second callback sets it from the block
    // argument, 1024 giving 0.25, so depth changes are exercised during processing too.
    ExpectFiniteWithoutAllocation(
        {8000, 22050, 32000, 44100, 96000, 384000},
        [](int32_t rate) {
            auto plugin = MakePlugin(rate);
            SetRecord(*plugin, Effect::kRate, std::log10(20.0));
            SetRecord(*plugin, Effect::kPanLaw, 12.0);
            return plugin;
        },
        [](auto& plugin, int32_t block) { plugin.SetParameter(0, block / 4096.0); });
}
