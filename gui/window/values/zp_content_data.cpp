/*
 * Describes what a control shows (text, an image, both, styled text or a custom drawing), measures
 * it and draws it. The flags choose the kind, and measuring and drawing test them in the same
 * order: custom, then styled, then text and image. The Compute methods work on outer sizes and add
 * the margins around the results of the Inner and Measure methods, which know nothing of margins.
 * Draw uses the same inner measurements to align the content in its rectangle. ZpContent is a
 * counted handle that shares one ZpContentData between copies until one of them is edited.
 */
#include "gui/window/values/zp_content_data.h"

#include "core/zp_identifier_table.h"
#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer.h"
#include "graphics/zp_drawer_clip.h"
#include "graphics/zp_text_layout.h"
#include "gui/window/layouts/zp_layout.h"
#include "gui/window/zp_control.h"
#include "io/zp_xml_item.h"

#include <algorithm>
#include <atomic>
#include <climits>

// The count shared by all contents that hold the same owned bitmap; it starts at one for the
// content that took the bitmap over. A content without this object merely borrows its bitmap.
struct ZpContentData::SharedBitmap
{
    std::atomic<int32_t> mCount{1};
};

namespace {

// Atomic, so the factory can be replaced while other threads read it. A change affects later
// SetSTML calls; styled texts already built stay as they are.
std::atomic<ZpStyledTextFactory> gStyledTextFactory{nullptr};

} // namespace

void ZpSetStyledTextFactory(ZpStyledTextFactory factory)
{
    gStyledTextFactory.store(factory);
}

ZpStyledTextFactory ZpGetStyledTextFactory()
{
    return gStyledTextFactory.load();
}

ZpContentData::ZpContentData() = default;

// Leaves all copying to the assignment, which releases the bitmap held so far, so mBitmapOwner
// must already have its initial null here. A new field has to be added to the assignment, or
// copies lose it.
ZpContentData::ZpContentData(const ZpContentData& other)
{
    *this = other;
}

ZpContentData& ZpContentData::operator=(const ZpContentData& other)
{
    if (this == &other)
        return *this;
    // First, so that a failing clone leaves this content as it was.
    std::unique_ptr<ZpContentStyledText> styled = other.mSTML != nullptr ? other.mSTML->Clone() : nullptr;
    mSTML = std::move(styled);
    mFlags = other.mFlags;
    mText = other.mText;
    mTextFlags = other.mTextFlags;
    mTextOpacity = other.mTextOpacity;
    mTextColorIndex = other.mTextColorIndex;
    mTextColor = other.mTextColor;
    mTextProvider = other.mTextProvider;
    mFont = other.mFont;
    mImageFlags = other.mImageFlags;
    mImageOpacity = other.mImageOpacity;
    mImageColorIndex = other.mImageColorIndex;
    mImageKind = other.mImageKind;
    mImage = other.mImage;
    mImagePlacement = other.mImagePlacement;
    mTextImageSpacing = other.mTextImageSpacing;
    mCustomDraw = other.mCustomDraw;
    mMarginX = other.mMarginX;
    mMarginY = other.mMarginY;
    mAlignment = other.mAlignment;
    // The source holds a count of its own, so a relaxed increment is enough. A borrowed bitmap has
    // no count, and just the pointer is copied.
    if (other.mBitmapOwner != nullptr)
        other.mBitmapOwner->mCount.fetch_add(1, std::memory_order_relaxed);
    ReleaseBitmap();
    mBitmap = other.mBitmap;
    mBitmapOwner = other.mBitmapOwner;
    return *this;
}

ZpContentData::~ZpContentData()
{
    ReleaseBitmap();
}

void ZpContentData::ReleaseBitmap() noexcept
{
    // fetch_sub returns the value before the subtraction, so 1 means that this was the last
    // holder. The acquire-release order makes the other threads' use of the bitmap end before it
    // is deleted.
    if (mBitmapOwner != nullptr && mBitmapOwner->mCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        delete mBitmapOwner;
        delete mBitmap;
    }
    // Both pointers are reset, so a second release, such as the destructor after Clear, does
    // nothing.
    mBitmap = nullptr;
    mBitmapOwner = nullptr;
}

