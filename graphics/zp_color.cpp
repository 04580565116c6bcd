/*
 * Converts between hue, saturation, value and the colour bytes of ZpColor, in integer and
 * floating-point forms. Both setters split the hue circle into six sectors, work out the channel
 * levels and let storeSector place them. GetHSV goes back by integer division, so a round trip can
 * drift slightly.
 */
#include "graphics/zp_color.h"

#include <cmath>

namespace {

void storeSector(ZpColor& c, int32_t sector, int32_t v, int32_t p, int32_t q, int32_t u)
{
    int32_t red = 0, green = 0, blue = 0;
    switch (sector)
    {
    case 0:
        red = v, green = u, blue = p;
        break;
    case 1:
        red = q, green = v, blue = p;
        break;
    case 2:
        red = p, green = v, blue = u;
        break;
    case 3:
        red = p, green = q, blue = v;
        break;
    case 4:
        red = u, green = p, blue = v;
        break;
    case 5:
        red = v, green = p, blue = q;
        break;
    default:
        return;
    }
    c.r = uint8_t(red);
    c.g = uint8_t(green);
    c.b = uint8_t(blue);
}

// round(c * 255) with halves rounded up: floor, then compare the fraction with 0.5.
int32_t roundChannel(float c)
{
    float scaled = c * 255.0f;
    // Written as a negation so that NaN also gives 0 here, before the cast to an integer.
    if (!(scaled > -1.0f))
        return 0;
    if (!(scaled < 256.0f))
        return 255;
    float whole = std::floor(scaled);
    int32_t result = int32_t(whole) + ((scaled - whole) >= 0.5f ? 1 : 0);
    return result < 0 ? 0 : (result > 255 ? 255 : result);
}

} // namespace

void ZpColor::SetHSV(int32_t hue, int32_t saturation, int32_t value)
{
    if (saturation == 0)
    {
        b = g = r = uint8_t(value);
        return;
    }
    // Hue 85 gives t6 = 510, so sector 1 with f = 254; at full saturation and value that yields
    // red 1, green 255, blue 0.
    int32_t t6 = 6 * hue;
    int32_t sector = t6 >> 8;
    int32_t f = t6 & 255;
    int32_t p = ((255 - saturation) * (value + 1)) >> 8;
    int32_t q = ((255 - (((saturation + 1) * f) >> 8)) * (value + 1)) >> 8;
    int32_t u = ((255 - (((saturation + 1) * (255 - f)) >> 8)) * (value + 1)) >> 8;
    storeSector(*this, sector, value, p, q, u);
}

void ZpColor::GetHSV(int32_t& hue, int32_t& saturation, int32_t& value) const
{
    int32_t red = r, green = g, blue = b;
    int32_t max = red > green ? red : green;
    max = max > blue ? max : blue;
    int32_t min = red < green ? red : green;
    min = min < blue ? min : blue;
    value = max;
    int32_t d = max - min;
    if (d == 0)
    {
        hue = 0;
        saturation = 0;
        return;
    }
    saturation = (d * 255) / max;
    int32_t h;
    if (red == max)
        h = ((green - blue) * 255) / (6 * d);
    else if (green == max)
        h = ((blue - red) * 255) / (6 * d) + 85;
    else
        h = ((red - green) * 255) / (6 * d) + 170;
    // Magenta (red and blue 255, green 0) takes the red branch and gives -42, which the mask wraps
    // to 214.
    hue = h & 255;
}

int32_t ZpColorHue(ZpColor color)
{
    int32_t h, s, v;
    color.GetHSV(h, s, v);
    return h;
}

void ZpColor::SetHSVFloat(float hue, float saturation, float value)
{
    if (!std::isfinite(hue) || !std::isfinite(saturation) || !std::isfinite(value))
        return;
    if (saturation == 0.0f)
    {
        float scaled = value * 255.0f;
        // Grey truncates where roundChannel rounds: value 0.5 gives 127 here but 128 in the
        // coloured path.
        int32_t grey = scaled <= 0.0f ? 0 : (scaled >= 255.0f ? 255 : int32_t(scaled));
        b = g = r = uint8_t(grey);
        return;
    }
    float x = hue * 6.0f;
    // Hue 1 gives x = 6 and passes, to be dropped by storeSector; negative hues return here.
    if (!(x >= 0.0f && x < 7.0f))
        return;
    int32_t sector = int32_t(x);
    float f = x - float(sector);
    float p = value * (1.0f - saturation);
    float q = value * (1.0f - saturation * f);
    float u = value * (1.0f - saturation * (1.0f - f));
    storeSector(*this, sector, roundChannel(value), roundChannel(p), roundChannel(q), roundChannel(u));
}
