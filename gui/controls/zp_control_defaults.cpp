/*
 * Sizes a control from the defaults its style keeps per control type, and shifts a colour's
 * brightness by scaling all channels with one factor.
 */
#include "gui/controls/zp_control_defaults.h"

#include "gui/styles/zp_base_style.h"
#include "gui/window/zp_control.h"

#include <algorithm>

void ZpSizeFromStyleDefault(ZpControl& control)
{
    auto* style = dynamic_cast<ZpBaseStyle*>(&control.GetStyle());
    if (style == nullptr)
        return;
    int32_t width = 0, height = 0;
    style->GetTypeDefaultSize(control.GetControlType(), width, height);
    control.SetSize(width, height);
}

ZpColor ZpShiftBrightness(ZpColor color, int32_t amount)
{
    const int32_t m = std::max({int32_t(color.r), int32_t(color.g), int32_t(color.b)});
    const int32_t t = std::clamp(m < 128 ? m + amount : m - amount, 0, 255);
    // Black is handled apart because the scaling below divides by m.
    if (m == 0)
        return ZpColor(uint8_t(t), uint8_t(t), uint8_t(t), color.a);
    return ZpColor(uint8_t(color.b * t / m), uint8_t(color.g * t / m), uint8_t(color.r * t / m), color.a);
}
