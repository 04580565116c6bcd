/*
 * Edits one multiparameter and its list of links to plug-in parameters. Many controls write
 * straight into the live object, so a snapshot serialised at construction is what Cancel loads
 * back. Refresh is the hub: after a change of the list, the selection or an option it rebuilds the
 * list box, rebinds the value, depth and shape controls to the current link and sets which of them
 * are enabled. Code that removes or replaces links calls ReleaseLink first and Refresh afterwards.
 * Copy and paste use the same serialised form as the snapshot.
 */
#include "plugin/editor/zp_multi_parameter_editor.h"

#include "core/zp_library.h"
#include "core/zp_lock.h"
#include "core/zp_shell.h"
#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_edit.h"
#include "gui/controls/zp_labeled_rows.h"
#include "gui/controls/zp_statics.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/graphs/zp_graph_editor.h"
#include "gui/lists/zp_list_box.h"
#include "gui/window/layouts/zp_layout_grid.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/values/zp_value_units.h"
#include "gui/window/zp_clipboard.h"
#include "gui/window/zp_xml_clipboard.h"
#include "io/zp_stream.h"
#include "io/zp_xml_serializer.h"
#include "plugin/editor/zp_editor_prompts.h"
#include "plugin/framework/zp_effect_adapter.h"
#include "plugin/framework/zp_multi_parameter.h"
#include "plugin/framework/zp_settings_document.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const kClipboardFormat = "ZephaneMultiParameter";
// The index is the stored mRangeMode, so the order is fixed; OnOption clamps to 0..4 accordingly.
const char* const kRangeModes[5] = {"Up and down", "Full range", "Up only", "Down only", "Interval"};
const char* const kModes[3] = {"Normal", "Switch", "Trigger"};
const char* const kValueModes[2] = {"Percents", "By first parameter"};

ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString(text));
}

// What a link value's display callback needs: the plug-in, the link and which of its two values.
struct LinkTag : public ZpObject
{
    ZpAudioEffectPluginToAudioPluginAdapter* mPlugin = nullptr;
    ZpMultiParameterItem* mLink = nullptr;
    bool mMax = false;
};

// The values in the target parameter's own units: typed texts are parsed by the parameter and
// clamped to 0..1 (a text that gives no number changes nothing).
ZpString& LinkValueText(ZpString& result, const ZpValue& value, const ZpString& input)
{
    // The callback works in two directions: with an empty input it formats the field, otherwise it
    // parses the input and stores the result.
    auto* tag = static_cast<LinkTag*>(value.GetLinkedObject());
    if (tag == nullptr || tag->mLink == nullptr)
        return result = value.FormatValue();
    ZpRelaxed<double>& field = tag->mMax ? tag->mLink->mMaxValue.mReal.mValue : tag->mLink->mValue.mReal.mValue;
    const int32_t index = tag->mLink->mParameterIndex;
    if (!input.IsEmpty())
    {
        // A parsed 1.3 is stored as 1.0. When the result is not finite the field keeps its value,
        // and the typed text is returned either way.
        const double v = tag->mPlugin->ParseParameterValueName(index, input);
        if (std::isfinite(v))
            field = std::clamp(v, 0.0, 1.0);
        return result = input;
    }
    return result = index >= 0 ? tag->mPlugin->GetParameterValueNameFrom01(index, field) : value.FormatValue();
}

// Builds a value object that edits the link's field in place through a reference. The tag points
// at the link too, so the object may be used only while that link exists; Refresh makes new ones
// for the link it selects.
ZpValueDouble* LinkValue(ZpAudioEffectPluginToAudioPluginAdapter& plugin, ZpMultiParameterItem& link, bool max)
{
    ZpRelaxed<double>& field = max ? link.mMaxValue.mReal.mValue : link.mValue.mReal.mValue;
    auto* value = new ZpValueDouble(ZpValueRef<double>::Of(field), 0.0, 1.0);
    auto* tag = new LinkTag;
    tag->mPlugin = &plugin;
    tag->mLink = &link;
    tag->mMax = max;
    value->SetLinkedObject(tag, true);
    value->SetDisplayCallback(&LinkValueText);
    return value;
}

