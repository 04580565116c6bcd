// The textured style with the default pack: element reading, geometry, and every control part in
// every visual state drawn into golden PNGs under tests/golden/styles (ZP_UPDATE_GOLDEN=1 rewrites
// them).
#include "core/zp_exception.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "gui/styles/zp_drawer_using_style.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/values/zp_value_enum.h"
#include "gui/window/layouts/zp_layout_side.h"
#include "gui/window/zp_control.h"
#include "io/zp_resource_library.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"
#include "zp_style_golden.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Gives each test its own style, loaded at scale 1 with its elements read. Tests may change the
// resources or call Load again for another scale, since nothing is shared between them.
class ZpTexturedStyleTest : public ::testing::Test
{
protected:
    void SetUp() override { Load(1.0); }

    // Keeps the order the style needs: resources, then the scale, then the definition, then the
    // elements. A change to the resources or the scale made later has no effect on the derived
    // values until they are read again.
    void Load(double resize)
    {
        mBytes = ZpReadFileBytes(ZpTestEnv("ZP_BINARY_DIR", ".") + "/zpstyle.zprf");
        ASSERT_GT(mBytes.size(), 12u);
        ZpMemoryStream stream;
        stream.AttachBuffer(mBytes.data(), int32_t(mBytes.size()));
        mStyle.LoadResources(stream);
        ZpXmlItem configuration(ZpString("StyleConfiguration"));
        configuration.SetAttributeDouble(ZpString("ResizeX"), resize);
        configuration.SetAttributeDouble(ZpString("ResizeY"), resize);
        // Names the base version on purpose: the textured one also selects a pack by name from the
        // style folder, while here the pack just loaded has to stay.
        mStyle.ZpBaseStyle::ApplyConfiguration(configuration);
        mStyle.ReadDefinition();
        mStyle.ReadElements();
    }

    std::vector<uint8_t> mBytes;
    ZpTexturedStyle mStyle;
};

// One row per control part, one column per visual state.
constexpr int32_t kStates[] = {1, 1 | 4, 1 | 2, 1 | 4 | 8, 0};
// Must equal the number of entries in kStates, which the sheet indexes by column. The last entry,
// 0, lacks the enabled bit and gives the disabled look.
constexpr int32_t kColumns = 5;

