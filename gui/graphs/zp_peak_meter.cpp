/*
 * Turns per-channel peaks or gain factors into bars, hold markers and one text box, and builds the
 * dB scales beside them. ProcessSamples reduces a block to its peak and hands it to ProcessValue,
 * which feeds mBallistics without touching a control. UpdateDisplay later reads mBallistics under
 * the tree lock and writes the ranges held in mRanges, which the bars point to. The item's kind
 * picks the ranges, the ballistics and the scale. A right click leads through ShowChannelMenu to
 * the group, which stores the chosen first channel before the event is posted.
 */
#include "gui/graphs/zp_peak_meter.h"

#include "core/zp_display_text.h"
#include "core/zp_lock.h"
#include "dsp/kernels/zp_vector_kernels.h"
#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_progress_bar.h"
#include "gui/controls/zp_static_axis.h"
#include "gui/controls/zp_statics.h"
#include "gui/lists/menus/zp_menu.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"

#include <algorithm>
#include <cmath>

// The bar and the peak marker of every channel.
struct ZpPeakMeterItem::Ranges
{
    ZpBarMeter::Range2Colors levelBar[kMaxChannels];
    ZpBarMeter::Range2Colors levelMarker[kMaxChannels];
    ZpBarMeter::RangeColor reductionBar[kMaxChannels];
    ZpBarMeter::RangeColor reductionMarker[kMaxChannels];
    ZpBarMeter::RangeBase& Bar(Kind kind, int32_t c)
    {
        // The cast gives both branches of the conditional one type: the two range classes differ
        // and share only RangeBase.
        return kind == kLevel ? static_cast<ZpBarMeter::RangeBase&>(levelBar[c]) : reductionBar[c];
    }
    ZpBarMeter::RangeBase& Marker(Kind kind, int32_t c)
    {
        return kind == kLevel ? static_cast<ZpBarMeter::RangeBase&>(levelMarker[c]) : reductionMarker[c];
    }
};

ZpEventProcessor* ZpPeakMeterItem::ZpGetWindowsProcessor()
{
    return ZpGetWindows();
}

ZpPeakMeterItem::ZpPeakMeterItem(ZpControl* parent, const ZpString& name, Kind kind, int32_t colorIndex)
    : ZpControl(parent, name)
    , mKind(kind)
    , mRanges(std::make_unique<Ranges>())
{
    SetControlType(int32_t(ZpControlType::kEmpty));
    SetFlag(kTabStop, false);
    SetHelpContainer(true);
    if (!name.IsEmpty())
    {
        auto* caption = new ZpStatic(this, ZpString("name"), ZpContent(name), true);
        (new ZpLayoutTop(this))->AddControl(caption);
    }
    mValueBox = new ZpButton(this, ZpString("Content"), ZpContent(ZpString(" ")));
    mValueBox->SetFont(3);
    mValueBox->SetMinimalClientSize(32, 16);
    mValueBox->SetFlag(kTabStop, false);
    mValueBox->GetButtonClickEvent().Connect(this, &ZpPeakMeterItem::OnValueClick);
    mValueBox->GetRightClickEvent().Connect(this, &ZpPeakMeterItem::OnMenuClick);
    (new ZpLayoutBottom(this))->AddControl(mValueBox);
    auto* row = new ZpLayoutHorizontal(this);
    // A bar is made for every possible channel, whatever number is shown, so mBars can be indexed
    // up to kMaxChannels - 1 and SetChannelCount need only change visibility.
    for (int32_t c = 0; c < kMaxChannels; ++c)
    {
        ZpString barName("Channel");
        barName.Append(ZpString::FromInteger(c));
        auto* bar = new ZpBarMeter(this, barName, false, true);
        bar->GetRightClickEvent().Connect(this, &ZpPeakMeterItem::OnMenuClick);
        row->AddControl(bar);
        mBars.push_back(bar);
        ZpBarMeter::RangeBase& b = mRanges->Bar(kind, c);
        ZpBarMeter::RangeBase& m = mRanges->Marker(kind, c);
        if (kind == kLevel)
        {
            mRanges->levelBar[c].mSplit = 0.9;
            mRanges->levelMarker[c].mSplit = 0.9;
        }
        else
        {
            mRanges->reductionBar[c].mColorIndex = colorIndex;
            mRanges->reductionMarker[c].mColorIndex = colorIndex;
            // An empty bar at the top.
            b.SetFrom(1.0);
            b.SetTo(1.0);
            m.SetFrom(1.0);
            m.SetTo(1.0);
        }
        bar->AddRange(&b);
        bar->AddRange(&m);
    }
}

