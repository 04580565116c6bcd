#pragma once
// ZpSTML: the library's styled-text markup. A document parses a markup text into a tree of items
// (paragraphs of runs in standard fonts and colours, inline images, lines, rectangles, indicators
// and table rows of cells), lays it out for a width and draws it through a ZpDrawer. Fonts,
// colours, icons, bitmaps and metrics are standard indexes resolved through the drawer
// (GetStdFont, GetStdColor, GetStdIcon, GetStdBitmap, GetMetric): the style's drawer answers them,
// so one document draws in whatever style and visual state it is given.
//
// Text from outside (names, file names, server or exception texts) is composed into markup only
// through ZpSTMLEscape.
#include "core/zp_string.h"
#include "graphics/zp_color.h"
#include "graphics/zp_geometry.h"
#include "io/zp_xml_parser.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZpBitmap;
class ZpDrawer;
class ZpSTML;

// Escapes text so that markup shows it literally: "&", "<", ">", quotes and the line feed become
// character references, which the markup reader turns back into the same characters (a line feed
// still ends its line). Every other character is kept; the reader shows other codes below 32 as
// blanks and a run of blanks as one, as in all markup text.
ZpString ZpSTMLEscape(const ZpString& text);

// Makes the contents' "stml" texts ZpSTML documents (ZpSetStyledTextFactory); every style
// registers it when it is created.
void ZpRegisterSTMLContent();
// Shows a borrowed bitmap (it must outlive the content and its copies) where the content's styled
// text has "<img number=id>"; false when the content holds no such document or its slots are full.
class ZpContentData;
bool ZpAddSTMLContentImage(ZpContentData& content, int32_t id, ZpBitmap* bitmap);

// A size written in markup: design pixels (scaled by the drawer), percent, or a style metric.
struct ZpSTMLSize
{
    enum Kind : int32_t
    {
        kPixels = 0,
        kPercent = 1,
        kMetric = 2
    };
    int32_t kind = kPixels;
    int32_t value = 0;
    int32_t metric = 0;

    // A value other than 0 or a metric.
    bool IsGiven() const { return value != 0 || kind == kMetric; }
};

struct ZpSTMLContext
{
    ZpSTML* document = nullptr;
    ZpDrawer* drawer = nullptr;
    int32_t defaultFont = 0;
    ZpColor defaultColor;
};

class ZpSTMLItem
{
public:
    ZpSTMLItem() = default;
    ZpSTMLItem(const ZpSTMLItem&) = default;
    ZpSTMLItem& operator=(const ZpSTMLItem&) = delete;
    virtual ~ZpSTMLItem() = default;

    virtual std::unique_ptr<ZpSTMLItem> Clone() const = 0;
    // Height for the width (stored in height).
    virtual int32_t Layout(ZpSTMLContext& context, int32_t width, int32_t availableHeight) = 0;
    // Height for the width with unlimited height; the widest line or part goes to *widest.
    virtual int32_t Measure(ZpSTMLContext& context, int32_t width, int32_t* widest) = 0;
    virtual int32_t GetMinimalWidth(ZpSTMLContext& context) = 0;
    virtual int32_t GetMinimalHeight(ZpSTMLContext& context) = 0;
    // Draws at the heights of the last Layout.
    virtual void Draw(ZpSTMLContext& context, const ZpRect& rect, bool inverted) = 0;
    virtual bool IsWidthDependent() const { return false; }

    int32_t height = 0;
    uint8_t invert = 0;
    uint8_t fillAlpha = 0;
    ZpColor fill{0, 0, 0, 0};

protected:
    // Inversion fill, border outlines and fill; returns the inversion state for the content.
    bool DrawBackground(ZpSTMLContext& context, const ZpRect& rect, bool inverted, int32_t border,
                        uint8_t opacity) const;
};

// ---- embedded objects

class ZpSTMLObject : public ZpSTMLItem
{
public:
    int32_t Layout(ZpSTMLContext& context, int32_t width, int32_t availableHeight) override;
    int32_t Measure(ZpSTMLContext& context, int32_t width, int32_t* widest) override;
    int32_t GetMinimalWidth(ZpSTMLContext& context) override { return GetNaturalSize(context).width; }
    int32_t GetMinimalHeight(ZpSTMLContext& context) override { return GetNaturalSize(context).height; }
    // Places the content box inside the rectangle by the size specifications and alignments.
    void Draw(ZpSTMLContext& context, const ZpRect& rect, bool inverted) override;

