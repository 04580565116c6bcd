// TGA reading against a corpus written by PIL, ImageMagick and netpbm (expected pixels: PIL's
// decoding, see tests/data/graphics/gen_image_corpus.py) and hand-made damaged files.
#include "graphics/zp_bitmap.h"
#include "io/zp_resource_library.h"
#include "io/zp_stream.h"
#include "io/zp_zlib_stream.h"
#include "support/zp_counting_hooks.h"
#include "zp_image_test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace zp_image_test;

namespace {

// Drives ZpBitmap's TGA loading with corpus files from disk and with small images put together in
// memory, and compares the pixels, the form of the bitmap or the error with what is expected. The
// corpus tests take names and sizes from a manifest and set the decoded pixels against stored RGBA
// bytes. The other tests mostly build a header and body in memory and load them directly, or turn
// a thrown exception into its message and code. The last tests put other streams, failing
// allocations and a resource pack in front of the same loader.
struct CorpusEntry
{
    std::string name;
    int32_t width;
    int32_t height;
};

// A manifest line is a name, a width and a height; lines that do not parse or end in another
// extension are skipped. A manifest that cannot be opened gives an empty list rather than an
// error, so the caller has to check the count.
std::vector<CorpusEntry> readManifest(const std::string& extension)
{
    std::vector<CorpusEntry> entries;
    std::ifstream manifest(DataPath("graphics/images/manifest.txt"));
    std::string line;
    while (std::getline(manifest, line))
    {
        std::istringstream fields(line);
        CorpusEntry e;
        // The name must be longer than the extension before compare runs, because the unsigned
        // subtraction in its first argument would otherwise wrap round.
        if (fields >> e.name >> e.width >> e.height && e.name.size() > extension.size() &&
            e.name.compare(e.name.size() - extension.size(), extension.size(), extension) == 0)
            entries.push_back(e);
    }
    return entries;
}

// An 18-byte header followed by the given bytes.
std::vector<uint8_t> tga(uint8_t mapType, uint8_t imageType, uint16_t mapLength, uint8_t entryBits, uint16_t width,
                         uint16_t height, uint8_t depth, uint8_t descriptor, const std::vector<uint8_t>& body,
                         uint8_t idLength = 0)
{
    // Two-byte fields are stored low byte first: a width of 30000 (0x7530) becomes 0x30, 0x75. The
    // zero bytes are the first colour map index and the image origin. idLength only declares an
    // image ID; its bytes, if wanted, have to lead the body.
    const uint8_t header[18] = {idLength,
                                mapType,
                                imageType,
                                0,
                                0,
                                uint8_t(mapLength),
                                uint8_t(mapLength >> 8),
                                entryBits,
                                0,
                                0,
                                0,
                                0,
                                uint8_t(width),
                                uint8_t(width >> 8),
                                uint8_t(height),
                                uint8_t(height >> 8),
                                depth,
                                descriptor};
    std::vector<uint8_t> b(sizeof(header) + body.size());
    std::copy(header, header + sizeof(header), b.begin());
    std::copy(body.begin(), body.end(), b.begin() + long(sizeof(header)));
    return b;
}

void loadTga(ZpBitmap& bitmap, const std::vector<uint8_t>& bytes, bool system = false)
{
    ByteStream stream(bytes);
    bitmap.LoadTGA(stream, system);
}

// An empty result means that the load raised no exception. The code is written only when one was
// caught, so a caller can preset it and see whether it was touched.
std::string loadError(const std::vector<uint8_t>& bytes, int32_t* code = nullptr)
{
    ZpBitmap bitmap;
    try
    {
        loadTga(bitmap, bytes);
    }
    catch (const ZpException& e)
    {
        if (code)
            *code = e.GetCode();
        return e.GetMessage().ToUTF8String();
    }
    return "";
}

} // namespace

