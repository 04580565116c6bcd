#include "gui/window/values/zp_content_data.h"

#include "core/zp_exception.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "graphics/zp_bitmap.h"
#include "io/zp_xml_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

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
    // Owning the same bitmap again changes nothing.
    third.SetBitmap(third.GetBitmap(), true);
    EXPECT_EQ(third.GetBitmap()->GetWidth(), 0);
    // The sanitizer build reports a double delete or a leak here if the count is wrong.
}

} // namespace

namespace {

// Records the text and image rectangles and answers fixed style metrics.
class RecordingDrawer : public ZpDrawerToZpBitmap
{
public:
    explicit RecordingDrawer(ZpBitmap* target)
        : ZpDrawerToZpBitmap(target)
    {
    }
    int32_t GetMetric(int32_t index) override { return index == 2 ? 3 : index == 4 ? 2 : index == 5 ? 1 : 0; }
    int32_t AlignedTextOut(ZpFont*, const ZpRect& rect, const ZpString&, int32_t, ZpColor color, ZpColorOp) override
    {
        textRect = rect;
        textColor = color;
        ++texts;
        return 0;
    }
    void StretchBltBorders(const ZpRect& rect, ZpBitmap& source, const ZpRect& sourceRect, int32_t fitFlags,
                           uint8_t alpha, ZpColorOp op) override
    {
        imageRect = rect;
        ++images;
        ZpDrawerToZpBitmap::StretchBltBorders(rect, source, sourceRect, fitFlags, alpha, op);
    }
    ZpRect textRect{0, 0, -1, -1};
    ZpRect imageRect{0, 0, -1, -1};
    ZpColor textColor;
    int texts = 0;
    int images = 0;
};

ZpBitmap MakeImage(int32_t w, int32_t h)
{
    ZpBitmap image(ZpSize{w, h}, false);
    image.Fill(ZpColor(0, 0, 255, 255));
    return image;
}

// The bounding box of the red pixels, and their count.
ZpRect RedBox(const ZpBitmap& bitmap, int* count)
{
    ZpRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    *count = 0;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
            if (bitmap.GetPixel(x, y).r > 200)
            {
                ++*count;
                box = ZpRect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                             std::max(box.bottom, y)};
            }
    return box;
}

// A 4x2 image with 1-pixel margins in the rectangle (1,1)-(10,8): the needed box is 6x4, placed by
// the alignment (a left or top edge keeps the full extent, where the image is centred), so the
// image is drawn at its own size.
TEST(ZpContentData, DrawImageByAlignment)
{
    struct Case
    {
        uint8_t alignment;
        ZpRect expected;
    };
    const Case cases[] = {
        {0, {4, 4, 7, 5}},  // center,center: box (3,3)-(8,6)
        {1, {4, 4, 7, 5}},  // left,center: full width, image centred in it
        {2, {6, 4, 9, 5}},  // right,center: box right edge on the rectangle's
        {4, {4, 4, 7, 5}},  // center,top
        {5, {4, 4, 7, 5}},  // left,top: whole rectangle less the margins
        {6, {6, 4, 9, 5}},  // right,top
        {8, {4, 6, 7, 7}},  // center,bottom
        {9, {4, 6, 7, 7}},  // left,bottom
        {10, {6, 6, 9, 7}}, // right,bottom
    };
    ZpBitmap image = MakeImage(4, 2);
    for (const Case& c : cases)
    {
        ZpBitmap target(ZpSize{12, 10}, false);
        target.Fill(ZpColor(0, 0, 0, 255));
        RecordingDrawer drawer(&target);
        ZpContentData content;
        content.SetIcon(&image);
        content.SetMargins(1, 1);
        content.mAlignment = c.alignment;
        content.Draw(nullptr, drawer, ZpRect{1, 1, 10, 8});
        int count = 0;
        const ZpRect box = RedBox(target, &count);
        EXPECT_EQ(count, 8) << int(c.alignment);
        EXPECT_EQ(box, c.expected) << int(c.alignment);
        EXPECT_EQ(drawer.GetClipRect(), ZpRect(0, 0, 11, 9)) << "clip restored";
    }

    // Content larger than the rectangle fills it less the margins and stays inside.
    ZpBitmap big = MakeImage(40, 20);
    ZpBitmap target(ZpSize{12, 10}, false);
    target.Fill(ZpColor(0, 0, 0, 255));
    RecordingDrawer drawer(&target);
    ZpContentData content;
    content.SetIcon(&big);
    content.SetMargins(1, 1);
    content.mAlignment = 10;
    content.Draw(nullptr, drawer, ZpRect{1, 1, 10, 8});
    EXPECT_EQ(drawer.imageRect, ZpRect(2, 2, 9, 7));
    int count = 0;
    const ZpRect box = RedBox(target, &count);
    EXPECT_GE(box.left, 2);
    EXPECT_GE(box.top, 2);
    EXPECT_LE(box.right, 9);
    EXPECT_LE(box.bottom, 7);
}

