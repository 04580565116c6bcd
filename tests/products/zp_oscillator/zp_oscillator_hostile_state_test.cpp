// A state whose modulators and multi-parameters list tens of thousands of targets: loading keeps
// the first ZpLFO::kMaxTargets and ZpMultiParameter::kMaxLinks of them, and the plug-in then
// renders faster than real time with everything running. States whose targets and links all name shape parameters
// make the audio thread render shape tables: it allocates nothing for them and ends with the
// tables of the last values (bench/modulation_state_bench.cpp holds their cost).
#include "tests/products/zp_oscillator/zp_oscillator_fixture.h"

#include "io/zp_xml_item.h"
#include "plugin/framework/zp_audio_thread.h"
#include "plugin/framework/zp_multi_parameter.h"
#include "plugin/framework/zp_settings_document.h"
#include "tests/support/zp_modulation_targets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace zp_test;

TEST(ZpOscillatorHostileState, TargetAndLinkListsAreCappedOnLoad)
{
    auto plugin = MakeOscillator();
    // Cents and Pitch, each named by half of the entries.
    const ZpString cents = plugin->GetParameterID(Oscillator::kCents), pitch = plugin->GetParameterID(Oscillator::kPitch);
    ASSERT_FALSE(cents.IsEmpty());
    ZpSettingsDocument document;
    plugin->Store(document, true);
    ZpXmlItem& root = document.GetRoot();
    constexpr int32_t kEntries = 20000;
    for (int32_t m = 0; m < 2; m++)
    {
        ZpXmlItem* lfos = root.FindSubItem("LFOs");
        ASSERT_NE(lfos, nullptr);
        ZpXmlItem* lfo = lfos->FindSubItem(ZpString("LFO") + ZpString::FromInteger(m));
        ASSERT_NE(lfo, nullptr);
        lfo->SetAttribute("Enabled", "1");
        lfo->SetAttribute("Frequency", "1");
        lfo->SetAttribute("HiSpeed", "1");
        while (ZpXmlItem* old = lfo->FindSubItem("Parameter"))
            old->Remove();
        for (int32_t i = 0; i < kEntries; i++)
            lfo->AddSubItem("Parameter")->SetAttribute("ParameterName", i % 2 == 0 ? cents : pitch);
    }
    ZpXmlItem* multis = root.FindSubItem("MultiParameters");
    ASSERT_NE(multis, nullptr);
    ZpXmlItem* multi = multis->FindSubItem("MultiParameter0");
    ASSERT_NE(multi, nullptr);
    multi->SetAttribute("Enabled", "1");
    while (ZpXmlItem* old = multi->FindSubItem("Parameter"))
        old->Remove();
    for (int32_t i = 0; i < kEntries; i++)
        multi->AddSubItem("Parameter")->SetAttribute("ParameterName", i % 2 == 0 ? cents : pitch);
    ZpSettingsDocument reread;
    const std::vector<uint8_t> bytes = document.Save();
    ASSERT_TRUE(reread.Load(bytes.data(), bytes.size()));
    plugin->Store(reread, false);

    for (int32_t m = 0; m < 2; m++)
    {
        ZpLFO& lfo = plugin->GetModulator(m);
        EXPECT_TRUE(lfo.IsRunning());
        ASSERT_EQ(lfo.GetTargetCount(), ZpLFO::kMaxTargets);
        EXPECT_EQ(lfo.GetTarget(0).mIndex, Oscillator::kCents);
        EXPECT_EQ(lfo.GetTarget(ZpLFO::kMaxTargets - 1).mIndex, Oscillator::kPitch);
    }
    ZpMultiParameter& m0 = plugin->GetMultiParameter(0);
    EXPECT_EQ(m0.GetLinkCount(), ZpMultiParameter::kMaxLinks);
    // Neither learning nor recording goes past the cap.
    plugin->GetModulator(0).StartLearning(false);
    plugin->GetModulator(0).LearnParameter(Oscillator::kWidth, 0.3);
    plugin->GetModulator(0).EndLearning();
    EXPECT_EQ(plugin->GetModulator(0).GetTargetCount(), ZpLFO::kMaxTargets);
    EXPECT_EQ(plugin->GetModulator(0).AddTarget(3, Oscillator::kWidth), 3);
    EXPECT_EQ(plugin->GetModulator(0).GetTargetCount(), ZpLFO::kMaxTargets);

    // A second of audio in host blocks of 512, the multi-parameter moved by the host in each:
    // under a second even in this instrumented build (it took minutes before the caps).
    std::vector<float> left(512, 0.0f), right(512, 0.0f);
    const auto start = std::chrono::steady_clock::now();
    for (int32_t b = 0; b < 44100 / 512; b++)
    {
        m0.mValue.mReal.mValue = (b % 10) / 10.0;
        m0.Apply(false);
        RunBlocks(*plugin, left, right, 512);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 1.0);
}

