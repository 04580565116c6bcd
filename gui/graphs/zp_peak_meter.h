#pragma once
// Metering groups: items (input and output level, gain reduction) of up to eight channel bars with
// a peak-hold marker and a box with the highest value seen, and the dB scales beside them. The
// audio thread feeds an item's ballistics (plain numbers only); UpdateDisplay, on the GUI thread
// in the editor's update, moves them into the bars and the box.

#include "dsp/kernels/zp_meter_ballistics.h"
#include "gui/controls/zp_progress_bar.h"
#include "gui/window/zp_control.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

class ZpAxisRenderer;
class ZpButton;
class ZpStaticAxis;
struct ZpPeakMeterChannelEntry;

// The metering group an item belongs to, as the item's channel menu sees it.
class ZpPeakMeterGroupBase
{
public:
    virtual ~ZpPeakMeterGroupBase() = default;
    virtual std::vector<ZpPeakMeterChannelEntry> GetChannelEntries() const = 0;
    virtual int32_t GetAvailableChannels() const = 0;
    virtual void SetFirstShownChannel(int32_t first) = 0;
};

class ZpPeakMeterItem : public ZpControl
{
public:
    static constexpr int32_t kMaxChannels = ZpMeterBallistics::kMaxChannels;
    enum Kind : int32_t
    {
        kLevel = 0,
        // On the square-root scale, hanging from the top.
        kGainReduction = 1,
        // On a decibel scale from the floor to 0 dB.
        kGainReductionLogarithmic = 2,
    };

    // A name shows in a static "name" at the top; the value box "Content" sits at the bottom and
    // the bars "Channel0" .. "Channel7" between. colorIndex: the gain-reduction bars' colour.
    ZpPeakMeterItem(ZpControl* parent, const ZpString& name, Kind kind, int32_t colorIndex = 1);
    ~ZpPeakMeterItem() override;

    Kind GetKind() const { return mKind; }
    // Audio thread: the block's peak amplitude (level) or gain factor (reduction) over count samples.
    void ProcessValue(int32_t channel, double value, int32_t count);
    void ProcessSamples(int32_t channel, const float* samples, int32_t count);

    // GUI thread.
    void SetRate(double rate) { mBallistics.SetRate(rate); }
    // Shows bars 0 .. n - 1 (n clamped to 0..8) and hides the others.
    void SetChannelCount(int32_t n);
    int32_t GetChannelCount() const { return mShown; }
    // Levels, peaks and hold counters to 0; a level meter also clears its maximum.
    void Reset();
    void ResetMaximum() { mBallistics.ResetMaximum(); }
    // The box's text of a maximum: the level's decibels ("silence" for 0), or for a gain reduction
    // those of the lowest gain (1 - the largest reduction).
    ZpString FormatValue(double value) const;
    // Sets the bars' ranges and the value box from the ballistics and repaints them.
    void UpdateDisplay();

    ZpMeterBallistics& GetBallistics() { return mBallistics; }
    ZpBarMeter* GetBar(int32_t channel) const { return mBars[size_t(channel)]; }
    ZpButton* GetValueBox() const { return mValueBox; }
    // The bar's and the peak marker's range of a channel (0..7).
    ZpBarMeter::RangeBase& GetBarRange(int32_t channel);
    ZpBarMeter::RangeBase& GetMarkerRange(int32_t channel);
    // A right click on the box or a bar of an item in a group shows the group's channel menu at the
    // pointer; a chosen entry becomes the group's first shown channel and posts this event.
    ZpOnNotifyEvent& GetChannelMenuEvent() { return mChannelMenuEvent; }
    void SetGroup(ZpPeakMeterGroupBase* group) { mGroup = group; }
    ZpPeakMeterGroupBase* GetGroup() const { return mGroup; }
    // Only in a group with entries; at is the control under the pointer (null: the item).
    void ShowChannelMenu(ZpControl* at);

    // Of the logarithmic gain reduction, in dB (negative).
    double mFloorDB = -20.0;

private:
    struct Ranges;
    void OnValueClick(const ZpOnClickParams&) { ResetMaximum(); }
    void OnMenuClick(const ZpOnClickParams& params);
    static ZpEventProcessor* ZpGetWindowsProcessor();

    Kind mKind;
    ZpMeterBallistics mBallistics;
    std::vector<ZpBarMeter*> mBars; // children
    std::unique_ptr<Ranges> mRanges;
    ZpButton* mValueBox = nullptr;
    int32_t mShown = kMaxChannels;
    ZpOnNotifyEvent mChannelMenuEvent;
    ZpPeakMeterGroupBase* mGroup = nullptr;
};

