/*
 * Checks how colours, envelope ranges, step sequences and whole plug-in states become preset
 * elements and come back. The first three tests work on elements in memory and compare what the
 * conversion functions return with tables or stored values. The last one goes through the file:
 * one plug-in instance is stored under a scripted name, the file is read anew, and a second
 * instance takes the settings over.
 */
#include "zp_preset_test_support.h"

#include "plugin/editor/presets/zp_preset_owners.h"
#include "plugin/framework/zp_effect_adapter.h"
#include "tests/plugin/test_product/zp_test_product.h"

#include <cmath>

TEST(PresetOwners, ColourTextsAsTable)
{
    struct Case
    {
        const char* text;
        ZpColor color; // b, g, r, a
        const char* written;
    } cases[] = {
        {"", ZpColor(0, 0, 0, 255), "000000FF"},
        {"FF0000", ZpColor(0, 0, 255, 255), "FF0000FF"},
        {"FF000080", ZpColor(0, 0, 255, 128), "FF000080"},
        {"00ff7f", ZpColor(0x7f, 0xff, 0, 255), "00FF7FFF"},
        {"123456789", ZpColor(0x56, 0x34, 0x12, 255), "123456FF"},
    };
    // Text is read as RRGGBB with an optional AA: FF000080 gives red 255 and alpha 128. Six digits
    // mean alpha 255, and of the nine digits 123456789 just the first six count.
    for (const Case& c : cases)
    {
        EXPECT_EQ(ZpPresetColorFromText(c.text), c.color) << c.text;
        // Writing gives eight capital digits here whatever was read, so 00ff7f comes back as
        // 00FF7FFF.
        EXPECT_EQ(ZpPresetColorToText(ZpPresetColorFromText(c.text)).ToUTF8String(), c.written) << c.text;
    }
    // A style preset without main colour 2 keeps that colour.
    std::array<ZpColor, 4> colors = {ZpColor(1, 2, 3, 4), ZpColor(5, 6, 7, 8), ZpColor(9, 10, 11, 12),
                                     ZpColor(13, 14, 15, 16)};
    ZpXmlItem preset("preset");
    ZpStoreStyleColors(preset, {ZpColor(0, 0, 255, 255), ZpColor(0, 255, 0, 255), ZpColor(255, 0, 0, 255),
                                ZpColor(0, 0, 0, 0)});
    preset.RemoveAttribute("value2");
    ZpLoadStyleColors(preset, colors);
    EXPECT_EQ(colors[0], ZpColor(0, 0, 255, 255));
    EXPECT_EQ(colors[2], ZpColor(9, 10, 11, 12));
    EXPECT_EQ(preset.GetAttribute("value0", "").ToUTF8String(), "FF0000FF");
}

TEST(PresetOwners, EnvelopeRangesMatchWithRelativeTolerance)
{
    const ZpEnvelopePresetRanges frequency{20.0, 20000.0, -24.0, 24.0};
    const ZpEnvelopePresetRanges tiny{0.0, 1.0 / 3.0, 1e-7, 3e-7};
    ZpXmlItem saved("preset");
    ZpStoreEnvelopeRanges(saved, frequency);
    EXPECT_TRUE(ZpEnvelopeRangesMatch(saved, frequency));
    ZpStoreEnvelopeRanges(saved, tiny);
    // 12 decimals leave a third slightly off: still the same graph.
    EXPECT_TRUE(ZpEnvelopeRangesMatch(saved, tiny));
    struct Case
    {
        // Replaces the stored 20000. The limit lies between a relative error of 5e-10
        // (20000.00001, off by 1e-5) and one of 5e-9 (20000.0001, off by 1e-4); a text that is no
        // number does not match.
        const char* maxx;
        bool match;
    } cases[] = {
        {"20000", true},           {"20000.000000000001", true}, {"20000.00001", true},
        {"20000.0001", false},     {"20001", false},             {"-20000", false},
        {"2e4", true},             {"abc", false},
    };
    for (const Case& c : cases)
    {
        ZpXmlItem preset("preset");
        // The full ranges are stored first and one is then replaced, so the other bounds agree and
        // maxx alone decides.
        ZpStoreEnvelopeRanges(preset, frequency);
        preset.SetAttribute("maxx", c.maxx);
        EXPECT_EQ(ZpEnvelopeRangesMatch(preset, frequency), c.match) << c.maxx;
    }
    // Without range attributes: listed when the bounds survive 6 decimals.
    ZpXmlItem bare("preset");
    EXPECT_TRUE(ZpEnvelopeRangesMatch(bare, frequency));
    // At 6 decimals 1/3 becomes 0.333333 and 1e-7 becomes 0.000000, while 20, 20000 and 24 stay
    // exact.
    EXPECT_FALSE(ZpEnvelopeRangesMatch(bare, tiny));
}

