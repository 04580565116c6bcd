/*
 * Turns the parameter records of a description into a panel of controls and carries edits back to
 * the product. SetPlugin detaches the old host, picks the container, has BuildControls make the
 * rows and then hands the container to the product with code 5; Detach announces the end with code
 * 6 and deletes the rows. Value controls are bound to the record fields, so a change handler
 * mainly looks up the record index by sender before RecordEdited sends code 4. The maps borrow
 * pointers to controls owned by the panel's tree, so they are emptied whenever the rows go.
 */
#include "plugin/framework/zp_plugin_parameters.h"

#include "core/zp_formatter.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_edit.h"
#include "gui/controls/zp_scroller.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/window/layouts/zp_layout_grid.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/values/zp_value_scale.h"
#include "plugin/framework/zp_plugin_host.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint8_t kRecordFramed = 0x01; // more flags
constexpr uint8_t kRecordEnabled = 0x04; // more flags
constexpr uint8_t kNoScrolling = 0x04;   // description flag byte 0: rows never in the scroller

// A record's value as the host's parameter text shows it. The callback reads the record: it is
// handed a copy holding the value, so that the record itself, which the audio thread reads and
// writes meanwhile, is left alone.
ZpString ValueText(const ZpEffectParameter& record, double value)
{
    // The callback goes before the display pattern, and the pattern before the plain number. Kinds
    // other than real use the integer fields, which fits because the callers here pass real and
    // integer records only.
    const bool real = record.mKind == kZpParameterReal;
    if (record.mValueToText != nullptr)
    {
        // Field by field: a plain copy of the record would read its values non-atomically.
        ZpEffectParameter shown;
        // Enumeration, boolean, section and text values are not carried over, so a callback finds
        // those of a fresh record in their place. A field that callbacks come to need has to be
        // added to this list.
        shown.mFlags = record.mFlags;
        shown.mMoreFlags = record.mMoreFlags;
        shown.mKind = record.mKind;
        shown.mName = record.mName;
        shown.mKey = record.mKey;
        shown.mDescription = record.mDescription;
        shown.mGroupText = record.mGroupText;
        shown.mCallbackData = record.mCallbackData;
        shown.mValueToText = record.mValueToText;
        shown.mTextToValue = record.mTextToValue;
        shown.mDisplayPattern = record.mDisplayPattern;
        shown.mCurve = record.mCurve;
        if (real)
        {
            shown.mReal = record.mReal;
            shown.mReal.mValue = value;
        }
        else
        {
            shown.mInteger = record.mInteger;
            shown.mInteger.mValue = static_cast<int32_t>(value);
        }
        return record.mValueToText(shown, value, record.mCallbackData);
    }
    if (!record.mDisplayPattern.IsEmpty())
    {
        ZpFormatter formatter(record.mDisplayPattern);
        if (real)
            formatter.AddReal(value);
        else
            formatter.AddInteger(static_cast<int64_t>(value));
        return formatter.GetText();
    }
    return real ? ZpString::FromDouble(value, 6) : ZpString::FromInteger(static_cast<int64_t>(value));
}

// The record behind a panel value, as the value's linked object.
struct RecordLink : ZpObject
{
    explicit RecordLink(ZpEffectParameter& record)
        : mRecord(record)
    {
    }
    // A reference, so the record must outlive the control that shows it; Detach deletes the rows
    // before it lets go of the host.
    ZpEffectParameter& mRecord;
};

// A panel value of a record with a value-to-text callback shows the record's own text (unit
// values, not the stored logarithm or fraction) and reads a typed text as the host's text does.
ZpString& RecordDisplay(ZpString& result, const ZpValue& value, const ZpString& input)
{
    auto* link = dynamic_cast<RecordLink*>(value.GetLinkedObject());
    if (link == nullptr)
        return result = value.FormatValue();
    ZpEffectParameter& record = link->mRecord;
    const bool real = record.mKind == kZpParameterReal;
    if (input.IsEmpty())
        return result = ValueText(record, real ? record.mReal.mValue : record.mInteger.mValue);
    double typed = 0.0;
    if (ZpReadParameterText(record, input, &typed))
    {
        // For an integer record the bounds are tested on the double, before the conversion,
        // because a number outside int32_t could not be stored as typed; NaN fails both tests and
        // is dropped too. Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        if (real)
            record.mReal.mValue = typed;
        else if (typed >= -2147483648.0 && typed <= 2147483647.0)
            record.mInteger.mValue = static_cast<int32_t>(std::lround(typed));
    }
    return result;
}

