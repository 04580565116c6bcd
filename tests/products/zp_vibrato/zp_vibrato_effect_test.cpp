#include "products/zp_vibrato/zp_vibrato_effect.h"

#include "plugin/framework/zp_audio_thread.h"
#include "plugin/framework/zp_plugin_module.h"
#include "products/common/zp_flanger_family_harness.h"
#include "products/common/zp_interface_host.h"
#include "products/common/zp_product_factory.h"
#include "support/zp_processing_lock_probes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zp_test;
using Effect = ZpVibratoAudioEffectPlugin;

std::unique_ptr<ZpAudioEffectPluginToAudioPluginAdapter> MakePlugin(int32_t rate = 44100)
{
    return MakeProductPlugin("ZpVibrato", &ZpVibratoAudioEffectPluginInterface, rate);
}

std::unique_ptr<ZpFlangerFamilyPlugin> MakeShell(int32_t rate = 44100)
{
    return MakeFamilyPlugin("ZpVibrato", &ZpVibratoAudioEffectPluginInterface, rate);
}

Effect& Product(ZpAudioEffectPluginToAudioPluginAdapter& plugin)
{
    return *static_cast<Effect*>(plugin.GetProduct());
}

} // namespace

TEST(ZpVibratoAudioEffectPlugin, ParametersKeysRangesAndTexts)
{
    auto plugin = MakePlugin();
    Effect& effect = Product(*plugin);
    struct Row
    {
        int32_t record;
        const char* key;
        const char* name;
        double minimum, maximum, fallback;
        bool updates;
    } rows[] = {
        {Effect::kDepth, "depth", "Depth", 0, 1, 0.4, true},
        {Effect::kRate, "rate", "Rate", -2, std::log10(20.0), std::log10(4.0), true},
        {Effect::kPhaseDifference, "phasediff", "Phase difference", -1, 1, 0, true},
        {Effect::kTremolo, "tremolodepth", "Tremolo", 0, 1, 0, false},
        {Effect::kTremoloPhase, "TremoloPhase", "Tremolo phase", 0, 1, 0, false},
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
    }
    EXPECT_EQ(effect.GetRecord(Effect::kTremoloInvert).mKey.ToUTF8String(), "tremoloinvert");
    EXPECT_EQ(effect.GetRecord(Effect::kTremoloInvert).mFlags & kZpParameterCallsUpdate, 0);
    EXPECT_EQ(effect.GetRecord(Effect::kRealistic).mKey.ToUTF8String(), "ClassicMode");
    EXPECT_EQ(effect.GetRecord(Effect::kRealistic).mName.ToUTF8String(), "Simulate realistic shapes");
    EXPECT_EQ(plugin->GetParameterName(Effect::kTremolo).ToUTF8String(), "Tremolo");
    EXPECT_EQ(plugin->GetParameterValueName(Effect::kDepth).ToUTF8String(),
              ZpAudioEffectPlugin::PercentText(effect.GetRecord(Effect::kDepth), 0.4, nullptr).ToUTF8String());
}

// At 44100 Hz: M = 200, lines of 439 samples, the default depth 80 samples; the latency is the
// depth, 18 more with the sinc read, and a state that flips the read reports it.
TEST(ZpVibratoAudioEffectPlugin, LatencyTailAndTheSincSetting)
{
    auto plugin = MakeShell(44100);
    EXPECT_EQ(plugin->GetReportedLatency(), 80);
    EXPECT_EQ(plugin->GetTailSize(), 439);
    plugin->SetSinc(true);
    EXPECT_EQ(plugin->GetReportedLatency(), 98);
    const std::vector<uint8_t> sinc = SaveState(*plugin);
    EXPECT_NE(StateContent(sinc).find("Sinc=\"1\""), std::string::npos);
    auto fresh = MakeShell(44100);
    LoadState(*fresh, sinc);
    EXPECT_TRUE(fresh->GetSinc());
    EXPECT_EQ(fresh->GetReportedLatency(), 98);
    EXPECT_EQ(SaveState(*fresh), sinc);
    auto at48 = MakeShell(48000);
    EXPECT_EQ(at48->GetTailSize(), 2 * 217 + 39);
}

