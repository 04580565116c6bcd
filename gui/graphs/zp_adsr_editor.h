#pragma once
// The editor of a ZpADSR: in normal mode the resulting envelope above a grid of ten knobs (the
// stage settings); in custom mode a selector and an envelope graph in which the attack and the
// release parts are drawn, with knobs for the attack and release times. A switch button in the
// caption host's top row changes the mode. Every edit rebuilds the envelope at once and posts the
// editor's notify event.

#include "gui/graphs/models/zp_adsr.h"
#include "gui/graphs/zp_envelope_graph.h"
#include "gui/controls/zp_statics.h"

#include <vector>

class ZpButton;
class ZpContainer;
class ZpGraphEditor;
class ZpSelector;
class ZpTracker;

class ZpADSREditor : public ZpPanel
{
public:
    // adsr: the edited settings, or null for an own ADSR. graphAtSide: the graph right of the knobs
    // instead of above them; narrow: two knob columns with long shape captions instead of four.
    // captionHost: where the custom-shape button goes (this editor when null).
    ZpADSREditor(ZpControl* parent, const ZpString& name, ZpADSR* adsr, bool graphAtSide, bool narrow,
                 ZpControl* captionHost = nullptr);
    ~ZpADSREditor() override;

    // Synchronises the mode button, the shown page, the knobs and the graph with the ADSR.
    void Repaint() override;

    ZpADSR& GetADSR() const { return *mADSR; }
    ZpButton* GetCustomShapeButton() const { return mCustomShape; }
    ZpSelector* GetSelector() const { return mSelector; }
    ZpContainer* GetNormalContainer() const { return mNormal; }
    ZpContainer* GetCustomContainer() const { return mCustom; }
    ZpGraphEditor* GetNormalGraphEditor() const { return mNormalGraph; }
    ZpGraphEditor* GetCustomGraphEditor() const { return mCustomGraph; }
    ZpEnvelopeGraph& GetGraph() { return mGraph; }
    // The knob of a setting (ZpADSR::Setting) in normal mode, or null.
    ZpTracker* GetKnob(int32_t setting) const;
    const std::vector<ZpTracker*>& GetKnobs() const { return mKnobs; }

    void OnValueChange(const ZpOnNotifyParams& params);
    void OnCustomShapeChange(const ZpOnNotifyParams& params);

private:
    void OnCustomShapeClick(const ZpOnClickParams& params);
    ZpTracker* AddKnob(ZpControl* parent, int32_t setting, const char* name);
    void ShowEnvelope();

    ZpADSR mOwnADSR;
    ZpADSR* mADSR;
    ZpEnvelopeGraph mGraph;
    ZpContainer* mNormal = nullptr;
    ZpContainer* mCustom = nullptr;
    ZpSelector* mSelector = nullptr;
    ZpGraphEditor* mNormalGraph = nullptr;
    ZpGraphEditor* mCustomGraph = nullptr;
    ZpButton* mCustomShape = nullptr;
    std::vector<ZpTracker*> mKnobs;
    std::vector<int32_t> mKnobSettings;
    bool mCustomState = false;
};