// The value edits the record; with a value-to-text callback it shows the record's text.
ZpValue* LinkToRecord(ZpValue* value, ZpEffectParameter& record)
{
    if (record.mValueToText != nullptr)
    {
        value->SetLinkedObject(new RecordLink(record), true);
        value->SetDisplayCallback(&RecordDisplay);
    }
    return value;
}

} // namespace

ZpPluginParameters::ZpPluginParameters(ZpControl* parent, const ZpString& name, bool scrolling)
    : ZpPanel(parent, name, false)
    , mFill(new ZpContainer(this, ZpString("fillcontainer")))
    , mRows(mFill)
{
    if (scrolling)
    {
        mScroller = new ZpScroller(this, ZpString("container"), ZpScroller::kVerticalBar);
        mScroller->SetVisible(false);
    }
    SetClientLayoutControl(mFill);
}

ZpPluginParameters::~ZpPluginParameters()
{
    // Tells the product with code 6 while the rows and their container still exist, before the
    // base class is torn down.
    Detach();
}

void ZpPluginParameters::SetPlugin(ZpPluginHost* host)
{
    // The rows are not rebuilt for a changed description of the same host. Calling Detach first
    // clears mHost, and the next SetPlugin then builds them again.
    if (host == mHost)
        return;
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // This has to come before mRows is assigned below: Detach deletes the children of the old
    // container, and the new description may switch between the scroller and the fill container.
    // Detach takes the tree lock once more inside this guard, so the lock must allow nested write
    // access by one thread.
    const bool focusLost = Detach();
    mHost = host;
    if (mHost != nullptr && mHost->mDescription != nullptr)
    {
        ZpEffectDescription& description = *mHost->mDescription;
        // A description with flag 0x04 keeps its rows out of the scroller.
        const bool scrolls = mScroller != nullptr && (description.mFlags0 & kNoScrolling) == 0;
        mRows = scrolls ? static_cast<ZpControl*>(mScroller->GetContainer()) : mFill;
        if (mScroller != nullptr)
        {
            mScroller->SetVisible(scrolls);
            mFill->SetVisible(!scrolls);
            SetClientLayoutControl(scrolls ? static_cast<ZpControl*>(mScroller) : mFill);
        }
        BuildControls(description.mRecords, description.mRecords != nullptr ? description.mRecordCount : 0);
        // Code 5 follows BuildControls, so the product finds the generated rows in place. The
        // panel is chosen by the same rule as in Detach, so that code 6 names the container the
        // product was given.
        ZpControl* panel = mProductPanel != nullptr ? mProductPanel : mRows;
        ZpPluginArguments arguments(kZpArgumentValue, reinterpret_cast<intptr_t>(panel));
        mHost->CallPlugin(5, &arguments);
    }
    // The control that had the focus was deleted with the old rows, so the focus needs a new place
    // once the new ones exist.
    if (focusLost)
        mRows->FocusPrevious();
    if (mScroller != nullptr && mScroller->IsVisible())
        mScroller->Repaint();
    Relayout();
}

bool ZpPluginParameters::Detach()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    // Emptied before the controls are deleted, so that a notification sent during the deletion
    // finds no entry and returns, and no lookup meets a deleted control. This happens even without
    // a host.
    mControls.clear();
    mRecordOf.clear();
    mSwitches.clear();
    mSwitchOf.clear();
    if (mHost == nullptr)
        return false;
    ZpControl* panel = mProductPanel != nullptr ? mProductPanel : mRows;
    ZpPluginArguments arguments(kZpArgumentValue, reinterpret_cast<intptr_t>(panel));
    // The product is told while its controls still exist, so that it can drop its pointers to
    // them. mHost is cleared only at the end because this call needs it; a second Detach then
    // returns false early.
    mHost->CallPlugin(6, &arguments);
    bool focusInside = mRows->DeleteChildren(0);
    mRows->ClearLayouts();
    if (panel != mRows)
    {
        // DeleteChildren has to stay on the left of the ||: the other way round, focus found in
        // the rows would skip the call and leave the product's controls in place.
        focusInside = panel->DeleteChildren(0) || focusInside;
        panel->ClearLayouts();
    }
    mHost = nullptr;
    return focusInside;
}

