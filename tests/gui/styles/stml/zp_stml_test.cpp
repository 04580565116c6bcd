// Styled text: the tree that markup builds, tag sets at their limits, escaping of outside text,
// line breaks as tables, table widths, and whole documents against golden PNGs under
// tests/golden/stml (ZP_UPDATE_GOLDEN=1 rewrites them).
#include "gui/styles/stml/zp_stml.h"

#include "core/zp_exception.h"
#include "tests/graphics/zp_image_test_util.h"
#include "tests/gui/styles/stml/zp_stml_test_drawer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zp_image_test;

namespace {

ZpSTMLParagraph* paragraph(ZpSTMLContainer& c, size_t i)
{
    return i < c.items.size() ? dynamic_cast<ZpSTMLParagraph*>(c.items[i].get()) : nullptr;
}

ZpSTMLTableRow* row(ZpSTMLContainer& c, size_t i)
{
    return i < c.items.size() ? dynamic_cast<ZpSTMLTableRow*>(c.items[i].get()) : nullptr;
}

std::string text(const ZpSTMLRun& run)
{
    return run.text.ToUTF8String();
}

class STMLFonts : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!ZpSTMLTestDrawer::FontsInstalled())
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }

    static void expectGolden(ZpBitmap& bitmap, const std::string& name)
    {
        const std::string golden = SourcePath("tests/golden/stml/" + name + ".png");
        const char* update = std::getenv("ZP_UPDATE_GOLDEN");
        if (update && *update == '1')
        {
            bitmap.SavePNGFile(ZpString::FromUTF8(golden));
            return;
        }
        ZpBitmap expected;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadFileBytes(golden, bytes)) << golden;
        ByteStream stream(bytes);
        expected.LoadPNG(stream);
        const std::string difference = FirstDifference(ToRGBA(bitmap), ToRGBA(expected), bitmap.GetWidth());
        if (!difference.empty())
            bitmap.SavePNGFile(ZpString::FromUTF8(EnvPath("ZP_BINARY_DIR", "/tmp") + "/" + name + ".actual.png"));
        EXPECT_EQ(difference, "") << name;
    }
};

} // namespace

TEST(ZpSTML, RunsFontsAndParagraphs)
{
    ZpSTML doc;
    doc.SetText(ZpString("<b>first</b><p>second"));
    ASSERT_EQ(doc.items.size(), 2u);
    ZpSTMLParagraph* p0 = paragraph(doc, 0);
    ZpSTMLParagraph* p1 = paragraph(doc, 1);
    ASSERT_TRUE(p0 && p1);
    EXPECT_EQ(p0->flags, 3); // a new text starts justified
    EXPECT_EQ(p0->runs[0].font, 1);
    EXPECT_EQ(text(p0->runs[0]), "first");
    EXPECT_EQ(p1->runs.back().font, -1);
    EXPECT_EQ(text(p1->runs.back()), "second");

    // A stray closing tag keeps the bottom entry; closing "b" pops the "i" opened inside it.
    ZpSTML stack;
    stack.SetText(ZpString("</b>x<b><i>y</b>z"));
    ZpSTMLParagraph* p = paragraph(stack, 0);
    ASSERT_TRUE(p);
    std::vector<std::pair<std::string, int32_t>> runs;
    for (const ZpSTMLRun& run : p->runs)
        runs.emplace_back(text(run), run.font);
    EXPECT_EQ(runs, (std::vector<std::pair<std::string, int32_t>>{{"x", -1}, {"y", 2}, {"z", 1}}));

    // Leading blanks of a paragraph go, inner ones stay; alignment stays for later paragraphs.
    ZpSTML align;
    align.SetText(ZpString("<center invert=1 singleline=1><l2> \n a  b</l2></center>c<justify></justify>d"));
    ASSERT_EQ(align.items.size(), 4u);
    EXPECT_EQ(paragraph(align, 0)->flags, 0x11);
    EXPECT_EQ(paragraph(align, 0)->invert, 1);
    EXPECT_EQ(text(paragraph(align, 0)->runs[0]), "a b"); // blanks in markup collapse
    EXPECT_EQ(paragraph(align, 0)->runs[0].font, 5);
    EXPECT_EQ(paragraph(align, 1)->flags, 1);
    EXPECT_EQ(paragraph(align, 3)->flags, 3);
}

