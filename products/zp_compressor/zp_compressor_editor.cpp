/*
 * Builds the compressor's panel content and keeps it in step with the effect. Create lays the rows
 * out around the graph under the tree's write lock; from then on the controls call back into the
 * effect. The side-chain controls edit a copy that is handed over whole, while the custom shape's
 * graph edits the effect's own envelope under the effect's lock. Refresh goes the other way and
 * brings the effect's values to the meters and graphs. The rows below the graph depend on the
 * plot's horizontal span, so a moved plot leads to another layout of the panel.
 */
#include "products/zp_compressor/zp_compressor_editor.h"

#include <algorithm>

#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_statics.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/values/zp_value_units.h"

namespace {

ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString(text));
}

ZpContent IconContent(ZpStdIcon icon)
{
    ZpContent content;
    content.Edit().SetStdIcon(static_cast<int32_t>(icon));
    return content;
}

// A row below the graph, narrowed to the graph's plot: the axis and the meters share the plot's
// level scale, so their labels and bars stand under the graph's own.
class PlotSpanBottom : public ZpLayoutBottom
{
public:
    PlotSpanBottom(ZpControl* owner, const ZpCompressorEditor& editor)
        : ZpLayoutBottom(owner)
        , mEditor(editor)
    {
    }
    // Narrows only the horizontal extent handed to the base layout, then gives back what the base
    // left at the full width. If the narrowed rectangle were returned instead, the next row and
    // the graph itself would shrink to the plot's width.
    ZpRect Arrange(ZpControl* owner, const ZpRect& rect) override
    {
        // The preset span is empty (right below left). While it stays so, the row takes the full
        // width.
        int32_t left = 0, right = -1;
        mEditor.GetPlotSpanInParent(left, right);
        if (right < left)
            return ZpLayoutBottom::Arrange(owner, rect);
        const ZpRect narrowed(std::max(rect.left, left), rect.top, std::min(rect.right, right), rect.bottom);
        const ZpRect rest = ZpLayoutBottom::Arrange(owner, narrowed);
        return ZpRect(rect.left, rest.top, rect.right, rest.bottom);
    }

private:
    // Held by reference, so each arrangement reads the plot span of that moment and not the one at
    // construction.
    const ZpCompressorEditor& mEditor;
};

} // namespace

ZpCompressorEditor::ZpCompressorEditor(ZpControl* parent, ZpCompressorAudioEffectPlugin& owner)
    : ZpGraphEditor(parent, ZpString("shapeeditor"))
    , mOwner(owner)
    , mShape(owner)
    , mLevel(owner)
    , mSideChain(owner.GetSideChain())
{
}

ZpCompressorEditor::~ZpCompressorEditor()
{
    // The axis control beside the editor draws with this editor's renderer.
    if (mAxisControl != nullptr)
        mAxisControl->SetRenderer(nullptr);
    // mAxis is a member and is destroyed before the base class's destructor runs, so the inherited
    // pointers to it are cleared here.
    mXAxisRenderer = mYAxisRenderer = nullptr;
}

ZpCompressorEditor* ZpCompressorEditor::Create(ZpCompressorAudioEffectPlugin& owner, ZpControl* panel)
{
    ZpRWLockGuard guard(panel->GetTreeLock(), ZpERWLock::kWrite);
    auto* editor = new ZpCompressorEditor(panel, owner);
    // Built before the rows below, so the side-chain panel takes its strip from the top of the
    // whole panel.
    editor->BuildSideChain(panel);

    editor->AddGraph(&editor->mShape, true);
    ZpEnvelopeGraph& custom = editor->mCustom;
    // The graph works on the effect's envelope itself, not on a copy. It therefore needs the
    // effect's lock, and its change event must reach CustomShapeChanged, which prepares the
    // shape's computer again.
    custom.SetEnvelope(&owner.GetCustomShape(), false);
    custom.mPointText = &ZpCompressorPointText;
    custom.mLock = owner.GetLockReference();
    custom.mChangeEvent.Connect(editor, &ZpCompressorEditor::OnShapeChanged);
    editor->AddGraph(&custom, false);
    editor->AddGraph(&editor->mLevel, false);
    editor->SetXFormatter(&ZpCompressorSquareLevelText);
    editor->SetYFormatter(&ZpCompressorSquareLevelText);
    editor->mXAxisRenderer = editor->mYAxisRenderer = &editor->mAxis;
    editor->SetHelpText(Tr("<name>Signal graph</name> defines the compession envelope. "));
    // The product panel gets its content's minimal height: the curve needs room to be read.
    editor->SetMinimalClientSize(200, 200);

    // Below the graph, top to bottom: the level axis, the output meter, the gain-reduction meter.
    editor->mReduction = new ZpCompressorReductionMeter(panel, ZpString("gainreduction"), false);
    editor->mOutput = new ZpCompressorOutputMeter(panel, ZpString("output"), false);
    editor->mAxisControl = new ZpStaticAxis(panel, ZpString("dBaxis"), &editor->mAxis);
    // Each bottom layout takes its strip from what the one before it left, so the loop runs from
    // the lowest row upwards: gain reduction, output, axis.
    for (ZpControl* below : {static_cast<ZpControl*>(editor->mReduction), static_cast<ZpControl*>(editor->mOutput),
                             static_cast<ZpControl*>(editor->mAxisControl)})
        (new PlotSpanBottom(panel, *editor))->AddControl(below);
    panel->SetClientLayoutControl(editor);
    return editor;
}

