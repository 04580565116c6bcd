// Double section runs: (c1 s0, c2 s1) + (c3 s2, c4 s3) in two lanes, then the lanes added.
#include "dsp/kernels/zp_biquad_filter.h"

#include <emmintrin.h>

namespace {

template <typename In, typename Out>
void RunDouble(const double* coefficients, double* state, const In* input, Out* output, int count)
{
    if (count <= 0)
        return;
    const __m128d k01 = _mm_loadu_pd(coefficients + 1); // c1, c2
    const __m128d k23 = _mm_loadu_pd(coefficients + 3); // c3, c4
    const double c0 = coefficients[0];
    __m128d older = _mm_loadu_pd(state);     // x[n-2], y[n-2]
    __m128d newer = _mm_loadu_pd(state + 2); // x[n-1], y[n-1]
    for (int i = 0; i < count; ++i)
    {
        const double x = static_cast<double>(input[i]);
        const __m128d sum = _mm_add_pd(_mm_mul_pd(k01, older), _mm_mul_pd(k23, newer));
        const double y = ((_mm_cvtsd_f64(sum) + _mm_cvtsd_f64(_mm_unpackhi_pd(sum, sum))) + c0 * x) + kZpDenormalGuard;
        output[i] = static_cast<Out>(y);
        older = newer;
        newer = _mm_set_pd(y, x);
    }
    _mm_storeu_pd(state, older);
    _mm_storeu_pd(state + 2, newer);
}

} // namespace

void BiquadRunDoubleSSE(const double* coefficients, double* state, const float* input, float* output, int count)
{
    RunDouble(coefficients, state, input, output, count);
}

void BiquadRunDoubleIOSSE(const double* coefficients, double* state, const double* input, double* output, int count)
{
    RunDouble(coefficients, state, input, output, count);
}
