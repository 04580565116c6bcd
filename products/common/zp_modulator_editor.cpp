/*
 * Builds the window that edits one modulator: a list of target parameters with their settings, and
 * beside it the modulator shape with five mode pages. The value controls are bound by reference to
 * fields of the ZpLFO, so an edit reaches the modulator directly and the handlers mainly bring
 * dependent controls up to date. One set of target controls serves the whole list:
 * UpdateParameterControls rebuilds the rows and binds these controls to the selected target after
 * a change of list or selection. Repaint and OnSwitch keep the enabled states of the mode pages in
 * step with their flags. The ZpLFO and the plug-in are held by reference and must outlive the
 * window.
 */
#include "products/common/zp_modulator_editor.h"

#include "core/zp_exception.h"
#include "core/zp_lock.h"
#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_labeled_rows.h"
#include "gui/controls/zp_statics.h"
#include "gui/controls/zp_tab_set.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/graphs/zp_adsr_editor.h"
#include "gui/graphs/zp_graph_editor.h"
#include "gui/graphs/zp_signal_generator_editor.h"
#include "gui/lists/zp_list_box.h"
#include "gui/window/layouts/zp_layout.h"
#include "gui/window/layouts/zp_layout_grid.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/values/zp_value_scale.h"
#include "gui/window/values/zp_value_units.h"
#include "plugin/editor/zp_editor_prompts.h"
#include "plugin/framework/zp_effect_adapter.h"
#include "products/common/zp_modulator.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kSmallCaption = 1;
constexpr int32_t kNormalCaption = 2;
// Base flags of a list row. UpdateParameterControls replaces the bits under kZpItemCheckMask with
// the target's own check state, so whatever this constant has there is ignored.
constexpr uint8_t kListItemFlags = 0x24;

// The position of a text is the number kept in a target's mRangeMode. Reordering the texts would
// make an existing number show as another mode.
const char* const kRangeModes[5] = {"Up and down", "Full range", "Up only", "Down only", "Interval"};
// The position is also the mode number stored in the modulator, and BuildModes picks the page
// builder by it. The array, the switch there and the clamp in OnModeTab must change together.
const char* const kModeTabs[5] = {"Normal", "Follower", "Envelope", "Random", "Pitch"};
const char* const kFollowerModes[3] = {"Linear", "Squared", "Logarithmic"};
const char* const kTriggerModes[2] = {"MIDI", "Audio"};
// The index is the stored channel number: 0 reads "All" and 3 reads "3", so no offset is needed
// between the text and the number.
const char* const kChannels[17] = {"All", "1", "2",  "3",  "4",  "5",  "6",  "7", "8",
                                   "9",   "10", "11", "12", "13", "14", "15", "16"};

ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString(text));
}

ZpContent Icon(ZpStdIcon icon)
{
    ZpContent content;
    content.Edit().SetStdIcon(static_cast<int32_t>(icon));
    return content;
}

// A check box's state over a flag of the modulator (one byte, 0 or 1).
ZpStorageRef<char> FlagRef(bool& flag)
{
    // The char reference aliases the bool itself, so the box changes the flag in place. A bool
    // wider than one byte would be only partly written, which this check rules out.
    static_assert(sizeof(bool) == 1);
    return ZpStorageRef<char>(reinterpret_cast<char*>(&flag));
}

// A flag the blocks read: the box writes its byte as a relaxed atomic.
ZpStorageRef<char> FlagRef(ZpRelaxed<bool>& flag)
{
    return FlagRef(flag.mRaw);
}

// A value of type V over a real record's current value, its range and its default.
template <class V>
V* Over(ZpEffectParameter& record)
{
    // The value refers to the number inside the record and does not hold one of its own, so the
    // record must live as long as the control that shows it. The limits and the default are handed
    // over once, when the value is made.
    auto* value = new V(ZpValueRef<double>::Of(record.mReal.mValue), record.mReal.mMinimum, record.mReal.mMaximum);
    value->SetDefaultNumber(record.mReal.mDefault);
    return value;
}

ZpValueInt* OverInteger(ZpEffectParameter& record)
{
    auto* value = new ZpValueInt(ZpValueRef<int32_t>::Of(record.mInteger.mValue), record.mInteger.mMinimum,
                                 record.mInteger.mMaximum);
    value->SetDefaultNumber(record.mInteger.mDefault);
    value->SetDisplayPattern(ZpString("{+0}"));
    return value;
}

ZpValue* Squared(ZpValue* inner)
{
    return new ZpValueScaleSqr(inner, true);
}

// What the Value and MaxValue texts of the selected target need: the plug-in, the target and
// which of its two values.
struct TargetTag : public ZpObject
{
    ZpAudioEffectPluginToAudioPluginAdapter* mPlugin = nullptr;
    ZpLFOParameter* mTarget = nullptr;
    bool mMax = false;
};

// The target parameter's own texts: a typed text is parsed by the parameter and clamped to 0 .. 1.
ZpString& TargetValueText(ZpString& result, const ZpValue& value, const ZpString& input)
{
    // The unchecked cast relies on TargetValue, which links a TargetTag to the value before it
    // installs this callback. Without a tag or a target the value falls back to its plain number
    // format.
    auto* tag = static_cast<TargetTag*>(value.GetLinkedObject());
    if (tag == nullptr || tag->mTarget == nullptr)
        return result = value.FormatValue();
    // A reference and not a copy: the assignment below stores the typed number in the target
    // itself. mMax decides whether that is the end of the interval or its start.
    ZpRelaxed<double>& field = tag->mMax ? tag->mTarget->MaxValue.mReal.mValue : tag->mTarget->Value.mReal.mValue;
    const int32_t index = tag->mTarget->mIndex;
    // One callback serves both directions. A text that is not empty is typed input to be parsed,
    // while an empty one asks for the current value as text.
    if (!input.IsEmpty())
    {
        // A target without a parameter has a negative index and yields NAN. The finite check must
        // come before the clamp, because std::clamp would let NAN through; a text that fails it
        // leaves the stored value unchanged. A parsed 1.3 is stored as 1.0, and -0.2 as 0.0.
        const double v = index >= 0 ? tag->mPlugin->ParseParameterValueName(index, input) : NAN;
        if (std::isfinite(v))
            field = std::clamp(v, 0.0, 1.0);
        // The typed text is returned as it was entered, even if the number was clamped or not
        // accepted.
        return result = input;
    }
    return result = index >= 0 ? tag->mPlugin->GetParameterValueNameFrom01(index, field) : value.FormatValue();
}

