// Content measures and the content controls' sizes with the default pack's fonts and metrics.
#include "gui/controls/zp_control_content.h"

#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "graphics/zp_text_layout.h"
#include "gui/controls/zp_statics.h"
#include "gui/styles/zp_style_golden.h"
#include "gui/styles/zp_textured_style.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace {

// The default pack's style, read once for the whole program.
ZpTexturedStyle& PackStyle()
{
    static ZpTexturedStyle* style = [] {
        ZpTexturedStyle* s = ZpNewDefaultPackStyle();
        s->ReadDefinition();
        s->ReadElements();
        return s;
    }();
    return *style;
}

// A root drawn and measured by the pack's style.
struct StyledRoot
{
    StyledRoot()
        : root(nullptr, ZpString("root"))
    {
        root.SetStyle(&PackStyle());
        drawer = PackStyle().CreateDrawer(nullptr, root);
    }
    ~StyledRoot() { root.SetStyle(nullptr); }
    // Width and height of text on one line in the normal font.
    ZpSize Line(const char* text)
    {
        ZpFontGlyphSource source(*drawer->GetStdFont(0));
        ZpTextRun run;
        run.text = ZpString(text);
        run.font = &source;
        const ZpTextLayout layout = ZpTextLayout::Start(0, 0, INT32_MAX / 2, INT32_MAX / 2, &run, 0x10);
        return ZpSize{layout.widest, layout.totalHeight};
    }
    int32_t LineHeight() { return drawer->GetStdFont(0)->GetLineHeight(); }
    int32_t mx() { return drawer->GetMetric(4); }
    int32_t my() { return drawer->GetMetric(5); }

    ZpControl root;
    std::unique_ptr<ZpDrawer> drawer;
};

} // namespace

TEST(ZpControlContent, PlasticStaticIsItsWidestWordWideElseItsWholeLine)
{
    StyledRoot s;
    const char* sentence = "a sentence with one extraordinary word";
    ZpStatic text(&s.root, ZpString(), ZpContent(ZpString(sentence)), false);
    int32_t w = 0, h = 0;
    text.GetMinimalSize(w, h);
    EXPECT_EQ(w, s.Line(sentence).width + 2 * s.mx());
    EXPECT_EQ(h, s.LineHeight() + 2 * s.my());
    text.SetFlag(ZpControl::kPlastic, true);
    text.GetMinimalSize(w, h);
    EXPECT_EQ(w, s.Line("extraordinary").width + 2 * s.mx());
    EXPECT_EQ(h, s.LineHeight() + 2 * s.my()) << "the height of its lines without a width limit";
    // Wrapped to 100 pixels: the lines a 100 - 2 mx wide layout makes.
    ZpFontGlyphSource source(*s.drawer->GetStdFont(0));
    ZpTextRun run;
    run.text = ZpString(sentence);
    run.font = &source;
    const ZpTextLayout layout = ZpTextLayout::Start(0, 0, 100 - 2 * s.mx() - 1, INT32_MAX / 2, &run, 8);
    EXPECT_GT(layout.lineCount, 1);
    EXPECT_EQ(text.ComputePlasticSize(0, 100), layout.totalHeight + 2 * s.my());
    // Back: the narrowest width that keeps that height is no wider than 100.
    const int32_t width = text.ComputePlasticSize(1, layout.totalHeight + 2 * s.my());
    EXPECT_LE(width, 100);
    EXPECT_EQ(text.ComputePlasticSize(0, width), layout.totalHeight + 2 * s.my());
}

