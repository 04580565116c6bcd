// Text layout and drawing with a synthetic glyph source: wrapping, alignment, justification,
// termination on rectangles narrower than a glyph, and glyph placement.
#include "graphics/zp_text_draw.h"
#include "graphics/zp_text_layout.h"

#include "tests/graphics/zp_raster_test_util.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Letters advance 5, 'i' 2, 'W' 9, space 3, tab 4; printable glyphs have a full mask one pixel
// narrower than their advance and 6 rows high standing on the baseline.
class TestFont : public ZpGlyphSource
{
public:
    int32_t GetAscent() const override { return 8; }
    int32_t GetLineHeight() const override { return 10; }
    int32_t GetSpaceBetweenChars() const override { return mSpacing; }
    ZpGlyph* GetGlyph(uint16_t c) override
    {
        auto found = mGlyphs.find(c);
        if (found != mGlyphs.end())
            return &found->second;
        ZpGlyph& g = mGlyphs[c];
        g.valid = 1;
        g.advanceX = c == 'i' ? 2 : c == 'W' ? 9 : c == ' ' ? 3 : c == '\t' ? 4 : c < 32 ? 0 : 5;
        g.top = 8 - 6;
        if (c > 32 && g.advanceX > 1)
        {
            auto* mask = new ZpAlphaMask; // the glyph owns it
            mask->Create(g.advanceX - 1, 6);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < g.advanceX - 1; ++x)
                    mask->SetValue(x, y, 255);
            mask->BuildRuns();
            g.mask = mask;
        }
        return &g;
    }
    int32_t mSpacing = 0;

private:
    std::map<uint16_t, ZpGlyph> mGlyphs;
};

struct Line
{
    int32_t x, y, width, visible, consumed;
    bool operator==(const Line&) const = default;
};

// Every line the drawer would visit, by walking the layout the way the drawer does.
std::vector<Line> lines(const char* text, int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t flags,
                        ZpTextLayout* first = nullptr)
{
    static TestFont font;
    ZpTextRun run{ZpString(text), &font, 0};
    ZpTextLayout layout = ZpTextLayout::Start(left, top, right, bottom, &run, flags);
    if (first)
        *first = layout;
    std::vector<Line> out;
    while (layout.lineIndex < layout.lineCount)
    {
        out.push_back(Line{layout.x, layout.y, layout.width, layout.visible, layout.consumed});
        if (!layout.NextLine())
            break;
        ++layout.lineIndex;
        if (out.size() > 1000)
            break;
    }
    return out;
}

} // namespace

TEST(ZpTextLayout, WordWrapBreaksAfterTheLastBlank)
{
    ZpTextLayout first;
    EXPECT_EQ(lines("aaa bbb ccc", 0, 0, 39, 99, 0, &first), (std::vector<Line>{{0, 0, 33, 7, 8}, {0, 10, 15, 3, 3}}));
    EXPECT_EQ(first.lineCount, 2);
    EXPECT_EQ(first.totalHeight, 20);
    EXPECT_EQ(first.widest, 33);
    // Of several blanks only the last is dropped.
    EXPECT_EQ(lines("aa   bb", 0, 0, 19, 99, 0), (std::vector<Line>{{0, 0, 16, 4, 5}, {0, 10, 10, 2, 2}}));
    // A word longer than the rectangle is cut after the last character that fits.
    EXPECT_EQ(lines("aaaaaaaaaa", 0, 0, 21, 99, 0),
              (std::vector<Line>{{0, 0, 20, 4, 4}, {0, 10, 20, 4, 4}, {0, 20, 10, 2, 2}}));
    // Exactly fitting.
    EXPECT_EQ(lines("aaaa", 0, 0, 19, 99, 0), (std::vector<Line>{{0, 0, 20, 4, 4}}));
    // Carriage return and newline: the return is visible (skipped when drawing) and a break point.
    EXPECT_EQ(lines("aa\r\nbb", 0, 0, 99, 99, 0), (std::vector<Line>{{0, 0, 10, 3, 4}, {0, 10, 10, 2, 2}}));
}

TEST(ZpTextLayout, NarrowRectanglesEndTheLayout)
{
    ZpTextLayout first;
    EXPECT_TRUE(lines("Wab", 0, 0, 7, 99, 0, &first).empty());
    EXPECT_EQ(first.lineCount, 0);
    EXPECT_EQ(first.totalHeight, 0);
    EXPECT_EQ(first.widest, 0);
    EXPECT_TRUE(lines("aaaa", 5, 0, 4, 99, 0).empty());
    EXPECT_TRUE(lines("aaaa", 0, 0, -2000000000, 99, 0).empty());
    // A blank wider than the rectangle is taken alone (nothing visible), then the letter ends it.
    EXPECT_EQ(lines(" a", 0, 0, 1, 99, 0), (std::vector<Line>{{0, 0, 0, 0, 1}}));
    EXPECT_TRUE(lines("", 0, 0, 99, 99, 0).empty());
    // Huge rectangles (the measuring helpers) take everything.
    EXPECT_EQ(lines("a b", -2147483647 - 1, 0, 2147483647, 2147483647, 0).size(), 1u);
}

TEST(ZpTextLayout, SingleLine)
{
    EXPECT_EQ(lines("abc\ndef", 0, 0, 3, 99, kZpTextSingleLine), (std::vector<Line>{{0, 0, 15, 3, 3}}));
    EXPECT_EQ(lines("abc ", 0, 0, 99, 99, kZpTextSingleLine), (std::vector<Line>{{0, 0, 18, 3, 3}}));
}

