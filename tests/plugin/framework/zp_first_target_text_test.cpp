// The texts of the targets' Value and MaxValue records: in the units of the first target's
// parameter, whichever target they belong to; typed text read by that parameter; the host's
// floating adapters over the first target's records show and read them that way.
#include "plugin/framework/zp_first_target_text.h"

#include "plugin/framework/zp_maker_plugin.h"
#include "plugin/framework/zp_multi_parameter.h"
#include "plugin/framework/zp_parameter_adapters.h"
#include "tests/plugin/test_product/zp_test_product.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::unique_ptr<ZpZephaneAudioEffectPlugin> MakePlugin()
{
    auto plugin =
        std::make_unique<ZpZephaneAudioEffectPlugin>("ZpTestProduct", &ZpTestProductAudioEffectPluginInterface);
    plugin->Initialize("Zephane", 450, 300);
    return plugin;
}

std::string U(const ZpString& text)
{
    return text.ToUTF8String();
}

// The host index of the floating adapter over record; -1 when there is none.
int32_t HostIndexOf(ZpAudioPlugin& plugin, const ZpEffectParameter* record)
{
    for (int32_t i = 0; i < plugin.GetAdapterCount(); i++)
        if (auto* adapter = dynamic_cast<ZpCustomParameterAdapter*>(plugin.GetAdapter(i)))
            if (adapter->mRecord == record)
                return adapter->mFirstIndex;
    return -1;
}

// A multi-parameter whose first link moves "Gain" (-24 .. +24 dB) and whose third moves "Pan".
ZpMultiParameter& GainFirst(ZpZephaneAudioEffectPlugin& plugin)
{
    ZpMultiParameter& mp = plugin.GetMultiParameter(0);
    mp.GetLink(0).mKey = "Gain";
    mp.AddLink().mKey = "Invert";
    mp.AddLink().mKey = "Pan";
    mp.ResolveKeys(false);
    return mp;
}

} // namespace

TEST(ZpFirstTargetText, RecordsShowAndReadTheFirstTargetsUnits)
{
    auto plugin = MakePlugin();
    ZpMultiParameter& mp = GainFirst(*plugin);
    const int32_t gain = plugin->FindParameterIndex("Gain");
    ASSERT_GE(gain, 0);
    ZpMultiParameterItem& third = mp.GetLink(2);
    ASSERT_TRUE(ZpHasFirstTargetText(third.mValue));
    ASSERT_TRUE(ZpHasFirstTargetText(mp.GetLink(0).mMaxValue));
    EXPECT_FALSE(ZpHasFirstTargetText(third.mRange)) << "the range stays in percent";

    // Display: exactly the plug-in's text of the first target's parameter; the record stays.
    struct Case
    {
        double value;
        const char* text;
    } cases[] = {{0.75, "+12.00 dB"}, {0.0, "-24.00 dB"}, {0.5, "0.00 dB"}, {1.0, "+24.00 dB"}};
    for (const Case& c : cases)
    {
        third.mValue.mReal.mValue = c.value;
        EXPECT_EQ(U(ZpFirstTargetValueText(third.mValue, ZpString())), c.text);
        EXPECT_EQ(U(ZpFirstTargetValueText(third.mValue, ZpString())),
                  U(plugin->GetParameterValueNameFrom01(gain, c.value)));
        EXPECT_EQ(third.mValue.mReal.mValue, c.value);
    }
    // Typed: the empty text comes back, the record holds what the first target's parser gave,
    // unlimited and unchanged.
    EXPECT_EQ(U(ZpFirstTargetValueText(third.mMaxValue, ZpString("-12 dB"))), "");
    EXPECT_DOUBLE_EQ(third.mMaxValue.mReal.mValue, plugin->ParseParameterValueName(gain, ZpString("-12 dB")));
    EXPECT_NEAR(third.mMaxValue.mReal.mValue, 0.25, 1e-12);

    // The first target moves another parameter: every record follows it.
    mp.GetLink(0).mKey = "Pan";
    mp.ResolveKeys(false);
    const int32_t pan = plugin->FindParameterIndex("Pan");
    third.mValue.mReal.mValue = 0.75;
    EXPECT_EQ(U(ZpFirstTargetValueText(third.mValue, ZpString())), U(plugin->GetParameterValueNameFrom01(pan, 0.75)));
    EXPECT_NE(U(ZpFirstTargetValueText(third.mValue, ZpString())), "+12.00 dB");
}

TEST(ZpFirstTargetText, TheHostsAdaptersOverTheFirstLinkUseItAndParsingLeavesTheRecord)
{
    auto plugin = MakePlugin();
    ZpMultiParameter& mp = GainFirst(*plugin);
    ZpMultiParameterItem& first = mp.GetLink(0);
    const int32_t value = HostIndexOf(*plugin, &first.mValue);
    const int32_t range = HostIndexOf(*plugin, &first.mRange);
    ASSERT_GE(value, 0);
    ASSERT_GE(range, 0);
    first.mValue.mReal.mValue = 0.75;
    EXPECT_EQ(U(plugin->GetParameterValueName(value)), "+12.00 dB");
    EXPECT_EQ(U(plugin->GetParameterValueNameFrom01(value, 0.25)), "-12.00 dB");
    // The host's parse gives the first target's normalised value; the live record stays.
    EXPECT_NEAR(plugin->ParseParameterValueName(value, ZpString("+6 dB")), 0.625, 1e-12);
    EXPECT_EQ(first.mValue.mReal.mValue, 0.75);
    // The range keeps its percent text and reading.
    EXPECT_NEAR(plugin->ParseParameterValueName(range, ZpString("40%")), 0.4, 1e-12);
}