void ZpContentData::SetBitmap(ZpBitmap* bitmap, bool owned)
{
    // Setting the bitmap this content already owns keeps its count: a second count would delete
    // it twice, releasing the old one first would leave it dangling.
    if (bitmap != nullptr && bitmap == mBitmap && mBitmapOwner != nullptr)
        return;
    // Allocated before the old bitmap is let go, so a failing allocation leaves the content
    // unchanged. Null gets no count, whatever "owned" says.
    SharedBitmap* owner = owned && bitmap != nullptr ? new SharedBitmap() : nullptr;
    ReleaseBitmap();
    mBitmap = bitmap;
    mBitmapOwner = owner;
}

// Margins, alignment and mTextColor keep their values, but zeroing the flags also drops
// kExplicitMargins. After SetMargins(3, 2) and Clear, the margins come from the drawer's metrics
// again although 3 and 2 are still stored.
void ZpContentData::Clear()
{
    mFlags = 0;
    mText = ZpString();
    mTextFlags = 8;
    mTextOpacity = 255;
    mTextColorIndex = 0;
    mTextProvider = nullptr;
    mFont = -1;
    mImageFlags = 0;
    mImageOpacity = 255;
    mImageColorIndex = 1;
    mImageKind = kImageIcon;
    mImage = 0;
    mImagePlacement = 1;
    mTextImageSpacing = 0;
    mCustomDraw = nullptr;
    mSTML.reset();
    ReleaseBitmap();
}

// The provider has to go because GetShownText prefers it to mText. An empty text still sets
// kHasText and so can take up the height of a line. The text shows only while neither kCustom nor
// kStyledText is set.
void ZpContentData::SetText(const ZpString& text)
{
    mText = text;
    mTextProvider = nullptr;
    mFlags = static_cast<uint16_t>(mFlags | kHasText);
}

// mImage holds an index, a bitmap pointer or a function pointer, and mImageKind tells GetImage
// which, so the two must be changed together.
void ZpContentData::SetStdIcon(int32_t index)
{
    mImageKind = kImageStdIcon;
    mImage = index;
    mFlags = static_cast<uint16_t>(mFlags | kHasImage);
}

void ZpContentData::SetStdBitmap(int32_t index)
{
    mImageKind = kImageStdBitmap;
    mImage = index;
    mFlags = static_cast<uint16_t>(mFlags | kHasImage);
}

// The pointer is stored without a count, so the bitmap must outlive this content and its copies. A
// null icon sets kHasImage too, but GetImage then returns null and the content is treated as
// having no image.
void ZpContentData::SetIcon(ZpBitmap* icon)
{
    mImageKind = kImageIcon;
    mImage = reinterpret_cast<intptr_t>(icon);
    mFlags = static_cast<uint16_t>(mFlags | kHasImage);
}

// One flag covers both axes: explicit margins replace the drawer's metrics for x and y together.
// The values are narrowed to 16 bits and must lie between -32768 and 32767.
void ZpContentData::SetMargins(int32_t x, int32_t y)
{
    mMarginX = static_cast<int16_t>(x);
    mMarginY = static_cast<int16_t>(y);
    mFlags = static_cast<uint16_t>(mFlags | kExplicitMargins);
}

void ZpContentData::SetSTML(const ZpString& markup)
{
    // Read before Clear, which puts mTextFlags back to 8 and would lose the 0x10 bit the factory
    // is given.
    const uint8_t textFlags = mTextFlags;
    Clear();
    const ZpStyledTextFactory factory = ZpGetStyledTextFactory();
    // Without a factory the markup itself is shown as plain text, tags included.
    if (factory == nullptr)
    {
        SetText(markup);
        return;
    }
    mSTML = factory(markup, (textFlags & 0x10) != 0);
    mFlags = static_cast<uint16_t>(mFlags | kStyledText);
}