TEST(ZpContentData, DrawTextBesideImage)
{
    struct Case
    {
        int32_t placement;
        ZpRect text;
        ZpRect image;
    };
    // Spacing: the larger of 1 and the style's 3.
    const Case cases[] = {
        {0, {0, 0, 12, 9}, {16, 0, 19, 9}},
        {1, {7, 0, 19, 9}, {0, 0, 3, 9}},
        {2, {0, 0, 19, 4}, {0, 8, 19, 9}},
        {3, {0, 5, 19, 9}, {0, 0, 19, 1}},
    };
    ZpBitmap image = MakeImage(4, 2);
    ZpBitmap target(ZpSize{20, 10}, false);
    for (const Case& c : cases)
    {
        RecordingDrawer drawer(&target);
        ZpContentData content;
        content.SetText(ZpString("Gain"));
        content.SetIcon(&image);
        content.SetMargins(0, 0);
        content.mTextImageSpacing = 1;
        content.mImagePlacement = c.placement;
        // Placements 2 and 3 use metric 3 (0 here): the content's own spacing 1 would apply.
        if (c.placement >= 2)
            content.mTextImageSpacing = 3;
        content.Draw(nullptr, drawer, ZpRect{0, 0, 19, 9});
        EXPECT_EQ(drawer.textRect, c.text) << c.placement;
        EXPECT_EQ(drawer.imageRect, c.image) << c.placement;
    }

    // Text only, style margins (metrics 4 and 5), own colour at opacity 128.
    RecordingDrawer drawer(&target);
    ZpContentData text;
    text.SetText(ZpString("Gain"));
    text.mTextColorIndex = -1;
    text.mTextColor = ZpColor(10, 20, 30, 255);
    text.mTextOpacity = 128;
    text.Draw(nullptr, drawer, ZpRect{0, 0, 19, 9});
    EXPECT_EQ(drawer.textRect, ZpRect(2, 1, 17, 8));
    EXPECT_EQ(drawer.textColor, ZpColor(10, 20, 30, 128));
    EXPECT_EQ(drawer.images, 0);

    // An image placed left with no text takes the whole box.
    RecordingDrawer imageOnly(&target);
    ZpContentData icon;
    icon.SetIcon(&image);
    icon.SetMargins(0, 0);
    icon.Draw(nullptr, imageOnly, ZpRect{0, 0, 19, 9});
    EXPECT_EQ(imageOnly.imageRect, ZpRect(0, 0, 19, 9));
    EXPECT_EQ(imageOnly.texts, 0);
}

TEST(ZpContentData, DrawMaskInStyleColour)
{
    ZpBitmap mask(ZpSize{2, 2}, false);
    mask.Fill(ZpColor(255, 255, 255, 255));
    ZpBitmap target(ZpSize{2, 2}, false);
    target.Fill(ZpColor(0, 0, 0, 255));
    RecordingDrawer drawer(&target); // no style: every style colour is black
    ZpContentData content;
    content.SetIcon(&mask);
    content.mImageKind = ZpContentData::kImageMask;
    content.SetMargins(0, 0);
    content.Draw(nullptr, drawer, ZpRect{0, 0, 1, 1});
    EXPECT_EQ(target.GetPixel(1, 1).r, 0) << "white mask drawn in the style colour";
    EXPECT_EQ(mask.GetPixel(1, 1), ZpColor(255, 255, 255, 255)) << "the mask itself unchanged";
}

