#include "gui/controls/zp_buttons.h"

#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "io/zp_xml_item.h"

#include <gtest/gtest.h>

TEST(ZpButton, XmlAttributesAndSavedState)
{
    ZpControl root(nullptr, ZpString("root"));
    ZpControl* window = &root;
    struct Case
    {
        const char* modal;
        int32_t expected;
    };
    for (const Case& c : {Case{"ok", 1}, Case{"Cancel", 2}, Case{"YES", 3}, Case{"no", 4}, Case{"none", 0},
                          Case{"maybe", 0}})
    {
        ZpButton button(window, ZpString());
        ZpXmlItem item;
        item.SetAttribute("modalvalue", c.modal);
        button.LoadFromXml(item);
        EXPECT_EQ(button.GetModalValue(), c.expected) << c.modal;
    }
    ZpButton button(window, ZpString("b"));
    EXPECT_EQ(button.GetControlType(), 6);
    ZpXmlItem item;
    item.SetAttribute("showbackground", "0");
    item.SetAttribute("switchable", "1");
    item.SetAttribute("switched", "1");
    item.SetAttribute("text", "Go");
    button.LoadFromXml(item);
    EXPECT_EQ(button.GetControlType(), 1);
    EXPECT_TRUE(button.IsSwitched());
    EXPECT_EQ(button.GetContent()->mText.ToUTF8String(), "Go");
    EXPECT_EQ(button.GetContent()->mAlignment, 0) << "centred";
    ZpXmlItem state;
    EXPECT_TRUE(button.SaveState(state));
    EXPECT_EQ(state.GetAttribute(ZpString("switched"), ZpString()).ToUTF8String(), "1");
    state.SetAttribute("switched", "0");
    button.LoadState(state);
    EXPECT_FALSE(button.IsSwitched());
    ZpXmlItem missing;
    button.SetSwitched(true);
    button.LoadState(missing);
    EXPECT_TRUE(button.IsSwitched()) << "a missing key keeps the state";
    // A plain button writes nothing of its own.
    ZpButton plain(window, ZpString("plain"));
    ZpXmlItem plainState;
    plain.SaveState(plainState);
    EXPECT_FALSE(plainState.HasAttribute(ZpString("switched")));
}

TEST(ZpButton, StandardButtonsAndSwitchedContent)
{
    ZpControl root(nullptr, ZpString("root"));
    ZpControl* window = &root;
    struct Case
    {
        ZpButton::Kind kind;
        const char* caption;
        int32_t modal;
    };
    for (const Case& c : {Case{ZpButton::kOk, "Ok", 1}, Case{ZpButton::kCancel, "Cancel", 2},
                          Case{ZpButton::kClose, "Close", 2}, Case{ZpButton::kYes, "Yes", 3},
                          Case{ZpButton::kNo, "No", 4}, Case{ZpButton::kProcess, "Process", 0}})
    {
        ZpButton button(window, ZpString(), c.kind);
        EXPECT_EQ(button.GetContent()->mText.ToUTF8String(), c.caption);
        EXPECT_EQ(button.GetContent()->mImageKind, ZpContentData::kImageStdIcon);
        EXPECT_EQ(button.GetModalValue(), c.modal);
    }
    ZpButton button(window, ZpString("b"), ZpContent(ZpString("off")));
    button.SetSwitchable(true);
    ZpContent on(ZpString("on"));
    on.Edit().mAlignment = 6;
    button.SetSwitchedContent(on);
    EXPECT_EQ(button.GetContent()->mText.ToUTF8String(), "off");
    bool variable = true;
    button.SetSwitchedRef(ZpStorageRef<bool>(&variable));
    EXPECT_EQ(button.GetContent()->mText.ToUTF8String(), "on");
    EXPECT_EQ(button.GetContent()->mAlignment, 0);
    EXPECT_EQ(on->mAlignment, 6) << "the caller's record is not changed";
    button.SetSwitched(false);
    EXPECT_FALSE(variable);
    button.SetSwitchedRef(ZpStorageRef<bool>(true));
    EXPECT_TRUE(variable) << "a value goes into the bound variable";
    button.SetSwitchedRef(ZpStorageRef<bool>());
    EXPECT_FALSE(button.IsSwitched()) << "back to the own state";
    EXPECT_EQ(button.GetCursor(0, 0), 4);
}

