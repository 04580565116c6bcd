// Instances of the spans, rectangles and blits for every colour operation.
#include "graphics/zp_bitmap_raster.h"

// Compiles the span, rectangle and blit templates into linkable code for each colour operation,
// with ZpSolidOperator where one colour is painted and ZpSourceOperator where BitBltT and PatBltT
// read pixels from another bitmap.
#define ZP_SOLID_BASIC(OP)                                                                                             \
    template void ZpBitmap::HLineT(int32_t, int32_t, int32_t, const ZpSolidOperator<OP>&);                             \
    template void ZpBitmap::VLineT(int32_t, int32_t, int32_t, const ZpSolidOperator<OP>&);                             \
    template void ZpBitmap::RectangleT(const ZpRect&, const ZpSolidOperator<OP>&);                                     \
    template void ZpBitmap::FillRectangleT(int32_t, int32_t, int32_t, int32_t, const ZpSolidOperator<OP>&);            \
    template void ZpBitmap::BitBltT(int32_t, int32_t, int32_t, int32_t, const ZpBitmap&, int32_t, int32_t,             \
                                    const ZpSourceOperator<OP>&);                                                      \
    template void ZpBitmap::PatBltT(int32_t, int32_t, int32_t, int32_t, const ZpBitmap&, int32_t, int32_t, int32_t,    \
                                    int32_t, const ZpSourceOperator<OP>&, int32_t, int32_t);

// None has no instance, as ZpDispatchColorOp calls nothing for it.
ZP_FOR_EACH_COLOR_OP(ZP_SOLID_BASIC)

template void ZpBitmap::HLineT(int32_t, int32_t, int32_t, const ZpCheckerOperator&);
template void ZpBitmap::VLineT(int32_t, int32_t, int32_t, const ZpCheckerOperator&);
template void ZpBitmap::RectangleT(const ZpRect&, const ZpCheckerOperator&);
// Checker colours follow the parity of x + y, so rows cannot merge into one span: at width 4,
// pixel (0, 1) reached as (4, 0) would get the first colour, not the second.
template void ZpBitmap::FillRectangleT(int32_t, int32_t, int32_t, int32_t, const ZpCheckerOperator&);
