// The tuner in its own shell configuration, on the headless window system: the display fills the
// product panel, shows the page of the detected note after the editor's update, and its golden.

#include "products/zp_tuner/zp_tuner_effect.h"

#include "gui/controls/zp_statics.h"
#include "products/common/zp_reduced_shell.h"
#include "support/zp_product_editor_fixture.h"

#include <cmath>

namespace {

using T = ZpTunerAudioEffectPlugin;

class TunerEditorTest : public ZpProductEditorFixture
{
protected:
    TunerEditorTest()
        : ZpProductEditorFixture("zp_tuner_editor_")
    {
    }
    void SetUp() override
    {
        ZpProductEditorFixture::SetUp();
        Open([] {
            return ZpCreateProductPlugin<ZpMinimalShellPlugin>("ZpTuner", &ZpTunerAudioEffectPluginInterface, 410, 100);
        });
    }
    // A second of a sine at 440 Hz.
    void PlayA()
    {
        Play([](int64_t i) { return static_cast<float>(0.5 * std::sin(2.0 * 3.14159265358979323846 * 440.0 * i / 44100.0)); },
             44100);
    }
};

} // namespace

TEST_F(TunerEditorTest, TheDisplayFillsThePanelAndShowsTheDetectedNote)
{
    auto* log = dynamic_cast<ZpStatic*>(Find("Log"));
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->GetParent(), editor->GetUserControls());
    EXPECT_EQ(editor->GetUserControls()->GetClientLayoutControl(), log);
    EXPECT_EQ(log->GetContent()->GetSTML(), nullptr) << "empty until a note was detected";
    EXPECT_TRUE(Effect<T>().GetHistory().empty());
    PlayA();
    EXPECT_NEAR(Effect<T>().GetDetector().GetPitch(), 440.0, 0.01);
    // The editor timer's update of the product.
    Effect<T>().ProcessUpdate();
    EXPECT_NE(log->GetContent()->GetSTML(), nullptr);
    EXPECT_EQ(Effect<T>().GetPage().ToUTF8String().rfind("<center><l4>A</l4>", 0), 0u);
    ASSERT_EQ(Effect<T>().GetHistory().size(), 1u);
    Effect<T>().ProcessUpdate();
    EXPECT_EQ(Effect<T>().GetHistory().size(), 1u) << "the same note again is not recorded";
    ExpectGolden("tuner_editor");

    plugin->DestroyEditor();
    PlayA();
    Effect<T>().ProcessUpdate();
    EXPECT_EQ(Effect<T>().GetHistory().size(), 1u) << "the history grows only while the editor is open";
}