ZpValueDouble* TargetValue(ZpAudioEffectPluginToAudioPluginAdapter& plugin, ZpLFOParameter& target, bool max)
{
    ZpEffectParameter& record = max ? target.MaxValue : target.Value;
    auto* value = new ZpValueDouble(ZpValueRef<double>::Of(record.mReal.mValue), 0.0, 1.0);
    value->SetDefaultNumber(0.5);
    auto* tag = new TargetTag;
    tag->mPlugin = &plugin;
    tag->mTarget = &target;
    tag->mMax = max;
    // The tag carries the plug-in and the target to the callback, which receives only the value.
    // The target must therefore stay alive while this value is shown; UpdateParameterControls
    // makes new values whenever the list changes.
    value->SetLinkedObject(tag, true);
    value->SetDisplayCallback(&TargetValueText);
    return value;
}

ZpControl* TopMargin(ZpControl* page)
{
    new ZpLayoutOccupyBorder(page, 0, 12, 0, 0);
    return page;
}

ZpPanel* SmallPanel(ZpControl* parent, const char* name, const char* caption)
{
    auto* panel = new ZpPanel(parent, ZpString(name), true);
    panel->SetCaption(Tr(caption), kSmallCaption);
    // Only the vertical ratio is changed, to 0; the horizontal one is kept. BuildParameters raises
    // the vertical ratio to 100 again for the shape panel.
    panel->SetLayoutRatio(panel->GetLayoutRatioX(), 0);
    return panel;
}

} // namespace

ZpString ZpLFOEditorCaption(int32_t index)
{
    // The index counts from 0 and the caption from 1, so index 0 gives number 1, the same as on
    // the modulator's button in the row.
    return Tr("Modulator ") + ZpString::FromInteger(index + 1);
}

// The order of the steps matters. The window is created first, then both halves with their
// controls, and only then do UpdateParameterControls and Repaint run, as they use the list, the
// trackers and the switch panels without checking them for null.
ZpLFOEditor::ZpLFOEditor(int32_t index, ZpLFO& lfo, ZpAudioEffectPluginToAudioPluginAdapter& plugin)
    : ZpControl(nullptr, ZpString("ModulatorEditor"))
    , mIndex(index)
    , mLFO(lfo)
    , mPlugin(plugin)
{
    CreateWindow(nullptr, ZpLFOEditorCaption(index), false, ZpPoint{0, 0}, ZpSize{300, 200});
    SetMinimalClientSize(300, 0);
    // The window takes no part in the saving of control states; what its controls show is kept in
    // the ZpLFO they are bound to.
    SetFlag(kSaveSubControlState, false);
    SetFlag(kAutoSaveState, false);

    auto* tools = new ZpContainer(this, ZpString("tools"));
    (new ZpLayoutTop(this))->AddControl(tools);
    (new ZpLayoutRight(tools))
        ->AddControl(new ZpButton(tools, ZpString("ModulatorPaste"), Icon(ZpStdIcon::kClipboardpaste), this,
                                  &ZpLFOEditor::OnPaste));
    (new ZpLayoutRight(tools))
        ->AddControl(
            new ZpButton(tools, ZpString("ModulatorCopy"), Icon(ZpStdIcon::kClipboardcopy), this, &ZpLFOEditor::OnCopy));

    auto* right = new ZpContainer(this, ZpString("CRight"));
    BuildModes(right);
    // Sets mParametersPanel, so it has to run before the horizontal layout below adds that panel.
    BuildParameters();
    auto* client = new ZpLayoutHorizontal(this);
    client->AddControl(right);
    client->AddControl(mParametersPanel);

    // Bound after BuildModes has added all the tabs, so the stored mode number finds its tab and
    // page.
    mModeTabs->SetSelection(ZpStorageRef<int32_t>(&mLFO.mode.mRaw), false);
    // Switching the synchronization has to reach Repaint, which disables Frequency and High-speed
    // while it is on.
    mLFO.sync.GetChangeEvent().Connect(this, &ZpLFOEditor::OnRepaintRequest);
    UpdateParameterControls();
    Repaint();
}

// mShapeGraph is a member and is destroyed before the ZpControl base, so the graph editor has to
// let go of it first. The graph is then detached from the target's Shape, which belongs to the
// modulator and not to this window.
ZpLFOEditor::~ZpLFOEditor()
{
    mShape->RemoveAllGraphs();
    mShapeGraph.SetEnvelope(nullptr, false);
}

// ---------------------------------------------------------------- the targets