TEST(ZpSTML, RowsCellsListItemsAndObjects)
{
    ZpSTML doc;
    doc.SetText(ZpString("<tr>dropped<td autosize=1><img number=0><td width=30% padding=4><b>bold</tr>"
                         "<li>item</li><p>a<rectangle color=00FF00>b<hline size=3>"));
    ZpSTMLTableRow* r0 = row(doc, 0);
    ASSERT_TRUE(r0);
    ASSERT_EQ(r0->cells.size(), 2u);
    EXPECT_EQ(r0->cells[0]->autosize, 1);
    ASSERT_EQ(r0->cells[0]->items.size(), 1u);
    EXPECT_EQ(paragraph(*r0->cells[0], 0)->runs.size(), 2u); // the image run and an empty one
    EXPECT_EQ(r0->cells[1]->widthSize.kind, ZpSTMLSize::kPercent);
    EXPECT_EQ(r0->cells[1]->widthSize.value, 30);
    EXPECT_EQ(r0->cells[1]->padding, 4);
    EXPECT_EQ(text(paragraph(*r0->cells[1], 0)->runs.back()), "bold");

    ZpSTMLTableRow* li = row(doc, 1);
    ASSERT_TRUE(li);
    ASSERT_EQ(li->cells.size(), 2u);
    auto* bullet = dynamic_cast<ZpSTMLImage*>(li->cells[0]->items.at(0).get());
    ASSERT_TRUE(bullet);
    EXPECT_EQ(bullet->kind, ZpSTMLImage::kStdIcon);
    EXPECT_EQ(bullet->value, ZpParseStdIcon("bullet2"));
    EXPECT_EQ(li->cells[0]->verticalAlign, 1);

    // Text after the rectangle continues the paragraph before it; the line ends it.
    ASSERT_EQ(doc.items.size(), 5u);
    EXPECT_EQ(text(paragraph(doc, 2)->runs[0]), "ab");
    EXPECT_TRUE(dynamic_cast<ZpSTMLRectangle*>(doc.items[3].get()));
    auto* line = dynamic_cast<ZpSTMLLine*>(doc.items[4].get());
    ASSERT_TRUE(line);
    ZpSTMLContext context;
    ZpSTMLTestDrawer drawer(1, 1);
    context.drawer = &drawer;
    EXPECT_EQ(line->GetNaturalSize(context), (ZpSize{13, 15}));

    // A closing "li" without a row: the list's error, and the items so far stay.
    ZpSTML bad;
    EXPECT_THROW(bad.SetText(ZpString("<p>kept</li>")), ZpException);
    EXPECT_EQ(bad.items.size(), 1u);

    // A clone is independent.
    std::unique_ptr<ZpSTMLItem> clone = doc.Clone();
    paragraph(*static_cast<ZpSTMLContainer*>(clone.get()), 2)->runs[0].text = ZpString("changed");
    EXPECT_EQ(text(paragraph(doc, 2)->runs[0]), "ab");
}

TEST(ZpSTML, TagSetsExpandAndRestore)
{
    ZpSTML doc;
    doc.SetText(ZpString("<tagset name=name><b><cred></tagset>x<name>y</name>z"));
    ZpSTMLParagraph* p = paragraph(doc, 0);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->runs.size(), 3u);
    EXPECT_EQ(text(p->runs[0]), "x"); // text inside a definition is document text
    EXPECT_EQ(p->runs[1].font, 1);
    EXPECT_EQ(p->runs[1].color, 5);
    EXPECT_EQ(text(p->runs[2]), "z");
    EXPECT_EQ(p->runs[2].font, -1);
    EXPECT_EQ(p->runs[2].color, -1);
}

