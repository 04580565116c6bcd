#include "gui/window/values/zp_content_data.h"

#include "core/zp_exception.h"
#include "graphics/zp_bitmap.h"
#include "io/zp_xml_item.h"

#include <gtest/gtest.h>

namespace {

TEST(ZpContentData, LoadFromXml)
{
    ZpXmlItem item;
    item.SetAttribute("text", "Gain");
    item.SetAttribute("icon", "moveup");
    item.SetAttribute("bitmap", "question");
    item.SetAttribute("font", "BOLD");
    item.SetAttribute("alignment", "right,bottom");
    item.SetAttribute("borderx", "0");
    item.SetAttribute("spacebetweentextandbitmap", "4");
    ZpContentData c;
    c.LoadFromXml(item);
    EXPECT_EQ(c.mText.ToUTF8String(), "Gain");
    EXPECT_EQ(c.mFlags, ZpContentData::kHasText | ZpContentData::kHasImage | ZpContentData::kExplicitMargins);
    EXPECT_EQ(c.mImageKind, ZpContentData::kImageStdIcon) << "icon wins over bitmap";
    EXPECT_EQ(c.mImage, 6);
    EXPECT_EQ(c.mFont, 1);
    EXPECT_EQ(c.mAlignment, 10);
    EXPECT_EQ(c.mMarginX, 0);
    EXPECT_EQ(c.mTextImageSpacing, 4);

    ZpXmlItem lenient;
    lenient.SetAttribute("bitmap", "nothing");
    lenient.SetAttribute("font", "huge");
    ZpContentData d;
    d.LoadFromXml(lenient);
    EXPECT_EQ(d.mImageKind, ZpContentData::kImageStdBitmap);
    EXPECT_EQ(d.mImage, 0);
    EXPECT_EQ(d.mFont, 0);
    EXPECT_EQ(d.mAlignment, 5);
    EXPECT_FALSE(d.mFlags & ZpContentData::kExplicitMargins);

    ZpXmlItem strict;
    strict.SetAttribute("text", "kept");
    strict.SetAttribute("alignment", "middle");
    strict.SetAttribute("borderx", "3");
    ZpContentData e;
    try
    {
        e.LoadFromXml(strict);
        ADD_FAILURE() << "no error";
    }
    catch (const ZpException& error)
    {
        EXPECT_EQ(error.GetMessage().ToUTF8String(), "Invalid ZpAlignment identifier to parse (middle).");
    }
    EXPECT_EQ(e.mText.ToUTF8String(), "kept");
    EXPECT_FALSE(e.mFlags & ZpContentData::kExplicitMargins) << "the margins come after the alignment";
}

TEST(ZpContent, SharedUntilEdited)
{
    ZpContent a(ZpString("one"));
    ZpContent b = a;
    EXPECT_EQ(&a.Get(), &b.Get());
    b.Edit().mText = "two";
    EXPECT_EQ(a->mText.ToUTF8String(), "one");
    EXPECT_EQ(b->mText.ToUTF8String(), "two");
    ZpContent icon(nullptr, nullptr, 3);
    EXPECT_EQ(icon->mFlags, ZpContentData::kHasText | ZpContentData::kHasImage);
    EXPECT_TRUE(icon->mText.IsEmpty());
    EXPECT_EQ(icon->mImagePlacement, 3);
}

TEST(ZpContentData, OwnedBitmapOutlivesEveryCopy)
{
    ZpContentData* first = new ZpContentData();
    first->SetBitmap(new ZpBitmap(), true);
    ZpContentData second(*first);
    delete first;
    ASSERT_NE(second.GetBitmap(), nullptr);
    ZpContentData third;
    third = second;
    EXPECT_EQ(third.GetBitmap(), second.GetBitmap());
    // The sanitizer build reports a double delete or a leak here if the count is wrong.
}

} // namespace
