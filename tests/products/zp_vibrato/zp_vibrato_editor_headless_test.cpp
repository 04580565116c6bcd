// The vibrato in its shell, on the headless window system: the shape editor fills the product panel
// on the product's shape; a slider drag moves the shape, and with realistic shapes on the integral
// that the processing reads is made again from the edited shape; the state carries the edit.

#include "products/zp_vibrato/zp_vibrato_effect.h"

#include "products/common/zp_flanger_family.h"
#include "support/zp_lfo_panel_fixture.h"

namespace {

using V = ZpVibratoAudioEffectPlugin;

ZpAudioPlugin* MakeVibrato()
{
    return ZpCreateProductPlugin<ZpFlangerFamilyPlugin>("ZpVibrato", &ZpVibratoAudioEffectPluginInterface, 440, 100);
}

ZpSignalGenerator& ShapeOf(ZpAudioEffectPluginToAudioPluginAdapter& plugin)
{
    return static_cast<V*>(plugin.GetProduct())->GetGenerator();
}

class VibratoEditorTest : public ZpLfoPanelFixture
{
protected:
    VibratoEditorTest()
        : ZpLfoPanelFixture("zp_vibrato_editor_")
    {
    }
    void SetUp() override
    {
        ZpLfoPanelFixture::SetUp();
        OpenShown(&MakeVibrato);
    }
};

} // namespace

TEST_F(VibratoEditorTest, TheShapeEditorFillsThePanelAndItsEditsReachTheIntegral)
{
    ZpSignalGeneratorEditor* signal = SignalEditor("signaleditor");
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(editor->GetUserControls()->GetClientLayoutControl(), signal);
    EXPECT_EQ(Effect<V>().GetPanel().GetEditor(), signal);
    ExpectGolden("vibrato_editor");

    // "Simulate realistic shapes" on: processing reads the integral of the shape.
    const int32_t realistic = plugin->FindParameterIndex(ZpString("ClassicMode"));
    ASSERT_GE(realistic, 0);
    plugin->SetParameter(realistic, 1.0);
    ExpectSlidersMoveTheGenerator("signaleditor", Effect<V>().GetGenerator());
    ZpSignalGenerator integral = Effect<V>().GetGenerator();
    integral.Integrate(true);
    const ZpSignalGenerator& active = Effect<V>().GetActiveGenerator();
    EXPECT_NE(&active, &Effect<V>().GetGenerator());
    EXPECT_TRUE(std::equal(active.GetTable(), active.GetTable() + ZpSignalGenerator::kTableSize + 1,
                           integral.GetTable()))
        << "the integral follows the edited shape";
    ExpectStateCarriesTheShape(&MakeVibrato, &ShapeOf);

    plugin->DestroyEditor();
    EXPECT_EQ(Effect<V>().GetPanel().GetEditor(), nullptr);
}
