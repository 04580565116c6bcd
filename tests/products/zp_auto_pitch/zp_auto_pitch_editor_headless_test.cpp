// The automatic pitch corrector's editor on the headless window system: the piano, the root-note
// buttons, the scale type and "Reset" reach the effect's scale through scripted mouse clicks; the
// tuning indicator's text; goldens before audio and with a corrected tone.

#include "products/zp_auto_pitch/zp_auto_pitch_effect.h"

#include "core/zp_file_system.h"
#include "gui/controls/zp_piano.h"
#include "gui/controls/zp_scroll_bar.h"
#include "gui/controls/zp_selector.h"
#include "io/zp_xml_item.h"
#include "plugin/framework/zp_plugin_configuration.h"
#include "products/common/zp_reduced_shell.h"
#include "support/zp_product_editor_fixture.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using P = ZpAutoPitchAudioEffectPlugin;

class AutoPitchEditorTest : public ZpProductEditorFixture
{
protected:
    AutoPitchEditorTest()
        : ZpProductEditorFixture("zp_auto_pitch_editor_")
    {
    }
    void SetUp() override
    {
        ZpProductEditorFixture::SetUp();
        Open([] {
            return ZpCreateProductPlugin<ZpReducedShellPlugin>("ZpAutoPitch", &ZpAutoPitchAudioEffectPluginInterface,
                                                               410, 100);
        });
        editor->ShowWindowTree();
        Pump(100);
    }
    P& AutoPitch() { return Effect<P>(); }
    // A press and release at control coordinates, through the editor's window.
    void Click(ZpControl* control, int32_t x, int32_t y)
    {
        ZpSystemEvent event;
        event.x = control->GetOriginX() + x;
        event.y = control->GetOriginY() + y;
        for (const int32_t type : {ZpSystemEvent::kMouseMove, ZpSystemEvent::kLeftDown, ZpSystemEvent::kLeftUp})
        {
            event.type = type;
            editor->DispatchEvent(event);
        }
        Pump(50);
    }
    void ClickCentre(ZpControl* control)
    {
        Click(control, control->GetWidth() / 2, control->GetHeight() / 2);
    }
    // The flags as "1"/"0", C first, as the state stores them.
    std::string Flags()
    {
        std::string flags;
        for (int32_t k = 0; k < 12; k++)
            flags += AutoPitch().GetScaleFlag(k) ? '1' : '0';
        return flags;
    }
    std::string StoredScale()
    {
        ZpXmlItem item;
        AutoPitch().StoreParameters(&item);
        return item.GetAttribute("Scale", "").ToUTF8String();
    }
};

// The editor's own window manager without the fixture's editor: its style, and the product.
class AutoPitchStyleTest : public ZpProductEditorFixture
{
protected:
    AutoPitchStyleTest()
        : ZpProductEditorFixture("zp_auto_pitch_style_")
    {
    }
    ZpTexturedStyle& Style() { return *dynamic_cast<ZpTexturedStyle*>(windows->GetStyle()); }
    void OpenAutoPitch()
    {
        Open([] {
            return ZpCreateProductPlugin<ZpReducedShellPlugin>("ZpAutoPitch", &ZpAutoPitchAudioEffectPluginInterface,
                                                               410, 100);
        });
    }
    // The four main colours as RRGGBBAA text.
    std::string MainColors()
    {
        std::string text;
        char hex[12];
        for (int32_t i = 0; i < 4; i++)
        {
            const ZpColor c = Style().GetMainColor(i);
            std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X ", c.r, c.g, c.b, c.a);
            text += hex;
        }
        return text;
    }
};

} // namespace

TEST(AutoPitchIndicator, DeviationsRoundHalfUpAndStopAtFiftyCents)
{
    struct Case
    {
        int32_t target;
        double detected, output;
        const char* name;
        int32_t input, out;
    } cases[] = {
        {48, 48.0, 48.0, "C", 0, 0},        // the display values before any audio
        {57, 57.125, 57.0, "A", 13, 0},     // 12.5 cents goes up
        {57, 56.875, 57.0, "A", -12, 0},    // -12.5 cents goes up too
        {61, 62.0, 60.0, "C#", 50, -50},    // a semitone off either way shows as the limit
        {71, 71.004, 70.996, "B", 0, 0},
        {-1, 57.3, 57.0, "", 0, 0},         // no target: no name, both bars at 0
    };
    for (const Case& c : cases)
    {
        const std::string text = P::IndicatorMarkup(c.target, c.detected, c.output).ToUTF8String();
        const std::string expected =
            "<tr><td width=40 valign=center><center><l3>" + std::string(c.name) +
            "</l3></center></td><td><indicator width=100% height=24 value=" + std::to_string(c.input) +
            " min=-100 max=100 color=550000EE /><tr height=6></tr><indicator width=100% height=24 value=" +
            std::to_string(c.out) + " min=-100 max=100 color=005500EE />";
        EXPECT_EQ(text, expected) << c.target << " " << c.detected;
    }
}