void ZpLFOEditor::BuildParameters()
{
    auto* panel = new ZpPanel(this, ZpString("LFOParameters"), true);
    mParametersPanel = panel;
    panel->SetCaption(Tr("Parameters"), kNormalCaption);
    panel->SetLayoutRatio(panel->GetLayoutRatioX(), 100);
    panel->SetHelpText(Tr("<name>Parameters panel</name> configures how the modulator assigns values to the target "
                          "parameters."));
    auto* column = new ZpLayoutVertical(panel);

    mList = new ZpListBox(panel, ZpString("List"));
    mList->SetItemChecks(true);
    mList->SetMinVisibleRows(8);
    mList->SetMinimalClientSize(150, 0);
    mList->SetLayoutRatio(mList->GetLayoutRatioX(), 0);
    // Selecting a row, ticking a row and double-clicking a row are separate events. The first
    // rebinds the settings below, the second only writes the check flags, and the third opens the
    // choice of a parameter.
    mList->GetSelectionChangeEvent().Connect(this, &ZpLFOEditor::OnParameterSelected);
    mList->GetItemCheckEvent().Connect(this, &ZpLFOEditor::OnParameterCheck);
    mList->GetDoubleClickEvent().Connect(this, &ZpLFOEditor::OnChooseParameter);
    auto* listTools = new ZpLayoutTop(mList);
    listTools->AddControl(new ZpButton(mList, ZpString("add"), Icon(ZpStdIcon::kAdd), this, &ZpLFOEditor::OnAddParameter));
    listTools->AddControl(
        new ZpButton(mList, ZpString("delete"), Icon(ZpStdIcon::kDelete), this, &ZpLFOEditor::OnDeleteParameter));
    column->AddControl(mList);

    auto* settings = new ZpContainer(panel, ZpString("ParameterSettings"));
    settings->SetLayoutRatio(settings->GetLayoutRatioX(), 0);
    column->AddControl(settings);
    auto* options = new ZpLayoutTop(settings);
    auto* grid = new ZpLayoutGrid(settings, 2, 0);
    // The button starts without a text; UpdateParameterControls puts the selected target's key on
    // it.
    mParameter = ZpAddLabeledRow(*grid, settings,
                                 new ZpButton(settings, ZpString("Parameter"), ZpContent(ZpString()), this,
                                              &ZpLFOEditor::OnChooseParameter),
                                 "Parameter");
    mParameter->SetHelpText(Tr("<name>Parameter</name> defines target parameter being controlled. The set contains all "
                               "automatable parameters."));
    // The trackers of this panel are made without a value, because they serve whichever target is
    // selected. UpdateParameterControls gives them value objects bound to that target and replaces
    // these at each later update.
    mValue = Register(ZpAddLabeledRow(*grid, settings, new ZpTracker(settings, ZpString("Value")), "Value"));
    mValue->SetMinimalClientSize(200, 0);
    mValue->SetHelpText(Tr("<name>Value</name> defines center value of the modulation."));
    mMaxValue = Register(ZpAddLabeledRow(*grid, settings, new ZpTracker(settings, ZpString("MaxValue")), "Maximal value"));
    mMaxValue->SetMinimalClientSize(200, 0);
    mMaxValue->SetHelpText(
        Tr("<name>Maximal value</name> defines limit when <reference>interval mode</reference> is being used."));
    mDepth = Register(ZpAddLabeledRow(*grid, settings, new ZpTracker(settings, ZpString("Depth")), "Depth"));
    mDepth->SetHelpText(
        Tr("<name>Depth</name> defines modulation range, size of the interval from which the values are used."));
    mRangeMode = ZpAddLabeledRow(*grid, settings, new ZpSwitcher(settings, ZpString("RangeMode")), "Range mode");
    mRangeMode->SetHelpText(
        Tr("<name>Range mode</name> defines from which range are the values taken. <value>Up and down</value> moves "
           "the parameter around its value by the depth, <value>Full range</value> uses the whole range, "
           "<value>Up only</value> and <value>Down only</value> move it above or below its value, "
           "<value>Interval</value> moves it between the value and the maximal value."));
    // The range mode decides whether Maximal value or Depth applies, so a change must run
    // UpdateParameterControls to enable one and disable the other.
    mRangeMode->GetNotifyEvent().Connect(this, &ZpLFOEditor::OnRangeChanged);
    mInvert = new ZpCheckBox(settings, ZpString("Invert"), ZpContent(Tr("Invert")));
    mInvert->SetHelpText(Tr("<name>Invert</name> checkbox inverts the modulator shape, so minimum becomes maximum etc."));
    mUseFirstRange = new ZpCheckBox(settings, ZpString("UseFirstRange"), ZpContent(Tr("Use first parameter's range")));
    mUseFirstRange->SetHelpText(Tr("<name>Use first parameter's range</name> makes the parameter use the same range "
                                   "as the first parameter in the list."));
    // This flag also changes which controls can be used: once it is on, a target other than the
    // first has its own range controls disabled.
    mUseFirstRange->GetNotifyEvent().Connect(this, &ZpLFOEditor::OnRangeChanged);
    options->AddControl(mInvert);
    options->AddControl(mUseFirstRange);

    mShapePanel = SmallPanel(panel, "Shape", "Shape");
    // SmallPanel has set the vertical ratio to 0; 100 lets the graph's panel take part in the
    // spare height of the column.
    mShapePanel->SetLayoutRatio(mShapePanel->GetLayoutRatioX(), 100);
    mShapePanel->SetHelpText(Tr("<name>Shape</name> graph maps the modulator's values (x) to the results (y). Switch "
                                "it on with its <img icon=enable> button: it costs processor time."));
    mShapeEnabled = ZpAddPanelSwitch(mShapePanel, Tr("<name><img icon=enable> button</name> enables the shape."));
    mShapeEnabled->SetName(ZpString("ShapeEnabled"));
    mShapeEnabled->GetButtonClickEvent().Connect(this, &ZpLFOEditor::OnShapeEnabledClick);
    // Gives the graph an envelope to start with. UpdateParameterControls later points it to the
    // selected target's Shape, but returns before that step if the modulator has no target.
    mShapeGraph.CreateOwnEnvelope();
    // An edit of the curve must reach UpdateTargetShape, so that the modulator takes over the
    // changed shape; OnShapeChanged does this for the selected target.
    mShapeGraph.mChangeEvent.Connect(this, &ZpLFOEditor::OnShapeChanged);
    mShape = new ZpGraphEditor(mShapePanel, ZpString("ShapeGraph"));
    mShape->AddGraph(&mShapeGraph, true);
    mShape->SetMinimalClientSize(150, 100);
    mShapePanel->SetClientLayoutControl(mShape);
    column->AddControl(mShapePanel);
}

// Returns its argument, so a call can wrap the creation of a control and still be chained with
// SetHelpText. The trackers listed here are the ones Repaint redraws one by one.
ZpTracker* ZpLFOEditor::Register(ZpTracker* tracker)
{
    mValueControls.push_back(tracker);
    return tracker;
}

// Returns null only when there are no targets. Otherwise a selection out of range is clamped for
// this call without changing mSelected: with three targets, 5 gives the target at 2. The count is
// tested first because std::clamp needs its upper limit not to be below the lower one.
ZpLFOParameter* ZpLFOEditor::SelectedTarget() const
{
    const int32_t count = mLFO.GetTargetCount();
    return count > 0 ? &mLFO.GetTarget(std::clamp(mSelected, 0, count - 1)) : nullptr;
}