TEST(ZpButtonWithInfo, MarkupOfIconTitleAndInformation)
{
    EXPECT_EQ(ZpButtonWithInfo::BuildMarkup(ZpString("Save"), ZpString("Keep it"), 29).ToUTF8String(),
              "<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX padding=3>"
              "<img icon=ok align=center valign=center></td><td valign=center autosize=1><p><b>Save</b><p>Keep it"
              "</td></tr>");
    EXPECT_EQ(ZpButtonWithInfo::BuildMarkup(ZpString("A"), ZpString("B"), -1).ToUTF8String(),
              "<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX padding=3>"
              "</td><td valign=center autosize=1><p><b>A</b><p>B</td></tr>");
}

TEST(ZpColorButton, ColourTextRoundTripsAndShortTextsFillFromTheLeft)
{
    ZpColor color;
    ASSERT_TRUE(ZpColorButton::ParseColor(ZpString("12aBcDeF"), color));
    EXPECT_EQ(color, ZpColor::FromARGB(0xEF12ABCD));
    EXPECT_EQ(ZpColorButton::FormatColor(color).ToUTF8String(), "12abcdef");
    ASSERT_TRUE(ZpColorButton::ParseColor(ZpString("ff"), color));
    EXPECT_EQ(color, ZpColor::FromARGB(0x00FF0000));
    EXPECT_FALSE(ZpColorButton::ParseColor(ZpString("zz"), color));
}

// Without background a button draws nothing until hovered, then a faint highlight, and an
// inverted strong one while pressed.
TEST(ZpButton, ButtonWithoutBackgroundHighlightsOnlyWhenHoveredOrPressed)
{
    ZpControl root(nullptr, ZpString("root"));
    ZpButton button(&root, ZpString("flat"));
    button.SetControlType(1);
    button.SetSize(8, 4);
    ZpBitmap target(ZpSize{8, 4}, false);
    auto drawn = [&] {
        target.Fill(ZpColor(100, 100, 100, 255));
        ZpDrawerToZpBitmap drawer(&target);
        button.DrawFrame(drawer);
        return target.GetPixel(3, 2);
    };
    EXPECT_EQ(drawn(), ZpColor(100, 100, 100, 255));
    button.SetFlag(ZpControl::kHovered, true);
    const ZpColor hovered = drawn();
    EXPECT_LT(hovered.r, 100) << "a faint highlight in the (black) shape colour";
    EXPECT_GT(hovered.r, 80);
    button.SetSwitchable(true);
    button.SetSwitched(true);
    const ZpColor pressed = drawn();
    EXPECT_GT(pressed.r, 220) << "the inverted colour, strong";
    EXPECT_TRUE(button.HasFlag(ZpControl::kContentInversion));
    // A content control with the inverted-background flag fills itself with the inverted shape
    // colour at the drawer's opacity, whatever its type.
    button.SetControlType(6);
    button.SetSwitched(false);
    button.SetFlag(ZpControl::kContentInversion, true);
    EXPECT_EQ(drawn(), ZpColor(255, 255, 255, 255));
}

TEST(ZpColorSelectButton, TheDialogsChoiceIsKeptOnOkAndTheOldColourOnCancel)
{
    ZpControl root(nullptr, ZpString("root"));
    ZpColorSelectButton button(&root, ZpString("pick"), ZpStorageRef<ZpColor>(ZpColor::FromARGB(0xFF000010)));
    static bool accept = true;
    ZpSetColorSelectDialog([](ZpControl*, const ZpString& title, ZpColor& color) {
        EXPECT_EQ(title.ToUTF8String(), "Select a color");
        color = ZpColor::FromARGB(0xFF00FF00);
        return accept;
    });
    button.Click(0, 0);
    EXPECT_EQ(button.GetColor(), ZpColor::FromARGB(0xFF00FF00));
    accept = false;
    button.SetColorRef(ZpStorageRef<ZpColor>(ZpColor::FromARGB(0xFF000010)));
    button.Click(0, 0);
    EXPECT_EQ(button.GetColor(), ZpColor::FromARGB(0xFF000010));
    ZpSetColorSelectDialog(nullptr);
    ZpXmlItem state;
    button.SaveState(state);
    EXPECT_EQ(state.GetAttribute(ZpString("color"), ZpString()).ToUTF8String(), "000010ff");
}
