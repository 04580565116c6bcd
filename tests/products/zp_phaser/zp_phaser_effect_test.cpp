#include "products/zp_phaser/zp_phaser_effect.h"

#include "support/zp_counting_hooks.h"
#include "support/zp_product_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <complex>
#include <string>
#include <vector>

namespace {

using namespace zp_test;
using Effect = ZpPhaserAudioEffectPlugin;

std::unique_ptr<ZpAudioEffectPluginToAudioPluginAdapter> MakePlugin(int32_t rate = 44100)
{
    return MakeProductPlugin("ZpPhaser", &ZpPhaserAudioEffectPluginInterface, rate);
}

Effect& Product(ZpAudioEffectPluginToAudioPluginAdapter& plugin)
{
    return *static_cast<Effect*>(plugin.GetProduct());
}

// M first-order all-passes (z^-1 - a) / (1 - a z^-1) at break value w = 2 f / fs, a = (1 - w) / (1 + w).
std::complex<double> Cascade(double hertz, double breakHertz, int32_t rate, int32_t stages)
{
    const double w = 2.0 * breakHertz / rate;
    const double a = (1.0 - w) / (1.0 + w);
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * hertz / rate);
    return std::pow((z1 - a) / (1.0 - a * z1), stages);
}

// The complex gain at a frequency with whole periods in a second: the plug-in's output over its input.
std::complex<double> Measure(ZpAudioEffectPluginToAudioPluginAdapter& plugin, double hertz, int32_t rate)
{
    std::vector<float> warm = Sine(hertz, rate, 8192), warmRight = warm;
    RunBlocks(plugin, warm, warmRight, 512);
    std::vector<float> in(static_cast<size_t>(rate));
    for (size_t i = 0; i < in.size(); i++)
        in[i] = static_cast<float>(std::sin(2.0 * kPi * hertz * static_cast<double>(8192 + i) / rate));
    std::vector<float> left = in, right = in;
    RunBlocks(plugin, left, right, 512);
    auto bin = [&](const std::vector<float>& x) {
        std::complex<double> sum = 0.0;
        for (size_t i = 0; i < x.size(); i++)
            sum += static_cast<double>(x[i]) * std::polar(1.0, -2.0 * kPi * hertz * static_cast<double>(i) / rate);
        return sum;
    };
    return bin(left) / bin(in);
}

// A phaser with the LFO's sweep frozen at one break frequency.
std::unique_ptr<ZpAudioEffectPluginToAudioPluginAdapter> Frozen(int32_t rate, double breakHertz, int32_t stages,
                                                                double depth)
{
    auto plugin = MakePlugin(rate);
    SetRecord(*plugin, Effect::kMinFrequency, std::log10(breakHertz));
    SetRecord(*plugin, Effect::kMaxFrequency, std::log10(breakHertz));
    SetRecord(*plugin, Effect::kFeedback, 0.0);
    SetRecord(*plugin, Effect::kMode, stages);
    SetRecord(*plugin, Effect::kDepth, depth);
    return plugin;
}

} // namespace

TEST(ZpPhaserAudioEffectPlugin, ParametersKeysAndTexts)
{
    auto plugin = MakePlugin();
    ASSERT_EQ(plugin->GetParameterCount(), 10 + 20); // the framework's four multi-parameters add five host parameters each
    const char* ids[10] = {"Depth", "MinFreq", "MaxFreq", "rate", "feedback", "delays", "phasediff",
                           "synclength__", "synctype", "syncphase"};
    const char* texts[7] = {"40.0%", "400 Hz", "1600 Hz", "2.00 Hz", "-6.20 dB", "6", "180\u00B0 (50.0%)"};
    for (int32_t i = 0; i < 10; i++)
        // Settings keys, the IDs of earlier versions: stored mappings still find the parameter.
        EXPECT_EQ(plugin->FindParameterIndex(ZpString(ids[i])), i) << ids[i];
    for (int32_t i = 0; i < 7; i++)
        EXPECT_EQ(plugin->GetParameterValueName(i).ToUTF8String(), texts[i]) << ids[i];
    EXPECT_EQ(plugin->GetTailSize(), 1024);
}