void ZpContentData::LoadFromXml(ZpXmlItem& item)
{
    // Styled text excludes the "text", "icon" and "bitmap" attributes. It has to be set before the
    // font is read below, because SetSTML calls Clear, which resets the font to -1.
    if (item.HasAttribute("stml"))
        SetSTML(item.GetFoundAttribute());
    else
    {
        if (item.HasAttribute("text"))
            SetText(item.GetFoundAttribute());
        if (item.HasAttribute("icon"))
            SetStdIcon(ZpParseIdentifier(ZpIdentifierSet::StdIcon, item.GetFoundAttribute()));
        else if (item.HasAttribute("bitmap"))
            SetStdBitmap(ZpParseIdentifier(ZpIdentifierSet::StdBitmap, item.GetFoundAttribute()));
    }
    if (item.HasAttribute("font"))
        mFont = ZpParseIdentifier(ZpIdentifierSet::StdFont, item.GetFoundAttribute());
    if (item.HasAttribute("alignment"))
        mAlignment = static_cast<uint8_t>(ZpParseIdentifier(ZpIdentifierSet::Alignment, item.GetFoundAttribute()));
    // GetFoundAttribute takes no name, so each value is fetched directly after its own
    // HasAttribute and before the next one is asked for. With "borderx" alone, y keeps the stored
    // mMarginY, and both margins become explicit.
    const bool hasX = item.HasAttribute("borderx");
    const int32_t x = hasX ? static_cast<int32_t>(item.GetFoundAttribute().ToInteger()) : mMarginX;
    const bool hasY = item.HasAttribute("bordery");
    const int32_t y = hasY ? static_cast<int32_t>(item.GetFoundAttribute().ToInteger()) : mMarginY;
    if (hasX || hasY)
        SetMargins(x, y);
    if (item.HasAttribute("spacebetweentextandbitmap"))
        mTextImageSpacing = static_cast<int32_t>(item.GetFoundAttribute().ToInteger());
}

// ---------------------------------------------------------------- drawing

namespace {

constexpr int32_t kMetricSpacingBeside = 2;
constexpr int32_t kMetricSpacingAbove = 3;
constexpr int32_t kMetricMarginX = 4;
constexpr int32_t kMetricMarginY = 5;

// value * (alpha + 1) / 256
uint8_t ScaleAlpha(int32_t value, int32_t alpha)
{
    // Adding one lets alpha 255 keep the value: 255 * 256 / 256 is 255, while 200 with alpha 127
    // gives 100. Both arguments must lie in 0 to 255 for the result to fit.
    return static_cast<uint8_t>(value * (alpha + 1) / 256);
}

} // namespace

ZpBitmap* ZpContentData::GetImage(ZpDrawer& drawer) const
{
    switch (mImageKind)
    {
    case kImageIcon:
    case kImageMask:
        return reinterpret_cast<ZpBitmap*>(mImage);
    case kImageStdIcon:
        return drawer.GetStdIcon(static_cast<int32_t>(mImage));
    case kImageStdBitmap:
        return drawer.GetStdBitmap(static_cast<int32_t>(mImage));
    case kImageFunction:
        // The function is called anew for each request, so one measurement or drawing may call it
        // several times; it should give the same image each time, or the sizes won't match.
        return mImage != 0 ? reinterpret_cast<ZpContentImageFunction>(mImage)(*this) : nullptr;
    default:
        return nullptr;
    }
}

ZpFont* ZpContentData::GetFont(ZpControl* control, ZpDrawer& drawer) const
{
    return drawer.GetStdFont(GetFontIndex(control));
}

ZpString ZpContentData::GetShownText() const
{
    // A provider wins over the stored text and is asked on each call, so the text can change
    // without the content being set again.
    return mTextProvider != nullptr ? mTextProvider(*this) : mText;
}

