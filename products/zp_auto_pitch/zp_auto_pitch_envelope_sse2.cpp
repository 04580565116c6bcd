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
    const float x2 = x * x, x4 = x2 * x2;
    const __m128 gain = _mm_set1_ps(g), tiny = _mm_set1_ps(1e-15f), xv = _mm_set1_ps(x), x2v = _mm_set1_ps(x2);
    const __m128 powers = _mm_setr_ps(x, x2, x2 * x, x4);
    const __m128 powers8 = _mm_mul_ps(powers, _mm_set1_ps(x4)); // x^5 .. x^8
    auto load = [&](float* p) {
        const __m128 b = _mm_loadu_ps(p);
        return _mm_add_ps(_mm_mul_ps(gain, backwards ? Reverse(b) : b), tiny);
    };
    auto store = [&](float* p, __m128 out) { _mm_storeu_ps(p, backwards ? Reverse(out) : out); };
    // The group's own sums: b + x b shifted by one, then + x^2 that shifted by two.
    auto sums = [&](__m128 b) {
        const __m128 s1 = _mm_add_ps(b, _mm_mul_ps(xv, ShiftUp1(b)));
        return _mm_add_ps(s1, _mm_mul_ps(x2v, ShiftUp2(s1)));
    };
    auto at = [&](int32_t i, int32_t n) { return backwards ? v + count - n - i : v + i; };
    __m128 last = _mm_setzero_ps(); // the previous group's last value in every lane
    int32_t i = 0;
    // Eight at a time: the second four take the first four's last sum before the previous
    // group's value, so that the chain from group to group is one product and one sum per eight.
    for (; i + 8 <= count; i += 8)
    {
        float* p = at(i, 8);
        const __m128 first = sums(load(backwards ? p + 4 : p));
        __m128 second = sums(load(backwards ? p : p + 4));
        second = _mm_add_ps(second, _mm_mul_ps(powers, _mm_shuffle_ps(first, first, _MM_SHUFFLE(3, 3, 3, 3))));
        const __m128 out1 = _mm_add_ps(first, _mm_mul_ps(powers, last));
        const __m128 out2 = _mm_add_ps(second, _mm_mul_ps(powers8, last));
        last = _mm_shuffle_ps(out2, out2, _MM_SHUFFLE(3, 3, 3, 3));
        store(backwards ? p + 4 : p, out1);
        store(backwards ? p : p + 4, out2);
    }
    for (; i + 4 <= count; i += 4)
    {
        float* p = at(i, 4);
        const __m128 out = _mm_add_ps(sums(load(p)), _mm_mul_ps(powers, last));
        last = _mm_shuffle_ps(out, out, _MM_SHUFFLE(3, 3, 3, 3));
        store(p, out);
    }
    float c = _mm_cvtss_f32(last);
    // The rest one at a time, the plain recurrence.
    for (; i < count; ++i)
    {
        float* p = backwards ? v + count - 1 - i : v + i;
        c = *p = g * *p + x * c + 1e-15f;
    }
}
