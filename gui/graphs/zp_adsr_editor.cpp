/*
 * Binds knobs and two graph views straight to the fields of one ZpADSR, so an edit writes the
 * setting itself and nothing has to be copied back. Both pages show the same mGraph, and
 * ShowEnvelope decides which envelope it holds: a drawn part of the ADSR or a scaled copy of the
 * resulting curve. Knob and graph edits arrive in OnValueChange, mode and selector changes in
 * OnCustomShapeChange; both rebuild the ADSR and then call Repaint, which brings the controls in
 * line with it. The rebuild has to come before Repaint, because the preview is copied from the
 * rebuilt curve.
 */
#include "gui/graphs/zp_adsr_editor.h"

#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_labeled_rows.h"
#include "gui/controls/zp_selector.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/graphs/zp_graph_editor.h"
#include "gui/window/layouts/zp_layout.h"
#include "gui/window/layouts/zp_layout_grid.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/values/zp_value_scale.h"
#include "gui/window/values/zp_value_units.h"

#include <algorithm>

namespace {

ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString(text));
}

// The knob's value over a setting: times on a fourth-power scale in milliseconds, the sustain
// level in decibels, shapes and smoothing in percent.
ZpValue* SettingValue(ZpADSR& adsr, int32_t setting)
{
    // The returned value refers to this field and keeps no number of its own, so the ADSR must
    // outlive the knob.
    ZpRelaxed<double>& field = adsr.settings[setting];
    switch (setting)
    {
    case ZpADSR::kSustain: {
        auto* value = new ZpValueVolume(ZpValueRef<double>::Of(field), 0.0, 1.0);
        // The steps are float literals widened to double, so they are the nearest float values and
        // not exactly 0.0004 and 0.1.
        value->SetSteps(static_cast<double>(0.0004f), static_cast<double>(0.1f));
        return value;
    }
    case ZpADSR::kAttackShape:
    case ZpADSR::kDecayShape:
    case ZpADSR::kReleaseShape:
        return new ZpValuePercents(ZpValueRef<double>::Of(field), -1.0, 1.0);
    case ZpADSR::kSmoothing:
        return new ZpValuePercents(ZpValueRef<double>::Of(field), 0.0, 1.0);
    // Delay, attack, hold, decay and release end up here: the five settings without a case of
    // their own.
    default: {
        auto* time = new ZpValueTimeMS(ZpValueRef<double>::Of(field), 0.0, 10.0);
        time->SetSteps(static_cast<double>(0.001f), static_cast<double>(0.01f));
        return new ZpValueScalePower<4>(time, true);
    }
    }
}

const char* SettingName(int32_t setting)
{
    // Indexed directly by the setting's number, so the order must follow the ZpADSR settings and
    // the argument must lie in 0 to 9. A new setting needs its name at the matching place.
    static const char* const names[] = {"Delay",     "Attack",    "Hold",        "Decay",      "Release",
                                        "Sustain",   "Smoothing", "AttackShape", "DecayShape", "ReleaseShape"};
    return names[setting];
}

} // namespace