// Brings the target side of the window in line with the modulator. It rebuilds the rows, clamps
// the selection, binds the shared controls to the selected target and then sets which of them can
// be used. Call it after anything that changes the list, the selection or a flag that the enabled
// states depend on.
void ZpLFOEditor::UpdateParameterControls()
{
    // The control tree is locked before the target list, and both stay locked to the end, as the
    // pointer to the selected target is used until then. Code that needs both locks should take
    // them in this order, or two threads could wait for each other.
    ZpRWLockGuard tree(GetTreeLock(), ZpERWLock::kWrite);
    ZpLockGuard list(mLFO.GetListLock(), -1);
    // The rows are rebuilt from nothing, in the order of mTargets. Row i thus stands for target i,
    // which OnParameterSelected and OnParameterCheck depend on.
    mList->RemoveAllItems();
    for (auto& t : mLFO.mTargets)
    {
        // A target that has a parameter but no key yet gets the parameter's ID as its key here, so
        // that its row has a text. A target with a negative index keeps its empty key.
        if (t->mKey.IsEmpty() && t->mIndex >= 0)
            t->mKey = mPlugin.GetParameterID(t->mIndex);
        ZpListBoxItem* row = mList->AddTextItem(t->mKey);
        // The bits under kZpItemCheckMask come from the target and the others from kListItemFlags.
        // OnParameterCheck takes the same bits back out of the row.
        row->mFlags = static_cast<uint8_t>((kListItemFlags & ~kZpItemCheckMask) | (t->mEnabled & kZpItemCheckMask));
    }
    const int32_t count = mLFO.GetTargetCount();
    // Repairs a selection left behind by a removal: if the last of three targets goes, 2 becomes
    // 1. An empty list is handled apart, since its upper limit would be -1.
    mSelected = count == 0 ? 0 : std::clamp(mSelected, 0, count - 1);
    mList->SetCurrentItem(mSelected, false);
    ZpLFOParameter* t = SelectedTarget();
    if (t == nullptr)
        return;
    // The values are made anew on each call because each refers to the fields of one target;
    // changing the selection means changing the value objects, not copying numbers.
    mValue->SetValue(TargetValue(mPlugin, *t, false), true);
    mMaxValue->SetValue(TargetValue(mPlugin, *t, true), true);
    auto* range = new ZpValuePercents(ZpValueRef<double>::Of(t->Range.mReal.mValue), 0.0, 1.0);
    range->SetDefaultNumber(1.0);
    mDepth->SetValue(range, true);
    // The switcher stores the index of the chosen text directly in the target's mRangeMode.
    mRangeMode->SetValue(new ZpValueList<char*, char**, int>(ZpValueRef<int32_t>::Of(t->mRangeMode), kRangeModes, 5),
                         true);
    mInvert->SetStateRef(FlagRef(t->Invert));
    mUseFirstRange->SetStateRef(FlagRef(t->UseFirstRange));
    mParameter->SetContent(ZpContent(t->mKey));

    mUseFirstRange->SetEnabled(mSelected > 0);
    // The first target has no earlier one to take a range from, so it keeps its own controls even
    // if its flag is set. At index 2 with the flag set, Value, Range mode, Maximal value and Depth
    // are all disabled.
    const bool free = !(mSelected > 0 && t->UseFirstRange);
    mValue->SetEnabled(free);
    mRangeMode->SetEnabled(free);
    // Maximal value and Depth exclude each other: the first is for the interval mode and the
    // second for the other modes. If the target uses the first one's range, both are off.
    mMaxValue->SetEnabled(free && t->mRangeMode == kZpRangeInterval);
    mDepth->SetEnabled(free && t->mRangeMode != kZpRangeInterval);

    // From here on the graph edits this target's Shape directly. The three steps after it show one
    // flag in three places: the graph, the panel's content and the switch in its caption.
    mShapeGraph.SetEnvelope(&t->Shape, false);
    mShapeGraph.SetFlag(ZpGraph::kEnabled, t->ShapeEnabled);
    ZpSetPanelContentEnabled(mShapePanel, t->ShapeEnabled);
    mShapeEnabled->SetSwitchedRef(ZpStorageRef<bool>(&t->ShapeEnabled.mRaw));
    mShape->Repaint();
    mParametersPanel->Relayout();
}

// The index may be out of range, as UpdateParameterControls clamps it. With four targets, 9 ends
// up as 3 and -1 as 0.
void ZpLFOEditor::SelectTarget(int32_t index)
{
    mSelected = index;
    UpdateParameterControls();
}

// Gives the selected target another parameter. A negative number means that none was chosen, and
// everything stays as it is.
void ZpLFOEditor::ChooseParameter(int32_t parameter)
{
    if (parameter < 0)
        return;
    mLFO.ChangeTargetParameter(mSelected, parameter);
    // The texts of these two depend on the target's parameter and not only on the number, so they
    // are out of date even if the number has not changed.
    mValue->Repaint();
    mMaxValue->Repaint();
    UpdateParameterControls();
}

void ZpLFOEditor::AddParameter(int32_t parameter)
{
    if (parameter < 0)
        return;
    // The index that AddTarget returns becomes the selection, so the settings shown next belong to
    // that target.
    mSelected = mLFO.AddTarget(mSelected, parameter);
    UpdateParameterControls();
}

void ZpLFOEditor::DeleteParameter()
{
    // The last target cannot be deleted; the user is told so and the list is left alone. This
    // keeps a modulator edited here from losing its only target.
    if (mLFO.GetTargetCount() < 2)
    {
        ZpGetEditorPrompts().Inform(Tr("There must be at least one parameter for each modulator."), this);
        return;
    }
    // mSelected is not moved. Removing index 1 of four selects the target that follows it, now at
    // 1; removing index 3 leaves three targets, and the update clamps the selection to 2.
    mLFO.RemoveTarget(mSelected);
    UpdateParameterControls();
}

void ZpLFOEditor::CopyToClipboard()
{
    mLFO.CopyToClipboard();
}

// Returns false if the paste throws a ZpException, and then refreshes nothing; exceptions of other
// types pass on to the caller.
bool ZpLFOEditor::PasteFromClipboard()
{
    try
    {
        mLFO.PasteFromClipboard();
    }
    catch (const ZpException&)
    {
        return false;
    }
    // The paste may have changed targets and settings alike, so the target controls are bound
    // again first, and then the remaining trackers and enabled states are refreshed.
    UpdateParameterControls();
    Repaint();
    Relayout();
    return true;
}

// ---------------------------------------------------------------- the modes

