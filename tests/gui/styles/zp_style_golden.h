#pragma once
// Files of the style tests: the environment's folders, whole files read as bytes, the default pack's
// style, and bitmaps compared with the golden PNGs under tests/golden (ZP_UPDATE_GOLDEN=1 rewrites
// them).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/zp_bitmap.h"
#include "gui/styles/zp_textured_style.h"
#include "io/zp_stream.h"

inline std::string ZpTestEnv(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : fallback;
}

inline std::vector<uint8_t> ZpReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A textured style holding the default pack of the build, its definition not yet read.
inline ZpTexturedStyle* ZpNewDefaultPackStyle()
{
    const std::vector<uint8_t> pack = ZpReadFileBytes(ZpTestEnv("ZP_BINARY_DIR", ".") + "/zpstyle.zprf");
    EXPECT_GT(pack.size(), 12u);
    auto* style = new ZpTexturedStyle;
    ZpMemoryStream stream;
    stream.AttachBuffer(pack.data(), int32_t(pack.size()));
    style->LoadResources(stream);
    return style;
}

// Compares with tests/golden/<folder>/<name>.png; writes <name>.actual.png into the build folder
// on a difference.
inline void ZpExpectGoldenIn(ZpBitmap& bitmap, const std::string& folder, const std::string& name)
{
    const std::string golden = ZpTestEnv("ZP_SOURCE_DIR", ".") + "/tests/golden/" + folder + "/" + name + ".png";
    if (ZpTestEnv("ZP_UPDATE_GOLDEN", "0") == "1")
    {
        bitmap.SavePNGFile(ZpString::FromUTF8(golden));
        return;
    }
    std::vector<uint8_t> bytes = ZpReadFileBytes(golden);
    ASSERT_FALSE(bytes.empty()) << golden;
    ZpMemoryStream stream;
    stream.AttachBuffer(bytes.data(), int32_t(bytes.size()));
    ZpBitmap expected;
    expected.LoadPNG(stream);
    ASSERT_EQ(expected.GetWidth(), bitmap.GetWidth());
    ASSERT_EQ(expected.GetHeight(), bitmap.GetHeight());
    int32_t differences = 0;
    std::string first;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
        {
            const ZpColor a = bitmap.GetPixel(x, y), b = expected.GetPixel(x, y);
            if (a.r != b.r || a.g != b.g || a.b != b.b)
            {
                if (differences++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y);
            }
        }
    if (differences != 0)
        bitmap.SavePNGFile(ZpString::FromUTF8(ZpTestEnv("ZP_BINARY_DIR", ".") + "/" + name + ".actual.png"));
    EXPECT_EQ(differences, 0) << name << ": first at " << first;
}

inline void ZpExpectGolden(ZpBitmap& bitmap, const std::string& name)
{
    ZpExpectGoldenIn(bitmap, "styles", name);
}
