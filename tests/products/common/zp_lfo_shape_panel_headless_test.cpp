// The LFO shape panel of the modulation products in their shells, on the headless window system,
// one table row per product: the editors' names, help texts and captions, each on the product's
// own generator; slider drags move the generators' shapes and tell the host; the state carries
// the edited shapes; the ring modulator's two editors stack, the others fill the panel.

#include "products/common/zp_modulator_shell.h"
#include "products/common/zp_reduced_shell.h"
#include "products/zp_autopan/zp_autopan_effect.h"
#include "products/zp_freq_shifter/zp_freq_shifter_effect.h"
#include "products/zp_phaser/zp_phaser_effect.h"
#include "products/zp_ring_modulator/zp_ring_modulator_effect.h"
#include "products/zp_tremolo/zp_tremolo_effect.h"
#include "support/zp_lfo_panel_fixture.h"

#include <functional>
#include <string>

namespace {

using Adapter = ZpAudioEffectPluginToAudioPluginAdapter;

// For products with a single generator. The index is ignored but kept, so that the function has
// the signature Row::generator expects. The cast is unchecked: Product must be the type that the
// same row's make function creates.
template <class Product>
ZpSignalGenerator& Generator(Adapter& plugin, int32_t)
{
    return static_cast<Product*>(plugin.GetProduct())->GetGenerator();
}

ZpSignalGenerator& RingGenerator(Adapter& plugin, int32_t k)
{
    return static_cast<ZpRingModulatorAudioEffectPlugin*>(plugin.GetProduct())->GetGenerator(k);
}

// Unused array entries are null through aggregate initialization. A null second name marks a
// product with one editor, and a null caption stands for an empty one.
struct Row
{
    const char* product;
    // A plain function pointer, so the lambdas in the table can convert to it only as long as they
    // capture nothing.
    ZpAudioPlugin* (*make)();
    ZpSignalGenerator& (*generator)(Adapter&, int32_t);
    const char* names[2];
    const char* helps[2];
    const char* captions[2];
};

const char* const kGraph = "<name>Signal graph</name> defines low frequency oscillator shape.";
const char* const kEditor = "<name>Signal editor</name> defines low frequency oscillator shape.";

// The editor names differ in case between products and serve as lookup keys, so they must be
// spelled as each product's panel has them.
const Row kRows[] = {
    {"ZpPhaser",
     [] {
         return ZpCreateProductPlugin<ZpModulatorShellPlugin>("ZpPhaser", &ZpPhaserAudioEffectPluginInterface, 440,
                                                              100);
     },
     &Generator<ZpPhaserAudioEffectPlugin>, {"signaleditor"}, {kGraph}, {}},
    {"ZpTremolo",
     [] {
         return ZpCreateProductPlugin<ZpMakerLayerWithoutOversampling>("ZpTremolo",
                                                                       &ZpTremoloAudioEffectPluginInterface, 440, 100);
     },
     &Generator<ZpTremoloAudioEffectPlugin>, {"signaleditor"}, {kGraph}, {}},
    {"ZpFreqShifter",
     [] {
         return ZpCreateProductPlugin<ZpMakerLayerWithoutOversampling>(
             "ZpFreqShifter", &ZpFrequencyShifterAudioEffectPluginInterface, 470, 100);
     },
     &Generator<ZpFrequencyShifterAudioEffectPlugin>, {"SignalEditor"}, {kEditor}, {}},
    {"ZpAutopan",
     [] {
         return ZpCreateProductPlugin<ZpMakerLayerWithoutOversampling>("ZpAutopan",
                                                                       &ZpAutopanAudioEffectPluginInterface, 440, 100);
     },
     &Generator<ZpAutopanAudioEffectPlugin>, {"SignalEditor"}, {kEditor}, {}},
    {"ZpRingModulator",
     [] {
         return ZpCreateProductPlugin<ZpModulatorShellPlugin>("ZpRingModulator",
                                                              &ZpRingModulatorAudioEffectPluginInterface, 500, 100);
     },
     &RingGenerator, {"signaleditor0", "signaleditor1"},
     {"<name>Oscillator 1 shape</name> defines shape of an oscillator.",
      "<name>Oscillator 2 shape</name> defines shape of an oscillator."},
     {"Oscillator 1 shape", "Oscillator 2 shape"}},
};

class LfoShapePanelTest : public ZpLfoPanelFixture, public testing::WithParamInterface<Row>
{
protected:
    LfoShapePanelTest()
        : ZpLfoPanelFixture("zp_lfo_shape_panel_")
    {
    }
};

} // namespace

TEST_P(LfoShapePanelTest, EditorsOnTheProductsGeneratorsMoveTheirShapes)
{
    const Row& row = GetParam();
    OpenShown(row.make);
    // A fatal failure inside OpenShown returns only from that helper, so the test has to stop here
    // itself before it uses the plug-in and its editor.
    ASSERT_FALSE(HasFatalFailure());
    const int32_t count = row.names[1] != nullptr ? 2 : 1;
    ZpSignalGeneratorEditor* editors[2] = {};
    for (int32_t k = 0; k < count; k++)
    {
        editors[k] = SignalEditor(row.names[k]);
        // Stops the test before the next line dereferences a missing editor.
        ASSERT_NE(editors[k], nullptr) << row.names[k];
        EXPECT_EQ(editors[k]->GetHelpText(), ZpString(row.helps[k])) << row.names[k];
        EXPECT_EQ(editors[k]->GetCaption(), ZpString(row.captions[k] != nullptr ? row.captions[k] : ""));
        // Pairs editor k with generator k of the running plug-in, so an editor wired to the wrong
        // oscillator shows up here.
        ExpectSlidersMoveTheGenerator(row.names[k], row.generator(*plugin, k));
    }
    // A single editor has to be the very control that the panel lays out over its whole client
    // area, not just a child somewhere inside it.
    if (count == 1)
        EXPECT_EQ(editor->GetUserControls()->GetClientLayoutControl(), editors[0]);
    else
    {
        // The added 1 lets the two editors touch but not overlap: a first editor ending at 100
        // passes with the second starting at 100 (100 < 101) and fails with it at 99.
        EXPECT_LT(editors[0]->GetOriginY() + editors[0]->GetHeight(), editors[1]->GetOriginY() + 1)
            << "the first oscillator's editor above the second's";
        // Compares addresses: two editors sharing a generator would both change the same
        // oscillator.
        EXPECT_NE(&editors[0]->GetGenerator(), &editors[1]->GetGenerator());
    }
    // Runs after the drags, so the state holds edited shapes and not the defaults. The lambda
    // looks the generator up in the adapter it is handed, not in the fixture's plug-in, so it also
    // works on another instance.
    for (int32_t k = 0; k < count; k++)
        ExpectStateCarriesTheShape(row.make, [&](Adapter& p) -> ZpSignalGenerator& { return row.generator(p, k); });
    // The product is part of the name, so each row has its own reference, and the picture is taken
    // with the sliders already moved.
    ExpectGolden((std::string("lfo_panel_") + row.product).c_str());
}

// Names each case after its product instead of a number. GoogleTest requires these names to be
// unique and made of letters, digits and underscores, which also limits what a new row may use as
// its product name.
INSTANTIATE_TEST_SUITE_P(Products, LfoShapePanelTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& row) { return std::string(row.param.product); });
