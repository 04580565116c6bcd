// PNG reading against a corpus written by PIL, ImageMagick and netpbm (expected pixels: PIL's
// decoding), and PNG writing checked by pngcheck and PIL.
#include "graphics/zp_bitmap.h"
#include "io/zp_stream.h"
#include "support/zp_counting_hooks.h"
#include "zp_image_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace zp_image_test;

namespace {

// Each manifest entry is a name, a width and a height separated by white space. The sizes are read
// only to reach the next name, and reading stops at the first entry that does not parse. The
// length test keeps the start position of compare from wrapping below zero for short names.
std::vector<std::string> corpusPNGs()
{
    std::vector<std::string> names;
    std::ifstream manifest(DataPath("graphics/images/manifest.txt"));
    std::string name;
    int w, h;
    while (manifest >> name >> w >> h)
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
            names.push_back(name);
    return names;
}

// Chunk types of a PNG file in order, with the data length of each.
std::vector<std::pair<std::string, uint32_t>> chunks(const std::vector<uint8_t>& png)
{
    std::vector<std::pair<std::string, uint32_t>> out;
    // Skips the eight-byte PNG signature.
    size_t p = 8;
    // Besides its data a chunk has 12 bytes: length, type and CRC, four each. IHDR starts at 8
    // with 13 data bytes, so the next chunk starts at 8 + 12 + 13 = 33.
    while (p + 12 <= png.size())
    {
        const uint32_t length =
            uint32_t(png[p]) << 24 | uint32_t(png[p + 1]) << 16 | uint32_t(png[p + 2]) << 8 | png[p + 3];
        out.emplace_back(std::string(png.begin() + long(p) + 4, png.begin() + long(p) + 8), length);
        p += 12 + length;
    }
    return out;
}

// Gives the length of the first chunk of that type. The value for an absent chunk lies above the
// largest length PNG allows, so it cannot be confused with a real chunk, not even an empty one.
uint32_t chunkLength(const std::vector<uint8_t>& png, const std::string& type)
{
    for (auto& c : chunks(png))
        if (c.first == type)
            return c.second;
    return 0xFFFFFFFF;
}

std::vector<uint8_t> savePNG(const ZpBitmap& bitmap)
{
    ZpMemoryStream stream;
    bitmap.SavePNG(stream);
    return StreamBytes(stream);
}

// Each channel follows its own formula and wraps at 256, so swapped channels, rows or columns show
// up in a comparison. Pixel (2, 1) is 75, 59, 5, 87; the third value is 2 ^ 7, as the
// multiplication binds tighter.
ZpBitmap testPattern(int32_t w, int32_t h)
{
    ZpBitmap bitmap(ZpSize{w, h}, false);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            bitmap.PixelAt(x, y) =
                ZpColor(uint8_t(x * 37 + y), uint8_t(y * 53 + x * 3), uint8_t(x ^ y * 7), uint8_t((x + y) * 29));
    return bitmap;
}

// Runs a command of the host system; false when it cannot run (under Wine there is no Linux shell).
bool hostToolsAvailable()
{
    // For pngcheck, either a zero exit code from -h or being found on the path is enough.
    return std::system("/usr/bin/python3 -c \"import PIL\" >/dev/null 2>&1") == 0 &&
           std::system("pngcheck -h >/dev/null 2>&1 || command -v pngcheck >/dev/null") == 0;
}

std::string tempPath(const std::string& name)
{
    return EnvPath("ZP_BINARY_DIR", "/tmp") + "/" + name;
}

} // namespace

TEST(ZpBitmapPNG, CorpusDecodesLikeIndependentDecoder)
{
    const std::vector<std::string> names = corpusPNGs();
    // A manifest that cannot be opened gives an empty list, and the loop below would then pass
    // without testing a file.
    ASSERT_GE(names.size(), 20u);
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        std::vector<uint8_t> file, expected;
        ASSERT_TRUE(ReadFileBytes(DataPath("graphics/images/" + name), file));
        ASSERT_TRUE(ReadFileBytes(DataPath("graphics/images/" + name + ".rgba"), expected));
        ZpBitmap bitmap;
        ByteStream stream(file);
        bitmap.LoadPNG(stream);
        ASSERT_FALSE(bitmap.IsEmpty());
        EXPECT_EQ(bitmap.GetClipRect(), ZpRect(0, 0, bitmap.GetWidth() - 1, bitmap.GetHeight() - 1));
        // ToRGBA looks palette pixels up in their palette, so one expected file format serves both
        // forms of result.
        EXPECT_EQ(FirstDifference(ToRGBA(bitmap), expected, bitmap.GetWidth()), "");
    }
}

