// SSE2 double-precision kernels, two lanes: the sine and cosine and the magnitudes with the scalar bits, the phase.
#include "platform/ipp/zp_ipp_math_internal.h"
#include "platform/ipp/zp_ipp_math_lanes.h"

#include <emmintrin.h>

namespace {

// Supplies the lane operations that the templates in zp_ipp_math_lanes.h are written over.
// ZpIppTwice pairs it with itself, so the phase and the sine and cosine run in groups of four,
// then two, then one value at a time.
struct Lanes2
{
    using V = __m128d;
    static constexpr int kWidth = 2;
    static V Set1(double x) { return _mm_set1_pd(x); }
    static V LoadU(const double* p) { return _mm_loadu_pd(p); }
    static void StoreU(double* p, V v) { _mm_storeu_pd(p, v); }
    static V Add(V a, V b) { return _mm_add_pd(a, b); }
    static V Sub(V a, V b) { return _mm_sub_pd(a, b); }
    static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
    static V Div(V a, V b) { return _mm_div_pd(a, b); }
    static V Sqrt(V v) { return _mm_sqrt_pd(v); }
    static V And(V a, V b) { return _mm_and_pd(a, b); }
    static V Or(V a, V b) { return _mm_or_pd(a, b); }
    static V Xor(V a, V b) { return _mm_xor_pd(a, b); }
    static V AndNot(V a, V b) { return _mm_andnot_pd(a, b); }
    // Ordered comparisons: a NaN lane gives zero bits, so the coverage masks reject it and its
    // group goes to the scalar functions.
    static V Less(V a, V b) { return _mm_cmplt_pd(a, b); }
    static V LessEq(V a, V b) { return _mm_cmple_pd(a, b); }
    static V Equal(V a, V b) { return _mm_cmpeq_pd(a, b); }
    static int MoveMask(V v) { return _mm_movemask_pd(v); }
    // The bit to the top of the lane, its high word's sign spread over the word, both words from it.
    template <int kBit>
    static V Bit(V t)
    {
        // For kBit = 1 the shift is by 62, which brings bit 1 to bit 63. SSE2 has no 64-bit
        // arithmetic right shift, hence the 32-bit one and the copy of words 1 and 3 over words 0
        // and 2.
        const __m128i top = _mm_srai_epi32(_mm_slli_epi64(_mm_castpd_si128(t), 63 - kBit), 31);
        return _mm_castsi128_pd(_mm_shuffle_epi32(top, _MM_SHUFFLE(3, 3, 1, 1)));
    }
    // Goes through 32-bit integers, which is why |v| must stay below 2^31.
    static V Truncate(V v) { return _mm_cvtepi32_pd(_mm_cvttpd_epi32(v)); }
    static void Gather(const double (*rows)[2], V index, V& first, V& second)
    {
        const __m128i i = _mm_cvttpd_epi32(index);
        const V a = _mm_loadu_pd(rows[_mm_cvtsi128_si32(i)]);
        // The second 32-bit index sits four bytes up.
        const V b = _mm_loadu_pd(rows[_mm_cvtsi128_si32(_mm_srli_si128(i, 4))]);
        first = _mm_unpacklo_pd(a, b);
        second = _mm_unpackhi_pd(a, b);
    }
    static void LoadComplex(const Ipp32fc* p, V& re, V& im)
    {
        const __m128 v = _mm_loadu_ps(&p[0].re); // re0 im0 re1 im1
        // The conversion reads the low two floats only, so re0 and re1 (below, im0 and im1) are
        // moved there first.
        re = _mm_cvtps_pd(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 1, 2, 0)));
        im = _mm_cvtps_pd(_mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 0, 3, 1)));
    }
    // Writes eight bytes, just this group's two floats.
    static void StoreFloats(float* p, V v) { _mm_storel_pi(reinterpret_cast<__m64*>(p), _mm_cvtpd_ps(v)); }
};

} // namespace

void ZpIppSinCosSSE2(const double* x, double* sine, double* cosine, int len)
{
    ZpIppSinCosLanes<Lanes2>(x, sine, cosine, len);
}

void ZpIppPhaseSSE2(const Ipp32fc* src, float* dst, int len)
{
    ZpIppPhaseLanes<Lanes2>(src, dst, len);
}

void ZpIppMagnitudeSSE2(const Ipp32fc* src, float* dst, int len)
{
    ZpIppMagnitudeLanes<Lanes2>(src, dst, len);
}