ZpControl* ZpPluginParameters::GetParameterControl(int32_t record) const
{
    auto it = mControls.find(record);
    return it != mControls.end() ? it->second : nullptr;
}

// Without a description there is no help text at all, and a kind without a numeric range gets its
// description alone. The numbers are worded by ValueText, so they appear in the units the control
// shows. An integer record from 0 to 100 with default 50, without callback or pattern, ends in
// "Range: 0 to 100, default 50".
ZpString ZpPluginParameters::MakeHelpText(ZpEffectParameter& record)
{
    if (record.mDescription.IsEmpty())
        return ZpString();
    if (record.mKind != kZpParameterReal && record.mKind != kZpParameterInteger)
        return record.mDescription;
    const bool real = record.mKind == kZpParameterReal;
    const double minimum = real ? record.mReal.mMinimum : record.mInteger.mMinimum;
    const double maximum = real ? record.mReal.mMaximum : record.mInteger.mMaximum;
    const double fallback = real ? record.mReal.mDefault : record.mInteger.mDefault;
    ZpFormatter formatter(ZpString("{0}<p><range>Range: {1} to {2}, default {3}</range>"));
    formatter.AddString(record.mDescription);
    formatter.AddString(ValueText(record, minimum));
    formatter.AddString(ValueText(record, maximum));
    formatter.AddString(ValueText(record, fallback));
    return formatter.GetText();
}

