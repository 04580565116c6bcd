#pragma once
// The editor of a product without one of its own: one control per parameter record of the
// product's description (a slider for real and integer values, a switcher for enumerations, a
// check box for on/off values, an edit for texts, a button for actions, a framed group for each
// section), each bound to the record's value and given the value range as help text. A section with
// a switch heads its group with an "enable" box that turns the section on and off. The scrolling
// panel puts the rows into a scroller (unless the description keeps them out of one). Everything
// runs on the GUI thread.

#include "gui/controls/zp_statics.h"

class ZpScroller;
#include "plugin/framework/zp_plugin_contract.h"

#include <unordered_map>
#include <vector>

class ZpPluginHost;

class ZpPluginParameters : public ZpPanel
{
public:
    ZpPluginParameters(ZpControl* parent, const ZpString& name, bool scrolling = false);
    ~ZpPluginParameters() override;

    // Builds the rows of the host's description (null: none); the same host again does nothing.
    void SetPlugin(ZpPluginHost* host);
    ZpPluginHost* GetPlugin() const { return mHost; }
    // Deletes the rows; true when the focus was inside one of them.
    bool Detach();

    // The control made for a record; null for a record without one.
    ZpControl* GetParameterControl(int32_t record) const;
    // Shows a record's current value again (after a change that did not come from its control).
    void UpdateParameterControl(int32_t record);
    // Every record's control (after a state or preset was loaded).
    void RefreshAll();
    // The help text of a record as the panel gives it.
    static ZpString MakeHelpText(ZpEffectParameter& record);

    // Where the product may put its own controls (code 5 of the product): the container of the rows.
    ZpControl* GetUserContainer() const { return mRows; }
    // The scroller of a scrolling panel ("container"); null otherwise.
    ZpScroller* GetScroller() const { return mScroller; }
    // A section's "enable" box; null for a record without one.
    ZpControl* GetSectionSwitch(int32_t record) const;
    // The panel the product's editor fills instead (before SetPlugin); it must outlive the
    // panel's Detach. Its children go with the rows.
    void SetProductPanel(ZpControl* panel) { mProductPanel = panel; }

    // After every edit of a record through the panel (the product has been told).
    virtual void ParameterEdited(int32_t /*record*/) {}

private:
    void BuildControls(ZpEffectParameter* records, int32_t count);
    ZpControl* CreateParameterControl(ZpEffectParameter& record, ZpControl* parent, bool& needsLabel);
    void OnControlChanged(const ZpOnNotifyParams& params);
    void OnButtonClicked(const ZpOnClickParams& params);
    void OnSectionSwitch(const ZpOnNotifyParams& params);
    void RecordEdited(int32_t record);

    ZpPluginHost* mHost = nullptr;
    ZpContainer* mFill;
    ZpScroller* mScroller = nullptr;
    ZpControl* mRows;   // where the rows go: the fill container or the scroller's container
    ZpControl* mProductPanel = nullptr;
    std::unordered_map<int32_t, ZpControl*> mControls;  // record index -> control
    std::unordered_map<ZpControl*, int32_t> mRecordOf;  // control -> record index
    std::unordered_map<int32_t, ZpControl*> mSwitches;  // section record -> its "enable" box
    std::unordered_map<ZpControl*, int32_t> mSwitchOf;  // "enable" box -> section record
};
