/*
 * Checks how a progress bar limits its repaints and rounds its percentage, and which pixels a bar
 * meter lights for its ranges. Meter tests render the content through Draw and compare single
 * pixels, while the progress bar test reads the pending repaint rectangle between two pumps.
 * Ranges are passed to the meter by address and stay the test's property, so they are altered in
 * place between drawings and removed before they go out of scope.
 */
#include "gui/controls/zp_progress_bar.h"

#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "gui/controls/zp_buttons.h"
#include "io/zp_xml_item.h"
#include "zp_controls_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct EventCount : ZpEventTarget
{
    void On(const ZpOnNotifyParams&) { ++count; }
    int32_t count = 0;
};

// The arguments run blue, green, red, alpha, so 255 in third place is red.
constexpr ZpColor kRed(0, 0, 255, 255);
constexpr ZpColor kBlue(255, 0, 0, 255);

class ZpMeterTest : public ZpControlsTest
{
protected:
    void SetUp() override
    {
        ZpControlsTest::SetUp();
        window = MakeWindow(300, 200);
    }
    // The meter's content alone, on a transparent bitmap of its size.
    ZpBitmap Draw(ZpBarMeter& meter)
    {
        ZpBitmap bitmap;
        bitmap.Create(ZpSize{meter.GetWidth(), meter.GetHeight()}, false);
        // Every pixel is reset to the default colour first, so a column the meter leaves untouched
        // cannot pass for a lit one.
        for (int32_t y = 0; y < meter.GetHeight(); ++y)
            for (int32_t x = 0; x < meter.GetWidth(); ++x)
                bitmap.GetRow(y)[x] = ZpColor();
        ZpDrawerToZpBitmap drawer(&bitmap);
        meter.DrawContent(drawer);
        return bitmap;
    }
    // The shape picks the direction: 10 by 101 makes a vertical meter, 101 by 10 or a square a
    // horizontal one.
    ZpBarMeter* NewMeter(int32_t width, int32_t height)
    {
        auto* meter = new ZpBarMeter(window, ZpString("meter"), false, height > width);
        meter->SetPosition(0, 0);
        meter->SetSize(width, height);
        Ready(window);
        return meter;
    }
    static bool Is(ZpColor a, ZpColor b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

    ZpControl* window = nullptr;
};

} // namespace

TEST_F(ZpMeterTest, ProgressBarRepaintsTheStripUnlessThePercentageChanges)
{
    auto* bar = new ZpProgressBar(window, ZpString("bar"), 0, 100);
    bar->SetPosition(10, 10);
    bar->SetSize(101, 12);
    Ready(window);
    EXPECT_EQ(bar->GetControlType(), 15);
    EXPECT_FALSE(bar->HasFlag(ZpControl::kTabStop));
    EXPECT_EQ(bar->GetPlasticity(), 1);
    // Pumping clears the first repaint, so the rectangle read next comes from the following change
    // alone. 10.2 and 10.4 both round to 10 %, so just the strip between the two values needs
    // painting.
    bar->SetValue(10.2);
    Pump();
    ASSERT_FALSE(bar->HasPendingRepaint());
    bar->SetValue(10.4);
    EXPECT_EQ(bar->GetPendingRect(), ZpRect(10, 0, 10, 11)) << "columns trunc(0.102 x 100) to trunc(0.104 x 100)";
    Pump();
    bar->SetValue(10.6);
    EXPECT_EQ(bar->GetPendingRect(), ZpRect(0, 0, 100, 11)) << "10 % became 11 %";
    Pump();
    bar->SetValue(10.6);
    EXPECT_FALSE(bar->HasPendingRepaint()) << "the same value";
    EXPECT_EQ(ZpProgressBar::GetPercent(bar->GetValue()), 11);

    // An empty range shows 100 %; XML sets the range and the value as read.
    ZpProgressBar empty(window, ZpString("empty"), 5, 5);
    EXPECT_EQ(empty.GetValue(), 1.0);
    EXPECT_EQ(ZpProgressBar::GetPercent(empty.GetValue()), 100);
    empty.SetValue(7);
    EXPECT_EQ(ZpProgressBar::GetPercent(empty.GetValue()), 100);
    ZpXmlItem item;
    item.SetAttribute("mmin", "-10");
    item.SetAttribute("mmax", "10");
    item.SetAttribute("value", "5");
    empty.LoadFromXml(item);
    // 5 lies 15 above the minimum of -10 in a range of 20: 15 / 20 = 0.75.
    EXPECT_EQ(empty.GetValue(), 0.75);
    EXPECT_EQ(ZpProgressBar::GetPercent(0.745), 75) << "halves go up";
    EXPECT_EQ(ZpProgressBar::GetPercent(0.7449), 74);
    EXPECT_EQ(ZpProgressBar::GetPercent(std::nan("")), 0);
    ZpXmlItem help;
    empty.GetHelpRecord(help);
    EXPECT_EQ(help.GetAttribute(ZpString("controlname"), ZpString()).ToUTF8String(), "Progress-bar");
}

