#include "gui/window/layouts/zp_layout_corner.h"

#include <gtest/gtest.h>

#include "core/zp_exception.h"
#include "io/zp_xml_item.h"
#include "zp_layout_fixture.h"

namespace {

ZpString S(const char* text)
{
    return ZpString::FromText(text);
}

void Place(ZpLayoutCorner& layout, ZpControl* c, const char* target)
{
    ZpXmlItem item(S("control"));
    item.SetAttribute(S("target"), S(target));
    layout.AddControlDefault(c);
    layout.LoadItemAttributes(c, item);
}

TEST(ZpLayoutCorner, CornersAndEdgeStacksFrameTheRectangle)
{
    ZpLayoutTree t;
    auto* layout = new ZpLayoutCorner(t.root.get());
    ZpControl* tl = t.Child(20, 10);
    ZpControl* br = t.Child(30, 15);
    ZpControl* left = t.Child(12, 10, 100, 100);
    ZpControl* top = t.Child(10, 8, 100, 100);
    ZpControl* right = t.Child(25, 10, 100, 100);
    ZpControl* bottom = t.Child(10, 6, 100, 100);
    Place(*layout, tl, "CORNER0");
    Place(*layout, br, "Corner3");
    Place(*layout, left, "left");
    Place(*layout, top, "Top");
    Place(*layout, right, "right");
    Place(*layout, bottom, "bottom");
    // Strips: left max(12, 20) = 20, right max(25, 30) = 30, top max(8, 10) = 10, bottom 15.
    EXPECT_EQ(layout->Arrange(t.root.get(), ZpRect(0, 0, 199, 99)), ZpRect(20, 10, 169, 84));
    EXPECT_EQ(ZpRectOf(tl), ZpRect(0, 0, 19, 9));
    EXPECT_EQ(ZpRectOf(br), ZpRect(170, 85, 199, 99));
    EXPECT_EQ(ZpRectOf(left), ZpRect(0, 10, 19, 84)); // between the strips, touching them
    EXPECT_EQ(ZpRectOf(top), ZpRect(20, 0, 169, 9));
    EXPECT_EQ(ZpRectOf(right), ZpRect(170, 10, 199, 84));
    EXPECT_EQ(ZpRectOf(bottom), ZpRect(20, 85, 169, 99));
    ZpLayoutMeasure m;
    layout->MeasureMinimal(t.root.get(), m);
    EXPECT_EQ(m.sideWidth, 50);
    EXPECT_EQ(m.sideHeight, 25);
    EXPECT_EQ(m.width, 10);  // the rows' need
    EXPECT_EQ(m.height, 10); // the columns' need
}

TEST(ZpLayoutCorner, OnlyATopRowSpansTheWholeWidth)
{
    ZpLayoutTree t;
    auto* layout = new ZpLayoutCorner(t.root.get());
    ZpControl* top = t.Child(10, 8, 100, 0);
    Place(*layout, top, "top");
    EXPECT_EQ(layout->Arrange(t.root.get(), ZpRect(0, 0, 99, 49)), ZpRect(0, 8, 99, 49));
    EXPECT_EQ(ZpRectOf(top), ZpRect(0, 0, 99, 7));
}

TEST(ZpLayoutCorner, TargetsReplaceCornersAndRefuseUnknownPlaces)
{
    ZpLayoutTree t;
    auto* layout = new ZpLayoutCorner(t.root.get());
    ZpControl* first = t.Child(10, 10);
    ZpControl* second = t.Child(10, 10);
    Place(*layout, first, "corner2");
    Place(*layout, second, "corner2");
    EXPECT_EQ(layout->GetCorner(ZpLayoutCorner::kBottomLeft), second);
    EXPECT_EQ(first->GetPlacingLayout(), nullptr);
    EXPECT_EQ(first->GetParent(), t.root.get());
    ZpControl* stray = t.Child(10, 10);
    try
    {
        Place(*layout, stray, "middle");
        FAIL();
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(ZpNarrow(e.GetMessage()), "Invalid target for corner layout.");
    }
    ZpXmlItem none(S("control"));
    EXPECT_THROW(layout->LoadItemAttributes(stray, none), ZpException);
    EXPECT_EQ(stray->GetPlacingLayout(), nullptr);
    // Destroying the layout unlinks the stack controls too.
    Place(*layout, stray, "left");
    delete layout;
    EXPECT_EQ(stray->GetPlacingLayout(), nullptr);
    EXPECT_EQ(second->GetPlacingLayout(), nullptr);
}

} // namespace
