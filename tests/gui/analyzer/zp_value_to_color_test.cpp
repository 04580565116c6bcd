// The five-point colour map: its blend between points, the contrast colour of labels, and its
// editor (buttons bound to the points, the gradient over a dotted background, change notices).
#include "gui/graphs/zp_graph_editor_fixture.h"

#include "gui/analyzer/zp_value_to_color.h"
#include "gui/controls/zp_buttons.h"

namespace {

ZpValueToColor<5> TestMap()
{
    ZpValueToColor<5> map;
    const uint32_t argb[5] = {0x00000000u, 0x80000000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    map.SetPoints(argb);
    return map;
}

bool SelectYellow(ZpControl*, const ZpString&, ZpColor& color)
{
    color = ZpColor(0, 255, 255, 255);
    return true;
}

} // namespace

TEST(ZpValueToColorTest, PointsSitAtFifthsAndBlendByteWise)
{
    const ZpValueToColor<5> map = TestMap();
    struct Case
    {
        double x;
        uint8_t b, g, r, a;
    };
    // d = trunc((5x - b) x 255); channel = (high x d + low x (255 - d)) >> 8.
    const Case cases[] = {
        {-1.0, 0, 0, 0, 0},          {0.0, 0, 0, 0, 0},
        {0.1, 0, 0, 0, (128 * 127) >> 8}, {0.4, 254, 0, 0, 254},
        {0.5, (255 * 128) >> 8, (255 * 127) >> 8, 0, 254}, {0.8, 0, 0, 254, 254},
        {1.0, 0, 0, 254, 254},       {NAN, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        const ZpColor got = map.GetColor(c.x);
        EXPECT_EQ(got.b, c.b) << c.x;
        EXPECT_EQ(got.g, c.g) << c.x;
        EXPECT_EQ(got.r, c.r) << c.x;
        EXPECT_EQ(got.a, c.a) << c.x;
    }
    // Labels: black over light colours (luminance from 128), white over dark ones.
    EXPECT_EQ(ZpContrastColor(ZpColor(0, 255, 0, 255)).r, 0);   // green, luminance 149
    EXPECT_EQ(ZpContrastColor(ZpColor(255, 0, 0, 255)).r, 255); // blue, 29
    EXPECT_EQ(ZpContrastColor(ZpColor(129, 129, 129, 10)).r, 0);
    EXPECT_EQ(ZpContrastColor(ZpColor(128, 128, 128, 255)).r, 255) << "luminance 127.998";
    EXPECT_EQ(ZpContrastColor(ZpColor(127, 127, 127, 255)).r, 255);
}

TEST_F(ZpGraphEditorTest, ColourMapEditorShowsTheGradientAndNotifiesChangedPoints)
{
    ZpValueToColor<5> map = TestMap();
    ZpControl* root = MakeWindow(320, 110);
    root->SetControlType(int32_t(ZpControlType::kPanel));
    auto* editorControl = new ZpValueToColor<5>::Editor(root, ZpString("Colors"), &map);
    editorControl->SetPosition(10, 8);
    editorControl->SetSize(300, 64);
    int32_t minimumWidth = 0, minimumHeight = 0;
    editorControl->GetMinimalSize(minimumWidth, minimumHeight);
    EXPECT_GE(minimumWidth, 96);
    EXPECT_GE(minimumHeight, 24);
    ZpNotifyCounter counter;
    editorControl->GetNotifyEvent().Connect(&counter, &ZpNotifyCounter::OnNotify);
    Show();
    ZpBitmap buffer;
    Capture(buffer);
    ZpExpectGoldenIn(buffer, "analyzer", "analyzer_color_map");
    ASSERT_EQ(editorControl->GetChildCount(), 5);
    auto* third = dynamic_cast<ZpColorSelectButton*>(editorControl->GetChild(2));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetName().ToUTF8String(), "2");
    ZpSetColorSelectDialog(&SelectYellow);
    third->Click(third->GetOriginX() + 2, third->GetOriginY() + 2);
    Pump();
    ZpSetColorSelectDialog(nullptr);
    EXPECT_EQ(map.points[2].g, 255);
    EXPECT_EQ(map.points[2].r, 255);
    EXPECT_GE(counter.Count(), 1);
}