ZpSize ZpContentData::MeasureText(ZpControl* control, ZpDrawer& drawer, int32_t width) const
{
    ZpFont* font = GetFont(control, drawer);
    if ((mFlags & kHasText) == 0 || font == nullptr)
        return ZpSize{};
    ZpFontGlyphSource source(*font);
    ZpTextRun run;
    run.text = GetShownText();
    run.font = &source;
    // A negative width means no limit. Otherwise the right edge is inclusive: width 100 gives 99,
    // and width 0 is treated as one pixel. Half the integer range leaves the layout room to add to
    // coordinates.
    const int32_t right = width < 0 ? INT32_MAX / 2 : std::max(width, 1) - 1;
    const ZpTextLayout layout = ZpTextLayout::Start(0, 0, right, INT32_MAX / 2, &run, mTextFlags);
    return ZpSize{layout.widest, layout.totalHeight};
}

int32_t ZpContentData::GetSpacing(ZpDrawer& drawer) const
{
    const bool beside = mImagePlacement == 0 || mImagePlacement == 1;
    // The drawer's metric is a lower bound: with a metric of 4, an own spacing of 6 gives 6 and
    // one of 0 gives 4.
    return std::max(mTextImageSpacing, drawer.GetMetric(beside ? kMetricSpacingBeside : kMetricSpacingAbove));
}

int32_t ZpContentData::GetFontIndex(ZpControl* control) const
{
    // A negative mFont means "not set": the control's font is used then, or index 0 when there is
    // no control.
    return mFont >= 0 ? mFont : control != nullptr ? control->GetFont() : 0;
}

bool ZpContentData::HasNonEmptyText() const
{
    return (mFlags & kHasText) != 0 && !GetShownText().IsEmpty();
}

int32_t ZpContentData::GetMarginX(ZpDrawer& drawer) const
{
    return (mFlags & kExplicitMargins) != 0 ? mMarginX : drawer.GetMetric(kMetricMarginX);
}

int32_t ZpContentData::GetMarginY(ZpDrawer& drawer) const
{
    return (mFlags & kExplicitMargins) != 0 ? mMarginY : drawer.GetMetric(kMetricMarginY);
}

bool ZpContentData::IsWidthDependent() const
{
    if ((mFlags & kCustom) != 0)
        return false;
    if ((mFlags & kStyledText) != 0)
        return mSTML != nullptr && mSTML->IsWidthDependent();
    // The 0x10 bit keeps text on one line, so its height can't depend on the width; an image alone
    // doesn't depend on it either.
    if ((mFlags & kHasText) != 0)
        return (mTextFlags & 0x10) == 0;
    return false;
}

// The width excludes the margins. The height is that of the wrapped text combined with the image,
// and usedWidth receives what the content really fills, which may be less than the width given.
// Styled text reports the full width, custom content zero.
int32_t ZpContentData::InnerHeightForWidth(ZpControl* control, ZpDrawer& drawer, int32_t width,
                                           int32_t* usedWidth) const
{
    int32_t used = 0;
    int32_t height = 0;
    if ((mFlags & kCustom) != 0)
        height = 0;
    else if ((mFlags & kStyledText) != 0)
    {
        height = mSTML != nullptr ? mSTML->GetHeightForWidth(drawer, width, GetFontIndex(control)) : 0;
        used = width;
    }
    else
    {
        ZpBitmap* image = (mFlags & kHasImage) != 0 ? GetImage(drawer) : nullptr;
        if (image != nullptr)
        {
            height = image->GetHeight();
            used = image->GetWidth();
        }
        if (HasNonEmptyText())
        {
            if (image == nullptr)
            {
                const ZpSize text = MeasureText(control, drawer, width);
                height = text.height;
                used = text.width;
            }
            else if (mImagePlacement == 2 || mImagePlacement == 3)
            {
                const ZpSize text = MeasureText(control, drawer, width);
                height += GetSpacing(drawer) + text.height;
                used = std::max(used, text.width);
            }
            else
            {
                const int32_t spacing = GetSpacing(drawer);
                // Text beside an image wraps in what the image and the gap leave: of 200 pixels,
                // an image of 32 and a spacing of 4 leave 164. The taller of the two then sets the
                // height.
                const ZpSize text = MeasureText(control, drawer, width - image->GetWidth() - spacing);
                height = std::max(height, text.height);
                used += spacing + text.width;
            }
        }
        else if (image == nullptr && (mFlags & kHasText) != 0)
        {
            // An empty text is one line high.
            ZpFont* font = GetFont(control, drawer);
            height = font != nullptr ? font->GetLineHeight() : 0;
        }
    }
    if (usedWidth != nullptr)
        *usedWidth = used;
    return height;
}

