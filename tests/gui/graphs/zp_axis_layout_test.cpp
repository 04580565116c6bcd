// Label thinning of the graph axes: the end labels are fixed, the others are kept from the high
// end down while they keep the gap.
#include "gui/graphs/zp_axis_layout.h"

#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "gui/styles/zp_style_golden.h"
#include "gui/window/values/zp_content_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class Labels : public ZpAxisRendererList
{
public:
    Labels(std::initializer_list<double> positions, bool minorTicks)
    {
        for (double p : positions)
            AddLabel(p, ZpString("00"));
        mMinorTicks = minorTicks ? 1 : 0;
    }
};

class ZpAxisLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        style.reset(ZpNewDefaultPackStyle());
        style->ReadDefinition();
        style->ReadElements();
        root = std::make_unique<ZpControl>(nullptr, ZpString("root"));
        root->SetStyle(style.get());
        root->SetFont(3);
        bitmap.Create(ZpSize{64, 64}, false);
        drawer = style->CreateDrawer(&bitmap, *root);
        const Labels probe({0.0}, false);
        const ZpSize size = probe.GetLabel(0).content->ComputeSize(root.get(), *drawer);
        w = size.width;
        h = size.height;
        ASSERT_GT(w, 2);
        ASSERT_GT(h, 2);
    }
    // The values of the labels kept.
    std::vector<double> Kept(const ZpAxisRenderer& r, const ZpRect& strip, int32_t orientation, double from = 0.0,
                             double to = 1.0)
    {
        ZpLayoutAxis(r, root.get(), *drawer, strip, orientation, kGap, from, to, layout);
        std::vector<double> out;
        for (const ZpAxisLayout::Placed& p : layout.labels)
            out.push_back(p.value);
        return out;
    }

    static constexpr int32_t kGap = 10;
    std::unique_ptr<ZpTexturedStyle> style;
    std::unique_ptr<ZpControl> root;
    ZpBitmap bitmap;
    std::unique_ptr<ZpDrawerToZpBitmap> drawer;
    ZpAxisLayout layout;
    int32_t w = 0, h = 0;
};

} // namespace

TEST_F(ZpAxisLayoutTest, ThinsFromTheHighEndAndKeepsBothEnds)
{
    using V = std::vector<double>;
    struct Case
    {
        const char* what;
        std::vector<double> positions;
        int32_t length;
        V kept;
    };
    // A middle label centred at length / 2 fits when it keeps the gap to both end labels.
    const int32_t fits = 3 * w + 2 * kGap + 2;
    const Case cases[] = {
        {"all three fit", {0.0, 0.5, 1.0}, fits, V{0.0, 0.5, 1.0}},
        {"the middle one is dropped", {0.0, 0.5, 1.0}, 3 * w, V{0.0, 1.0}},
        {"the ends stay even when they overlap", {0.0, 0.5, 1.0}, w, V{0.0, 1.0}},
        {"from the top down: 0.6 pushes 0.5 out", {0.0, 0.5, 0.6, 1.0}, 4 * w + 3 * kGap, V{0.0, 0.6, 1.0}},
        {"a single label at 0 is centred", {0.0}, 100, V{0.0}},
        {"a single label at 1 ends at the end", {1.0}, 100, V{1.0}},
    };
    for (const Case& c : cases)
    {
        Labels r({}, false);
        for (double p : c.positions)
            r.AddLabel(p, ZpString("00"));
        const ZpRect strip(10, 0, 10 + c.length, 20);
        EXPECT_EQ(Kept(r, strip, 1), c.kept) << c.what;
    }
    // Where the single labels went.
    Labels zero({0.0}, false);
    Kept(zero, ZpRect(10, 0, 110, 20), 1);
    ASSERT_EQ(layout.labels.size(), 1u);
    EXPECT_EQ(layout.labels[0].rect.left, 10 - w / 2);
    Labels one({1.0}, false);
    Kept(one, ZpRect(10, 0, 110, 20), 1);
    ASSERT_EQ(layout.labels.size(), 1u);
    EXPECT_EQ(layout.labels[0].rect.right, 110);
    EXPECT_EQ(layout.labels[0].rect.top, 0);
    EXPECT_EQ(layout.labels[0].rect.bottom, 20);
}

