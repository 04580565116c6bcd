/*
 * Connects the graph editor to the wave shaper's own curve, so edits change the effect's envelope
 * in place. The graph gets the effect's processing lock, and each change event is passed to
 * CurveChanged, which has the curve prepared again.
 */
#include "products/zp_wave_shaper/zp_wave_shaper_editor.h"

#include "core/zp_translation.h"
#include "products/common/zp_level_texts.h"
#include "products/zp_wave_shaper/zp_wave_shaper_effect.h"

ZpWaveShaperEditor::ZpWaveShaperEditor(ZpControl* panel, ZpWaveShaperAudioEffectPlugin& owner)
    : ZpGraphEditor(panel, ZpString("shapeeditor"))
    , mOwner(owner)
{
    mCurve.SetEnvelope(&owner.GetCurve(), false);
    mCurve.mLock = owner.GetLockReference();
    mCurve.mPointText = &ZpSquaredPointText;
    mCurve.mChangeEvent.Connect(this, &ZpWaveShaperEditor::OnCurveChanged);
    AddGraph(&mCurve, true);
    SetXFormatter(&ZpSquaredLevelText);
    SetYFormatter(&ZpSquaredLevelText);
    // Both axes share one renderer.
    mXAxisRenderer = mYAxisRenderer = &mAxis;
    // The curve fills what the product panel leaves, and needs room to be drawn.
    SetMinimalClientSize(240, 240);
    SetHelpText(ZpTranslate(ZpString("<name>Signal graph</name> defines the wave shaping envelope. On the X axis you "
                                     "can read source signal values and corresponding Y ones are the results.")));
}

// The graph and the axis renderer are members, destroyed before the base class's destructor runs,
// so the base must let go of them here.
ZpWaveShaperEditor::~ZpWaveShaperEditor()
{
    RemoveAllGraphs();
    mXAxisRenderer = mYAxisRenderer = nullptr;
}

void ZpWaveShaperEditor::OnCurveChanged(const ZpOnNotifyParams&)
{
    mOwner.CurveChanged();
}