int32_t ZpContentData::InnerWidthForHeight(ZpControl* control, ZpDrawer& drawer, int32_t height) const
{
    if ((mFlags & kCustom) != 0)
        return 0;
    if ((mFlags & kStyledText) != 0)
        return mSTML != nullptr ? mSTML->GetWidthForHeight(drawer, height, GetFontIndex(control)) : 0;
    ZpBitmap* image = (mFlags & kHasImage) != 0 ? GetImage(drawer) : nullptr;
    const int32_t imageWidth = image != nullptr ? image->GetWidth() : 0;
    if (!HasNonEmptyText())
        return imageWidth;
    const bool above = image != nullptr && (mImagePlacement == 2 || mImagePlacement == 3);
    const int32_t spacing = image != nullptr ? GetSpacing(drawer) : 0;
    const int32_t textHeight = above ? height - image->GetHeight() - spacing : height;
    // The narrowest width between the widest word and the whole line whose wrapped text fits.
    int32_t low = MeasureMinimalTextWidth(control, drawer);
    int32_t high = std::max(low, MeasureText(control, drawer, -1).width);
    // Binary search, relying on wrapped text not getting taller as it gets wider. From 40 to 100
    // it tries 70; if that fits, high becomes 70, otherwise low becomes 71. If no narrower width
    // fits, also when the image leaves a negative textHeight, the result is the whole line's
    // width. Each step lays out the text once more.
    while (low < high)
    {
        const int32_t mid = low + (high - low) / 2;
        if (MeasureText(control, drawer, mid).height <= textHeight)
            high = mid;
        else
            low = mid + 1;
    }
    if (image == nullptr)
        return high;
    return above ? std::max(imageWidth, high) : imageWidth + spacing + high;
}

int32_t ZpContentData::MeasureMinimalTextWidth(ZpControl* control, ZpDrawer& drawer) const
{
    const ZpString text = GetShownText();
    // Text that doesn't wrap can't get narrower than its whole line. This also makes low equal
    // high in InnerWidthForHeight, so that no search takes place.
    if ((mTextFlags & 0x10) != 0)
        return MeasureText(control, drawer, -1).width;
    ZpFont* font = GetFont(control, drawer);
    if (font == nullptr)
        return 0;
    // The widest run of characters above the blank, measured as one line each.
    ZpFontGlyphSource source(*font);
    int32_t widest = 0;
    int32_t start = 0;
    const int32_t length = text.GetLength();
    // Runs one step past the end so that the last word is closed as well: "ab cde" measures "ab"
    // at index 2 and "cde" at index 6. Tabs and line breaks separate words like blanks, and
    // several in a row give an empty run that is skipped.
    for (int32_t i = 0; i <= length; ++i)
    {
        if (i < length && text.GetChar(i) > 32)
            continue;
        if (i > start)
        {
            ZpTextRun run;
            run.text = text.Mid(start, i - start);
            run.font = &source;
            const ZpTextLayout layout = ZpTextLayout::Start(0, 0, INT32_MAX / 2, INT32_MAX / 2, &run, 0x10);
            widest = std::max(widest, layout.widest);
        }
        start = i + 1;
    }
    return widest;
}

