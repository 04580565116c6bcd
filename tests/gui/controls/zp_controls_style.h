#pragma once
// The default style pack of the build as a textured style, for tests that measure and draw the
// standard controls as a user sees them.

#include "gui/styles/zp_textured_style.h"
#include "io/zp_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A textured style holding the default pack (ZP_BINARY_DIR/zpstyle.zprf), its definition read
// when its window manager initialises it.
inline ZpTexturedStyle* ZpNewDefaultPackStyle()
{
    const char* folder = std::getenv("ZP_BINARY_DIR");
    std::ifstream in(std::string(folder != nullptr ? folder : ".") + "/zpstyle.zprf", std::ios::binary);
    const std::vector<uint8_t> pack((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GT(pack.size(), 12u) << "the default pack of the build";
    auto* style = new ZpTexturedStyle;
    ZpMemoryStream stream;
    stream.AttachBuffer(pack.data(), int32_t(pack.size()));
    style->LoadResources(stream);
    return style;
}
