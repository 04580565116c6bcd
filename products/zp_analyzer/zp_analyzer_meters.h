#pragma once
// The analyzer's meters: a "Meters" container with a peak meter ("Peak") and a loudness meter
// ("LU") for up to eight of the processed channels. The object lives as long as the plug-in; the
// items are controls of the editor tree and exist only while an editor is open. The audio thread
// reaches them only while they are attached (set under the plug-in's lock by the editor build,
// cleared under it when the editor closes).

#include "gui/window/zp_control_invalidator.h"

#include <cstdint>
#include <memory>

class ZpControl;
class ZpLoudnessMeterItem;
class ZpPeakMeterItem;

class ZpAnalyzerMeters
{
public:
    static constexpr int32_t kMaxShown = 8;

    ZpAnalyzerMeters();
    ~ZpAnalyzerMeters();

    // shown = min(n, 8); the first shown channel kept within 0 .. max(0, n - 8).
    void SetChannelCount(int32_t n);
    // Nothing for the same rate; else every present item is prepared for it.
    void SetSampleRate(double rate);
    // From InitProcessing: counts, rate and a reset of the items.
    void Initialize(int32_t channelCount, double rate);
    // GUI thread: the items' bars and boxes from what they measured.
    void UpdateDisplay();

    // Builds the container docked at the right of the panel (not yet attached): the peak meter's
    // dB axis, "Peak", an 8 x 8 "Spacer", the -36 .. 18 LU axis and "LU". Returns the container.
    ZpControl* CreatePanel(ZpControl* panel);
    // Under the plug-in's lock.
    void Attach(ZpControl* container);
    void Detach();
    bool IsAttached() const { return mAttached != nullptr; }

    // Audio thread, under the plug-in's lock; only while attached.
    void Feed(float* const* channels, int32_t channelCount, int32_t count);
    void FeedSilence(int32_t channelCount, int32_t count);

    void SetFirstShownChannel(int32_t first);
    int32_t GetFirstShownChannel() const { return mFirst; }
    int32_t GetShownChannelCount() const { return mShown; }
    int32_t GetChannelCount() const { return mChannels; }
    double GetSampleRate() const { return mRate; }
    ZpPeakMeterItem* GetPeakMeter() const { return mPeak; }
    ZpLoudnessMeterItem* GetLoudnessMeter() const { return mLoudness; }
    ZpControl* GetContainer() const { return mContainer; }

private:
    void PrepareItems();
    void Repaint();

    ZpPeakMeterItem* mPeak = nullptr;
    ZpLoudnessMeterItem* mLoudness = nullptr;
    ZpControl* mContainer = nullptr;
    ZpControl* mAttached = nullptr;
    std::unique_ptr<ZpControlInvalidator> mInvalidator; // of the container while attached
    double mRate = 0.0;
    int32_t mShown = kMaxShown;
    int32_t mChannels = kMaxShown;
    int32_t mFirst = 0;
};