// Self-recursive sets, sets that use each other, and 2^k expansions all end: tag sets nest at most
// kMaxTagSetDepth deep and expand at most kMaxTagSetExpansion tags per text.
TEST(ZpSTML, TagSetsAtTheirLimits)
{
    ZpSTML self;
    self.SetText(ZpString("<tagset name=loop><b><loop></tagset><loop>text</loop>after"));
    EXPECT_LE(self.GetTagSetExpansions(), ZpSTML::kMaxTagSetExpansion);
    ASSERT_FALSE(self.items.empty());

    ZpSTML mutual;
    mutual.SetText(ZpString("<tagset name=a><b2></tagset><tagset name=b2><a></tagset><a>x</a>"));
    EXPECT_EQ(text(paragraph(mutual, 0)->runs.back()), "x");

    // Set k uses set k-1 twice: 2^40 tags without the budget.
    std::string doubling = "<tagset name=s0><hline></tagset>";
    for (int k = 1; k <= 40; ++k)
        doubling += "<tagset name=s" + std::to_string(k) + "><s" + std::to_string(k - 1) + "><s" +
                    std::to_string(k - 1) + "></tagset>";
    doubling += "<s40>";
    ZpSTML wide;
    wide.SetText(ZpString::FromUTF8(doubling));
    EXPECT_EQ(wide.GetTagSetExpansions(), ZpSTML::kMaxTagSetExpansion);
    EXPECT_LE(wide.items.size(), size_t(ZpSTML::kMaxTagSetExpansion));

    // A chain exactly as deep as the limit still reaches its end; one more does not.
    auto chain = [](int depth) {
        std::string s = "<tagset name=t1><b></tagset>";
        for (int k = 2; k <= depth; ++k)
            s += "<tagset name=t" + std::to_string(k) + "><t" + std::to_string(k - 1) + "></tagset>";
        s += "<t" + std::to_string(depth) + ">x";
        ZpSTML doc;
        doc.SetText(ZpString::FromUTF8(s));
        return paragraph(doc, 0) ? paragraph(doc, 0)->runs.back().font : -2;
    };
    EXPECT_EQ(chain(ZpSTML::kMaxTagSetDepth), 1);
    EXPECT_EQ(chain(ZpSTML::kMaxTagSetDepth + 1), -1);
}

// Rows nest at most kMaxRowDepth deep (deeper "tr" and "li" are ignored with their closing tags),
// so the autosize measures, which double with every level, stay bounded.
TEST(ZpSTML, DeeplyNestedRowsStayBounded)
{
    std::string nested;
    for (int i = 0; i < 200; ++i)
        nested += i % 2 ? "<li>" : "<tr><td autosize=1>";
    nested += "deep";
    for (int i = 199; i >= 0; --i)
        nested += i % 2 ? "</li>" : "</tr>";
    nested += "<p>after";
    ZpSTML doc;
    doc.SetText(ZpString::FromUTF8(nested));
    int32_t depth = 0;
    for (ZpSTMLContainer* c = &doc; c;)
    {
        ZpSTMLTableRow* r = row(*c, 0);
        if (!r)
            break;
        ++depth;
        c = r->cells.back().get();
    }
    EXPECT_EQ(depth, ZpSTML::kMaxRowDepth);
    // The closing tags of ignored rows do not close the open ones: "after" is back in the document.
    ASSERT_EQ(doc.items.size(), 2u);
    EXPECT_EQ(text(paragraph(doc, 1)->runs[0]), "after");
    ZpSTMLTestDrawer drawer(64, 64);
    doc.GetTextWidthForHeight(drawer, 20, -1);
    doc.DrawText(drawer, ZpRect(0, 0, 63, 63), false, -1, ZpColor());
}

// Outside text composed into markup shows literally: the markup characters, references written
// in it and line feeds come back as they were (other codes below 32 are blanks, as everywhere in
// markup text).
TEST(ZpSTML, EscapedOutsideTextStaysLiteral)
{
    const char* const kTexts[][2] = {
        {"<cred>red</b></li>", nullptr},
        {"Tom & Jerry &amp; &lt;", nullptr},
        {"a \"quoted\" 'name'", nullptr},
        {"C:\\Temp\\<file>.txt", nullptr},
        {"server said: 500 <html>\r\nsecond line", "server said: 500 <html> \nsecond line"},
        {"&#10;&", nullptr},
        {"tagset <tagset name=x><b></tagset>", nullptr},
    };
    for (const auto& entry : kTexts)
    {
        const char* raw = entry[0];
        const ZpString name = ZpString::FromUTF8(raw);
        ZpSTML doc;
        ASSERT_NO_THROW(doc.SetText(ZpString("<b>") + ZpSTMLEscape(name) + ZpString("</b>"))) << raw;
        ZpSTMLParagraph* p = paragraph(doc, 0);
        ASSERT_TRUE(p) << raw;
        ZpString shown;
        for (const ZpSTMLRun& run : p->runs)
        {
            shown.Append(run.text);
            if (run.text.GetLength() != 0)
            {
                EXPECT_EQ(run.font, 1) << raw;
            }
        }
        EXPECT_EQ(shown.ToUTF8String(), entry[1] ? entry[1] : raw);
        EXPECT_EQ(doc.items.size(), 1u) << raw;
    }
}

