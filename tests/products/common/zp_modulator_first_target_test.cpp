// A modulator's target values read in the units of its first target's parameter: every target's
// Value and MaxValue, after targets are added, removed, copied and loaded, and through the host's
// adapters over the first target's records.
#include "products/common/zp_modulator.h"
#include "products/common/zp_modulator_adapters.h"

#include "core/zp_display_text.h"
#include "core/zp_formatter.h"
#include "io/zp_xml_item.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// Two parameters with units: "Gain" (-24 .. +24 dB) and "Mix" (percent).
class UnitValues : public ZpAudioPlugin::AutomationAdapter
{
public:
    UnitValues() { mParameterCount = 2; }
    double GetValue(int32_t) override { return 0.5; }
    ZpString GetName(int32_t index) override { return ZpString(index == 0 ? "Gain" : "Mix"); }
    ZpString GetValueNameFrom01(int32_t index, double x) override
    {
        if (index == 0)
            return ZpFormat(ZpString("{+0.2} dB"), 48.0 * x - 24.0);
        return ZpFormatPercents(x);
    }
    double ParseValueName(int32_t index, const ZpString& text) override
    {
        double number = 0.0;
        if (!ZpReadLeadingNumber(text, &number))
            return 0.0;
        return index == 0 ? (number + 24.0) / 48.0 : number * 0.01;
    }
};

class UnitPlugin : public ZpAudioPlugin
{
public:
    UnitPlugin()
    {
        AddAutomationAdapter(new UnitValues);
        UpdateParameterMap();
    }
    void Process(float**, float**, int32_t) override {}
};

std::string Text(const ZpEffectParameter& record, double value)
{
    return ZpLFORecordText(record, value).ToUTF8String();
}

} // namespace

TEST(ZpLFOFirstTarget, EveryTargetReadsInTheFirstTargetsUnits)
{
    UnitPlugin plugin;
    ZpLFO lfo(&plugin);
    lfo.ChangeTargetParameter(0, 0);             // Gain
    ASSERT_EQ(lfo.AddTarget(0, 1), 1);          // Mix
    ASSERT_EQ(lfo.AddTarget(1, 1), 2);          // Mix again
    ZpLFOParameter& third = lfo.GetTarget(2);
    EXPECT_EQ(Text(third.Value, 0.75), "+12.00 dB");
    EXPECT_EQ(Text(third.MaxValue, 0.25), "-12.00 dB");
    EXPECT_EQ(Text(third.Range, 0.25), "25.0%") << "the depth stays in percent";
    double v = 0.0;
    ASSERT_TRUE(ZpLFOParseRecordText(third.MaxValue, ZpString("+6 dB"), &v));
    EXPECT_DOUBLE_EQ(v, 0.625);

    // Removing the first target: the former second's settings sit in the first object, and every
    // record now reads in its parameter's units.
    ZpLFOParameter* first = &lfo.GetTarget(0);
    ASSERT_TRUE(lfo.RemoveTarget(0));
    EXPECT_EQ(&lfo.GetTarget(0), first);
    EXPECT_EQ(lfo.GetTarget(0).mIndex, 1);
    EXPECT_EQ(Text(lfo.GetTarget(1).Value, 0.5), "50.0%");
    EXPECT_EQ(Text(lfo.GetTarget(0).MaxValue, 0.4), "40.0%");

    // A copy reads in its own first target's units; so does a loaded modulator.
    lfo.ChangeTargetParameter(0, 0);
    ZpLFO copy(&plugin);
    copy = lfo;
    EXPECT_EQ(Text(copy.GetTarget(1).Value, 0.75), "+12.00 dB");
    ZpXmlItem item("LFO");
    lfo.Store(&item, true);
    ZpLFO loaded(&plugin);
    loaded.Store(&item, false);
    ASSERT_EQ(loaded.GetTargetCount(), 2);
    EXPECT_EQ(Text(loaded.GetTarget(1).MaxValue, 1.0), "+24.00 dB");
}

TEST(ZpLFOFirstTarget, TheHostsAdaptersShowAndReadTheFirstTargetsUnits)
{
    UnitPlugin plugin;
    ZpLFO lfo(&plugin);
    ZpLFO* lfos[1] = {&lfo};
    ZpCreateLFOParameterAdapters(plugin, lfos, 1);
    lfo.ChangeTargetParameter(0, 0);
    // The modulator's adapters follow the product's: Enabled, Value, Maximal value, Depth ...
    const int32_t value = plugin.GetAdapter(1 + 1)->mFirstIndex;
    const int32_t depth = plugin.GetAdapter(1 + 3)->mFirstIndex;
    lfo.GetTarget(0).Value.mReal.mValue = 0.75;
    EXPECT_EQ(plugin.GetParameterValueName(value).ToUTF8String(), "+12.00 dB");
    EXPECT_EQ(plugin.GetParameterValueNameFrom01(value, 0.25).ToUTF8String(), "-12.00 dB");
    EXPECT_DOUBLE_EQ(plugin.ParseParameterValueName(value, ZpString("+6 dB")), 0.625);
    EXPECT_EQ(lfo.GetTarget(0).Value.mReal.mValue, 0.75) << "parsing leaves the record";
    EXPECT_DOUBLE_EQ(plugin.ParseParameterValueName(depth, ZpString("40%")), 0.4);
}

// The host asks for the first target's Value text on its own thread while the editor's thread
// copies other modulators in and loads one, which swap the target list and the first target's
// contents: the first target's parameter is read as the change puts it in place (under
// ThreadSanitizer an unlocked read races with the swap). Every text is one of the two units, or
// none while a loaded list's keys are not yet resolved.
TEST(ZpLFOFirstTarget, HostTextsBesideCopiesAndLoads)
{
    UnitPlugin plugin;
    ZpLFO lfo(&plugin);
    ZpLFO* lfos[1] = {&lfo};
    ZpCreateLFOParameterAdapters(plugin, lfos, 1);
    const int32_t value = plugin.GetAdapter(1 + 1)->mFirstIndex;
    ZpLFO gain(&plugin), mix(&plugin);
    gain.ChangeTargetParameter(0, 0);
    gain.AddTarget(0, 1);
    mix.ChangeTargetParameter(0, 1);
    mix.AddTarget(0, 0);
    mix.AddTarget(1, 1);
    ZpXmlItem item("LFO");
    mix.Store(&item, true);

    std::atomic<bool> stop{false};
    std::thread host([&]() {
        for (int32_t i = 0; !stop.load() || i < 100; i++)
        {
            const std::string text = plugin.GetParameterValueNameFrom01(value, 0.75).ToUTF8String();
            EXPECT_TRUE(text == "+12.00 dB" || text == "75.0%" || text.empty()) << text;
            const double parsed = plugin.ParseParameterValueName(value, ZpString("+6 dB"));
            EXPECT_TRUE(parsed == 0.625 || parsed == 0.06 || parsed == 0.0) << parsed;
        }
    });
    for (int32_t i = 0; i < 200; i++)
    {
        lfo = gain;
        if (i % 2 == 0)
            lfo = mix;
        else
        {
            lfo.Store(&item, false);
            lfo.ResolveTargets();
        }
    }
    stop = true;
    host.join();
    EXPECT_EQ(lfo.GetTarget(0).mIndex, 1);
}
