#pragma once
// The compressor's graphs and meters. The graphs sit in a graph editor whose axes both use the square-root amplitude scale (a
// position u stands for the amplitude u^2, the middle for about -12 dB): the static curve of the
// law and the marks of the detector levels. Both copy what they draw from the effect under its
// processing lock and draw outside it.

#include "gui/controls/zp_progress_bar.h"
#include "gui/graphs/zp_envelope_graph.h"
#include "gui/graphs/zp_graph_editor.h"

class ZpCompressorAudioEffectPlugin;

// The law's output level over the input level; hidden while the custom shape is on.
class ZpCompressorShapeGraph : public ZpGraph
{
public:
    explicit ZpCompressorShapeGraph(ZpCompressorAudioEffectPlugin& owner)
        : mOwner(owner)
    {
    }
    void GetRange(double& xMinimum, double& xMaximum, double& yMinimum, double& yMaximum) override;
    // Column by column: the area from the base row up to the curve, then the curve itself.
    void Paint(ZpGraphEditor& editor, ZpDrawer& drawer) override;

    bool mFill = true;
    bool mThick = false;

private:
    ZpCompressorAudioEffectPlugin& mOwner;
};

// A vertical line at each detector's envelope: channel 0 when the channels are linked, else every
// channel.
class ZpCompressorLevelGraph : public ZpGraph
{
public:
    explicit ZpCompressorLevelGraph(ZpCompressorAudioEffectPlugin& owner)
        : mOwner(owner)
    {
    }
    void Paint(ZpGraphEditor& editor, ZpDrawer& drawer) override;

private:
    ZpCompressorAudioEffectPlugin& mOwner;
};

// The axis and value texts of the editor: the volume of the square of the position.
ZpString ZpCompressorSquareLevelText(ZpGraphEditor& editor, double value);
// The text of a point (u, v) of the custom shape: "In : " and "Out : " with the volumes of u^2 and v^2
// on two lines.
ZpString ZpCompressorPointText(ZpEnvelopeGraph& graph, const ZpEnvelopePoint& point);

// The bar meters of the editor over the effect's meter values (square-root scale, 0 .. 1), each
// holding its own copy that Refresh takes under the effect's processing lock (GUI thread).
// "output": the fast output level as a bar, the slow one as a mark on it.
class ZpCompressorOutputMeter : public ZpBarMeter
{
public:
    ZpCompressorOutputMeter(ZpControl* parent, const ZpString& name, bool vertical);
    ~ZpCompressorOutputMeter() override;
    void Refresh(ZpCompressorAudioEffectPlugin& owner);

private:
    ZpBarMeter::Range2Colors mFast;
    ZpBarMeter::RangeColor mSlow;
    double mFastValue = 0.0;
    double mSlowValue = 0.0;
    double mSlowMark = 0.0;
};

// "gainreduction": the reduction as a bar from full scale down to the gain-reduction value (empty
// without reduction and in the plain gain stage).
class ZpCompressorReductionMeter : public ZpBarMeter
{
public:
    ZpCompressorReductionMeter(ZpControl* parent, const ZpString& name, bool vertical);
    ~ZpCompressorReductionMeter() override;
    void Refresh(ZpCompressorAudioEffectPlugin& owner);

private:
    ZpBarMeter::RangeColor mReduction;
    double mValue = 1.0;
    double mFull = 1.0;
};
