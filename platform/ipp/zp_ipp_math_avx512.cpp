// AVX-512 double-precision kernels, eight lanes: the sine and cosine and the magnitudes with the scalar bits, the
// phase. Comparisons give masks; the kernels take lane masks as vectors, so they are spread to all-ones lanes. GCC 12's
// AVX-512 intrinsics start their results from an undefined vector, which its flow analysis takes for an uninitialised
// read once they are inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "platform/ipp/zp_ipp_math_internal.h"
#include "platform/ipp/zp_ipp_math_lanes.h"

#include <immintrin.h>

namespace {

struct Lanes8
{
    using V = __m512d;
    static constexpr int kWidth = 8;
    static V Set1(double x) { return _mm512_set1_pd(x); }
    static V LoadU(const double* p) { return _mm512_loadu_pd(p); }
    static void StoreU(double* p, V v) { _mm512_storeu_pd(p, v); }
    static V Add(V a, V b) { return _mm512_add_pd(a, b); }
    static V Sub(V a, V b) { return _mm512_sub_pd(a, b); }
    static V Mul(V a, V b) { return _mm512_mul_pd(a, b); }
    static V Div(V a, V b) { return _mm512_div_pd(a, b); }
    static V Sqrt(V v) { return _mm512_sqrt_pd(v); }
    static V And(V a, V b) { return _mm512_and_pd(a, b); }
    static V Or(V a, V b) { return _mm512_or_pd(a, b); }
    static V Xor(V a, V b) { return _mm512_xor_pd(a, b); }
    static V AndNot(V a, V b) { return _mm512_andnot_pd(a, b); }
    static V Lanes(__mmask8 m) { return _mm512_castsi512_pd(_mm512_movm_epi64(m)); }
    static V Less(V a, V b) { return Lanes(_mm512_cmp_pd_mask(a, b, _CMP_LT_OQ)); }
    static V LessEq(V a, V b) { return Lanes(_mm512_cmp_pd_mask(a, b, _CMP_LE_OQ)); }
    static V Equal(V a, V b) { return Lanes(_mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ)); }
    static int MoveMask(V v) { return static_cast<int>(_mm512_movepi64_mask(_mm512_castpd_si512(v))); }
    // The bit to the top of the lane, spread over the lane.
    template <int kBit>
    static V Bit(V t)
    {
        return _mm512_castsi512_pd(_mm512_srai_epi64(_mm512_slli_epi64(_mm512_castpd_si512(t), 63 - kBit), 63));
    }
    static V Truncate(V v) { return _mm512_cvtepi32_pd(_mm512_cvttpd_epi32(v)); }
    static void Gather(const double (*rows)[2], V index, V& first, V& second)
    {
        // Rows of two: element 2 i and 2 i + 1 of the table.
        const __m256i i = _mm256_slli_epi32(_mm512_cvttpd_epi32(index), 1);
        const double* base = rows[0];
        first = _mm512_i32gather_pd(i, base, 8);
        second = _mm512_i32gather_pd(_mm256_add_epi32(i, _mm256_set1_epi32(1)), base, 8);
    }
    static void LoadComplex(const Ipp32fc* p, V& re, V& im)
    {
        const __m512 v = _mm512_loadu_ps(&p[0].re); // re0 im0 .. re7 im7
        const __m512i even = _mm512_set_epi32(14, 12, 10, 8, 6, 4, 2, 0, 14, 12, 10, 8, 6, 4, 2, 0);
        const __m512i odd = _mm512_set_epi32(15, 13, 11, 9, 7, 5, 3, 1, 15, 13, 11, 9, 7, 5, 3, 1);
        re = _mm512_cvtps_pd(_mm512_castps512_ps256(_mm512_permutexvar_ps(even, v)));
        im = _mm512_cvtps_pd(_mm512_castps512_ps256(_mm512_permutexvar_ps(odd, v)));
    }
    static void StoreFloats(float* p, V v) { _mm256_storeu_ps(p, _mm512_cvtpd_ps(v)); }
};

} // namespace

void ZpIppSinCosAVX512(const double* x, double* sine, double* cosine, int len)
{
    ZpIppSinCosLanes<Lanes8>(x, sine, cosine, len);
}

void ZpIppPhaseAVX512(const Ipp32fc* src, float* dst, int len)
{
    ZpIppPhaseLanes<Lanes8>(src, dst, len);
}

void ZpIppMagnitudeAVX512(const Ipp32fc* src, float* dst, int len)
{
    ZpIppMagnitudeLanes<Lanes8>(src, dst, len);
}
