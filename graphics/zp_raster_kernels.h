#pragma once
// Row kernels behind the hottest raster paths (fills and blits under Copy and Alphablend).
// zp_raster_kernels_generic.cpp fills the table; zp_raster_kernels_sse2.cpp overwrites it once at
// library start. Every kernel gives exactly the results of the scalar pixel rules.
#include "graphics/zp_color.h"

#include <cstdint>

struct ZpRasterKernels
{
    // d[i] = c.
    void (*fillSolid)(ZpColor* d, ZpColor c, int32_t count);
    // d[i].c = (c.c * w + d[i].c * (255 - w)) >> 8 for blue, green, red; alpha kept. w 0..255.
    void (*blendSolid)(ZpColor* d, ZpColor c, uint32_t w, int32_t count);
    // As blendSolid with w = ((s[i].a + 1) * g) >> 8 per pixel.
    void (*blendSource)(ZpColor* d, const ZpColor* s, uint32_t g, int32_t count);
    // d[i] = (s.b, s.g, s.r, ((s.a + 1) * g) >> 8).
    void (*copyAlpha)(ZpColor* d, const ZpColor* s, uint32_t g, int32_t count);
    // d[i].c = (d[i].c + s[i].c) mod 256 for blue, green, red; alpha kept.
    void (*addWrap)(ZpColor* d, const ZpColor* s, int32_t count);
};

extern const ZpRasterKernels* gZpRasterKernels;

inline const ZpRasterKernels& ZpGetRasterKernels()
{
    return *gZpRasterKernels;
}

// The portable table, always available.
const ZpRasterKernels& ZpGenericRasterKernels();
// Selects the SSE2 table when useSSE2 is set (and the build has it), else the portable one. Runs
// once at load with the processor's features; tests call it to compare both tables.
void ZpSelectRasterKernels(bool useSSE2);