    virtual ZpSize GetNaturalSize(ZpSTMLContext&) { return ZpSize{1, 1}; }
    virtual void DrawContent(ZpSTMLContext& context, const ZpRect& box, bool inverted) = 0;

    ZpSTMLSize widthSize;
    ZpSTMLSize heightSize;
    int32_t horizontalAlign = 0; // left, centre, right
    int32_t verticalAlign = 0;   // top, centre, bottom
};

class ZpSTMLImage : public ZpSTMLObject
{
public:
    enum Kind : int32_t
    {
        kTable = 0,
        kStdIcon = 1,
        kStdBitmap = 2
    };
    ZpSTMLImage() { verticalAlign = 1; }
    std::unique_ptr<ZpSTMLItem> Clone() const override { return std::make_unique<ZpSTMLImage>(*this); }
    ZpSize GetNaturalSize(ZpSTMLContext& context) override;
    void DrawContent(ZpSTMLContext& context, const ZpRect& box, bool inverted) override;
    ZpBitmap* FindBitmap(ZpSTMLContext& context) const;

    int32_t kind = kTable;
    int32_t value = 0;
};

class ZpSTMLLine : public ZpSTMLObject
{
public:
    ZpSTMLLine()
    {
        widthSize = ZpSTMLSize{ZpSTMLSize::kPercent, 100, 0};
        verticalAlign = 1;
    }
    std::unique_ptr<ZpSTMLItem> Clone() const override { return std::make_unique<ZpSTMLLine>(*this); }
    ZpSize GetNaturalSize(ZpSTMLContext&) override { return ZpSize{2 * hspace + 1, size + 2 * vspace}; }
    void DrawContent(ZpSTMLContext& context, const ZpRect& box, bool inverted) override;

    int32_t size = 1;
    int32_t color = 1; // standard colour index; -1 the context's colour
    uint8_t alpha = 200;
    int32_t hspace = 6;
    int32_t vspace = 6;
};

class ZpSTMLRectangle : public ZpSTMLObject
{
public:
    ZpSTMLRectangle() { verticalAlign = 1; }
    std::unique_ptr<ZpSTMLItem> Clone() const override { return std::make_unique<ZpSTMLRectangle>(*this); }
    void DrawContent(ZpSTMLContext& context, const ZpRect& box, bool inverted) override;

    ZpColor color{0, 0, 255, 255};
    ZpColor borderColor{0, 0, 0, 0};
};

class ZpSTMLIndicator : public ZpSTMLObject
{
public:
    ZpSTMLIndicator() { verticalAlign = 1; }
    std::unique_ptr<ZpSTMLItem> Clone() const override { return std::make_unique<ZpSTMLIndicator>(*this); }
    void DrawContent(ZpSTMLContext& context, const ZpRect& box, bool inverted) override;

    ZpColor color{0, 0, 255, 255};
    ZpColor borderColor{0, 0, 0, 255};
    double value = 0, min = 0, max = 1.0, middle = 0;
};

// ---- containers, paragraphs, tables

class ZpSTMLContainer : public ZpSTMLItem
{
public:
    ZpSTMLContainer() = default;
    ZpSTMLContainer(const ZpSTMLContainer& other);
    std::unique_ptr<ZpSTMLItem> Clone() const override { return std::make_unique<ZpSTMLContainer>(*this); }
    int32_t Layout(ZpSTMLContext& context, int32_t width, int32_t availableHeight) override;
    int32_t Measure(ZpSTMLContext& context, int32_t width, int32_t* widest) override;
    int32_t GetMinimalWidth(ZpSTMLContext& context) override;
    int32_t GetMinimalHeight(ZpSTMLContext& context) override;
    void Draw(ZpSTMLContext& context, const ZpRect& rect, bool inverted) override;
    bool IsWidthDependent() const override;

    std::vector<std::unique_ptr<ZpSTMLItem>> items;

protected:
    void DrawItems(ZpSTMLContext& context, const ZpRect& rect, bool state);
};

struct ZpSTMLRun
{
    ZpSTMLRun() = default;
    ZpSTMLRun(const ZpSTMLRun& other);
    ZpSTMLRun(ZpSTMLRun&&) = default;
    ZpSTMLRun& operator=(ZpSTMLRun&&) = default;