TEST(ZpContent, EditCopiesSharedRecordAndKeepsOwnedBitmap)
{
    ZpBitmap* bitmap = new ZpBitmap(ZpSize{1, 1}, false);
    ZpContent a(ZpString("one"));
    a.Edit().SetBitmap(bitmap, true);
    const ZpContentData* sole = &a.Get();
    EXPECT_EQ(&a.Edit(), sole) << "a sole holder edits in place";
    {
        ZpContent b = a;
        ZpContentData& copy = b.Edit();
        EXPECT_NE(&copy, sole);
        EXPECT_EQ(copy.GetBitmap(), bitmap);
        a = ZpContent(); // the old block goes; the copy still shows the bitmap
        EXPECT_EQ(b->GetBitmap()->GetWidth(), 1);
        a = b;
    }
    EXPECT_EQ(a->GetBitmap(), bitmap);
    // Deleted once, with the last holder (the sanitizer build checks).
}

TEST(ZpContentData, StmlWithoutStylesShowsPlainText)
{
    const ZpStyledTextFactory saved = ZpGetStyledTextFactory();
    ZpSetStyledTextFactory(nullptr);
    ZpXmlItem item;
    item.SetAttribute("stml", "<b>bold</b>");
    item.SetAttribute("text", "ignored");
    ZpContentData content;
    content.LoadFromXml(item);
    ZpSetStyledTextFactory(saved);
    EXPECT_EQ(content.mFlags, ZpContentData::kHasText);
    EXPECT_EQ(content.mText.ToUTF8String(), "<b>bold</b>");
    EXPECT_EQ(content.GetSTML(), nullptr);
}

} // namespace

namespace {

// A document whose copy lets go of another holder of the record being copied, as a second thread
// releasing its handle in the middle of a writer's copy would.
ZpContent* gReleasedDuringCopy = nullptr;

class ReleasingText : public ZpContentStyledText
{
public:
    std::unique_ptr<ZpContentStyledText> Clone() const override
    {
        if (gReleasedDuringCopy != nullptr)
            *gReleasedDuringCopy = ZpContent();
        return std::make_unique<ReleasingText>();
    }
    void Draw(ZpDrawer&, const ZpRect&, int32_t, ZpColor) override {}
    int32_t GetHeightForWidth(ZpDrawer&, int32_t, int32_t) override { return 0; }
    int32_t GetWidthForHeight(ZpDrawer&, int32_t, int32_t) override { return 0; }
    int32_t GetMinimalWidth(ZpDrawer&, int32_t) override { return 0; }
    int32_t GetNaturalHeight(ZpDrawer&, int32_t) override { return 0; }
    bool IsWidthDependent() const override { return false; }
};

std::unique_ptr<ZpContentStyledText> MakeReleasingText(const ZpString&, bool)
{
    return std::make_unique<ReleasingText>();
}

// The writer copies the shared record while it still holds its reference and releases the old
// block only afterwards: the other holder letting go during the copy cannot free the block under it
// (the sanitizer build reports a use after free otherwise).
TEST(ZpContent, EditCopiesBeforeReleasingTheSharedBlock)
{
    const ZpStyledTextFactory saved = ZpGetStyledTextFactory();
    ZpSetStyledTextFactory(&MakeReleasingText);
    ZpContent other;
    other.Edit().SetSTML("x");
    other.Edit().mTextOpacity = 77;
    ZpContent writer = other;
    gReleasedDuringCopy = &other;
    ZpContentData& copy = writer.Edit();
    gReleasedDuringCopy = nullptr;
    ZpSetStyledTextFactory(saved);
    EXPECT_EQ(copy.mTextOpacity, 77);
    EXPECT_NE(copy.GetSTML(), nullptr);
    EXPECT_EQ(other->mTextOpacity, 255) << "the other holder let go";
}

} // namespace