// Draws all parts into one bitmap for comparison with a golden. At scale 1 a cell is 132 by 60
// with 8 pixels of padding, which leaves 116 by 44 for the part, and the sheet is 660 by 1080. At
// 1.5 the cell is 198 by 90 and the sheet 990 by 1620.
ZpBitmap drawSheet(ZpTexturedStyle& style)
{
    const int32_t cellW = style.ScaleX(132), cellH = style.ScaleY(60), pad = style.ScaleX(8);
    // Must match the cases of the switch below, 0 to 17; a row without a case would stay blank.
    constexpr int32_t kRows = 18;
    ZpBitmap sheet(ZpSize{kColumns * cellW, kRows * cellH}, false);
    sheet.Fill(style.GetMainColor(0));
    ZpDrawerToZpBitmap base(&sheet);
    using T = ZpControlType;
    for (int32_t row = 0; row < kRows; ++row)
        for (int32_t column = 0; column < kColumns; ++column)
        {
            const int32_t s = kStates[column];
            const int32_t x0 = column * cellW + pad, y0 = row * cellH + pad;
            const int32_t w = cellW - 2 * pad, h = cellH - 2 * pad;
            // Rectangles include their right and bottom edges, hence the - 1: the first cell
            // covers x 8 to 123. The clip stops a part that draws too far from reaching its
            // neighbour, so a difference stays in the cell it belongs to.
            base.SetClipRect(ZpRect(x0, y0, x0 + w - 1, y0 + h - 1));
            // Moves the origin to the cell, so the cases below draw from 0,0.
            ZpDrawer cell(&base, x0, y0, w, h);
            // Takes the default size of the type but caps it at the cell, because a default wider
            // than 116 pixels would be cut by the clip and lose its right edge.
            auto sized = [&](int32_t type, int32_t& cw, int32_t& ch) {
                style.GetTypeDefaultSize(type, cw, ch);
                cw = std::min(cw, w);
                ch = std::min(ch, h);
            };
            int32_t cw = 0, ch = 0;
            switch (row)
            {
            case 0: style.DrawTypeFrame(cell, int32_t(T::kWindow), 2, w, h, s); break;
            case 1: style.DrawTypeFrame(cell, int32_t(T::kPanel), 1, w, h, s); break;
            case 2: style.DrawTypeFrame(cell, int32_t(T::kControl), 0, w, h, s); break;
            case 3:
                sized(int32_t(T::kEdit), cw, ch);
                style.DrawTypeFrame(cell, int32_t(T::kEdit), 0, w, ch, s);
                break;
            case 4:
                sized(int32_t(T::kButton), cw, ch);
                style.DrawTypeFrame(cell, int32_t(T::kButton), 0, cw, ch, s);
                break;
            case 5:
                sized(int32_t(T::kCaptionbutton), cw, ch);
                style.DrawTypeFrame(cell, int32_t(T::kCaptionbutton), 0, cw, ch, s);
                break;
            case 6:
            case 7:
            case 8:
            {
                // Rows 6, 7 and 8 differ only in the check value, 1, 0 and 2. The rectangle takes
                // the full width but only the height of the icon.
                const int32_t k = style.GetMetric(int32_t(ZpStyleMetric::kCheckboxiconsize));
                style.DrawCheckBox(cell, ZpRect(0, 0, w - 1, k - 1), row == 6 ? 1 : row == 7 ? 0 : 2, false, s);
                break;
            }
            case 9:
                sized(int32_t(T::kTracker), cw, ch);
                style.DrawTracker(cell, style.tracker, ZpRect(0, 0, w - 1, ch - 1), 0.0, 0.6, false, s);
                break;
            case 10:
                sized(int32_t(T::kProgressbar), cw, ch);
                style.DrawTracker(cell, style.progressBar, ZpRect(0, 0, w - 1, ch - 1), 0.0, 0.4, false, s);
                break;
            case 11:
                sized(int32_t(T::kRotator), cw, ch);
                style.DrawRotator(cell, cw, ch, 0.3, s);
                break;
            case 12:
                sized(int32_t(T::kHscrollbar), cw, ch);
                style.DrawScrollBar(cell, false, ZpRect(0, 0, w - 1, ch - 1), w / 4, w / 2, s);
                break;
            case 13:
                sized(int32_t(T::kVscrollbar), cw, ch);
                style.DrawScrollBar(cell, true, ZpRect(0, 0, cw - 1, h - 1), h / 4, h * 3 / 4, s);
                break;
            case 14:
                sized(int32_t(T::kTabset), cw, ch);
                style.DrawTypeFrame(cell, int32_t(T::kTabset), 0, w, ch, s);
                // With w = 116 the tabs cover 0 to 56 and 58 to 115, so one pixel of the frame
                // shows between them.
                style.DrawTabItem(cell, false, ZpRect(0, 0, w / 2 - 2, ch - 1), true, s);
                style.DrawTabItem(cell, false, ZpRect(w / 2, 0, w - 1, ch - 1), false, s);
                break;
            case 15:
            {
                const int32_t item = style.GetMetric(int32_t(ZpStyleMetric::kDefaultlistboxitemheight));
                style.DrawTypeFrame(cell, int32_t(T::kListbox), 0, w, h, s);
                // The items lie directly below each other inside the 1 pixel frame, rows 1 to item
                // and item + 1 to 2 * item. The state bits of the column also switch the flag
                // argument: on for the first item in column 2, for the second in columns 1 and 3,
                // counted from 0.
                style.DrawItemBackground(cell, false, ZpRect(1, 1, w - 2, item), 4 | 8, (s & 2) != 0, s);
                style.DrawItemBackground(cell, false, ZpRect(1, item + 1, w - 2, 2 * item), 4, (s & 4) != 0, s);
                break;
            }
            case 16:
            {
                style.DrawTypeFrame(cell, int32_t(T::kMenu), 0, w, h, s);
                const int32_t item = style.GetMetric(int32_t(ZpStyleMetric::kDefaultlistboxitemheight));
                style.DrawItemBackground(cell, true, ZpRect(2, 2, w - 3, item + 1), 4 | 8, true, s);
                break;
            }
            case 17:
            {
                // At scale 1 this is 11: the first expander covers x 0 to 10, the second 15 to 25,
                // and the splitter below them y 15 to 18.
                const int32_t e = style.ScaleY(11);
                style.DrawTreeExpander(cell, ZpRect(0, 0, e - 1, e - 1), true, s);
                style.DrawTreeExpander(cell, ZpRect(e + 4, 0, 2 * e + 3, e - 1), false, s);
                // Bit 8 is set in a single column, so only there is this flag true.
                style.DrawSplitter(cell, ZpRect(0, e + 4, w - 1, e + 4 + style.ScaleY(4) - 1), 1, (s & 8) != 0, s);
                break;
            }
            default: break;
            }
        }
    return sheet;
}

} // namespace

