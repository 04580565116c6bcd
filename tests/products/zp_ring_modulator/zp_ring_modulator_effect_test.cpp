/*
 * Runs test signals through a ring modulator built at a chosen sample rate and compares the output
 * with sines worked out in closed form. MakePlugin builds the adapter, Set writes a record in the
 * record's own units, and Product reaches the effect behind the adapter for its generators and
 * records. The adapter's own parameter calls take host indexes instead of record numbers, and
 * Index turns one into the other. The oscillators start with the first processed sample, so a test
 * that has already run blocks must add their length to the expected phase.
 */
#include "products/zp_ring_modulator/zp_ring_modulator_effect.h"

#include "support/zp_counting_hooks.h"
#include "support/zp_product_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zp_test;
using Effect = ZpRingModulatorAudioEffectPlugin;

std::unique_ptr<ZpAudioEffectPluginToAudioPluginAdapter> MakePlugin(int32_t rate = 44100)
{
    return MakeProductPlugin("ZpRingModulator", &ZpRingModulatorAudioEffectPluginInterface, rate);
}

// The cast is unchecked, so the adapter passed in must hold this product, as those from MakePlugin
// do.
Effect& Product(ZpAudioEffectPluginToAudioPluginAdapter& plugin)
{
    return *static_cast<Effect*>(plugin.GetProduct());
}

void Set(ZpAudioEffectPluginToAudioPluginAdapter& plugin, int32_t record, double value)
{
    SetRecord(plugin, record, value);
}

// The mapping is asked of a temporary Effect, so no adapter is needed. Each call builds a whole
// effect; take the index once and keep it.
int32_t Index(int32_t record)
{
    Effect effect;
    return ExposedIndex(effect, record);
}

} // namespace

TEST(ZpRingModulatorAudioEffectPlugin, ParametersKeysAndTexts)
{
    auto plugin = MakePlugin();
    ASSERT_EQ(plugin->GetParameterCount(), 9 + 20); // the framework's four multi-parameters add five host parameters each
    const char* ids[9] = {"modulate", "enable0", "depth0", "frequency0", "phase0",
                          "enable1",  "depth1",  "frequency1", "phase1"};
    // A phase record of 0.1 is a tenth of a period, shown both as 0.1 * 360 = 36 degrees and as
    // 10.0%.
    const char* texts[9] = {"Off", "On", "100.0%", "1000 Hz", "36\u00B0 (10.0%)",
                            "Off", "100.0%", "1000 Hz", "36\u00B0 (10.0%)"};
    for (int32_t i = 0; i < 9; i++)
    {
        // Settings keys, the IDs of earlier versions: stored mappings still find the parameter.
        EXPECT_EQ(plugin->FindParameterIndex(ZpString(ids[i])), i) << ids[i];
        EXPECT_EQ(plugin->GetParameterValueName(i).ToUTF8String(), texts[i]) << ids[i];
    }
    EXPECT_EQ(plugin->GetParameterName(0).ToUTF8String(), "Modulate oscillators");
    Set(*plugin, Effect::kFrequency1, 2.0);
    EXPECT_EQ(plugin->GetParameterValueName(7).ToUTF8String(), "100 Hz");
}

// Defaults: oscillator 1 is a 1 kHz sine at depth 1, the right channel a tenth of a period later.
TEST(ZpRingModulatorAudioEffectPlugin, DefaultsMultiplyBySineWithChannelPhase)
{
    for (int32_t rate : {22050, 44100, 48000, 96000})
    {
        auto plugin = MakePlugin(rate);
        std::vector<float> left(2000, 0.5f), right(2000, -0.25f);
        // 2000 samples are not a multiple of 333, so the run ends on a shorter block, and the
        // oscillator phase has to carry over each block border to stay within 1e-6.
        RunBlocks(*plugin, left, right, 333);
        for (size_t i = 0; i < left.size(); i++)
        {
            // Time in carrier periods: at 44100 Hz sample 441 gives t = 10. The channel phase can
            // therefore be added to it directly as 0.1.
            const double t = 1000.0 * static_cast<double>(i) / rate;
            ASSERT_NEAR(left[i], 0.5 * std::sin(2.0 * kPi * t), 1e-6) << rate << " " << i;
            ASSERT_NEAR(right[i], -0.25 * std::sin(2.0 * kPi * (t + 0.1)), 1e-6) << rate << " " << i;
        }
    }
}