    std::unique_ptr<ZpSTMLObject> object; // a run with an object stands for it (text " ")
    ZpString text;
    int32_t font = -1;  // standard font; -1 the context's
    int32_t color = -1; // standard colour; -1 the context's
    uint8_t inverse = 0;
};

// One laid-out line of a paragraph: characters are counted over the runs in order, an object
// counting as one.
struct ZpSTMLLineBreak
{
    int32_t start = 0;    // first character
    int32_t consumed = 0; // characters the line takes
    int32_t visible = 0;  // characters it draws (consumed less a break character ending it)
    int32_t width = 0;
    int32_t height = 0;
    int32_t ascent = 0;
    int32_t blanks = 0;
    bool lineFeed = false; // ended by a line feed
    bool last = false;     // ended at the end of the text
};

class ZpSTMLParagraph : public ZpSTMLItem
{
public:
    enum : uint8_t
    {
        kAlignMask = 0x03,
        kSingleLine = 0x10
    };
    std::unique_ptr<ZpSTMLItem> Clone() const override { return std::make_unique<ZpSTMLParagraph>(*this); }
    int32_t Layout(ZpSTMLContext& context, int32_t width, int32_t availableHeight) override;
    int32_t Measure(ZpSTMLContext& context, int32_t width, int32_t* widest) override;
    int32_t GetMinimalWidth(ZpSTMLContext& context) override;
    int32_t GetMinimalHeight(ZpSTMLContext& context) override;
    void Draw(ZpSTMLContext& context, const ZpRect& rect, bool inverted) override;
    bool IsWidthDependent() const override { return !(flags & kSingleLine); }

    // The lines for a width. Always ends: a line that takes no character ends the layout, and the
    // rest of the text is not laid out.
    std::vector<ZpSTMLLineBreak> BreakLines(ZpSTMLContext& context, int32_t width);

    std::vector<ZpSTMLRun> runs;
    uint8_t flags = 0;

private:
    struct Char
    {
        char16_t code;
        int32_t run;
        int32_t advance;
        int32_t lineHeight;
        int32_t ascent; // -1 for objects and characters without a font
    };
    void Collect(ZpSTMLContext& context, std::vector<Char>& chars) const;
    int32_t EmptyHeight(ZpSTMLContext& context) const;
    int32_t Total(ZpSTMLContext& context, int32_t width, int32_t* widest);
};

class ZpSTMLTableCell : public ZpSTMLContainer
{
public:
    std::unique_ptr<ZpSTMLItem> Clone() const override { return std::make_unique<ZpSTMLTableCell>(*this); }
    int32_t Layout(ZpSTMLContext& context, int32_t width, int32_t availableHeight) override;
    int32_t Measure(ZpSTMLContext& context, int32_t width, int32_t* widest) override;
    int32_t GetMinimalWidth(ZpSTMLContext& context) override;
    int32_t GetMinimalHeight(ZpSTMLContext& context) override;
    void Draw(ZpSTMLContext& context, const ZpRect& rect, bool inverted) override;

    int32_t Inset() const { return int32_t(padding) + border; }
    bool IsPercent() const { return widthSize.kind == ZpSTMLSize::kPercent && !autosize; }

    int32_t computedWidth = 0;
    ZpSTMLSize widthSize{ZpSTMLSize::kPercent, 0, 0};
    int16_t padding = 2;
    uint8_t borderAlpha = 255;
    int16_t border = 0;
    int32_t verticalAlign = 0;
    uint8_t autosize = 0;
};

class ZpSTMLTableRow : public ZpSTMLItem
{
public:
    ZpSTMLTableRow() = default;
    ZpSTMLTableRow(const ZpSTMLTableRow& other);
    std::unique_ptr<ZpSTMLItem> Clone() const override { return std::make_unique<ZpSTMLTableRow>(*this); }
    int32_t Layout(ZpSTMLContext& context, int32_t width, int32_t availableHeight) override;
    int32_t Measure(ZpSTMLContext& context, int32_t width, int32_t* widest) override;
    int32_t GetMinimalWidth(ZpSTMLContext& context) override;
    int32_t GetMinimalHeight(ZpSTMLContext& context) override;
    void Draw(ZpSTMLContext& context, const ZpRect& rect, bool inverted) override;
    bool IsWidthDependent() const override;

    int32_t Inset() const { return int32_t(padding) + border; }

