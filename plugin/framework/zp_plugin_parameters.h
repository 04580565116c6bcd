#pragma once
// The editor of a product without one of its own: one control per parameter record of the
// product's description (a slider for real and integer values, a switcher for enumerations, a
// check box for on/off values, an edit for texts, a button for actions, a framed group for each
// section), each bound to the record's value and given the value range as help text. Everything
// runs on the GUI thread.

#include "gui/controls/zp_statics.h"
#include "plugin/framework/zp_plugin_contract.h"

#include <unordered_map>
#include <vector>

class ZpPluginHost;

class ZpPluginParameters : public ZpPanel
{
public:
    ZpPluginParameters(ZpControl* parent, const ZpString& name);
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

    // Where the product may put its own controls (code 5 of the product).
    ZpControl* GetUserContainer() const { return mFill; }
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
    void RecordEdited(int32_t record);

    ZpPluginHost* mHost = nullptr;
    ZpContainer* mFill;
    ZpControl* mProductPanel = nullptr;
    std::unordered_map<int32_t, ZpControl*> mControls;  // record index -> control
    std::unordered_map<ZpControl*, int32_t> mRecordOf;  // control -> record index
};
