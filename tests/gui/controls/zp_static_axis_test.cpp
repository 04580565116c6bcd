/*
 * Checks the axis renderers' labels and positions against tables and hand-worked cases, then their
 * layout and drawing on a bitmap. A renderer computes labels with positions from 0 to 1;
 * LayoutLabels gives each label a rectangle or an empty one when it is dropped, and DrawLabels
 * also paints texts and ticks. The pixel checks rely on a bitmap that was cleared to a known
 * colour beforehand. Tests that lay out labels need the fixture, since text is measured with the
 * style's fonts.
 */
#include "gui/controls/zp_static_axis.h"

#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "zp_axis_positions_table.h"
#include "zp_scroll_controls_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// The expected tables come from zp_axis_positions.py (Python's math module), generated once and
// kept beside this test.

namespace {

// N is deduced from the table, so its length is also the expected label count.
template <size_t N>
void expectLabels(const ZpAxisRenderer& axis, const ZpAxisExpectation (&expected)[N])
{
    // A wrong count leaves this helper at once, which keeps the loop from reading labels that do
    // not exist.
    ASSERT_EQ(axis.GetLabelCount(), int32_t(N));
    for (size_t i = 0; i < N; ++i)
    {
        const ZpAxisRenderer::Label& label = axis.GetLabel(int32_t(i));
        EXPECT_EQ(label.content->mText.ToUTF8String(), expected[i].text) << i;
        EXPECT_NEAR(label.position, expected[i].position, 1e-12) << expected[i].text;
        EXPECT_EQ(label.content->mTextFlags, 8);
    }
}

// Writes the default colour to each pixel, so that whatever differs later was drawn by the code
// under test.
void clear(ZpBitmap& bitmap, int32_t width, int32_t height)
{
    bitmap.Create(ZpSize{width, height}, false);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            bitmap.GetRow(y)[x] = ZpColor();
}

std::vector<std::string> texts(const ZpAxisRenderer& axis)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < axis.GetLabelCount(); ++i)
        out.push_back(axis.GetLabel(i).content->mText.ToUTF8String());
    return out;
}

} // namespace

TEST(ZpAxisRenderer, VolumeAndFrequencyPositionsMatchPython)
{
    expectLabels(ZpAxisRendererVolumedB(0), kVolumedB0);
    expectLabels(ZpAxisRendererVolumedB(-12), kVolumedBMinus12);
    ZpAxisRendererVolumedB meter(0);
    EXPECT_NEAR(meter.GetLabel(20).position, 0.708, 0.001) << "-6 dB";

    // The frequency axis takes its ends as base 10 logarithms: 20 Hz is about 1.301 and 20 kHz
    // about 4.301.
    const ZpAxisRendererFrequencyLog full(std::log10(20.0), std::log10(20000.0));
    expectLabels(full, kFrequencyLogFull);
    std::vector<double> ticks;
    // Minor ticks are stored with the label they follow. Joining them in label order gives one
    // list to compare with the table.
    for (int32_t i = 0; i < full.GetLabelCount(); ++i)
        ticks.insert(ticks.end(), full.GetLabel(i).minorTicks.begin(), full.GetLabel(i).minorTicks.end());
    ASSERT_EQ(ticks.size(), std::size(kFrequencyLogFullTicks));
    for (size_t i = 0; i < ticks.size(); ++i)
        EXPECT_NEAR(ticks[i], kFrequencyLogFullTicks[i], 1e-12) << i;
    EXPECT_TRUE(full.GetLabel(9).minorTicks.empty()) << "nothing after 20k";
    // 20 and 50 Hz lie outside: omitted with their ticks.
    expectLabels(ZpAxisRendererFrequencyLog(2.0, 4.0), kFrequencyLog100To10k);
}

