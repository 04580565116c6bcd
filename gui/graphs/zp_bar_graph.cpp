/*
 * Draws step values as adjoining bars in a graph editor and lets the mouse set them. GetGeometry
 * turns the editor's view into pixel scales and must succeed before RowOf or ValueAt can use them;
 * painting and mouse input share it, so a click hits the bar that is drawn there. Edits go
 * straight into the owner's array and are then announced through the change event.
 */
#include "gui/graphs/zp_bar_graph.h"

#include "graphics/zp_drawer.h"
#include "graphics/zp_drawer_clip.h"
#include "gui/controls/zp_control_helpers.h"
#include "gui/window/zp_windows.h"

#include <algorithm>
#include <cmath>

template <class Base>
bool ZpBarGraph<Base>::GetGeometry(const ZpGraphEditor& editor, Geometry& g) const
{
    if (this->mCount == nullptr || this->mValues == nullptr)
        return false;
    const ZpRect& p = editor.GetPlotRect();
    if (p.IsEmpty())
        return false;
    // The owner's arrays hold 32 steps.
    g.count = std::min(*this->mCount, int32_t(32));
    const double range = this->mMaximum - this->mMinimum;
    if (g.count < 1 || !std::isfinite(range) || range == 0.0)
        return false;
    // Pixels for the whole axis, not just the visible part: a 400 pixel plot showing 0..0.5 gives
    // kx 800, and 16 steps are then 50 pixels wide each. A view of zero width gives a non-finite
    // kx, which the last line rejects.
    g.kx = (double(p.right) - p.left + 1) / (editor.mXTo - editor.mXFrom);
    g.ky = (double(p.bottom) - p.top + 1) / (editor.mYTo - editor.mYFrom);
    g.kv = g.ky / range;
    g.width = g.kx / g.count;
    return std::isfinite(g.kx) && std::isfinite(g.kv) && g.width >= 4.0;
}

template <class Base>
int32_t ZpBarGraph<Base>::RowOf(const ZpGraphEditor& editor, const Geometry& g, double value) const
{
    // With bottom 300, minimum 0, kv 200 and the view starting at 0, value 0.5 lands on row 200.
    // The row may lie outside the plot; Paint clamps it.
    return editor.GetPlotRect().bottom - ZpTruncToInt32((value - this->mMinimum) * g.kv - editor.mYFrom * g.ky);
}

template <class Base>
double ZpBarGraph<Base>::ValueAt(const ZpGraphEditor& editor, const Geometry& g, int32_t row) const
{
    // The inverse of RowOf, limited to the value range. The limits are sorted first because the
    // minimum may be the larger one, which draws the bars upside down.
    const double v = this->mMinimum + (editor.GetPlotRect().bottom - row + editor.mYFrom * g.ky) / g.kv;
    const double lo = std::min(this->mMinimum, this->mMaximum), hi = std::max(this->mMinimum, this->mMaximum);
    return std::isfinite(v) ? std::clamp(v, lo, hi) : lo;
}

template <class Base>
void ZpBarGraph<Base>::Paint(ZpGraphEditor& editor, ZpDrawer& drawer)
{
    Geometry g;
    if (!GetGeometry(editor, g))
        return;
    const ZpRect& p = editor.GetPlotRect();
    const int32_t base = RowOf(editor, g, this->mBase);
    ZpDrawerClip clip(&drawer, p, true);
    const ZpColor c = this->GetColor(editor, drawer);
    ZpColor even = c, odd = c;
    // Alpha 255 becomes 100 for even bars and 80 for odd ones, so neighbours can be told apart.
    even.a = uint8_t(((c.a + 1) * 100) >> 8);
    odd.a = uint8_t(((c.a + 1) * 80) >> 8);
    const double shift = editor.mXFrom * g.kx;
    for (int32_t i = 0; i < g.count; ++i)
    {
        const int32_t left = p.left + ZpTruncToInt32(i * g.width - shift);
        // One pixel before the next bar's left edge, computed by the same formula, so rounding
        // leaves neither gaps nor overlaps.
        const int32_t right = p.left + ZpTruncToInt32((i + 1) * g.width - shift) - 1;
        const float value = this->mValues[i];
        // A NaN or infinite value is drawn at the base line.
        const int32_t row = RowOf(editor, g, std::isfinite(value) ? double(value) : this->mBase);
        const ZpRect r(left, std::clamp(std::min(base, row), p.top, p.bottom), right,
                       std::clamp(std::max(base, row), p.top, p.bottom));
        drawer.FillRectangle(r, i % 2 == 0 ? even : odd, ZpColorOp(1));
        if (this->HasFlag(ZpGraph::kEnabled))
            drawer.Rectangle(r, c, ZpColorOp(1));
    }
}

template <class Base>
int32_t ZpBarGraph<Base>::OnEvent(ZpGraphEditor& editor, const ZpSystemEvent& event)
{
    const bool press = event.type == ZpSystemEvent::kLeftDown;
    const bool drag = event.type == ZpSystemEvent::kMouseMove && editor.HasFlag(ZpControl::kLeftPressed);
    if (!press && !drag)
        return 0;
    Geometry g;
    if (!GetGeometry(editor, g))
        return 0;
    const int32_t px = event.x - editor.GetOriginX(), py = event.y - editor.GetOriginY();
    const ZpRect& p = editor.GetPlotRect();
    // Position counted in bars from the start of the axis, including those scrolled out to the
    // left.
    const double at = (editor.mXFrom * g.kx + px - p.left) / g.width;
    // Truncated toward zero: less than one bar left of the first bar still sets it.
    const int32_t index = ZpTruncToInt32(at);
    if (index >= 0 && index < g.count)
    {
        this->mValues[index] = float(ValueAt(editor, g, py));
        this->mChangeEvent.Post(ZpGetWindows(), this);
        editor.Invalidate();
    }
    return 1;
}

// The member bodies live in this source file, so each further Base needs an instantiation here.
template class ZpBarGraph<ZpStepSequencerGraphBase>;