TEST_F(ZpMeterTest, RangesDrawTheirSegmentsCutAtTheEnds)
{
    ZpBarMeter* meter = NewMeter(101, 10);
    // 50 segments of 2 pixels: a one-pixel line every other column.
    ZpBarMeter::RangeColor range;
    range.mColor = kRed;
    meter->AddRange(&range);
    range.SetFrom(0.2);
    range.SetTo(0.5);
    ZpBitmap bitmap = Draw(*meter);
    for (int32_t x = 0; x <= 100; ++x)
    {
        // 0.2 and 0.5 of 100 give columns 20 and 50, both included; the odd columns between are
        // gaps, which leaves 16 lit.
        const bool lit = x >= 20 && x <= 50 && x % 2 == 0;
        EXPECT_EQ(Is(bitmap.GetPixel(x, 5), kRed), lit) << x;
        EXPECT_EQ(Is(bitmap.GetPixel(x, 0), kRed), Is(bitmap.GetPixel(x, 9), kRed)) << "full height";
    }
    // Crossing the maximum: cut at the top end; entirely outside: nothing.
    range.SetFrom(0.9);
    range.SetTo(3.0);
    bitmap = Draw(*meter);
    EXPECT_TRUE(Is(bitmap.GetPixel(100, 5), kRed));
    EXPECT_TRUE(Is(bitmap.GetPixel(90, 5), kRed));
    // 88 is an even column and would be lit if the range reached it, so this proves the start at
    // 90 and not merely a gap.
    EXPECT_FALSE(Is(bitmap.GetPixel(88, 5), kRed));
    for (auto [from, to] : {std::pair{-2.0, -0.5}, std::pair{1.5, 2.0}, std::pair{0.6, 0.4}})
    {
        range.SetFrom(from);
        range.SetTo(to);
        bitmap = Draw(*meter);
        for (int32_t x = 0; x <= 100; ++x)
            ASSERT_FALSE(Is(bitmap.GetPixel(x, 5), kRed)) << from << ".." << to << " at " << x;
    }

    // Two colours split at 0.5; a vertical meter counts from the bottom.
    ZpBarMeter::Range2Colors split;
    split.mColor1 = kRed;
    split.mColor2 = kBlue;
    split.SetFrom(0.0);
    split.SetTo(1.0);
    meter->RemoveRange(&range);
    meter->AddRange(&split);
    bitmap = Draw(*meter);
    // Columns 48 and 52 are even, so neither is a gap, and they lie on either side of the split at
    // 50.
    EXPECT_TRUE(Is(bitmap.GetPixel(48, 5), kRed));
    EXPECT_TRUE(Is(bitmap.GetPixel(52, 5), kBlue));
    meter->RemoveRange(&split);

    ZpBarMeter* vertical = NewMeter(10, 101);
    range.SetFrom(0.0);
    range.SetTo(0.1);
    vertical->AddRange(&range);
    bitmap = Draw(*vertical);
    // Row 100 is value 0 and row 90 is 0.1. Row 91 is a gap, nine rows up from the bottom, and row
    // 80 falls on the line pattern but beyond the end.
    EXPECT_TRUE(Is(bitmap.GetPixel(5, 100), kRed));
    EXPECT_TRUE(Is(bitmap.GetPixel(5, 90), kRed));
    EXPECT_FALSE(Is(bitmap.GetPixel(5, 91), kRed));
    EXPECT_FALSE(Is(bitmap.GetPixel(5, 80), kRed));
    vertical->RemoveRange(&range);
}