void ZpLFOEditor::BuildModes(ZpControl* right)
{
    auto* column = new ZpLayoutVertical(right);
    // The editor's own layouts fill it from its top: its caption is the framed panel's around it.
    auto* shapePanel = new ZpPanel(right, ZpString("ModulatorShape"), true);
    shapePanel->SetCaption(Tr("Modulator shape"), kNormalCaption);
    shapePanel->SetLayoutRatio(shapePanel->GetLayoutRatioX(), 0);
    ZpSignalGenerator link;
    // The link is a local carrier; its editTarget names the modulator's own shape as the one to be
    // edited.
    link.editTarget = &mLFO.shape;
    mSignalGenerator = new ZpSignalGeneratorEditor(shapePanel, ZpString("SignalGenerator"), link, false);
    mSignalGenerator->SetHelpText(Tr("<name>Modulator shape</name> defines the LFO shape of the modulator."));
    shapePanel->SetClientLayoutControl(mSignalGenerator);
    column->AddControl(shapePanel);

    mModeTabs = new ZpTabSet(right, ZpString("Mode"));
    mModeTabs->SetFont(4);
    mModeTabs->SetLayoutRatio(mModeTabs->GetLayoutRatioX(), 0);
    mModeTabs->SetHelpText(
        Tr("<name>Mode</name> defines the source of the modulator: <value>Normal</value> is a standard oscillator, "
           "<value>Follower</value> follows the input level, <value>Envelope</value> runs an ADSR envelope started by "
           "audio or MIDI, <value>Random</value> makes a smooth random curve and <value>Pitch</value> follows the "
           "pitch of the input."));
    mModeTabs->GetNotifyEvent().Connect(this, &ZpLFOEditor::OnModeTab);
    column->AddControl(mModeTabs);

    auto* modes = new ZpPanel(right, ZpString("ModePanel"), true);
    column->AddControl(modes);
    // Each page goes both into this layout and onto a tab. Both are filled in the same loop, so
    // tab number, page number and mode number agree.
    auto* pages = new ZpLayoutSwitch(modes);
    for (int32_t mode = 0; mode < 5; ++mode)
    {
        // The control name is the untranslated text and only the tab caption below is translated,
        // so the name does not depend on the language.
        auto* page = new ZpContainer(modes, ZpString(kModeTabs[mode]));
        pages->AddControl(page);
        ZpContent tab(Tr(kModeTabs[mode]));
        tab.Edit().mTextFlags = 8;
        mModeTabs->AddTab(tab, page, 0);
        switch (mode)
        {
        case 0:
            BuildNormalPage(page);
            break;
        case 1:
            BuildFollowerPage(page);
            break;
        case 2:
            BuildEnvelopePage(page);
            break;
        case 3:
            BuildRandomPage(page);
            break;
        // Reached only with mode 4, the pitch page.
        default:
            BuildPitchPage(page);
            break;
        }
    }
}

// Makes a panel with a switch in its caption that is bound to the given flag. The caller must
// store the result in mSwitchPanels and the flag in mSwitchFlags at the same index, because
// OnSwitch and Repaint enable the content through these arrays.
ZpControl* ZpLFOEditor::AddSwitchPanel(ZpControl* page, const char* name, const char* caption, ZpRelaxed<bool>& flag,
                                       const char* help)
{
    ZpPanel* panel = SmallPanel(page, name, caption);
    ZpButton* button = ZpAddPanelSwitch(panel, Tr(help));
    button->SetSwitchedRef(ZpStorageRef<bool>(&flag.mRaw));
    button->GetButtonClickEvent().Connect(this, &ZpLFOEditor::OnSwitch);
    (new ZpLayoutTop(page))->AddControl(panel);
    return panel;
}

// Shared by the follower, envelope and random pages, each of which passes its own flag and
// records. The panel is returned so that the page can enter it in mSwitchPanels under its own
// index.
ZpControl* ZpLFOEditor::AddProjectPanel(ZpControl* page, ZpRelaxed<bool>& project, ZpEffectParameter& phase,
                                        ZpEffectParameter& interval)
{
    ZpControl* panel = AddSwitchPanel(page, "Project", "Project onto the LFO shape", project,
                                      "<name><img icon=enable> button</name> projects the source onto the modulator "
                                      "shape: the source's value picks the point of the shape.");
    auto* grid = new ZpLayoutGrid(panel, 2, 0);
    Register(ZpAddLabeledRow(*grid, panel, new ZpTracker(panel, ZpString("Phase"), Over<ZpValueDegreesFrom01>(phase), true),
                             "Phase"))
        ->SetHelpText(Tr("<name>Phase</name> defines where on the LFO shape the zero of the source lies."));
    Register(ZpAddLabeledRow(*grid, panel,
                             new ZpTracker(panel, ZpString("Interval"), Over<ZpValueDegreesFrom01>(interval), true),
                             "Interval"))
        ->SetHelpText(Tr("<name>Interval</name> defines the size of the window on the LFO shape."));
    return panel;
}

void ZpLFOEditor::BuildNormalPage(ZpControl* page)
{
    page->SetHelpText(Tr("<name>Normal</name> mode makes the modulator work as a standard oscillator."));
    auto* grid = new ZpLayoutGrid(page, 2, 0);
    auto* frequency = Over<ZpValueFrequency>(mLFO.Frequency);
    mFrequency = Register(
        ZpAddLabeledRow(*grid, page, new ZpTracker(page, ZpString("Frequency"), frequency, true), "Frequency"));
    mFrequency->SetMinimalClientSize(250, 0);
    mFrequency->SetHelpText(Tr("<name>Frequency</name> defines the speed of the modulator."));
    mHighSpeed = new ZpCheckBox(page, ZpString("High-speed"), ZpContent(Tr("High-speed")), FlagRef(mLFO.HiSpeed));
    mHighSpeed->SetHelpText(Tr("<name>High-speed</name> checkbox makes the modulator 10x faster."));
    (new ZpLayoutTop(page))->AddControl(mHighSpeed);
    TopMargin(page);
    auto* column = new ZpLayoutVertical(page);

    auto* sync = new ZpPanel(page, ZpString("Sync"), true);
    sync->SetLayoutRatio(sync->GetLayoutRatioX(), 0);
    mLFO.sync.CreatePanel(sync);
    // This panel gets no entry in mSwitchFlags, as its state comes from sync.IsEnabled(). That is
    // why the loops over the flags start at kMIDIResetPanel and Repaint treats the sync panel on
    // its own.
    mSwitchPanels[kSyncPanel] = sync;
    column->AddControl(sync);

    auto* reset = new ZpPanel(page, ZpString("MIDIReset"), true);
    reset->SetCaption(Tr("MIDI reset"), kSmallCaption);
    reset->SetLayoutRatio(reset->GetLayoutRatioX(), 0);
    reset->SetHelpText(Tr("<name>MIDI reset</name> resets the modulator when a MIDI note arrives, so that it runs in "
                          "sync with the playing."));
    ZpButton* button = ZpAddPanelSwitch(reset, Tr("<name><img icon=enable> button</name> enables the MIDI reset."));
    button->SetSwitchedRef(ZpStorageRef<bool>(&mLFO.midiReset.enabled.mRaw));
    button->GetButtonClickEvent().Connect(this, &ZpLFOEditor::OnSwitch);
    mSwitchPanels[kMIDIResetPanel] = reset;
    // The loops in Repaint and OnSwitch dereference both arrays from this index up to
    // kSwitchPanels without a null check. Every index in that span needs a panel and a flag by the
    // time the constructor calls Repaint.
    mSwitchFlags[kMIDIResetPanel] = &mLFO.midiReset.enabled;
    column->AddControl(reset);
    auto* resetGrid = new ZpLayoutGrid(reset, 2, 0);
    auto* minimum = new ZpValuePercents(ZpValueRef<double>::Of(mLFO.midiReset.minVelocity), 0.0, 1.0);
    auto* maximum = new ZpValuePercents(ZpValueRef<double>::Of(mLFO.midiReset.maxVelocity), 0.0, 1.0);
    // One tracker holds both ends of the range, each bound to its own field and limited to 0 to 1.
    ZpAddLabeledRow(*resetGrid, reset, new ZpTracker(reset, ZpString("Velocity"), minimum, true, maximum, true),
                    "Velocity range");
    ZpAddLabeledRow(
        *resetGrid, reset,
        new ZpSwitcher(reset, ZpString("Channel"),
                       new ZpValueList<char*, char**, int>(ZpValueRef<int32_t>::Of(mLFO.midiReset.channel), kChannels, 17),
                       true),
        "Channel");
    ZpAddLabeledRow(*resetGrid, reset,
                    new ZpTracker(reset, ZpString("Phase"),
                                  new ZpValueDegreesFrom01(ZpValueRef<double>::Of(mLFO.midiReset.phase), 0.0, 1.0), true),
                    "Phase")
        ->SetHelpText(Tr("<name>Phase</name> defines the initial modulator phase after the reset."));
}