TEST(ZpBitmapPNG, FormsOfTheResult)
{
    struct Case
    {
        const char* name;
        bool palette;
    };
    // Indexed images and grey ones of up to 8 bits stay palette bitmaps. Colour, grey with alpha
    // and 16-bit grey become full-colour bitmaps, which come with a system bitmap.
    const Case cases[] = {{"pil_grey8.png", true},  {"im_grey4.png", true},        {"pil_grey1.png", true},
                          {"pil_pal2.png", true},   {"pil_pal8_trns.png", true},   {"pil_rgb8.png", false},
                          {"pil_rgba8.png", false}, {"pil_greyalpha8.png", false}, {"pil_grey16.png", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file;
        ASSERT_TRUE(ReadFileBytes(DataPath(std::string("graphics/images/") + c.name), file));
        ZpBitmap bitmap;
        ByteStream stream(file);
        bitmap.LoadPNG(stream);
        EXPECT_EQ(bitmap.IsPalette(), c.palette);
        if (!c.palette)
        {
            EXPECT_NE(bitmap.GetSystemBitmap(), nullptr);
        }
    }
    // A grey image's palette is the grey ramp.
    std::vector<uint8_t> file;
    ASSERT_TRUE(ReadFileBytes(DataPath("graphics/images/im_grey4.png"), file));
    ZpBitmap bitmap;
    ByteStream stream(file);
    bitmap.LoadPNG(stream);
    // The ramp has 256 steps even for this 4-bit image, so a stored index is the 8-bit grey level
    // and not the narrower sample from the file.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(bitmap.GetPaletteBlock()->palette[i], ZpColor(uint8_t(i), uint8_t(i), uint8_t(i), 255));
}

TEST(ZpBitmapPNG, WrittenFilesPassPngcheckAndDecodeExactly)
{
    if (!hostToolsAvailable())
        GTEST_SKIP() << "pngcheck and PIL run only natively";
    ZpBitmap rgba = testPattern(31, 17);
    ZpBitmap palette;
    ZpColor colors[256];
    for (int i = 0; i < 256; ++i)
        colors[i] = ZpColor(uint8_t(i), uint8_t(255 - i), uint8_t(i * 3), uint8_t(i * 5));
    palette.CreatePalette(ZpSize{19, 5}, colors);
    // The indices wrap at 256, for example 94 * 11 = 1034 becomes 10. As 11 is odd and there are
    // only 95 pixels, no index occurs twice.
    for (int i = 0; i < 19 * 5; ++i)
        palette.GetPaletteBlock()->indices[i] = uint8_t(i * 11);
    for (const ZpBitmap* bitmap : {&rgba, &palette})
    {
        const std::string png = tempPath(bitmap->IsPalette() ? "zp_png_test_pal.png" : "zp_png_test_rgba.png");
        const std::string raw = png + ".rgba";
        bitmap->SavePNGFile(ZpString::FromUTF8(png));
        EXPECT_EQ(std::system(("pngcheck -q " + png).c_str()), 0) << png;
        // With -c the script's own arguments start at sys.argv[1], so the PNG path comes first and
        // the raw output path second.
        const std::string decode =
            "/usr/bin/python3 -c \"import sys; from PIL import Image; "
            "open(sys.argv[2], 'wb').write(Image.open(sys.argv[1]).convert('RGBA').tobytes())\" " +
            png + " " + raw;
        ASSERT_EQ(std::system(decode.c_str()), 0);
        std::vector<uint8_t> decoded;
        ASSERT_TRUE(ReadFileBytes(raw, decoded));
        EXPECT_EQ(FirstDifference(decoded, ToRGBA(*bitmap), bitmap->GetWidth()), "");
        std::remove(png.c_str());
        std::remove(raw.c_str());
    }
}

TEST(ZpBitmapPNG, RoundTripKeepsEveryByte)
{
    ZpBitmap original = testPattern(45, 3);
    const std::vector<uint8_t> png = savePNG(original);
    ZpBitmap loaded;
    ByteStream stream(png);
    loaded.LoadPNG(stream);
    EXPECT_EQ(FirstDifference(ToRGBA(loaded), ToRGBA(original), 45), "");
    EXPECT_EQ(chunkLength(png, "IHDR"), 13u);
    // The IHDR data starts at offset 16, after signature, length and type. Width and height take
    // eight bytes, which puts the bit depth at 24, the colour type at 25 and the interlace method
    // at 28.
    EXPECT_EQ(png[24], 8); // bit depth
    EXPECT_EQ(png[25], 6); // RGBA
    EXPECT_EQ(png[28], 0); // not interlaced
}

TEST(ZpBitmapPNG, PaletteTransparencyChunk)
{
    ZpColor colors[256];
    for (int i = 0; i < 256; ++i)
        colors[i] = ZpColor(uint8_t(i), 0, 0, 255);
    ZpBitmap bitmap;
    bitmap.CreatePalette(ZpSize{4, 4}, colors);
    // Every pixel uses entry 7, so entry 200, changed below, is not used by the image at all.
    std::fill_n(bitmap.GetPaletteBlock()->indices, 16, uint8_t(7));
    std::vector<uint8_t> png = savePNG(bitmap);
    // 256 entries of three bytes each; the full palette is written although one entry is in use.
    EXPECT_EQ(chunkLength(png, "PLTE"), 768u);
    EXPECT_EQ(chunkLength(png, "tRNS"), 0xFFFFFFFFu); // absent
    // One entry that is not fully opaque is enough to require tRNS, whether or not a pixel refers
    // to it.
    bitmap.GetPaletteBlock()->palette[200].a = 254;
    png = savePNG(bitmap);
    // The chunk covers all 256 entries and is not cut off after entry 200, the last one with
    // transparency.
    EXPECT_EQ(chunkLength(png, "tRNS"), 256u);
    ZpBitmap loaded;
    ByteStream stream(png);
    loaded.LoadPNG(stream);
    ASSERT_TRUE(loaded.IsPalette());
    EXPECT_EQ(loaded.GetPaletteBlock()->palette[200], ZpColor(200, 0, 0, 254));
    EXPECT_EQ(loaded.GetPaletteBlock()->indices[15], 7);
}

namespace {

// Accepts limit bytes, then every Write throws the stream's own error.
class FailingStream : public ZpMemoryStream
{
public:
    explicit FailingStream(int32_t limit)
        : mLimit(limit)
    {
    }
    void Write(const void* data, int32_t count) override
    {
        // A write that would cross the limit is refused as a whole: with a limit of 8, eight bytes
        // pass and the next one throws.
        if (mWritten + count > mLimit)
            throw ZpException(ZpString("Disk full."), 256);
        mWritten += count;
        ZpMemoryStream::Write(data, count);
    }
    int32_t mLimit;
    // Bytes accepted so far.
    int32_t mWritten = 0;
};

} // namespace

TEST(ZpBitmapPNG, WriteErrorsAreReportedAsWriteErrors)
{
    ZpBitmap bitmap = testPattern(64, 64);
    // The limits stop the writer at different stages: at the first byte, right after the
    // signature, in the chunk following IHDR (which ends at byte 33), and further into the file.
    for (int32_t limit : {0, 8, 40, 500})
    {
        SCOPED_TRACE(limit);
        FailingStream stream(limit);
        try
        {
            bitmap.SavePNG(stream);
            FAIL() << "no exception";
        }
        catch (const ZpException& e)
        {
            // The stream's own message must reach the caller and not be replaced by a general PNG
            // error, as happens when loading fails.
            EXPECT_EQ(e.GetMessage().ToUTF8String(), "Disk full.");
        }
    }
}

TEST(ZpBitmapPNG, EmptyBitmapIsRefusedBeforeWriting)
{
    ZpBitmap empty;
    // With a limit of 0 any byte written would end in "Disk full.", so getting the other message
    // shows that the size is checked first.
    FailingStream stream(0);
    try
    {
        empty.SavePNG(stream);
        FAIL() << "no exception";
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8String(), "Empty image cannot be saved to PNG.");
    }
    EXPECT_EQ(stream.mWritten, 0);
}

