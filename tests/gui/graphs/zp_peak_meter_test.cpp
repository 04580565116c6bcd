// Meter items: the audio side writes numbers only, the display update moves them into the bars and
// the value box; channel counts, resets, the channel menu and the scales.
#include "gui/graphs/zp_peak_meter.h"

#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_scroll_controls_fixture.h"
#include "gui/controls/zp_static_axis.h"

#include <cmath>
#include <string>

namespace {

// Builds meter items on a panel, feeds them known amplitudes and compares the resulting bar ends,
// markers and box text with values worked out by hand. Readings go in through ProcessValue,
// ProcessSamples or a group's Feed and reach the bars and the box at the next UpdateDisplay, so
// that call has to stand between feeding and checking. Bars are read through the range helpers and
// the box through its content text. The last tests cover the channel menu's entries, the scales
// and a group that maps host channels to an item's bars.
class ZpPeakMeterTest : public ZpScrollControlsTest
{
protected:
    // Each call opens its own window through MakeWindow, so a test that needs a second item
    // creates it on the first one's parent and must set its rate itself.
    ZpPeakMeterItem* MakeItem(ZpPeakMeterItem::Kind kind, const char* name = "In")
    {
        ZpControl* root = MakeWindow(200, 260);
        root->SetControlType(int32_t(ZpControlType::kPanel));
        auto* item = new ZpPeakMeterItem(root, ZpString(name), kind);
        item->SetPosition(8, 12);
        item->SetSize(80, 200);
        // One reading per 256 samples at 44.1 kHz, about 172 a second, which matches the 256
        // passed to ProcessValue in the tests.
        item->SetRate(44100.0 / 256.0);
        return item;
    }
    static std::string Box(ZpPeakMeterItem* item) { return item->GetValueBox()->GetContent()->mText.ToUTF8String(); }
    // Update() runs before the field is read. It does not stand in for UpdateDisplay: after
    // ProcessValue alone the upper end is still 0.
    static double To(ZpBarMeter::RangeBase& range)
    {
        range.Update();
        return range.mTo;
    }
    static double From(ZpBarMeter::RangeBase& range)
    {
        range.Update();
        return range.mFrom;
    }
};

} // namespace

TEST_F(ZpPeakMeterTest, AnItemHasItsNamedParts)
{
    ZpPeakMeterItem* item = MakeItem(ZpPeakMeterItem::kLevel);
    std::vector<std::string> names;
    for (int32_t i = 0; i < item->GetChildCount(); ++i)
        names.push_back(item->GetChild(i)->GetName().ToUTF8String());
    EXPECT_EQ(names, (std::vector<std::string>{"name", "Content", "Channel0", "Channel1", "Channel2", "Channel3",
                                               "Channel4", "Channel5", "Channel6", "Channel7"}));
    EXPECT_EQ(Box(item), " ");
    // Counts are limited to the eight bars.
    for (auto [n, shown] : {std::pair{2, 2}, std::pair{9, 8}, std::pair{-1, 0}, std::pair{8, 8}})
    {
        item->SetChannelCount(n);
        EXPECT_EQ(item->GetChannelCount(), shown) << n;
        for (int32_t c = 0; c < 8; ++c)
            EXPECT_EQ(item->GetBar(c)->IsVisible(), c < shown) << n << " " << c;
    }
    // With an empty name no "name" child is made, so "Content" moves up to index 0.
    ZpPeakMeterItem* unnamed = new ZpPeakMeterItem(item->GetParent(), ZpString(), ZpPeakMeterItem::kGainReduction);
    EXPECT_EQ(unnamed->GetChild(0)->GetName().ToUTF8String(), "Content");
}