TEST(ZpBitmapTGA, CorpusDecodesLikeIndependentDecoder)
{
    const std::vector<CorpusEntry> entries = readManifest(".tga");
    // Without this bound an unreadable manifest would leave the loop with nothing to do and the
    // test would pass.
    ASSERT_GE(entries.size(), 20u);
    for (const CorpusEntry& e : entries)
    {
        SCOPED_TRACE(e.name);
        std::vector<uint8_t> file, expected;
        ASSERT_TRUE(ReadFileBytes(DataPath("graphics/images/" + e.name), file));
        ASSERT_TRUE(ReadFileBytes(DataPath("graphics/images/" + e.name + ".rgba"), expected));
        // Both storage forms have to give the same pixels, so one expected file serves for the two
        // loads.
        for (bool system : {false, true})
        {
            ZpBitmap bitmap;
            loadTga(bitmap, file, system);
            ASSERT_EQ(bitmap.GetWidth(), e.width);
            ASSERT_EQ(bitmap.GetHeight(), e.height);
            // The clip rectangle has inclusive edges, hence the last column is width - 1.
            EXPECT_EQ(bitmap.GetClipRect(), ZpRect(0, 0, e.width - 1, e.height - 1));
            EXPECT_EQ(FirstDifference(ToRGBA(bitmap), expected, e.width), "");
        }
    }
}

TEST(ZpBitmapTGA, FormsOfTheResult)
{
    std::vector<uint8_t> file;
    ZpBitmap bitmap;
    ASSERT_TRUE(ReadFileBytes(DataPath("graphics/images/pil_pal.tga"), file));
    loadTga(bitmap, file, false);
    EXPECT_TRUE(bitmap.IsPalette());
    ASSERT_TRUE(ReadFileBytes(DataPath("graphics/images/pil_rgba_topdown.tga"), file));
    // The same bitmap is loaded again on purpose: the palette of the first image must be gone
    // afterwards, and the load below must in turn drop the system bitmap.
    loadTga(bitmap, file, true);
    EXPECT_FALSE(bitmap.IsPalette());
    EXPECT_NE(bitmap.GetSystemBitmap(), nullptr);
    loadTga(bitmap, file, false);
    EXPECT_EQ(bitmap.GetSystemBitmap(), nullptr);
}

TEST(ZpBitmapTGA, RunLengthPacketsAndRowOrder)
{
    // 0x85 repeats the next pixel 6 times, 0x05 introduces 6 raw pixels; 12 pixels = 4 x 3, with the
    // first stored row at the bottom.
    std::vector<uint8_t> body = {0x85, 1,  2,  3,  0x05, 10, 11, 12, 13, 14, 15, 16,
                                 17,   18, 19, 20, 21,   22, 23, 24, 25, 26, 27};
    ZpBitmap bitmap;
    // Descriptor 0 stores rows from the bottom up. The repeat packet fills row 2 and runs on into
    // the first two pixels of row 1; the raw packet starts at (2, 1) and ends at (3, 0). Packets
    // therefore have to continue across row ends.
    loadTga(bitmap, tga(0, 10, 0, 0, 4, 3, 24, 0, body));
    ASSERT_EQ(bitmap.GetSize(), (ZpSize{4, 3}));
    // ZpColor takes blue, green, red, alpha, which is the byte order of the file, so the stored 1,
    // 2, 3 appear here unchanged. ToRGBA, used further down, gives them as 3, 2, 1.
    EXPECT_EQ(bitmap.GetPixel(0, 2), ZpColor(1, 2, 3, 255));
    EXPECT_EQ(bitmap.GetPixel(3, 2), ZpColor(1, 2, 3, 255));
    EXPECT_EQ(bitmap.GetPixel(1, 1), ZpColor(1, 2, 3, 255));
    EXPECT_EQ(bitmap.GetPixel(2, 1), ZpColor(10, 11, 12, 255));
    EXPECT_EQ(bitmap.GetPixel(3, 0), ZpColor(25, 26, 27, 255));
    // The same data top-down keeps the stored order.
    loadTga(bitmap, tga(0, 10, 0, 0, 4, 3, 24, 0x20, body));
    EXPECT_EQ(bitmap.GetPixel(0, 0), ZpColor(1, 2, 3, 255));
    EXPECT_EQ(bitmap.GetPixel(3, 2), ZpColor(25, 26, 27, 255));
}