// The natural size, without a limit on the width, margins included. An image of 16 by 16 beside a
// text of 50 by 12 with spacing 4 gives 70 by 16; margins of 3 and 2 make that 76 by 20.
ZpSize ZpContentData::ComputeSize(ZpControl* control, ZpDrawer& drawer) const
{
    ZpSize size;
    if ((mFlags & kCustom) != 0)
        size = ZpSize{};
    else if ((mFlags & kStyledText) != 0)
    {
        if (mSTML != nullptr)
        {
            const int32_t font = GetFontIndex(control);
            // The height comes first, since the width is the one styled text needs at that height.
            size.height = mSTML->GetNaturalHeight(drawer, font);
            size.width = mSTML->GetWidthForHeight(drawer, size.height, font);
        }
    }
    else
    {
        ZpSize text;
        const bool hasText = (mFlags & kHasText) != 0;
        if (hasText)
        {
            if (HasNonEmptyText())
                text = MeasureText(control, drawer, -1);
            else if (ZpFont* font = GetFont(control, drawer))
                text.height = font->GetLineHeight();
        }
        ZpBitmap* image = (mFlags & kHasImage) != 0 ? GetImage(drawer) : nullptr;
        // Tests hasText, not whether the text has characters: an empty text beside an image still
        // adds the spacing, and above or below it also a line's height.
        if (image != nullptr && hasText)
        {
            const int32_t spacing = GetSpacing(drawer);
            if (mImagePlacement == 2 || mImagePlacement == 3)
                size = ZpSize{std::max(image->GetWidth(), text.width), image->GetHeight() + spacing + text.height};
            else
                size = ZpSize{image->GetWidth() + spacing + text.width, std::max(image->GetHeight(), text.height)};
        }
        else if (image != nullptr)
            size = ZpSize{image->GetWidth(), image->GetHeight()};
        else
            size = text;
    }
    return ZpSize{size.width + 2 * GetMarginX(drawer), size.height + 2 * GetMarginY(drawer)};
}

int32_t ZpContentData::ComputeHeightForWidth(ZpControl* control, ZpDrawer& drawer, int32_t width,
                                             int32_t* usedWidth) const
{
    const int32_t mx = GetMarginX(drawer);
    // The margins count on both sides: a width of 100 with a margin of 4 leaves 92 for the
    // content. They are added back to usedWidth so that it is an outer width like the argument.
    const int32_t height = InnerHeightForWidth(control, drawer, width - 2 * mx, usedWidth);
    if (usedWidth != nullptr)
        *usedWidth += 2 * mx;
    return height + 2 * GetMarginY(drawer);
}

int32_t ZpContentData::ComputeWidthForHeight(ZpControl* control, ZpDrawer& drawer, int32_t height) const
{
    return InnerWidthForHeight(control, drawer, height - 2 * GetMarginY(drawer)) + 2 * GetMarginX(drawer);
}

// Images don't shrink, and wrapping text shrinks to its widest word. Placed above or below each
// other the wider part decides; side by side the widths and the spacing add up.
int32_t ZpContentData::ComputeMinimalWidth(ZpControl* control, ZpDrawer& drawer) const
{
    int32_t width = 0;
    if ((mFlags & kCustom) != 0)
        width = 0;
    else if ((mFlags & kStyledText) != 0)
        width = mSTML != nullptr ? mSTML->GetMinimalWidth(drawer, GetFontIndex(control)) : 0;
    else
    {
        ZpBitmap* image = (mFlags & kHasImage) != 0 ? GetImage(drawer) : nullptr;
        width = image != nullptr ? image->GetWidth() : 0;
        if (HasNonEmptyText())
        {
            const int32_t text = MeasureMinimalTextWidth(control, drawer);
            if (image == nullptr)
                width = text;
            else if (mImagePlacement == 2 || mImagePlacement == 3)
                width = std::max(width, text);
            else
                width += GetSpacing(drawer) + text;
        }
    }
    return width + 2 * GetMarginX(drawer);
}

