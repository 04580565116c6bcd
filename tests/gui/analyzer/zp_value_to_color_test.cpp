// The five-point colour map: its blend between points, the contrast colour of labels, and its
// editor (buttons bound to the points, the gradient over a dotted background, change notices).
#include "gui/graphs/zp_graph_editor_fixture.h"

#include "gui/analyzer/zp_value_to_color.h"
#include "gui/controls/zp_buttons.h"
#include "graphics/zp_bitmap.h"
#include "io/zp_xml_item.h"

#include <memory>

namespace {

// Five points as 0xAARRGGBB: clear black, half-clear black, then opaque blue, green and red. With
// the first two both black, the blend between them shows in alpha alone. Each call builds a fresh
// map, so a test can also compare against the unchanged points.
ZpValueToColor<5> TestMap()
{
    ZpValueToColor<5> map;
    const uint32_t argb[5] = {0x00000000u, 0x80000000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    map.SetPoints(argb);
    return map;
}

// Answers the colour dialog at once with opaque yellow; true reports that a colour was chosen.
// ZpColor takes blue, green, red, alpha in that order.
bool SelectYellow(ZpControl*, const ZpString&, ZpColor& color)
{
    color = ZpColor(0, 255, 255, 255);
    return true;
}

} // namespace

// Point i sits at x = i / 5, so the last is reached at 0.8 and holds up to 1.0; x below 0 gives
// the first point and NaN gives zeros. A full channel comes out as 254, since 255 x 255 >> 8 =
// 254. At x = 0.5, 5x = 2.5 lies between blue and green: d = 127 gives green 126 and blue 127.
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
    // Alpha 10 does not sway the choice; only the colour channels count.
    EXPECT_EQ(ZpContrastColor(ZpColor(129, 129, 129, 10)).r, 0);
    // The luminance of grey 128 falls just short of the threshold, so 129 is the first grey to get
    // a black label.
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
    // The dialog hook is set by a free function, not on the editor, so it is cleared once the
    // click is handled; otherwise yellow would carry over into later tests.
    ZpSetColorSelectDialog(nullptr);
    // Point 2 started as blue with green and red at 0, so 255 in both shows that the editor wrote
    // through its pointer into the caller's map.
    EXPECT_EQ(map.points[2].g, 255);
    EXPECT_EQ(map.points[2].r, 255);
    EXPECT_GE(counter.Count(), 1);
}

// A colour-map preset holds the five points as "Color0" .. "Color4"; loading takes only the points
// it carries (and readable ones), and an editor without a map applies nothing.
TEST_F(ZpGraphEditorTest, ColourMapPresetsHoldTheFivePointsAndLoadThoseGiven)
{
    ZpControl* root = MakeWindow(300, 100);
    ZpValueToColor<5> map = TestMap();
    auto& colors = *new ZpValueToColor<5>::Editor(root, ZpString("Colors"), &map);
    ZpXmlItem preset(ZpString("preset"));
    colors.StorePresetValues(preset);
    // Presets spell a colour as RRGGBBAA, unlike the 0xAARRGGBB of SetPoints: 0xFF0000FF is stored
    // as 0000FFFF and 0x80000000 as 00000080.
    EXPECT_EQ(preset.GetAttribute(ZpString("Color2"), ZpString()).ToUTF8String(), "0000FFFF");
    EXPECT_EQ(preset.GetAttribute(ZpString("Color1"), ZpString()).ToUTF8String(), "00000080");
    EXPECT_FALSE(preset.HasAttribute(ZpString("name")));

    ZpXmlItem partial(ZpString("preset"));
    partial.SetAttribute(ZpString("Color0"), ZpString("FF000080"));
    partial.SetAttribute(ZpString("Color3"), ZpString("no colour"));
    // One unreadable colour does not fail the load; the readable Color0 is still applied.
    ASSERT_TRUE(colors.LoadPresetValues(partial));
    EXPECT_EQ(map.points[0], ZpColor(0, 0, 255, 128));
    EXPECT_EQ(map.points[3], TestMap().points[3]) << "an unreadable colour keeps the point";
    EXPECT_EQ(map.points[4], TestMap().points[4]);

    // The picture is handed over to the caller, which must delete it.
    std::unique_ptr<ZpBitmap> picture(colors.MakePresetPicture(partial, colors));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 200);
    EXPECT_EQ(picture->GetHeight(), 24);

    auto* without = new ZpValueToColor<5>::Editor(root, ZpString("None"), nullptr);
    EXPECT_FALSE(without->LoadPresetValues(partial));
    Show();
}