TEST(ZpAxisRenderer, DecibelValuesStartOnAStepThroughZero)
{
    struct Case
    {
        double a, b, step;
        bool unit;
        std::vector<std::string> labels;
        double firstPosition;
    };
    // The first label is the lowest multiple of the step inside the range, not the start of the
    // range. From -50 with step 6 that is -48, at (-48 + 50) / 50 = 0.04. From -25.4 with step 10
    // it is -20, at 5.4 / 38.
    const Case cases[] = {
        {-50,
         0,
         6,
         true,
         {"-48 dB", "-42 dB", "-36 dB", "-30 dB", "-24 dB", "-18 dB", "-12 dB", "-6 dB", "0 dB"},
         0.04},
        {10, 40, 10, false, {"10", "20", "30", "40"}, 0.0},
        {-30, 0, 10, true, {"-30 dB", "-20 dB", "-10 dB", "0 dB"}, 0.0},
        {-25.4, 12.6, 10, false, {"-20", "-10", "0", "10"}, 5.4 / 38.0},
    };
    for (const Case& c : cases)
    {
        ZpAxisRendererVolumedBValues axis(c.a, c.b, c.step, c.unit);
        EXPECT_EQ(texts(axis), c.labels) << c.a;
        ASSERT_GT(axis.GetLabelCount(), 0);
        EXPECT_NEAR(axis.GetLabel(0).position, c.firstPosition, 1e-12) << c.a;
    }
    ZpAxisRendererVolumedBValues axis(-50, 0, 6, true);
    EXPECT_EQ(axis.GetLabel(axis.GetLabelCount() - 1).position, 1.0) << "the last value sits at the end";
    // SetRange replaces the labels.
    axis.SetRange(0, 2, 1, false);
    EXPECT_EQ(texts(axis), (std::vector<std::string>{"0", "1", "2"}));
}

TEST(ZpAxisRenderer, EmptyRangesAndStepsThatCannotAdvanceGiveNoLabels)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double a, b, step;
    };
    // Covers equal and reversed ends, a zero and a negative step, an infinite end, and NaN as an
    // end and as the step. A loop that merely adds the step until it reaches the end might never
    // finish on some of these.
    for (const Case& c : {Case{0, 0, 6}, Case{10, -10, 6}, Case{-50, 0, 0}, Case{-50, 0, -6}, Case{-50, inf, 6},
                          Case{std::nan(""), 0, 6}, Case{-50, 0, std::nan("")}})
    {
        ZpAxisRendererVolumedBValues axis(c.a, c.b, c.step, true);
        EXPECT_EQ(axis.GetLabelCount(), 0) << c.a << " " << c.b << " " << c.step;
    }
    // A step far finer than the range stops at a bounded number of labels.
    ZpAxisRendererVolumedBValues fine(0, 1e12, 1e-6, false);
    // The full range would need about 10^18 labels, so generation has to stop by count.
    EXPECT_GT(fine.GetLabelCount(), 0);
    EXPECT_LE(fine.GetLabelCount(), 1024);
    EXPECT_EQ(ZpAxisRendererFrequencyLog(2.0, 2.0).GetLabelCount(), 0);
    EXPECT_EQ(ZpAxisRendererFrequencyLog(4.0, 2.0).GetLabelCount(), 0);
    EXPECT_LE(ZpAxisRendererVolumedB(INT32_MAX).GetLabelCount(), 1025);
    // The top of this axis lies just below -120 dB, the first level after silence.
    EXPECT_EQ(ZpAxisRendererVolumedB(-121).GetLabelCount(), 1) << "silence only";
}

// Labels measure with the fonts of the default pack.
using ZpStaticAxisTest = ZpScrollControlsTest;