TEST_F(ZpMeterTest, EmptyRangesAndSegmentSizesBelowOneNeitherDivideByZeroNorHang)
{
    ZpBarMeter* meter = NewMeter(101, 10);
    ZpBarMeter::RangeColor range;
    range.mColor = kRed;
    range.SetFrom(0.0);
    range.SetTo(1.0);
    meter->AddRange(&range);
    auto litColumns = [&] {
        ZpBitmap bitmap = Draw(*meter);
        int32_t lit = 0;
        for (int32_t x = 0; x <= 100; ++x)
            lit += Is(bitmap.GetPixel(x, 5), kRed) ? 1 : 0;
        return lit;
    };
    EXPECT_EQ(litColumns(), 51);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto [minimum, maximum] : {std::pair{1.0, 1.0}, std::pair{2.0, 1.0}, std::pair{nan, 1.0},
                                    std::pair{0.0, std::numeric_limits<double>::infinity()}})
    {
        meter->SetRange(minimum, maximum);
        EXPECT_EQ(litColumns(), 0) << minimum << ".." << maximum;
    }
    // The valid range is restored first, so the zero below can come only from the NaN end of the
    // colour range.
    meter->SetRange(0, 1);
    range.SetTo(nan);
    EXPECT_EQ(litColumns(), 0);
    range.SetTo(1.0);
    for (int32_t size : {0, -5, 1})
    {
        meter->SetSegmentSize(size);
        // Segments of one pixel have no gap, hence all 101 columns rather than 51.
        EXPECT_EQ(litColumns(), 101) << "sizes below 1 count as 1: " << size;
    }
    // Segments of 4 pixels: gradient bars of 3 with a gap.
    meter->SetSegmentSize(4);
    ZpBitmap bitmap = Draw(*meter);
    // From the colour (red 255) toward its lighter end (red 191), then the gap.
    EXPECT_GE(bitmap.GetPixel(0, 5).r, 245);
    // Columns 0 to 2 fade from 255 to 255 - 64 = 191, column 3 is the gap and column 4 starts the
    // next bar.
    EXPECT_GT(bitmap.GetPixel(1, 5).r, bitmap.GetPixel(2, 5).r);
    EXPECT_NEAR(bitmap.GetPixel(2, 5).r, 191, 4);
    EXPECT_EQ(bitmap.GetPixel(3, 5).r, 0);
    EXPECT_GE(bitmap.GetPixel(4, 5).r, 245);
    meter->RemoveRange(&range);
}

TEST_F(ZpMeterTest, LighterColourAndTheTextButtonRaisesTheMeterEvent)
{
    struct Case
    {
        ZpColor in, out;
    };
    // The brightest channel moves by 64 and the others keep their ratio to it: 100 becomes 164, so
    // 50 becomes 82; 200 becomes 136, so 100 becomes 68. Black has no ratio to keep and turns to
    // grey 64. Alpha stays.
    for (const Case& c :
         {Case{ZpColor(50, 100, 0, 7), ZpColor(82, 164, 0, 7)},
          Case{ZpColor(0, 100, 200, 255), ZpColor(0, 68, 136, 255)}, Case{ZpColor(0, 0, 0, 9), ZpColor(64, 64, 64, 9)}})
        EXPECT_TRUE(Is(ZpBarMeter::Lighter(c.in), c.out));

    auto* meter = new ZpBarMeter(window, ZpString("withtext"), true, true);
    ASSERT_NE(meter->GetTextButton(), nullptr);
    EXPECT_EQ(meter->GetTextButton()->GetName().ToUTF8String(), "text");
    EXPECT_EQ(meter->GetTextButton()->GetFont(), 3);
    int32_t w = 0, h = 0;
    meter->GetMinimalSize(w, h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 10);
    EventCount events;
    meter->GetTextEvent().Connect(&events, &EventCount::On);
    meter->GetTextButton()->Click(0, 0);
    // The event travels through the message queue, so the count is read only after pumping.
    Pump();
    EXPECT_EQ(events.count, 1);
}