TEST_F(ZpTexturedStyleTest, ElementsOfTheDefaultPack)
{
    int32_t w = 0, h = 0;
    mStyle.GetTypeDefaultSize(int32_t(ZpControlType::kButton), w, h);
    EXPECT_EQ(h, 22);
    // The same caption size gives a band on a panel and none on a button: the control type decides
    // as well as the caption type.
    EXPECT_EQ(mStyle.GetCaptionHeight(int32_t(ZpControlType::kPanel), 2, true), 24);
    EXPECT_EQ(mStyle.GetCaptionHeight(int32_t(ZpControlType::kButton), 2, true), 0);
    int32_t fx = 0, fy = 0;
    // The window keeps the look's 12 px margin, a panel a 1 px frame.
    mStyle.GetFrameSizes(int32_t(ZpControlType::kWindow), fx, fy);
    EXPECT_EQ(fx, 12);
    EXPECT_EQ(fy, 12);
    mStyle.GetFrameSizes(int32_t(ZpControlType::kPanel), fx, fy);
    EXPECT_EQ(fx, 1);
    // No "radiobutton" element: radio buttons use the check box's images.
    EXPECT_EQ(mStyle.radioButton.on.states[0].layers.size(), mStyle.checkBox.on.states[0].layers.size());
    // State choice: focused and highlighted with only "focused" present draws "focused".
    ZpTexturedStyle::ElementImages images;
    // Built by hand instead of read from the pack, so that exactly two images are present and the
    // fallback is forced.
    images.states[ZpTexturedStyle::kNormal].present = true;
    images.states[ZpTexturedStyle::kFocused].present = true;
    images.alpha[ZpTexturedStyle::kFocusedHighlighted] = 77;
    int32_t opacity = 0;
    EXPECT_EQ(&images.Choose(1 | 2 | 4, opacity), &images.states[ZpTexturedStyle::kFocused]);
    // The opacity belongs to the state that was asked for, not to the image that stands in for it.
    EXPECT_EQ(opacity, 77);
    // No disabled image is present, so state 0 falls back to the normal one.
    EXPECT_EQ(&images.Choose(0, opacity), &images.states[ZpTexturedStyle::kNormal]);
}

TEST_F(ZpTexturedStyleTest, RotatorAndTrackerGeometryNeverDivideByZero)
{
    // The centre is (20, 20) and y grows downwards, so y = 0 lies above it, in the middle of the
    // range.
    EXPECT_DOUBLE_EQ(mStyle.GetRotatorValue(20, 0, 20, 20), 0.5);  // straight above
    EXPECT_DOUBLE_EQ(mStyle.GetRotatorValue(20, 40, 20, 20), 0.0); // straight below, clamped
    double dx = 0, dy = 0;
    mStyle.GetRotatorDirection(0.5, dx, dy);
    // The direction is the inverse of the value above: 0.5 points straight up, which is -1 in y.
    // The tolerance allows for rounding in the trigonometry.
    EXPECT_NEAR(dx, 0.0, 1e-12);
    EXPECT_NEAR(dy, -1.0, 1e-12);
    // A base angle of pi or more in the pack is held below pi: values stay finite.
    mStyle.GetResources().FindSubItem(ZpString("rotator"))->SetAttribute(ZpString("baseangle"), ZpString("4"));
    // The changed attribute only reaches mStyle.rotator when the elements are read again.
    mStyle.ReadElements();
    // The limit is just above pi, 3.14159, so the 4 from the resources cannot have been kept.
    EXPECT_LT(mStyle.rotator.baseAngle, 3.1416);
    // A point straight to the left of the centre, an ordinary position that must still give a
    // value from 0 to 1.
    const double v = mStyle.GetRotatorValue(0, 20, 20, 20);
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_GE(v, 0.0);
    EXPECT_LE(v, 1.0);
    // A tracker narrower than its borders.
    mStyle.tracker.borderSize = 10;
    // A width of 20 minus two borders of 10 leaves 0 pixels to divide by, and a width of 5 leaves
    // -15; both must answer 0.
    EXPECT_EQ(mStyle.GetTrackerValue(20, 15, false), 0.0);
    EXPECT_EQ(mStyle.GetTrackerValue(5, 15, false), 0.0);
    EXPECT_DOUBLE_EQ(mStyle.GetTrackerValue(120, 10, false), 0.0);
    // 120 wide leaves 100 between the borders, so position 60 gives (60 - 10) / 100 = 0.5, and
    // position 10 above is the start of the range.
    EXPECT_DOUBLE_EQ(mStyle.GetTrackerValue(120, 60, false), 0.5);
}

