// The windowed-sinc read's two dot products with SSE2: the same four lanes and the same order of
// sums as the portable loop, so both give the same result to the bit.
#include "products/common/zp_delay_line_sse2.h"

#include <emmintrin.h>

namespace ZpAudioFilters {

double SincBlendSSE2(const float* samples, const double* a, const double* b, double u)
{
    __m128d s01 = _mm_setzero_pd(), s23 = _mm_setzero_pd(), t01 = _mm_setzero_pd(), t23 = _mm_setzero_pd();
    for (int32_t i = 0; i < 36; i += 4)
    {
        const __m128 x = _mm_loadu_ps(samples + i);
        const __m128d lo = _mm_cvtps_pd(x);
        const __m128d hi = _mm_cvtps_pd(_mm_movehl_ps(x, x));
        s01 = _mm_add_pd(s01, _mm_mul_pd(lo, _mm_load_pd(a + i)));
        s23 = _mm_add_pd(s23, _mm_mul_pd(hi, _mm_load_pd(a + i + 2)));
        t01 = _mm_add_pd(t01, _mm_mul_pd(lo, _mm_load_pd(b + i)));
        t23 = _mm_add_pd(t23, _mm_mul_pd(hi, _mm_load_pd(b + i + 2)));
    }
    double s[4], t[4];
    _mm_storeu_pd(s, s01);
    _mm_storeu_pd(s + 2, s23);
    _mm_storeu_pd(t, t01);
    _mm_storeu_pd(t + 2, t23);
    const double x = samples[36];
    const double first = ((s[0] + s[1]) + (s[2] + s[3])) + x * a[36];
    const double second = ((t[0] + t[1]) + (t[2] + t[3])) + x * b[36];
    return (1.0 - u) * first + u * second;
}

} // namespace ZpAudioFilters
