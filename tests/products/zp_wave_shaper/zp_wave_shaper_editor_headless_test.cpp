// The wave shaper in its shell without multi-parameters, on the headless window system: the curve's
// graph editor fills the product panel, a point moved in it reaches the sound, and its golden.

#include "products/zp_wave_shaper/zp_wave_shaper_editor.h"
#include "products/zp_wave_shaper/zp_wave_shaper_effect.h"

#include "products/common/zp_reduced_shell.h"
#include "support/zp_product_editor_fixture.h"

#include <cmath>

namespace {

using W = ZpWaveShaperAudioEffectPlugin;

class WaveShaperEditorTest : public ZpProductEditorFixture
{
protected:
    WaveShaperEditorTest()
        : ZpProductEditorFixture("zp_wave_shaper_editor_")
    {
    }
    void SetUp() override
    {
        ZpProductEditorFixture::SetUp();
        Open([] {
            return ZpCreateProductPlugin<ZpReducedShellPlugin>("ZpWaveShaper", &ZpWaveShaperAudioEffectPluginInterface,
                                                               420, 420, ZpShellChoices{.mOversampling = true});
        });
    }
};

} // namespace

TEST_F(WaveShaperEditorTest, TheCurveGraphFillsThePanelAndItsEditsReachTheSound)
{
    auto* graph = dynamic_cast<ZpWaveShaperEditor*>(Find("shapeeditor"));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(Effect<W>().GetEditor(), graph);
    EXPECT_EQ(editor->GetUserControls()->GetClientLayoutControl(), graph);
    EXPECT_EQ(graph->GetCurveGraph().GetEnvelope(), &Effect<W>().GetCurve());
    EXPECT_EQ(graph->FormatY(0.5).ToUTF8String(), "-12.0 dB");
    EXPECT_NE(Find("upsampling"), nullptr);
    EXPECT_EQ(Find("random"), nullptr);
    ExpectGolden("wave_shaper_editor");

    // The default curve passes a constant through; lowering the top point halves full scale.
    const float before = Play([](int64_t) { return 0.5f; }, 2048).back();
    EXPECT_NEAR(before, 0.5f, 1e-6);
    ZpEnvelope& curve = Effect<W>().GetCurve();
    ASSERT_GE(curve.GetCount(), 2);
    curve[curve.GetCount() - 1].y = 0.5;
    graph->GetCurveGraph().MarkChanged(false);
    graph->GetCurveGraph().PostChange();
    Pump(100);
    const float after = Play([](int64_t) { return 0.5f; }, 2048).back();
    EXPECT_LT(after, before - 0.1f);

    plugin->DestroyEditor();
    EXPECT_EQ(Effect<W>().GetEditor(), nullptr);
}
