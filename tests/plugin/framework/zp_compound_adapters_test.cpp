// The compound values of a product (a signal generator with 4 values, an ADSR envelope with 11)
// as host parameters: names, normalised values to the objects' units, texts and typed texts.
#include "plugin/framework/zp_effect_adapter.h"
#include "tests/plugin/test_product/zp_test_product.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The test product: five records, then "LFO" (global 5 .. 8) and "Envelope" (9 .. 19).
constexpr int32_t kGenerator = 5;
constexpr int32_t kEnvelope = 9;

} // namespace

TEST(ZpCompoundAdapters, ValuesReachTheObjectsInTheirUnitsAndTextsReadBack)
{
    auto plugin = std::make_unique<ZpAudioEffectPluginToAudioPluginAdapter>("ZpTestProduct",
                                                                            &ZpTestProductAudioEffectPluginInterface);
    plugin->Initialize();
    auto& product = *static_cast<ZpTestProduct*>(plugin->GetProduct());
    const char* names[] = {"LFO", "LFO custom morph", "LFO step sequencer", "LFO smoothness"};
    for (int32_t i = 0; i < 4; i++)
        EXPECT_EQ(plugin->GetParameterNameWithoutSection(kGenerator + i).ToUTF8String(), names[i]);
    EXPECT_EQ(plugin->GetParameterNameWithoutSection(kEnvelope + 1).ToUTF8String(), "Envelope attack");
    EXPECT_EQ(plugin->GetParameterNameWithoutSection(kEnvelope + 10).ToUTF8String(), "Envelope reserved");

    // The shape position runs 0 ... 15: 0.2 is 3.
    plugin->SetParameter(kGenerator, 0.2);
    EXPECT_DOUBLE_EQ(product.mGenerator.value, 3.0);
    EXPECT_NEAR(plugin->GetParameter(kGenerator), 0.2, 1e-12);
    plugin->SetParameter(kGenerator + 2, 0.4);
    EXPECT_DOUBLE_EQ(product.mGenerator.StepDepth, 0.4);
    EXPECT_NEAR(plugin->ParseParameterValueName(kGenerator + 2, plugin->GetParameterValueName(kGenerator + 2)), 0.4,
                1e-9);

    struct Case
    {
        int32_t local;
        double x;
        double value;  // the envelope's setting (Python: 10 * x ** 4 for the times)
        double parsed; // how near the parsed text comes (texts are rounded)
    } cases[] = {
        {1, 0.5, 0.625, 1e-9},      // attack, seconds: "625 ms"
        {4, 0.25, 0.0390625, 2e-4}, // release: "39 ms", (0.039 / 10) ** 0.25 = 0.2499
        {5, 0.7, 0.7, 1e-9},        // sustain
        {7, 0.25, -0.5, 1e-9},      // attack shape, -1 ... 1
        {9, 1.0, 1.0, 1e-9},        // release shape
    };
    for (const Case& c : cases)
    {
        plugin->SetParameter(kEnvelope + c.local, c.x);
        EXPECT_NEAR(product.mADSR.settings[c.local], c.value, 1e-12) << c.local;
        EXPECT_NEAR(plugin->GetParameter(kEnvelope + c.local), c.x, 1e-12) << c.local;
        // The text (milliseconds for times, percents otherwise) reads back to the same value.
        const ZpString text = plugin->GetParameterValueName(kEnvelope + c.local);
        EXPECT_NEAR(plugin->ParseParameterValueName(kEnvelope + c.local, text), c.x, c.parsed)
            << c.local << " " << text.ToUTF8String();
    }
    EXPECT_NE(plugin->GetParameterValueName(kEnvelope + 1).ToUTF8String().find("ms"), std::string::npos);
    // The reserved value is kept in the adapter.
    plugin->SetParameter(kEnvelope + 10, 0.3);
    EXPECT_DOUBLE_EQ(plugin->GetParameter(kEnvelope + 10), 0.3);
    EXPECT_EQ(plugin->GetParameterValueName(kEnvelope + 10).ToUTF8String(), "0.300000");
}