TEST_F(ZpTexturedStyleTest, EveryPartInEveryStateAtScale100)
{
    ZpBitmap sheet = drawSheet(mStyle);
    ZpExpectGolden(sheet, "default_parts_100");
}

TEST_F(ZpTexturedStyleTest, EveryPartInEveryStateAtScale150)
{
    // Replaces what SetUp loaded at scale 1, so the sheet has to be drawn after it.
    Load(1.5);
    ZpBitmap sheet = drawSheet(mStyle);
    ZpExpectGolden(sheet, "default_parts_150");
}

// Against tests/data/styles/recolor.txt, computed with Python's colorsys.
TEST_F(ZpTexturedStyleTest, RecolouringFollowsAnIndependentHsvComputation)
{
    std::ifstream table(ZpTestEnv("ZP_TEST_DATA", "tests/data") + "/styles/recolor.txt");
    std::string colour, main, expected;
    std::string current;
    int amount = 0, saturation = 0, checked = 0;
    // Reads five fields separated by white space for each row. A missing file or a malformed
    // number ends the loop, which the count at the end then reveals.
    while (table >> colour >> main >> amount >> saturation >> expected)
    {
        // Reads the definition again only when the main colour changes. Rows may come in any
        // order, but those grouped by main colour save the work.
        if (main != current)
        {
            current = main;
            mStyle.GetResources().SetAttribute(ZpString("maincolor2"), ZpString::FromUTF8(main));
            mStyle.ReadDefinition();
        }
        ZpTexturedStyle::SliceAttributes slice;
        // Index 2 matches "maincolor2" set above. The slice is new for each row, so no amount from
        // an earlier row is left in it.
        slice.changeColorToMain[2] = uint8_t(amount);
        slice.colorizeWithSaturation = int8_t(saturation);
        ZpColor c = ZpStyleValues::ParseColor(ZpString::FromUTF8(colour), ZpColor());
        // Changes c in place, so the parsed colour is used up here and compared afterwards.
        mStyle.RecolorToMain(c, slice);
        const ZpColor e = ZpStyleValues::ParseColor(ZpString::FromUTF8(expected), ZpColor());
        SCOPED_TRACE(colour + " " + main + " " + std::to_string(amount) + " " + std::to_string(saturation));
        // Three steps per channel leave room for different rounding on the way through HSV. Alpha
        // takes no part in the recolouring and must match exactly.
        EXPECT_NEAR(c.r, e.r, 3);
        EXPECT_NEAR(c.g, e.g, 3);
        EXPECT_NEAR(c.b, e.b, 3);
        EXPECT_EQ(c.a, e.a);
        ++checked;
    }
    // Guards against passing with an absent or shortened table, when the loop would have compared
    // little or nothing.
    EXPECT_EQ(checked, 400);
}

