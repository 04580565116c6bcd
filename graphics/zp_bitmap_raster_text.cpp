// Instances of the text drawing for every colour operation.
#include "graphics/zp_text_draw.h"

// Compiles the text layout and aligned text templates into linkable code for each colour
// operation, painting through ZpSolidOperator.
#define ZP_SOLID_TEXT(OP)                                                                                              \
    template void ZpBitmap::DrawTextLayoutT(ZpTextLayout, const ZpSolidOperator<OP>&);                                 \
    template void ZpBitmap::AlignedTextOutT(int32_t, int32_t, int32_t, int32_t, const ZpString&, ZpGlyphSource*,       \
                                            uint8_t, const ZpSolidOperator<OP>&);

// Two routines times sixteen operations make 32 instances.
ZP_FOR_EACH_COLOR_OP(ZP_SOLID_TEXT)