// The lines of a paragraph in DejaVu Sans 13 for several widths: their texts, widths and how they
// ended. Each line's width is the sum of its drawn glyphs' advances, and no line could take its
// next word.
TEST_F(STMLFonts, LineBreaksAsTables)
{
    struct Case
    {
        const char* markup;
        int32_t width;
        std::vector<std::string> lines;
    };
    const Case kCases[] = {
        {"The quick brown fox jumps over the lazy dog.", 120, {"The quick brown ", "fox jumps over ", "the lazy dog."}},
        {"The quick brown fox jumps over the lazy dog.",
         60,
         {"The ", "quick ", "brown ", "fox ", "jumps ", "over the ", "lazy dog."}},
        {"one&#10;two three", 200, {"one\n", "two three"}},
        {"Unbreakable", 40, {"Unbre", "akabl", "e"}},
        // Not even the first character fits: nothing is laid out.
        {"Wide", 3, {}},
        {"", 100, {}},
    };
    ZpSTMLTestDrawer drawer(1, 1);
    for (const Case& c : kCases)
    {
        ZpSTML doc;
        doc.SetText(ZpString(c.markup));
        ZpSTMLContext context;
        context.document = &doc;
        context.drawer = &drawer;
        ZpSTMLParagraph* p = paragraph(doc, 0);
        std::vector<std::string> got;
        if (p)
        {
            const ZpString all = p->runs[0].text;
            ZpFont& font = *drawer.GetStdFont(0);
            const std::vector<ZpSTMLLineBreak> lines = p->BreakLines(context, c.width);
            for (const ZpSTMLLineBreak& line : lines)
            {
                got.push_back(all.Mid(line.start, line.consumed).ToUTF8String());
                int32_t sum = 0;
                for (int32_t i = line.start; i < line.start + line.visible; ++i)
                    if (all[i] >= 32 || all[i] == 9)
                        sum += font.GetGlyph(all[i])->advanceX;
                EXPECT_EQ(line.width, sum) << c.markup << " / " << got.back();
                EXPECT_LE(line.width, c.width);
                EXPECT_EQ(line.height, font.GetLineHeight());
            }
            // An empty paragraph, and one of which nothing fits, is one empty line high.
            if (lines.empty())
            {
                EXPECT_EQ(p->Layout(context, c.width, 1000), font.GetLineHeight()) << c.markup;
            }
        }
        EXPECT_EQ(got, c.lines) << c.markup << " at " << c.width;
    }
    // Drawing into a rectangle narrower than any glyph ends too.
    ZpSTML doc;
    doc.SetText(ZpString("WWW<p>WWW</p><tr><td>WW<td>W</tr>"));
    ZpSTMLTestDrawer narrow(40, 40);
    doc.DrawText(narrow, ZpRect(0, 0, 2, 39), false, -1, ZpColor());
}

