// Texts that hosts type for parameter values: gain records read decibels as the display values do,
// and a text without a number leaves the parameter where it is.
#include "plugin/framework/zp_effect_adapter.h"

#include "tests/plugin/test_product/zp_test_product.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

struct Plugin
{
    Plugin()
        : mPlugin(std::make_unique<ZpAudioEffectPluginToAudioPluginAdapter>("ZpTestProduct",
                                                                            &ZpTestProductAudioEffectPluginInterface))
    {
        mPlugin->Initialize();
        mProduct = static_cast<ZpTestProduct*>(mPlugin->GetProduct());
    }
    // Turns the pan record into a linear (or square-root) amplitude 0..2.
    ZpEffectParameter& Amplitude(ZpParameterTextCallback callback)
    {
        ZpEffectParameter& r = mProduct->mRecords[ZpTestProduct::kPan];
        r.mValueToText = callback;
        r.mReal.mMinimum = 0.0;
        r.mReal.mMaximum = 2.0;
        return r;
    }
    std::unique_ptr<ZpAudioEffectPluginToAudioPluginAdapter> mPlugin;
    ZpTestProduct* mProduct = nullptr;
};

TEST(ZpAudioEffectPluginToAudioPluginAdapter, GainTextsReadAsGains)
{
    Plugin p;
    ASSERT_NE(p.mProduct, nullptr);
    p.Amplitude(&ZpAudioEffectPlugin::LinearAmplitudeText);
    struct Case
    {
        const char* mText;
        double mNormalised; // of the gain 0..2
    };
    const Case cases[] = {
        {"silence", 0.0}, {"-inf", 0.0},   {"-inf dB", 0.0},  {"0 dB", 0.5},
        {"0.00", 0.5},    {"6.0206", 1.0}, {"-6.0206", 0.25},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(p.mPlugin->ParseParameterValueName(ZpTestProduct::kPan, c.mText), c.mNormalised, 1e-5) << c.mText;
    // The record's own text (two decimals) reads back to its value.
    p.mPlugin->SetParameter(ZpTestProduct::kPan, 0.3);
    const ZpString shown = p.mPlugin->GetParameterValueName(ZpTestProduct::kPan);
    EXPECT_NEAR(p.mPlugin->ParseParameterValueName(ZpTestProduct::kPan, shown), 0.3, 2e-4) << shown.ToUTF8String();

    p.Amplitude(&ZpAudioEffectPlugin::SquareRootAmplitudeText);
    // -12.04 dB is a gain of 0.25, held as its square root 0.5.
    EXPECT_NEAR(p.mPlugin->ParseParameterValueName(ZpTestProduct::kPan, "-12.0412 dB"), 0.25, 1e-5);
    EXPECT_NEAR(p.mPlugin->ParseParameterValueName(ZpTestProduct::kPan, "silence"), 0.0, 1e-12);
}

TEST(ZpAudioEffectPluginToAudioPluginAdapter, GainTextsCarryTheirUnit)
{
    // The host shows the parameter's text as it is (its label is empty): the unit is in the text.
    Plugin p;
    struct Case
    {
        ZpParameterTextCallback mCallback;
        double mNormalised; // of the record's 0..2
        const char* mText;
    };
    const Case cases[] = {
        {&ZpAudioEffectPlugin::LinearAmplitudeText, 0.0, "silence"},
        {&ZpAudioEffectPlugin::LinearAmplitudeText, 0.25, "-6.02 dB"},  // gain 0.5
        {&ZpAudioEffectPlugin::LinearAmplitudeText, 0.5, "0.00 dB"},
        {&ZpAudioEffectPlugin::LinearAmplitudeText, 0.05, "-20.0 dB"},  // gain 0.1
        {&ZpAudioEffectPlugin::SquareRootAmplitudeText, 0.0, "silence"},
        {&ZpAudioEffectPlugin::SquareRootAmplitudeText, 0.5, "0.00 dB"},
        {&ZpAudioEffectPlugin::SquareRootAmplitudeText, 0.25, "-12.0 dB"}, // 0.5 squared
    };
    for (const Case& c : cases)
    {
        p.Amplitude(c.mCallback);
        p.mPlugin->SetParameter(ZpTestProduct::kPan, c.mNormalised);
        EXPECT_EQ(p.mPlugin->GetParameterValueName(ZpTestProduct::kPan).ToUTF8String(), c.mText) << c.mNormalised;
        EXPECT_EQ(p.mPlugin->GetParameterUnitsName(ZpTestProduct::kPan).ToUTF8String(), "");
    }
}

TEST(ZpAudioEffectPluginToAudioPluginAdapter, TextsWithoutANumberLeaveTheParameter)
{
    Plugin p;
    p.mPlugin->SetParameter(0, 0.75); // +12 dB
    for (const char* text : {"abc", "", "dB", "loud"})
        EXPECT_DOUBLE_EQ(p.mPlugin->ParseParameterValueName(0, text), 0.75) << text;
    EXPECT_NEAR(p.mPlugin->ParseParameterValueName(0, "+6.00 dB"), 0.625, 1e-12);
    p.mPlugin->SetParameter(4, 1.0);
    EXPECT_DOUBLE_EQ(p.mPlugin->ParseParameterValueName(4, "many"), 1.0);
    p.Amplitude(&ZpAudioEffectPlugin::LinearAmplitudeText);
    p.mPlugin->SetParameter(ZpTestProduct::kPan, 0.4);
    EXPECT_NEAR(p.mPlugin->ParseParameterValueName(ZpTestProduct::kPan, "quiet"), 0.4, 1e-12);
}

// The generic adapter reads a normalised number and keeps its value for other texts.
class HeldAdapter : public ZpAudioPlugin::AutomationAdapter
{
public:
    HeldAdapter() { mParameterCount = 1; }
    double GetValue(int32_t) override { return 0.4; }
};

class BarePlugin : public ZpAudioPlugin
{
public:
    void Process(float**, float**, int32_t) override {}
};

TEST(ZpAudioPlugin, GenericTextsWithoutANumberLeaveTheParameter)
{
    BarePlugin plugin;
    plugin.AddAutomationAdapter(new HeldAdapter());
    plugin.UpdateParameterMap();
    EXPECT_EQ(plugin.ParseParameterValueName(0, "0.25"), 0.25);
    EXPECT_EQ(plugin.ParseParameterValueName(0, "half"), 0.4);
    EXPECT_EQ(plugin.ParseParameterValueName(0, ""), 0.4);
}

} // namespace
