// Instances of the scaled blits for every colour operation.
#include "graphics/zp_bitmap_raster.h"

// Compiles the scaled blits into linkable code for each colour operation: StretchBltT takes
// fractional source coordinates on both axes, StretchBltHT and StretchBltVT on one axis and whole
// pixels on the other.
#define ZP_SOURCE_STRETCH(OP)                                                                                          \
    template void ZpBitmap::StretchBltT(int32_t, int32_t, int32_t, int32_t, const ZpBitmap&, float, float, float,      \
                                        float, const ZpSourceOperator<OP>&);                                           \
    template void ZpBitmap::StretchBltHT(int32_t, int32_t, int32_t, int32_t, const ZpBitmap&, float, int32_t, float,   \
                                         int32_t, const ZpSourceOperator<OP>&);                                        \
    template void ZpBitmap::StretchBltVT(int32_t, int32_t, int32_t, int32_t, const ZpBitmap&, int32_t, float, int32_t, \
                                         float, const ZpSourceOperator<OP>&);

// Solid operators are left out because a scaled blit takes its colour from source pixels.
ZP_FOR_EACH_COLOR_OP(ZP_SOURCE_STRETCH)