TEST_F(ZpStaticAxisTest, DrawsTicksAtThePositionsAndDropsCrowdedLabels)
{
    ZpControl* root = MakeWindow(100, 300);
    // Declared before the axis, so it is destroyed after the axis that was given its address.
    ZpAxisRendererVolumedB volume(0);
    ZpStaticAxis axis(root, ZpString("axis"), &volume);
    EXPECT_FALSE(axis.HasFlag(ZpControl::kTabStop));
    EXPECT_TRUE(axis.HasFlag(ZpControl::kPassive));
    EXPECT_EQ(axis.GetFont(), 3);
    ZpBitmap bitmap;
    clear(bitmap, 40, 201);
    std::unique_ptr<ZpDrawerToZpBitmap> drawerOwner = style->CreateDrawer(&bitmap, axis);
    ZpDrawer& drawer = *drawerOwner;
    // The edges are inclusive, so this covers the 40 by 201 bitmap exactly, and the vertical
    // positions 0 to 1 span 200 pixel steps.
    const ZpRect rect(0, 0, 39, 200);
    ZpAxisLabelOptions options;
    volume.DrawLabels(&axis, drawer, rect, ZpAxisRenderer::kVertical, options);
    // Kept labels keep the gap; silence (at 0) pushes -120 dB (at 0.001) out.
    EXPECT_FALSE(volume.GetLabel(0).rect.IsEmpty());
    EXPECT_TRUE(volume.GetLabel(1).rect.IsEmpty());
    // Labels run from the bottom upwards, so the previous kept label lies below the current one.
    // With its top at 100 and the current bottom at 97, rows 98 and 99 are free: 100 - 97 - 1 = 2.
    const ZpRect* previous = nullptr;
    int32_t kept = 0;
    for (int32_t i = 0; i < volume.GetLabelCount(); ++i)
    {
        const ZpRect& r = volume.GetLabel(i).rect;
        // An empty rectangle marks a dropped label, which takes no part in the spacing.
        if (r.IsEmpty())
            continue;
        ++kept;
        EXPECT_GE(r.top, rect.top);
        EXPECT_LE(r.bottom, rect.bottom);
        EXPECT_LE(r.right, rect.right - options.tickLength) << "beside the ticks";
        if (previous != nullptr)
        {
            EXPECT_GE(previous->top - r.bottom - 1, options.minimalGap);
        }
        previous = &r;
        // The tick of a kept label at its pixel, against the right edge.
        const int32_t y = ZpAxisRenderer::PositionToPixel(volume.GetLabel(i).position, rect, ZpAxisRenderer::kVertical);
        // Column 39 is the right edge, where the ticks end. On the cleared bitmap a colour sum
        // above 0 means that something was drawn.
        const ZpColor tick = bitmap.GetPixel(39, y);
        EXPECT_GT(tick.r + tick.g + tick.b, 0) << i;
        // Looks at the row above the tick, or at row 1 when the tick is in the top row and nothing
        // lies above it.
        const ZpColor beside = bitmap.GetPixel(39, y == 0 ? 1 : y - 1);
        EXPECT_EQ(beside.r + beside.g + beside.b, 0) << "one-pixel tick " << i;
    }
    // Without this the loop would also pass if nearly all labels had been dropped.
    EXPECT_GT(kept, 3);
    // The vertical axis runs upwards, so position 0 is the bottom row and 1 the top. Horizontally,
    // 0.5 of 0..39 is 19.5, which rounds to 20.
    EXPECT_EQ(ZpAxisRenderer::PositionToPixel(0.0, rect, ZpAxisRenderer::kVertical), 200);
    EXPECT_EQ(ZpAxisRenderer::PositionToPixel(1.0, rect, ZpAxisRenderer::kVertical), 0);
    EXPECT_EQ(ZpAxisRenderer::PositionToPixel(0.5, rect, ZpAxisRenderer::kHorizontal), 20);
    // Without dropping, every label gets a place.
    volume.SetDropLabels(false);
    volume.LayoutLabels(&axis, drawer, rect, ZpAxisRenderer::kVertical, options);
    for (int32_t i = 0; i < volume.GetLabelCount(); ++i)
        EXPECT_FALSE(volume.GetLabel(i).rect.IsEmpty()) << i;

    // New labels are laid out at the next drawing, the same rectangle notwithstanding (one wide
    // enough for a decibel text on one line).
    const ZpRect wide(0, 0, 79, 200);
    ZpAxisRendererVolumedBValues values(-30, 0, 10, true);
    values.DrawLabels(&axis, drawer, wide, ZpAxisRenderer::kVertical, options);
    // The rectangle, direction and options stay the same, so only the changed range can tell the
    // renderer that its layout is stale. -60 to 0 in steps of 6 makes 11 labels, with 0 dB last.
    values.SetRange(-60, 0, 6, true);
    values.DrawLabels(&axis, drawer, wide, ZpAxisRenderer::kVertical, options);
    ASSERT_EQ(values.GetLabelCount(), 11);
    EXPECT_FALSE(values.GetLabel(10).rect.IsEmpty());
    EXPECT_EQ(values.GetLabel(10).rect.top, 0) << "0 dB at the top";
}

TEST(ZpStaticAxis, WithoutRendererDrawsNothing)
{
    ZpControl root(nullptr, ZpString("root"));
    ZpStaticAxis axis(&root, ZpString("axis"), nullptr);
    ZpBitmap bitmap;
    clear(bitmap, 50, 50);
    ZpDrawerToZpBitmap drawer(&bitmap);
    axis.DrawContent(drawer);
    // ASSERT ends the test at the first painted pixel instead of reporting up to 2500 of them.
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 50; ++x)
            ASSERT_EQ(bitmap.GetPixel(x, y), ZpColor());
}