TEST(ZpVibratoAudioEffectPlugin, StateRoundTripAndOlderForms)
{
    auto plugin = MakePlugin();
    SetRecord(*plugin, Effect::kTremolo, 0.5);
    SetRecord(*plugin, Effect::kRealistic, 1.0);
    Product(*plugin).GetGenerator().value = 7.25;
    Product(*plugin).GetGenerator().Update();
    const std::vector<uint8_t> first = SaveState(*plugin);
    EXPECT_NE(StateContent(first).find("<shape"), std::string::npos);
    auto fresh = MakePlugin();
    LoadState(*fresh, first);
    EXPECT_EQ(SaveState(*fresh), first);
    EXPECT_EQ(Product(*fresh).GetGenerator().value, 7.25);

    auto older = MakePlugin();
    Product(*older).GetGenerator().EnvelopeDepth = 0.5;
    LoadXml(*older, "<settings shape=\"0.5\"/>");
    EXPECT_EQ(Product(*older).GetGenerator().value, 0.5);
    EXPECT_EQ(Product(*older).GetGenerator().EnvelopeDepth, 0.0);
}

// "Simulate realistic shapes" drives the delay with the integral of the drawn shape, so the pitch
// follows the shape: for the default sine E = -cos, D(n) = 20 + (1 + cos(2 pi 4 n / fs)) 80 and the
// output is sin(w0 (n - D(n))), its frequency deviation f0 x 80 x 2 pi 4 / fs x sin(...).
TEST(ZpVibratoAudioEffectPlugin, RealisticShapesFollowTheIntegral)
{
    const int32_t rate = 44100;
    auto plugin = MakePlugin(rate);
    SetRecord(*plugin, Effect::kRealistic, 1.0);
    Effect& effect = Product(*plugin);
    ASSERT_TRUE(effect.GetActiveGenerator().IsIntegrated());
    ASSERT_FALSE(effect.GetGenerator().IsIntegrated());
    const double w0 = 2.0 * kPi * 441.0 / rate;
    std::vector<float> left(20000), right;
    for (size_t n = 0; n < left.size(); n++)
        left[n] = static_cast<float>(std::sin(w0 * static_cast<double>(n)));
    right = left;
    RunBlocks(*plugin, left, right, 256);
    double worst = 0.0;
    for (int32_t n = 1000; n < 20000; n++)
    {
        const double e = -std::cos(2.0 * kPi * std::fmod(n * 4.0 / rate, 1.0));
        const double d = 20.0 + (1.0 - e) * 80.0;
        worst = std::fmax(worst, std::abs(left[static_cast<size_t>(n)] - std::sin(w0 * (n - d))));
    }
    EXPECT_LT(worst, 2e-3);

    // Off again, the drawn shape itself: E = sin.
    SetRecord(*plugin, Effect::kRealistic, 0.0);
    EXPECT_FALSE(effect.GetActiveGenerator().IsIntegrated());
}

// The editor changes the shape on the GUI thread while a host's thread sets the depth (whose
// Update takes the shape for the realistic integral): the take reads the shape under its lock or
// waits for the next Update, and after the last change the integral is of the last shape (under
// ThreadSanitizer an unlocked take races with the render).
TEST(ZpVibratoAudioEffectPlugin, RealisticIntegralWhileTheEditorChangesTheShape)
{
    auto plugin = MakePlugin();
    SetRecord(*plugin, Effect::kRealistic, 1.0);
    Effect& effect = Product(*plugin);
    ZpSignalGenerator& shape = effect.GetGenerator();
    std::atomic<bool> stop{false};
    std::atomic<int32_t> sets{0};
    std::thread host([&]() {
        for (int32_t i = 0; !stop.load(); ++i)
        {
            SetRecord(*plugin, Effect::kDepth, 0.2 + 0.1 * (i % 5));
            sets++;
        }
    });
    for (int32_t i = 0; i < 60 || sets.load() < 20; ++i)
    {
        shape.value = i % 2 == 0 ? 7.0 : 2.5;
        shape.EnvelopeDepth = i % 3 == 0 ? 0.5 : 0.0;
        shape.Update();
        effect.ShapeChanged();
    }
    stop = true;
    host.join();
    SetRecord(*plugin, Effect::kDepth, 0.4);
    ZpSignalGenerator expected(shape);
    expected.Integrate(true);
    ASSERT_TRUE(effect.GetActiveGenerator().IsIntegrated());
    for (int32_t k = 0; k <= ZpSignalGenerator::kTableSize; k += 61)
        ASSERT_EQ(effect.GetActiveGenerator().GetTable()[k], expected.GetTable()[k]) << k;
}