void ZpPluginParameters::BuildControls(ZpEffectParameter* records, int32_t count)
{
    if (records == nullptr || count <= 0)
        return;
    ZpControl* rows = mRows;
    // Records ahead of the first section go into this grid, with one column for the label and one
    // for the control. The variables rows and grid then move to a section's group and stay there
    // until the next section is met.
    auto* sections = new ZpLayoutGrid(mRows, 2, 0);
    ZpLayoutTop* groups = nullptr;
    ZpLayoutGrid* grid = sections;
    for (int32_t i = 0; i < count; i++)
    {
        ZpEffectParameter& record = records[i];
        // Skipped records still use up their index, since the maps and the codes sent to the
        // product count records, not controls. A section skipped here opens no group, so the
        // records after it join the grid in use before it.
        if ((record.mFlags & kZpParameterNoPanelControl) != 0 || record.mKind == kZpParameterNone)
            continue;
        const bool enabled = (record.mMoreFlags & kRecordEnabled) != 0;
        const ZpString index = ZpString::FromInteger(i);
        if (record.mKind == kZpParameterSection)
        {
            // A section starts a new row of groups; one with the main-container flag joins the row
            // of the group before it.
            if (groups == nullptr || (record.mFlags & kZpParameterMainContainer) == 0)
                groups = new ZpLayoutTop(mRows);
            auto* group = new ZpPanel(mRows, ZpString("Group") + index, (record.mMoreFlags & kRecordFramed) != 0);
            // As tall as its rows: the panel's default size would be more than the rows' strip counts.
            group->SetFlag(kSizeEqualsMinimal, true);
            groups->AddControl(group);
            record.mGroupControl = group;
            if (!record.mDescription.IsEmpty())
                group->SetHelpText(record.mDescription);
            group->SetEnabled(enabled);
            rows = group;
            // Each column of a section holds a label and a control, hence the factor 2: mColumns 3
            // gives 6 grid columns, or three pairs side by side. A count of 0 or less is taken as
            // 1 and gives 2. The heading spans them all.
            const int32_t columns = 2 * std::max(record.mSection.mColumns, 1);
            grid = new ZpLayoutGrid(group, columns, 0);
            // The style gives panels no caption bar: the name heads the group's first row. A section
            // with a switch is headed by its "enable" box under the name instead.
            ZpControl* heading = nullptr;
            if (record.mSection.mSwitch != nullptr)
            {
                auto* box = new ZpCheckBox(group, ZpString("enable"), ZpContent(record.mName),
                                           ZpStorageRef<char>(reinterpret_cast<char*>(record.mSection.mSwitch)));
                box->GetNotifyEvent().Connect(this, &ZpPluginParameters::OnSectionSwitch);
                box->SetHelpText(ZpString("Turns the section on and off."));
                // The box has maps of its own because record i already stands for the group in
                // mControls, and OnSectionSwitch needs that group to lay it out again.
                mSwitches[i] = box;
                mSwitchOf[box] = i;
                heading = box;
            }
            else
                heading = new ZpStatic(group, ZpString("caption"), ZpContent(record.mName), false);
            grid->AddControlDefault(heading);
            grid->SetControlSpace(heading, columns, true);
            mControls[i] = group;
            mRecordOf[group] = i;
            continue;
        }
        if (record.mKind == kZpParameterAction)
        {
            auto* button = new ZpButton(rows, ZpString("Button") + index, ZpContent(record.mName));
            button->GetButtonClickEvent().Connect(this, &ZpPluginParameters::OnButtonClicked);
            if (!record.mDescription.IsEmpty())
                button->SetHelpText(record.mDescription);
            grid->AddControlDefault(button);
            grid->SetControlSpace(button, 2, true);
            mControls[i] = button;
            mRecordOf[button] = i;
            continue;
        }
        // Relies on the order of the kind constants: the kinds that carry a value have to lie
        // between real and text.
        if (record.mKind < kZpParameterReal || record.mKind > kZpParameterText || record.mKind == kZpParameterSection)
            continue;
        bool needsLabel = true;
        ZpStatic* label = nullptr;
        if (record.mKind != kZpParameterBoolean)
        {
            // Made before it is known whether a control comes of the record, so both paths below
            // that do not put it into the grid delete it. For a boolean record it stays null,
            // which delete accepts.
            label = new ZpStatic(rows, record.mName + ZpString("Label"), ZpContent(record.mName), false);
            if ((record.mFlags & kZpParameterStandardFont) != 0)
                label->SetFont(1);
        }
        ZpControl* control = CreateParameterControl(record, rows, needsLabel);
        if (control == nullptr)
        {
            delete label;
            continue;
        }
        if (label != nullptr && needsLabel)
        {
            grid->AddControlDefault(label);
            grid->AddControlDefault(control);
        }
        else
        {
            delete label;
            grid->AddControlDefault(control);
            grid->SetControlSpace(control, 2, true);
        }
        control->SetHelpText(MakeHelpText(record));
        control->GetNotifyEvent().Connect(this, &ZpPluginParameters::OnControlChanged);
        control->SetEnabled(enabled);
        mControls[i] = control;
        mRecordOf[control] = i;
    }
}