TEST(ZpControlContent, EmptySingleLineImageAndMarginMeasures)
{
    StyledRoot s;
    ZpDrawer& d = *s.drawer;
    // An empty text: the margins wide and one line high.
    ZpStatic empty(&s.root, ZpString());
    int32_t w = 0, h = 0;
    empty.GetMinimalSize(w, h);
    EXPECT_EQ(w, 2 * s.mx());
    EXPECT_EQ(h, s.LineHeight() + 2 * s.my());
    // Single line: the minimal width is the whole line.
    ZpContent single(ZpString("two words"));
    single.Edit().mTextFlags = 8 | 0x10;
    EXPECT_EQ(single->ComputeMinimalWidth(nullptr, d), s.Line("two words").width + 2 * s.mx());
    EXPECT_FALSE(single->IsWidthDependent());
    ZpContent wrapping(ZpString("two words"));
    EXPECT_EQ(wrapping->ComputeMinimalWidth(nullptr, d), s.Line("words").width + 2 * s.mx());
    EXPECT_TRUE(wrapping->IsWidthDependent());
    // Explicit margins replace the style's content border in every measure.
    wrapping.Edit().SetMargins(3, 2);
    EXPECT_EQ(wrapping->ComputeSize(nullptr, d).width, s.Line("two words").width + 6);
    EXPECT_EQ(wrapping->ComputeSize(nullptr, d).height, s.LineHeight() + 4);
    EXPECT_EQ(wrapping->ComputeMinimalWidth(nullptr, d), s.Line("words").width + 6);
    EXPECT_EQ(wrapping->ComputeMinimalHeight(nullptr, d), s.LineHeight() + 4);
    EXPECT_EQ(wrapping->ComputeHeightForWidth(nullptr, d, s.Line("words").width + 6), 2 * s.LineHeight() + 4);
    wrapping.Edit().SetMargins(0, 0);
    EXPECT_EQ(wrapping->ComputeSize(nullptr, d).width, s.Line("two words").width);
    // An image above a narrower text: its width in every measure.
    ZpBitmap image(ZpSize{200, 10}, false);
    ZpContent above(ZpString("x"));
    above.Edit().SetIcon(&image);
    above.Edit().mImagePlacement = 3;
    above.Edit().SetMargins(0, 0);
    EXPECT_EQ(above->ComputeSize(nullptr, d).width, 200);
    EXPECT_EQ(above->ComputeMinimalWidth(nullptr, d), 200);
    int32_t used = 0;
    above->ComputeHeightForWidth(nullptr, d, 300, &used);
    EXPECT_EQ(used, 200);
    EXPECT_EQ(above->ComputeWidthForHeight(nullptr, d, 100), 200);
    EXPECT_EQ(above->ComputeSize(nullptr, d).height, 10 + d.GetMetric(3) + s.LineHeight());
}

TEST(ZpControlContent, TextProviderOverridesTheStoredTextUntilSetText)
{
    StyledRoot s;
    ZpContent content(ZpString("stored"));
    content.Edit().mTextProvider = [](const ZpContentData&) { return ZpString("a much longer provided text"); };
    EXPECT_EQ(content->ComputeSize(nullptr, *s.drawer).width,
              s.Line("a much longer provided text").width + 2 * s.mx());
    content.Edit().SetText(ZpString("stored"));
    EXPECT_EQ(content->ComputeSize(nullptr, *s.drawer).width, s.Line("stored").width + 2 * s.mx());
}

TEST(ZpControlContent, SetContentAndXmlSwapTheOneReference)
{
    StyledRoot s;
    ZpContent shared(ZpString("shared"));
    ZpStatic text(&s.root, ZpString(), shared, false);
    EXPECT_EQ(&text.GetContent().Get(), &shared.Get()) << "the control holds the caller's block";
    ZpXmlItem item;
    item.SetAttribute("text", "own");
    item.SetAttribute("alignment", "right,bottom");
    text.LoadFromXml(item);
    EXPECT_EQ(shared->mText.ToUTF8String(), "shared") << "XML writes into an unshared copy";
    EXPECT_EQ(text.GetContent()->mText.ToUTF8String(), "own");
    EXPECT_EQ(text.GetContent()->mAlignment, 10);
    text.SetContent(shared);
    EXPECT_EQ(&text.GetContent().Get(), &shared.Get());
}

TEST(ZpStatics, ConstructionDefaults)
{
    StyledRoot s;
    ZpStatic fixed(&s.root, ZpString(), ZpContent(ZpString("a")), false);
    EXPECT_EQ(fixed.GetControlType(), 5);
    EXPECT_EQ(fixed.GetLayoutRatioX(), 0);
    EXPECT_FALSE(fixed.HasFlag(ZpControl::kTabStop));
    ZpStatic stretching(&s.root, ZpString(), ZpContent(ZpString("a")), true);
    EXPECT_EQ(stretching.GetLayoutRatioX(), 100);
    ZpStaticMultiLine multi(&s.root, ZpString(), ZpString("wrap me"), 0x10 | 8);
    EXPECT_EQ(multi.GetContent()->mTextFlags, 8) << "the single-line bit is dropped";
    EXPECT_EQ(multi.GetLayoutRatioX(), 100);
    EXPECT_EQ(multi.GetLayoutRatioY(), 100);
    ZpPanel framed(&s.root, ZpString());
    EXPECT_EQ(framed.GetControlType(), 3);
    ZpContainer container(&s.root, ZpString());
    EXPECT_EQ(container.GetControlType(), 0);
    EXPECT_TRUE(container.IsHelpContainer());
}