TEST(ZpTextLayout, HorizontalAndVerticalPlacement)
{
    // Width 40 in 100: right 60 in, centred 30 in ((60 + 1) >> 1).
    EXPECT_EQ(lines("aaaaaaaa", 10, 0, 109, 99, kZpTextRight)[0].x, 70);
    EXPECT_EQ(lines("aaaaaaaa", 10, 0, 109, 99, kZpTextCentre)[0].x, 40);
    EXPECT_EQ(lines("aaaaaaaaa", 10, 0, 109, 99, kZpTextCentre)[0].x, 38);
    EXPECT_EQ(lines("aa", 0, 0, 99, 99, kZpTextBottom)[0].y, 90);
    EXPECT_EQ(lines("aa", 0, 0, 99, 99, kZpTextVCentre | kZpTextBottom)[0].y, 45);
    // A block taller than the rectangle starts at the top.
    EXPECT_EQ(lines("a\na\na", 0, 5, 99, 20, kZpTextVCentre)[0].y, 5);
    // A following line is visited only while its top is not below the bottom.
    EXPECT_EQ(lines("a\na\na\na", 0, 0, 99, 11, 0).size(), 2u);
}

TEST(ZpTextLayout, JustificationAmounts)
{
    ZpTextLayout layout;
    layout.left = 0;
    layout.rectWidth = 100;
    layout.flags = kZpTextJustify;
    layout.width = 80;
    layout.consumed = 21;
    layout.PlaceLine(0);
    EXPECT_EQ(layout.gap, 1);
    EXPECT_EQ(layout.remainder, 0);
    layout.consumed = 41;
    layout.PlaceLine(0);
    EXPECT_EQ(layout.gap, 0);
    EXPECT_EQ(layout.remainder, 20);
    layout.ended = 1;
    layout.PlaceLine(0);
    EXPECT_EQ(layout.gap, 0);
    EXPECT_EQ(layout.remainder, 0);
    // Five characters with one blank, free width 10, broken by a word that did not fit.
    TestFont font;
    ZpTextRun run{ZpString("aa bb cccc"), &font, 0};
    ZpTextLayout started = ZpTextLayout::Start(0, 0, 33, 99, &run, kZpTextJustify);
    EXPECT_EQ(started.width, 23);
    EXPECT_EQ(started.consumed, 6);
    EXPECT_EQ(started.gap, 11 / 5);
    EXPECT_EQ(started.remainder, 11 - 5 * (11 / 5));
}

TEST(ZpTextLayout, GlyphsLandOnTheBaseline)
{
    TestFont font;
    ZpCanaryBitmap b(60, 30);
    b.FillInside(ZpColor(0, 0, 0, 0));
    const ZpSolidOperator<ZpColorOp::Copy> copy(ZpColor(10, 20, 30, 255));
    b.AlignedTextOutT(5, 4, 60, 30, ZpString("ai\tW"), &font, 0, copy);
    // 'a' at x 5: mask 4 wide from row 4 + 8 - 8 + 2 = 6, 6 rows.
    EXPECT_EQ(b.GetPixel(5, 6), ZpColor(10, 20, 30, 255));
    EXPECT_EQ(b.GetPixel(8, 11), ZpColor(10, 20, 30, 255));
    EXPECT_EQ(b.GetPixel(9, 6), ZpColor(0, 0, 0, 0));
    EXPECT_EQ(b.GetPixel(5, 5), ZpColor(0, 0, 0, 0));
    EXPECT_EQ(b.GetPixel(5, 12), ZpColor(0, 0, 0, 0));
    // 'i' at 10 (mask 1 wide), tab advances 4, 'W' at 16.
    EXPECT_EQ(b.GetPixel(10, 6), ZpColor(10, 20, 30, 255));
    EXPECT_EQ(b.GetPixel(11, 6), ZpColor(0, 0, 0, 0));
    EXPECT_EQ(b.GetPixel(16, 6), ZpColor(10, 20, 30, 255));
    EXPECT_EQ(b.GetPixel(15, 6), ZpColor(0, 0, 0, 0));
    EXPECT_TRUE(b.BorderIntact());
    // Character spacing adds to every advance.
    font.mSpacing = 2;
    b.FillInside(ZpColor(0, 0, 0, 0));
    b.AlignedTextOutT(5, 4, 60, 30, ZpString("aa"), &font, 0, copy);
    EXPECT_EQ(b.GetPixel(12, 6), ZpColor(10, 20, 30, 255));
    EXPECT_EQ(b.GetPixel(11, 6), ZpColor(0, 0, 0, 0));
}

TEST(ZpTextLayout, NothingOutsideTheClipUnderAnyOperation)
{
    TestFont font;
    auto draw = [&](auto k) {
        constexpr ZpColorOp op = decltype(k)::value;
        ZpCanaryBitmap b(30, 20);
        b.FillInside(ZpColor(40, 50, 60, 0));
        b.AlignedTextOutT(-7, -3, 40, 40, ZpString("Wide words wrap, and wrap again\nand again"), &font, kZpTextJustify,
                          ZpSolidOperator<op>(ZpColor(200, 100, 50, 160)));
        b.AlignedTextOutT(20, 10, 22, 12, ZpString("narrow"), &font, kZpTextCentre,
                          ZpSolidOperator<op>(ZpColor(200, 100, 50, 160)));
        EXPECT_TRUE(b.BorderIntact()) << ZpGetColorOpIdentifier(op);
    };
    for (int v = 1; v <= 16; ++v)
        ZpDispatchColorOp(ZpColorOp(v), draw);
}
