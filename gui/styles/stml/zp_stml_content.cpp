// Styled text for contents: ZpSTML documents behind the content's styled-text interface.
#include "gui/styles/stml/zp_stml.h"
#include "gui/window/values/zp_content_data.h"

namespace {

// Lets a content hold a styled document through a general interface. Registration hands the
// factory to the content code, the factory builds the wrapper and loads the markup into its
// document, and drawing and measuring calls pass straight on to that document. Images reach the
// document by casting the content's text back to this class.
class ZpSTMLContentText : public ZpContentStyledText
{
public:
    ZpSTMLContentText() = default;
    // The base part starts fresh and just the document is copied; Clone depends on this
    // constructor.
    ZpSTMLContentText(const ZpSTMLContentText& other)
        : ZpContentStyledText()
        , mDocument(other.mDocument)
    {
    }

    std::unique_ptr<ZpContentStyledText> Clone() const override { return std::make_unique<ZpSTMLContentText>(*this); }
    void Draw(ZpDrawer& drawer, const ZpRect& rect, int32_t font, ZpColor color) override
    {
        mDocument.DrawText(drawer, rect, false, font, color);
    }
    int32_t GetHeightForWidth(ZpDrawer& drawer, int32_t width, int32_t font) override
    {
        int32_t widest = 0;
        return mDocument.GetTextHeightForWidth(drawer, width, &widest, font);
    }
    int32_t GetWidthForHeight(ZpDrawer& drawer, int32_t height, int32_t font) override
    {
        return mDocument.GetTextWidthForHeight(drawer, height, font);
    }
    int32_t GetMinimalWidth(ZpDrawer& drawer, int32_t font) override
    {
        return mDocument.GetTextMinimalWidth(drawer, font);
    }
    int32_t GetNaturalHeight(ZpDrawer& drawer, int32_t font) override
    {
        return mDocument.GetTextMinimalHeight(drawer, font);
    }
    bool IsWidthDependent() const override { return mDocument.IsWidthDependent(); }

    ZpSTML mDocument;
};

std::unique_ptr<ZpContentStyledText> MakeSTMLContentText(const ZpString& markup, bool singleLine)
{
    auto text = std::make_unique<ZpSTMLContentText>();
    text->mDocument.SetSingleLine(singleLine);
    text->mDocument.SetText(markup);
    return text;
}

} // namespace

void ZpRegisterSTMLContent()
{
    ZpSetStyledTextFactory(&MakeSTMLContentText);
}

bool ZpAddSTMLContentImage(ZpContentData& content, int32_t id, ZpBitmap* bitmap)
{
    // The cast gives null both when the content holds no styled text and when that text is of
    // another class, so either case returns false without touching a document.
    auto* text = dynamic_cast<ZpSTMLContentText*>(content.GetSTML());
    return text != nullptr && text->mDocument.AddImage(id, ZpSTMLImage::kTable, 0, bitmap);
}