TEST_F(AutoPitchEditorTest, TheScalePanelHoldsAOneOctavePianoOnTheScaleFlags)
{
    auto* piano = dynamic_cast<ZpPiano*>(Find("piano"));
    ASSERT_NE(piano, nullptr);
    EXPECT_EQ(AutoPitch().GetPiano(), piano);
    EXPECT_EQ(piano->GetOctaveCount(), 1);
    EXPECT_EQ(piano->GetFirstOctave(), 0);
    ASSERT_NE(piano->GetScrollBar(), nullptr);
    EXPECT_FALSE(piano->GetScrollBar()->IsVisible());
    // The whole octave is shown: every key can be reached.
    EXPECT_GE(piano->GetClientRect().right - piano->GetClientRect().left + 1, ZpPiano::kOctaveWidth);
    for (const char* name : {"Scale", "Reset", "ScaleType", "Log", "C", "C#", "F#", "B", "settings", "Bypass"})
        EXPECT_NE(Find(name), nullptr) << name;
    for (const char* name : {"random", "upsampling", "MultiParameters"})
        EXPECT_EQ(Find(name), nullptr) << name;
    auto* type = dynamic_cast<ZpSelector*>(Find("ScaleType"));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetItemCount(), 4);
    EXPECT_EQ(Flags(), "111111111111");

    // Keys toggle the flags in place; the state and the automation values follow.
    const int32_t top = piano->GetClientRect().top + 4, left = piano->GetClientRect().left;
    struct Key
    {
        int32_t x; // in the upper part of the key area: black and white keys alternate there
        const char* flags;
    } keys[] = {{left + 4, "011111111111"}, {left + 14, "001111111111"}, {left + 104, "001111111110"},
                {left + 4, "101111111110"}};
    for (const Key& key : keys)
    {
        Click(piano, key.x, top);
        EXPECT_EQ(Flags(), key.flags) << key.x;
        EXPECT_EQ(StoredScale(), key.flags);
    }
    EXPECT_EQ(AutoPitch().GetScaleAdapter().GetValue(1), 0.0);
    EXPECT_EQ(AutoPitch().GetScaleAdapter().GetValue(2), 1.0);
}

