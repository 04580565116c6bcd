#pragma once
// The compressor's editor content in the panel the editor gives the product: the side-chain panel
// on top, the graph editor with the law's curve, the custom shape and the detector levels, and
// below it the level axis and the output and gain-reduction meters. The content belongs to the
// editor tree; the effect keeps the graph editor from CreateEditor to EditorClosed.

#include "gui/controls/zp_static_axis.h"
#include "products/zp_compressor/zp_compressor_effect.h"
#include "products/zp_compressor/zp_compressor_graphs.h"

class ZpButton;
class ZpTracker;

class ZpCompressorEditor : public ZpGraphEditor
{
public:
    // Builds the whole content into panel (GUI thread); the graph editor fills what the side-chain
    // panel and the meters leave.
    static ZpCompressorEditor* Create(ZpCompressorAudioEffectPlugin& owner, ZpControl* panel);
    ~ZpCompressorEditor() override;

    // GUI thread: the meters take the effect's values, the custom shape shows while it is on, and
    // the graphs are drawn again.
    void Refresh();

    ZpButton* GetEnableButton() const { return mEnabled; }
    ZpButton* GetPlayButton() const { return mPlay; }
    ZpTracker* GetHighPassTracker() const { return mHighPass; }
    ZpTracker* GetLowPassTracker() const { return mLowPass; }
    ZpEnvelopeGraph& GetCustomShapeGraph() { return mCustom; }
    // The side-chain controls' values to the effect (host call code 1, then Update).
    void SideChainEdited();
    // The rows below take the plot's horizontal span again when it moved.
    void UpdateVisibleRect() override;
    // The plot's span in the panel's coordinates (empty before the first arrangement).
    void GetPlotSpanInParent(int32_t& left, int32_t& right) const;

private:
    ZpCompressorEditor(ZpControl* parent, ZpCompressorAudioEffectPlugin& owner);
    void BuildSideChain(ZpControl* panel);
    void OnSideChainClick(const ZpOnClickParams&) { SideChainEdited(); }
    void OnSideChainNotify(const ZpOnNotifyParams&) { SideChainEdited(); }
    void OnShapeChanged(const ZpOnNotifyParams&) { mOwner.CustomShapeChanged(); }

    ZpCompressorAudioEffectPlugin& mOwner;
    ZpAxisRendererVolumedB mAxis{0};
    ZpCompressorShapeGraph mShape;
    ZpEnvelopeGraph mCustom;
    ZpCompressorLevelGraph mLevel;
    // What the side-chain controls edit.
    ZpCompressorAudioEffectPlugin::SideChain mSideChain;
    ZpButton* mEnabled = nullptr;
    ZpButton* mPlay = nullptr;
    ZpTracker* mHighPass = nullptr;
    ZpTracker* mLowPass = nullptr;
    ZpStaticAxis* mAxisControl = nullptr;
    ZpCompressorOutputMeter* mOutput = nullptr;
    ZpCompressorReductionMeter* mReduction = nullptr;
    int32_t mSpanLeft = 0;
    int32_t mSpanRight = -1;
};