    std::vector<std::unique_ptr<ZpSTMLTableCell>> cells;
    ZpSTMLSize heightSize;
    int16_t padding = 0;
    uint8_t borderAlpha = 255;
    int16_t border = 0;
    int16_t cellSpacing = 0;

private:
    // Fixed widths (autosize, pixels, metric) and the shares of percentage cells; returns their sum.
    int64_t FixedWidths(ZpSTMLContext& context);
    void AssignWidths(ZpSTMLContext& context, int64_t available);
};

struct ZpSTMLTagSet
{
    struct Entry
    {
        ZpString name;
        std::vector<ZpAttribute> attributes;
        bool closing = false;
    };
    ZpString name;
    std::vector<Entry> entries;
};

class ZpSTML : public ZpSTMLContainer, public ZpMarkupParser
{
public:
    // Tag sets expand inside each other at most this deep; a tag that would go deeper is ignored.
    static constexpr int32_t kMaxTagSetDepth = 16;
    // Tags that tag sets may expand to in one SetText; past that, tag-set tags are ignored.
    static constexpr int32_t kMaxTagSetExpansion = 65536;
    // Rows ("tr", "li") nest at most this deep; deeper ones are ignored with their closing tags
    // (their cells' text goes to the innermost open cell). Autosized cells are measured once
    // more on every level, so the depth must stay small.
    static constexpr int32_t kMaxRowDepth = 8;
    static constexpr int32_t kImageSlots = 64;

    ZpSTML();
    ZpSTML(const ZpSTML& other);
    ~ZpSTML() override;
    std::unique_ptr<ZpSTMLItem> Clone() const override { return std::make_unique<ZpSTML>(*this); }

    // Parses the markup and appends its items. Malformed markup ends the parse with the
    // reader's ZpException; the items built so far stay.
    void SetText(const ZpString& text);
    // false when all slots are taken (the image is not stored).
    bool AddImage(int32_t id, int32_t kind, int32_t value, ZpBitmap* bitmap = nullptr);
    // The bitmap of a table image, or null.
    ZpBitmap* FindImage(ZpDrawer& drawer, int32_t id) const;

    void SetSingleLine(bool singleLine) { mSingleLine = singleLine; }

    void DrawText(ZpDrawer& drawer, const ZpRect& rect, bool inverted, int32_t font, ZpColor color);
    int32_t GetTextHeightForWidth(ZpDrawer& drawer, int32_t width, int32_t* widest, int32_t font);
    int32_t GetTextWidthForHeight(ZpDrawer& drawer, int32_t height, int32_t font);
    int32_t GetTextMinimalWidth(ZpDrawer& drawer, int32_t font);
    int32_t GetTextMinimalHeight(ZpDrawer& drawer, int32_t font);

    bool ProcessElement(const ZpString& name, ZpAttributeList& attributes, int32_t closing) override;
    bool ProcessText(const ZpString& text) override;

    // How many tag-set entries the last SetText expanded (bounded by kMaxTagSetExpansion).
    int32_t GetTagSetExpansions() const { return mExpansions; }

private:
    struct ImageSlot
    {
        int32_t id = -1;
        int32_t kind = 0;
        int32_t value = 0;
        ZpBitmap* bitmap = nullptr;
    };

    ZpSTMLContext MakeContext(ZpDrawer& drawer, int32_t font) const;
    void Element(const ZpString& name, const std::vector<ZpAttribute>& attributes, bool closing);
    void StartParagraph();
    void UpdateRun();
    // A new row in the current container, or null when rows are nested too deep.
    ZpSTMLTableRow* AddRow();
    // Closes the innermost row; false when the closing tag belonged to an ignored row.
    bool CloseRow();
    void PopRow();
    void PlaceObject(std::unique_ptr<ZpSTMLObject> object, bool inlineObject);

    ImageSlot mImages[kImageSlots];
    std::vector<int32_t> mFonts{-1};
    std::vector<int32_t> mColors{-1};
    int32_t mInverse = 0;
    ZpSTMLContainer* mContainer = nullptr;
    ZpSTMLParagraph* mParagraph = nullptr;
    std::vector<ZpSTMLTableRow*> mRows;
    uint8_t mAlignment = 0;
    bool mSingleLine = false;
    std::vector<ZpSTMLTagSet> mTagSets;
    ZpSTMLTagSet* mDefining = nullptr;
    int32_t mDepth = 0;
    int32_t mExpansions = 0;
    int32_t mIgnoredRows = 0;
};
