// Golden images: every primitive drawn under a few colour operations onto one patterned bitmap,
// compared pixel for pixel with tests/golden/raster/<operation>.png. Run with ZP_UPDATE_GOLDENS=1
// to write the images after a deliberate change (and look at them before committing).
#include "graphics/zp_text_draw.h"

#include "core/zp_string.h"
#include "tests/graphics/zp_image_test_util.h"
#include "tests/graphics/zp_raster_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace {

// Glyphs made of stripes, so that masks with partial coverage and runs take part.
class StripeFont : public ZpGlyphSource
{
public:
    int32_t GetAscent() const override { return 7; }
    int32_t GetLineHeight() const override { return 9; }
    int32_t GetSpaceBetweenChars() const override { return 1; }
    // Builds a glyph on first request and returns the cached one afterwards. The returned pointer
    // stays valid while the font lives, because std::map does not move its elements when others
    // are added.
    ZpGlyph* GetGlyph(uint16_t c) override
    {
        auto found = mGlyphs.find(c);
        if (found != mGlyphs.end())
            return &found->second;
        ZpGlyph& g = mGlyphs[c];
        g.valid = 1;
        // Widths vary with the character: 'A' is 65, 65 % 3 is 2, so it advances by 6 and has a
        // mask 5 pixels wide. The space and control characters get no mask.
        g.advanceX = c == ' ' ? 3 : 4 + (c % 3);
        if (c > 32)
        {
            auto* mask = new ZpAlphaMask;
            mask->Create(g.advanceX - 1, 7);
            // Coverage is 0, 120 or 240 in diagonal stripes, and the character code shifts their
            // phase.
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < g.advanceX - 1; ++x)
                    mask->SetValue(x, y, uint8_t(((x + y + c) % 3) * 120));
            mask->BuildRuns();
            g.mask = mask;
        }
        return &g;
    }

private:
    std::map<uint16_t, ZpGlyph> mGlyphs;
};

// No channel wraps at this size, and alpha runs from 60 in the top row to 180 in the bottom row,
// so every source pixel is partly transparent.
ZpBitmap sourceImage()
{
    ZpBitmap b(ZpSize{7, 5}, false);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            b.PixelAt(x, y) = ZpColor(uint8_t(x * 36), uint8_t(y * 60), uint8_t(255 - x * 30), uint8_t(60 + 30 * y));
    return b;
}

template <ZpColorOp kOp>
ZpBitmap drawScene()
{
    ZpBitmap b(ZpSize{96, 72}, false);
    // The destination alpha is a checkerboard of 8-pixel squares: one kind is opaque, the other
    // takes x * 3 modulo 256, so the operations meet opaque, partial and fully transparent pixels.
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 96; ++x)
            b.PixelAt(x, y) = ZpColor(uint8_t(60 + x), uint8_t(200 - y * 2), uint8_t(90 + y),
                                      uint8_t(((x / 8 + y / 8) & 1) ? 255 : (x * 3) & 255));
    // Leaves a border of two pixels on each side. Some shapes below reach into it, such as the
    // stretch starting at x = 0, so clipping is part of the image.
    b.SetClipRect(ZpRect(2, 2, 93, 69));
    const ZpSolidOperator<kOp> red(ZpColor(40, 60, 230, 200));
    const ZpSolidOperator<kOp> blue(ZpColor(220, 90, 20, 255));
    const ZpSourceOperator<kOp> source(180);
    const ZpBitmap image = sourceImage();
    b.FillRectangleT(4, 4, 20, 12, red);
    b.RectangleT(ZpRect(22, 4, 36, 14), blue);
    b.BitBltT(38, 3, 50, 10, image, 0, 0, source);
    b.PatBltT(52, 3, 70, 12, image, 1, 1, 4, 3, source, 50, 1);
    b.CircleT(ZpPoint{80, 10}, 8, red);
    b.FillCircleT(ZpPoint{12, 26}, 9, blue);
    b.RoundRectangleT(24, 18, 44, 32, 5, red);
    b.FillRoundRectangleT(46, 18, 66, 32, 6, blue);
    b.StretchBltT(68, 20, 92, 34, image, 0.0f, 0.0f, 6.0f, 4.0f, source);
    b.StretchBltHT(0, 36, 20, 46, image, 0.5f, 1, 5.5f, 3, source);
    b.StretchBltVT(22, 36, 40, 50, image, 2, 0.25f, 4, 3.75f, source);
    b.LineToPreciseT(42.25, 36.5, 66.75, 49.125, red);
    b.LineT(42, 50, 66, 38, blue);
    // The points are joined in an order that makes the edges cross, so the golden image also fixes
    // how the centre of the star is filled.
    const ZpPoint star[] = {{80, 36}, {86, 52}, {70, 42}, {92, 42}, {74, 52}};
    b.FillPolygonT(star, 5, red);
    ZpAlphaMask mask;
    mask.Create(20, 10);
    // The mask is 20 by 10, exactly the inclusive target rectangle below, and its coverage wraps
    // through the whole byte range.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            mask.SetValue(x, y, uint8_t((x * 13 + y * 29) & 255));
    b.DrawAlphaMaskT(2, 54, 21, 63, mask, 0, 0, blue, false);
    StripeFont font;
    b.AlignedTextOutT(24, 52, 92, 71, ZpString("Raster text wraps\tand justifies here"), &font, kZpTextJustify, red);
    b.ResetClip();
    return b;
}

template <ZpColorOp kOp>
void checkGolden()
{
    const ZpBitmap scene = drawScene<kOp>();
    const std::string name = std::string("tests/golden/raster/") + ZpGetColorOpIdentifier(kOp) + ".png";
    const std::string path = zp_image_test::SourcePath(name);
    const char* update = std::getenv("ZP_UPDATE_GOLDENS");
    // Only a value starting with 1 writes the image, and then nothing is compared.
    if (update && *update == '1')
    {
        scene.SavePNGFile(ZpString::FromUTF8(path));
        return;
    }
    ZpBitmap golden;
    try
    {
        golden.LoadPNGFile(ZpString::FromUTF8(path));
    }
    catch (...)
    {
        FAIL() << "cannot read " << path;
    }
    // Both sides are checked here because FirstDifference compares only byte counts: 72 by 96
    // would have the same size as 96 by 72.
    ASSERT_EQ(golden.GetWidth(), scene.GetWidth());
    ASSERT_EQ(golden.GetHeight(), scene.GetHeight());
    EXPECT_EQ(
        zp_image_test::FirstDifference(zp_image_test::ToRGBA(scene), zp_image_test::ToRGBA(golden), scene.GetWidth()),
        "")
        << name;
}

} // namespace

TEST(ZpRasterGolden, Alphablend)
{
    checkGolden<ZpColorOp::Alphablend>();
}
TEST(ZpRasterGolden, Copy)
{
    checkGolden<ZpColorOp::Copy>();
}
TEST(ZpRasterGolden, Overlay)
{
    checkGolden<ZpColorOp::Overlay>();
}
TEST(ZpRasterGolden, Color)
{
    checkGolden<ZpColorOp::Color>();
}
TEST(ZpRasterGolden, Darken)
{
    checkGolden<ZpColorOp::Darken>();
}
TEST(ZpRasterGolden, AddAndOverflow)
{
    checkGolden<ZpColorOp::AddAndOverflow>();
}
