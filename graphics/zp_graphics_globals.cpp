/*
 * Hands out two shared arrays held as function-local statics, each built on the first call for it.
 */
#include "graphics/zp_graphics_globals.h"

namespace {

// The index must be 0 to 9. Entries 8 and 9 repeat 0 and 1, as both hue and parity match.
ZpColor makePointColor(int32_t index)
{
    static const int32_t kHues[10] = {0, 31, 63, 95, 127, 159, 191, 223, 0, 31};
    ZpColor color(0, 0, 0, 255);
    color.SetHSV(kHues[index], 100, index % 2 == 0 ? 120 : 60);
    return color;
}

} // namespace

const ZpColor* ZpGetPointColors()
{
    static const ZpColor colors[kZpPointColorCount] = {
        makePointColor(0), makePointColor(1), makePointColor(2), makePointColor(3), makePointColor(4),
        makePointColor(5), makePointColor(6), makePointColor(7), makePointColor(8), makePointColor(9),
    };
    return colors;
}

ZpBitmap* ZpGetBandPointImages()
{
    // Empty until the equalizer first draws its band points; freed at exit.
    static ZpBitmap images[kZpBandPointImageCount];
    return images;
}
