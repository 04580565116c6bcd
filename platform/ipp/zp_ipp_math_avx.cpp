// AVX double-precision kernels, four lanes: the sine and cosine and the magnitudes with the scalar bits, the phase.
// AVX has no 256-bit integer operations: the bit tests run on the two 128-bit halves.
#include "platform/ipp/zp_ipp_math_internal.h"
#include "platform/ipp/zp_ipp_math_lanes.h"

#include <immintrin.h>

namespace {

// Gives the lane templates their operations on four doubles. Comparisons and bit tests return each
// lane as all ones or all zeros, so And, AndNot and Or can select between values.
struct Lanes4
{
    using V = __m256d;
    static constexpr int kWidth = 4;
    static V Set1(double x) { return _mm256_set1_pd(x); }
    static V LoadU(const double* p) { return _mm256_loadu_pd(p); }
    static void StoreU(double* p, V v) { _mm256_storeu_pd(p, v); }
    static V Add(V a, V b) { return _mm256_add_pd(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V Div(V a, V b) { return _mm256_div_pd(a, b); }
    static V Sqrt(V v) { return _mm256_sqrt_pd(v); }
    static V And(V a, V b) { return _mm256_and_pd(a, b); }
    static V Or(V a, V b) { return _mm256_or_pd(a, b); }
    static V Xor(V a, V b) { return _mm256_xor_pd(a, b); }
    // The first operand is the one complemented: ~a & b.
    static V AndNot(V a, V b) { return _mm256_andnot_pd(a, b); }
    // Ordered comparison: a lane with a NaN on either side comes out false.
    static V Less(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    static V LessEq(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    static V Equal(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
    static int MoveMask(V v) { return _mm256_movemask_pd(v); }
    template <int kBit>
    static __m128d HalfBit(__m128d t)
    {
        // The left shift (62 for kBit = 1) brings the bit to the top of the lane. SSE has no
        // 64-bit arithmetic shift, so the 32-bit one fills the upper word and the shuffle copies
        // that over the lower.
        const __m128i top = _mm_srai_epi32(_mm_slli_epi64(_mm_castpd_si128(t), 63 - kBit), 31);
        return _mm_castsi128_pd(_mm_shuffle_epi32(top, _MM_SHUFFLE(3, 3, 1, 1)));
    }
    template <int kBit>
    static V Bit(V t)
    {
        const __m128d lo = HalfBit<kBit>(_mm256_castpd256_pd128(t));
        const __m128d hi = HalfBit<kBit>(_mm256_extractf128_pd(t, 1));
        return _mm256_insertf128_pd(_mm256_castpd128_pd256(lo), hi, 1);
    }
    // Goes through 32-bit integers, so each lane must fit an int: -2.7 gives -2.0, but 3e9 gives
    // -2^31.
    static V Truncate(V v) { return _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(v)); }
    static void Gather(const double (*rows)[2], V index, V& first, V& second)
    {
        // The lanes hold row numbers as doubles; nothing checks them against the end of the table.
        const __m128i i = _mm256_cvttpd_epi32(index);
        const __m128d r0 = _mm_loadu_pd(rows[_mm_cvtsi128_si32(i)]);
        const __m128d r1 = _mm_loadu_pd(rows[_mm_extract_epi32(i, 1)]);
        const __m128d r2 = _mm_loadu_pd(rows[_mm_extract_epi32(i, 2)]);
        const __m128d r3 = _mm_loadu_pd(rows[_mm_extract_epi32(i, 3)]);
        // Unpacking stays within each 128-bit half, so rows 0 and 2 share a register to bring the
        // results out in lane order.
        const V a = _mm256_insertf128_pd(_mm256_castpd128_pd256(r0), r2, 1); // f0 s0 f2 s2
        const V b = _mm256_insertf128_pd(_mm256_castpd128_pd256(r1), r3, 1); // f1 s1 f3 s3
        first = _mm256_unpacklo_pd(a, b);
        second = _mm256_unpackhi_pd(a, b);
    }
    static void LoadComplex(const Ipp32fc* p, V& re, V& im)
    {
        // Reads four complex values, eight floats, with no alignment needed; widening them to
        // double is exact.
        const __m128 a = _mm_loadu_ps(&p[0].re), b = _mm_loadu_ps(&p[2].re);
        re = _mm256_cvtps_pd(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        im = _mm256_cvtps_pd(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    static void StoreFloats(float* p, V v) { _mm_storeu_ps(p, _mm256_cvtpd_ps(v)); }
};

} // namespace

void ZpIppSinCosAVX(const double* x, double* sine, double* cosine, int len)
{
    ZpIppSinCosLanes<Lanes4>(x, sine, cosine, len);
}

void ZpIppPhaseAVX(const Ipp32fc* src, float* dst, int len)
{
    ZpIppPhaseLanes<Lanes4>(src, dst, len);
}

void ZpIppMagnitudeAVX(const Ipp32fc* src, float* dst, int len)
{
    ZpIppMagnitudeLanes<Lanes4>(src, dst, len);
}