TEST(ZpBitmapPNG, DamagedFilesAreRefused)
{
    std::vector<uint8_t> good;
    ASSERT_TRUE(ReadFileBytes(DataPath("graphics/images/im_rgba8_interlaced_big.png"), good));
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
    cases.emplace_back("empty", std::vector<uint8_t>());
    cases.emplace_back("signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8));
    // Twenty bytes end after the width, before the height.
    cases.emplace_back("cut in IHDR", std::vector<uint8_t>(good.begin(), good.begin() + 20));
    cases.emplace_back("cut in the data", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)));
    std::vector<uint8_t> badCrc = good;
    // The CRC follows the 13 data bytes and starts at 16 + 13 = 29. The header fields stay valid,
    // so only the checksum can reveal the damage.
    badCrc[29] ^= 0xFF; // IHDR CRC
    cases.emplace_back("IHDR CRC", badCrc);
    std::vector<uint8_t> notPng = good;
    notPng[1] = 'Q';
    cases.emplace_back("signature", notPng);
    for (auto& [what, bytes] : cases)
    {
        SCOPED_TRACE(what);
        ZpBitmap bitmap;
        ByteStream stream(bytes);
        try
        {
            bitmap.LoadPNG(stream);
            FAIL() << "no exception";
        }
        catch (const ZpException& e)
        {
            // Every kind of damage, including a stream that ends early, is reported with this one
            // message.
            EXPECT_EQ(e.GetMessage().ToUTF8String(), "Error loading a PNG file.");
        }
    }
}

