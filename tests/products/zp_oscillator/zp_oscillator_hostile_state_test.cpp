// A state whose modulators and multi-parameters list tens of thousands of targets: loading keeps
// the first ZpLFO::kMaxTargets and ZpMultiParameter::kMaxLinks of them, and the plug-in then
// renders faster than real time with everything running.
#include "tests/products/zp_oscillator/zp_oscillator_fixture.h"

#include "io/zp_xml_item.h"
#include "plugin/framework/zp_multi_parameter.h"
#include "plugin/framework/zp_settings_document.h"

#include <gtest/gtest.h>

#include <chrono>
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