void ZpLFOEditor::BuildFollowerPage(ZpControl* page)
{
    page->SetHelpText(Tr("<name>Follower</name> mode drives the modulator by a follower of the input audio level; the "
                         "modulator shape defines how the level becomes the output."));
    ZpLFO::Follower& f = mLFO.follower;
    auto* grid = new ZpLayoutGrid(page, 2, 0);
    for (auto [record, name, label] : {std::tuple{&f.Attack, "Attack", "Attack"}, std::tuple{&f.Release, "Release", "Release"}})
    {
        ZpTracker* tracker = Register(ZpAddLabeledRow(
            *grid, page, new ZpTracker(page, ZpString(name), Squared(Over<ZpValueTimeMS>(*record)), true), label));
        // Attack and release need more than the stored number: the handler initializes the
        // processing again so that a new time takes effect.
        tracker->GetNotifyEvent().Connect(this, &ZpLFOEditor::OnFollowerTimeChanged);
    }
    for (auto [record, name, label] :
         {std::tuple{&f.LevelMin, "LevelMin", "Level min"}, std::tuple{&f.LevelMax, "LevelMax", "Level max"}})
    {
        auto* level = Over<ZpValueDouble>(*record);
        level->SetDisplayPattern(ZpString("{+0.2} dB"));
        Register(ZpAddLabeledRow(*grid, page, new ZpTracker(page, ZpString(name), level, true), label));
    }
    Register(ZpAddLabeledRow(*grid, page,
                             new ZpTracker(page, ZpString("LFOAmount"), Over<ZpValuePercents>(f.LFOModulation), true),
                             "LFO modulation"));
    // The box exists only if the plug-in has a second input group to listen to. Its flag belongs
    // to the modulator as a whole and not to the follower, so it is not limited to this mode.
    if (mPlugin.GetInputGroupCount() > 1)
    {
        auto* sideChain =
            new ZpCheckBox(page, ZpString("SideChain"), ZpContent(Tr("Use side-chain")), FlagRef(mLFO.SideChain));
        sideChain->SetHelpText(
            Tr("<name>Use side-chain</name> makes the detection in follower and envelope modes use the side-chain."));
        (new ZpLayoutTop(page))->AddControl(sideChain);
    }

    TopMargin(page);
    ZpPanel* advanced = SmallPanel(page, "Advanced", "Advanced");
    (new ZpLayoutTop(page))->AddControl(advanced);
    auto* advancedGrid = new ZpLayoutGrid(advanced, 2, 0);
    ZpAddLabeledRow(*advancedGrid, advanced,
                    new ZpSwitcher(advanced, ZpString("Mode"),
                                   new ZpValueList<char*, char**, int>(ZpValueRef<int32_t>::Of(f.FollowerMode),
                                                                       kFollowerModes, 3),
                                   true),
                    "Mode");
    auto* maximizeRow = new ZpLayoutTop(advanced);
    auto* maximize = new ZpCheckBox(advanced, ZpString("Maximize"), ZpContent(Tr("Maximize")), FlagRef(f.Maximize));
    maximize->SetLayoutRatio(0, maximize->GetLayoutRatioY());
    auto* threshold =
        Register(new ZpTracker(advanced, ZpString("Threshold"), Squared(Over<ZpValueVolume>(f.Threshold)), true));
    threshold->SetHelpText(Tr("<name>Threshold</name> of the maximization: with <name>Maximize</name> on, each input "
                              "sample counts as 0 below the threshold and as 1 above it."));
    maximizeRow->AddControl(maximize);
    maximizeRow->AddControl(threshold);

    TopMargin(page);
    ZpControl* project = AddProjectPanel(page, f.Project, f.PhaseShift, f.IntervalSize);
    // Panel and flag are entered under the same index, which makes the switch in the panel's
    // caption take effect on its content.
    mSwitchPanels[kFollowerProject] = project;
    mSwitchFlags[kFollowerProject] = &f.Project;

    TopMargin(page);
    ZpPanel* band = SmallPanel(page, "BandPass", "Bandpass");
    band->SetHelpText(Tr("<name>Bandpass</name> filters the input before the detection; it is off when both "
                         "frequencies are at their limits (20 Hz and 20 kHz)."));
    (new ZpLayoutTop(page))->AddControl(band);
    auto* bandGrid = new ZpLayoutGrid(band, 2, 0);
    Register(ZpAddLabeledRow(*bandGrid, band,
                             new ZpTracker(band, ZpString("Minimum"), Over<ZpValueFrequencyLog>(f.BandPassMin), true),
                             "Minimum"));
    Register(ZpAddLabeledRow(*bandGrid, band,
                             new ZpTracker(band, ZpString("Maximum"), Over<ZpValueFrequencyLog>(f.BandPassMax), true),
                             "Maximum"));
    Register(ZpAddLabeledRow(
        *bandGrid, band,
        new ZpTracker(band, ZpString("Q"), new ZpValueScalePower<4>(Over<ZpValueDouble>(f.BandPassQ), true), true),
        "Q"));
}

