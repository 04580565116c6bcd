#pragma once

#include "core/zp_string.h"
#include "graphics/zp_color.h"
#include "graphics/zp_geometry.h"

#include <cstdint>
#include <memory>

class ZpBitmap;
class ZpControl;
class ZpDrawer;
class ZpFont;
class ZpXmlItem;
class ZpContentData;

// Draws custom content into the content box.
using ZpContentDrawFunction = void (*)(ZpControl* control, ZpDrawer& drawer, const ZpRect& box);
// Supplies the bitmap of an image of kind kImageFunction.
using ZpContentImageFunction = ZpBitmap* (*)(const ZpContentData& content);

// Supplies a content's text when it is shown (set instead of a fixed text).
using ZpContentTextProvider = ZpString (*)(const ZpContentData& content);

// A styled-text document as a content shows it. The styles layer supplies the documents through
// ZpSetStyledTextFactory at start-up; this layer knows only this interface.
class ZpContentStyledText
{
public:
    virtual ~ZpContentStyledText() = default;
    virtual std::unique_ptr<ZpContentStyledText> Clone() const = 0;
    // font: a standard font index.
    virtual void Draw(ZpDrawer& drawer, const ZpRect& rect, int32_t font, ZpColor color) = 0;
    virtual int32_t GetHeightForWidth(ZpDrawer& drawer, int32_t width, int32_t font) = 0;
    virtual int32_t GetWidthForHeight(ZpDrawer& drawer, int32_t height, int32_t font) = 0;
    // The widest unbreakable part, and the height laid out without a width limit.
    virtual int32_t GetMinimalWidth(ZpDrawer& drawer, int32_t font) = 0;
    virtual int32_t GetNaturalHeight(ZpDrawer& drawer, int32_t font) = 0;
    virtual bool IsWidthDependent() const = 0;
};

// Parses markup into a new document; singleLine from the content's text flags. May throw the
// markup reader's ZpException.
using ZpStyledTextFactory = std::unique_ptr<ZpContentStyledText> (*)(const ZpString& markup, bool singleLine);
void ZpSetStyledTextFactory(ZpStyledTextFactory factory);
ZpStyledTextFactory ZpGetStyledTextFactory();

// What a control, list item, menu entry or caption shows: a text, an optional image beside, above
// or below it, a font, colours, opacities, margins and an alignment.
class ZpContentData
{
public:
    static constexpr uint16_t kHasText = 1;
    static constexpr uint16_t kHasImage = 2;
    static constexpr uint16_t kCustom = 4;
    static constexpr uint16_t kStyledText = 8;
    static constexpr uint16_t kOwnsCustom = 16;
    static constexpr uint16_t kExplicitMargins = 32;

    // Image kinds.
    static constexpr int32_t kImageIcon = 0;
    static constexpr int32_t kImageMask = 1;
    static constexpr int32_t kImageStdIcon = 2;
    static constexpr int32_t kImageStdBitmap = 3;
    static constexpr int32_t kImageFunction = 4;

    ZpContentData();
    // Shares the text; copies the bitmap reference together with its ownership mark (an owned
    // bitmap is shared by the copies and deleted with the last of them).
    ZpContentData(const ZpContentData& other);
    ZpContentData& operator=(const ZpContentData& other);
    virtual ~ZpContentData();

    // Back to the defaults; the alignment, the margins and the own text colour stay.
    void Clear();
    void SetText(const ZpString& text);
    // A standard icon (kind 2) or standard bitmap (kind 3) by index, or an icon bitmap (kind 0).
    void SetStdIcon(int32_t index);
    void SetStdBitmap(int32_t index);
    void SetIcon(ZpBitmap* icon);
    void SetMargins(int32_t x, int32_t y);
    // Styled text: Clear, then a new document parsed from the markup (single line when the text
    // flags asked for it). Without a registered factory the markup is shown as plain text.
    void SetSTML(const ZpString& markup);
    ZpContentStyledText* GetSTML() const noexcept { return mSTML.get(); }

    // "stml" (then "text", "icon" and "bitmap" are not read), "text", "icon" or "bitmap", "font", "alignment", "borderx", "bordery",
    // "spacebetweentextandbitmap". Unknown icon, bitmap and font identifiers give member 0; an
    // unknown alignment throws "Invalid ZpAlignment identifier to parse ({0})." and leaves the
    // margins and spacing unread.
    void LoadFromXml(ZpXmlItem& item);

