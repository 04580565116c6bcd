// Aligned text through the bitmap drawer with the DejaVu fonts: glyph masks against PIL's
// rendering (tests/data/graphics/gen_glyph_masks.py), the shadow rules, and whole scenes against
// golden PNGs under tests/golden/graphics (ZP_UPDATE_GOLDEN=1 rewrites them).
#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "graphics/zp_font.h"
#include "graphics/zp_text_layout.h"
#include "zp_image_test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

using namespace zp_image_test;

namespace {

// Loads DejaVu faces from the system font directory, draws with them into memory bitmaps, and
// judges the pixels in three ways: glyph masks against a text table, two bitmaps drawn by
// different routes against each other, and whole scenes against stored images. The fixture skips a
// test when the base face cannot be read. A test then gets a font from font(), a filled target
// from blank(), and draws through a drawer that points at that bitmap, so the bitmap has to
// outlive the drawer. Scene tests end by handing the bitmap to expectGolden(), which either
// compares it or rewrites the stored image.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu";

class AlignedTextTest : public testing::Test
{
protected:
    // GTEST_SKIP here keeps the test body from running. Only the plain sans face is probed; the
    // serif, bold and mono faces are expected to be installed beside it.
    void SetUp() override
    {
        std::vector<uint8_t> probe;
        if (!ReadFileBytes(std::string(kDejaVu) + "/DejaVuSans.ttf", probe))
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }

    // Each call loads a separate font that the caller owns, so a style set on one, such as the
    // slanted font further down, does not reach the others.
    static std::unique_ptr<ZpFont> font(const char* file, double size)
    {
        auto f = std::make_unique<ZpFont>();
        ZpFontDescriptor d;
        d.SetFilePath(ZpString::FromUTF8(std::string(kDejaVu) + "/" + file));
        f->LoadFile(d);
        f->SetPixelSize(size, 0);
        return f;
    }

    static void blank(ZpBitmap& b, int32_t w, int32_t h, ZpColor c)
    {
        b.Create(ZpSize{w, h}, true);
        b.Fill(c);
    }

    // Compares with tests/golden/graphics/<name>.png; writes <name>.actual.png beside the build on
    // a difference.
    static void expectGolden(const ZpBitmap& bitmap, const std::string& name)
    {
        const std::string golden = SourcePath("tests/golden/graphics/" + name + ".png");
        const char* update = std::getenv("ZP_UPDATE_GOLDEN");
        // Only the first character counts: "1" rewrites the image and returns before any
        // comparison, while an unset variable, an empty one or "0" compares.
        if (update && *update == '1')
        {
            bitmap.SavePNGFile(ZpString::FromUTF8(golden));
            return;
        }
        ZpBitmap expected;
        std::vector<uint8_t> bytes;
        // ASSERT leaves this function, not the calling test, so callers make expectGolden their
        // last statement.
        ASSERT_TRUE(ReadFileBytes(golden, bytes)) << golden;
        ByteStream stream(bytes);
        expected.LoadPNG(stream);
        const std::string difference = FirstDifference(ToRGBA(bitmap), ToRGBA(expected), bitmap.GetWidth());
        if (!difference.empty())
            bitmap.SavePNGFile(ZpString::FromUTF8(EnvPath("ZP_BINARY_DIR", "/tmp") + "/" + name + ".actual.png"));
        EXPECT_EQ(difference, "") << name;
    }
};

// It holds no line breaks, so the lines seen in the alignment scene come from wrapping alone.
const char* const kParagraph = "The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor jugs! "
                               "Sphinx of black quartz, judge my vow.";

} // namespace

