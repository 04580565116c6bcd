#include "products/zp_auto_pitch/zp_auto_pitch_envelope_sse2.h"

#include <emmintrin.h>

namespace {

// Lanes moved up by one and two places, zeros below.
inline __m128 ShiftUp1(__m128 v)
{
    return _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 4));
}

inline __m128 ShiftUp2(__m128 v)
{
    return _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 8));
}

inline __m128 Reverse(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3));
}

} // namespace

void ZpAutoPitchSmoothPassSSE2(float* v, int32_t count, bool backwards, float g, float x)
{
    const float x2 = x * x;
    const __m128 gain = _mm_set1_ps(g), tiny = _mm_set1_ps(1e-15f), xv = _mm_set1_ps(x), x2v = _mm_set1_ps(x2);
    const __m128 powers = _mm_setr_ps(x, x2, x2 * x, x2 * x2);
    __m128 last = _mm_setzero_ps(); // the previous group's last value in every lane
    float c = 0.0f;
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        float* p = backwards ? v + count - 4 - i : v + i;
        __m128 b = _mm_loadu_ps(p);
        if (backwards)
            b = Reverse(b);
        b = _mm_add_ps(_mm_mul_ps(gain, b), tiny);
        const __m128 s1 = _mm_add_ps(b, _mm_mul_ps(xv, ShiftUp1(b)));
        const __m128 s2 = _mm_add_ps(s1, _mm_mul_ps(x2v, ShiftUp2(s1)));
        const __m128 out = _mm_add_ps(s2, _mm_mul_ps(powers, last));
        last = _mm_shuffle_ps(out, out, _MM_SHUFFLE(3, 3, 3, 3));
        _mm_storeu_ps(p, backwards ? Reverse(out) : out);
    }
    c = _mm_cvtss_f32(last);
    // The rest one at a time, the plain recurrence.
    for (; i < count; ++i)
    {
        float* p = backwards ? v + count - 1 - i : v + i;
        c = *p = g * *p + x * c + 1e-15f;
    }
}