TEST_F(ZpPeakMeterTest, TheAudioSideOnlyWritesNumbersTheDisplayUpdateMovesThem)
{
    ZpPeakMeterItem* item = MakeItem(ZpPeakMeterItem::kLevel);
    Show();
    // Repeating the value lets the bar settle on it, hence the tolerance of 1e-6; the marker is
    // held to 1e-12.
    for (int i = 0; i < 50; ++i)
        item->ProcessValue(0, 0.5, 256);
    // Nothing of the controls changed yet.
    EXPECT_EQ(Box(item), " ");
    EXPECT_EQ(To(item->GetBarRange(0)), 0.0);
    EXPECT_FALSE(item->GetBar(0)->HasPendingRepaint());
    item->UpdateDisplay();
    // An amplitude a is drawn at sqrt(a); the box shows the maximum in dB (Python: 20 log10 0.5 =
    // -6.0206).
    EXPECT_NEAR(To(item->GetBarRange(0)), std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(From(item->GetMarkerRange(0)), std::sqrt(0.5), 1e-12);
    EXPECT_EQ(Box(item), "-6.02 dB");
    // The box covers all channels: 0.9 on channel 1 beats 0.5 on channel 0, and 20 log10 0.9 =
    // -0.915. A single reading is enough for the maximum.
    item->ProcessValue(1, 0.9, 256);
    item->UpdateDisplay();
    EXPECT_EQ(Box(item), "-0.92 dB");
    // Without this the quieter 0.1 could not replace the 0.9 already held.
    item->ResetMaximum();
    item->ProcessValue(1, 0.1, 256);
    item->UpdateDisplay();
    EXPECT_EQ(Box(item), "-20.0 dB") << "one decimal from 10 dB";
    // Non-finite values and channels outside the eight are ignored.
    item->ProcessValue(2, std::nan(""), 256);
    // An amplitude of 1.0 would lift the box to 0 dB if either of these channels were counted.
    item->ProcessValue(8, 1.0, 256);
    item->ProcessValue(-1, 1.0, 256);
    item->UpdateDisplay();
    EXPECT_EQ(Box(item), "-20.0 dB");
    EXPECT_TRUE(std::isfinite(To(item->GetBarRange(2))));
    // A level meter's Reset clears the maximum too.
    item->Reset();
    item->UpdateDisplay();
    EXPECT_EQ(Box(item), "silence");
    // Samples: the block's peak magnitude.
    const float block[6] = {0.1f, -0.25f, 0.2f, 0.0f, -0.05f, 0.1f};
    item->ProcessSamples(0, block, 6);
    item->UpdateDisplay();
    EXPECT_EQ(Box(item), "-12.0 dB");
}

TEST_F(ZpPeakMeterTest, GainReductionHangsFromTheTopAndKeepsItsMaximumOnReset)
{
    ZpPeakMeterItem* item = MakeItem(ZpPeakMeterItem::kGainReduction, "R");
    EXPECT_EQ(From(item->GetBarRange(0)), 1.0) << "an empty bar at the top";
    for (int i = 0; i < 50; ++i)
        item->ProcessValue(0, 0.75, 256);
    // The bar spans sqrt(0.75) = 0.866 up to 1, so a lower gain makes a longer bar; 20 log10 0.75
    // = -2.50.
    item->UpdateDisplay();
    EXPECT_NEAR(From(item->GetBarRange(0)), std::sqrt(0.75), 1e-6);
    EXPECT_EQ(To(item->GetBarRange(0)), 1.0);
    EXPECT_NEAR(From(item->GetMarkerRange(0)), std::sqrt(0.75), 1e-12);
    EXPECT_EQ(Box(item), "-2.50 dB") << "the lowest gain";
    item->Reset();
    item->UpdateDisplay();
    EXPECT_EQ(Box(item), "-2.50 dB");
    // A gain above 1 is no reduction.
    item->ProcessValue(1, 1.5, 256);
    item->UpdateDisplay();
    EXPECT_NEAR(From(item->GetBarRange(1)), 1.0, 1e-6);

    // On the logarithmic scale with a floor of -20 dB a gain of 0.5 (-6 dB) fills the top 30 %.
    ZpPeakMeterItem* log =
        new ZpPeakMeterItem(item->GetParent(), ZpString("L"), ZpPeakMeterItem::kGainReductionLogarithmic);
    log->SetRate(44100.0 / 256.0);
    for (int i = 0; i < 50; ++i)
        log->ProcessValue(0, 0.5, 256);
    log->UpdateDisplay();
    EXPECT_NEAR(From(log->GetBarRange(0)), 1.0 - 6.0206 / 20.0, 1e-4);
}

TEST_F(ZpPeakMeterTest, TheChannelMenuOffersEveryWindowOfShownChannels)
{
    EXPECT_TRUE(ZpPeakMeterChannelEntries(8, 8, 0).empty());
    // Two shown of four can start at channel 0, 1 or 2, which makes 4 - 2 + 1 = 3 entries. The id
    // is the zero-based first channel, the text counts from 1, and the entry equal to the third
    // argument gets its own icon.
    const std::vector<ZpPeakMeterChannelEntry> entries = ZpPeakMeterChannelEntries(2, 4, 1);
    ASSERT_EQ(entries.size(), 3u);
    const char* texts[] = {"Show channels 1 & 2", "Show channels 2 & 3", "Show channels 3 & 4"};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(entries[size_t(i)].text.ToUTF8String(), texts[i]);
        EXPECT_EQ(entries[size_t(i)].id, i);
        EXPECT_EQ(entries[size_t(i)].icon, i == 1 ? 48 : 47);
    }
    EXPECT_EQ(ZpPeakMeterChannelEntries(3, 4, 0)[0].text.ToUTF8String(), "Show channels 1 & 2 & 3");
}