// With realistic shapes on, the host moves the shape inside the blocks (the plug-in renders it on
// the audio thread) and the depth, whose Update there makes the integral of the new shape: the
// blocks allocate nothing, and the integral is that of the last shape.
TEST(ZpVibratoAudioEffectPlugin, RealisticIntegralAllocatesNothingOnTheAudioThread)
{
    auto plugin = MakePlugin();
    SetRecord(*plugin, Effect::kRealistic, 1.0);
    const int32_t shape = plugin->FindParameterIndex(ZpString("Shape"));
    ASSERT_GE(shape, 0);
    std::vector<float> left(4096, 0.5f), right(4096, -0.5f);
    RunBlocks(*plugin, left, right, 4096);
    {
        ZpCountingHooks hooks;
        for (int32_t i = 0; i < 40; i++)
        {
            {
                const ZpAudioThreadScope audio;
                plugin->SetParameter(shape, (i % 10) / 10.0);
                SetRecord(*plugin, Effect::kDepth, 0.2 + 0.1 * (i % 5));
            }
            RunBlocks(*plugin, left, right, 256);
        }
        EXPECT_EQ(hooks.GetAllocations(), 0);
    }
    for (float v : left)
        ASSERT_TRUE(std::isfinite(v));
    Effect& effect = Product(*plugin);
    SetRecord(*plugin, Effect::kDepth, 0.4);
    ZpSignalGenerator expected(effect.GetGenerator());
    expected.Integrate(true);
    ASSERT_TRUE(effect.GetActiveGenerator().IsIntegrated());
    for (int32_t k = 0; k <= ZpSignalGenerator::kTableSize; k += 61)
        ASSERT_EQ(effect.GetActiveGenerator().GetTable()[k], expected.GetTable()[k]) << k;
}

