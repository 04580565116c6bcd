#pragma once
// The modal editor of one multi-parameter: its name, group, information, modes, switch time and
// default value, and its links to the plug-in's parameters. Every edit takes effect at once;
// Cancel puts the multi-parameter back as it was when the window opened. The multi-parameter goes
// to and comes from the clipboard under "ZephaneMultiParameter".
//
// Structural changes of the link list are made under the plug-in's processing lock and the
// multi-parameter lock, so the audio thread never sees a half-changed list.

#include "gui/graphs/zp_envelope_graph.h"
#include "gui/lists/dialogs/zp_dialogs.h"
#include "gui/window/zp_control.h"
#include "io/zp_xml_item.h"

class ZpAudioEffectPluginToAudioPluginAdapter;
class ZpButton;
class ZpCheckBox;
class ZpEdit;
class ZpGraphEditor;
class ZpListBox;
class ZpListBoxItem;
class ZpMultiParameter;
class ZpMultiParameterItem;
class ZpMultiLineEdit;
class ZpSwitcher;
class ZpTracker;

class ZpMultiParameterEditor : public ZpControl
{
public:
    ZpMultiParameterEditor(int32_t index, ZpMultiParameter& mp, ZpAudioEffectPluginToAudioPluginAdapter& plugin);
    ~ZpMultiParameterEditor() override;

    // The list and the link controls from the multi-parameter (under the multi-parameter lock).
    void Refresh();
    int32_t GetCurrentLink() const { return mCurrent; }
    void SelectLink(int32_t index);
    // A new link to parameter after the current one, selected; nothing for a negative parameter.
    void AddLink(int32_t parameter);
    // Removes the current link; the last one stays (an information message says so).
    void DeleteLink();
    // The current link drives parameter; nothing for a negative one.
    void ChooseParameter(int32_t parameter);
    // The texts of the edits into the multi-parameter.
    void TextChanged();
    void SetDefault();
    // The multi-parameter as it was at opening.
    void Cancel();
    void CopyToClipboard();
    // Loads the clipboard's multi-parameter through the size and parse limits of a state; links
    // whose parameter is not found are disabled. False (nothing changed) without readable data.
    bool PasteFromClipboard();

    ZpListBox* GetList() const { return mList; }
    ZpEdit* GetNameEdit() const { return mName; }
    ZpTracker* GetValueTracker() const { return mValue; }
    ZpTracker* GetMaxValueTracker() const { return mMaxValue; }
    ZpTracker* GetDepthTracker() const { return mDepth; }
    ZpSwitcher* GetRangeModeSwitcher() const { return mRangeMode; }
    ZpCheckBox* GetUseFirstRangeBox() const { return mUseFirstRange; }
    ZpButton* GetParameterButton() const { return mParameter; }
    ZpTracker* GetSwitchTimeTracker() const { return mSwitchTime; }
    // The current link's shape: the panel, its switch and the graph editor over the envelope.
    ZpControl* GetShapePanel() const { return mShapePanel; }
    ZpButton* GetShapeSwitch() const { return mShapeEnabled; }
    ZpGraphEditor* GetShapeEditor() const { return mShape; }
    ZpEnvelopeGraph& GetShapeGraph() { return mShapeGraph; }
    ZpButton* GetOkButton() const { return mRow.ok; }
    ZpButton* GetCancelButton() const { return mRow.cancel; }

    void Repaint() override;

private:
    ZpMultiParameterItem* CurrentLink() const;
    void ReleaseLink();
    void OnText(const ZpOnNotifyParams&) { TextChanged(); }
    void OnSetDefault(const ZpOnClickParams&) { SetDefault(); }
    void OnSelect(const ZpOnNotifyParams& params);
    void OnAdd(const ZpOnClickParams& params);
    void OnDelete(const ZpOnClickParams&) { DeleteLink(); }
    void OnChoose(const ZpOnClickParams& params);
    void OnOption(const ZpOnNotifyParams& params);
    void OnCheck(const ZpOnItemParams<ZpListBoxItem*>& params);
    void OnCopy(const ZpOnClickParams&);
    void OnPaste(const ZpOnClickParams&);
    void OnCancel(const ZpOnClickParams&) { Cancel(); }
    void OnShapeSwitch(const ZpOnClickParams&) { Refresh(); }
    void OnShapeChanged(const ZpOnNotifyParams&);

    int32_t mIndex;
    ZpMultiParameter& mMulti;
    ZpAudioEffectPluginToAudioPluginAdapter& mPlugin;
    ZpXmlItem mSaved{ZpString("MultiParameter")};
    ZpOkCancelRow mRow;
    int32_t mCurrent = 0;
    // The values the link controls edit, bound to the current link by Refresh.
    int32_t mRangeModeIndex = 0;
    char mInvertState = 0;
    char mUseFirstState = 0;
    ZpEdit* mName = nullptr;
    ZpEdit* mGroup = nullptr;
    ZpMultiLineEdit* mInfo = nullptr;
    ZpListBox* mList = nullptr;
    ZpButton* mParameter = nullptr;
    ZpTracker* mValue = nullptr;
    ZpTracker* mMaxValue = nullptr;
    ZpTracker* mDepth = nullptr;
    ZpSwitcher* mRangeMode = nullptr;
    ZpCheckBox* mInvert = nullptr;
    ZpCheckBox* mUseFirstRange = nullptr;
    ZpTracker* mSwitchTime = nullptr;
    ZpControl* mShapePanel = nullptr;
    ZpButton* mShapeEnabled = nullptr;
    ZpGraphEditor* mShape = nullptr;
    ZpEnvelopeGraph mShapeGraph;
};

// The caption of the editor of multi-parameter index (0..3): "Multiparameter 1" .. "Multiparameter 4".
ZpString ZpMultiParameterEditorCaption(int32_t index);
// Loads a multi-parameter from clipboard data through the limits of a state load (any root name).
bool ZpLoadMultiParameterData(ZpMultiParameter& mp, const uint8_t* data, size_t size);