// Adds two cells, label then control, so a grid of four columns holds two pairs on a line and a
// grid of two holds one. Returning the control in its own type lets the caller create, label and
// store it in one expression.
template <class Control>
Control* Labeled(ZpLayoutGrid* grid, ZpControl* parent, Control* control, const char* label, const char* help)
{
    grid->AddControlDefault(new ZpStatic(parent, control->GetName() + ZpString("Label"), ZpContent(Tr(label)), false));
    grid->AddControlDefault(control);
    control->SetHelpText(Tr(help));
    return control;
}

// The processing lock, then the multi-parameter lock: the order of every writer of link lists.
class LinkListGuard
{
public:
    // Members are constructed in the order of their declaration and destroyed in reverse, so the
    // processing lock is taken first and released last. Reordering the two members below would
    // reverse the locking order and could deadlock with another writer.
    explicit LinkListGuard(ZpAudioEffectPluginToAudioPluginAdapter& plugin)
        : mProcessing(plugin.GetProcessingLock(), -1)
        , mMulti(plugin.GetMultiParameterLock(), -1)
    {
    }

private:
    ZpLockGuard mProcessing;
    ZpLockGuard mMulti;
};

// A negative index marks a link that has no parameter. It stays in the list, where it can be given
// one later, but is switched off.
void DisableUnresolvedLinks(ZpMultiParameter& mp)
{
    for (auto& link : mp.mLinks)
        if (link->mParameterIndex < 0)
            link->mEnabled = false;
}

} // namespace

// Indexes count from zero and captions from one: index 0 gives "Multiparameter 1".
ZpString ZpMultiParameterEditorCaption(int32_t index)
{
    return Tr("Multiparameter ") + ZpString::FromInteger(index + 1);
}

// Parses the whole document into a separate tree before mp is touched, so data that is empty, too
// large or malformed leaves the multiparameter as it was. The load may replace links, so an editor
// bound to one has to let go first, as PasteFromClipboard does.
bool ZpLoadMultiParameterData(ZpMultiParameter& mp, const uint8_t* data, size_t size)
{
    if (data == nullptr || size == 0 || size > ZpSettingsDocument::kMaxStoredSize)
        return false;
    ZpXmlItem root;
    try
    {
        ZpMemoryStream stream;
        stream.AttachBuffer(data, static_cast<int32_t>(size));
        // The check above covers the stored size only; these limits bound the number of nodes and
        // the size after unpacking.
        ZpXmlLoadLimits limits;
        limits.mMaxNodes = ZpSettingsDocument::kMaxNodes;
        limits.mMaxBytes = static_cast<int64_t>(ZpSettingsDocument::kMaxInflatedSize);
        if (!root.LoadFromStream(stream, limits))
            return false;
    }
    catch (const ZpException&)
    {
        return false;
    }
    // Read as a state is read: values clamped, keys looked up; links to no parameter do nothing.
    ZpXmlSerializer serializer(false, &root);
    mp.Serialize(serializer);
    DisableUnresolvedLinks(mp);
    return true;
}

