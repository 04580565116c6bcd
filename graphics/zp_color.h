#pragma once
// 32-bit colour of the drawing layer and its HSV conversions.
#include <cstdint>

// Four bytes in memory order blue, green, red, alpha; read as a 32-bit integer it is 0xAARRGGBB.
// Opaque black is 0xFF000000.
struct ZpColor
{
    uint8_t b = 0;
    uint8_t g = 0;
    uint8_t r = 0;
    uint8_t a = 0;

    constexpr ZpColor() = default;
    constexpr ZpColor(uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha)
        : b(blue)
        , g(green)
        , r(red)
        , a(alpha)
    {
    }
    static constexpr ZpColor FromARGB(uint32_t argb)
    {
        return ZpColor(uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16), uint8_t(argb >> 24));
    }
    constexpr uint32_t ToARGB() const { return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | uint32_t(a) << 24; }
    constexpr bool operator==(const ZpColor&) const = default;

    // Integer HSV, each component 0..255 (hue around the circle). Sets blue, green, red; alpha kept.
    void SetHSV(int32_t hue, int32_t saturation, int32_t value);
    // Hue, saturation, value 0..255 from blue, green, red. No floating point: the "Color"
    // operation runs this per pixel.
    void GetHSV(int32_t& hue, int32_t& saturation, int32_t& value) const;
    // Floating-point HSV, each 0..1. Hue 1 (sector 6) leaves the colour unchanged; non-finite
    // input leaves it unchanged too.
    void SetHSVFloat(float hue, float saturation, float value);
};

static_assert(sizeof(ZpColor) == 4);

// Hue of a colour alone (the first component of GetHSV), for operators that precompute it.
int32_t ZpColorHue(ZpColor color);