TEST(PresetOwners, StepSequenceAlwaysHolds32ValuesAndNamesShowAsListed)
{
    ZpStepSequencePreset sequence;
    sequence.mCount = 3;
    for (int i = 0; i < 32; ++i)
        sequence.mValues[size_t(i)] = float(i) / 31.0f;
    ZpXmlItem preset("preset");
    ZpStoreStepSequence(preset, sequence);
    // 32 items and one attribute for the count: the values beyond mCount = 3 are stored too.
    EXPECT_EQ(preset.GetAttributeCount(), 33);
    EXPECT_EQ(preset.GetAttribute("Item31", "").ToUTF8String(), "1.000000");
    ZpStepSequencePreset loaded;
    ZpLoadStepSequence(preset, loaded);
    EXPECT_EQ(loaded.mCount, 3);
    // 5e-7 is half a unit of the sixth decimal, the most that rounding to six decimals can shift a
    // value.
    for (int i = 0; i < 32; ++i)
        EXPECT_NEAR(loaded.mValues[size_t(i)], sequence.mValues[size_t(i)], 5e-7) << i;

    // A missing name returns false and leaves the caption alone; a name that is present but empty
    // returns true and shows the placeholder.
    ZpString caption = "kept";
    EXPECT_FALSE(ZpShowPresetName(ZpXmlItem("preset"), caption));
    EXPECT_EQ(caption.ToUTF8String(), "kept");
    ZpXmlItem unnamed("preset");
    unnamed.SetAttribute("name", "");
    EXPECT_TRUE(ZpShowPresetName(unnamed, caption));
    EXPECT_EQ(caption.ToUTF8String(), "Unnamed preset");
}

TEST_F(ZpPresetFolderFixture, PluginPresetsRoundTripThroughTheFile)
{
    auto make = []() {
        auto plugin = std::make_unique<ZpAudioEffectPluginToAudioPluginAdapter>("ZpTestProduct",
                                                                                &ZpTestProductAudioEffectPluginInterface);
        plugin->Initialize();
        return plugin;
    };
    auto first = make();
    first->SetParameter(0, 0.25);
    first->SetParameter(1, 0.75);
    first->mControllers[2].mEnabled = true;
    first->mControllers[2].mController = 33;
    first->mBypass = true;
    ZpScriptedPrompts prompts;
    prompts.mAnswers = {"Bright"};
    ZpPluginPresetOwner owner(*first, prompts);
    ZpPresetDocument document(mPath, "ZpTestProductpresets");
    document.Load();
    // Nothing calls Save here, so AddPreset has to write the file itself for Reload to find the
    // preset.
    ASSERT_NE(document.AddPreset(document.GetRoot(), 0, owner), nullptr);
    EXPECT_EQ(prompts.mProposals.back(), "Preset 1");

    auto second = make();
    ZpPluginPresetOwner other(*second, prompts);
    auto file = Reload();
    std::vector<ZpXmlItem*> presets;
    ZpCollectPresetElements(file->GetRoot(), presets);
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_TRUE(presets[0]->HasAttribute("compressed"));
    ASSERT_TRUE(file->LoadPreset(presets[0], other));
    EXPECT_NEAR(second->GetParameter(0), 0.25, 1e-9);
    EXPECT_NEAR(second->GetParameter(1), 0.75, 1e-9);
    // The controllers travel with the preset; the bypass is the instance's own.
    EXPECT_TRUE(second->mControllers[2].mEnabled);
    EXPECT_EQ(second->mControllers[2].mController, 33);
    EXPECT_FALSE(second->mBypass.load());
}