ZpMultiParameterEditor::ZpMultiParameterEditor(int32_t index, ZpMultiParameter& mp,
                                               ZpAudioEffectPluginToAudioPluginAdapter& plugin)
    : ZpControl(nullptr, ZpString("MultiParameterEditor"))
    , mIndex(index)
    , mMulti(mp)
    , mPlugin(plugin)
{
    CreateWindow(nullptr, ZpMultiParameterEditorCaption(index), false, ZpPoint{0, 0}, ZpSize{300, 200});
    SetMinimalClientSize(300, 0);
    SetFlag(kSaveSubControlState, false);
    SetFlag(kAutoSaveState, false);
    {
        // The snapshot has to be written before the controls are made, because mode, value mode,
        // switch time and the link controls edit mp directly. Name, group and information are held
        // by their edit fields and copied by TextChanged.
        ZpXmlSerializer saved(true, &mSaved);
        mp.Serialize(saved);
    }

    auto* tools = new ZpContainer(this, ZpString("tools"));
    (new ZpLayoutTop(this))->AddControl(tools);
    auto* toolRow = new ZpLayoutRight(tools);
    ZpContent copy;
    copy.Edit().SetStdIcon(static_cast<int32_t>(ZpStdIcon::kClipboardcopy));
    ZpContent paste;
    paste.Edit().SetStdIcon(static_cast<int32_t>(ZpStdIcon::kClipboardpaste));
    toolRow->AddControl(new ZpButton(tools, ZpString("Paste"), paste, this, &ZpMultiParameterEditor::OnPaste));
    toolRow->AddControl(new ZpButton(tools, ZpString("Copy"), copy, this, &ZpMultiParameterEditor::OnCopy));

    auto* global = new ZpContainer(this, ZpString("global"));
    (new ZpLayoutTop(this))->AddControl(global);
    auto* grid = new ZpLayoutGrid(global, 4, 0);
    new ZpLayoutOccupyBorder(global, 0, 4, 0, 0);
    mName = Labeled(grid, global, new ZpEdit(global, ZpString("Name"), mp.mName), "Name",
                    "<name>Name</name> specifies name of the parameter, which is shown on the multiparameter button. "
                    "A first character * hides the multiparameter.");
    mName->GetNotifyEvent().Connect(this, &ZpMultiParameterEditor::OnText);
    mGroup = Labeled(grid, global, new ZpEdit(global, ZpString("Group"), mp.mGroup), "Group",
                     "<name>Group</name> can be used to put some multiparameters into the same group, which results "
                     "in placing them in the same panel on the active preset editor.");
    mGroup->GetNotifyEvent().Connect(this, &ZpMultiParameterEditor::OnText);
    mInfo = new ZpMultiLineEdit(global, ZpString("Info"), mp.mInfo);
    mInfo->SetMinimalClientSize(0, 80);
    Labeled(grid, global, mInfo, "Information", "<name>Info</name> may contain additional information about the multiparameter.");
    mInfo->GetNotifyEvent().Connect(this, &ZpMultiParameterEditor::OnText);
    // Two empty cells complete the line begun by the information field, so that mode and value
    // mode start a line of their own: name and group take cells 1 to 4, information 5 and 6, these
    // 7 and 8.
    grid->AddControlDefault(new ZpStatic(global, ZpString(), ZpContent(ZpString()), false));
    grid->AddControlDefault(new ZpStatic(global, ZpString(), ZpContent(ZpString()), false));
    auto* mode = new ZpSwitcher(global, ZpString("Mode"),
                                new ZpValueList<char*, char**, int>(ZpValueRef<int32_t>::Of(mp.mMode), kModes, 3), true);
    Labeled(grid, global, mode, "Mode", "<name>Mode</name> controls the behaviour of the multiparameter.");
    mode->GetNotifyEvent().Connect(this, &ZpMultiParameterEditor::OnText);
    auto* valueMode = new ZpSwitcher(
        global, ZpString("ValueMode"), new ZpValueList<char*, char**, int>(ZpValueRef<int32_t>::Of(mp.mValueMode), kValueModes, 2),
        true);
    Labeled(grid, global, valueMode, "Value mode", "<name>Value mode</name> controls units displayed on the multiparameter.");
    valueMode->GetNotifyEvent().Connect(this, &ZpMultiParameterEditor::OnText);
    auto* switchTime = new ZpValueTimeMS(ZpValueRef<double>::Of(mp.mSwitchTime.mReal.mValue), 0.0, 60.0);
    switchTime->SetSteps(0.001, 0.01);
    mSwitchTime = Labeled(grid, global, new ZpTracker(global, ZpString("SwitchTime"), switchTime, true), "Switch time",
            "<name>Switch time</name> defines time needed to switch from the minimum value to the maximum one, or "
            "conversely. It is used only in <value>switch</value> and <value>trigger</value> modes.");
    auto* setDefault = new ZpButton(global, ZpString("SetDefault"), ZpContent(Tr("Set current value as defaut")), this,
                                    &ZpMultiParameterEditor::OnSetDefault);
    setDefault->SetHelpText(Tr("<name>Set current value as defaut</name> stores current value as default one for the "
                               "multiparameter."));
    grid->AddControlDefault(setDefault);

    auto* panel = new ZpPanel(this, ZpString("MultiParamParameters"), true);
    panel->SetCaption(Tr("Parameters"), 2);
    SetClientLayoutControl(panel);
    mList = new ZpListBox(panel, ZpString("List"));
    mList->SetItemChecks(true);
    mList->SetMinimalClientSize(150, 120);
    mList->GetSelectionChangeEvent().Connect(this, &ZpMultiParameterEditor::OnSelect);
    mList->GetItemCheckEvent().Connect(this, &ZpMultiParameterEditor::OnCheck);
    mList->GetDoubleClickEvent().Connect(this, &ZpMultiParameterEditor::OnChoose);
    (new ZpLayoutLeft(panel))->AddControl(mList);
    auto* listTools = new ZpLayoutTop(mList);
    ZpContent add;
    add.Edit().SetStdIcon(static_cast<int32_t>(ZpStdIcon::kAdd));
    ZpContent remove;
    remove.Edit().SetStdIcon(static_cast<int32_t>(ZpStdIcon::kDelete));
    listTools->AddControl(new ZpButton(mList, ZpString("add"), add, this, &ZpMultiParameterEditor::OnAdd));
    listTools->AddControl(new ZpButton(mList, ZpString("delete"), remove, this, &ZpMultiParameterEditor::OnDelete));

    auto* links = new ZpLayoutGrid(panel, 2, 0);
    mParameter = Labeled(links, panel, new ZpButton(panel, ZpString("Parameter"), ZpContent(ZpString()), this,
                                                    &ZpMultiParameterEditor::OnChoose),
                         "Parameter",
                         "<name>Parameter</name> defines target parameter being controlled. The set contains all "
                         "automatable parameters.");
    mValue = Labeled(links, panel, new ZpTracker(panel, ZpString("Value")), "Value",
                     "<name>Value</name> defines center value of the modulation.");
    mValue->SetMinimalClientSize(200, 0);
    mMaxValue = Labeled(links, panel, new ZpTracker(panel, ZpString("MaxValue")), "Maximal value",
                        "<name>Maximal value</name> defines limit when <reference>interval mode</reference> is being used.");
    mMaxValue->SetMinimalClientSize(200, 0);
    mDepth = Labeled(links, panel, new ZpTracker(panel, ZpString("Depth")), "Depth",
                     "<name>Depth</name> defines modulation range, size of the interval from which the values are used.");
    mRangeMode = Labeled(links, panel,
                         new ZpSwitcher(panel, ZpString("RangeMode"),
                                        new ZpValueList<char*, char**, int>(ZpValueRef<int32_t>::Of(mRangeModeIndex),
                                                                            kRangeModes, 5),
                                        true),
                         "Range mode", "<name>Range mode</name> defines from which range are the values taken.");
    mRangeMode->GetNotifyEvent().Connect(this, &ZpMultiParameterEditor::OnOption);
    for (ZpTracker* tracker : {mValue, mMaxValue, mDepth})
        tracker->GetNotifyEvent().Connect(this, &ZpMultiParameterEditor::OnOption);
    auto* options = new ZpLayoutTop(panel);
    mInvert = new ZpCheckBox(panel, ZpString("Invert"), ZpContent(Tr("Invert")), ZpStorageRef<char>(&mInvertState));
    mInvert->SetHelpText(Tr("<name>Invert</name> checkbox inverts the modulator shape, so minimum becomes maximum etc."));
    mInvert->GetNotifyEvent().Connect(this, &ZpMultiParameterEditor::OnOption);
    mUseFirstRange = new ZpCheckBox(panel, ZpString("UseFirstRange"), ZpContent(Tr("Use first parameter's range")),
                                    ZpStorageRef<char>(&mUseFirstState));
    mUseFirstRange->SetHelpText(Tr("<name>Use first parameter's range</name> makes the parameter use the same range as "
                                   "the first parameter in the list."));
    mUseFirstRange->GetNotifyEvent().Connect(this, &ZpMultiParameterEditor::OnOption);
    options->AddControl(mInvert);
    options->AddControl(mUseFirstRange);

    // The rest of the panel: the current link's shape, switched on by the button in its caption.
    auto* shape = new ZpPanel(panel, ZpString("Shape"), true);
    shape->SetCaption(Tr("Shape"), 1);
    shape->SetHelpText(Tr("<name>Shape graph</name> lets you tweak the shape of the curve used to control selected "
                          "parameter. It must be enabled with the <img icon=enable> button in its caption."));
    mShapePanel = shape;
    mShapeEnabled = ZpAddPanelSwitch(shape, Tr("<name><img icon=enable> button</name> enables the shape."));
    mShapeEnabled->SetName(ZpString("ShapeEnabled"));
    mShapeEnabled->GetButtonClickEvent().Connect(this, &ZpMultiParameterEditor::OnShapeSwitch);
    mShapeGraph.CreateOwnEnvelope();
    mShapeGraph.mChangeEvent.Connect(this, &ZpMultiParameterEditor::OnShapeChanged);
    mShape = new ZpGraphEditor(shape, ZpString("ShapeGraph"));
    mShape->AddGraph(&mShapeGraph, true);
    mShape->SetMinimalClientSize(150, 100);
    shape->SetClientLayoutControl(mShape);
    panel->SetClientLayoutControl(shape);

    mRow.Create(this, true);
    mRow.cancel->GetButtonClickEvent().Connect(this, &ZpMultiParameterEditor::OnCancel);
    // Comes last because Refresh uses the list, the trackers, the check boxes, the shape panel and
    // the graph, which all have to exist.
    Refresh();
}