// Text counts with its height at unlimited width, so this minimum goes with the wide layout. At
// ComputeMinimalWidth, wrapped text may need more height; ComputeHeightForWidth gives that value.
int32_t ZpContentData::ComputeMinimalHeight(ZpControl* control, ZpDrawer& drawer) const
{
    int32_t height = 0;
    if ((mFlags & kCustom) != 0)
        height = 0;
    else if ((mFlags & kStyledText) != 0)
        height = mSTML != nullptr ? mSTML->GetNaturalHeight(drawer, GetFontIndex(control)) : 0;
    else
    {
        ZpBitmap* image = (mFlags & kHasImage) != 0 ? GetImage(drawer) : nullptr;
        height = image != nullptr ? image->GetHeight() : 0;
        if (HasNonEmptyText())
        {
            const int32_t text = MeasureText(control, drawer, -1).height;
            if (image == nullptr)
                height = text;
            else if (mImagePlacement == 2 || mImagePlacement == 3)
                height += GetSpacing(drawer) + text;
            else
                height = std::max(height, text);
        }
    }
    return height + 2 * GetMarginY(drawer);
}

void ZpContentData::DrawImage(ZpDrawer& drawer, const ZpRect& imageRect, ZpBitmap& image, uint8_t alpha) const
{
    // Rectangles include their right and bottom edges, hence the minus one: a 16 pixel wide image
    // spans 0 to 15.
    const ZpRect source{0, 0, image.GetWidth() - 1, image.GetHeight() - 1};
    if (mImageKind == kImageMask)
    {
        ZpColor color;
        drawer.GetStdColor(color, mImageColorIndex);
        // The mask's alpha in the colour; the colour's alpha scaled by the given one.
        ZpBitmap tinted(image);
        for (int32_t y = 0; y < tinted.GetHeight(); ++y)
        {
            ZpColor* row = tinted.GetRow(y);
            for (int32_t x = 0; x < tinted.GetWidth(); ++x)
                row[x] = ZpColor(color.b, color.g, color.r, row[x].a);
        }
        drawer.StretchBltBorders(imageRect, tinted, source, 0, ScaleAlpha(alpha, color.a), ZpColorOp::Alphablend);
        return;
    }
    drawer.StretchBltBorders(imageRect, image, source, 0, alpha, ZpColorOp::Alphablend);
}

void ZpContentData::Draw(ZpControl* control, ZpDrawer& drawer, const ZpRect& rect) const
{
    const int32_t marginX = GetMarginX(drawer);
    const int32_t marginY = GetMarginY(drawer);

    ZpColor textColor = mTextColor;
    // Index -1 selects the content's own mTextColor; other values replace it with a standard
    // colour. In both cases the opacity scales the colour's alpha instead of replacing it.
    if (mTextColorIndex != -1)
        drawer.GetStdColor(textColor, mTextColorIndex);
    textColor.a = ScaleAlpha(mTextOpacity, textColor.a);
    const uint8_t imageAlpha = ScaleAlpha(mImageOpacity, drawer.GetStateAlpha());

    ZpRect box = rect;
    // Alignment 5 uses the whole rectangle. For others the order matters: the height comes from
    // wrapping at the full width, then the width is the narrowest that still wraps to that height.
    // Both are capped at the space inside the margins, so the box doesn't outgrow the rectangle.
    if (mAlignment != 5)
    {
        // The box holds the content and its margins.
        const int32_t width = static_cast<int32_t>(rect.GetWidth()) - 2 * marginX;
        const int32_t height = static_cast<int32_t>(rect.GetHeight()) - 2 * marginY;
        const int32_t h = std::min(InnerHeightForWidth(control, drawer, width, nullptr), height);
        const int32_t w = std::min(InnerWidthForHeight(control, drawer, h), width);
        box = ZpAlignContentBox(mAlignment, rect, w + 2 * marginX, h + 2 * marginY);
    }
    // From here on the box is the inner area without margins, whichever way it was chosen.
    box.left += marginX;
    box.right -= marginX;
    box.top += marginY;
    box.bottom -= marginY;

    ZpDrawerClip clip(&drawer, box, false);
    if ((mFlags & kCustom) != 0)
    {
        if (mCustomDraw != nullptr)
            mCustomDraw(control, drawer, box);
        return;
    }
    if ((mFlags & kStyledText) != 0)
    {
        if (mSTML != nullptr)
            mSTML->Draw(drawer, box, GetFontIndex(control), textColor);
        return;
    }
    const bool hasText = (mFlags & kHasText) != 0;
    ZpBitmap* image = (mFlags & kHasImage) != 0 ? GetImage(drawer) : nullptr;
    if (hasText && image != nullptr)
    {
        const int32_t iw = image->GetWidth();
        const int32_t ih = image->GetHeight();
        const int32_t spacing = GetSpacing(drawer);
        ZpRect textRect = box;
        ZpRect imageRect = box;
        // Image and text share the box along one axis and keep its full extent on the other. With
        // a box from 0 to 99, an image 16 wide and spacing 4, case 0 gives the text 0 to 79 and
        // the image 84 to 99; the default gives the image 0 to 15 and the text 20 to 99.
        switch (mImagePlacement)
        {
        case 0:
            textRect.right = box.right - spacing - iw;
            imageRect.left = box.right - iw + 1;
            break;
        case 2:
            textRect.bottom = box.bottom - spacing - ih;
            imageRect.top = box.bottom - ih + 1;
            break;
        case 3:
            textRect.top = box.top + spacing + ih;
            imageRect.bottom = box.top + ih - 1;
            break;
        default:
            textRect.left = box.left + spacing + iw;
            imageRect.right = box.left + iw - 1;
            break;
        }
        drawer.AlignedTextOut(GetFont(control, drawer), textRect, GetShownText(), mTextFlags, textColor,
                              ZpColorOp::Alphablend);
        DrawImage(drawer, imageRect, *image, imageAlpha);
    }
    else if (hasText)
        drawer.AlignedTextOut(GetFont(control, drawer), box, GetShownText(), mTextFlags, textColor,
                              ZpColorOp::Alphablend);
    else if (image != nullptr)
        DrawImage(drawer, box, *image, imageAlpha);
}

