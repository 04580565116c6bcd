/*
 * Places an axis's labels on a strip and picks the minor grid lines for a zoomed view.
 * ZpLayoutAxis maps each label's 0..1 position to a pixel, fixes the labels at 1 and 0, then walks
 * the rest from high to low and keeps those that fit. Vertical axes are worked out upward from the
 * strip's bottom and turned into control coordinates when the result is written.
 */
#include "gui/graphs/zp_axis_layout.h"

#include "gui/window/values/zp_content_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Tight enough to mean equality around 1, where neighbouring doubles lie about 1e-16 apart.
bool Near(double a, double b)
{
    return std::abs(a - b) <= 1e-50;
}

// trunc, saturated to the int32 range (NaN gives 0).
int64_t Trunc(double x)
{
    if (!(x == x))
        return 0;
    constexpr double lo = double(std::numeric_limits<int32_t>::min());
    constexpr double hi = double(std::numeric_limits<int32_t>::max());
    return int64_t(std::trunc(std::clamp(x, lo, hi)));
}

int32_t Saturate(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

void ZpLayoutAxis(const ZpAxisRenderer& renderer, ZpControl* control, ZpDrawer& drawer, const ZpRect& strip,
                  int32_t orientation, int32_t gap, double from, double to, ZpAxisLayout& result)
{
    result.labels.clear();
    const int32_t n = renderer.GetLabelCount();
    if (n == 0)
        return;
    const bool horizontal = orientation == 1;
    const bool unzoomed = Near(from, 0.0) && Near(to, 1.0);
    double offset = 0.0, scale = 1.0;
    if (!unzoomed)
    {
        offset = -from;
        // A view of 0.25..0.75 gives offset -0.25 and scale 2, so position 0.25 moves to 0 and
        // 0.75 to 1. An empty view has no finite reciprocal and keeps scale 1.
        scale = to - from != 0.0 && std::isfinite(1.0 / (to - from)) ? 1.0 / (to - from) : 1.0;
    }
    const double start = horizontal ? strip.left : 0.0;
    const double end = horizontal ? strip.right : double(strip.bottom) - strip.top;
    const auto pixelOf = [&](double v) { return start + (end - start) * (v + offset) * scale; };

    std::vector<ZpAxisLayout::Placed> all(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
    {
        const ZpAxisRenderer::Label& label = renderer.GetLabel(i);
        ZpAxisLayout::Placed& p = all[size_t(i)];
        p.label = &label;
        p.value = label.position;
        p.viewPosition = (label.position + offset) * scale;
        const ZpSize size = label.content->ComputeSize(control, drawer);
        p.size = horizontal ? size.width : size.height;
        p.pixel = pixelOf(label.position);
    }
    result.minorTicksFlag = renderer.GetMinorTicks();
    int64_t lower = std::numeric_limits<int32_t>::min();
    int64_t upper = std::numeric_limits<int32_t>::max();
    std::vector<const ZpAxisLayout::Placed*> placed;
    // Along the axis: left and right (vertical axes counted upward from the strip's bottom).
    std::vector<std::pair<int64_t, int64_t>> spans(static_cast<size_t>(n));
    int32_t high = n - 1, low = 0;
    if (Near(all[size_t(n - 1)].value, 1.0))
    {
        const int64_t p = Trunc(all[size_t(n - 1)].pixel);
        // The label at 1 ends on its pixel instead of being centred, so it stays inside the strip
        // when unzoomed. With p 200, size 20 and gap 4 it covers 181..200 and upper becomes 176,
        // which leaves 177..180 free.
        spans[size_t(n - 1)] = {p - all[size_t(n - 1)].size + 1, p};
        placed.push_back(&all[size_t(n - 1)]);
        upper = p - all[size_t(n - 1)].size - gap;
        high = n - 2;
    }
    bool first = false;
    if (n >= 2 && Near(all[0].value, 0.0))
    {
        const int64_t p = Trunc(all[0].pixel);
        spans[0] = {p, p + all[0].size - 1};
        lower = p + all[0].size + gap;
        first = true;
        low = 1;
    }
    std::vector<double> dropped;
    for (int32_t i = high; i >= low; --i)
    {
        const ZpAxisLayout::Placed& label = all[size_t(i)];
        // Centred on its pixel: pixel 100 and size 21 cover 90..110, and with gap 4 the next label
        // down must end at 85 or lower.
        const int64_t left = Trunc(label.pixel) - label.size / 2;
        const int64_t right = left + label.size - 1;
        if (left >= lower && right <= upper)
        {
            spans[size_t(i)] = {left, right};
            placed.push_back(&label);
            upper = left - gap - 1;
        }
        else if (result.minorTicksFlag && (unzoomed || (label.viewPosition >= 0.0 && label.viewPosition < 1.0)))
        {
            dropped.push_back(label.value);
        }
    }
    // Appended last because the list runs from high to low until it is reversed.
    if (first)
        placed.push_back(&all[0]);
    std::reverse(placed.begin(), placed.end());
    for (const ZpAxisLayout::Placed* p : placed)
    {
        ZpAxisLayout::Placed out = *p;
        // The entries point into all, so the pointer difference is the label's index; all must not
        // be resized once placed holds pointers.
        const auto [a, b] = spans[size_t(p - all.data())];
        if (horizontal)
            out.rect = ZpRect(Saturate(a), strip.top, Saturate(b), strip.bottom);
        else
        {
            out.pixel = strip.bottom - p->pixel;
            // b lies farther from the bottom and so becomes the top: with bottom 300, a span of
            // 90..110 gives rows 190..210.
            out.rect = ZpRect(strip.left, Saturate(strip.bottom - b), strip.right, Saturate(strip.bottom - a));
        }
        result.labels.push_back(out);
    }
    if (!result.minorTicksFlag)
        return;
    result.minorTicks.clear();
    const auto addTick = [&](double v) {
        const double p = pixelOf(v);
        result.minorTicks.push_back({horizontal ? p : strip.bottom - p, v});
    };
    // Once a label in view was dropped, the dropped positions alone serve as minor lines; the
    // finer ticks of the labels are used when all of them fit.
    if (!dropped.empty())
    {
        for (double v : dropped)
            addTick(v);
    }
    else
    {
        for (const ZpAxisLayout::Placed& p : result.labels)
            for (double v : p.label->minorTicks)
                addTick(v);
    }
}