// Typed frequencies and phases: what a record shows reads back to its value, and typed forms of
// the same units land where the record set to them would be.
TEST(ZpPhaserAudioEffectPlugin, TypedFrequencyAndPhaseTexts)
{
    auto plugin = MakePlugin();
    for (int32_t i : {1, 2, 3, 6})
        EXPECT_NEAR(plugin->ParseParameterValueName(i, plugin->GetParameterValueName(i)), plugin->GetParameter(i), 1e-3)
            << plugin->GetParameterValueName(i).ToUTF8String();
    struct Case
    {
        int32_t record;
        const char* text;
        double value;
    } cases[] = {{Effect::kMinFrequency, "1.2 kHz", std::log10(1200.0)},
                 {Effect::kMaxFrequency, "5000", std::log10(5000.0)},
                 {Effect::kRate, "0.5 Hz", std::log10(0.5)},
                 {Effect::kPhaseDifference, "90", 0.25},
                 {Effect::kPhaseDifference, "-45\u00B0", -0.125}};
    for (const Case& c : cases)
    {
        const double parsed = plugin->ParseParameterValueName(c.record, ZpString::FromUTF8(c.text));
        SetRecord(*plugin, c.record, c.value);
        EXPECT_NEAR(parsed, plugin->GetParameter(c.record), 1e-9) << c.text;
    }
    // Texts without a number, and a frequency of 0, leave the value.
    const double now = plugin->GetParameter(Effect::kRate);
    for (const char* text : {"fast", "0 Hz", ""})
        EXPECT_DOUBLE_EQ(plugin->ParseParameterValueName(Effect::kRate, ZpString(text)), now) << text;
}

// Depth 1 without feedback and with the sweep frozen: unit gain and the phase of M stages.
TEST(ZpPhaserAudioEffectPlugin, FrozenCascadeIsAllPass)
{
    struct Case
    {
        int32_t rate;
        double breakHertz;
        int32_t stages;
    } cases[] = {{44100, 1000.0, 1}, {48000, 400.0, 6}, {22050, 5000.0, 10}, {96000, 10000.0, 4}};
    for (const Case& k : cases)
    {
        auto plugin = Frozen(k.rate, k.breakHertz, k.stages, 1.0);
        for (double hertz : {200.0, 1000.0, 7000.0})
        {
            const std::complex<double> measured = Measure(*plugin, hertz, k.rate);
            const std::complex<double> expected = Cascade(hertz, k.breakHertz, k.rate, k.stages);
            EXPECT_NEAR(std::abs(measured), 1.0, 1e-4) << k.rate << " " << hertz;
            EXPECT_NEAR(std::abs(measured - expected), 0.0, 1e-4) << k.rate << " " << k.stages << " " << hertz;
        }
    }
}

// At Depth 0.5 the notch lies where the cascade's phase is pi: break value w = tan(pi f / fs) / tan(pi / 2M).
TEST(ZpPhaserAudioEffectPlugin, NotchWhereTheCascadePhaseIsPi)
{
    for (int32_t stages : {2, 6})
    {
        const int32_t rate = 44100;
        const double notch = 1000.0;
        const double w = std::tan(kPi * notch / rate) / std::tan(kPi / (2.0 * stages));
        const double breakHertz = w * rate / 2.0;
        ASSERT_NEAR(std::arg(-Cascade(notch, breakHertz, rate, stages)), 0.0, 1e-9);
        auto plugin = Frozen(rate, breakHertz, stages, 0.5);
        EXPECT_LT(std::abs(Measure(*plugin, notch, rate)), 1e-4) << stages;
        const double other = 3000.0;
        EXPECT_NEAR(std::abs(Measure(*plugin, other, rate)),
                    std::abs(0.5 + 0.5 * Cascade(other, breakHertz, rate, stages)), 1e-4) << stages;
    }
}

// Raising Mode starts the new stages from zero and keeps the old ones.
TEST(ZpPhaserAudioEffectPlugin, ModeChangeKeepsStageStates)
{
    auto plugin = MakePlugin();
    std::vector<float> left = Sine(300.0, 44100, 2000), right = left;
    RunBlocks(*plugin, left, right, 500);
    Effect& effect = Product(*plugin);
    double before[6];
    for (int32_t s = 0; s < 6; s++)
    {
        before[s] = effect.GetStageState(0, s);
        EXPECT_NE(before[s], 0.0) << s;
    }
    SetRecord(*plugin, Effect::kMode, 10);
    for (int32_t s = 0; s < 6; s++)
        EXPECT_EQ(effect.GetStageState(0, s), before[s]) << s;
    for (int32_t s = 6; s < 10; s++)
        EXPECT_EQ(effect.GetStageState(0, s), 0.0) << s;
}

// Full feedback would put the loop's pole on DC: its gain stays at 0.99 and a DC input stays bounded.
TEST(ZpPhaserAudioEffectPlugin, FeedbackLoopStaysBelowUnitGain)
{
    auto plugin = MakePlugin();
    SetRecord(*plugin, Effect::kFeedback, 1.0);
    SetRecord(*plugin, Effect::kDepth, 1.0);
    EXPECT_EQ(Product(*plugin).GetFeedbackGain(), 0.99);
    std::vector<float> left(44100 * 3, 0.5f), right = left;
    RunBlocks(*plugin, left, right, 1024);
    for (size_t i = 0; i < left.size(); i++)
        ASSERT_LT(std::abs(left[i]), 0.5f / 0.01f + 1.0f) << i;
    EXPECT_NEAR(left.back(), 50.0, 0.5);
}

