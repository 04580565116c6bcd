/*
 * Draws scales: labels and ticks at positions from 0 to 1 along a rectangle. The list renderers
 * turn decibels or frequencies into such positions while they build their labels, and the control
 * hands its client rectangle and options to the renderer on each draw. DrawLabels reuses the last
 * layout until the rectangle, orientation, font or options differ, or until a change of the label
 * list clears mLaidOut. That layout lives in the renderer, so two controls of different size
 * sharing one would make it lay out anew at each turn.
 */
#include "gui/controls/zp_static_axis.h"

#include "core/zp_formatter.h"
#include "core/zp_translation.h"
#include "graphics/zp_drawer.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "gui/controls/zp_control_helpers.h"
#include "gui/window/zp_style.h"
#include "gui/window/values/zp_value_enum.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Renderers never build more labels than this, whatever range they are given.
constexpr int32_t kMaxLabels = 1024;

// Rounds to the nearest integer, halves up.
double roundHalfUp(double y)
{
    // Halves go up for negative values too: -2.5 becomes -2, where std::round would give -3.
    return std::floor(y + 0.5);
}

ZpString dBText(int64_t dB, bool withUnit)
{
    if (!withUnit)
        return ZpString::FromInteger(dB);
    ZpFormatter formatter(ZpTranslate(ZpString::FromText("{0} dB")));
    formatter.AddInteger(dB);
    return formatter.GetText();
}

} // namespace

// ---------------------------------------------------------------- renderers

ZpAxisRenderer::ZpAxisRenderer() = default;

ZpAxisRenderer::~ZpAxisRenderer() = default;

// Position 0 is the left or bottom pixel and 1 the right or top one, hence the extent less 1: over
// a width of 101, position 0.5 lands 50 pixels from the left. Positions out of range are clamped,
// and those that are not finite count as 0.
int32_t ZpAxisRenderer::PositionToPixel(double position, const ZpRect& rect, int32_t orientation)
{
    const double p = std::isfinite(position) ? std::clamp(position, 0.0, 1.0) : 0.0;
    if (orientation == kVertical)
        return rect.bottom - ZpRoundHalfUp(p * double(rect.GetHeight() - 1));
    return rect.left + ZpRoundHalfUp(p * double(rect.GetWidth() - 1));
}

// Gives each label its rectangle, or an empty one if it is not to be shown. With mDropLabels set,
// the labels must be in ascending order of position, since each is compared only with the last one
// kept.
void ZpAxisRenderer::LayoutLabels(ZpControl* control, ZpDrawer& drawer, const ZpRect& rect, int32_t orientation,
                                  const ZpAxisLabelOptions& options)
{
    const int32_t tick = options.drawTicks != 0 ? std::max(0, options.tickLength) : 0;
    const bool vertical = orientation == kVertical;
    const bool mirror = options.mirror != 0;
    // The strip beside the ticks that the labels may use.
    ZpRect strip = rect;
    if (vertical)
        (mirror ? strip.left : strip.right) += mirror ? tick : -tick;
    else
        (mirror ? strip.top : strip.bottom) += mirror ? tick : -tick;
    bool haveLast = false;
    ZpRect last;
    for (Label* label : mLabels)
    {
        // Emptied first, so a label skipped below does not keep a rectangle from an earlier
        // layout.
        label->rect = ZpRect();
        if (strip.IsEmpty())
            continue;
        // Vertical axes: right-aligned against their ticks (left when mirrored); horizontal ones
        // centred, against the ticks at the bottom unless mirrored.
        ZpContentData& content = label->content.Edit();
        content.mAlignment = uint8_t(vertical ? (mirror ? 1 : 2) : (mirror ? 4 : 8));
        // The height follows from the full width of the strip, then the width from that height;
        // the order matters because wrapped text gets taller as its strip gets narrower.
        const int32_t h = content.ComputeHeightForWidth(control, drawer, int32_t(strip.GetWidth()));
        const int32_t w = content.ComputeWidthForHeight(control, drawer, h);
        const int32_t at = PositionToPixel(label->position, rect, orientation);
        ZpRect r = strip;
        if (vertical)
        {
            // Centred on its tick, then pushed back inside the strip: at position 1 a label 12
            // pixels high would start 6 pixels above the top and is moved down to it. The inner
            // max keeps the upper bound from falling below the lower one when the label is higher
            // than the strip.
            r.top = std::clamp(at - h / 2, strip.top, std::max(strip.top, strip.bottom - h + 1));
            r.bottom = std::min(strip.bottom, r.top + h - 1);
        }
        else
        {
            r.left = std::clamp(at - w / 2, strip.left, std::max(strip.left, strip.right - w + 1));
            r.right = std::min(strip.right, r.left + w - 1);
        }
        if (mDropLabels != 0 && haveLast)
        {
            // Labels follow each other along the axis: upward on a vertical one.
            const int64_t gap = vertical ? int64_t(last.top) - r.bottom - 1 : int64_t(r.left) - last.right - 1;
            // A dropped label does not become the last one, so the next is measured against the
            // label still shown. With the last right edge at 40 and a left edge at 45, 4 pixels
            // are free; a minimal gap of 5 drops the label.
            if (gap < options.minimalGap)
                continue;
        }
        label->rect = r;
        last = r;
        haveLast = true;
    }
}