TEST(ZpBitmapPNG, FailedAllocationsLeaveNothingBehind)
{
    // One full-colour and one palette file, since the two produce different kinds of bitmap with
    // different allocations.
    for (const char* name : {"pil_rgba8.png", "pil_pal4_trns.png"})
    {
        std::vector<uint8_t> file;
        ASSERT_TRUE(ReadFileBytes(DataPath(std::string("graphics/images/") + name), file));
        EXPECT_GT(ZpCountingHooks::RunWithFailures([&] {
                      // Bitmap and stream are created inside the lambda, so each run starts with
                      // an empty bitmap and an unread stream.
                      ZpBitmap bitmap;
                      ByteStream stream(file);
                      bitmap.LoadPNG(stream);
                  }),
                  0)
            << name;
    }
    ZpBitmap bitmap = testPattern(9, 9);
    EXPECT_GT(ZpCountingHooks::RunWithFailures([&] {
                  ZpMemoryStream stream;
                  bitmap.SavePNG(stream);
              }),
              0);
}

TEST(ZpBitmapPNG, FilesRoundTripAndFailedSavesKeepThePreviousFile)
{
    const std::string path = tempPath("zp_png_test_file.png");
    ZpBitmap original = testPattern(21, 13);
    original.SavePNGFile(ZpString::FromUTF8(path));
    ZpBitmap loaded;
    loaded.LoadPNGFile(ZpString::FromUTF8(path));
    EXPECT_EQ(FirstDifference(ToRGBA(loaded), ToRGBA(original), 21), "");
    std::vector<uint8_t> before, after;
    ASSERT_TRUE(ReadFileBytes(path, before));
    ZpBitmap empty;
    // The refusal has to come before the existing file is opened for writing, or its contents
    // would already be lost; the byte comparison below checks this.
    EXPECT_THROW(empty.SavePNGFile(ZpString::FromUTF8(path)), ZpException);
    ASSERT_TRUE(ReadFileBytes(path, after));
    EXPECT_EQ(after, before);
    std::remove(path.c_str());
    EXPECT_THROW(loaded.LoadPNGFile(ZpString::FromUTF8(path)), ZpException);
}
