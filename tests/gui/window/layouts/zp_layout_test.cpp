/*
 * Checks the layout arithmetic and the links between controls and layouts against rectangles
 * worked out by hand. Rectangles include both end pixels, so 0 to 99 is 100 pixels wide, and the
 * expected corners depend on that. Arrange positions a layout's controls and returns the part of
 * the area left over, while MeasureMinimal updates a ZpLayoutMeasure that the caller fills in
 * first. Tests that need controls build their own ZpLayoutTree, so no tree is shared between them.
 */
#include "gui/window/layouts/zp_layout.h"

#include <gtest/gtest.h>

#include "core/zp_exception.h"
#include "io/zp_xml_item.h"
#include "zp_layout_fixture.h"

namespace {

// Centring halves the free space and rounds down: in 10 to 20, 11 pixels, a width of 4 leaves 7,
// so the box starts at 10 + 3 = 13 and ends at 16. A left or top alignment keeps the full extent
// instead of shrinking to the content, which is why alignment 5 returns the whole rectangle.
TEST(ZpLayout, AlignRectCentresSmallContentInsideTheRectangle)
{
    // (alignment, rectangle, size) -> box; 0 centre, 5 left-top, 10 right-bottom.
    struct Case
    {
        uint8_t alignment;
        ZpRect rect;
        ZpSize size;
        ZpRect box;
    } cases[] = {
        {0, ZpRect(0, 0, 99, 49), {10, 10}, ZpRect(45, 20, 54, 29)},
        {0, ZpRect(10, 10, 20, 20), {4, 3}, ZpRect(13, 14, 16, 16)},
        {0, ZpRect(0, 0, 9, 9), {10, 10}, ZpRect(0, 0, 9, 9)},
        {5, ZpRect(0, 0, 99, 49), {10, 10}, ZpRect(0, 0, 99, 49)},
        {10, ZpRect(0, 0, 99, 49), {10, 10}, ZpRect(90, 40, 99, 49)},
        {2, ZpRect(0, 0, 99, 49), {10, 10}, ZpRect(90, 20, 99, 29)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZpAlignRect(c.alignment, c.rect, c.size), c.box) << int(c.alignment) << " " << c.rect;
    // A content box never exceeds its rectangle and a small centred one is not empty.
    EXPECT_EQ(ZpAlignContentBox(0, ZpRect(0, 0, 99, 49), 20, 300), ZpRect(40, 0, 59, 49));
    EXPECT_FALSE(ZpAlignContentBox(0, ZpRect(100, 100, 299, 199), 8, 8).IsEmpty());
}

TEST(ZpLayout, AddAndRemoveKeepLinksFlagsAndDefaultBorders)
{
    ZpLayoutTree t;
    ZpControl* a = t.Child(10, 10);
    ZpControl* b = t.Child(10, 10);
    a->SetLayoutBorder(3, 4);
    b->SetLayoutBorder(3, 4);
    // Layouts register with the root when constructed; the layout count at the end of the test
    // relies on it.
    auto* keep = new ZpLayout(t.root.get());
    keep->AddControl(a);
    EXPECT_EQ(a->GetLayoutBorderX(), 3); // -1: the control's own border stays
    EXPECT_TRUE(a->HasFlag(ZpControl::kLaidOut));
    EXPECT_EQ(a->GetPlacingLayout(), keep);
    auto* zero = new ZpLayout(t.root.get());
    // A default border of 0 replaces the control's own value, while -1 leaves it alone, so b ends
    // with 0 and 4.
    zero->SetDefaultBorder(0, -1);
    zero->AddControl(b);
    EXPECT_EQ(b->GetLayoutBorderX(), 0);
    EXPECT_EQ(b->GetLayoutBorderY(), 4);
    // Moving a control to another layout takes it out of the first.
    zero->AddControl(a);
    EXPECT_FALSE(keep->Holds(a));
    EXPECT_EQ(a->GetPlacingLayout(), zero);
    // The failed removal must change nothing: b is held by zero, and its link and flag are checked
    // again below. FAIL() leaves the test if no exception comes.
    try
    {
        keep->RemoveControl(b);
        FAIL();
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(ZpNarrow(e.GetMessage()), "Index out of range.");
    }
    EXPECT_EQ(b->GetPlacingLayout(), zero);
    EXPECT_TRUE(b->HasFlag(ZpControl::kLaidOut));
    // A destroyed control leaves its layout; a destroyed layout clears its controls' links.
    delete b;
    EXPECT_EQ(zero->GetControls().size(), 1u);
    delete zero;
    EXPECT_EQ(a->GetPlacingLayout(), nullptr);
    EXPECT_FALSE(a->HasFlag(ZpControl::kLaidOut));
    // The one layout left on the root is keep, since deleting zero also took it off the root's
    // list.
    EXPECT_EQ(t.root->GetLayouts().GetCount(), 1);
}

TEST(ZpLayout, SwitchPlacesTheFirstVisibleControlAndMeasuresAll)
{
    ZpLayoutTree t(4);
    auto* layout = new ZpLayoutSwitch(t.root.get());
    const ZpRect area(10, 20, 209, 119);
    // With no controls the layout uses up nothing and hands back the whole area.
    EXPECT_EQ(layout->Arrange(t.root.get(), area), area);
    ZpControl* hidden = t.Child(150, 90);
    ZpControl* fixed = t.Child(50, 30);
    ZpControl* wide = t.Child(20, 20, 100, 0);
    hidden->SetVisible(false);
    // The order of adding matters: the first visible control in this order is the one placed.
    for (ZpControl* c : {hidden, fixed, wide})
        layout->AddControlDefault(c);
    // Fixed in both: the cell is its size at the corner; the rest starts at its last pixel plus
    // the spacing.
    EXPECT_EQ(layout->Arrange(t.root.get(), area), ZpRect(10 + 49 + 4, 20 + 29 + 4, 209, 119));
    EXPECT_EQ(ZpRectOf(fixed), ZpRect(10, 20, 59, 49));
    // Hiding fixed makes wide the first visible control. Its x ratio stretches it over the full
    // width, so only the height of 20 is used up and the rest starts at y 43.
    fixed->SetVisible(false);
    EXPECT_EQ(layout->Arrange(t.root.get(), area), ZpRect(10, 20 + 19 + 4, 209, 119));
    EXPECT_EQ(ZpRectOf(wide), ZpRect(10, 20, 209, 39));
    // A ratio in both directions takes the whole area, and an empty rectangle reports that nothing
    // is left.
    wide->SetLayoutRatio(100, 100);
    EXPECT_EQ(layout->Arrange(t.root.get(), area), ZpRect());
    // Hidden controls count in the measurement: switching does not change the minimal size.
    ZpLayoutMeasure m;
    // Starts nonzero so that the 0 expected below proves the measurement resets it.
    m.spaceLeft = 7;
    layout->MeasureMinimal(t.root.get(), m);
    EXPECT_EQ(m.width, 150);
    EXPECT_EQ(m.height, 90);
    EXPECT_EQ(m.spaceLeft, 0);
    EXPECT_EQ(m.sideWidth, 0);
}

TEST(ZpLayout, OccupyBorderReservesMarginsAndRefusesControls)
{
    ZpLayoutTree t;
    // Declared after the tree, so it is destroyed before the root it was given.
    ZpLayoutOccupyBorder layout(t.root.get(), 5, 6, 7, 8);
    struct Case
    {
        ZpRect in;
        ZpRect out;
    } cases[] = {
        {ZpRect(0, 0, 99, 49), ZpRect(5, 6, 92, 41)},
        {ZpRect(10, 10, 20, 20), ZpRect(15, 16, 15, 16)}, // margins larger: 1 x 1 at the corner
        {ZpRect(0, 0, 11, 13), ZpRect(5, 6, 5, 6)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layout.Arrange(t.root.get(), c.in), c.out) << c.in;
    ZpLayoutMeasure m;
    // The margins use up the incoming size first: 5 + 7 = 12 leaves 18 of the width 30, while 6 +
    // 8 = 14 exceeds the height 10, which stops at 0 and does not go negative.
    m.width = 30;
    m.height = 10;
    layout.MeasureMinimal(t.root.get(), m);
    EXPECT_EQ(m.sideWidth, 12);
    EXPECT_EQ(m.sideHeight, 14);
    EXPECT_EQ(m.width, 18);
    EXPECT_EQ(m.height, 0);
    ZpControl* c = t.Child(10, 10);
    try
    {
        layout.AddControlDefault(c);
        FAIL();
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(ZpNarrow(e.GetMessage()), "Service \"add control to occupy-space layout\" is not implemented.");
    }
    EXPECT_EQ(c->GetPlacingLayout(), nullptr);
    ZpXmlItem item(ZpString::FromText("occupyborder"));
    item.SetAttributeInt(ZpString::FromText("x1"), 1);
    item.SetAttributeInt(ZpString::FromText("y2"), 2);
    // Attributes that are absent keep their earlier values: the margins become 1, 6, 7, 2, so 0 to
    // 99 shrinks to 1 to 92 across and 6 to 97 down.
    layout.LoadFromXml(item);
    EXPECT_EQ(layout.Arrange(t.root.get(), ZpRect(0, 0, 99, 99)), ZpRect(1, 6, 92, 97));
}

TEST(ZpLayout, NegativeRatiosFromXmlReadAsFixedSizeAndExtentsStayInRange)
{
    ZpLayoutTree t;
    // Starts with ratios of 100, so the 0 and 7 read back can only come from the XML.
    ZpControl* c = t.Child(10, 10, 100, 100);
    ZpXmlItem item(ZpString::FromText("control"));
    item.SetAttributeInt(ZpString::FromText("layoutratiox"), -5);
    item.SetAttributeInt(ZpString::FromText("layoutratioy"), 7);
    c->LoadFromXml(item);
    EXPECT_EQ(c->GetLayoutRatioX(), 0);
    EXPECT_EQ(c->GetLayoutRatioY(), 7);
    // Sizes, borders and ratios whose sums would leave the int32 range are cut when read.
    ZpXmlItem huge(ZpString::FromText("control"));
    for (const char* name : {"sizex", "sizey", "layoutborderx", "layoutratiox"})
        huge.SetAttributeInt(ZpString::FromText(name), 2147483647);
    // The cut is symmetric for positions: a large negative value stops at the negated limit.
    huge.SetAttributeInt(ZpString::FromText("posx"), -2147483647);
    c->LoadFromXml(huge);
    EXPECT_EQ(c->GetWidth(), kZpMaxLayoutExtent);
    EXPECT_EQ(c->GetHeight(), kZpMaxLayoutExtent);
    EXPECT_EQ(c->GetLayoutBorderX(), kZpMaxLayoutExtent);
    EXPECT_EQ(c->GetLayoutRatioX(), kZpMaxLayoutRatio);
    EXPECT_EQ(c->GetPosX(), -kZpMaxLayoutExtent);
}

} // namespace