void ZpLFOEditor::BuildEnvelopePage(ZpControl* page)
{
    page->SetHelpText(Tr("<name>Envelope</name> mode drives the modulator by an ADSR envelope triggered by incoming "
                         "audio or MIDI; the modulator shape defines how the envelope becomes the output."));
    ZpLFO::Envelope& e = mLFO.envelope;
    auto* grid = new ZpLayoutGrid(page, 2, 0);
    auto* mode = ZpAddLabeledRow(
        *grid, page,
        new ZpSwitcher(page, ZpString("Mode"),
                       new ZpValueList<char*, char**, int>(ZpValueRef<int32_t>::Of(e.TriggerMode), kTriggerModes, 2), true),
        "Mode");
    // The trigger mode decides whether the two thresholds apply, and Repaint is where they are
    // enabled or disabled.
    mode->GetNotifyEvent().Connect(this, &ZpLFOEditor::OnRepaintRequest);
    // Both thresholds are kept as members because Repaint enables them only while the trigger is
    // audio.
    mThresholdOn = Register(ZpAddLabeledRow(
        *grid, page, new ZpTracker(page, ZpString("Threshold On"), Squared(Over<ZpValueVolume>(e.ThresholdOn)), true),
        "Threshold On"));
    mThresholdOff = Register(ZpAddLabeledRow(
        *grid, page, new ZpTracker(page, ZpString("Threshold Off"), Squared(Over<ZpValueVolume>(e.ThresholdOff)), true),
        "Threshold Off"));
    mRMSLength = Register(ZpAddLabeledRow(
        *grid, page, new ZpTracker(page, ZpString("RMSLength"), Squared(Over<ZpValueTimeMS>(e.RMSLength)), true),
        "RMS length"));
    Register(ZpAddLabeledRow(*grid, page,
                             new ZpTracker(page, ZpString("LFOAmount"), Over<ZpValuePercents>(e.LFOModulation), true),
                             "LFO modulation"));
    TopMargin(page);
    mSwitchPanels[kEnvelopeProject] = AddProjectPanel(page, e.Project, e.PhaseShift, e.IntervalSize);
    mSwitchFlags[kEnvelopeProject] = &e.Project;
    TopMargin(page);
    // The ADSR editor fills the rest of the page inside a framed "Shape" panel, whose caption row
    // holds its custom-shape switch.
    auto* shape = new ZpPanel(page, ZpString("EnvelopeShape"), true);
    shape->SetCaption(Tr("Shape"), kSmallCaption);
    mADSR = new ZpADSREditor(shape, ZpString("Envelope.ADSR"), &e.adsr, false, false, shape);
    shape->SetClientLayoutControl(mADSR);
    page->SetClientLayoutControl(shape);
}

void ZpLFOEditor::BuildRandomPage(ZpControl* page)
{
    page->SetHelpText(Tr("<name>Random</name> mode makes a smooth random signal, the same every time the song plays "
                         "unless the parameters change."));
    ZpLFO::Random& r = mLFO.random;
    auto* grid = new ZpLayoutGrid(page, 2, 0);
    Register(ZpAddLabeledRow(*grid, page, new ZpTracker(page, ZpString("Speed"), Over<ZpValuePercents>(r.Speed), true),
                             "Speed"))
        ->SetHelpText(Tr("<name>Speed</name> of the changes relative to the tempo; 0 % is the speed of the song's tempo."));
    Register(ZpAddLabeledRow(*grid, page,
                             new ZpTracker(page, ZpString("Smoothness"), Over<ZpValuePercents>(r.Smoothness), true),
                             "Smoothness"));
    Register(ZpAddLabeledRow(*grid, page,
                             new ZpTracker(page, ZpString("LFOAmount"), Over<ZpValuePercents>(r.LFOModulation), true),
                             "LFO modulation"));
    TopMargin(page);
    mSwitchPanels[kRandomProject] = AddProjectPanel(page, r.Project, r.PhaseShift, r.IntervalSize);
    mSwitchFlags[kRandomProject] = &r.Project;
}

void ZpLFOEditor::BuildPitchPage(ZpControl* page)
{
    page->SetHelpText(Tr("<name>Pitch</name> mode drives the modulator by the pitch of monophonic input."));
    ZpLFO::Pitch& p = mLFO.pitch;
    auto* grid = new ZpLayoutGrid(page, 2, 0);
    Register(ZpAddLabeledRow(*grid, page,
                             new ZpTracker(page, ZpString("MinFrequency"), Over<ZpValueFrequencyLog>(p.MinFrequency), true),
                             "Min frequency"));
    Register(ZpAddLabeledRow(*grid, page,
                             new ZpTracker(page, ZpString("MaxFrequency"), Over<ZpValueFrequencyLog>(p.MaxFrequency), true),
                             "Max frequency"));
    Register(ZpAddLabeledRow(*grid, page,
                             new ZpTracker(page, ZpString("Threshold"), Over<ZpValueVolume>(p.Threshold), true),
                             "Threshold"));
    Register(ZpAddLabeledRow(*grid, page,
                             new ZpTracker(page, ZpString("Accuracy"), Over<ZpValuePercents>(p.Accuracy), true),
                             "Accuracy"));
    Register(ZpAddLabeledRow(*grid, page,
                             new ZpTracker(page, ZpString("LFOAmount"), Over<ZpValuePercents>(p.LFOModulation), true),
                             "LFO modulation"));
    TopMargin(page);
    ZpPanel* shift = SmallPanel(page, "Shift", "Shift");
    shift->SetHelpText(Tr("<name>Shift</name> shifts the detected frequency; the three controls work in different units."));
    (new ZpLayoutTop(page))->AddControl(shift);
    auto* shiftGrid = new ZpLayoutGrid(shift, 2, 0);
    // Octaves and semitones are integer records and need OverInteger; cents is a real number and
    // goes through Over below.
    Register(ZpAddLabeledRow(*shiftGrid, shift, new ZpTracker(shift, ZpString("Octaves"), OverInteger(p.ShiftOctaves), true),
                             "Octaves"));
    Register(ZpAddLabeledRow(*shiftGrid, shift,
                             new ZpTracker(shift, ZpString("Semitones"), OverInteger(p.ShiftSemitones), true), "Semitones"));
    // Held in a variable so that the display pattern can be set before the tracker receives the
    // value.
    auto* cents = Over<ZpValueDouble>(p.ShiftCents);
    cents->SetDisplayPattern(ZpString("{+0.1}"));
    Register(ZpAddLabeledRow(*shiftGrid, shift, new ZpTracker(shift, ZpString("Cents"), cents, true), "Cents"));
    TopMargin(page);
    ZpControl* tune = AddSwitchPanel(page, "Auto-tune", "Auto-tune", p.AutoTuneEnable,
                                     "<name><img icon=enable> button</name> enables or disables the auto-tuner.");
    // The auto-tune panel uses the same two arrays as the projection panels, so its rows follow
    // its switch in the same way.
    mSwitchPanels[kAutoTunePanel] = tune;
    mSwitchFlags[kAutoTunePanel] = &p.AutoTuneEnable;
    auto* tuneGrid = new ZpLayoutGrid(tune, 2, 0);
    Register(ZpAddLabeledRow(*tuneGrid, tune,
                             new ZpTracker(tune, ZpString("Speed"), Over<ZpValuePercents>(p.AutoTuneSpeed), true), "Speed"));
    Register(ZpAddLabeledRow(*tuneGrid, tune,
                             new ZpTracker(tune, ZpString("Depth"), Over<ZpValuePercents>(p.AutoTuneDepth), true), "Depth"));
}

