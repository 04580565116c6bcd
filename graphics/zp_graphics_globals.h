#pragma once

#include "graphics/zp_bitmap.h"
#include "graphics/zp_color.h"

#include <cstdint>

// Drawing globals of the library, shared by every instance of a deliverable.

// Colours of graph point markers: hues 0, 31, 63, 95, 127, 159, 191, 223, 0, 31, saturation 100,
// value 120 for even and 60 for odd entries (0-255 scales), opaque.
constexpr int32_t kZpPointColorCount = 10;
const ZpColor* ZpGetPointColors();
// The equalizer's six band-point images, empty until it first draws them.
constexpr int32_t kZpBandPointImageCount = 6;
ZpBitmap* ZpGetBandPointImages();
