#pragma once
// The layout of an axis renderer's labels over a graph's strip, for a zoomed view: which labels
// fit, where each goes and where the minor grid lines fall. Thinning works from the high end
// down: the end labels are fixed, every further label keeps the gap to the last one placed above
// it and to the first label.

#include "graphics/zp_geometry.h"
#include "gui/controls/zp_static_axis.h"

#include <cstdint>
#include <vector>

class ZpControl;
class ZpDrawer;

struct ZpAxisLayout
{
    struct Placed
    {
        const ZpAxisRenderer::Label* label = nullptr;
        // Along the axis in strip pixels (control coordinates; vertical axes from the bottom).
        double pixel = 0.0;
        // Position 0..1 on the full axis.
        double value = 0.0;
        // Position within the view.
        double viewPosition = 0.0;
        // Width on a horizontal axis, height on a vertical one.
        int32_t size = 0;
        ZpRect rect;
    };
    struct Tick
    {
        double pixel = 0.0;
        double value = 0.0;
    };

    // Ascending position.
    std::vector<Placed> labels;
    std::vector<Tick> minorTicks;
    bool minorTicksFlag = false;
};

// orientation 1: horizontal (labels along x), anything else vertical. gap: pixels kept between
// neighbouring labels. from, to: the visible fractions of the axis. control: whose font the labels
// use (may be null).
void ZpLayoutAxis(const ZpAxisRenderer& renderer, ZpControl* control, ZpDrawer& drawer, const ZpRect& strip,
                  int32_t orientation, int32_t gap, double from, double to, ZpAxisLayout& result);