// ---------------------------------------------------------------- handle

struct ZpContent::Block
{
    // Counts the handles on this block and starts at one for the handle that creates it. Each
    // constructor sets mBlock, so the other methods use it without a null test.
    std::atomic<int32_t> mCount{1};
    ZpContentData mData;
};

ZpContent::ZpContent()
    : mBlock(new Block())
{
}

ZpContent::ZpContent(const ZpString& text)
    : mBlock(new Block())
{
    mBlock->mData.SetText(text);
}

ZpContent::ZpContent(const char* text, ZpBitmap* icon, int32_t placement)
    : mBlock(new Block())
{
    mBlock->mData.SetText(ZpString(text));
    mBlock->mData.SetIcon(icon);
    mBlock->mData.mImagePlacement = placement;
}

// Copying a handle shares the block and copies no content; the contents separate at the first
// Edit.
ZpContent::ZpContent(const ZpContent& other) noexcept
    : mBlock(other.mBlock)
{
    mBlock->mCount.fetch_add(1, std::memory_order_relaxed);
}

ZpContent& ZpContent::operator=(const ZpContent& other) noexcept
{
    // Counted up before the old block is given up: on self-assignment a count of 1 goes to 2 and
    // back to 1, where the reverse order would delete the block being assigned.
    other.mBlock->mCount.fetch_add(1, std::memory_order_relaxed);
    this->~ZpContent();
    mBlock = other.mBlock;
    return *this;
}

ZpContent::~ZpContent()
{
    if (mBlock->mCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete mBlock;
}

// The reference is valid as long as some handle holds the block, so don't keep it across an
// assignment to this handle or an Edit.
const ZpContentData& ZpContent::Get() const noexcept
{
    return mBlock->mData;
}

// Gives this handle a block of its own before it is changed: with two handles sharing one, the
// editing handle moves to a copy and the other keeps the old data. Don't keep the reference after
// copying the handle, since writes through it would then show in both.
ZpContentData& ZpContent::Edit()
{
    if (mBlock->mCount.load(std::memory_order_acquire) != 1)
    {
        Block* copy = new Block();
        // Copied while this handle still counts on the old block, so the source can't be deleted
        // by another handle in the meantime.
        copy->mData = mBlock->mData;
        this->~ZpContent();
        mBlock = copy;
    }
    return mBlock->mData;
}