TEST_F(AlignedTextTest, GlyphMasksMatchPIL)
{
    std::ifstream table(DataPath("graphics/dejavu_glyphs.txt"));
    std::string file, hex;
    int size, code, width, height;
    int checked = 0;
    // Each row needs all six fields, even for a glyph without pixels, because a failed read ends
    // the loop. The count after the loop notices a table that stops early.
    while (table >> file >> size >> code >> width >> height >> hex)
    {
        SCOPED_TRACE(file + " " + std::to_string(size) + " " + std::to_string(code));
        std::unique_ptr<ZpFont> f = font(file.c_str(), size);
        const ZpGlyph& glyph = *f->GetGlyph(uint16_t(code));
        // A blank glyph may have no mask at all or a mask in run form with no runs; both mean that
        // nothing is painted.
        if (width == 0)
        {
            EXPECT_TRUE(glyph.mask == nullptr || (glyph.mask->HasRuns() && glyph.mask->GetRuns().empty()));
            ++checked;
            continue;
        }
        ASSERT_NE(glyph.mask, nullptr);
        // The covered pixels of the mask, cropped like PIL's.
        const ZpAlphaMask& m = *glyph.mask;
        // The box starts inside out, so the first covered pixel sets all four edges. With no
        // covered pixel, x1 - x0 + 1 is minus the mask width and cannot match the positive width
        // from the table.
        int32_t x0 = m.GetWidth(), y0 = m.GetHeight(), x1 = -1, y1 = -1;
        for (int32_t y = 0; y < m.GetHeight(); ++y)
            for (int32_t x = 0; x < m.GetWidth(); ++x)
                if (m.GetValue(x, y))
                {
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        // Checking the size first means the strings compared below cover the same number of
        // pixels.
        ASSERT_EQ(x1 - x0 + 1, width);
        ASSERT_EQ(y1 - y0 + 1, height);
        std::string got;
        static const char digits[] = "0123456789abcdef";
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
            {
                // Two digits per pixel, high half first: a coverage of 200 is 0xc8 and gives "c8".
                got += digits[m.GetValue(x, y) >> 4];
                got += digits[m.GetValue(x, y) & 15];
            }
        EXPECT_EQ(got, hex);
        ++checked;
    }
    // A table that cannot be opened leaves the count at 0, which would otherwise pass unnoticed.
    EXPECT_EQ(checked, 24);
}

TEST_F(AlignedTextTest, ShadowRules)
{
    std::unique_ptr<ZpFont> f12 = font("DejaVuSans.ttf", 12);
    // The shadow comparison below needs a font above the height limit of 10.
    ASSERT_GT(f12->GetLineHeight(), 10);
    const ZpRect rect(4, 3, 90, 30);
    const ZpString text("Shadow");
    const ZpColor white(255, 255, 255, 255);
    const ZpColor grey(128, 128, 128, 255);

    // White text with shadow alpha 100: the black shadow of alpha (256 * 100) >> 8 = 100 one pixel
    // right and down, painted first.
    ZpBitmap drawn, reference;
    blank(drawn, 100, 40, grey);
    blank(reference, 100, 40, grey);
    ZpDrawerToZpBitmap d(&drawn), plain(&reference);
    d.SetTextShadowAlpha(100);
    d.AlignedTextOut(f12.get(), rect, text, 0, white, ZpColorOp::Alphablend);
    // All four edges move by one, so the box keeps its size and the layout stays the same.
    // Painting this after the white text would darken the white pixels it overlaps.
    plain.AlignedTextOut(f12.get(), ZpRect(5, 4, 91, 31), text, 0, ZpColor(0, 0, 0, 100), ZpColorOp::Alphablend);
    plain.AlignedTextOut(f12.get(), rect, text, 0, white, ZpColorOp::Alphablend);
    EXPECT_EQ(FirstDifference(ToRGBA(drawn), ToRGBA(reference), 100), "");
    ZpBitmap noShadow;
    blank(noShadow, 100, 40, grey);
    ZpDrawerToZpBitmap(&noShadow).AlignedTextOut(f12.get(), rect, text, 0, white, ZpColorOp::Alphablend);
    // The equality above would also hold if the black text left no trace, so the shadow must be
    // shown to change pixels.
    EXPECT_NE(ToRGBA(noShadow), ToRGBA(drawn));

    // Transparent text paints nothing, and its shadow alpha ((0 + 1) * 255) >> 8 is 0 too.
    ZpBitmap clear;
    blank(clear, 100, 40, grey);
    // One snapshot serves the following cases, since each must leave the bitmap untouched.
    const std::vector<uint8_t> before = ToRGBA(clear);
    ZpDrawerToZpBitmap c(&clear);
    c.SetTextShadowAlpha(255);
    c.AlignedTextOut(f12.get(), rect, text, 0, ZpColor(255, 255, 255, 0), ZpColorOp::Alphablend);
    EXPECT_EQ(ToRGBA(clear), before);
    // Operations 0 and 17 paint nothing.
    for (int32_t op : {0, 17})
        c.AlignedTextOut(f12.get(), rect, text, 0, white, ZpColorOp(op));
    // The shadow alpha is still 255 here, so these operations must suppress the shadow as well as
    // the text.
    EXPECT_EQ(ToRGBA(clear), before);
    // No font, no text.
    c.AlignedTextOut(nullptr, rect, text, 0, white, ZpColorOp::Alphablend);
    EXPECT_EQ(ToRGBA(clear), before);

    // A font whose line height is 10 or less gets no shadow.
    for (double size = 5; size < 12; ++size)
    {
        std::unique_ptr<ZpFont> small = font("DejaVuSans.ttf", size);
        // The limit concerns line height, not pixel size, so the loop ends at the first size whose
        // lines are taller than 10.
        if (small->GetLineHeight() > 10)
            break;
        ZpBitmap a, b;
        blank(a, 100, 40, grey);
        blank(b, 100, 40, grey);
        ZpDrawerToZpBitmap withAlpha(&a);
        withAlpha.SetTextShadowAlpha(255);
        withAlpha.AlignedTextOut(small.get(), rect, text, 0, white, ZpColorOp::Alphablend);
        ZpDrawerToZpBitmap(&b).AlignedTextOut(small.get(), rect, text, 0, white, ZpColorOp::Alphablend);
        EXPECT_EQ(ToRGBA(a), ToRGBA(b)) << size;
    }
}

TEST_F(AlignedTextTest, ViewsDrawTextWithAlphablendAtTheirOrigin)
{
    std::unique_ptr<ZpFont> f = font("DejaVuSerif.ttf", 14);
    ZpBitmap a, b;
    blank(a, 120, 40, ZpColor(40, 60, 80, 255));
    blank(b, 120, 40, ZpColor(40, 60, 80, 255));
    ZpDrawerToZpBitmap inner(&a), direct(&b);
    ZpDrawer view(&inner, 10, 5);
    // The view adds its origin: (0, 0, 100, 30) moved by (10, 5) is (10, 5, 110, 35). The Invert
    // passed here must have no effect, as the reference is drawn with Alphablend.
    view.AlignedTextOut(f.get(), ZpRect(0, 0, 100, 30), ZpString("Offset"), 1, ZpColor(0, 200, 255, 255),
                        ZpColorOp::Invert);
    direct.AlignedTextOut(f.get(), ZpRect(10, 5, 110, 35), ZpString("Offset"), 1, ZpColor(0, 200, 255, 255),
                          ZpColorOp::Alphablend);
    EXPECT_EQ(FirstDifference(ToRGBA(a), ToRGBA(b), 120), "");
}

TEST_F(AlignedTextTest, AlignmentAndWrappingGolden)
{
    std::unique_ptr<ZpFont> f = font("DejaVuSans.ttf", 12);
    ZpBitmap b;
    blank(b, 340, 260, ZpColor(255, 255, 255, 255));
    ZpDrawerToZpBitmap d(&b);
    // ZpColor takes blue, green, red, alpha, so this frame is a pale blue.
    const ZpColor frame(200, 160, 160, 255), ink(30, 20, 10, 255);
    const int32_t flags[] = {kZpTextCentre & 0, kZpTextCentre, kZpTextRight, kZpTextJustify};
    for (int32_t i = 0; i < 4; ++i)
    {
        // Panels are 160 x 120 with 6 pixels between them. For i = 3 the box is (172, 132, 331,
        // 251), which still fits the 340 x 260 bitmap.
        const ZpRect r(6 + (i % 2) * 166, 6 + (i / 2) * 126, 6 + (i % 2) * 166 + 159, 6 + (i / 2) * 126 + 119);
        d.Rectangle(r, frame, ZpColorOp::Copy);
        d.AlignedTextOut(f.get(), ZpRect(r.left + 3, r.top + 3, r.right - 3, r.bottom - 3), ZpString(kParagraph),
                         flags[i], ink, ZpColorOp::Alphablend);
    }
    expectGolden(b, "text_alignment");
}

TEST_F(AlignedTextTest, VerticalPlacementGolden)
{
    std::unique_ptr<ZpFont> serif = font("DejaVuSerif.ttf", 13);
    ZpBitmap b;
    blank(b, 340, 130, ZpColor(250, 245, 235, 255));
    ZpDrawerToZpBitmap d(&b);
    const ZpColor frame(90, 160, 90, 255), ink(120, 30, 0, 255);
    struct Panel
    {
        int32_t flags;
        const char* text;
    };
    const Panel panels[] = {{0, "Top\nsecond line"},
                            {kZpTextVCentre | kZpTextCentre, "Middle\nof the box"},
                            {kZpTextBottom | kZpTextRight, "Bottom\nright"},
                            {kZpTextSingleLine, "Single line that runs past the edge of its box\nnot shown"}};
    for (int32_t i = 0; i < 4; ++i)
    {
        const ZpRect r(6 + i * 83, 6, 6 + i * 83 + 78, 123);
        d.Rectangle(r, frame, ZpColorOp::Copy);
        // The clip lies one pixel inside the frame, so the long line of the last panel is cut
        // there and cannot paint over the frame.
        d.SetClipRect(ZpRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1));
        d.AlignedTextOut(serif.get(), ZpRect(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2),
                         ZpString(panels[i].text), panels[i].flags, ink, ZpColorOp::Alphablend);
        // The drawer's clip is kept by the bitmap. Without this reset the next panel's frame would
        // be cut to the previous panel's box and vanish.
        b.ResetClip();
    }
    expectGolden(b, "text_vertical");
}