TEST_F(AutoPitchEditorTest, RootButtonsApplyTheChosenScaleTypeAndResetRestoresChromatic)
{
    auto* type = dynamic_cast<ZpSelector*>(Find("ScaleType"));
    ASSERT_NE(type, nullptr);
    // Choosing a type alone changes no flag.
    const ZpRect major = type->GetItemRect(1);
    Click(type, (major.left + major.right) / 2, (major.top + major.bottom) / 2);
    EXPECT_EQ(AutoPitch().mScaleType, 1);
    EXPECT_EQ(Flags(), "111111111111");

    struct Root
    {
        const char* button;
        int32_t type;
        int32_t note;
        const char* flags;
    } roots[] = {
        {"D", 1, 2, "011010110101"},  // D major: C# D E F# G A B
        {"A", 2, 9, "101011010101"},  // A minor: the white keys
        {"C", 3, 0, "101010010100"},  // C pentatonic
        {"B", 0, 11, "111111111111"}, // chromatic at any root
    };
    for (const Root& r : roots)
    {
        if (AutoPitch().mScaleType != r.type)
        {
            const ZpRect item = type->GetItemRect(r.type);
            Click(type, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
        }
        ASSERT_EQ(AutoPitch().mScaleType, r.type);
        ZpControl* button = Find(r.button);
        ASSERT_NE(button, nullptr) << r.button;
        ClickCentre(button);
        EXPECT_EQ(AutoPitch().mScaleNote, r.note) << r.button;
        EXPECT_EQ(Flags(), r.flags) << r.button;
        EXPECT_EQ(StoredScale(), r.flags) << r.button;
    }

    // "Reset" after a scale with holes: chromatic again, and every channel's phases start afresh.
    const ZpRect item = type->GetItemRect(1);
    Click(type, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
    ClickCentre(Find("E"));
    ASSERT_EQ(Flags(), "010110101101"); // E major: E F# G# A B C# D#
    for (int32_t c = 0; c < P::kChannels; c++)
    {
        AutoPitch().GetPhaseMemory(c).mPhase[3] = 1.5;
        AutoPitch().GetPhaseMemory(c).mSilent = true;
    }
    ClickCentre(Find("Reset"));
    EXPECT_EQ(Flags(), "111111111111");
    for (int32_t c = 0; c < P::kChannels; c++)
    {
        EXPECT_EQ(AutoPitch().GetPhaseMemory(c).mPhase[3], 0.0) << c;
        EXPECT_FALSE(AutoPitch().GetPhaseMemory(c).mSilent) << c;
    }
}

TEST_F(AutoPitchEditorTest, TheIndicatorFollowsTheCorrectionAndItsGoldens)
{
    // Before any audio: the note C of the display values, both bars at 0.
    EXPECT_EQ(AutoPitch().mDisplayTargetNote, 48);
    EXPECT_EQ(AutoPitch().GetIndicatorText(), P::IndicatorMarkup(48, 48.0, 48.0));
    ExpectGolden("auto_pitch_editor");

    // Silence runs: no pitch, no note.
    Play([](int64_t) { return 0.0f; }, 4096);
    EXPECT_EQ(AutoPitch().mDisplayTargetNote, -1);

    // 450 Hz at full depth and speed: the target is A (57), the input 39 cents sharp, the output on it.
    AutoPitch().GetRecord(P::kDepth).mReal.mValue = 1.0;
    AutoPitch().GetRecord(P::kSpeed).mReal.mValue = 1.0;
    Play([](int64_t i) { return static_cast<float>(0.5 * std::sin(2.0 * 3.14159265358979323846 * 450.0 * i / 44100)); },
         44100);
    EXPECT_EQ(AutoPitch().mDisplayTargetNote, 57);
    const double cents = 1200.0 * std::log2(450.0 / 440.0); // 38.9
    EXPECT_NEAR((AutoPitch().mDisplayDetectedNote - 57) * 100.0, cents, 2.0);
    EXPECT_NEAR((AutoPitch().mDisplayOutputNote - 57) * 100.0, 0.0, 0.5);
    // The editor timer while the host shows the editor (the flag AttachEditor sets) refreshes it.
    static_cast<ZpAudioPlugin&>(*plugin).SetEditorOpen(true);
    plugin->ProcessUpdate();
    EXPECT_EQ(AutoPitch().GetIndicatorText(), P::IndicatorMarkup(57, AutoPitch().mDisplayDetectedNote,
                                                                  AutoPitch().mDisplayOutputNote));
    EXPECT_NE(AutoPitch().GetIndicatorText().ToUTF8String().find("<l3>A</l3>"), std::string::npos);
    EXPECT_NE(AutoPitch().GetIndicatorText().ToUTF8String().find("value=39 "), std::string::npos);
    // D major on the piano beside the tuned indicator.
    const ZpRect major = dynamic_cast<ZpSelector*>(Find("ScaleType"))->GetItemRect(1);
    Click(Find("ScaleType"), (major.left + major.right) / 2, (major.top + major.bottom) / 2);
    ClickCentre(Find("D"));
    ExpectGolden("auto_pitch_editor_tuned");

    static_cast<ZpAudioPlugin&>(*plugin).SetEditorOpen(false);
    plugin->DestroyEditor();
    EXPECT_EQ(AutoPitch().GetPiano(), nullptr);
    EXPECT_EQ(AutoPitch().GetIndicator(), nullptr);
    // With the editor gone, the handlers and the timer skip the controls.
    AutoPitch().ApplyScale(0);
    AutoPitch().ProcessUpdate();
}

// Without a readable "Style.cfg" the editor's window manager takes the product's default style
// configuration: its four colours on the pack (the silver style itself is not installed here).
TEST_F(AutoPitchStyleTest, WithoutAReadableStyleFileTheEditorTakesTheProductsDefaultColours)
{
    OpenAutoPitch();
    const std::string pack = MainColors();
    ASSERT_NE(pack, "8787507C F9A002FF E7DE81DC 2CE312FF ");
    struct Case
    {
        const char* file; // null: no file
        bool takesDefault;
    };
    for (const Case& c : {Case{"<StyleConfiguration ResizeX=\"1\" ResizeY=\"1\"/>", false},
                          Case{"<Other/>", true}, Case{"not XML", true}, Case{nullptr, true}})
    {
        if (ZpPathExists(GetStyleConfigurationPath()))
            ZpDeletePath(GetStyleConfigurationPath(), false);
        if (c.file != nullptr)
            Write(GetStyleConfigurationPath(), c.file);
        plugin->ApplyEditorStyleConfiguration(Style(), windows);
        EXPECT_EQ(MainColors(), c.takesDefault ? "8787507C F9A002FF E7DE81DC 2CE312FF " : pack)
            << (c.file != nullptr ? c.file : "no file");
        if (c.takesDefault)
        {
            EXPECT_EQ(Style().GetMainColor(1), ZpColor(0x02, 0xA0, 0xF9, 0xFF)) << "blue, green, red, alpha";
        }
    }
}