namespace {

// Every operation of a table at its costliest (harmonics read between the points, skews, a phase
// transform and a transfer curve, the widest smoothing), or none: the plain mix of two shapes.
void SetShapeOperations(ZpSignalGenerator& g, bool costly)
{
    g.value = 7.5;
    g.EnvelopeDepth = 0.5;
    g.StepDepth = 0.5;
    g.Smoothness = costly ? 1.0 : 0.0;
    if (costly)
        ZpSetCostlyShapeOperations(g);
    g.Update();
}

// The twelve shape parameters (the product's shape and both modulators'), each named by the
// targets of both modulators up to their cap and by the links of a multi-parameter up to its cap.
// Plain tables leave out the smoothness, whose move makes them costly.
std::unique_ptr<ZpModulatorShellPlugin> MakeShapeTargetState(int32_t rate, bool costly)
{
    auto plugin = MakeOscillator(rate);
    std::vector<int32_t> shapes;
    for (int32_t i = 0; i < plugin->GetTotalParameterCount(); i++)
    {
        const ZpString name = plugin->GetParameterNameWithoutSection(i);
        if (name == "Shape" || name == "Shape custom morph" || name == "Shape step sequencer" ||
            (costly && name == "Shape smoothness"))
            shapes.push_back(i);
    }
    EXPECT_EQ(shapes.size(), costly ? 12u : 9u);
    SetShapeOperations(Product(*plugin).GetGenerator(), costly);
    for (int32_t m = 0; m < ZpModulatorShellPlugin::kModulators; m++)
        SetShapeOperations(plugin->GetModulator(m).shape, costly);
    ZpAimModulation(
        *plugin, [&](int32_t i) { return shapes[static_cast<size_t>(i) % shapes.size()]; }, ZpLFO::kMaxTargets,
        ZpMultiParameter::kMaxLinks);
    return plugin;
}

} // namespace

// With every target and link on the shapes' parameters, the modulators and a multi-parameter
// that the host moves inside the blocks (as a VST 3 host's changes arrive) make the plug-in render
// the shapes' tables on the audio thread: the blocks allocate nothing, plain tables and costly
// ones alike, at every block size.
TEST(ZpOscillatorHostileState, ShapeTargetsAllocateNothingOnTheAudioThread)
{
    for (bool costly : {false, true})
    {
        int32_t moves = 0;
        ExpectFiniteWithoutAllocation(
            {44100}, [&](int32_t rate) { return MakeShapeTargetState(rate, costly); },
            [&](ZpAudioEffectPluginToAudioPluginAdapter& plugin, int32_t) {
                ZpMultiParameter& multi = plugin.GetMultiParameter(0);
                const ZpAudioThreadScope audio;
                multi.mValue.mReal.mValue = (moves++ % 10) / 10.0;
                multi.Apply(false);
            });
        EXPECT_GT(moves, 0);
    }
}

// The table the audio thread renders is the one a full render of the same settings gives, and
// the last move's table is in place within ZpAudioPlugin::kShapeRenderSeconds after the moves stop.
TEST(ZpOscillatorHostileState, ShapeTargetsLeaveTheTableOfTheLastValues)
{
    for (bool costly : {false, true})
    {
        auto plugin = MakeShapeTargetState(44100, costly);
        std::vector<float> left(512, 0.1f), right(512, -0.1f);
        for (int32_t b = 0; b < 20; b++)
            RunBlocks(*plugin, left, right, 512);
        // The modulators stand still: their targets keep the last values.
        for (int32_t m = 0; m < ZpModulatorShellPlugin::kModulators; m++)
            plugin->GetModulator(m).Frequency.mReal.mValue = 0.0;
        // One block that may still move them, then as long again as the costly tables' interval.
        std::vector<float> rest(static_cast<size_t>(std::ceil(44100 * ZpAudioPlugin::kShapeRenderSeconds)) + 32, 0.1f);
        std::vector<float> restRight(rest.size(), -0.1f);
        RunBlocks(*plugin, left, right, 512);
        RunBlocks(*plugin, rest, restRight, 32);
        ZpSignalGenerator* generators[3] = {&Product(*plugin).GetGenerator(), &plugin->GetModulator(0).shape,
                                            &plugin->GetModulator(1).shape};
        for (ZpSignalGenerator* g : generators)
        {
            ZpSignalGenerator fresh(*g);
            fresh.Update();
            EXPECT_EQ(std::memcmp(fresh.GetTable(), g->GetTable(), sizeof(float) * (ZpSignalGenerator::kTableSize + 1)),
                      0)
                << costly;
        }
    }
}
