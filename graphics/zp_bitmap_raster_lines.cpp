// Instances of the lines, polygons and mask paints for every colour operation.
#include "graphics/zp_bitmap_raster.h"

// Compiles the line, polygon and alpha mask templates into linkable code for each colour
// operation, all with ZpSolidOperator, which scales its colour's weight by pixel coverage.
#define ZP_SOLID_LINES(OP)                                                                                             \
    template void ZpBitmap::LineToPreciseT(double, double, double, double, const ZpSolidOperator<OP>&);                \
    template void ZpBitmap::LineToPreciseT(const ZpPointF&, const ZpSolidOperator<OP>&);                               \
    template void ZpBitmap::LineT(int32_t, int32_t, int32_t, int32_t, const ZpSolidOperator<OP>&);                     \
    template void ZpBitmap::LineToT(const ZpPoint&, const ZpSolidOperator<OP>&);                                       \
    template void ZpBitmap::PolyLineT(const ZpPoint*, int32_t, const ZpSolidOperator<OP>&);                            \
    template void ZpBitmap::FillPolygonT(const ZpPoint*, int32_t, const ZpSolidOperator<OP>&);                         \
    template void ZpBitmap::DrawAlphaMaskT(int32_t, int32_t, int32_t, int32_t, const ZpAlphaMask&, int32_t, int32_t,   \
                                           const ZpSolidOperator<OP>&, bool);

// An operation missing from this list gets no instance here, even if ZpDispatchColorOp selects it.
ZP_FOR_EACH_COLOR_OP(ZP_SOLID_LINES)

template void ZpBitmap::LineT(int32_t, int32_t, int32_t, int32_t, const ZpCheckerOperator&);
template void ZpBitmap::LineToT(const ZpPoint&, const ZpCheckerOperator&);
// The checker operator ignores coverage, so of this group it gets the integer lines only: a mask
// coverage of 10 would paint as strongly as 255.
template void ZpBitmap::PolyLineT(const ZpPoint*, int32_t, const ZpCheckerOperator&);