ZpMultiParameterEditor::~ZpMultiParameterEditor()
{
    // The graph editor goes with the window after this object's members.
    mShape->RemoveAllGraphs();
    // The bound envelope is a link's own mShape, which belongs to the multiparameter and not to
    // this editor.
    mShapeGraph.SetEnvelope(nullptr, false);
}

// Null only when there are no links. Otherwise mCurrent is clamped, so an index left over from a
// longer list gives the last link: 4 with three links gives link 2.
ZpMultiParameterItem* ZpMultiParameterEditor::CurrentLink() const
{
    const int32_t count = mMulti.GetLinkCount();
    return count > 0 ? &mMulti.GetLink(std::clamp(mCurrent, 0, count - 1)) : nullptr;
}

// Brings the list and the link controls in line with the multiparameter. The tree lock is taken
// before the multiparameter lock; callers that change links under LinkListGuard end that block
// before calling, so the processing lock is not held by them here.
void ZpMultiParameterEditor::Refresh()
{
    ZpRWLockGuard tree(GetTreeLock(), ZpERWLock::kWrite);
    ZpLockGuard multi(mMulti.GetLock(), -1);
    mList->RemoveAllItems();
    for (auto& link : mMulti.mLinks)
    {
        if (link->mKey.IsEmpty() && link->mParameterIndex >= 0)
            link->mKey = mPlugin.GetParameterID(link->mParameterIndex);
        ZpListBoxItem* row = mList->AddTextItem(link->mKey);
        row->mFlags = static_cast<uint8_t>((row->mFlags & ~kZpItemCheckMask) | (link->mEnabled ? 1 : 0));
    }
    const int32_t count = mMulti.GetLinkCount();
    // The empty list is handled apart because std::clamp is undefined when the upper bound, here
    // -1, lies below the lower bound 0.
    mCurrent = count == 0 ? 0 : std::clamp(mCurrent, 0, count - 1);
    mList->SetCurrentItem(mCurrent, false);
    ZpMultiParameterItem* link = CurrentLink();
    if (link == nullptr)
        return;
    // The controls edit the link's fields directly; the switcher and check boxes through the
    // editor's copies, written back by OnOption.
    mValue->SetValue(LinkValue(mPlugin, *link, false), true);
    mMaxValue->SetValue(LinkValue(mPlugin, *link, true), true);
    mDepth->SetValue(new ZpValuePercents(ZpValueRef<double>::Of(link->mRange.mReal.mValue), 0.0, 1.0), true);
    mRangeModeIndex = link->mRangeMode;
    mInvertState = link->mInvert ? 1 : 0;
    mUseFirstState = link->mUseFirstRange ? 1 : 0;
    mRangeMode->Repaint();
    mInvert->Invalidate();
    mUseFirstRange->Invalidate();
    mParameter->SetContent(ZpContent(link->mKey));
    // The first link has no earlier one to borrow a range from.
    mUseFirstRange->SetEnabled(mCurrent > 0);
    // For link 2 with mUseFirstRange set, value, range mode, maximum and depth are all disabled.
    // The first link stays editable whatever its flag says. On a free link, interval mode enables
    // the maximum and disables the depth, and the other modes do the reverse.
    const bool free = !(mCurrent > 0 && link->mUseFirstRange);
    mValue->SetEnabled(free);
    mRangeMode->SetEnabled(free);
    mMaxValue->SetEnabled(free && link->mRangeMode == kZpRangeInterval);
    mDepth->SetEnabled(free && link->mRangeMode != kZpRangeInterval);
    // The graph edits the link's envelope itself, and the caption button below edits the link's
    // flag itself; both bindings have to be undone by ReleaseLink before the link is destroyed.
    mShapeGraph.SetEnvelope(&link->mShape, false);
    mShapeGraph.SetFlag(ZpGraph::kEnabled, link->mShapeEnabled);
    ZpSetPanelContentEnabled(mShapePanel, link->mShapeEnabled);
    mShapeEnabled->SetSwitchedRef(ZpStorageRef<bool>(&link->mShapeEnabled));
    mShape->Repaint();
    Relayout();
}