// A sine times the 1 kHz carrier holds only the sum and the difference frequencies.
TEST(ZpRingModulatorAudioEffectPlugin, SpectrumHoldsOnlySidebands)
{
    for (int32_t rate : {44100, 48000})
    {
        auto plugin = MakePlugin(rate);
        // A tenth of a second holds whole periods of all the frequencies measured below, for
        // example 200 of 2000 Hz, so one component does not spill into the reading of another.
        std::vector<float> left = Sine(3000.0, rate, static_cast<size_t>(rate) / 10);
        std::vector<float> right = left;
        std::vector<float> out[2] = {left, left};
        RunBlocks(*plugin, left, right, 256, out);
        // sin a * sin b = (cos(a - b) - cos(a + b)) / 2: 3000 Hz times 1000 Hz leaves 2000 and
        // 4000 Hz at half the amplitude each.
        EXPECT_NEAR(Amplitude(left, 2000.0, rate), 0.5, 1e-4) << rate;
        EXPECT_NEAR(Amplitude(left, 4000.0, rate), 0.5, 1e-4) << rate;
        // The leaks looked for are the carrier, the input, and 5000 Hz, which a second harmonic of
        // the carrier would add. -100 dB is an amplitude of 1e-5; the tiny addend keeps log10 away
        // from zero.
        for (double leak : {1000.0, 3000.0, 5000.0})
            EXPECT_LT(20.0 * std::log10(Amplitude(left, leak, rate) + 1e-300), -100.0) << rate << " " << leak;
    }
}

// Separate mode multiplies the two modulations, combined mode adds the two shapes (peak 2 for two
// equal sines in phase); the switch alone with one oscillator keeps the separate mode.
TEST(ZpRingModulatorAudioEffectPlugin, SeparateAndCombinedModes)
{
    const int32_t rate = 44100;
    struct Case
    {
        bool modulate;
        bool enable1;
        double frequency1; // log10 Hz of oscillator 2
        double phase1;
        const char* what;
    } cases[] = {
        {false, true, 2.0, 0.0, "separate"},
        {true, true, 2.0, 0.0, "combined"},
        {true, false, 2.0, 0.0, "switch without the second oscillator"},
        {true, true, 3.0, 0.1, "combined equal sines"},
    };
    // Only the left channel is compared, and the expected sines hold no phase term: the channel
    // phase of the last case moves the right channel alone.
    for (const Case& k : cases)
    {
        auto plugin = MakePlugin(rate);
        Set(*plugin, Effect::kModulate, k.modulate ? 1.0 : 0.0);
        Set(*plugin, Effect::kEnable1, k.enable1 ? 1.0 : 0.0);
        Set(*plugin, Effect::kFrequency1, k.frequency1);
        Set(*plugin, Effect::kPhase1, k.phase1);
        std::vector<float> left(4410, 1.0f), right(4410, 1.0f);
        RunBlocks(*plugin, left, right, 100);
        double peak = 0.0;
        for (size_t i = 0; i < left.size(); i++)
        {
            const double n = static_cast<double>(i);
            const double g1 = std::sin(2.0 * kPi * 1000.0 * n / rate);
            const double g2 = std::sin(2.0 * kPi * std::pow(10.0, k.frequency1) * n / rate);
            double expected = g1;
            if (k.enable1)
                expected = k.modulate ? g1 + g2 : g1 * g2;
            ASSERT_NEAR(left[i], expected, 1e-6) << k.what << " " << i;
            peak = std::max(peak, std::abs(static_cast<double>(left[i])));
        }
        // Two equal 1 kHz sines add to 2 sin. At 44100 Hz the samples fall on 441 different
        // phases, close enough to the crest for a peak within 1e-3 of 2.
        if (k.modulate && k.enable1 && k.frequency1 == 3.0)
        {
            EXPECT_NEAR(peak, 2.0, 1e-3);
        }
    }
}

