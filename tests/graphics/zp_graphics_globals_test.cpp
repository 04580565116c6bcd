#include "graphics/zp_graphics_globals.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(ZpGraphicsGlobals, PointColorsAndBandPointImages)
{
    const ZpColor* colors = ZpGetPointColors();
    for (int32_t i = 0; i < kZpPointColorCount; ++i)
    {
        EXPECT_EQ(colors[i].a, 255) << i;
        int32_t hue = 0;
        int32_t saturation = 0;
        int32_t value = 0;
        colors[i].GetHSV(hue, saturation, value);
        // Value is the largest component: 120 for even entries, 60 for odd ones.
        EXPECT_EQ(std::max({colors[i].r, colors[i].g, colors[i].b}), i % 2 == 0 ? 120 : 60) << i;
    }
    // Entries 8 and 9 repeat the hues of 0 and 1.
    EXPECT_EQ(colors[8], colors[0]);
    EXPECT_EQ(colors[9], colors[1]);
    EXPECT_NE(colors[0], colors[2]);
    EXPECT_NE(ZpGetBandPointImages(), nullptr);
}
