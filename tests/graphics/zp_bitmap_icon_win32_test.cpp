// Icons made with CreateIconIndirect from known colour and mask bitmaps, read back through
// ZpBitmap::LoadFromIcon: colours, alphas and the mask's transparency, exactly.
#include "graphics/zp_bitmap.h"
#include "graphics/zp_gdi_object.h"
#include "support/zp_counting_hooks.h"
#include "zp_image_test_util.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 5; // odd: the mask's and the 24-bit image's rows are padded
constexpr int kHeight = 3;

// The pixel at (x, y) of the test images; alpha only counts for the 32-bit image.
ZpColor sourcePixel(int x, int y)
{
    return ZpColor(uint8_t(10 + 40 * x), uint8_t(200 - 30 * y), uint8_t(7 * (x + y) + 1), uint8_t(255 - 50 * x - y));
}

// Mask bit set: the pixel is transparent.
bool maskBit(int x, int y)
{
    return (x == 0 && y == 0) || (x == 3 && y == 1) || (x == 4 && y == 2);
}

// A top-down DIB section of 24 or 32 bits per pixel holding the test pixels.
HBITMAP colourBitmap(int bitsPerPixel)
{
    BITMAPINFO info;
    std::memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = WORD(bitsPerPixel);
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits)
        return bitmap;
    const int bytes = bitsPerPixel / 8;
    const int stride = (kWidth * bytes + 3) & ~3;
    auto* rows = static_cast<uint8_t*>(bits);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const ZpColor c = sourcePixel(x, y);
            uint8_t* p = rows + y * stride + x * bytes;
            // Under the 24-bit image's mask the colour is black, as icon editors write it.
            const bool black = bitsPerPixel == 24 && maskBit(x, y);
            p[0] = black ? 0 : c.b;
            p[1] = black ? 0 : c.g;
            p[2] = black ? 0 : c.r;
            if (bytes == 4)
                p[3] = c.a;
        }
    GdiFlush();
    return bitmap;
}

// A monochrome bitmap of the mask (rows padded to 16 bits, the first pixel in the high bit).
HBITMAP maskBitmap()
{
    uint8_t rows[kHeight][2] = {};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (maskBit(x, y))
                rows[y][x / 8] |= uint8_t(0x80 >> (x % 8));
    return CreateBitmap(kWidth, kHeight, 1, 1, rows);
}

// The icon of the two bitmaps (CreateIconIndirect copies them; they are deleted here).
HICON makeIcon(int bitsPerPixel)
{
    HBITMAP colour = colourBitmap(bitsPerPixel);
    HBITMAP mask = maskBitmap();
    HICON icon = nullptr;
    if (colour && mask)
    {
        ICONINFO info{};
        info.fIcon = TRUE;
        info.hbmColor = colour;
        info.hbmMask = mask;
        icon = CreateIconIndirect(&info);
    }
    if (colour)
        DeleteObject(colour);
    if (mask)
        DeleteObject(mask);
    return icon;
}

} // namespace

TEST(ZpBitmapIcon, ColoursAlphaAndMaskAreReadExactly)
{
    struct Case
    {
        int bitsPerPixel;
        bool alpha; // the image's alphas are kept; without them opaque pixels get 255
    };
    for (const Case& c : {Case{32, true}, Case{24, false}})
    {
        SCOPED_TRACE(c.bitsPerPixel);
        HICON icon = makeIcon(c.bitsPerPixel);
        ASSERT_NE(icon, nullptr);
        ZpBitmap bitmap(ZpSize{2, 2}, false);
        const bool loaded = bitmap.LoadFromIcon(icon);
        DestroyIcon(icon);
        ASSERT_TRUE(loaded);
        ASSERT_EQ(bitmap.GetWidth(), kWidth);
        ASSERT_EQ(bitmap.GetHeight(), kHeight);
        EXPECT_FALSE(bitmap.IsPalette());
        EXPECT_EQ(bitmap.GetClipRect(), ZpRect(0, 0, kWidth - 1, kHeight - 1));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
                ZpColor want = sourcePixel(x, y);
                if (!c.alpha)
                {
                    want.a = 255;
                    if (maskBit(x, y))
                        want.b = want.g = want.r = 0;
                }
                if (maskBit(x, y))
                    want.a = 0;
                EXPECT_EQ(bitmap.GetPixel(x, y), want);
            }
    }
}

// Reading an icon leaves neither GDI objects nor memory behind.
TEST(ZpBitmapIcon, ReadingAnIconReleasesItsBitmaps)
{
    HICON icon = makeIcon(32);
    ASSERT_NE(icon, nullptr);
    const int32_t objects = ZpGetGDIObjectCount();
    EXPECT_EQ(ZpCountLeaks([&] {
                  ZpBitmap bitmap;
                  for (int i = 0; i < 3; ++i)
                      EXPECT_TRUE(bitmap.LoadFromIcon(icon));
              }),
              0);
    EXPECT_EQ(ZpGetGDIObjectCount(), objects);
    DestroyIcon(icon);
}
