/*
 * Loads one XML window holding the standard elements and checks that each name produced the
 * expected class with its attributes applied. Controls are looked up by id and cast dynamically,
 * so a wrong class shows up as a null pointer.
 */
#include "gui/controls/zp_standard_controls.h"

#include "gui/controls/zp_buttons.h"
#include "gui/controls/zp_check_boxes.h"
#include "gui/controls/zp_statics.h"
#include "gui/window/layouts/zp_xml_loader.h"
#include "gui/window/layouts/zp_xml_loader_fixture.h"

#include <gtest/gtest.h>

// Each element name builds its class from the element's attributes.
TEST(ZpStandardControls, ElementNamesBuildTheirControls)
{
    // Registration comes before loading, because the loader needs the element names to be known
    // when it meets them.
    ZpRegisterStandardControls();
    auto item = ZpParseXml(
        "<window>"
        "<button id=\"b\" text=\"Go\" modalvalue=\"ok\"/>"
        "<repeaterbutton id=\"r\"/>"
        "<colorselectbutton id=\"c\" color=\"ff000080\"/>"
        "<checkbox id=\"x\" check=\"1\"/>"
        "<static id=\"s\" text=\"Label\"/>"
        "<multilinestatic id=\"m\"/>"
        "<panel id=\"p\"><static id=\"inner\"/></panel>"
        "<container id=\"k\"/>"
        "</window>");
    ZpControl root(nullptr, ZpString("root"));
    ZpControl::LoadChildren(&root, *item, false);
    auto* button = dynamic_cast<ZpButton*>(ZpFindControl(&root, "b"));
    ASSERT_NE(button, nullptr);
    // The word "ok" in the attribute becomes the numeric modal value 1.
    EXPECT_EQ(button->GetModalValue(), 1);
    EXPECT_EQ(button->GetContent()->mText.ToUTF8String(), "Go");
    EXPECT_NE(dynamic_cast<ZpRepeaterButton*>(ZpFindControl(&root, "r")), nullptr);
    auto* color = dynamic_cast<ZpColorSelectButton*>(ZpFindControl(&root, "c"));
    ASSERT_NE(color, nullptr);
    // The attribute is written red, green, blue, alpha, while FromARGB takes alpha first: ff 00 00
    // 80 becomes 0x80FF0000.
    EXPECT_EQ(color->GetColor(), ZpColor::FromARGB(0x80FF0000));
    auto* box = dynamic_cast<ZpCheckBox*>(ZpFindControl(&root, "x"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetState(), 1);
    EXPECT_NE(dynamic_cast<ZpStatic*>(ZpFindControl(&root, "s")), nullptr);
    EXPECT_NE(dynamic_cast<ZpStaticMultiLine*>(ZpFindControl(&root, "m")), nullptr);
    auto* panel = dynamic_cast<ZpPanel*>(ZpFindControl(&root, "p"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetControlType(), 3) << "framed";
    // The nested static belongs to the panel and not to the root, so loading descends into
    // children.
    EXPECT_EQ(panel->GetChildCount(), 1);
    auto* container = dynamic_cast<ZpContainer*>(ZpFindControl(&root, "k"));
    ASSERT_NE(container, nullptr);
    EXPECT_TRUE(container->IsHelpContainer());
}