TEST_F(ZpTexturedStyleTest, StandardCaptionButtonsAndTheirPanel)
{
    using B = ZpTexturedStyle::CaptionButton;
    ZpControl window(nullptr, ZpString("window"));
    window.SetControlType(int32_t(ZpControlType::kWindow));
    window.SetCaption(ZpString("Title"), 2);
    // The same mask, 15, is given to the window and to the panel below; what differs is the
    // result, because type and flags filter the requested buttons.
    window.SetCaptionButtons(15);
    window.SetSize(200, 120);
    window.SetFlag(ZpControl::kStretchX, true);
    window.SetFlag(ZpControl::kStretchY, true);
    B buttons[5];
    // Fills the array from the front, starting with Close, and returns how many entries are valid;
    // the rest of the array must not be read.
    ASSERT_EQ(mStyle.GetStandardCaptionButtons(window, buttons), 4);
    EXPECT_EQ(buttons[0], B::kClose);
    EXPECT_EQ(buttons[1], B::kMaximize);
    EXPECT_EQ(buttons[2], B::kMinimize);
    EXPECT_EQ(buttons[3], B::kHelp);
    window.SetFlag(ZpControl::kCollapsable, true);
    window.SetFlag(ZpControl::kStretchY, false);
    // Still four: Maximize has dropped out, since vertical stretching is off, and Collapse has
    // come in.
    ASSERT_EQ(mStyle.GetStandardCaptionButtons(window, buttons), 4);
    EXPECT_EQ(buttons[1], B::kMinimize); // no Maximize without stretching both ways
    EXPECT_EQ(buttons[2], B::kCollapse);
    EXPECT_EQ(buttons[3], B::kHelp);
    auto* panel = new ZpControl(&window, ZpString("panel"));
    panel->SetControlType(int32_t(ZpControlType::kPanel));
    panel->SetCaptionButtons(15);
    // Of the four requested buttons the panel keeps only Help.
    ASSERT_EQ(mStyle.GetStandardCaptionButtons(*panel, buttons), 1);
    EXPECT_EQ(buttons[0], B::kHelp);
    panel->SetFlag(ZpControl::kUseParentHelp, true);
    // Leaving help to the parent removes the last button, so the count is 0 and the array says
    // nothing.
    EXPECT_EQ(mStyle.GetStandardCaptionButtons(*panel, buttons), 0);
    // The default pack's normal caption: 24 high, content borders 8 at the sides.
    const ZpRect r = mStyle.GetCaptionPanelRect(window);
    // The window is 200 wide, so a border of 8 on both sides gives 8 to 200 - 8 - 1 = 191, and a
    // band of 24 ends at row 23.
    EXPECT_EQ(r.left, 8);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 191);
    EXPECT_EQ(r.bottom, 23);
    window.SetCaptionType(0);
    // Without a caption there is no panel, which callers recognise by a negative right edge.
    EXPECT_LT(mStyle.GetCaptionPanelRect(window).right, 0);
}

// The caption band of a captioned control is not part of its client area: the first child its
// layouts place lies below the band, at every caption size and scale, and the control is made tall
// enough for band and child. Band heights: tools/styles/default_style.json (small 18, normal 24,
// large 28), with the default pack's top border 0.
TEST_F(ZpTexturedStyleTest, CaptionedPanelPlacesItsFirstChildBelowTheCaptionBand)
{
    // The band is the expected y of the first child after scaling: 24 * 1.5 = 36, and 18 * 0.75 =
    // 13.5, cut to 13.
    struct Case
    {
        int32_t captionType;
        double resize;
        int32_t band;
    };
    // Without a caption the first child starts below the panel's 1 px frame.
    const Case cases[] = {{0, 1.0, 1}, {1, 1.0, 18}, {2, 1.0, 24}, {3, 1.0, 28}, {2, 1.5, 36}, {1, 0.75, 13}};
    for (const Case& c : cases)
    {
        // The controls are created anew for each case after this call, so none of them has been
        // laid out with the sizes of the previous scale.
        Load(c.resize);
        ZpControl root(nullptr, ZpString("root"));
        root.SetStyle(&mStyle);
        root.SetControlType(int32_t(ZpControlType::kWindow));
        root.SetFlag(ZpControl::kAutoSaveState, false);
        auto* panel = new ZpControl(&root, ZpString("panel"));
        panel->SetControlType(int32_t(ZpControlType::kPanel));
        panel->SetCaption(ZpString("Side-chain"), c.captionType);
        panel->SetLayoutRatio(100, 0);
        (new ZpLayoutTop(&root))->AddControl(panel);
        auto* first = new ZpControl(panel, ZpString("first"));
        // The 20 pixels of height here are what the last check adds to the band.
        first->SetMinimalClientSize(40, 20);
        first->SetLayoutRatio(0, 0);
        (new ZpLayoutTop(panel))->AddControl(first);
        root.SetSize(200, 150);
        // Positions are worked out here, so the size of the root has to be set before and the
        // children read after.
        root.RelayoutWindow();
        const std::string what = "caption type " + std::to_string(c.captionType) + " at " + std::to_string(c.resize);
        EXPECT_EQ(first->GetPosY(), c.band) << what;
        // The child must end inside the panel, which would fail if the panel were sized for its
        // content alone and the band then pushed the child down.
        EXPECT_LE(first->GetPosY() + first->GetHeight(), panel->GetHeight()) << what;
        // With the normal caption at scale 1 the panel has to be at least 24 + 20 = 44 high.
        EXPECT_GE(panel->GetHeight(), c.band + 20) << what;
    }
}