// The plot rectangle is relative to this editor; adding the editor's own position gives panel
// coordinates. An empty plot at position 0 can still give right below left, which PlotSpanBottom
// tests for.
void ZpCompressorEditor::GetPlotSpanInParent(int32_t& left, int32_t& right) const
{
    const ZpRect& plot = GetPlotRect();
    left = GetPosX() + plot.left;
    right = GetPosX() + plot.right;
}

// The base call comes first, so that the span is read after the base has done its update. The new
// span is stored before Relayout: if the relayout leads back here with the same span, the
// comparison ends the recursion.
void ZpCompressorEditor::UpdateVisibleRect()
{
    ZpGraphEditor::UpdateVisibleRect();
    int32_t left = 0, right = -1;
    GetPlotSpanInParent(left, right);
    if (left == mSpanLeft && right == mSpanRight)
        return;
    mSpanLeft = left;
    mSpanRight = right;
    if (ZpControl* panel = GetParent())
        panel->Relayout();
}

void ZpCompressorEditor::BuildSideChain(ZpControl* panel)
{
    auto* sideChain = new ZpPanel(panel, ZpString("sidechain"), true);
    sideChain->SetCaption(Tr("Side-chain"), 2);
    sideChain->SetHelpText(
        Tr("<name>Side-chain panel</name> provides filtering original signal for RMS detection. It is useful when "
           "you want to remove high volume peaks of some frequency content. For example de-essing typically reduces "
           "\"s\" sound contained in about 2.5kHz and above, which is often far louder than the rest of recorded "
           "voice signal. Note that since filtered signal is typically lower in amplitude, volume maximization is "
           "not recommended, since it may increase the volume much more than necessary."));
    (new ZpLayoutTop(panel))->AddControl(sideChain);

    mEnabled = new ZpButton(sideChain, ZpString("enabled"), IconContent(ZpStdIcon::kEnable), this,
                            &ZpCompressorEditor::OnSideChainClick);
    mEnabled->SetHelpText(Tr("<name><img icon=enable> button</name> enables or disables the side-chain."));
    mPlay = new ZpButton(sideChain, ZpString("SideChainPlay"), IconContent(ZpStdIcon::kPlay), this,
                         &ZpCompressorEditor::OnSideChainClick);
    mPlay->SetHelpText(
        Tr("<name><img icon=play> button</name> toggles playback of the filtered signal instead of real effect output."));
    for (ZpButton* button : {mEnabled, mPlay})
    {
        button->SetSwitchable(true);
        button->SetLayoutRatio(0, button->GetLayoutRatioY());
        (new ZpLayoutLeft(sideChain))->AddControl(button);
    }
    // The buttons start from the copy of the effect's side-chain taken in the constructor.
    mEnabled->SetSwitched(mSideChain.enabled);
    mPlay->SetSwitched(mSideChain.play);

    auto* trackers = new ZpLayoutHorizontal(sideChain);
    // The names follow the frequency, not the filter: the lower bound of the band is the high-pass
    // cutoff, the upper bound the low-pass cutoff. Both trackers write straight into mSideChain.
    auto* low = new ZpValueFrequency(ZpValueRef<double>::Of(mSideChain.minFrequency), 20.0, 20000.0);
    mHighPass = new ZpTracker(sideChain, ZpString("highpass"), low, true);
    mHighPass->SetCaption(Tr("High-pass"), 1);
    auto* high = new ZpValueFrequency(ZpValueRef<double>::Of(mSideChain.maxFrequency), 20.0, 20000.0);
    mLowPass = new ZpTracker(sideChain, ZpString("lowpass"), high, true);
    mLowPass->SetCaption(Tr("Low-pass"), 1);
    for (ZpTracker* tracker : {mHighPass, mLowPass})
    {
        tracker->GetNotifyEvent().Connect(this, &ZpCompressorEditor::OnSideChainNotify);
        trackers->AddControl(tracker);
    }
}

// The trackers have already changed the frequencies in mSideChain through their value references;
// only the button states have to be fetched before the whole structure goes to the effect.
void ZpCompressorEditor::SideChainEdited()
{
    mSideChain.enabled = mEnabled->IsSwitched();
    mSideChain.play = mPlay->IsSwitched();
    mOwner.SetSideChain(mSideChain);
}

void ZpCompressorEditor::Refresh()
{
    mOutput->Refresh(mOwner);
    mReduction->Refresh(mOwner);
    const bool custom = mOwner.GetRecord(ZpCompressorAudioEffectPlugin::kCustomShape).mBoolean.mValue != 0;
    // The flags are touched only when the record and the graph disagree. Visible and enabled
    // change together, so a hidden shape is not left enabled.
    if (mCustom.HasFlag(ZpGraph::kVisible) != custom)
    {
        mCustom.SetFlag(ZpGraph::kVisible, custom);
        mCustom.SetFlag(ZpGraph::kEnabled, custom);
    }
    RequestRepaint();
}
