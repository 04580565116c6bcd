// TGA reading: true colour (8, 16, 24, 32 bits), colour-mapped with 24- or 32-bit palettes, plain or
// run-length encoded, either row order.
#include "graphics/zp_bitmap.h"

#include "core/zp_exception.h"
#include "core/zp_translation.h"
#include "io/zp_stream.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kHeaderSize = 18;

[[noreturn]] void throwInvalidContents(const char* detail)
{
    ZpString message = ZpTranslate("Invalid file contents. ");
    message.Append(ZpTranslate(detail));
    throw ZpException(message, kZpErrorStreamContent);
}

// Reads up to count bytes, as many as the stream gives, and returns how many arrived.
int32_t readSome(ZpStream& stream, uint8_t* buffer, int32_t count)
{
    int32_t total = 0;
    while (total < count)
    {
        const int32_t n = stream.Read(buffer + total, count - total);
        if (n <= 0)
            break;
        total += n;
    }
    return total;
}

[[noreturn]] void throwShortData()
{
    ZpThrow("Could not read required data from stream.", kZpErrorStreamContent);
}

void readRequired(ZpStream& stream, uint8_t* buffer, int32_t count)
{
    if (readSome(stream, buffer, count) != count)
        throwShortData();
}

// Refuses, before the image's storage is allocated, a header that declares more elements than the
// rest of the stream can hold (a run-length packet gives at most 128 elements for one header byte
// and one element). A stream that cannot tell a bound is read as it comes.
void requireData(ZpStream& stream, int64_t count, int32_t elementBytes, bool runLength)
{
    const int64_t remaining = stream.GetReadBound();
    if (remaining < 0)
        return;
    const int64_t least = runLength ? (count + 127) / 128 * (1 + elementBytes) : count * elementBytes;
    if (remaining < least)
        throwShortData();
}

ZpColor decodePixel(const uint8_t* p, int32_t bytesPerPixel)
{
    switch (bytesPerPixel)
    {
    case 4:
        return ZpColor(p[0], p[1], p[2], p[3]);
    case 3:
        return ZpColor(p[0], p[1], p[2], 255);
    case 2:
    {
        const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
        return ZpColor(uint8_t((v & 31) << 3), uint8_t(((v >> 5) & 31) << 3), uint8_t(((v >> 10) & 31) << 3),
                       (v & 0x8000) ? 128 : 0);
    }
    default:
        return ZpColor(p[0], p[0], p[0], 255);
    }
}

// Decodes count elements of elementBytes each into out (pixels for true colour, indices for colour
// maps) through run-length packets: a repeat packet (header >= 128) of (header & 127) + 1 copies of
// one element, or a raw packet of header + 1 elements. A packet that runs past the last element is
// cut there, so nothing is ever written beyond count elements.
template <class Store>
void readRunLength(ZpStream& stream, int64_t count, int32_t elementBytes, Store&& store)
{
    uint8_t packet[128 * 4];
    int64_t done = 0;
    while (done < count)
    {
        uint8_t header;
        readRequired(stream, &header, 1);
        int64_t n = (header & 127) + 1;
        if (n > count - done)
            n = count - done;
        if (header & 128)
        {
            readRequired(stream, packet, elementBytes);
            for (int64_t i = 0; i < n; ++i)
                store(done + i, packet);
        }
        else
        {
            readRequired(stream, packet, int32_t(n) * elementBytes);
            for (int64_t i = 0; i < n; ++i)
                store(done + i, packet + i * elementBytes);
        }
        done += n;
    }
}

} // namespace