void ZpMultiParameterEditor::Repaint()
{
    ZpControl::Repaint();
    for (ZpTracker* tracker : {mValue, mMaxValue, mDepth, mSwitchTime})
        if (tracker != nullptr)
            tracker->Repaint();
}

void ZpMultiParameterEditor::ReleaseLink()
{
    // Before links go: the graph and the switch let go of the current one (Refresh binds again).
    mShapeGraph.SetEnvelope(nullptr, false);
    mShapeEnabled->SetSwitchedRef(ZpStorageRef<bool>());
}

void ZpMultiParameterEditor::OnShapeChanged(const ZpOnNotifyParams&)
{
    // The audio thread reads the prepared curve under these locks.
    LinkListGuard guard(mPlugin);
    // The graph is bound to the link's envelope and has already changed it; PrepareShape brings
    // the prepared curve up to date with it.
    if (ZpMultiParameterItem* link = CurrentLink())
        link->PrepareShape();
}

void ZpMultiParameterEditor::SelectLink(int32_t index)
{
    mCurrent = index;
    Refresh();
}

void ZpMultiParameterEditor::OnSelect(const ZpOnNotifyParams&)
{
    const int32_t row = mList->GetCurrentItem();
    if (row >= 0 && row != mCurrent)
        SelectLink(row);
    else
    {
        // A click on a row's box: its check state becomes the link's enabled state.
        for (int32_t i = 0; i < mList->GetItemCount() && i < mMulti.GetLinkCount(); ++i)
            mMulti.GetLink(i).mEnabled = (mList->GetItem(i)->mFlags & kZpItemCheckMask) != 0;
    }
}