TEST(ZpBitmapTGA, PacketsRunningPastTheLastPixelAreCut)
{
    // 2 x 2 pixels; a repeat packet of 128 and a raw packet of 100 pixels: nothing is written beyond
    // the 4 pixels (ASan watches) and the image is complete.
    ZpBitmap bitmap;
    loadTga(bitmap, tga(0, 10, 0, 0, 2, 2, 32, 0x20, {0xFF, 9, 8, 7, 6}));
    EXPECT_EQ(bitmap.GetPixel(1, 1), ZpColor(9, 8, 7, 6));
    std::vector<uint8_t> raw = {99};
    for (int i = 0; i < 4 * 4; ++i)
        raw.push_back(uint8_t(i));
    // The packet header 99 announces 100 pixels, but only the 16 bytes of the four visible ones
    // follow. The load succeeds only if the count is cut to the image before the data is read.
    loadTga(bitmap, tga(0, 10, 0, 0, 2, 2, 32, 0x20, raw));
    // The descriptor declares no alpha bits, yet the fourth byte of a 32-bit pixel, here 15,
    // arrives as alpha.
    EXPECT_EQ(bitmap.GetPixel(1, 1), ZpColor(12, 13, 14, 15));
    // Colour-mapped indices likewise.
    std::vector<uint8_t> mapped = {1, 2, 3, 4, 5, 6, 0xFF, 1};
    // The first six bytes are two map entries; then 0xFF repeats index 1 for 128 pixels, of which
    // three fit. Entry 1 is stored as 4, 5, 6 and comes out as RGB 6, 5, 4.
    loadTga(bitmap, tga(1, 9, 2, 24, 3, 1, 8, 0x20, mapped));
    ASSERT_TRUE(bitmap.IsPalette());
    EXPECT_EQ(ToRGBA(bitmap), (std::vector<uint8_t>{6, 5, 4, 255, 6, 5, 4, 255, 6, 5, 4, 255}));
}

TEST(ZpBitmapTGA, SixteenBitPixelsAndGrey)
{
    ZpBitmap bitmap;
    // The pixels are 0x7FFF, 0xFFFF and 0x001F. Five bits per channel are shifted up by three, so
    // 31 gives 248 and not 255; the top bit gives alpha 128 or 0, and the lowest five bits are
    // blue.
    loadTga(bitmap, tga(0, 2, 0, 0, 3, 1, 16, 0x20, {0xFF, 0x7F, 0xFF, 0xFF, 0x1F, 0x00}));
    EXPECT_EQ(bitmap.GetPixel(0, 0), ZpColor(248, 248, 248, 0));
    EXPECT_EQ(bitmap.GetPixel(1, 0), ZpColor(248, 248, 248, 128));
    EXPECT_EQ(bitmap.GetPixel(2, 0), ZpColor(248, 0, 0, 0));
    loadTga(bitmap, tga(0, 3, 0, 0, 1, 1, 8, 0x20, {77}));
    EXPECT_EQ(bitmap.GetPixel(0, 0), ZpColor(77, 77, 77, 255));
}

TEST(ZpBitmapTGA, PaletteIndicesBeyondTheColourMapStayInside)
{
    // Two entries of 32 bits; index 200 selects an entry that the file did not define.
    ZpBitmap bitmap;
    // Index 1 comes before index 0 so that a swapped map would show. Index 200 is expected to read
    // as opaque black.
    loadTga(bitmap, tga(1, 1, 2, 32, 3, 1, 8, 0x20, {1, 2, 3, 4, 5, 6, 7, 8, 1, 0, 200}));
    ASSERT_TRUE(bitmap.IsPalette());
    EXPECT_EQ(ToRGBA(bitmap), (std::vector<uint8_t>{7, 6, 5, 8, 3, 2, 1, 4, 0, 0, 0, 255}));
}

