// The synchronisation panel of the modulators window.
#include "core/zp_translation.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_labeled_rows.h"
#include "gui/controls/zp_value_controls.h"
#include "gui/window/layouts/zp_layout_grid.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/values/zp_value_units.h"
#include "products/common/zp_host_sync.h"

namespace {

ZpString Tr(const char* text)
{
    return ZpTranslate(ZpString(text));
}

// The index field of an owned length or type record (an enumeration or an integer record).
ZpRelaxed<int32_t>& IndexField(ZpEffectParameter& record)
{
    // Any kind other than an enumeration falls through to the integer field. The result refers to
    // the record's own storage, so the caller binds to the record rather than to a copy.
    return record.mKind == kZpParameterEnumeration ? record.mEnumeration.mValue : record.mInteger.mValue;
}

} // namespace

// The rows are bound to fields of the records the object points at, while the switch has no such
// binding and is read by hand in OnSwitchClick. mPanel and mSwitch are kept for that handler.
void ZpAudioPluginHostSync::CreatePanel(ZpControl* panel)
{
    mPanel = panel;
    panel->SetCaption(Tr("Synchronization"), 2);
    panel->SetHelpText(Tr("<name>Synchronization panel</name> contains parameters for to-host synchronization."));
    mSwitch = ZpAddPanelSwitch(
        panel, Tr("<name><img icon=enable> button</name> enables or disables the synchronization to the host's tempo."));
    mSwitch->SetSwitched(IsEnabled());
    // Connected after the initial state is set, so filling the panel cannot run OnSwitchClick.
    mSwitch->GetButtonClickEvent().Connect(this, &ZpAudioPluginHostSync::OnSwitchClick);
    ZpSetPanelContentEnabled(panel, IsEnabled());

    auto* grid = new ZpLayoutGrid(panel, 2, 0);
    auto* length = new ZpSwitcher(
        panel, ZpString("synclength"),
        new ZpValueList<char*, char**, int>(ZpValueRef<int32_t>::Of(IndexField(*mLengthRecord)), kWholePeriodNames,
                                            kLengthCount),
        true);
    length->SetHelpText(Tr("<name>Length</name> defines note length, therefore speed."));
    auto* type = new ZpSwitcher(
        panel, ZpString("synctype"),
        new ZpValueList<char*, char**, int>(ZpValueRef<int32_t>::Of(IndexField(*mTypeRecord)), kTypeNames, kTypeCount),
        true);
    // The record's description says what each type does to the rate.
    type->SetHelpText(mTypeRecord->mDescription);
    // The record holds a fraction of a cycle from 0 to 1 while the tracker works in degrees, so
    // the default 0.25 stands for 90.
    auto* phase = new ZpTracker(
        panel, ZpString("syncphase"), new ZpValueDegreesFrom01(ZpValueRef<double>::Of(mPhaseRecord->mReal.mValue), 0.0, 1.0),
        true);
    phase->SetHelpText(Tr("<name>Phase</name> defines phase offset of the to-host synchronization."));
    ZpAddLabeledRow(*grid, panel, length, "Length");
    ZpAddLabeledRow(*grid, panel, type, "Type");
    ZpAddLabeledRow(*grid, panel, phase, "Phase");
    for (ZpControl* control : {static_cast<ZpControl*>(length), static_cast<ZpControl*>(type),
                               static_cast<ZpControl*>(phase)})
        control->GetNotifyEvent().Connect(this, &ZpAudioPluginHostSync::OnControlChange);
}

void ZpAudioPluginHostSync::OnControlChange(const ZpOnNotifyParams& params)
{
    // The multiplier is renewed before the event, so that listeners already read the new one:
    // length 9 gives 2^2 = 4 when straight and 4 x 1.5 = 6 for triplets.
    UpdateRate();
    mChangeEvent.Fire(params);
}

void ZpAudioPluginHostSync::OnSwitchClick(const ZpOnClickParams& params)
{
    if (mSwitch != nullptr)
        SetEnabled(mSwitch->IsSwitched());
    ZpSetPanelContentEnabled(mPanel, IsEnabled());
    if (mPanel != nullptr)
        mPanel->Repaint();
    // The loop in CreatePanel leaves the switch out, so its click is passed on here as a
    // notification, after the enabled state has been taken over.
    OnControlChange(ZpOnNotifyParams{params.processor, params.sender});
}