// With realistic shapes on, the host automates the shape and nothing else: within a block the
// vibrato plays the integral of the new shape, sample for sample as an instance that had that
// shape from the start, and the blocks allocate nothing. VST 3 points arrive inside the block (the
// audio thread renders the shape), VST 2's setParameter comes between blocks on the thread that
// processes them (allocating nothing there either) and the plug-in ramps the shape over the next
// block. The smoothness makes costly renders, which the plug-in spaces by kShapeRenderSeconds:
// the ramp's last one comes that late.
TEST(ZpVibratoAudioEffectPlugin, RealisticShapesFollowTheHostsShapeAutomation)
{
    constexpr int32_t kRate = 44100, kBlock = 256, kBefore = 20, kAfter = 30;
    struct Row
    {
        const char* parameter;
        double value; // exact in a float, as VST 2 passes it
        bool costly;
    } rows[] = {{"Shape", 0.25, false}, {"Shape smoothness", 0.625, true}, {"Shape step sequencer", 0.75, false}};
    const std::vector<float> input = Sine(441.0, kRate, static_cast<size_t>((kBefore + kAfter) * kBlock), 0.5);
    for (ZpInterface kind : {ZpInterface::kVst2, ZpInterface::kVst3})
        for (const Row& row : rows)
        {
            const std::string label = std::string(InterfaceName(kind)) + ", " + row.parameter;
            // A fresh instance with realistic shapes on; given the row's shape first (fromStart).
            auto make = [&](bool fromStart) {
                ZpAudioPlugin* made = ZpCreateProductPlugin<ZpFlangerFamilyPlugin>(
                    "ZpVibrato", &ZpVibratoAudioEffectPluginInterface, 440, 100);
                auto host = std::make_unique<ZpInterfaceHost>(made, kind, kRate, kBlock);
                auto& plugin = static_cast<ZpAudioEffectPluginToAudioPluginAdapter&>(host->Plugin());
                if (fromStart)
                    plugin.SetParameter(plugin.FindParameterIndex(ZpString(row.parameter)), row.value);
                SetRecord(plugin, Effect::kRealistic, 1.0);
                return host;
            };
            auto automated = make(false), given = make(true);
            const int32_t index = automated->Plugin().FindParameterIndex(ZpString(row.parameter));
            ASSERT_GE(index, 0) << label;
            std::vector<float> in = input, out[2][2];
            for (auto& pair : out)
                for (auto& channel : pair)
                    channel.assign(input.size(), 0.0f);
            int64_t allocations = 0;
            for (int32_t b = 0; b < kBefore + kAfter; b++)
            {
                const size_t at = static_cast<size_t>(b * kBlock);
                // VST 2's setParameter runs on the audio thread too: it allocates nothing either
                // (the test host's list of VST 3 points is not counted).
                ZpCountingHooks hooks;
                if (b == kBefore)
                    automated->AutomateParameter(index, row.value);
                if (kind == ZpInterface::kVst3)
                    hooks.Reset();
                automated->Process(&in[at], &in[at], &out[0][0][at], &out[0][1][at], kBlock);
                given->Process(&in[at], &in[at], &out[1][0][at], &out[1][1][at], kBlock);
                allocations += hooks.GetAllocations();
            }
            EXPECT_EQ(allocations, 0) << label;
            // The outputs differ before the automation and agree from the end of its block on.
            const size_t change = static_cast<size_t>(kBefore * kBlock);
            size_t differing = 0;
            for (size_t i = change - kBlock; i < change; i++)
                differing += out[0][0][i] != out[1][0][i] ? 1 : 0;
            EXPECT_GT(differing, 0u) << label;
            size_t last = 0;
            for (size_t i = change; i < input.size(); i++)
                for (int32_t c = 0; c < 2; c++)
                    if (out[0][c][i] != out[1][c][i])
                        last = i + 1;
            const bool spaced = row.costly && kind == ZpInterface::kVst2;
            const size_t spacing = static_cast<size_t>(std::ceil(kRate * ZpAudioPlugin::kShapeRenderSeconds));
            const size_t bound = change + kBlock + (spaced ? spacing : 0);
            EXPECT_LE(last, bound) << label << ": the output differs up to sample " << last
                                   << ", the automation came at " << change;
        }
}

// A block finds the shape changed while another thread renders it (holds its lock): the integral
// stays as it was, the change stays marked, and the next block makes the integral of the new shape.
TEST(ZpVibratoAudioEffectPlugin, RealisticIntegralWaitsForARenderWithoutLosingTheChange)
{
    auto plugin = MakePlugin();
    SetRecord(*plugin, Effect::kRealistic, 1.0);
    Effect& effect = Product(*plugin);
    ZpSignalGenerator& shape = effect.GetGenerator();
    std::vector<float> left(256, 0.5f), right(256, -0.5f);
    RunBlocks(*plugin, left, right, 256);
    const std::vector<float> before(effect.GetActiveGenerator().GetTable(),
                                    effect.GetActiveGenerator().GetTable() + ZpSignalGenerator::kTableSize + 1);
    shape.value = 3.0;
    shape.Update();
    effect.ParameterChanged(-1);
    std::atomic<bool> held{false}, release{false};
    std::thread render([&] {
        ZpLockGuard guard(shape.GetLock());
        held = true;
        while (!release.load())
            std::this_thread::yield();
    });
    while (!held.load())
        std::this_thread::yield();
    RunBlocks(*plugin, left, right, 256);
    for (int32_t k = 0; k <= ZpSignalGenerator::kTableSize; k += 61)
        ASSERT_EQ(effect.GetActiveGenerator().GetTable()[k], before[static_cast<size_t>(k)]) << k;
    release = true;
    render.join();
    RunBlocks(*plugin, left, right, 256);
    ZpSignalGenerator expected(shape);
    expected.Integrate(true);
    for (int32_t k = 0; k <= ZpSignalGenerator::kTableSize; k += 61)
        ASSERT_EQ(effect.GetActiveGenerator().GetTable()[k], expected.GetTable()[k]) << k;
}