    // The bitmap of the image by its kind (null: no image).
    ZpBitmap* GetImage(ZpDrawer& drawer) const;
    // Measures, margins included (the explicit ones, else the drawer's content border metrics).
    // The natural size: no wrapping; an empty text is one line high.
    ZpSize ComputeSize(ZpControl* control, ZpDrawer& drawer) const;
    // The height of the content wrapped to the width; usedWidth (when given) gets the width the
    // wrapped content takes.
    int32_t ComputeHeightForWidth(ZpControl* control, ZpDrawer& drawer, int32_t width,
                                  int32_t* usedWidth = nullptr) const;
    // The narrowest width whose wrapped content fits the height.
    int32_t ComputeWidthForHeight(ZpControl* control, ZpDrawer& drawer, int32_t height) const;
    // The widest word (the whole line for single-line text) and the height of the text's own lines.
    int32_t ComputeMinimalWidth(ZpControl* control, ZpDrawer& drawer) const;
    int32_t ComputeMinimalHeight(ZpControl* control, ZpDrawer& drawer) const;
    // Whether the height can change with the width.
    bool IsWidthDependent() const;
    int32_t GetMarginX(ZpDrawer& drawer) const;
    int32_t GetMarginY(ZpDrawer& drawer) const;
    // Draws into the inclusive rectangle: unless the alignment is "left,top" the box the content
    // needs is placed in the rectangle by the alignment, then shrunk by the margins and clipped.
    void Draw(ZpControl* control, ZpDrawer& drawer, const ZpRect& rect) const;
    // A mask image (kind 1) is drawn in the style colour of the image colour index.
    void DrawImage(ZpDrawer& drawer, const ZpRect& imageRect, ZpBitmap& image, uint8_t alpha) const;

    uint16_t mFlags = 0;
    ZpString mText;
    uint8_t mTextFlags = 8;
    uint8_t mTextOpacity = 255;
    int32_t mTextColorIndex = 0; // style colour; -1: mTextColor
    ZpColor mTextColor;
    ZpContentTextProvider mTextProvider = nullptr;
    int32_t mFont = -1; // standard font; -1: the control's font
    uint8_t mImageFlags = 0;
    uint8_t mImageOpacity = 255;
    int32_t mImageColorIndex = 1;
    int32_t mImageKind = kImageIcon;
    intptr_t mImage = 0;         // standard index, or the icon bitmap / image function pointer
    int32_t mImagePlacement = 1; // 0 right of the text, 1 left, 2 below, 3 above
    int32_t mTextImageSpacing = 0;
    ZpContentDrawFunction mCustomDraw = nullptr; // with kCustom
    int16_t mMarginX = 0;
    int16_t mMarginY = 0;
    uint8_t mAlignment = 5; // "left,top"

    ZpBitmap* GetBitmap() const noexcept { return mBitmap; }
    // owned: the bitmap is deleted with the last content sharing it.
    void SetBitmap(ZpBitmap* bitmap, bool owned);

private:
    struct SharedBitmap; // reference count of an owned bitmap
    void ReleaseBitmap() noexcept;
    int32_t GetFontIndex(ZpControl* control) const;
    ZpFont* GetFont(ZpControl* control, ZpDrawer& drawer) const;
    ZpString GetShownText() const;
    // The text's size laid out in the width (unbounded when width < 0).
    ZpSize MeasureText(ZpControl* control, ZpDrawer& drawer, int32_t width) const;
    int32_t GetSpacing(ZpDrawer& drawer) const;
    // The content box without margins, as the drawing places it.
    int32_t InnerHeightForWidth(ZpControl* control, ZpDrawer& drawer, int32_t width, int32_t* usedWidth) const;
    int32_t InnerWidthForHeight(ZpControl* control, ZpDrawer& drawer, int32_t height) const;
    bool HasNonEmptyText() const;
    int32_t MeasureMinimalTextWidth(ZpControl* control, ZpDrawer& drawer) const;

    std::unique_ptr<ZpContentStyledText> mSTML; // owned; cloned with the content
    ZpBitmap* mBitmap = nullptr;
    SharedBitmap* mBitmapOwner = nullptr; // null for a borrowed bitmap
};

// A shared, copy-on-write handle on a content record.
class ZpContent
{
public:
    ZpContent();
    // A text content (flag "has text").
    explicit ZpContent(const ZpString& text);
    // An 8-bit literal text (null: empty) beside an icon bitmap placed by placement (0 to 3).
    ZpContent(const char* text, ZpBitmap* icon, int32_t placement);
    ZpContent(const ZpContent& other) noexcept;
    ZpContent& operator=(const ZpContent& other) noexcept;
    ~ZpContent();

    const ZpContentData& Get() const noexcept;
    const ZpContentData* operator->() const noexcept { return &Get(); }
    // The record for writing, copied first when shared.
    ZpContentData& Edit();

private:
    struct Block;
    Block* mBlock; // owns one reference
};
