// Float section run: the four history products form one vector, summed as (lane 0 + lane 2) +
// (lane 1 + lane 3).
#include "dsp/kernels/zp_biquad_filter.h"

#include <xmmintrin.h>

void BiquadRunSSE(const float* coefficients, float* state, const float* input, float* output, int count)
{
    if (count <= 0)
        return;
    // Lanes: s0 = x[n-2], s1 = y[n-2], s2 = x[n-1], s3 = y[n-1] against c1, c2, c3, c4.
    const __m128 k = _mm_loadu_ps(coefficients + 1);
    const __m128 c0 = _mm_set_ss(coefficients[0]);
    const __m128 guard = _mm_set_ss(kZpDenormalGuardFloat);
    __m128 s = _mm_loadu_ps(state);
    for (int i = 0; i < count; ++i)
    {
        const __m128 x = _mm_set_ss(input[i]);
        const __m128 p = _mm_mul_ps(k, s);
        const __m128 pairs = _mm_add_ps(p, _mm_movehl_ps(p, p));          // (0 + 2), (1 + 3)
        __m128 y = _mm_add_ss(pairs, _mm_shuffle_ps(pairs, pairs, 0x55)); // sum
        y = _mm_add_ss(_mm_add_ss(y, _mm_mul_ss(c0, x)), guard);
        _mm_store_ss(output + i, y);
        // New state (s2, s3, x, y).
        const __m128 xy = _mm_unpacklo_ps(x, y);
        s = _mm_movelh_ps(_mm_movehl_ps(s, s), xy);
    }
    _mm_storeu_ps(state, s);
}
