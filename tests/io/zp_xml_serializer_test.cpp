/*
 * Checks which element a serializer hands out in three setups: an empty, unnamed one when loading,
 * a named one when storing, and the caller's own object when a pointer is passed.
 */
#include "io/zp_xml_serializer.h"

#include <gtest/gtest.h>

TEST(ZpXmlSerializer, HoldersOverOwnedAndBorrowedElements)
{
    ZpXmlSerializer loading;
    EXPECT_FALSE(loading.IsStoring());
    ASSERT_NE(loading.GetElement(), nullptr);
    EXPECT_TRUE(loading.GetElement()->GetName().IsEmpty());
    EXPECT_TRUE(loading.GetElement()->GetValue().IsEmpty());
    EXPECT_EQ(loading.GetElement()->GetSubItemCount(), 0);
    EXPECT_EQ(loading.GetElement()->GetAttributeCount(), 0);

    ZpXmlSerializer storing(ZpString("MultiParameter"));
    EXPECT_TRUE(storing.IsStoring());
    ASSERT_NE(storing.GetElement(), nullptr);
    EXPECT_EQ(storing.GetElement()->GetName().ToUTF8String(), "MultiParameter");
    EXPECT_EQ(storing.GetElement()->GetSubItemCount(), 0);

    ZpXmlItem element("settings");
    {
        // The inner scope destroys the holder first, so the name check after it reads the element
        // once no holder is left.
        ZpXmlSerializer borrowed(true, &element);
        EXPECT_EQ(borrowed.GetElement(), &element);
    }
    EXPECT_EQ(element.GetName().ToUTF8String(), "settings") << "a borrowed element outlives its holder";
}
