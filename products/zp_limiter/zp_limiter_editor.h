#pragma once
// The limiter's editor: a graph editor over input and output level on linear amplitude axes
// labelled in decibels, with the transfer curve of the current settings and a vertical line at the
// smoothed input level.

#include "gui/controls/zp_static_axis.h"
#include "gui/graphs/zp_graph_editor.h"

class ZpLimiterAudioEffectPlugin;

// Decibel labels at their linear amplitudes between 0 and the maximum: "silence" at 0, then
// -24, -18, -12, -9, -6, -3, 0, +3 and +6 dB where they fall inside.
class ZpAxisRendererVolumedBLinear : public ZpAxisRendererList
{
public:
    explicit ZpAxisRendererVolumedBLinear(double maximum);
};

class ZpLimiterEditor : public ZpGraphEditor
{
public:
    // The levels the axes span: full scale lies at two thirds.
    static constexpr double kMaximumLevel = 1.5;

    // The transfer curve for a positive input, column by column; the line stops at 1 above full scale.
    class TransferGraph : public ZpGraph
    {
    public:
        explicit TransferGraph(ZpLimiterAudioEffectPlugin& owner)
            : mOwner(owner)
        {
        }
        void GetRange(double& xMinimum, double& xMaximum, double& yMinimum, double& yMaximum) override;
        void Paint(ZpGraphEditor& editor, ZpDrawer& drawer) override;

    private:
        ZpLimiterAudioEffectPlugin& mOwner;
    };

    // One vertical line at the level, with a glow of a few pixels on each side.
    class LevelLineGraph : public ZpGraph
    {
    public:
        explicit LevelLineGraph(ZpLimiterAudioEffectPlugin& owner)
            : mOwner(owner)
        {
        }
        void Paint(ZpGraphEditor& editor, ZpDrawer& drawer) override;
        int32_t mGlow = 3;

    private:
        ZpLimiterAudioEffectPlugin& mOwner;
    };

    ZpLimiterEditor(ZpControl* panel, ZpLimiterAudioEffectPlugin& owner);
    ~ZpLimiterEditor() override;

private:
    TransferGraph mTransfer;
    LevelLineGraph mLevel;
    ZpAxisRendererVolumedBLinear mAxis;
};