TEST(ZpBitmapTGA, TheImageTypeDecidesBetweenPaletteAndTrueColour)
{
    // A true-colour image may carry a colour map it does not use (of any entry size): skipped, the
    // pixels read as colours, plain and run-length.
    ZpBitmap bitmap;
    // The map takes 2 x 3 bytes, 90 to 95. If it were not skipped, those values would turn up as
    // the pixels.
    loadTga(bitmap, tga(1, 2, 2, 24, 2, 1, 24, 0x20, {90, 91, 92, 93, 94, 95, 1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(bitmap.IsPalette());
    EXPECT_EQ(ToRGBA(bitmap), (std::vector<uint8_t>{3, 2, 1, 255, 6, 5, 4, 255}));
    // Three 16-bit entries make six zero bytes to skip, an entry size that is refused when the
    // image really uses its map. The packet 0x81 then repeats one pixel twice.
    loadTga(bitmap, tga(1, 10, 3, 16, 2, 1, 32, 0x20, {0, 0, 0, 0, 0, 0, 0x81, 1, 2, 3, 4}));
    EXPECT_FALSE(bitmap.IsPalette());
    EXPECT_EQ(ToRGBA(bitmap), (std::vector<uint8_t>{3, 2, 1, 4, 3, 2, 1, 4}));
    loadTga(bitmap, tga(1, 3, 1, 32, 1, 1, 8, 0x20, {9, 9, 9, 9, 77}));
    EXPECT_EQ(ToRGBA(bitmap), (std::vector<uint8_t>{77, 77, 77, 255}));

    // Refused: a colour-mapped image without its map, or with indices other than bytes; image types
    // without pixels or of other kinds; an unused map cut short.
    const char* badHeader = "Invalid file contents. Invalid TGA header.";
    EXPECT_EQ(loadError(tga(0, 1, 0, 0, 1, 1, 8, 0, {5})), badHeader);
    EXPECT_EQ(loadError(tga(0, 9, 0, 0, 1, 1, 8, 0, {0x80, 5})), badHeader);
    EXPECT_EQ(loadError(tga(1, 1, 1, 24, 1, 1, 16, 0, {1, 2, 3, 0, 0})), badHeader);
    for (uint8_t type : {0, 4, 8, 32, 33})
        EXPECT_EQ(loadError(tga(0, type, 0, 0, 1, 1, 32, 0, {1, 2, 3, 4})), badHeader) << int(type);
    // The unused map declares 200 x 4 = 800 bytes and only 100 follow, so skipping it has to
    // notice the end of the stream.
    EXPECT_EQ(loadError(tga(1, 2, 200, 32, 1, 1, 32, 0, std::vector<uint8_t>(100, 0))),
              "Could not read required data from stream.");
}

TEST(ZpBitmapTGA, EmptyImagesLoadWithoutError)
{
    // The bitmap starts with 5 x 5 pixels, so a load of width 0 has to discard the old content and
    // clip rectangle rather than leave them standing.
    ZpBitmap bitmap(ZpSize{5, 5}, false);
    loadTga(bitmap, tga(0, 2, 0, 0, 0, 10, 32, 0, {}));
    EXPECT_TRUE(bitmap.IsEmpty());
    EXPECT_EQ(bitmap.GetClipRect(), ZpRect());
}

TEST(ZpBitmapTGA, DamagedFilesAreRefused)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    const char* noHeader = "Invalid file contents. No TGA header present.";
    const char* badHeader = "Invalid file contents. Invalid TGA header.";
    const char* shortData = "Could not read required data from stream.";
    // The message tells how far loading came: under 18 bytes there is no header, contradictory
    // fields make it invalid, and anything later is short data. Several short cases stop just
    // before the end: 15 of 16 pixel bytes, 8 of 9 palette bytes, 3 of 4 indices.
    const Case cases[] = {
        {"empty file", {}, noHeader},
        {"17 header bytes", std::vector<uint8_t>(17, 0), noHeader},
        {"palette of 257 entries", tga(1, 1, 257, 24, 1, 1, 8, 0, {}), badHeader},
        {"16-bit palette entries", tga(1, 1, 2, 16, 1, 1, 8, 0, {0, 0, 0, 0, 0}), badHeader},
        {"28-bit palette entries", tga(1, 1, 2, 28, 1, 1, 8, 0, {}), badHeader},
        {"40-bit palette entries", tga(1, 1, 2, 40, 1, 1, 8, 0, {}), badHeader},
        {"depth 15", tga(0, 2, 0, 0, 1, 1, 15, 0, {0, 0}), badHeader},
        {"depth 0", tga(0, 2, 0, 0, 1, 1, 0, 0, {}), badHeader},
        {"depth 64", tga(0, 2, 0, 0, 1, 1, 64, 0, std::vector<uint8_t>(8, 0)), badHeader},
        {"short raw pixels", tga(0, 2, 0, 0, 2, 2, 32, 0, std::vector<uint8_t>(15, 0)), shortData},
        {"short palette", tga(1, 1, 3, 24, 1, 1, 8, 0, std::vector<uint8_t>(8, 0)), shortData},
        {"short indices", tga(1, 1, 1, 24, 2, 2, 8, 0, {1, 2, 3, 0, 0, 0}), shortData},
        {"missing packet header", tga(0, 10, 0, 0, 2, 2, 24, 0, {0x81, 1, 2, 3}), shortData},
        {"short repeat packet", tga(0, 10, 0, 0, 2, 2, 24, 0, {0x83, 1, 2}), shortData},
        {"short raw packet", tga(0, 10, 0, 0, 2, 2, 24, 0, {0x03, 1, 2, 3, 4, 5, 6}), shortData},
        {"short image ID", tga(0, 2, 0, 0, 1, 1, 32, 0, {1, 2}, 200), shortData},
        // Sizes the data cannot fill are refused before the storage is allocated (30000 x 30000
        // pixels would take 3.6 GB).
        {"run-length image beyond its data", tga(0, 10, 0, 0, 30000, 30000, 32, 0, {0xFF, 1, 2, 3, 4}), shortData},
        {"raw image beyond its data", tga(0, 2, 0, 0, 30000, 30000, 24, 0, std::vector<uint8_t>(64, 0)), shortData},
        {"indices beyond their data", tga(1, 9, 1, 24, 30000, 30000, 8, 0, {1, 2, 3, 0x81, 0}), shortData},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The preset -1 would survive a load that raised nothing, so the check for 256 also proves
        // that an exception was caught.
        int32_t code = -1;
        EXPECT_EQ(loadError(c.bytes, &code), c.message);
        EXPECT_EQ(code, 256);
    }
}

// Through an inflating stream (a compressed pack entry), which cannot tell its size, a header that
// declares more than the rest of the input can expand to is refused all the same before the storage
// is allocated: no allocation may happen, and the error is the short-data one, not "Out of memory.".
TEST(ZpBitmapTGA, DeclaredSizesBeyondCompressedDataAreRefused)
{
    const std::vector<uint8_t> images[] = {
        tga(0, 2, 0, 0, 30000, 30000, 24, 0, std::vector<uint8_t>(4096, 0)),
        tga(0, 10, 0, 0, 30000, 30000, 32, 0, {0xFF, 1, 2, 3, 4}),
        tga(1, 9, 1, 24, 30000, 30000, 8, 0, {1, 2, 3, 0x81, 0}),
    };
    for (const std::vector<uint8_t>& image : images)
    {
        ZpMemoryStream deflated;
        {
            ZpZLibStream zlib(&deflated, true, 100);
            zlib.Write(image.data(), int32_t(image.size()));
            zlib.Finish();
        }
        const std::vector<uint8_t> packed = StreamBytes(deflated);
        ZpMemoryStream memory;
        memory.AttachBuffer(packed.data(), int32_t(packed.size()));
        ZpZLibStream inflating(&memory, false, 100);
        std::string message;
        {
            // From here the first allocation seen by the hooks would fail. The streams are built
            // before this scope so that their own allocations do not count.
            ZpCountingHooks hooks;
            hooks.FailAt(1);
            try
            {
                ZpBitmap bitmap;
                bitmap.LoadTGA(inflating, false);
            }
            catch (const ZpException& e)
            {
                // Failing is switched off before the message is converted, since building the
                // string may allocate and must not be mistaken for the loader doing so.
                hooks.FailAt(0);
                message = e.GetMessage().ToUTF8String();
            }
            EXPECT_EQ(hooks.GetFailures(), 0);
        }
        EXPECT_EQ(message, "Could not read required data from stream.");
    }
}

TEST(ZpBitmapTGA, FailedAllocationsLeaveNothingBehind)
{
    std::vector<uint8_t> file;
    ASSERT_TRUE(ReadFileBytes(DataPath("graphics/images/nb_cmap_rle.tga"), file));
    for (const char* name : {"nb_cmap_rle.tga", "pil_rgba_bottomup.tga"})
    {
        ASSERT_TRUE(ReadFileBytes(DataPath(std::string("graphics/images/") + name), file));
        // The bitmap lives inside the lambda, so its destruction after a failed or a completed
        // load belongs to what is being exercised.
        const int64_t allocations = ZpCountingHooks::RunWithFailures([&] {
            ZpBitmap bitmap;
            loadTga(bitmap, file, false);
        });
        // A count of zero would mean that no allocation was seen and therefore none was made to
        // fail.
        EXPECT_GT(allocations, 0) << name;
    }
}

TEST(ZpBitmapTGA, ResourcePackEntriesPlainAndCompressed)
{
    std::vector<uint8_t> image, expected;
    ASSERT_TRUE(ReadFileBytes(DataPath("graphics/images/pil_rgba_rle_bottomup.tga"), image));
    ASSERT_TRUE(ReadFileBytes(DataPath("graphics/images/pil_rgba_rle_bottomup.tga.rgba"), expected));
    ZpMemoryStream deflated;
    {
        ZpZLibStream zlib(&deflated, true, 100);
        zlib.Write(image.data(), int32_t(image.size()));
        zlib.Finish();
    }
    const std::vector<uint8_t> packed = StreamBytes(deflated);
    // The payload holds the image twice, first as it is and then deflated. Offsets in the index
    // count from the start of the payload, so the second entry begins at image.size().
    std::string payload(image.begin(), image.end());
    payload.append(packed.begin(), packed.end());
    const std::string index = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<solution><resources>"
                              "<resource id=\"plain\" offset=\"0\" size=\"" +
                              std::to_string(image.size()) + "\"/><resource id=\"packed\" offset=\"" +
                              std::to_string(image.size()) + "\" size=\"" + std::to_string(packed.size()) +
                              "\" compressed=\"1\"/></resources></solution>\n";
    // The pack starts with 12 bytes: four left at zero, then the index size and the payload size,
    // low byte first. A size of 300 would be stored as 0x2C, 0x01, 0, 0. The index and the payload
    // follow in that order.
    std::vector<uint8_t> pack(12, 0);
    for (int i = 0; i < 4; ++i)
    {
        pack[4 + i] = uint8_t(index.size() >> (8 * i));
        pack[8 + i] = uint8_t(payload.size() >> (8 * i));
    }
    pack.insert(pack.end(), index.begin(), index.end());
    pack.insert(pack.end(), payload.begin(), payload.end());
    ZpMemoryStream memory;
    memory.AttachBuffer(pack.data(), int32_t(pack.size()));
    ZpResourceLibrary library;
    library.LoadFromMemory(memory);
    // The plain entry is read again after the compressed one, to show that neither read disturbs a
    // later one from the same library.
    for (const char* name : {"plain", "packed", "plain"})
    {
        SCOPED_TRACE(name);
        ZpResourceLibrary::Resource* resource = library.GetResource(ZpString(name));
        ASSERT_NE(resource, nullptr);
        ZpBitmap bitmap;
        bitmap.LoadFromResource(*resource, false);
        EXPECT_EQ(FirstDifference(ToRGBA(bitmap), expected, bitmap.GetWidth()), "");
    }
}
