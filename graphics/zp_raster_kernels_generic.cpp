/*
 * Supplies the portable scalar row kernels and chooses the table that the raster code calls
 * through gZpRasterKernels. The pointer starts at the portable table by constant initialisation,
 * so drawing from another global's initialiser already works. A static initialiser at the end then
 * switches to SSE2 if the processor has it. Both tables must give identical pixels, so a change to
 * the arithmetic here has to be made there as well.
 */
#include "graphics/zp_raster_kernels.h"

#include "graphics/zp_raster_kernels_internal.h"

#include <cstring>

namespace {

void fillSolid(ZpColor* d, ZpColor c, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        d[i] = c;
}

void blendSolid(ZpColor* d, ZpColor c, uint32_t w, int32_t count)
{
    // The shift divides by 256 while the weights add up to 255, so even full weight loses a
    // little: 200 at w = 255 gives 51000 >> 8 = 199.
    uint32_t iw = 255 - w;
    uint32_t cb = c.b * w, cg = c.g * w, cr = c.r * w;
    for (int32_t i = 0; i < count; ++i)
    {
        d[i].b = uint8_t((cb + d[i].b * iw) >> 8);
        d[i].g = uint8_t((cg + d[i].g * iw) >> 8);
        d[i].r = uint8_t((cr + d[i].r * iw) >> 8);
    }
}

void blendSource(ZpColor* d, const ZpColor* s, uint32_t g, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        // With g at most 255, w is at most (256 * 255) >> 8 = 255, so iw cannot wrap below zero.
        uint32_t w = ((s[i].a + 1u) * g) >> 8;
        uint32_t iw = 255 - w;
        d[i].b = uint8_t((s[i].b * w + d[i].b * iw) >> 8);
        d[i].g = uint8_t((s[i].g * w + d[i].g * iw) >> 8);
        d[i].r = uint8_t((s[i].r * w + d[i].r * iw) >> 8);
    }
}

void copyAlpha(ZpColor* d, const ZpColor* s, uint32_t g, int32_t count)
{
    if (g == 255)
    {
        // ((a + 1) * 255) >> 8 == a for every a: a plain copy.
        if (count > 0)
            std::memmove(d, s, size_t(count) * sizeof(ZpColor));
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        d[i] = ZpColor(s[i].b, s[i].g, s[i].r, uint8_t(((s[i].a + 1u) * g) >> 8));
}

void addWrap(ZpColor* d, const ZpColor* s, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        // The cast keeps the low 8 bits: 200 + 100 gives 44, not 255.
        d[i].b = uint8_t(d[i].b + s[i].b);
        d[i].g = uint8_t(d[i].g + s[i].g);
        d[i].r = uint8_t(d[i].r + s[i].r);
    }
}

constexpr ZpRasterKernels kGeneric = {fillSolid, blendSolid, blendSource, copyAlpha, addWrap};

bool detectSSE2()
{
#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
    // Needed before the query because this can run during static initialisation.
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2");
#else
    return false;
#endif
}

} // namespace

const ZpRasterKernels* gZpRasterKernels = &kGeneric;

const ZpRasterKernels& ZpGenericRasterKernels()
{
    return kGeneric;
}

void ZpSelectRasterKernels(bool useSSE2)
{
    gZpRasterKernels = useSSE2 ? &ZpSSE2RasterKernels() : &kGeneric;
}

namespace {
// Until then the portable table serves, which gives the same pixels.
[[maybe_unused]] const bool sKernelsSelected = (ZpSelectRasterKernels(detectSSE2()), true);
} // namespace