// The trackers write their link fields themselves, so only the switcher and check box copies are
// carried over. Refresh follows because the choice decides which controls are enabled: picking
// "Interval" disables the depth and enables the maximum.
void ZpMultiParameterEditor::OnOption(const ZpOnNotifyParams&)
{
    if (ZpMultiParameterItem* link = CurrentLink())
    {
        link->mRangeMode = std::clamp(mRangeModeIndex, 0, 4);
        link->mInvert = mInvertState != 0;
        link->mUseFirstRange = mUseFirstState != 0;
    }
    mMulti.Apply(false);
    Refresh();
}

// Reads all rows instead of the one clicked. This relies on Refresh having added the rows in the
// order of the links, row i for link i; the double bound stops at the shorter of the two.
void ZpMultiParameterEditor::OnCheck(const ZpOnItemParams<ZpListBoxItem*>&)
{
    for (int32_t i = 0; i < mList->GetItemCount() && i < mMulti.GetLinkCount(); ++i)
        mMulti.GetLink(i).mEnabled = (mList->GetItem(i)->mFlags & kZpItemCheckMask) != 0;
}

// Inserts behind the current link and selects the new one: with three links and mCurrent 0 it
// lands at 1. In an empty list mCurrent + 1 is clamped to 0. A negative parameter, the answer to a
// cancelled selection, adds nothing.
void ZpMultiParameterEditor::AddLink(int32_t parameter)
{
    if (parameter < 0)
        return;
    {
        LinkListGuard guard(mPlugin);
        // The multiparameter is switched off while its list changes and then given back its former
        // state, so one that was off stays off.
        const bool enabled = mMulti.mEnabled.mBoolean.mValue != 0;
        mMulti.mEnabled.mBoolean.mValue = 0;
        const int32_t at = std::clamp(mCurrent + 1, 0, mMulti.GetLinkCount());
        auto link = std::make_unique<ZpMultiParameterItem>();
        link->mParameterIndex = parameter;
        link->mKey = mPlugin.GetParameterID(parameter);
        // The list holds pointers, so inserting leaves the existing link objects where they are
        // and the bound controls stay valid; no ReleaseLink is needed.
        mMulti.mLinks.insert(mMulti.mLinks.begin() + at, std::move(link));
        mCurrent = at;
        mMulti.mEnabled.mBoolean.mValue = enabled ? 1 : 0;
    }
    Refresh();
}