TEST_F(AlignedTextTest, ShadowAndOperationsGolden)
{
    std::unique_ptr<ZpFont> bold = font("DejaVuSerif-Bold.ttf", 18);
    std::unique_ptr<ZpFont> mono = font("DejaVuSansMono.ttf", 11);
    std::unique_ptr<ZpFont> slanted = font("DejaVuSans.ttf", 15);
    slanted->SetStyleTransform(true, true);
    ZpBitmap b;
    blank(b, 300, 150, ZpColor(0, 0, 0, 255));
    ZpDrawerToZpBitmap d(&b);
    // Add and Invert depend on what lies beneath, so a varying background exercises them with many
    // values. Edges are inclusive, so this covers the whole 300 x 150 bitmap.
    d.FillRectangleGradient(ZpRect(0, 0, 299, 149), ZpColor(160, 90, 40, 255), ZpColor(40, 120, 200, 255), 1,
                            ZpColorOp::Copy);
    d.SetTextShadowAlpha(160);
    d.AlignedTextOut(bold.get(), ZpRect(8, 6, 291, 40), ZpString("Shadowed caption"), kZpTextCentre,
                     ZpColor(255, 255, 255, 255), ZpColorOp::Alphablend);
    // The shadow alpha stays with the drawer between calls and would otherwise apply to the lines
    // below.
    d.SetTextShadowAlpha(0);
    d.AlignedTextOut(mono.get(), ZpRect(8, 44, 291, 70), ZpString("Add: 0123456789 {}[]<>"), 0,
                     ZpColor(60, 60, 60, 255), ZpColorOp::Add);
    d.AlignedTextOut(mono.get(), ZpRect(8, 62, 291, 90), ZpString("Invert: the quick brown fox"), 0,
                     ZpColor(0, 0, 0, 255), ZpColorOp::Invert);
    d.AlignedTextOut(slanted.get(), ZpRect(8, 82, 291, 145),
                     ZpString::FromUTF8("Synthetic bold italic, justified and wrapped over several lines: "
                                        "Ünïcödé façade € 1½"),
                     kZpTextJustify, ZpColor(20, 240, 250, 200), ZpColorOp::Alphablend);
    expectGolden(b, "text_shadow_ops");
}