// ---------------------------------------------------------------- repaint and handlers

void ZpLFOEditor::Repaint()
{
    // The base class repaints first; then come the registered trackers and the enabled states. The
    // controls below are used without null checks, so this override may run only after BuildModes
    // has made them.
    ZpControl::Repaint();
    for (ZpTracker* tracker : mValueControls)
        tracker->Repaint();
    const bool audio = mLFO.envelope.TriggerMode == kZpEnvelopeTriggerAudio;
    mThresholdOn->SetEnabled(audio);
    mThresholdOff->SetEnabled(audio);
    const bool sync = mLFO.sync.IsEnabled();
    ZpSetPanelContentEnabled(mSwitchPanels[kSyncPanel], sync);
    // Starts after the sync panel, which has no flag pointer and was handled above.
    for (int32_t i = kMIDIResetPanel; i < kSwitchPanels; ++i)
        ZpSetPanelContentEnabled(mSwitchPanels[i], *mSwitchFlags[i]);
    // With the synchronization on, the free speed settings are disabled; they become available
    // again as soon as it is off.
    mFrequency->SetEnabled(!sync);
    mHighSpeed->SetEnabled(!sync);
}

void ZpLFOEditor::OnRepaintRequest(const ZpOnNotifyParams&)
{
    Repaint();
}

void ZpLFOEditor::OnModeTab(const ZpOnNotifyParams&)
{
    // The clamp keeps the mode within the five pages; a selection of -1, for instance, becomes 0,
    // the normal mode.
    mLFO.mode = std::clamp(mModeTabs->GetSelection(), 0, 4);
}

void ZpLFOEditor::OnParameterSelected(const ZpOnNotifyParams&)
{
    const int32_t row = mList->GetCurrentItem();
    // A negative row means that no row is current. The earlier selection is then kept, and the
    // controls are still refreshed.
    if (row >= 0)
        mSelected = row;
    UpdateParameterControls();
}

void ZpLFOEditor::OnShapeEnabledClick(const ZpOnClickParams& params)
{
    // The switch writes ShapeEnabled through its reference, so only the display has to follow. The
    // selection handler already does this by running the whole update.
    OnParameterSelected(ZpOnNotifyParams{params.processor, params.sender});
}

void ZpLFOEditor::OnParameterCheck(const ZpOnItemParams<ZpListBoxItem*>&)
{
    // Stays alive for the whole loop, so the writes to the targets form one change of the list.
    const ZpLFO::ListChange change(mLFO);
    // Takes over the check bits of all rows, whichever row was clicked. Both counts limit the
    // loop, so a list and a modulator of different length cannot lead to an index out of range.
    for (int32_t i = 0; i < mList->GetItemCount() && i < mLFO.GetTargetCount(); ++i)
        mLFO.GetTarget(i).mEnabled = static_cast<uint8_t>(mList->GetItem(i)->mFlags & kZpItemCheckMask);
}

void ZpLFOEditor::OnChooseParameter(const ZpOnClickParams&)
{
    ZpLFOParameter* t = SelectedTarget();
    // The target's index is read before the prompt opens and the pointer is not used afterwards.
    // Without a target the prompt starts at parameter 0; a negative answer is dropped by
    // ChooseParameter.
    ChooseParameter(ZpGetEditorPrompts().SelectParameter(mPlugin, this, t != nullptr ? t->mIndex : 0));
}

void ZpLFOEditor::OnAddParameter(const ZpOnClickParams&)
{
    AddParameter(ZpGetEditorPrompts().SelectParameter(mPlugin, this, 0));
}

void ZpLFOEditor::OnDeleteParameter(const ZpOnClickParams&)
{
    DeleteParameter();
}

void ZpLFOEditor::OnRangeChanged(const ZpOnNotifyParams&)
{
    UpdateParameterControls();
}

void ZpLFOEditor::OnShapeChanged(const ZpOnNotifyParams&)
{
    // The lock is taken before the target is looked up and held while its shape is updated, so the
    // target cannot leave the list between the two steps.
    ZpLockGuard list(mLFO.GetListLock(), -1);
    if (ZpLFOParameter* t = SelectedTarget())
        mLFO.UpdateTargetShape(*t);
}

void ZpLFOEditor::OnCopy(const ZpOnClickParams&)
{
    CopyToClipboard();
}

void ZpLFOEditor::OnPaste(const ZpOnClickParams&)
{
    PasteFromClipboard();
}

void ZpLFOEditor::OnSwitch(const ZpOnClickParams&)
{
    // The clicked button has its flag bound by reference, so the handler need not know which one
    // it was: it applies every flag to its panel and lays the panel out again.
    for (int32_t i = kMIDIResetPanel; i < kSwitchPanels; ++i)
    {
        ZpSetPanelContentEnabled(mSwitchPanels[i], *mSwitchFlags[i]);
        mSwitchPanels[i]->Relayout();
    }
}

void ZpLFOEditor::OnFollowerTimeChanged(const ZpOnNotifyParams&)
{
    // Initializing replaces state that the processing uses, so it runs under the processing lock.
    // The sample rate passed in is the modulator's current one; only the follower times have
    // changed.
    ZpLockGuard processing(mPlugin.GetProcessingLock(), -1);
    mLFO.InitProcessing(mLFO.sampleRate);
}
