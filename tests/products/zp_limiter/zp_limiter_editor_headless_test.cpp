// The limiter in its shell without multi-parameters, on the headless window system: the graph
// editor of the transfer curve and the level line fills the product panel, follows the input
// level, and its golden.

#include "products/zp_limiter/zp_limiter_editor.h"
#include "products/zp_limiter/zp_limiter_effect.h"

#include "products/common/zp_reduced_shell.h"
#include "support/zp_product_editor_fixture.h"

#include <cmath>

namespace {

using L = ZpLimiterAudioEffectPlugin;

class LimiterEditorTest : public ZpProductEditorFixture
{
protected:
    LimiterEditorTest()
        : ZpProductEditorFixture("zp_limiter_editor_")
    {
    }
    void SetUp() override
    {
        ZpProductEditorFixture::SetUp();
        Open([] {
            return ZpCreateProductPlugin<ZpReducedShellPlugin>(
                "ZpLimiter", &ZpLimiterAudioEffectPluginInterface, 420, 100,
                ZpShellChoices{.mRandomButton = true, .mOversampling = true});
        });
    }
};

} // namespace

TEST_F(LimiterEditorTest, TheGraphFillsThePanelAndTheLevelFollowsTheInput)
{
    auto* graph = dynamic_cast<ZpLimiterEditor*>(Find("shapeeditor"));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(Effect<L>().GetEditor(), graph);
    EXPECT_EQ(editor->GetUserControls()->GetClientLayoutControl(), graph);
    ASSERT_EQ(graph->GetGraphCount(), 2);
    EXPECT_DOUBLE_EQ(graph->mXMaximum, ZpLimiterEditor::kMaximumLevel);
    EXPECT_EQ(graph->FormatX(0.5).ToUTF8String(), "-6.02 dB");
    for (const char* name : {"random", "upsampling"})
        EXPECT_NE(Find(name), nullptr) << name;
    EXPECT_EQ(Find("MultiParameters"), nullptr);

    // A constant 0.5 at 0 dB gain: the smoothed level settles at 0.5.
    Play([](int64_t) { return 0.5f; }, 44100);
    EXPECT_NEAR(Effect<L>().GetLevel(), 0.5, 1e-6);
    ExpectGolden("limiter_editor");

    plugin->DestroyEditor();
    EXPECT_EQ(Effect<L>().GetEditor(), nullptr);
}
