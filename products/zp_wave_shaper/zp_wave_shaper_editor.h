#pragma once
// The wave shaper's editor: a graph editor with the transfer curve as an editable point envelope
// over the unit square; both axes read in decibels of the square of the coordinate.

#include "gui/controls/zp_static_axis.h"
#include "gui/graphs/zp_envelope_graph.h"

class ZpWaveShaperAudioEffectPlugin;

class ZpWaveShaperEditor : public ZpGraphEditor
{
public:
    ZpWaveShaperEditor(ZpControl* panel, ZpWaveShaperAudioEffectPlugin& owner);
    ~ZpWaveShaperEditor() override;

    ZpEnvelopeGraph& GetCurveGraph() { return mCurve; }

private:
    void OnCurveChanged(const ZpOnNotifyParams&);

    ZpWaveShaperAudioEffectPlugin& mOwner;
    ZpEnvelopeGraph mCurve;
    ZpAxisRendererVolumedB mAxis{0};
};