TEST_F(ZpAxisLayoutTest, VerticalAxesPutValueOneAtTheTop)
{
    Labels r({0.0, 0.5, 1.0}, false);
    const ZpRect strip(0, 40, 30, 40 + 3 * h + 2 * kGap + 2);
    EXPECT_EQ(Kept(r, strip, 2), (std::vector<double>{0.0, 0.5, 1.0}));
    EXPECT_EQ(layout.labels[2].rect.top, strip.top) << "the label of value 1 starts at the strip's top";
    EXPECT_EQ(layout.labels[0].rect.bottom, strip.bottom);
    EXPECT_EQ(layout.labels[0].rect.left, 0);
    EXPECT_EQ(layout.labels[0].rect.right, 30);
    EXPECT_DOUBLE_EQ(layout.labels[2].pixel, strip.top);
    EXPECT_DOUBLE_EQ(layout.labels[0].pixel, strip.bottom);
}

TEST_F(ZpAxisLayoutTest, ZoomKeepsEndsAtTheirZoomedPositionsAndDropsCollisions)
{
    // The first half of the axis over 200 pixels: 1 lies at 400, 0.5 at the end.
    Labels r({0.0, 0.25, 0.5, 0.51, 1.0}, true);
    const ZpRect strip(0, 0, 200, 20);
    EXPECT_EQ(Kept(r, strip, 1, 0.0, 0.5), (std::vector<double>{0.0, 0.25, 0.51, 1.0}));
    EXPECT_EQ(layout.labels.back().rect.right, 400) << "outside the strip";
    // 0.5 collides with 0.51 (placed first, from the high end); it lies at the view's end, so it
    // is no minor tick either.
    EXPECT_TRUE(layout.minorTicks.empty());
    // Unzoomed, a dropped label always becomes a minor tick, with its pixel.
    Kept(r, ZpRect(0, 0, 100, 20), 1);
    ASSERT_FALSE(layout.minorTicks.empty());
    for (const ZpAxisLayout::Tick& t : layout.minorTicks)
        EXPECT_DOUBLE_EQ(t.pixel, 100 * t.value);
}

TEST_F(ZpAxisLayoutTest, MinorTicksComeFromDroppedLabelsOrTheLabelsOwnTicks)
{
    Labels r({0.0, 0.5, 1.0}, true);
    ZpAxisRenderer::Label& middle = const_cast<ZpAxisRenderer::Label&>(r.GetLabel(1));
    middle.minorTicks = {0.6, 0.7};
    Kept(r, ZpRect(0, 0, 3 * w + 2 * kGap + 2, 20), 1);
    ASSERT_EQ(layout.minorTicks.size(), 2u) << "nothing dropped: the labels' own ticks";
    EXPECT_DOUBLE_EQ(layout.minorTicks[0].value, 0.6);
    Kept(r, ZpRect(0, 0, 3 * w, 20), 1);
    ASSERT_EQ(layout.minorTicks.size(), 1u) << "only the dropped label";
    EXPECT_DOUBLE_EQ(layout.minorTicks[0].value, 0.5);
    // Without the flag the caller's ticks are left alone.
    Labels plain({0.0, 0.5, 1.0}, false);
    Kept(plain, ZpRect(0, 0, 3 * w, 20), 1);
    EXPECT_FALSE(layout.minorTicksFlag);
    EXPECT_EQ(layout.minorTicks.size(), 1u);
    // The decibel values renderer has none; the meter and frequency renderers have them.
    EXPECT_FALSE(ZpAxisRendererVolumedBValues(-24, 24, 6, true).GetMinorTicks());
    EXPECT_TRUE(ZpAxisRendererVolumedB(0).GetMinorTicks());
    EXPECT_TRUE(ZpAxisRendererFrequencyLog(1.30103, 4.30103).GetMinorTicks());
}