ZpPeakMeterItem::~ZpPeakMeterItem()
{
    // The bars hold addresses inside mRanges, which is freed before the ZpControl base is
    // destroyed, so both ranges of each bar, hidden ones included, are taken out first.
    for (int32_t c = 0; c < kMaxChannels; ++c)
    {
        mBars[size_t(c)]->RemoveRange(&mRanges->Bar(mKind, c));
        mBars[size_t(c)]->RemoveRange(&mRanges->Marker(mKind, c));
    }
}

ZpBarMeter::RangeBase& ZpPeakMeterItem::GetBarRange(int32_t channel)
{
    // An index off the end is clamped, not refused: -1 gives channel 0 and 9 gives channel 7.
    return mRanges->Bar(mKind, std::clamp(channel, 0, int32_t(kMaxChannels - 1)));
}

ZpBarMeter::RangeBase& ZpPeakMeterItem::GetMarkerRange(int32_t channel)
{
    return mRanges->Marker(mKind, std::clamp(channel, 0, int32_t(kMaxChannels - 1)));
}

void ZpPeakMeterItem::ProcessValue(int32_t channel, double value, int32_t count)
{
    // NaN and infinity are dropped here, before they can enter the ballistics, which carry state
    // from block to block.
    if (channel < 0 || channel >= kMaxChannels || !std::isfinite(value))
        return;
    // Both reduction kinds share this ballistics path; they part only in UpdateDisplay, where the
    // scale is chosen.
    if (mKind == kLevel)
        mBallistics.ProcessPeak(channel, value, count);
    else
        mBallistics.ProcessGainReduction(channel, value, count);
}

void ZpPeakMeterItem::ProcessSamples(int32_t channel, const float* samples, int32_t count)
{
    if (samples == nullptr || count < 1)
        return;
    float peak = 0.0f;
    // The vector kernel takes blocks of four samples or more; blocks of one to three go through
    // the plain loop.
    if (count > 3)
        VectorMaximumMagnitudeSSE(samples, count, &peak);
    else
        for (int32_t i = 0; i < count; ++i)
            peak = std::fmax(peak, std::abs(samples[i]));
    ProcessValue(channel, peak, count);
}

void ZpPeakMeterItem::SetChannelCount(int32_t n)
{
    // UpdateDisplay reads mShown under the same lock. Hiding bars changes the space the row needs,
    // so the minimal sizes are computed before the layout runs.
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    mShown = std::clamp(n, 0, int32_t(kMaxChannels));
    for (int32_t c = 0; c < kMaxChannels; ++c)
        mBars[size_t(c)]->SetVisible(c < mShown);
    ComputeMinimalSizes();
    Relayout();
}

void ZpPeakMeterItem::Reset()
{
    mBallistics.Reset(mKind == kLevel);
}

ZpString ZpPeakMeterItem::FormatValue(double value) const
{
    // A reduction is held as 1 - gain: a largest reduction of 0.25 is shown as the decibels of
    // gain 0.75.
    return ZpFormatVolume(mKind == kLevel ? value : 1.0 - value);
}

void ZpPeakMeterItem::UpdateDisplay()
{
    ZpRWLockGuard guard(GetTreeLock(), ZpERWLock::kWrite);
    for (int32_t c = 0; c < mShown; ++c)
    {
        const double level = mBallistics.GetLevel(c), peak = mBallistics.GetHeldPeak(c);
        ZpBarMeter::RangeBase& bar = mRanges->Bar(mKind, c);
        ZpBarMeter::RangeBase& marker = mRanges->Marker(mKind, c);
        double from = 0.0, to = 0.0, at = 0.0;
        switch (mKind)
        {
        case kLevel:
            to = ZpMeterBallistics::LevelBarPosition(level);
            at = ZpMeterBallistics::PeakMarkerPosition(peak);
            break;
        case kGainReduction:
            // Reduction bars stay fixed to the top at 1.0 and grow downwards, so only their lower
            // end follows the level.
            from = ZpMeterBallistics::ReductionBarPosition(level), to = 1.0;
            at = ZpMeterBallistics::ReductionMarkerPosition(peak);
            break;
        case kGainReductionLogarithmic:
            from = ZpMeterBallistics::ReductionBarPositionDB(level, mFloorDB), to = 1.0;
            at = ZpMeterBallistics::ReductionMarkerPositionDB(peak, mFloorDB);
            break;
        }
        bar.SetFrom(from);
        bar.SetTo(to);
        // Equal ends make the marker a line at the held peak instead of an area.
        marker.SetFrom(at);
        marker.SetTo(at);
        mBars[size_t(c)]->Invalidate();
    }
    // A narrow box: the value with its unit keeps one line inside the button's frame.
    ZpContent value(FormatValue(mBallistics.GetMaximum()));
    value.Edit().SetMargins(1, 2);
    mValueBox->SetContent(value);
    mValueBox->Invalidate();
}

