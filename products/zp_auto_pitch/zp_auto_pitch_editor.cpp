// The automatic pitch corrector's editor content: the "Scale" panel (a one-octave piano bound to
// the scale flags, "Reset", twelve root-note buttons and the scale type) and the tuning indicator.
#include "products/zp_auto_pitch/zp_auto_pitch_effect.h"

#include "core/zp_exception.h"
#include "core/zp_formatter.h"
#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_piano.h"
#include "gui/controls/zp_scroll_bar.h"
#include "gui/controls/zp_selector.h"
#include "gui/controls/zp_statics.h"
#include "gui/window/layouts/zp_layout.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_content_data.h"
#include "io/zp_xml_item.h"
#include "plugin/editor/zp_plugin_editor.h"

#include <algorithm>
#include <cmath>

namespace {

using Plugin = ZpAutoPitchAudioEffectPlugin;

// The position in this list is the index the selector exchanges with mScaleType, so a change of
// order changes which name an index stands for.
const char* const kScaleTypes[4] = {"Chromatic", "Major", "Minor", "Pentatonic"};

// The placeholders take the note name, the input's deviation and the output's deviation, in that
// order. The bars span -100 to 100 while Deviation stays within -50 to 50, so a bar fills at most
// half of its side.
const char* const kIndicatorPattern =
    "<tr><td width=40 valign=center><center><l3>{0}</l3></center></td><td><indicator width=100% height=24 "
    "value={1} min=-100 max=100 color=550000EE /><tr height=6></tr><indicator width=100% height=24 value={2} "
    "min=-100 max=100 color=005500EE />";

const char* const kScaleHelp =
    "<name>Scale panel</name> contains configuration for current song's scale. The plugin will then allow only "
    "enabled notes to be played. You can either manually set the notes to play using the piano keyboard on the "
    "left, or use the predefined set of basic scales. Default scale is chromatic, which allows all 12 semitones to "
    "be played. Note that you can automate each semitone.";
const char* const kResetHelp = "<name>Reset button</name> restores the original chromatic scale.";
const char* const kIndicatorHelp =
    "<name>Tuning indicator</name> displays how closely the input and output are in tune. On the left you can see "
    "the note chosen to be the best for actual input. <value>Red bar</value> shows the tuning of the input. "
    "<value>Green bar</value> shows the same thing for the output, hence in most cases this will be smaller than "
    "the red bar, since the output will be more in tune than the input.";

// Cents from the target, the nearest integer (halves up), held to -50 .. 50.
int64_t Deviation(double note, int32_t target)
{
    // A note of 69.3 against target 69 gives about 30.5 before the floor, hence 30; 70.2 gives 120
    // and is held at 50. A NaN or infinite result becomes 0 before the cast, since converting it
    // to an integer is undefined.
    const double cents = std::floor((note - target) * 100.0 + 0.5);
    return static_cast<int64_t>(std::isfinite(cents) ? std::clamp(cents, -50.0, 50.0) : 0.0);
}

} // namespace

ZpString Plugin::IndicatorMarkup(int32_t target, double detected, double output)
{
    ZpFormatter formatter(kIndicatorPattern);
    // A negative target means that no note is chosen: the name is empty and both bars rest at 0.
    // Both branches add three values, one for each placeholder of the pattern.
    if (target >= 0)
        formatter.Add(PitchClassName(target)).AddInteger(Deviation(detected, target)).AddInteger(
            Deviation(output, target));
    else
        formatter.Add("").AddInteger(0).AddInteger(0);
    return formatter.GetText();
}

void Plugin::UpdateIndicator()
{
    // Keeps EditorClosed from clearing mIndicator between the test and its use. CreateEditor calls
    // this while holding the same lock, so the lock has to let one thread enter it again.
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    if (mIndicator == nullptr)
        return;
    try
    {
        const ZpString text = IndicatorMarkup(mDisplayTargetNote, mDisplayDetectedNote, mDisplayOutputNote);
        ZpContent content;
        content.Edit().SetSTML(text);
        mIndicator->SetContent(content);
        // Recorded after SetContent has succeeded, so a text that fails to parse replaces neither
        // the display nor this copy.
        mIndicatorText = text;
    }
    catch (const ZpException&)
    {
        // A text that does not parse leaves the last one shown.
    }
}