TEST_F(ZpPeakMeterTest, ScalesCarryTheirRenderers)
{
    ZpControl* root = MakeWindow(200, 260);
    ZpPeakMeterAxis* volume = ZpPeakMeterAxis::CreateVolume(root);
    ZpPeakMeterAxis* log = ZpPeakMeterAxis::CreateLogarithmic(root, -20, 0, 5, true);
    EXPECT_EQ(volume->GetAxis()->GetName().ToUTF8String(), "dB");
    ASSERT_NE(log->GetAxis()->GetRenderer(), nullptr);
    EXPECT_EQ(log->GetAxis()->GetRenderer()->GetLabelCount(), 5);
    EXPECT_EQ(volume->GetAxis()->GetRenderer()->GetLabel(0).content->mText.ToUTF8String(), "silence");
}

TEST_F(ZpPeakMeterTest, AGroupFeedsItsItemsFromTheFirstShownChannel)
{
    ZpPeakMeterItem* in = MakeItem(ZpPeakMeterItem::kLevel);
    ZpPeakMeter<3, 8> group;
    group.SetChannels(2, 4);
    group.SetItem(0, in);
    // The group has three slots, so index 5 is ignored and reads back as null.
    group.SetItem(5, in);
    EXPECT_EQ(group.GetItem(5), nullptr);
    EXPECT_EQ(in->GetChannelCount(), 2);
    EXPECT_EQ(group.GetChannelEntries().size(), 3u);
    // The last start that still fills both bars is 4 - 2 = 2, so 7 becomes 2.
    group.SetFirstShownChannel(7);
    EXPECT_EQ(group.GetFirstShownChannel(), 2) << "the last window";
    const float a[4] = {0.5f, 0.5f, 0.5f, 0.5f}, b[4] = {0.25f, 0.0f, 0.0f, 0.0f};
    // From first channel 2, bar 0 takes b with its peak of 0.25 and bar 1 meets the null pointer.
    // Reading a by mistake would show -6.02 dB.
    const float* channels[4] = {a, a, b, nullptr};
    group.Feed(0, channels, 4, 4);
    group.UpdateDisplay();
    EXPECT_EQ(Box(in), "-12.0 dB") << "channel 3 of the host is the item's first";
    EXPECT_EQ(To(in->GetBarRange(1)), 0.0) << "a missing channel pointer is skipped";
    // More shown than available or than the group holds.
    group.SetChannels(12, 3);
    EXPECT_EQ(group.GetShownChannels(), 3);
    EXPECT_TRUE(group.GetChannelEntries().empty());
    ZpPeakMeter<2, 2> stereo;
    stereo.SetChannels(8, 8);
    EXPECT_EQ(stereo.GetShownChannels(), 2);
}