// mADSR is non-null whichever way the editor is made, so the other methods use it without a check.
// An ADSR that is passed in stays the caller's and must outlive the editor.
ZpADSREditor::ZpADSREditor(ZpControl* parent, const ZpString& name, ZpADSR* adsr, bool graphAtSide, bool narrow,
                           ZpControl* captionHost)
    : ZpPanel(parent, name, false)
    , mADSR(adsr != nullptr ? adsr : &mOwnADSR)
{
    // Gives the graph an envelope to hold while the pages are built; the Repaint at the end of the
    // constructor replaces it through ShowEnvelope.
    mGraph.CreateOwnEnvelope();
    // Just the own ADSR is calculated here. One that was passed in is shown with the curve it
    // already has.
    if (adsr == nullptr)
        mOwnADSR.Update();
    // The button may sit in another control, but its click is still handled by this editor.
    ZpControl* host = captionHost != nullptr ? captionHost : this;
    ZpContent pencil;
    pencil.Edit().SetStdIcon(static_cast<int32_t>(ZpStdIcon::kPencil));
    mCustomShape = new ZpButton(host, ZpString("CustomShape"), pencil, this, &ZpADSREditor::OnCustomShapeClick);
    mCustomShape->SetSwitchable(true);
    mCustomShape->SetFlag(kIndependentlyEnabled, true);
    mCustomShape->SetLayoutRatio(0, mCustomShape->GetLayoutRatioY());
    mCustomShape->SetHelpText(
        Tr("<name><img icon=pencil> button</name> enables custom shape mode, which lets you draw your own attack and "
           "release stages using the envelope system. Both parts are then automatically connected to form the "
           "resulting envelope."));
    (new ZpLayoutTop(host))->AddControl(mCustomShape);

    mNormal = new ZpContainer(this, ZpString("EditorNormal"));
    mCustom = new ZpContainer(this, ZpString("EditorCustom"));
    // Both pages share the same space; Repaint makes exactly one of them visible.
    auto* pages = new ZpLayoutSwitch(this);
    pages->AddControl(mNormal);
    pages->AddControl(mCustom);

    // Normal mode: the resulting envelope and the ten knobs.
    mNormalGraph = new ZpGraphEditor(mNormal, ZpString("envelope"));
    mNormalGraph->SetMinimalClientSize(mNormalGraph->ScaleWidth(250), 0);
    mNormalGraph->AddGraph(&mGraph, true);
    if (graphAtSide)
    {
        auto* side = new ZpLayoutRight(mNormal);
        side->SetLayoutSpace(100);
        side->AddControl(mNormalGraph);
    }
    else
        mNormal->SetClientLayoutControl(mNormalGraph);
    if (!narrow)
        SetMinimalClientSize(340, 0);
    // The knobs below the graph (beside it when the graph is at the side).
    auto* knobs = new ZpContainer(mNormal, ZpString("Knobs"));
    if (graphAtSide)
        mNormal->SetClientLayoutControl(knobs);
    else
        (new ZpLayoutBottom(mNormal))->AddControl(knobs);
    auto* grid = new ZpLayoutGrid(knobs, narrow ? 2 : 4, 0);
    struct Row
    {
        int32_t setting;
        const char* caption;
        const char* narrowCaption;
        int32_t skip;
    };
    // The skips keep each stage on its own line of the four-column grid, with two cells for a
    // labelled knob: Delay and two skipped cells fill the first line, Attack and its Shape the
    // second, Hold and two skipped cells the third. Adding or moving a row means recounting the
    // skips.
    const Row rows[] = {
        {ZpADSR::kDelay, "Delay", "Delay", 2},
        {ZpADSR::kAttack, "Attack", "Attack", 0},
        {ZpADSR::kAttackShape, "Shape", "Attack shape", 0},
        {ZpADSR::kHold, "Hold", "Hold", 2},
        {ZpADSR::kDecay, "Decay", "Decay", 0},
        {ZpADSR::kDecayShape, "Shape", "Decay shape", 0},
        {ZpADSR::kSustain, "Sustain", "Sustain", 2},
        {ZpADSR::kRelease, "Release", "Release", 0},
        {ZpADSR::kReleaseShape, "Shape", "Release shape", 0},
        {ZpADSR::kSmoothing, "Smoothing", "Smoothing", 0},
    };
    for (const Row& row : rows)
    {
        // The control's name comes from SettingName and not from the caption, since three of the
        // wide captions are just "Shape".
        ZpTracker* knob = AddKnob(knobs, row.setting, SettingName(row.setting));
        ZpAddLabeledRow(*grid, knobs, knob, narrow ? row.narrowCaption : row.caption);
        if (!narrow && row.skip > 0)
            grid->SkipCells(row.skip);
    }

    // Custom mode: the part selector, the drawn envelope and the two times.
    auto* customGrid = new ZpLayoutGrid(mCustom, 2, 0);
    // A second pair of knobs on the same two fields as in normal mode. Repaint refreshes all
    // knobs, so the hidden pair does not go stale.
    ZpAddLabeledRow(*customGrid, mCustom, AddKnob(mCustom, ZpADSR::kAttack, "Attack"), "Attack");
    ZpAddLabeledRow(*customGrid, mCustom, AddKnob(mCustom, ZpADSR::kRelease, "Release"), "Release");
    mSelector = new ZpSelector(mCustom, ZpString("Selector"), nullptr, false);
    // ShowEnvelope relies on this order: 0 is the preview, 1 the attack part, 2 the release part.
    for (const char* item : {"Preview", "Attack", "Release"})
        mSelector->AddItem(ZpContent(Tr(item)));
    mSelector->SetHelpText(
        Tr("<name>Selector</name> lets you select current part of the custom envelope. <value>Preview</value> "
           "displays the resulting envelope. <value>Attack</value> lets you edit attack part of the envelope and "
           "<value>Release</value> lets you edit the release part."));
    mSelector->GetNotifyEvent().Connect(this, &ZpADSREditor::OnCustomShapeChange);
    (new ZpLayoutTop(mCustom))->AddControl(mSelector);
    mCustomGraph = new ZpGraphEditor(mCustom, ZpString("envelope"));
    mCustomGraph->SetMinimalClientSize(mCustomGraph->ScaleWidth(250), 0);
    mCustomGraph->AddGraph(&mGraph, true);
    mCustom->SetClientLayoutControl(mCustomGraph);
    mGraph.mChangeEvent.Connect(this, &ZpADSREditor::OnValueChange);

    Repaint();
}

