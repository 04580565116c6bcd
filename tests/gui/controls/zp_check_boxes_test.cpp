#include "gui/controls/zp_check_boxes.h"

#include "core/zp_exception.h"
#include "io/zp_xml_item.h"

#include <gtest/gtest.h>

TEST(ZpCheckBox, StateIsClampedAndBindsToTheCallersVariable)
{
    ZpControl root(nullptr, ZpString("root"));
    ZpCheckBox high(&root, ZpString(), ZpContent(), ZpStorageRef<char>(char(7)));
    EXPECT_EQ(high.GetState(), 2);
    EXPECT_EQ(high.GetDefaultState(), 2);
    char variable = 1;
    ZpCheckBox bound(&root, ZpString(), ZpContent(), ZpStorageRef<char>(&variable));
    EXPECT_EQ(bound.GetState(), 1);
    bound.Toggle();
    EXPECT_EQ(variable, 0);
    bound.SetStateRef(ZpStorageRef<char>(char(1)));
    EXPECT_EQ(variable, 1) << "a value goes into the bound variable";
    bound.SetStateRef(ZpStorageRef<char>());
    EXPECT_EQ(bound.GetState(), 0) << "back to the own state";
    variable = 0;
    bound.Toggle();
    EXPECT_EQ(variable, 0);
}

TEST(ZpCheckBox, XmlAndSavedStates)
{
    ZpControl root(nullptr, ZpString("root"));
    ZpCheckBox box(&root, ZpString("box"));
    ZpXmlItem item;
    item.SetAttribute("check", "2");
    item.SetAttribute("threestate", "1");
    item.SetAttribute("default", "5");
    box.LoadFromXml(item);
    EXPECT_EQ(box.GetState(), 1) << "XML cannot give the grayed state";
    EXPECT_TRUE(box.IsThreeState());
    EXPECT_EQ(box.GetDefaultState(), 1);
    struct Case
    {
        const char* saved; // null: no key
        int32_t expected;
    };
    for (const Case& c : {Case{"2", 2}, Case{"7", 2}, Case{"-3", 0}, Case{"0", 0}, Case{nullptr, 1}, Case{"x", 0}})
    {
        box.SetStateRef(ZpStorageRef<char>(char(0)));
        ZpXmlItem state;
        if (c.saved != nullptr)
            state.SetAttribute("check", c.saved);
        box.LoadState(state);
        EXPECT_EQ(box.GetState(), c.expected) << (c.saved != nullptr ? c.saved : "(missing)");
    }
    ZpXmlItem saved;
    EXPECT_TRUE(box.SaveState(saved));
    EXPECT_EQ(saved.GetAttribute(ZpString("check"), ZpString()).ToUTF8String(), "0");
    uint8_t opacity = 0;
    EXPECT_EQ(box.GetStateImage(2, opacity), nullptr);
    EXPECT_EQ(opacity, 255);
    EXPECT_THROW(box.GetStateImage(3, opacity), ZpException);
    EXPECT_EQ(box.GetCursor(0, 0), 4);
}