// An entry of the channel menu: "Show channels 1 & 2", its id (the first channel) and its icon
// (48 for the current first channel, else 47).
struct ZpPeakMeterChannelEntry
{
    ZpString text;
    int32_t id;
    int32_t icon;
};

// Nothing when every available channel is shown; else one entry per first channel.
std::vector<ZpPeakMeterChannelEntry> ZpPeakMeterChannelEntries(int32_t shown, int32_t available, int32_t first);

// A dB scale lined up with the items beside it: an empty "name" static at the top, the axis "dB"
// in between and an empty "Content" static of the value box's height at the bottom.
class ZpPeakMeterAxis : public ZpControl
{
public:
    // Takes the renderer. Square-root volume scale with 0 dB at the top.
    static ZpPeakMeterAxis* CreateVolume(ZpControl* parent);
    // Decibel values from minimum to maximum (the scale of logarithmic meters).
    static ZpPeakMeterAxis* CreateLogarithmic(ZpControl* parent, double minimumDB, double maximumDB, double step,
                                              bool withUnit);
    ~ZpPeakMeterAxis() override;
    ZpStaticAxis* GetAxis() const { return mAxis; }

private:
    ZpPeakMeterAxis(ZpControl* parent, bool narrow, ZpAxisRenderer* renderer);
    std::unique_ptr<ZpAxisRenderer> mRenderer;
    ZpStaticAxis* mAxis = nullptr;
};

// A metering group of Items items of up to Channels channels each: a window of shown channels
// over the available ones, fed from the host's channel pointers. The feeding runs on the audio
// thread and writes the items' ballistics only; UpdateDisplay runs on the GUI thread.
template <int Items, int Channels>
class ZpPeakMeter : public ZpPeakMeterGroupBase
{
    static_assert(Items > 0 && Channels > 0 && Channels <= ZpPeakMeterItem::kMaxChannels);

public:
    // The item is the caller's control; the group tells it the shown count and the rate and is its
    // channel menu's group until replaced (SetItem with null detaches it).
    void SetItem(int32_t index, ZpPeakMeterItem* item)
    {
        if (index < 0 || index >= Items)
            return;
        if (mItems[index] != nullptr)
            mItems[index]->SetGroup(nullptr);
        mItems[index] = item;
        if (item != nullptr)
        {
            item->SetGroup(this);
            item->SetChannelCount(mShown);
            item->SetRate(mRate);
        }
    }
    ZpPeakMeterItem* GetItem(int32_t index) const { return index >= 0 && index < Items ? mItems[index] : nullptr; }
    void SetRate(double rate)
    {
        mRate = rate;
        for (ZpPeakMeterItem* item : mItems)
            if (item != nullptr)
                item->SetRate(rate);
    }
    // shown is limited to 0..Channels and to the available channels.
    void SetChannels(int32_t shown, int32_t available)
    {
        mAvailable = std::max(0, available);
        mShown = std::clamp(shown, 0, std::min(int32_t(Channels), mAvailable));
        SetFirstShownChannel(mFirst);
        for (ZpPeakMeterItem* item : mItems)
            if (item != nullptr)
                item->SetChannelCount(mShown);
    }
    void SetFirstShownChannel(int32_t first) override
    {
        mFirst = std::clamp(first, 0, std::max(0, mAvailable - mShown));
    }
    int32_t GetFirstShownChannel() const { return mFirst; }
    int32_t GetShownChannels() const { return mShown; }
    int32_t GetAvailableChannels() const override { return mAvailable; }
    std::vector<ZpPeakMeterChannelEntry> GetChannelEntries() const override
    {
        return ZpPeakMeterChannelEntries(mShown, mAvailable, mFirst);
    }

    // Audio thread: the item's shown channels from the host channels first .. first + shown - 1
    // (null pointers and channels beyond count are skipped).
    void Feed(int32_t index, const float* const* channels, int32_t channelCount, int32_t samples)
    {
        ZpPeakMeterItem* item = GetItem(index);
        if (item == nullptr || channels == nullptr)
            return;
        for (int32_t c = 0; c < mShown && mFirst + c < channelCount; ++c)
            item->ProcessSamples(c, channels[mFirst + c], samples);
    }
    // GUI thread.
    void UpdateDisplay()
    {
        for (ZpPeakMeterItem* item : mItems)
            if (item != nullptr)
                item->UpdateDisplay();
    }

private:
    ZpPeakMeterItem* mItems[Items] = {};
    double mRate = 44100.0 / 256.0;
    int32_t mShown = Channels;
    int32_t mAvailable = Channels;
    int32_t mFirst = 0;
};