TEST_F(STMLFonts, TableWidths)
{
    ZpSTMLTestDrawer drawer(1, 1);
    ZpSTML doc;
    doc.SetText(ZpString("<tr cellspaces=4 padding=1 border=1><td>a<td>b</tr>"
                         "<tr><td width=100%>a<td>b</tr>"
                         "<tr><td autosize=1 padding=3 border=1>Wide<td>b</tr>"));
    EXPECT_GT(doc.GetTextHeightForWidth(drawer, 300, nullptr, -1), 0);
    ZpSTMLContext context;
    context.document = &doc;
    context.drawer = &drawer;
    doc.Layout(context, 300, 1000);
    ZpSTMLTableRow* r0 = row(doc, 0);
    // Even shares stored; cells and the gap fill the inner width (300 - 2 * 2).
    EXPECT_EQ(r0->cells[0]->widthSize.value, 50);
    EXPECT_EQ(r0->cells[1]->widthSize.value, 50);
    EXPECT_EQ(r0->cells[0]->computedWidth + 4 + r0->cells[1]->computedWidth, 296);
    ZpSTMLTableRow* r1 = row(doc, 1);
    EXPECT_EQ(r1->cells[1]->widthSize.value, 0);
    EXPECT_EQ(r1->cells[1]->computedWidth, 0);
    ZpSTMLTableRow* r2 = row(doc, 2);
    int32_t wide = 0;
    ZpSTML word;
    word.SetText(ZpString("Wide"));
    word.GetTextHeightForWidth(drawer, 1000, &wide, -1);
    EXPECT_EQ(r2->cells[0]->computedWidth, wide + 4 * (3 + 1));
    // The narrowest width for a height, by halving.
    ZpSTML para;
    para.SetText(ZpString("The quick brown fox jumps over the lazy dog."));
    const int32_t lineHeight = drawer.GetStdFont(0)->GetLineHeight();
    const int32_t w = para.GetTextWidthForHeight(drawer, 2 * lineHeight, -1);
    EXPECT_LE(para.GetTextHeightForWidth(drawer, w, nullptr, -1), 2 * lineHeight);
    EXPECT_GT(para.GetTextHeightForWidth(drawer, w - 1, nullptr, -1), 2 * lineHeight);
}

TEST_F(STMLFonts, RunsFontsColoursGolden)
{
    ZpSTMLTestDrawer drawer(320, 200);
    ZpSTML doc;
    doc.SetText(ZpString("<left><l2>Headline</l2> <s>small print</s></left>"
                         "<p>Plain, <b>bold</b>, <i>italic</i>, <cred>red</cred>, <cgreen>green</cgreen>, "
                         "<cblue>blue</cblue>, <cdark>dark</cdark> and <ci>inverse video</ci> on one baseline "
                         "with <l3>large</l3> text."
                         "<hline><p invert=1>An inverted paragraph with <cred>red</cred>."
                         "<p fill=3060C0 fillalpha=0><clight>On a filled background</clight>"
                         "<center><l1>Centred</l1></center>"));
    doc.DrawText(drawer, ZpRect(4, 4, 315, 195), false, -1, ZpColor());
    expectGolden(drawer.GetBitmap(), "runs_fonts_colours");
}

TEST_F(STMLFonts, JustificationGolden)
{
    ZpSTMLTestDrawer drawer(300, 210);
    ZpSTML doc;
    const char* const kText = "The quick brown fox jumps over the lazy dog. Pack my box with five dozen "
                              "liquor jugs! Sphinx of black quartz, judge my vow.";
    doc.SetText(ZpString("<justify>") + ZpString(kText) + ZpString("</justify><hline size=1 vspace=3>") +
                ZpString("<left>") + ZpString(kText) + ZpString("</left><hline size=1 vspace=3>") +
                ZpString("<right>") + ZpString(kText) + ZpString("</right>"));
    doc.DrawText(drawer, ZpRect(6, 4, 293, 205), false, -1, ZpColor());
    expectGolden(drawer.GetBitmap(), "justification");
}

TEST_F(STMLFonts, TablesListsImagesGolden)
{
    ZpSTMLTestDrawer drawer(320, 260);
    ZpBitmap picture;
    picture.Create(ZpSize{20, 14}, false);
    ZpDrawerToZpBitmap(&picture).FillRectangleGradient(ZpRect(0, 0, 19, 13), ZpColor(200, 40, 0, 255),
                                                       ZpColor(40, 200, 240, 255), 1, ZpColorOp::Copy);
    ZpSTML doc;
    doc.AddImage(0, 0, 0, &picture);
    doc.AddImage(int32_t('l' | 'o' << 8 | 'g' << 16 | 'o' << 24), 1, ZpParseStdIcon("bullet3"));
    doc.SetText(ZpString("<left><b>Table</b>"
                         "<tr border=1 padding=2 cellspaces=4><td width=30% fill=E0E8F0>Name<td>Value "
                         "that wraps over more than one line of the cell</tr>"
                         "<tr><td autosize=1><img number=0><td valign=center>Image of the table, "
                         "<img id=logo> by id, <img bitmap=yes> a bitmap<td width=40 border=1>px</tr>"
                         "<li size=1>First item</li><li>Second item, long enough to wrap under "
                         "itself</li><li size=3><cred>Third</cred></li>"
                         "<p>Indicator <indicator width=120 height=12 value=0.25 middle=0.5 "
                         "color=40A040> and rectangle <rectangle width=30 height=10 color=C04040 "
                         "bordercolor=202020>"));
    doc.DrawText(drawer, ZpRect(4, 4, 315, 255), false, -1, ZpColor());
    expectGolden(drawer.GetBitmap(), "tables_lists_images");
}