// Refuses to remove the only link. The current index is not changed, so the link that moves up
// becomes the current one; after deleting the last of three, index 2, Refresh clamps it to 1.
void ZpMultiParameterEditor::DeleteLink()
{
    if (mMulti.GetLinkCount() < 2)
    {
        ZpGetEditorPrompts().Inform(Tr("There must be at least one parameter for each modulator."), this);
        return;
    }
    // Has to come before the erase: the graph and the switch point into the link about to go.
    ReleaseLink();
    {
        LinkListGuard guard(mPlugin);
        const bool enabled = mMulti.mEnabled.mBoolean.mValue != 0;
        mMulti.mEnabled.mBoolean.mValue = 0;
        auto& links = mMulti.mLinks;
        if (mCurrent <= 0)
        {
            // The first link object stays: it takes the second's content.
            links[0]->CopyFrom(*links[1]);
            // With three links, the first object now holds the second's content, so dropping the
            // second object leaves the former second and third.
            links.erase(links.begin() + 1);
        }
        else
            links.erase(links.begin() + std::min<std::ptrdiff_t>(mCurrent, std::ptrdiff_t(links.size()) - 1));
        mMulti.mEnabled.mBoolean.mValue = enabled ? 1 : 0;
    }
    Refresh();
}

void ZpMultiParameterEditor::ChooseParameter(int32_t parameter)
{
    if (parameter < 0)
        return;
    {
        LinkListGuard guard(mPlugin);
        if (ZpMultiParameterItem* link = CurrentLink())
        {
            link->mParameterIndex = parameter;
            link->mKey = mPlugin.GetParameterID(parameter);
        }
    }
    Refresh();
}

