// The flanger in its shell, on the headless window system: the LFO's shape editor fills the product
// panel on the product's own generator; dragging its sliders moves the shape the processing reads
// (heard in the output, told to the host), host automation of the shape shows in the sliders, the
// state carries the edit, and the editor's golden.

#include "products/zp_flanger/zp_flanger_effect.h"

#include "gui/controls/zp_value_controls.h"
#include "gui/window/values/zp_value.h"
#include "products/common/zp_flanger_family.h"
#include "support/zp_lfo_panel_fixture.h"

#include <cmath>

namespace {

using F = ZpFlangerAudioEffectPlugin;

ZpAudioPlugin* MakeFlanger()
{
    return ZpCreateProductPlugin<ZpFlangerFamilyPlugin>("ZpFlanger", &ZpFlangerAudioEffectPluginInterface, 440, 100);
}

ZpSignalGenerator& GeneratorOf(ZpAudioEffectPluginToAudioPluginAdapter& plugin)
{
    return static_cast<F*>(plugin.GetProduct())->GetGenerator();
}

// The left output of a stereo 3 kHz sine through a plug-in, in blocks of 512.
std::vector<float> Through(ZpAudioPlugin& plugin, int32_t samples)
{
    std::vector<float> left(512), right(512), outLeft(512), outRight(512), all;
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    for (int32_t at = 0; at < samples; at += 512)
    {
        for (int32_t i = 0; i < 512; i++)
            left[i] = right[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 3000.0 * (at + i) / 44100.0));
        plugin.ProcessAudio(inputs, outputs, 512);
        all.insert(all.end(), outLeft.begin(), outLeft.end());
    }
    return all;
}

std::unique_ptr<ZpAudioEffectPluginToAudioPluginAdapter> Prepared()
{
    std::unique_ptr<ZpAudioEffectPluginToAudioPluginAdapter> p(
        dynamic_cast<ZpAudioEffectPluginToAudioPluginAdapter*>(MakeFlanger()));
    p->SetSampleRate(44100);
    p->SetMaxBlockSize(512);
    p->SetChannelCounts(2, 2);
    return p;
}

class FlangerEditorTest : public ZpLfoPanelFixture
{
protected:
    FlangerEditorTest()
        : ZpLfoPanelFixture("zp_flanger_editor_")
    {
    }
    void SetUp() override
    {
        ZpLfoPanelFixture::SetUp();
        OpenShown(&MakeFlanger);
    }
};

} // namespace

TEST_F(FlangerEditorTest, TheShapeEditorFillsThePanelOnTheProductsGenerator)
{
    ZpSignalGeneratorEditor* signal = SignalEditor("signaleditor");
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(editor->GetUserControls()->GetClientLayoutControl(), signal);
    EXPECT_EQ(Effect<F>().GetPanel().GetEditor(), signal);
    EXPECT_EQ(signal->GetHelpText(), ZpString("<name>Signal graph</name> defines low frequency oscillator shape."));
    for (const char* name : {"Shape", "EnvelopeDepth", "StepDepth", "Smoothness", "Advanced", "random"})
        EXPECT_NE(Find(name), nullptr) << name;
    ExpectGolden("flanger_editor");

    plugin->DestroyEditor();
    EXPECT_EQ(Effect<F>().GetPanel().GetEditor(), nullptr);
}

TEST_F(FlangerEditorTest, SliderDragsMoveTheShapeThatIsHeardAndStored)
{
    auto untouched = Prepared();
    ExpectSlidersMoveTheGenerator("signaleditor", Effect<F>().GetGenerator());
    ExpectStateCarriesTheShape(&MakeFlanger, &GeneratorOf);

    // A plug-in given the same settings without an editor sounds the same; the default shape
    // does not.
    auto same = Prepared();
    ZpSignalGenerator& g = GeneratorOf(*same);
    g.value = Effect<F>().GetGenerator().value;
    g.Smoothness = Effect<F>().GetGenerator().Smoothness;
    g.Update();
    const std::vector<float> edited = Through(*plugin, 44100);
    const std::vector<float> expected = Through(*same, 44100);
    const std::vector<float> before = Through(*untouched, 44100);
    EXPECT_EQ(edited, expected);
    double difference = 0.0;
    for (size_t i = 0; i < edited.size(); i++)
        difference = std::max(difference, std::abs(double(edited[i]) - before[i]));
    EXPECT_GT(difference, 0.05) << "the edited shape sweeps the comb differently";
}

TEST_F(FlangerEditorTest, HostAutomationOfTheShapeShowsInTheSliders)
{
    const int32_t index = plugin->FindParameterIndex(ZpString("Shape"));
    ASSERT_GE(index, 0);
    auto* shape = dynamic_cast<ZpControlValue*>(Find("Shape"));
    ASSERT_NE(shape, nullptr);
    EXPECT_NEAR(shape->GetValue()->Get01(), Effect<F>().GetGenerator().value / 15.0, 1e-9);
    plugin->SetParameter(index, 0.6);
    EXPECT_NEAR(Effect<F>().GetGenerator().value, 9.0, 1e-9);
    // The editor's refresh (the editor timer's or the host's idle call).
    plugin->ProcessUpdate();
    EXPECT_NEAR(shape->GetValue()->Get01(), 0.6, 1e-9) << "the slider follows the automated shape";

    // Random changes the shape too, and the sliders show it after the editor's refresh.
    editor->Randomize(false, false);
    Pump(100);
    EXPECT_NEAR(shape->GetValue()->Get01(), Effect<F>().GetGenerator().value / 15.0, 0.01);
}