TEST_F(STMLFonts, TagSetsGolden)
{
    ZpSTMLTestDrawer drawer(300, 120);
    // Set k uses set k-1 three times: 3^11 tags, more than the budget, within the depth limit.
    std::string tripling = "<tagset name=s0><cblue></tagset>";
    for (int k = 1; k <= 11; ++k)
    {
        const std::string previous = "<s" + std::to_string(k - 1) + ">";
        tripling += "<tagset name=s" + std::to_string(k) + ">" + previous + previous + previous + "</tagset>";
    }
    ZpSTML doc;
    doc.SetText(ZpString::FromUTF8("<tagset name=name><b><cred></tagset><tagset name=shortcut><p><cgreen></tagset>"
                                   "<tagset name=loop><i><loop></tagset>" +
                                   tripling +
                                   "<left>The <name>name</name> tag set, then a <shortcut>shortcut "
                                   "paragraph</shortcut> and a <loop>self-recursive</loop> set that ends. "
                                   "<p>A set of <s11>3^11 tags, cut by the budget, stays blue</s11>" +
                                   std::string("<p>Escaped: ") + ZpSTMLEscape("<b>not bold</b> & co").ToUTF8String()));
    doc.DrawText(drawer, ZpRect(4, 4, 295, 115), false, -1, ZpColor());
    expectGolden(drawer.GetBitmap(), "tag_sets");
}

// Objects drawn into a white 100 x 20 box: which columns of the middle row change.
TEST(ZpSTML, ObjectExtents)
{
    struct Case
    {
        const char* markup;
        int32_t first, last; // changed columns of row 10, -1 for none
    };
    const Case kCases[] = {
        // Bar from x(0.25) to x(0.5) of the box 0..99 (truncated), no border.
        {"<indicator width=100 height=20 value=0.25 middle=0.5 bordercolor=00000000>", 24, 49},
        // A value outside [min, max] is clamped to max.
        {"<indicator width=100 height=20 value=7 middle=0.5 bordercolor=00000000>", 49, 99},
        // An empty range: the marker (x - 1 to x + 1) at the left edge and the outline one pixel
        // inside the box.
        {"<indicator width=100 height=20 value=1 min=1 max=1 color=00000000>", 0, 98},
        // An outline only: the transparent fill leaves the inside white.
        {"<rectangle width=100 height=20 color=00000000 bordercolor=000000>", 0, 99},
        {"<hline width=100 size=20 vspace=0 hspace=10>", 10, 89},
    };
    for (const Case& c : kCases)
    {
        ZpSTMLTestDrawer drawer(100, 20);
        ZpSTML doc;
        doc.SetText(ZpString(c.markup));
        doc.DrawText(drawer, ZpRect(0, 0, 99, 19), false, -1, ZpColor());
        int32_t first = -1, last = -1;
        for (int32_t x = 0; x < 100; ++x)
            if (drawer.GetBitmap().GetPixel(x, 10) != ZpColor(255, 255, 255, 255))
            {
                if (first < 0)
                    first = x;
                last = x;
            }
        EXPECT_EQ(first, c.first) << c.markup;
        EXPECT_EQ(last, c.last) << c.markup;
    }
    // The outline's inside stays white.
    ZpSTMLTestDrawer drawer(100, 20);
    ZpSTML doc;
    doc.SetText(ZpString("<rectangle width=100 height=20 color=00000000 bordercolor=000000>"));
    doc.DrawText(drawer, ZpRect(0, 0, 99, 19), false, -1, ZpColor());
    EXPECT_EQ(drawer.GetBitmap().GetPixel(50, 10), ZpColor(255, 255, 255, 255));
    EXPECT_NE(drawer.GetBitmap().GetPixel(50, 0), ZpColor(255, 255, 255, 255));
}