// The value controls get a reference to the record's field, not a copy, so the records must stay
// at the same address until Detach. The text edit differs: it starts from mTextValue, and
// OnControlChanged copies its text back. needsLabel comes back false for a check box only, which
// carries the name itself. A kind without a control gives null, and the caller skips the record.
ZpControl* ZpPluginParameters::CreateParameterControl(ZpEffectParameter& record, ZpControl* parent, bool& needsLabel)
{
    needsLabel = true;
    switch (record.mKind)
    {
    case kZpParameterReal:
    {
        auto* value = new ZpValueDouble(ZpValueRef<double>::Of(record.mReal.mValue), record.mReal.mMinimum,
                                        record.mReal.mMaximum);
        const double span = record.mReal.mMaximum - record.mReal.mMinimum;
        // The steps scale with the range: from -20 to 20 the span is 40, which gives steps of 0.02
        // and 0.2.
        value->SetSteps(0.0005 * span, 0.005 * span);
        value->SetDefaultNumber(record.mReal.mDefault);
        if (!record.mDisplayPattern.IsEmpty())
            value->SetDisplayPattern(record.mDisplayPattern);
        LinkToRecord(value, record);
        // The record's curve: the tracker moves over the square or fourth root of the range.
        ZpValue* shown = value;
        if (record.mCurve == 1)
            shown = new ZpValueScaleSqr(value, true);
        else if (record.mCurve == 2)
            shown = new ZpValueScalePower<4>(value, true);
        return new ZpTracker(parent, record.mName, shown, true);
    }
    case kZpParameterInteger:
    {
        auto* value = new ZpValueInt(ZpValueRef<int32_t>::Of(record.mInteger.mValue), record.mInteger.mMinimum,
                                     record.mInteger.mMaximum);
        value->SetDefaultNumber(record.mInteger.mDefault);
        if (!record.mDisplayPattern.IsEmpty())
            value->SetDisplayPattern(record.mDisplayPattern);
        return new ZpTracker(parent, record.mName, LinkToRecord(value, record), true);
    }
    case kZpParameterEnumeration:
    {
        auto* value = new ZpValueList<char*, char**, int>(ZpValueRef<int32_t>::Of(record.mEnumeration.mValue),
                                                          record.mEnumeration.mItems, record.mEnumeration.mCount);
        return new ZpSwitcher(parent, record.mName, value, true);
    }
    case kZpParameterBoolean:
        needsLabel = false;
        return new ZpCheckBox(parent, record.mName, ZpContent(record.mName),
                              ZpStorageRef<char>(reinterpret_cast<char*>(&record.mBoolean.mValue)));
    case kZpParameterText:
        return new ZpEdit(parent, record.mName, record.mTextValue);
    default:
        return nullptr;
    }
}

ZpControl* ZpPluginParameters::GetSectionSwitch(int32_t record) const
{
    auto it = mSwitches.find(record);
    return it != mSwitches.end() ? it->second : nullptr;
}

void ZpPluginParameters::UpdateParameterControl(int32_t record)
{
    if (ZpControl* control = GetParameterControl(record))
        control->Repaint();
    if (ZpControl* box = GetSectionSwitch(record))
        box->Repaint();
}

void ZpPluginParameters::RefreshAll()
{
    for (const auto& [record, control] : mControls)
        control->Repaint();
    for (const auto& [record, box] : mSwitches)
        box->Repaint();
}

void ZpPluginParameters::OnSectionSwitch(const ZpOnNotifyParams& params)
{
    // The box has written the section's switch byte: the group is laid out again and the product
    // and the host hear of it as of any edit.
    auto it = mSwitchOf.find(static_cast<ZpControl*>(params.sender));
    if (it == mSwitchOf.end() || mHost == nullptr)
        return;
    const int32_t i = it->second;
    if (ZpControl* group = GetParameterControl(i))
        group->Relayout();
    RecordEdited(i);
}

void ZpPluginParameters::OnControlChanged(const ZpOnNotifyParams& params)
{
    auto it = mRecordOf.find(static_cast<ZpControl*>(params.sender));
    // After Detach the maps are empty and mHost is null, so a late notification ends here.
    // RecordEdited uses mHost unchecked and depends on this test in each handler that calls it.
    if (it == mRecordOf.end() || mHost == nullptr)
        return;
    const int32_t i = it->second;
    // The description is fetched anew from the host, so the index is checked against it before
    // use. Only a text has to be copied from its control, and that must happen before RecordEdited
    // tells the product, or the product would still find the old text.
    if (mHost->mDescription != nullptr && mHost->mDescription->mRecords != nullptr &&
        i < mHost->mDescription->mRecordCount && mHost->mDescription->mRecords[i].mKind == kZpParameterText)
    {
        if (auto* edit = dynamic_cast<ZpEdit*>(it->first))
            mHost->mDescription->mRecords[i].mTextValue = edit->GetText();
    }
    RecordEdited(i);
}

void ZpPluginParameters::OnButtonClicked(const ZpOnClickParams& params)
{
    auto it = mRecordOf.find(static_cast<ZpControl*>(params.sender));
    if (it == mRecordOf.end() || mHost == nullptr)
        return;
    RecordEdited(it->second);
}

void ZpPluginParameters::RecordEdited(int32_t record)
{
    ZpPluginArguments arguments(kZpArgumentValue, record);
    // The product handles the edit before the hook runs, so an override of ParameterEdited sees
    // the record as the product left it.
    mHost->CallPlugin(4, &arguments);
    ParameterEdited(record);
}
