#pragma once
// The SSE2 table, defined in zp_raster_kernels_sse2.cpp.
#include "graphics/zp_raster_kernels.h"

const ZpRasterKernels& ZpSSE2RasterKernels();
