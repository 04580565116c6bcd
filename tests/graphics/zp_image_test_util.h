#pragma once
// Helpers of the image, font and drawing tests: test files, RGBA views of bitmaps, golden images.
#include "graphics/zp_bitmap.h"
#include "io/zp_stream.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zp_image_test {

inline std::string EnvPath(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

inline std::string DataPath(const std::string& relative)
{
    return EnvPath("ZP_TEST_DATA", "tests/data") + "/" + relative;
}

inline std::string SourcePath(const std::string& relative)
{
    return EnvPath("ZP_SOURCE_DIR", ".") + "/" + relative;
}

inline bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A memory stream reading the given bytes (which must outlive it).
class ByteStream : public ZpMemoryStream
{
public:
    explicit ByteStream(const std::vector<uint8_t>& bytes) { AttachBuffer(bytes.data(), int32_t(bytes.size())); }
};

// The bitmap's pixels as R, G, B, A bytes row by row (palette bitmaps through their palette).
inline std::vector<uint8_t> ToRGBA(const ZpBitmap& bitmap)
{
    std::vector<uint8_t> out;
    const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
    out.reserve(size_t(w) * size_t(h) * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            ZpColor c;
            if (bitmap.IsPalette())
            {
                const ZpPaletteBlock* block = bitmap.GetPaletteBlock();
                c = block->palette[block->indices[size_t(y) * size_t(w) + size_t(x)]];
            }
            else
                c = bitmap.GetPixel(x, y);
            out.push_back(c.r);
            out.push_back(c.g);
            out.push_back(c.b);
            out.push_back(c.a);
        }
    return out;
}

// Bytes written to a memory stream.
inline std::vector<uint8_t> StreamBytes(const ZpMemoryStream& stream)
{
    const uint8_t* data = stream.GetData();
    ZpMemoryStream& s = const_cast<ZpMemoryStream&>(stream);
    const int64_t size = s.GetSize();
    return data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
}

// First differing pixel as text, or "" when both RGBA buffers are equal.
inline std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int32_t width)
{
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); i += 4)
        for (size_t k = 0; k < 4; ++k)
            if (a[i + k] != b[i + k])
            {
                const size_t p = i / 4;
                auto px = [&](const std::vector<uint8_t>& v) {
                    return std::to_string(v[i]) + "," + std::to_string(v[i + 1]) + "," + std::to_string(v[i + 2]) +
                           "," + std::to_string(v[i + 3]);
                };
                return "pixel (" + std::to_string(p % size_t(width)) + ", " + std::to_string(p / size_t(width)) +
                       "): " + px(a) + " vs " + px(b);
            }
    return "";
}

} // namespace zp_image_test