// Depth 0 passes the input through; a depth change ramps over the block from the old depth.
TEST(ZpRingModulatorAudioEffectPlugin, DepthZeroAndDepthRamp)
{
    const int32_t rate = 44100;
    auto plugin = MakePlugin(rate);
    Set(*plugin, Effect::kDepth0, 0.0);
    std::vector<float> left(512, 0.3f), right(512, -0.3f);
    RunBlocks(*plugin, left, right, 512); // the ramp to depth 0
    // The previous run wrote its ramp into the same buffers, so the input is filled in again
    // before the block at a settled depth of 0.
    std::fill(left.begin(), left.end(), 0.3f);
    RunBlocks(*plugin, left, right, 512);
    for (size_t i = 0; i < left.size(); i++)
        ASSERT_EQ(left[i], 0.3f) << i;
    Set(*plugin, Effect::kDepth0, 1.0);
    std::vector<float> a(512, 1.0f), b(512, 1.0f);
    RunBlocks(*plugin, a, b, 512);
    for (size_t i = 0; i < a.size(); i++)
    {
        // The ramp starts at the old depth and stops one step short of the new one: d is 0 at
        // sample 0, 0.5 at 256 and 511/512 at the end. With an input of 1 the output is the gain
        // itself.
        const double d = static_cast<double>(i) / 512.0;
        // The oscillator keeps running at depth 0: the two earlier blocks of 512 have moved its
        // phase on by 1024 samples.
        const double g = std::sin(2.0 * kPi * 1000.0 * static_cast<double>(1024 + i) / rate);
        ASSERT_NEAR(a[i], (1.0 - d) + d * g, 1e-6) << i;
    }
}

TEST(ZpRingModulatorAudioEffectPlugin, StateRoundTripAndOlderForms)
{
    auto plugin = MakePlugin();
    Set(*plugin, Effect::kModulate, 1.0);
    Set(*plugin, Effect::kEnable1, 1.0);
    Set(*plugin, Effect::kFrequency1, 2.5);
    // The shape position is not a record. It is written to the generator directly, and Update
    // follows before the state is saved.
    Product(*plugin).GetGenerator(1).value = 3.0;
    Product(*plugin).GetGenerator(1).Update();
    const std::vector<uint8_t> first = SaveState(*plugin);
    const std::string xml = StateContent(first);
    EXPECT_NE(xml.find("Shape0"), std::string::npos);
    EXPECT_NE(xml.find("Shape1"), std::string::npos);
    auto fresh = MakePlugin();
    LoadState(*fresh, first);
    EXPECT_EQ(SaveState(*fresh), first);
    EXPECT_EQ(Product(*fresh).GetGenerator(1).value, 3.0);

    // Older documents: shape positions as attributes; values out of range are held in range.
    struct Case
    {
        const char* attributes;
        double shape0, shape1, frequency0, depth1;
    } cases[] = {
        {"Shape0=\"2\" Shape1=\"7.5\"", 2.0, 7.5, 3.0, 1.0},
        {"Shape0=\"99\" parameterfrequency0=\"9\" parameterdepth1=\"-3\"", 15.0, 5.0, 4.0, 0.0},
        {"Shape1=\"1e999\" parameterfrequency0=\"-1e999\"", 5.0, 15.0, 2.0, 1.0},
    };
    // A missing attribute gives the default, such as shape 5. Shape 99 is held at 15 and frequency
    // 9 at 4, which is 10 kHz. 1e999 lies beyond the range of a double and still has to end at the
    // nearest limit.
    for (const Case& k : cases)
    {
        auto older = MakePlugin();
        const std::string doc = std::string("<settings ") + k.attributes + "/>";
        LoadXml(*older, doc);
        Effect& effect = Product(*older);
        EXPECT_EQ(effect.GetGenerator(0).value, k.shape0) << k.attributes;
        EXPECT_EQ(effect.GetGenerator(1).value, k.shape1) << k.attributes;
        EXPECT_EQ(effect.GetGenerator(0).EnvelopeDepth, 0.0) << k.attributes;
        EXPECT_EQ(effect.GetRecord(Effect::kFrequency0).mReal.mValue, k.frequency0) << k.attributes;
        EXPECT_EQ(effect.GetRecord(Effect::kDepth1).mReal.mValue, k.depth1) << k.attributes;
    }
}

// Every rate and block size, in place and out of place: finite output, no allocation after the first block.
TEST(ZpRingModulatorAudioEffectPlugin, FiniteEverywhereWithoutAllocation)
{
    const int32_t depth1 = Index(Effect::kDepth1);
    ExpectFiniteWithoutAllocation(
        {8000, 22050, 32000, 44100, 96000, 384000},
        [](int32_t rate) {
            // Both oscillators run in combined mode, the second at 10 kHz, which is above half the
            // sample rate at 8000 Hz.
            auto plugin = MakePlugin(rate);
            Set(*plugin, Effect::kModulate, 1.0);
            Set(*plugin, Effect::kEnable1, 1.0);
            Set(*plugin, Effect::kFrequency1, 4.0);
            return plugin;
        },
        [=](auto& plugin, int32_t block) { plugin.SetParameter(depth1, block / 4096.0); });
}