void Plugin::CreateEditor(void* panel)
{
    auto* parent = static_cast<ZpControl*>(panel);
    if (parent == nullptr)
        return;
    // Held for the whole build, so mPiano and mIndicator are not used by the other lock holders
    // here while the panel is half made.
    ZpOptionalLockGuard guard(GetLockReference(), -1);

    auto* scale = new ZpPanel(parent, ZpString("Scale"), true);
    scale->SetHelpText(ZpTranslate(kScaleHelp));
    (new ZpLayoutTop(parent))->AddControl(scale);
    // The panel's caption: its title and the "Reset" caption button.
    scale->SetCaption(ZpTranslate("Scale"), 2);
    ZpContent resetText(ZpTranslate("Reset"));
    resetText.Edit().mTextFlags = 8;
    auto* reset = new ZpCaptionButton(ZpString("Reset"), resetText, false, ZpStorageRef<bool>());
    reset->SetHelpText(ZpTranslate(kResetHelp));
    reset->GetClickEvent().Connect(this, &Plugin::OnResetClick);
    scale->AddCaptionButton(reset);
    // The look's spacing between the caption and the keys.
    new ZpLayoutOccupyBorder(scale, 0, 4, 0, 0);

    auto* piano = new ZpPiano(scale, ZpString("piano"));
    if (ZpControl* bar = piano->GetScrollBar())
        bar->SetVisible(false);
    // The horizontal ratio becomes 0 while the piano's own vertical one is kept.
    piano->SetLayoutRatio(0, piano->GetLayoutRatioY());
    piano->SetLayoutPlacement(0);
    piano->SetOctaves(1, 0);
    // The piano is given the corrector's own flags. That is why OnPianoChange needs no key number
    // from the event and just synchronizes the scale.
    piano->SetKeyStates(mCorrector.allowed);
    piano->GetPianoEvent().Connect(this, &Plugin::OnPianoChange);
    (new ZpLayoutLeft(scale))->AddControl(piano);
    mPiano = piano;

    auto* roots = new ZpLayoutTop(scale);
    for (int32_t k = 0; k < 12; ++k)
    {
        // The control's name is more than a label: OnRootClick finds the root by comparing it with
        // PitchClassName. It has to stay untranslated and different for each of the twelve
        // buttons, or a click would pick the wrong root or none.
        auto* button = new ZpButton(scale, ZpString(PitchClassName(k)), ZpContent(ZpString(PitchClassName(k))), this,
                                    &Plugin::OnRootClick);
        button->SetMinimalClientSize(button->GetMinimalClientWidth(), 28);
        roots->AddControl(button);
    }

    auto* type = new ZpSelector(scale, ZpString("ScaleType"), nullptr, false);
    for (const char* name : kScaleTypes)
        type->AddItem(ZpContent(ZpTranslate(name)));
    // Bound to mScaleType itself, so the plug-in holds the chosen index and root clicks need to
    // pass on no more than the root.
    type->SetSelection(ZpIndexBinding::To(mScaleType), false);
    type->SetMinimalClientSize(type->GetMinimalClientWidth(), 24);
    (new ZpLayoutTop(scale))->AddControl(type);

    ZpContent empty{ZpString()};
    auto* log = new ZpStatic(parent, ZpString("Log"), empty, true);
    log->SetLayoutRatio(100, 100);
    log->SetMinimalClientSize(300, 60);
    log->SetHelpText(ZpTranslate(kIndicatorHelp));
    (new ZpLayoutTop(parent))->AddControl(log);
    // From this point UpdateIndicator has a control to write to; before it, the call would return
    // at once.
    mIndicator = log;

    // Fills the still empty control now, so it does not stay blank until the first ProcessUpdate.
    UpdateIndicator();
}

bool Plugin::GetDefaultStyleConfiguration(ZpXmlItem& configuration)
{
    // Fills the caller's item in place and returns true unconditionally, as there is no case here
    // without a default style.
    configuration.SetName(ZpString("StyleConfiguration"));
    configuration.SetAttribute(ZpString("Style"), ZpString("Silver (standard sliders)"));
    configuration.SetAttribute(ZpString("maincolor0"), ZpString("8787507C"));
    configuration.SetAttribute(ZpString("maincolor1"), ZpString("F9A002FF"));
    configuration.SetAttribute(ZpString("maincolor2"), ZpString("E7DE81DC"));
    configuration.SetAttribute(ZpString("maincolor3"), ZpString("2CE312FF"));
    return true;
}

void Plugin::EditorClosed(void*)
{
    // Only the pointers are forgotten; the controls are not deleted here. Afterwards
    // UpdateIndicator and RedrawPiano find null and do nothing, so neither touches a control of
    // the closed editor.
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    mPiano = nullptr;
    mIndicator = nullptr;
}

void Plugin::ProcessUpdate()
{
    try
    {
        // UpdateIndicator already absorbs a ZpException from building or parsing its text.
        // Whatever else is thrown gets reported here instead of passing to the caller.
        UpdateIndicator();
    }
    catch (...)
    {
        ZpReportUnexpectedException("ZpAutoPitchAudioEffectPlugin::ProcessUpdate");
    }
}

void Plugin::RedrawPiano()
{
    // Without an editor this does nothing. The lock spans both the test and the call, so
    // EditorClosed cannot clear mPiano in between.
    ZpOptionalLockGuard guard(GetLockReference(), -1);
    if (mPiano != nullptr)
        mPiano->Invalidate();
}

void Plugin::OnPianoChange(const ZpOnNotifyParams&)
{
    // The flags already carry the new key state, so the event's parameters are not needed.
    SynchronizeScale();
}

void Plugin::OnRootClick(const ZpOnClickParams& params)
{
    // The sender arrives as a general object; one that is not a control gives null from the cast,
    // and the click is ignored.
    const auto* button = dynamic_cast<const ZpControl*>(params.sender);
    if (button == nullptr)
        return;
    // Turns the button's name back into its index from CreateEditor: the button made with k = 2
    // leads to ApplyScale(2). A name that matches none of the twelve changes nothing.
    for (int32_t k = 0; k < 12; ++k)
        if (button->GetName() == ZpString(PitchClassName(k)))
        {
            ApplyScale(k);
            return;
        }
}

void Plugin::OnResetClick(const ZpOnItemParams<ZpCaptionButton*>&)
{
    ResetScale();
}
