// Instances of the circles, discs and rounded rectangles for every colour operation.
#include "graphics/zp_bitmap_raster.h"

// Compiles the circle, disc and rounded rectangle templates, outlined and filled, into linkable
// code for each colour operation with ZpSolidOperator.
#define ZP_SOLID_SHAPES(OP)                                                                                            \
    template void ZpBitmap::CircleT(const ZpPoint&, int32_t, const ZpSolidOperator<OP>&);                              \
    template void ZpBitmap::FillCircleT(const ZpPoint&, int32_t, const ZpSolidOperator<OP>&);                          \
    template void ZpBitmap::RoundRectangleT(int32_t, int32_t, int32_t, int32_t, int32_t, const ZpSolidOperator<OP>&);  \
    template void ZpBitmap::FillRoundRectangleT(int32_t, int32_t, int32_t, int32_t, int32_t,                           \
                                                const ZpSolidOperator<OP>&);

// Four routines times sixteen operations make 64 instances; the checker operator gets none here.
ZP_FOR_EACH_COLOR_OP(ZP_SOLID_SHAPES)