// The channel offsets add phasediff + 1; synchronisation disables the Rate control.
TEST(ZpPhaserAudioEffectPlugin, ChannelOffsetsAndSync)
{
    auto plugin = MakePlugin();
    Effect& effect = Product(*plugin);
    EXPECT_EQ(effect.GetOffset(1), 1.5);
    EXPECT_EQ(effect.GetOffset(2), 3.0);
    SetRecord(*plugin, Effect::kPhaseDifference, -1.0);
    EXPECT_EQ(effect.GetOffset(3), 0.0);
    EXPECT_NE(effect.GetRecord(Effect::kRate).mMoreFlags & 0x04, 0);
    effect.GetSync().SetEnabled(true);
    effect.Update();
    EXPECT_EQ(effect.GetRecord(Effect::kRate).mMoreFlags & 0x04, 0);
}

TEST(ZpPhaserAudioEffectPlugin, StateRoundTripAndOlderForms)
{
    auto plugin = MakePlugin();
    SetRecord(*plugin, Effect::kMode, 9);
    SetRecord(*plugin, Effect::kFeedback, 0.3);
    Product(*plugin).GetGenerator().value = 1.5;
    Product(*plugin).GetGenerator().Update();
    const std::vector<uint8_t> first = SaveState(*plugin);
    EXPECT_NE(StateContent(first).find("<shape"), std::string::npos);
    auto fresh = MakePlugin();
    LoadState(*fresh, first);
    EXPECT_EQ(SaveState(*fresh), first);

    struct Case
    {
        const char* attributes;
        double shape;
        int32_t mode;
        int length;
    } cases[] = {
        {"shape=\"2\" parameterdelays=\"3\"", 2.0, 3, 9},
        {"shape=\"30\" parameterdelays=\"40\" parametersynclength=\"1\"", 15.0, 10, 5},
        {"parameterdelays=\"-4\"", 5.0, 1, 9},
    };
    for (const Case& k : cases)
    {
        auto older = MakePlugin();
        LoadXml(*older, std::string("<settings ") + k.attributes + "/>");
        Effect& effect = Product(*older);
        EXPECT_EQ(effect.GetGenerator().value, k.shape) << k.attributes;
        EXPECT_EQ(effect.GetRecord(Effect::kMode).mInteger.mValue, k.mode) << k.attributes;
        EXPECT_EQ(effect.GetSync().GetLength(), k.length) << k.attributes;
    }
}

TEST(ZpPhaserAudioEffectPlugin, FiniteEverywhereWithoutAllocation)
{
    ExpectFiniteWithoutAllocation(
        {8000, 22050, 32000, 44100, 96000, 384000},
        [](int32_t rate) {
            auto plugin = MakePlugin(rate);
            SetRecord(*plugin, Effect::kMode, 10);
            SetRecord(*plugin, Effect::kFeedback, 1.0);
            SetRecord(*plugin, Effect::kMaxFrequency, 4.0);
            return plugin;
        },
        [](auto& plugin, int32_t block) { plugin.SetParameter(0, block / 4096.0); });
}

// With Dry/wet at 0 the output is the input to the bit while the host moves every other
// parameter from block to block (each move restarts the join smoother), in place and out of place.
TEST(ZpPhaserAudioEffectPlugin, DryOutputIsTheInputWhileParametersMove)
{
    for (bool inPlace : {true, false})
    {
        auto plugin = MakePlugin(44100);
        SetRecord(*plugin, Effect::kDepth, 0.0);
        std::vector<float> rampLeft(512, 0.25f), rampRight(512, -0.25f);
        RunBlocks(*plugin, rampLeft, rampRight, 512); // Dry/wet's ramp from its default down to 0
        std::vector<float> left = Sine(997.0, 44100, 65536, 0.5), right = Sine(131.0, 44100, 65536, 0.5);
        std::fill(left.begin() + 30000, left.begin() + 31000, 0.0f);
        const std::vector<float> in[2] = {left, right};
        std::vector<float> out[2] = {left, right};
        const int32_t moved[] = {Effect::kMinFrequency, Effect::kMaxFrequency, Effect::kRate, Effect::kFeedback,
                                 Effect::kMode, Effect::kPhaseDifference};
        for (size_t at = 0, k = 0; at < left.size(); at += 512, k++)
        {
            const double x = 0.5 + 0.45 * std::sin(0.7 * static_cast<double>(k));
            plugin->SetParameter(ExposedIndex(Product(*plugin), moved[k % 6]), x);
            float* io[128] = {left.data() + at, right.data() + at};
            float* to[128] = {out[0].data() + at, out[1].data() + at};
            plugin->ProcessAudio(io, inPlace ? io : to, 512);
        }
        const std::vector<float>* got = inPlace ? nullptr : out;
        const std::vector<float>& l = inPlace ? left : got[0];
        const std::vector<float>& r = inPlace ? right : got[1];
        size_t differ = 0;
        for (size_t i = 0; i < l.size(); i++)
            differ += static_cast<size_t>(std::memcmp(&l[i], &in[0][i], sizeof(float)) != 0) +
                      static_cast<size_t>(std::memcmp(&r[i], &in[1][i], sizeof(float)) != 0);
        EXPECT_EQ(differ, 0u) << (inPlace ? "in place" : "out of place");
    }
}

