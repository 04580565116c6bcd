/*
 * Meters a window of up to eight channels for whichever editor is open. The channel counts, the
 * rate and the first shown channel outlive the editor, while the peak and loudness items come and
 * go with it, so the methods accept missing items. CreatePanel builds the items and gives them the
 * kept values, Attach lets the audio thread in, and Detach shuts it out again. In between, Feed
 * and FeedSilence add measurements, which UpdateDisplay turns into a picture on the GUI thread.
 */
#include "products/zp_analyzer/zp_analyzer_meters.h"

#include "gui/controls/zp_statics.h"
#include "gui/graphs/zp_loudness_meter_item.h"
#include "gui/graphs/zp_peak_meter.h"
#include "gui/window/layouts/zp_layout.h"
#include "gui/window/layouts/zp_layout_side.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const kMetersHelp =
    "<name>Meters panel</name> contains a metering system for up to 8 channels. The meter always shows actual "
    "channels being processed, thus in M/S mode, it shows mono and stereo channels. Each of the meters contains a box "
    "with maximum value. Click on the box to reset the value. <p><value>Peak</value> shows an input peak meter. "
    "<p><value>LU</value> meter shows loudness measured with the K-weighting of ITU-R BS.1770, in LU relative to "
    "-23 LUFS: momentary (0.4 seconds), short-term (3 seconds) or integrated since the last reset. The integrated "
    "value is a plain mean without the gating of loudness standards, so it may read lower than a standard meter on "
    "material with pauses. Use loudness meter to compare loudness between multiple audio materials.";

} // namespace

ZpAnalyzerMeters::ZpAnalyzerMeters() = default;

ZpAnalyzerMeters::~ZpAnalyzerMeters() = default;

void ZpAnalyzerMeters::SetChannelCount(int32_t n)
{
    mChannels = std::max(n, 0);
    // With ten channels and mFirst at 5, the limit is 10 - 8 = 2, so mFirst becomes 2. With two
    // channels the difference is -6, and the outer max brings the result back to 0.
    mFirst = std::max(0, std::min(mFirst, mChannels - kMaxShown));
    mShown = std::min(mChannels, kMaxShown);
    if (mPeak != nullptr)
        mPeak->SetChannelCount(mShown);
    if (mLoudness != nullptr)
        mLoudness->SetChannelCount(mShown);
    Repaint();
}

void ZpAnalyzerMeters::SetSampleRate(double rate)
{
    // In practice a test for equality, which spares the items a needless new preparation. Items
    // built later do not depend on this call, since PrepareItems gives them mRate.
    if (std::abs(mRate - rate) < 1e-50)
        return;
    mRate = rate;
    if (mPeak != nullptr)
        mPeak->SetRate(rate);
    if (mLoudness != nullptr)
        mLoudness->SetRate(rate);
}

void ZpAnalyzerMeters::Initialize(int32_t channelCount, double rate)
{
    SetChannelCount(channelCount);
    SetSampleRate(rate);
    // Reset explicitly, because SetSampleRate returns early when the rate has not changed and the
    // old measurements would otherwise stay.
    if (mPeak != nullptr)
        mPeak->Reset();
    if (mLoudness != nullptr)
        mLoudness->Reset();
    Repaint();
}

void ZpAnalyzerMeters::SetFirstShownChannel(int32_t first)
{
    // The upper bound is held at 0 or more, since std::clamp requires its low limit not to exceed
    // the high one. Of ten channels, a request for 5 gives 2 and shows channels 2 to 9.
    mFirst = std::clamp(first, 0, std::max(0, mChannels - kMaxShown));
}

void ZpAnalyzerMeters::UpdateDisplay()
{
    if (!IsAttached())
        return;
    if (mPeak != nullptr)
        mPeak->UpdateDisplay();
    if (mLoudness != nullptr)
        mLoudness->UpdateDisplay();
    Repaint();
}

void ZpAnalyzerMeters::Repaint()
{
    // The invalidator exists between Attach and Detach, so without an editor this does nothing and
    // the setters can call it freely.
    if (mInvalidator != nullptr)
        mInvalidator->Invalidate();
}