void ZpPeakMeterItem::OnMenuClick(const ZpOnClickParams& params)
{
    // A sender that is not a ZpControl casts to null, and ShowChannelMenu then uses the item
    // itself as owner.
    ShowChannelMenu(dynamic_cast<ZpControl*>(params.sender));
}

void ZpPeakMeterItem::ShowChannelMenu(ZpControl* at)
{
    if (mGroup == nullptr)
        return;
    const std::vector<ZpPeakMeterChannelEntry> entries = mGroup->GetChannelEntries();
    if (entries.empty())
        return;
    ZpControl& owner = at != nullptr ? *at : *this;
    ZpMenu menu(owner.GetRoot(), ZpString());
    for (const ZpPeakMeterChannelEntry& e : entries)
        menu.AddItem(new ZpMenuItem(e.text, e.icon, e.id));
    ZpWindowSystem* ws = GetWindowSystem();
    const ZpPoint point = ws != nullptr ? ws->GetCursorPos() : ZpPoint{0, 0};
    if (menu.ShowModalAt(owner.GetRoot(), point) != 1)
        return;
    // The id is the zero-based first channel, so 0 is a real choice. The available count is asked
    // for after the modal menu has closed, so a change made while it was open is respected.
    const int32_t chosen = menu.GetResultId();
    if (chosen < 0 || chosen >= mGroup->GetAvailableChannels())
        return;
    mGroup->SetFirstShownChannel(chosen);
    // Posted after the group has stored the channel, so a listener can already read the new one
    // there.
    mChannelMenuEvent.Post(ZpGetWindowsProcessor(), this);
}

std::vector<ZpPeakMeterChannelEntry> ZpPeakMeterChannelEntries(int32_t shown, int32_t available, int32_t first)
{
    std::vector<ZpPeakMeterChannelEntry> entries;
    if (shown < 1 || shown >= available)
        return entries;
    // Slides a window of shown channels over the available ones. With 2 shown of 4, f runs 0..2
    // and gives "1 & 2", "2 & 3" and "3 & 4"; ids count from 0 while the text counts from 1.
    for (int32_t f = 0; f <= available - shown; ++f)
    {
        ZpString text("Show channels ");
        for (int32_t c = f + 1; c <= f + shown; ++c)
        {
            if (c > f + 1)
                text.Append(ZpString(" & "));
            text.Append(ZpString::FromInteger(c));
        }
        entries.push_back({text, f, f == first ? 48 : 47});
    }
    return entries;
}

// ---------------------------------------------------------------------------------------------
// Scales

ZpPeakMeterAxis::ZpPeakMeterAxis(ZpControl* parent, bool narrow, ZpAxisRenderer* renderer)
    : ZpControl(parent, ZpString())
    , mRenderer(renderer)
{
    SetControlType(int32_t(ZpControlType::kEmpty));
    SetFlag(kTabStop, false);
    auto* name = new ZpStatic(this, ZpString("name"), ZpContent(ZpString()), false);
    // This empty static has no height of its own; its minimal width of 21 or 32 keeps room for the
    // scale's labels.
    name->SetMinimalClientSize(narrow ? 21 : 32, 0);
    (new ZpLayoutTop(this))->AddControl(name);
    auto* content = new ZpStatic(this, ZpString("Content"), ZpContent(ZpString(" ")), false);
    content->SetFont(3);
    // The same font and minimal height as the items' value box, so that the axis ends level with
    // the bars.
    content->SetMinimalClientSize(0, 16);
    (new ZpLayoutBottom(this))->AddControl(content);
    mAxis = new ZpStaticAxis(this, ZpString("dB"), mRenderer.get());
    SetClientLayoutControl(mAxis);
}

ZpPeakMeterAxis::~ZpPeakMeterAxis()
{
    // The axis uses the renderer through a plain pointer while mRenderer owns it. The renderer is
    // freed before the base is destroyed, so the axis must let go of it here.
    mAxis->SetRenderer(nullptr);
}

ZpPeakMeterAxis* ZpPeakMeterAxis::CreateVolume(ZpControl* parent)
{
    return new ZpPeakMeterAxis(parent, false, new ZpAxisRendererVolumedB(0));
}

ZpPeakMeterAxis* ZpPeakMeterAxis::CreateLogarithmic(ZpControl* parent, double minimumDB, double maximumDB, double step,
                                                    bool withUnit)
{
    // Labels without a unit need less room, so the scale is narrow exactly when withUnit is false.
    return new ZpPeakMeterAxis(parent, !withUnit,
                               new ZpAxisRendererVolumedBValues(minimumDB, maximumDB, step, withUnit));
}