// A host's thread that moves the shape renders it without the processing lock: while the render
// waits (here for the generator's lock, as it would take its time), blocks can run.
TEST(ZpVibratoAudioEffectPlugin, AShapeMoveOffTheAudioThreadRendersWithoutTheProcessingLock)
{
    auto plugin = MakePlugin();
    ZpSignalGenerator& shape = Product(*plugin).GetGenerator();
    const int32_t parameter = plugin->FindParameterIndex(ZpString("Shape"));
    ASSERT_GE(parameter, 0);
    ZpExpectTheShapeRendersWithoutTheProcessingLock(*plugin, shape, parameter);
}

// Tremolo depth and phase move without Update, ramped over the block.
TEST(ZpVibratoAudioEffectPlugin, TremoloRampsWithinTheBlock)
{
    auto plugin = MakePlugin();
    Effect& effect = Product(*plugin);
    effect.GetGenerator().StepItemCount = 1;
    effect.GetGenerator().Step[0] = -1.0f; // E = -1: the tremolo gain is 1 - td
    effect.GetGenerator().StepDepth = 1.0;
    effect.GetGenerator().Update();
    effect.Update();
    std::vector<float> left(2048, 1.0f), right(2048, 1.0f);
    RunBlocks(*plugin, left, right, 1024);
    SetRecord(*plugin, Effect::kTremolo, 1.0);
    std::fill(left.begin(), left.end(), 1.0f);
    RunBlocks(*plugin, left, right, 1024);
    // Gain 1 - td with td from 0 to 1 over the first block, then 0.
    for (int32_t i : {0, 256, 512, 1000})
        EXPECT_NEAR(left[static_cast<size_t>(i)], 1.0 - i / 1024.0, 1e-4) << i;
    EXPECT_NEAR(left[1500], 0.0, 1e-6);
}

TEST(ZpVibratoAudioEffectPlugin, FiniteEverywhereWithoutAllocation)
{
    for (int32_t rate : {8000, 22050, 44100, 48000, 96000, 384000})
        for (bool sinc : {false, true})
            ExpectFiniteAndTheSameInPlace(
                [&]() {
                    auto plugin = MakeShell(rate);
                    plugin->SetSinc(sinc);
                    SetRecord(*plugin, Effect::kDepth, 1.0);
                    SetRecord(*plugin, Effect::kRate, std::log10(20.0));
                    SetRecord(*plugin, Effect::kTremolo, 1.0);
                    SetRecord(*plugin, Effect::kRealistic, 1.0);
                    SetRecord(*plugin, Effect::kPhaseDifference, -0.3);
                    return plugin;
                },
                0.9f, [](ZpFlangerFamilyPlugin& p, int32_t block) { SetRecord(p, Effect::kTremoloPhase, block / 4096.0); },
                std::to_string(rate) + (sinc ? " sinc" : " cubic"));
}

TEST(ZpVibratoAudioEffectPlugin, ProductConstants)
{
    const ZpPluginProductInfo* info = ZpFindPluginProductInfo("ZpVibrato");
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->mVst2Id, "ZAe8");
    EXPECT_STREQ(info->mSubCategories, "Fx|Modulation");
    auto shell = MakeShell();
    EXPECT_EQ(shell->mProductName.ToUTF8String(), "ZpVibrato");
    EXPECT_EQ(shell->mVendorName.ToUTF8String(), "Zephane");
    EXPECT_EQ(shell->mEditorWidth, 440);
    EXPECT_EQ(shell->mEditorHeight, 100);
}