TEST_F(ZpTexturedStyleTest, DrawerAnswersFromTheStyleForTheControlState)
{
    ZpControl button(nullptr, ZpString("button"));
    button.SetControlType(int32_t(ZpControlType::kButton));
    ZpBitmap target(ZpSize{8, 8}, false);
    ZpDrawerUsingStyle drawer(&target, &button, mStyle);
    // The visual state is held by the drawer, so the same query gives another answer after it
    // changes: 1 is enabled, 0 disabled.
    drawer.SetVisualState(1);
    ZpColor text;
    drawer.GetStdColor(text, int32_t(ZpStdColor::kText));
    EXPECT_EQ(text, ZpColor::FromARGB(0xFFE6E8EB));
    EXPECT_EQ(drawer.GetContentAlpha(), 255);
    drawer.SetVisualState(0);
    drawer.GetStdColor(text, int32_t(ZpStdColor::kText));
    EXPECT_EQ(text.a, 127); // disabled: half the alpha
    // Half of 255 is 127.5; the text colour above comes out as 127 and this as 128, so the two
    // must not be expected to match.
    EXPECT_EQ(drawer.GetContentAlpha(), 128);
    // Compares addresses: the drawer hands out the style's own font, and index -1 falls back to
    // font 0.
    EXPECT_EQ(drawer.GetStdFont(-1), &mStyle.GetStdFont(0));
    EXPECT_EQ(drawer.GetTextShadowAlpha(), 100);
    // An offset view over it forwards the queries.
    ZpDrawer view(&drawer, 2, 2, 4, 4);
    // The disabled state was set on the outer drawer, so 128 shows that the view asks it instead
    // of answering with a default.
    EXPECT_EQ(view.GetContentAlpha(), 128);
    EXPECT_EQ(view.ScaleX(10), 10);
}

// The standard icons (rows of 12) and the message-box bitmaps of the default pack.
static ZpBitmap drawIcons(ZpTexturedStyle& style)
{
    // At scale 1 the sheet is 12 * 24 + 8 = 296 by 5 * 24 + 40 + 8 = 168. Five rows hold at most
    // 60 icons; more would run into the bitmaps drawn below them.
    const int32_t step = style.ScaleX(24), big = style.ScaleX(40);
    ZpBitmap sheet(ZpSize{12 * step + 8, 5 * step + big + 8}, false);
    sheet.Fill(style.GetMainColor(1));
    ZpDrawerToZpBitmap drawer(&sheet);
    for (int32_t i = 0; i < ZpBaseStyle::kIconCount; ++i)
    {
        ZpBitmap& icon = style.GetStdIcon(i);
        // Icon 13 lands in the second column of the second row, at 4 + 24 = 28 both ways. The
        // margin of 4 is not scaled.
        const int32_t x = 4 + (i % 12) * step, y = 4 + (i / 12) * step;
        drawer.BitBlt(ZpRect(x, y, x + icon.GetWidth() - 1, y + icon.GetHeight() - 1), icon, 0, 0, 255, ZpColorOp(1));
    }
    for (int32_t i = 0; i < ZpBaseStyle::kBitmapCount; ++i)
    {
        ZpBitmap& bitmap = style.GetStdBitmap(i);
        // The bitmaps form a single row below the icon rows, starting at y = 124 at scale 1.
        const int32_t x = 4 + i * big, y = 4 + 5 * step;
        drawer.BitBlt(ZpRect(x, y, x + bitmap.GetWidth() - 1, y + bitmap.GetHeight() - 1), bitmap, 0, 0, 255,
                      ZpColorOp(1));
    }
    return sheet;
}

TEST_F(ZpTexturedStyleTest, IconsAndBitmapsAtScale100And150)
{
    EXPECT_EQ(mStyle.GetStdIcon(int32_t(ZpStdIcon::kClose)).GetWidth(), 16);
    ZpBitmap normal = drawIcons(mStyle);
    ZpExpectGolden(normal, "default_icons_100");
    Load(1.5);
    // 16 * 1.5 = 24: the images are made for the new scale when Load runs again, and the sheet
    // grows with them.
    EXPECT_EQ(mStyle.GetStdIcon(int32_t(ZpStdIcon::kClose)).GetWidth(), 24);
    ZpBitmap large = drawIcons(mStyle);
    ZpExpectGolden(large, "default_icons_150");
}
