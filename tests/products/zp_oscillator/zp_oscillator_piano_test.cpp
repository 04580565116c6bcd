// The oscillator's piano: a click on a key plays that note; a MIDI note moves the piano's key.
// (The product alone: the scroll controls' fixture and the modulators' headers do not go together.)
#include "gui/controls/zp_piano.h"
#include "gui/controls/zp_scroll_controls_fixture.h"
#include "products/zp_oscillator/zp_oscillator_effect.h"
#include "tests/products/zp_oscillator/zp_oscillator_measure.h"

#include <algorithm>

namespace {

using namespace zp_test;
using Oscillator = ZpOscillatorAudioEffectPlugin;

class ZpOscillatorPianoTest : public ZpScrollControlsTest
{
};

} // namespace

TEST_F(ZpOscillatorPianoTest, AClickOnTheKeyboardPlaysItsNote)
{
    const int32_t rate = 48000;
    Oscillator product;
    product.InitProcessingAndUpdate(2, rate);
    ZpControl* root = MakeWindow(480, 120);
    root->SetControlType(int32_t(ZpControlType::kPanel));
    ZpPluginArguments arguments(kZpArgumentValue, reinterpret_cast<intptr_t>(root));
    product.Dispatch(5, &arguments);
    Show();
    ZpPiano* piano = product.GetPiano();
    ASSERT_NE(piano, nullptr);
    EXPECT_EQ(piano->GetName().ToUTF8String(), "piano");
    EXPECT_EQ(piano->GetScrollPosition(), 200);
    EXPECT_EQ(piano->GetNote(), 72);
    // A of the octave labelled 3 (notes 60 .. 71 from keyboard x 550): x 636, in the upper part.
    const ZpRect client = piano->GetClientRect();
    const int32_t x = piano->GetOriginX() + client.left + 636 - 200, y = piano->GetOriginY() + client.top + 3;
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kLeftDown, x, y));
    window->DispatchEvent(ZpMouseEvent(ZpSystemEvent::kLeftUp, x, y));
    Pump();
    EXPECT_EQ(product.GetNoteIndex(), 69);
    std::vector<float> left(static_cast<size_t>(10 * rate), 0.0f), right = left;
    for (size_t at = 0; at < left.size(); at += 512)
    {
        float* out[8] = {left.data() + at, right.data() + at};
        product.ProcessAudio(nullptr, nullptr, out, static_cast<int32_t>(std::min<size_t>(512, left.size() - at)));
    }
    EXPECT_NEAR(ZeroCrossingFrequency(left, rate), 440.0, 0.01);
    // A note from MIDI is the piano's selected key too.
    product.GetMIDIListener().ProcessNote(0, 0.0, 0, 57, 0.8, true);
    EXPECT_EQ(piano->GetNote(), 57);
    product.Dispatch(6, &arguments);
    EXPECT_EQ(product.GetPiano(), nullptr);
}