// Lays out when needed, then draws. Ticks are placed from the full rectangle, while labels use the
// rectangles that LayoutLabels stored.
void ZpAxisRenderer::DrawLabels(ZpControl* control, ZpDrawer& drawer, const ZpRect& rect, int32_t orientation,
                                const ZpAxisLabelOptions& options)
{
    if (rect.IsEmpty())
        return;
    const void* font = drawer.GetStdFont(control != nullptr ? control->GetFont() : 0);
    const ZpAxisLabelOptions& o = mLayoutOptions;
    // Each input that LayoutLabels takes from the options is compared here; an option added to the
    // layout must be added to this test, or a change of it would show stale rectangles.
    if (!mLaidOut || !(rect == mLayoutRect) || orientation != mLayoutOrientation || font != mLayoutFont ||
        o.minimalGap != options.minimalGap || o.drawTicks != options.drawTicks || o.mirror != options.mirror ||
        o.tickLength != options.tickLength)
    {
        LayoutLabels(control, drawer, rect, orientation, options);
        mLaidOut = true;
        mLayoutRect = rect;
        mLayoutOrientation = orientation;
        mLayoutOptions = options;
        mLayoutFont = font;
    }
    ZpColor color;
    drawer.GetStdColor(color, int32_t(ZpStdColor::kShape));
    // Ticks get half the opacity of the shape colour, rounded up: 255 becomes 128.
    color.a = uint8_t((color.a + 1) / 2);
    const bool vertical = orientation == kVertical;
    const bool mirror = options.mirror != 0;
    auto drawTick = [&](double position, int32_t length) {
        const int32_t at = PositionToPixel(position, rect, orientation);
        if (vertical)
        {
            const int32_t x0 = mirror ? rect.left : rect.right - length + 1;
            drawer.FillRectangle(ZpRect(x0, at, x0 + length - 1, at), color, ZpColorOp(1));
        }
        else
        {
            const int32_t y0 = mirror ? rect.top : rect.bottom - length + 1;
            drawer.FillRectangle(ZpRect(at, y0, at, y0 + length - 1), color, ZpColorOp(1));
        }
    };
    const int32_t tick = std::max(0, options.tickLength);
    for (Label* label : mLabels)
    {
        if (options.drawTicks != 0 && tick > 0)
        {
            // Minor ticks are drawn even if their label was dropped, at half the length but at
            // least one pixel: a tick length of 5 gives 2. The main tick disappears together with
            // its label.
            for (double minor : label->minorTicks)
                drawTick(minor, std::max(1, tick / 2));
            if (!label->rect.IsEmpty())
                drawTick(label->position, tick);
        }
        if (!label->rect.IsEmpty())
            label->content->Draw(control, drawer, label->rect);
    }
}

// The returned label can still be given minor ticks without a new layout, since they are placed at
// drawing time.
ZpAxisRenderer::Label& ZpAxisRendererList::AddLabel(double position, const ZpString& text)
{
    auto* label = new Label;
    label->content = ZpContent(text);
    label->content.Edit().mTextFlags = 8;
    label->position = position;
    mLaidOut = false;
    try
    {
        mLabels.Add(label);
    }
    catch (...)
    {
        // Add failed, so the list did not take the label and it has to be freed here.
        delete label;
        throw;
    }
    return *label;
}

void ZpAxisRendererList::RemoveAllLabels()
{
    mLaidOut = false;
    mLabels.Clear();
}

// "silence" sits at 0 by itself because the formula below reaches 0 for no finite level.
ZpAxisRendererVolumedB::ZpAxisRendererVolumedB(int32_t maximumdB)
{
    AddLabel(0.0, ZpTranslate(ZpString::FromText("silence")));
    const int64_t m = maximumdB;
    // The position is the square root of the amplitude relative to the maximum, which gives quiet
    // levels more room: 40 dB below it the amplitude is 0.01 and the position 0.1. Levels run up
    // from -120 in steps of 6, so the maximum itself is labelled only if a step meets it; 10 ends
    // with the label 6.
    for (int64_t dB = -120; dB <= m && mLabels.GetCount() < kMaxLabels; dB += 6)
        AddLabel(std::sqrt(std::pow(10.0, double(dB - m) / 20.0)), dBText(dB, true));
}

ZpAxisRendererVolumedBValues::ZpAxisRendererVolumedBValues(double minimum, double maximum, double step, bool withUnit)
{
    mMinorTicks = 0;
    SetRange(minimum, maximum, step, withUnit);
}

