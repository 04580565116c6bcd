/*
 * Checks how content loaded from an XML item with an "stml" attribute is flagged, copied and
 * drawn. Each item passes through LoadFromXml into a ZpContentData; the drawing cases then render
 * it into a small bitmap, and DrawnBox reduces the pixels to one rectangle to compare.
 */
#include "gui/styles/stml/zp_stml.h"
#include "gui/styles/stml/zp_stml_test_drawer.h"
#include "gui/window/values/zp_content_data.h"
#include "io/zp_xml_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

// The bounding box of the pixels that are not white.
ZpRect DrawnBox(const ZpBitmap& bitmap)
{
    // Starts inside out so that the first coloured pixel sets all four edges. Right and bottom are
    // inclusive, and an all-white bitmap returns this inverted box.
    ZpRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
            if (bitmap.GetPixel(x, y) != ZpColor(255, 255, 255, 255))
                box = ZpRect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                             std::max(box.bottom, y)};
    return box;
}

TEST(ZpSTMLContent, StmlAttributeMakesStyledText)
{
    ZpRegisterSTMLContent();
    ZpXmlItem item;
    item.SetAttribute("stml", "<rectangle width=10 height=6 color=000000>");
    item.SetAttribute("text", "ignored");
    item.SetAttribute("icon", "moveup");
    item.SetAttribute("alignment", "right,bottom");
    item.SetAttribute("borderx", "0");
    item.SetAttribute("bordery", "0");
    ZpContentData content;
    content.LoadFromXml(item);
    // An exact match, so the text, icon and alignment attributes must add no flag beside the
    // markup.
    EXPECT_EQ(content.mFlags, ZpContentData::kStyledText | ZpContentData::kExplicitMargins);
    EXPECT_TRUE(content.mText.IsEmpty());
    ASSERT_NE(content.GetSTML(), nullptr);

    // The copy has a document of its own.
    ZpContentData copy(content);
    ASSERT_NE(copy.GetSTML(), nullptr);
    EXPECT_NE(copy.GetSTML(), content.GetSTML());

    // "left,top": the whole rectangle less the margins, and the drawing clipped to it.
    const struct
    {
        const char* markup;
        // Inclusive edges: with margins 2 and 1, a width of 10 covers columns 2 to 11, while the
        // oversized one stops at 39 - 2 = 37 and 19 - 1 = 18.
        ZpRect expected;
    } cases[] = {{"<rectangle width=10 height=6 color=000000>", {2, 1, 11, 6}},
                 {"<rectangle width=100 height=60 color=000000>", {2, 1, 37, 18}}};
    for (const auto& c : cases)
    {
        ZpXmlItem styled;
        styled.SetAttribute("stml", c.markup);
        styled.SetAttribute("borderx", "2");
        styled.SetAttribute("bordery", "1");
        ZpContentData shown;
        shown.LoadFromXml(styled);
        // A new drawer per case keeps the previous drawing out of the measured box.
        ZpSTMLTestDrawer drawer(40, 20);
        shown.Draw(nullptr, drawer, ZpRect{0, 0, 39, 19});
        EXPECT_EQ(DrawnBox(drawer.GetBitmap()), c.expected) << c.markup;
    }
}

} // namespace