void ZpMultiParameterEditor::TextChanged()
{
    {
        ZpLockGuard multi(mMulti.GetLock(), -1);
        mMulti.mName = mName->GetText();
        mMulti.mGroup = mGroup->GetText();
        mMulti.mInfo = mInfo->GetText();
    }
    // The mode switcher wrote the mode the blocks follow.
    mPlugin.NoteBlockChange();
    // The editor control may be null or of another type; the cast then gives null and nothing is
    // redrawn.
    if (auto* owner = dynamic_cast<ZpControl*>(mPlugin.GetEditorControl()))
        owner->Invalidate();
}

void ZpMultiParameterEditor::SetDefault()
{
    mMulti.mValue.mReal.mDefault = mMulti.mValue.mReal.mValue;
}

// Loads the snapshot over the live object. The links may be replaced in the process, so the shape
// controls let go before it and Refresh binds them to the result.
void ZpMultiParameterEditor::Cancel()
{
    ReleaseLink();
    {
        ZpXmlSerializer saved(false, &mSaved);
        mMulti.Serialize(saved);
    }
    Refresh();
}

void ZpMultiParameterEditor::CopyToClipboard()
{
    ZpXmlItem element(ZpString("MultiParameter"));
    ZpXmlSerializer serializer(true, &element);
    mMulti.Serialize(serializer);
    ZpSaveXmlToClipboard(ZpRegisterClipboardFormat(ZpString(kClipboardFormat)), element);
}

// False when reading the clipboard throws or the data is refused; the multiparameter is then
// unchanged.
bool ZpMultiParameterEditor::PasteFromClipboard()
{
    ZpMemoryBlock block;
    try
    {
        ZpGetClipboardData(ZpRegisterClipboardFormat(ZpString(kClipboardFormat)), block);
    }
    catch (const ZpException&)
    {
        return false;
    }
    ReleaseLink();
    if (!ZpLoadMultiParameterData(mMulti, block.GetData(), static_cast<size_t>(block.GetSize())))
    {
        // ReleaseLink has already unbound the shape controls, so they are bound again even though
        // nothing was loaded.
        Refresh();
        return false;
    }
    mCurrent = 0;
    Refresh();
    // Refresh does not cover the edit fields, which hold texts of their own.
    mName->SetText(mMulti.mName);
    mGroup->SetText(mMulti.mGroup);
    mInfo->SetText(mMulti.mInfo);
    Relayout();
    return true;
}

void ZpMultiParameterEditor::OnAdd(const ZpOnClickParams&)
{
    AddLink(ZpGetEditorPrompts().SelectParameter(mPlugin, this, 0));
}

// Before the modal run the link only supplies the preselected index; ChooseParameter looks the
// current link up again under the locks.
void ZpMultiParameterEditor::OnChoose(const ZpOnClickParams&)
{
    ZpMultiParameterItem* link = CurrentLink();
    ChooseParameter(ZpGetEditorPrompts().SelectParameter(mPlugin, this, link != nullptr ? link->mParameterIndex : 0));
}

void ZpMultiParameterEditor::OnCopy(const ZpOnClickParams&)
{
    CopyToClipboard();
}

void ZpMultiParameterEditor::OnPaste(const ZpOnClickParams&)
{
    PasteFromClipboard();
}