// Replaces the labels by a linear scale from a to b. An unusable range leaves the list empty,
// since the old labels are removed first.
void ZpAxisRendererVolumedBValues::SetRange(double a, double b, double step, bool withUnit)
{
    RemoveAllLabels();
    // An empty range has no scale and a step that is not positive never reaches the end.
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(step) || !(b > a) || !(step > 0.0))
        return;
    const double scale = 1.0 / (b - a);
    double first = roundHalfUp(a);
    const double last = roundHalfUp(b);
    if (first < 0.0 && last >= 0.0)
        first = step * std::trunc(first / step);
    for (int32_t i = 0; i < kMaxLabels; ++i)
    {
        // Multiplied instead of added up, so rounding errors do not accumulate over the labels.
        const double v = first + step * i;
        if (v > last)
            break;
        // The last value is the rounded b and may differ from b itself; it is pinned to the end.
        // With b = 5.6 the label 6 would otherwise come out above 1.
        AddLabel(v == last ? 1.0 : (v - a) * scale, dBText(int64_t(std::llround(v)), withUnit));
    }
}

// Takes the bounds as base 10 logarithms of the frequency. From log10(20) to log10(20000) the span
// is 3, and 200 lies at (2.301 - 1.301) / 3, a third of the way.
ZpAxisRendererFrequencyLog::ZpAxisRendererFrequencyLog(double lo, double hi)
{
    static constexpr double kFrequencies[10] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    static constexpr const char* kTexts[10] = {"20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"};
    // Into how many parts the step to the next frequency is split; n parts give n - 1 minor ticks.
    // From 20 to 50, 3 parts give 30 and 40; from 100 to 200, 1 part gives none.
    static constexpr int32_t kParts[9] = {3, 5, 1, 3, 5, 1, 3, 5, 1};
    // Positions divide by the width of the range: an empty one has no labels.
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo))
        return;
    const double span = hi - lo;
    for (int32_t i = 0; i < 10; ++i)
    {
        const double f = kFrequencies[i];
        const double lf = std::log10(f);
        if (lf < lo - 1e-20 || lf > hi + 1e-20)
            continue;
        Label& label = AddLabel((lf - lo) / span, ZpString::FromText(kTexts[i]));
        if (i == 9)
            continue;
        const int32_t n = kParts[i];
        for (int32_t k = 1; k < n; ++k)
        {
            // Interpolated in hertz and only then turned into a logarithm, so the ticks fall on
            // round frequencies and crowd towards the upper end.
            const double t = (1.0 - double(k) / n) * f + (double(k) / n) * kFrequencies[i + 1];
            label.minorTicks.push_back((std::log10(t) - lo) / span);
        }
    }
}

// ---------------------------------------------------------------- control

ZpStaticAxis::ZpStaticAxis(ZpControl* parent, const ZpString& name, ZpAxisRenderer* renderer)
    : ZpControl(parent, name)
    , mRenderer(renderer)
{
    SetControlType(int32_t(ZpControlType::kStatic));
    SetFlag(kTabStop, false);
    SetFlag(kPassive, true);
    SetFont(3);
    ZpApplyTypeDefaultSize(*this);
    SetMinimalClientSize(12, 12);
}

// The height stays 0, as do both sizes when there are no labels or no drawer to measure with. A
// widest label of 40 and a tick length of 5 ask for a width of 45.
void ZpStaticAxis::GetMinimalSize(int32_t& width, int32_t& height)
{
    // As wide as the widest label on one line beside its tick: a narrow vertical axis (a meter's
    // scale) would wrap "silence" and "-18 dB" over two lines.
    width = 0;
    height = 0;
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (mRenderer == nullptr || mRenderer->GetLabelCount() == 0)
        return;
    std::unique_ptr<ZpDrawerToZpBitmap> drawer = GetStyle().CreateDrawer(nullptr, *this);
    if (drawer == nullptr)
        return;
    for (int32_t i = 0; i < mRenderer->GetLabelCount(); ++i)
        width = std::max(width, mRenderer->GetLabel(i).content->ComputeSize(this, *drawer).width);
    if (mOptions.drawTicks != 0)
        width += std::max(0, mOptions.tickLength);
}

// Nothing has to be reset here, because the layout is kept by the renderer and checked when it
// draws. Null is allowed and leaves the axis blank.
void ZpStaticAxis::SetRenderer(ZpAxisRenderer* renderer)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mRenderer = renderer;
    Invalidate();
}

void ZpStaticAxis::DrawContent(ZpDrawer& drawer)
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kRead);
    if (mRenderer == nullptr)
        return;
    const ZpRect& client = GetClientRect();
    // The shape of the client area alone picks the direction; a square one counts as horizontal.
    const int32_t orientation =
        client.GetWidth() < client.GetHeight() ? ZpAxisRenderer::kVertical : ZpAxisRenderer::kHorizontal;
    mRenderer->DrawLabels(this, drawer, client, orientation, mOptions);
}
