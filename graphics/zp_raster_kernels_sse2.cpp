#include "graphics/zp_raster_kernels_internal.h"

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

// Four pixels per step in 16-bit lanes. Every product is at most 255 * 255 and every sum at most
// 65025, so the unsigned 16-bit lanes hold the scalar arithmetic exactly.
namespace {

// Built on use, not as globals, so that no static initialiser order matters.
inline __m128i alphaMask()
{
    return _mm_set1_epi32(int32_t(0xFF000000u));
}
inline __m128i colorMask()
{
    return _mm_set1_epi32(0x00FFFFFF);
}

inline __m128i load(const ZpColor* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store(ZpColor* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Single pixels up to a 16-byte boundary, then aligned stores, 64 bytes per step in long runs.
// Pixels from the allocator are 4-byte aligned; a pointer that is not stays on the single-pixel
// path, which is only slower.
void fillSolid(ZpColor* d, ZpColor c, int32_t count)
{
    int32_t i = 0;
    if (count >= 8)
    {
        while (i < count && (reinterpret_cast<uintptr_t>(d + i) & 15) != 0)
            d[i++] = c;
        const __m128i v = _mm_set1_epi32(int32_t(c.ToARGB()));
        for (; i + 32 <= count; i += 32)
        {
            __m128i* p = reinterpret_cast<__m128i*>(d + i);
            _mm_store_si128(p, v);
            _mm_store_si128(p + 1, v);
            _mm_store_si128(p + 2, v);
            _mm_store_si128(p + 3, v);
            _mm_store_si128(p + 4, v);
            _mm_store_si128(p + 5, v);
            _mm_store_si128(p + 6, v);
            _mm_store_si128(p + 7, v);
        }
        if ((reinterpret_cast<uintptr_t>(d + i) & 15) == 0)
            for (; i + 4 <= count; i += 4)
                _mm_store_si128(reinterpret_cast<__m128i*>(d + i), v);
    }
    for (; i < count; ++i)
        d[i] = c;
}

void blendSolid(ZpColor* d, ZpColor c, uint32_t w, int32_t count)
{
    const __m128i zero = _mm_setzero_si128();
    // c * w per lane (alpha lane gets 0: it is restored from d below).
    const __m128i cw = _mm_set_epi16(0, short(c.r * w), short(c.g * w), short(c.b * w), 0, short(c.r * w),
                                     short(c.g * w), short(c.b * w));
    const __m128i iw = _mm_set1_epi16(short(255 - w));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        __m128i px = load(d + i);
        __m128i lo = _mm_unpacklo_epi8(px, zero);
        __m128i hi = _mm_unpackhi_epi8(px, zero);
        lo = _mm_srli_epi16(_mm_add_epi16(cw, _mm_mullo_epi16(lo, iw)), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(cw, _mm_mullo_epi16(hi, iw)), 8);
        __m128i out = _mm_packus_epi16(lo, hi);
        store(d + i, _mm_or_si128(_mm_and_si128(out, colorMask()), _mm_and_si128(px, alphaMask())));
    }
    uint32_t iws = 255 - w;
    for (; i < count; ++i)
    {
        d[i].b = uint8_t((c.b * w + d[i].b * iws) >> 8);
        d[i].g = uint8_t((c.g * w + d[i].g * iws) >> 8);
        d[i].r = uint8_t((c.r * w + d[i].r * iws) >> 8);
    }
}

// ((a + 1) * g) >> 8 broadcast over the four lanes of each pixel of x (16-bit lanes, two pixels).
inline __m128i weights(__m128i x16, __m128i g, __m128i one)
{
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x16, 0xFF), 0xFF);
    return _mm_srli_epi16(_mm_mullo_epi16(_mm_add_epi16(a, one), g), 8);
}

void blendSource(ZpColor* d, const ZpColor* s, uint32_t g, int32_t count)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    const __m128i g16 = _mm_set1_epi16(short(g));
    const __m128i c255 = _mm_set1_epi16(255);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        __m128i sp = load(s + i);
        __m128i dp = load(d + i);
        __m128i slo = _mm_unpacklo_epi8(sp, zero), shi = _mm_unpackhi_epi8(sp, zero);
        __m128i dlo = _mm_unpacklo_epi8(dp, zero), dhi = _mm_unpackhi_epi8(dp, zero);
        __m128i wlo = weights(slo, g16, one), whi = weights(shi, g16, one);
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(slo, wlo), _mm_mullo_epi16(dlo, _mm_sub_epi16(c255, wlo)));
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(shi, whi), _mm_mullo_epi16(dhi, _mm_sub_epi16(c255, whi)));
        __m128i out = _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
        store(d + i, _mm_or_si128(_mm_and_si128(out, colorMask()), _mm_and_si128(dp, alphaMask())));
    }
    for (; i < count; ++i)
    {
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
        if (count > 0)
            std::memmove(d, s, size_t(count) * sizeof(ZpColor));
        return;
    }
    const __m128i one = _mm_set1_epi32(1);
    const __m128i g32 = _mm_set1_epi32(int32_t(g));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        __m128i sp = load(s + i);
        // (a + 1) * g fits the low 16 bits of each 32-bit lane.
        __m128i a = _mm_mullo_epi16(_mm_add_epi32(_mm_srli_epi32(sp, 24), one), g32);
        a = _mm_slli_epi32(_mm_srli_epi32(a, 8), 24);
        store(d + i, _mm_or_si128(_mm_and_si128(sp, colorMask()), a));
    }
    for (; i < count; ++i)
        d[i] = ZpColor(s[i].b, s[i].g, s[i].r, uint8_t(((s[i].a + 1u) * g) >> 8));
}

void addWrap(ZpColor* d, const ZpColor* s, int32_t count)
{
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
        store(d + i, _mm_add_epi8(load(d + i), _mm_and_si128(load(s + i), colorMask())));
    for (; i < count; ++i)
    {
        d[i].b = uint8_t(d[i].b + s[i].b);
        d[i].g = uint8_t(d[i].g + s[i].g);
        d[i].r = uint8_t(d[i].r + s[i].r);
    }
}

const ZpRasterKernels kSSE2 = {fillSolid, blendSolid, blendSource, copyAlpha, addWrap};

} // namespace

const ZpRasterKernels& ZpSSE2RasterKernels()
{
    return kSSE2;
}
