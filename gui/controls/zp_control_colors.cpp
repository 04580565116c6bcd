/*
 * Scales the three channels by t / m: with amount 40, channels 200, 100 and 50 have m = 200, t =
 * 160 and become 160, 80 and 40.
 */
#include "gui/controls/zp_control_colors.h"

#include <algorithm>

ZpColor ZpShiftBrightness(ZpColor color, int32_t amount)
{
    const int32_t m = std::max({int32_t(color.r), int32_t(color.g), int32_t(color.b)});
    const int32_t t = std::clamp(m < 128 ? m + amount : m - amount, 0, 255);
    if (m == 0)
        return ZpColor(uint8_t(t), uint8_t(t), uint8_t(t), color.a);
    return ZpColor(uint8_t(color.b * t / m), uint8_t(color.g * t / m), uint8_t(color.r * t / m), color.a);
}