void ZpBitmap::LoadTGA(ZpStream& stream, bool system)
{
    Free();
    uint8_t header[kHeaderSize];
    if (readSome(stream, header, kHeaderSize) != kHeaderSize)
        throwInvalidContents("No TGA header present.");

    const int32_t idLength = header[0];
    const bool hasColorMap = header[1] != 0;
    // The image type decides how the pixels are stored (1 colour-mapped, 2 true colour, 3 grey; bit
    // 3 run-length); a colour map that a true-colour image carries is skipped.
    const int32_t kind = header[2] & 7;
    const bool colorMapped = kind == 1;
    const bool runLength = (header[2] & 8) != 0;
    const int32_t mapLength = int32_t(header[5]) | int32_t(header[6]) << 8;
    const int32_t mapEntryBits = header[7];
    const int32_t width = int32_t(header[12]) | int32_t(header[13]) << 8;
    const int32_t height = int32_t(header[14]) | int32_t(header[15]) << 8;
    const int32_t depth = header[16];
    const bool topDown = (header[17] & 0x20) != 0;

    if (idLength > 0)
        stream.Seek(idLength, kZpSeekCurrent);

    // Only entry sizes that can be read (24 and 32 bits), indices of one byte and true-colour depths
    // of whole bytes that the decoder knows are accepted; anything else would leave the pixels
    // undefined.
    if (kind != 1 && kind != 2 && kind != 3)
        throwInvalidContents("Invalid TGA header.");
    if (colorMapped &&
        (!hasColorMap || mapLength > 256 || (mapEntryBits != 24 && mapEntryBits != 32) || depth != 8))
        throwInvalidContents("Invalid TGA header.");
    if (!colorMapped && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        throwInvalidContents("Invalid TGA header.");
    if (!colorMapped && hasColorMap && mapLength > 0)
    {
        // Entries of (bits + 7) / 8 bytes each, read past: a short map is short data.
        uint8_t skipped[256];
        int64_t rest = int64_t(mapLength) * ((mapEntryBits + 7) / 8);
        while (rest > 0)
        {
            const int32_t n = int32_t(std::min<int64_t>(rest, sizeof(skipped)));
            readRequired(stream, skipped, n);
            rest -= n;
        }
    }
    if (width == 0 || height == 0)
        return;

    const int64_t count = int64_t(width) * height;
    if (!colorMapped)
    {
        const int32_t bytesPerPixel = depth / 8;
        requireData(stream, count, bytesPerPixel, runLength);
        Create(ZpSize{width, height}, system);
        ZpColor* pixels = GetPixels();
        if (runLength)
            readRunLength(stream, count, bytesPerPixel,
                          [&](int64_t i, const uint8_t* p) { pixels[i] = decodePixel(p, bytesPerPixel); });
        else
        {
            // One row per read: the stream is never read beyond the image's data.
            uint8_t* row = static_cast<uint8_t*>(ZpHookAllocate(size_t(width) * size_t(bytesPerPixel)));
            try
            {
                for (int32_t y = 0; y < height; ++y)
                {
                    readRequired(stream, row, width * bytesPerPixel);
                    ZpColor* target = pixels + size_t(y) * size_t(width);
                    for (int32_t x = 0; x < width; ++x)
                        target[x] = decodePixel(row + x * bytesPerPixel, bytesPerPixel);
                }
            }
            catch (...)
            {
                ZpHookFree(row);
                throw;
            }
            ZpHookFree(row);
        }
    }
    else
    {
        // Entries beyond the colour map's length are opaque black.
        ZpColor palette[256];
        for (ZpColor& c : palette)
            c = ZpColor(0, 0, 0, 255);
        const int32_t entryBytes = mapEntryBits / 8;
        uint8_t entries[256 * 4];
        readRequired(stream, entries, mapLength * entryBytes);
        for (int32_t i = 0; i < mapLength; ++i)
            palette[i] = decodePixel(entries + i * entryBytes, entryBytes);
        requireData(stream, count, 1, runLength);
        CreatePalette(ZpSize{width, height}, palette);
        uint8_t* indices = GetPaletteBlock()->indices;
        if (runLength)
            readRunLength(stream, count, 1, [&](int64_t i, const uint8_t* p) { indices[i] = p[0]; });
        else
            for (int32_t y = 0; y < height; ++y)
                readRequired(stream, indices + size_t(y) * size_t(width), width);
    }
    if (!topDown)
        FlipVertical();
    ResetClip();
}