// Two channels run side by side give each channel's own samples to the bit: a stereo instance
// beside two that each have one output left out (the other channel alone), through feedback, ten
// stages, the join smoother after moves and a ramped dry/wet, at block lengths of 1 sample and
// more. Outputs laid over the other channel's inputs run channel by channel: the second channel
// reads what the first wrote.
TEST(ZpPhaserAudioEffectPlugin, ChannelsSideBySideGiveEachChannelsOwnSamples)
{
    auto make = [] {
        auto plugin = MakePlugin(44100);
        SetRecord(*plugin, Effect::kMode, 10);
        SetRecord(*plugin, Effect::kFeedback, 0.9);
        SetRecord(*plugin, Effect::kPhaseDifference, 0.3);
        return plugin;
    };
    auto both = make(), leftOnly = make(), rightOnly = make();
    const std::vector<float> left = Sine(997.0, 44100, 6000, 0.5), right = Sine(131.0, 44100, 6000, 0.7);
    std::vector<float> out[2] = {std::vector<float>(left.size()), std::vector<float>(left.size())};
    std::vector<float> alone[2] = {out[0], out[1]};
    ZpHostTimeInfo time;
    size_t at = 0;
    for (const int32_t n : {1, 256, 37, 512, 1, 2, 700, 256, 1000})
    {
        if (at + static_cast<size_t>(n) > left.size())
            break;
        const double x = 0.2 + 0.6 * static_cast<double>(at) / static_cast<double>(left.size());
        for (auto* plugin : {both.get(), leftOnly.get(), rightOnly.get()})
        {
            SetRecord(*plugin, Effect::kDepth, x);
            SetRecord(*plugin, Effect::kMaxFrequency, 3.0 + x);
        }
        float* in[8] = {const_cast<float*>(left.data() + at), const_cast<float*>(right.data() + at)};
        float* to[8] = {out[0].data() + at, out[1].data() + at};
        float* toLeft[8] = {alone[0].data() + at, nullptr};
        float* toRight[8] = {nullptr, alone[1].data() + at};
        Product(*both).ProcessAudio(&time, in, to, n);
        Product(*leftOnly).ProcessAudio(&time, in, toLeft, n);
        Product(*rightOnly).ProcessAudio(&time, in, toRight, n);
        at += static_cast<size_t>(n);
    }
    for (int c = 0; c < 2; c++)
        for (size_t i = 0; i < at; i++)
            ASSERT_EQ(std::memcmp(&out[c][i], &alone[c][i], sizeof(float)), 0) << "channel " << c << " at " << i;

    // The first channel written over the second's input: the second processes what the first wrote.
    auto crossed = make(), firstAlone = make(), secondAlone = make();
    std::vector<float> shared = right, crossedSecond(512), wrote(512), second(512);
    float* crossedIn[8] = {const_cast<float*>(left.data()), shared.data()};
    float* crossedOut[8] = {shared.data(), crossedSecond.data()};
    Product(*crossed).ProcessAudio(&time, crossedIn, crossedOut, 512);
    float* in0[8] = {const_cast<float*>(left.data()), const_cast<float*>(right.data())};
    float* out0[8] = {wrote.data(), nullptr};
    Product(*firstAlone).ProcessAudio(&time, in0, out0, 512);
    float* in1[8] = {const_cast<float*>(left.data()), wrote.data()};
    float* out1[8] = {nullptr, second.data()};
    Product(*secondAlone).ProcessAudio(&time, in1, out1, 512);
    EXPECT_EQ(std::memcmp(shared.data(), wrote.data(), 512 * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(crossedSecond.data(), second.data(), 512 * sizeof(float)), 0);
}
