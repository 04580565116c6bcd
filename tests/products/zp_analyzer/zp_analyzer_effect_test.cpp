// The analyzer product in the stereo shell without multi-parameters: its parameters, the audio
// passing bit for bit, the analyzer settings the parameters drive, the state and what the shell
// leaves out of it.
#include "plugin/framework/zp_multi_parameter.h"
#include "products/common/zp_reduced_shell.h"
#include "products/zp_analyzer/zp_analyzer_effect.h"
#include "support/zp_counting_hooks.h"
#include "support/zp_product_harness.h"
#include "support/zp_processing_lock_probes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace zp_test;

namespace {

std::unique_ptr<ZpReducedShellPlugin> MakeAnalyzer(int32_t rate = 48000)
{
    auto plugin = std::make_unique<ZpReducedShellPlugin>("ZpAnalyzer", &ZpAnalyzerAudioEffectPluginInterface);
    plugin->Initialize("Zephane", 700, 560);
    plugin->SetSampleRate(rate);
    plugin->InitProcessing();
    return plugin;
}

ZpAnalyzerAudioEffectPlugin& Product(ZpAudioEffectPluginToAudioPluginAdapter& plugin)
{
    return *static_cast<ZpAnalyzerAudioEffectPlugin*>(plugin.GetProduct());
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

} // namespace

TEST(ZpAnalyzerAudioEffectPlugin, ParametersTheirTextsAndTypedValues)
{
    auto plugin = MakeAnalyzer();
    ZpAnalyzerAudioEffectPlugin& product = Product(*plugin);
    const ZpEffectParameter& section = product.GetRecord(ZpAnalyzerAudioEffectPlugin::kBasicSettings);
    EXPECT_EQ(section.mKind, kZpParameterSection);
    EXPECT_EQ(section.mName.ToUTF8String(), "Basic settings");
    EXPECT_TRUE(section.mKey.IsEmpty());
    // The section carries no switch: the host sees two parameters.
    ASSERT_EQ(plugin->GetParameterCount(), 2);
    struct Case
    {
        const char* name;
        const char* key;
        double minimum, maximum, defaultValue;
        const char* text;
        const char* typed;
        double read;
    };
    const Case cases[] = {{"Average length", "average", 0.0, 5.0, 0.1, "100 ms", "250", 0.25},
                          {"Smoothness", "smooth", 0.0, 0.2, 0.01, "1.0%", "5", 0.05}};
    for (int32_t i = 0; i < 2; i++)
    {
        const Case& c = cases[i];
        const ZpEffectParameter& r = product.GetRecord(i + 1);
        EXPECT_EQ(r.mName.ToUTF8String(), c.name);
        EXPECT_EQ(r.mKey.ToUTF8String(), c.key);
        EXPECT_EQ(r.mReal.mMinimum, c.minimum);
        EXPECT_EQ(r.mReal.mMaximum, c.maximum);
        EXPECT_EQ(r.mReal.mDefault, c.defaultValue);
        EXPECT_EQ(plugin->GetParameterName(i).ToUTF8String(), c.name);
        EXPECT_EQ(plugin->GetParameterValueName(i).ToUTF8String(), c.text);
        const double x = plugin->ParseParameterValueName(i, ZpString(c.typed));
        EXPECT_NEAR(c.minimum + x * (c.maximum - c.minimum), c.read, 1e-12) << c.name;
        // Round trip: the typed value shows as what was typed.
        plugin->SetParameter(i, x);
        EXPECT_NEAR(r.mReal.mValue, c.read, 1e-12) << c.name;
        EXPECT_EQ(plugin->ParseParameterValueName(i, plugin->GetParameterValueName(i)), x) << c.name;
    }
    EXPECT_EQ(plugin->GetParameterValueName(0).ToUTF8String(), "250 ms");
    EXPECT_EQ(plugin->GetParameterValueName(1).ToUTF8String(), "5.0%");
    // Out of range and nonsense: clamped, or left where it was.
    EXPECT_EQ(plugin->ParseParameterValueName(0, ZpString("90000")), 1.0);
    EXPECT_EQ(plugin->ParseParameterValueName(1, ZpString("soft")), plugin->GetParameter(1));
}

TEST(ZpAnalyzerAudioEffectPlugin, TheParametersDriveTheAnalyzer)
{
    auto plugin = MakeAnalyzer(44100);
    ZpAnalyzerAudioEffectPlugin& product = Product(*plugin);
    EXPECT_EQ(product.GetAnalyzer().settings.averageLength, 0.1);
    EXPECT_EQ(product.GetAnalyzer().settings.smoothness, 0.01);
    SetRecord(*plugin, ZpAnalyzerAudioEffectPlugin::kAverageLength, 2.5);
    SetRecord(*plugin, ZpAnalyzerAudioEffectPlugin::kSmoothness, 0.15);
    EXPECT_NEAR(product.GetAnalyzer().settings.averageLength, 2.5, 1e-12);
    EXPECT_NEAR(product.GetAnalyzer().settings.smoothness, 0.15, 1e-12);
    // Before any rate the parameters leave the analyzer alone.
    ZpAnalyzerAudioEffectPlugin fresh;
    fresh.GetRecord(ZpAnalyzerAudioEffectPlugin::kAverageLength).mReal.mValue = 4.0;
    fresh.ApplyAnalyzerParameters(true);
    EXPECT_EQ(fresh.GetAnalyzer().settings.averageLength, 0.1);
}

// Automation inside a block only marks the change (setting the analyzer up allocates); the
// editor's update carries it out, the averaging rebuilt only for Average length.
TEST(ZpAnalyzerAudioEffectPlugin, AutomationOnTheAudioThreadWaitsForTheEditorUpdate)
{
    auto plugin = MakeAnalyzer(48000);
    ZpAnalyzerAudioEffectPlugin& product = Product(*plugin);
    {
        const ZpAudioThreadScope audio;
        ZpCountingHooks hooks;
        SetRecord(*plugin, ZpAnalyzerAudioEffectPlugin::kAverageLength, 3.0);
        SetRecord(*plugin, ZpAnalyzerAudioEffectPlugin::kSmoothness, 0.2);
        EXPECT_EQ(hooks.GetAllocations(), 0);
    }
    EXPECT_TRUE(product.IsAnalyzerUpdatePending());
    EXPECT_EQ(product.GetAnalyzer().settings.averageLength, 0.1);
    product.ProcessUpdate();
    EXPECT_FALSE(product.IsAnalyzerUpdatePending());
    EXPECT_NEAR(product.GetAnalyzer().settings.averageLength, 3.0, 1e-12);
    EXPECT_NEAR(product.GetAnalyzer().settings.smoothness, 0.2, 1e-12);
    // A state stored meanwhile carries the values the parameters give.
    {
        const ZpAudioThreadScope audio;
        SetRecord(*plugin, ZpAnalyzerAudioEffectPlugin::kAverageLength, 0.5);
    }
    auto other = MakeAnalyzer(48000);
    SetRecord(*other, ZpAnalyzerAudioEffectPlugin::kAverageLength, 0.5);
    SetRecord(*other, ZpAnalyzerAudioEffectPlugin::kSmoothness, 0.2);
    EXPECT_EQ(SaveState(*plugin), SaveState(*other));
}

// A host's edit of Average length on its GUI thread runs inside the processing lock, and setting
// the averaging up allocates (a ring of seconds of spectra): the edit only takes the values and
// marks the change, and the editor's update makes the rings before it takes the lock to put them
// in place. Here another thread holds the lock meanwhile, as a block does: the update makes its
// allocations all the same, and waits only to put them in place.
TEST(ZpAnalyzerAudioEffectPlugin, AnEditBuildsTheAveragingOutsideTheProcessingLock)
{
    auto plugin = MakeAnalyzer(48000);
    ZpAnalyzerAudioEffectPlugin& product = Product(*plugin);
    ZpAudioPlugin& base = *plugin;
    base.SetEditorOpen(true);
    {
        ZpCountingHooks hooks;
        SetRecord(*plugin, ZpAnalyzerAudioEffectPlugin::kAverageLength, 4.0);
        EXPECT_EQ(hooks.GetAllocations(), 0);
    }
    EXPECT_NEAR(product.GetAnalyzer().settings.averageLength, 4.0, 1e-12);
    EXPECT_TRUE(product.IsAnalyzerUpdatePending());
    EXPECT_GT(ZpAllocationsWhileBlocksHoldTheLock(base, 1, [&] { base.ProcessUpdate(); }), 0)
        << "the rings were made under the processing lock";
    EXPECT_FALSE(product.IsAnalyzerUpdatePending());
    base.SetEditorOpen(false);
}

// The editor's timer and the host's idle call reach the product through the adapter while the
// editor is open, as the editor's attaching marks it; not while it is closed.
TEST(ZpAnalyzerAudioEffectPlugin, TheEditorsUpdatesReachTheProductWhileTheEditorIsOpen)
{
    auto plugin = MakeAnalyzer(48000);
    ZpAnalyzerAudioEffectPlugin& product = Product(*plugin);
    ZpAudioPlugin& base = *plugin;
    for (const bool open : {false, true})
    {
        {
            const ZpAudioThreadScope audio;
            SetRecord(*plugin, ZpAnalyzerAudioEffectPlugin::kAverageLength, open ? 2.0 : 1.0);
        }
        base.SetEditorOpen(open);
        base.ProcessUpdate();
        EXPECT_EQ(product.IsAnalyzerUpdatePending(), !open) << open;
    }
    base.SetEditorOpen(false);
}

// Every rate and block size, in place and out of place: the output is the input, bit for bit, and
// no block allocates.
TEST(ZpAnalyzerAudioEffectPlugin, PassesTheAudioBitForBit)
{
    for (int32_t rate : {8000, 22050, 44100, 48000, 96000, 192000, 384000})
        for (bool inPlace : {true, false})
        {
            auto plugin = MakeAnalyzer(rate);
            std::vector<float> left = Sine(997.0, rate, 8192, 0.8), right(8192);
            for (size_t i = 0; i < right.size(); i++)
                right[i] = static_cast<float>((static_cast<double>((i * 7919) % 2001) - 1000.0) / 1000.0);
            right[10] = 1e-40f;
            right[11] = -3e38f;
            const std::vector<float> sourceLeft = left, sourceRight = right;
            std::vector<float> out[2] = {std::vector<float>(8192), std::vector<float>(8192)};
            RunBlocks(*plugin, left, right, 4096, inPlace ? nullptr : out);
            ZpCountingHooks hooks;
            for (int32_t block : {1, 2, 31, 256, 1000, 4096})
            {
                left = sourceLeft;
                right = sourceRight;
                RunBlocks(*plugin, left, right, block, inPlace ? nullptr : out);
                ASSERT_TRUE(SameBits(left, sourceLeft) && SameBits(right, sourceRight))
                    << rate << " " << block << " " << inPlace;
            }
            EXPECT_EQ(hooks.GetAllocations(), 0) << rate;
        }
}

TEST(ZpAnalyzerAudioEffectPlugin, StateRoundTripsAndLoadsClamped)
{
    auto first = MakeAnalyzer();
    SetRecord(*first, ZpAnalyzerAudioEffectPlugin::kAverageLength, 1.25);
    SetRecord(*first, ZpAnalyzerAudioEffectPlugin::kSmoothness, 0.05);
    Product(*first).GetAnalyzer().settings.slope = 4.5;
    const std::vector<uint8_t> saved = SaveState(*first);
    const std::string xml = StateContent(saved);
    EXPECT_NE(xml.find("parameteraverage=\"1.25"), std::string::npos) << xml;
    auto second = MakeAnalyzer(44100);
    LoadState(*second, saved);
    EXPECT_EQ(SaveState(*second), saved);
    EXPECT_NEAR(Product(*second).GetAnalyzer().settings.averageLength, 1.25, 1e-12);
    EXPECT_EQ(Product(*second).GetAnalyzer().settings.slope, 4.5);
    // Out of range and non-finite values are clamped or fall back to the default.
    LoadXml(*second, "<settings parameteraverage=\"99\" parametersmooth=\"-3\"/>");
    EXPECT_EQ(Product(*second).GetRecord(ZpAnalyzerAudioEffectPlugin::kAverageLength).mReal.mValue, 5.0);
    EXPECT_EQ(Product(*second).GetRecord(ZpAnalyzerAudioEffectPlugin::kSmoothness).mReal.mValue, 0.0);
    EXPECT_EQ(Product(*second).GetAnalyzer().settings.averageLength, 5.0);
}

// The shell stores no multi-parameter, active-preset or upsampling items and leaves them unread
// in a state written by the full shell.
TEST(ZpReducedShellPlugin, StoresNoMultiParametersActivePresetsOrUpsampling)
{
    // The full shell around the same product writes them all.
    auto full = std::make_unique<ZpZephaneAudioEffectPlugin>("ZpAnalyzer", &ZpAnalyzerAudioEffectPluginInterface);
    full->Initialize("Zephane", 700, 560);
    const std::string fullXml = StateContent(SaveState(*full));
    for (const char* item : {"<MultiParameters", "<ActivePreset", "upsampling=", "hqupsampling="})
        EXPECT_NE(fullXml.find(item), std::string::npos) << item;
    EXPECT_GT(full->GetParameterCount(), 2);

    auto plugin = MakeAnalyzer();
    const std::vector<uint8_t> before = SaveState(*plugin);
    const std::string xml = StateContent(before);
    for (const char* item : {"MultiParameter", "ActivePreset", "upsampling"})
        EXPECT_EQ(xml.find(item), std::string::npos) << item << "\n" << xml;
    EXPECT_NE(xml.find("<Controllers"), std::string::npos);
    EXPECT_NE(xml.find("PresetIndex="), std::string::npos);

    // The full shell's state with a named, switching multi-parameter, active presets and 4x
    // upsampling loads its product settings and nothing of those.
    std::string loaded = StateContent(SaveState(*full));
    const std::string multi = "<MultiParameter0 name=\"Sweep\" mode=\"1\"";
    const size_t at = loaded.find("<MultiParameter0");
    ASSERT_NE(at, std::string::npos);
    loaded.replace(at, std::strlen("<MultiParameter0"), multi);
    const size_t up = loaded.find("upsampling=\"1\"");
    ASSERT_NE(up, std::string::npos);
    loaded.replace(up, std::strlen("upsampling=\"1\""), "upsampling=\"4\"");
    LoadXml(*plugin, loaded);
    EXPECT_EQ(plugin->GetEffectiveUpsampling(), 1);
    EXPECT_EQ(plugin->GetParameterCount(), 2);
    EXPECT_EQ(SaveState(*plugin), before);
    const std::string after = StateContent(SaveState(*plugin));
    EXPECT_EQ(after.find("MultiParameter"), std::string::npos);
    EXPECT_EQ(after.find("upsampling"), std::string::npos);
}

TEST(ZpReducedShellPlugin, NamesStereoChannelsAndMeasuresNothing)
{
    auto plugin = MakeAnalyzer();
    EXPECT_EQ(plugin->GetInputChannelCount(), 2);
    EXPECT_EQ(plugin->GetOutputChannelCount(), 2);
    EXPECT_EQ(plugin->GetOutputChannelsPerGroup(), 2);
    plugin->SetEditorOpen(true);
    int32_t calls = 0;
    plugin->mOnMeters = [&](const ZpAudioEffectPluginToAudioPluginAdapter::MeterLevels&) { calls++; };
    std::vector<float> left = Sine(1000.0, 48000, 4096, 0.5), right = left;
    RunBlocks(*plugin, left, right, 256);
    plugin->ProcessUpdate();
    EXPECT_EQ(calls, 0) << "the adapter's meters are fed";
    plugin->SetEditorOpen(false);
}