ZpADSREditor::~ZpADSREditor()
{
    // The graph editors forget the graph before it goes (they are destroyed after this body).
    mNormalGraph->RemoveAllGraphs();
    mCustomGraph->RemoveAllGraphs();
    // The graph may still point at an envelope inside the ADSR, so it lets go of it here without
    // deleting it.
    mGraph.SetEnvelope(nullptr, false);
}

ZpTracker* ZpADSREditor::AddKnob(ZpControl* parent, int32_t setting, const char* name)
{
    auto* knob = new ZpTracker(parent, ZpString(name), SettingValue(*mADSR, setting), true);
    knob->GetNotifyEvent().Connect(this, &ZpADSREditor::OnValueChange);
    // mKnobs and mKnobSettings run in parallel: entry i of one belongs to entry i of the other, so
    // both must grow together.
    mKnobs.push_back(knob);
    mKnobSettings.push_back(setting);
    return knob;
}

ZpTracker* ZpADSREditor::GetKnob(int32_t setting) const
{
    // Attack and release exist twice. A normal-mode knob sits in the "Knobs" container, whose
    // parent is mNormal; a custom-mode knob sits directly in mCustom, whose parent is this editor,
    // so it fails the test.
    for (size_t i = 0; i < mKnobs.size(); ++i)
        if (mKnobSettings[i] == setting && mKnobs[i]->GetParent()->GetParent() == mNormal)
            return mKnobs[i];
    return nullptr;
}

void ZpADSREditor::OnValueChange(const ZpOnNotifyParams&)
{
    Notify();
    // Must precede Repaint, or the preview would copy the curve from before this edit.
    mADSR->Update();
    Repaint();
}

void ZpADSREditor::OnCustomShapeClick(const ZpOnClickParams& params)
{
    OnCustomShapeChange(ZpOnNotifyParams{params.processor, params.sender});
}

void ZpADSREditor::OnCustomShapeChange(const ZpOnNotifyParams&)
{
    {
        ZpLockGuard guard(mADSR->GetLock());
        // The mode is read from the button, so when the selector is what changed, this writes the
        // same value again.
        mADSR->custom = mCustomShape->IsSwitched();
    }
    mADSR->Update();
    Notify();
    Repaint();
    // The other page may have become visible.
    Relayout();
}

void ZpADSREditor::ShowEnvelope()
{
    const int32_t part = mSelector->GetSelection();
    // Outside custom mode the selection is ignored, so a part left selected there does not replace
    // the preview on the normal page.
    if (mADSR->custom && (part == 1 || part == 2))
    {
        // The drawn part itself, edited in place under the ADSR's lock.
        mGraph.mLock = mADSR->GetLock();
        mGraph.SetEnvelope(part == 1 ? &mADSR->attackEnvelope : &mADSR->releaseEnvelope, false);
        mGraph.SetFlag(ZpGraph::kEnabled, true);
        return;
    }
    // A read-only copy of the resulting envelope over the graph's width 0 .. 1.
    auto* copy = new ZpEnvelope;
    {
        // The lock keeps the curve from being rebuilt halfway through the copy.
        ZpLockGuard guard(mADSR->GetLock());
        *copy = mADSR->curve;
    }
    const int32_t count = copy->GetCount();
    // The last point's x is taken as the length. Points at 0, 0.5 and 2 become 0, 0.25 and 1; an
    // empty or zero-length curve skips the division.
    const double end = count > 0 ? (*copy)[count - 1].x : 0.0;
    if (end > 0.0)
        for (int32_t i = 0; i < count; ++i)
            (*copy)[i].x /= end;
    copy->minx = 0.0;
    copy->maxx = 1.0;
    // The copy belongs to this graph alone, so the ADSR's lock is no longer needed for it.
    mGraph.mLock = nullptr;
    mGraph.SetEnvelope(copy, true);
    mGraph.SetFlag(ZpGraph::kEnabled, false);
}

void ZpADSREditor::Repaint()
{
    Invalidate();
    // The ADSR decides the mode and the button follows, so a change made outside the editor shows
    // up here too.
    mCustomState = mADSR->custom;
    mCustomShape->SetSwitched(mCustomState);
    mNormal->SetVisible(!mCustomState);
    mCustom->SetVisible(mCustomState);
    for (ZpTracker* knob : mKnobs)
        knob->Repaint();
    // Must come before the graph editor is repainted, so that it draws the newly chosen envelope.
    ShowEnvelope();
    (mCustomState ? mCustomGraph : mNormalGraph)->Repaint();
    (mCustomState ? mCustomGraph : mNormalGraph)->Invalidate();
}