void ZpAnalyzerMeters::PrepareItems()
{
    // New items missed the earlier SetChannelCount and SetSampleRate calls, and a repeated call
    // with the same rate would be ignored, so the kept values are passed on directly.
    if (mPeak != nullptr)
    {
        mPeak->SetChannelCount(mShown);
        mPeak->SetRate(mRate);
    }
    if (mLoudness != nullptr)
    {
        mLoudness->SetChannelCount(mShown);
        mLoudness->SetRate(mRate);
    }
}

ZpControl* ZpAnalyzerMeters::CreatePanel(ZpControl* panel)
{
    auto* container = new ZpContainer(panel, ZpString("Meters"));
    new ZpLayoutOccupyBorder(container, 4, 4, 4, 4);
    container->SetHelpText(ZpString(kMetersHelp));
    (new ZpLayoutRight(panel))->AddControl(container);
    auto* row = new ZpLayoutHorizontal(container);
    row->AddControl(ZpPeakMeterAxis::CreateVolume(container));
    mPeak = new ZpPeakMeterItem(container, ZpString("Peak"), ZpPeakMeterItem::kLevel);
    // Wide enough for the box's "-60.0 dB" with two bars.
    mPeak->SetMinimalClientSize(52, 0);
    row->AddControl(mPeak);
    auto* spacer = new ZpPanel(container, ZpString("Spacer"), false);
    spacer->SetMinimalClientSize(8, 8);
    row->AddControl(spacer);
    row->AddControl(ZpPeakMeterAxis::CreateLogarithmic(container, ZpLoudnessMeterItem::kMinimumLU,
                                                       ZpLoudnessMeterItem::kMaximumLU, 6.0, false));
    mLoudness = new ZpLoudnessMeterItem(container, ZpString("LU"));
    mLoudness->SetMinimalClientSize(40, 0);
    row->AddControl(mLoudness);
    PrepareItems();
    // Set here so that GetContainer works at once; IsAttached does not depend on it and changes in
    // Attach.
    mContainer = container;
    return container;
}

void ZpAnalyzerMeters::Attach(ZpControl* container)
{
    mContainer = container;
    mInvalidator = std::make_unique<ZpControlInvalidator>(container);
    // Set last, as this pointer is what IsAttached tests: if making the invalidator throws, the
    // meters are not marked as attached to this container.
    mAttached = container;
}

void ZpAnalyzerMeters::Detach()
{
    // The pointers are dropped without deleting anything, because the controls belong to the
    // editor tree. Counts, rate and first channel stay for the next CreatePanel.
    mAttached = nullptr;
    mPeak = nullptr;
    mLoudness = nullptr;
    mContainer = nullptr;
    mInvalidator.reset();
}

void ZpAnalyzerMeters::Feed(float* const* channels, int32_t channelCount, int32_t count)
{
    if (!IsAttached() || channels == nullptr)
        return;
    for (int32_t i = 0; i < channelCount; i++)
    {
        // Converts a processed channel to its bar. With mFirst 2 and eight shown, channel 1 gives
        // -1 and is skipped, channel 2 feeds bar 0, and channel 10 gives 8 and is skipped.
        const int32_t j = i - mFirst;
        if (j < 0 || j >= mShown || channels[i] == nullptr)
            continue;
        if (mPeak != nullptr)
            mPeak->ProcessSamples(j, channels[i], count);
        if (mLoudness != nullptr)
            mLoudness->ProcessSamples(j, channels[i], count);
    }
}

void ZpAnalyzerMeters::FeedSilence(int32_t channelCount, int32_t count)
{
    if (!IsAttached())
        return;
    for (int32_t i = 0; i < channelCount; i++)
    {
        // The same mapping as in Feed, so silence reaches the bars that the audio would have
        // reached.
        const int32_t j = i - mFirst;
        if (j < 0 || j >= mShown)
            continue;
        if (mPeak != nullptr)
            mPeak->ProcessValue(j, 0.0, count);
        if (mLoudness != nullptr)
            mLoudness->ProcessSilence(j, count);
    }
}
