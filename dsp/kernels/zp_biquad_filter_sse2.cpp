// Double section runs. One section: scalar, the products that wait for no output formed first.
// Cascades: two lanes, lane l holding sections l G .. l G + G - 1 (G groups), pipelined.
#include "dsp/kernels/zp_biquad_filter.h"
#include "dsp/kernels/zp_biquad_pipeline.h"

#include <emmintrin.h>

namespace {

// One section: y = ((c1 s0 + c3 s2) + (c2 s1 + c4 s3)) + c0 x + 1e-15, state (s2, s3, x, y), in
// scalar operations on registers of their own: with the state as pairs in vector registers (as the
// compiler packs a plain loop), every sample would also wait for the shuffles that move y in place.
inline __m128d Widened(const float* p)
{
    return _mm_cvtss_sd(_mm_setzero_pd(), _mm_load_ss(p));
}
inline __m128d Widened(const double* p)
{
    return _mm_load_sd(p);
}
inline void Store(float* p, __m128d y)
{
    _mm_store_ss(p, _mm_cvtsd_ss(_mm_setzero_ps(), y));
}
inline void Store(double* p, __m128d y)
{
    _mm_store_sd(p, y);
}

template <typename In, typename Out>
void RunDouble(const double* coefficients, double* state, const In* input, Out* output, int count)
{
    if (count <= 0)
        return;
    const __m128d c0 = _mm_load_sd(coefficients), c1 = _mm_load_sd(coefficients + 1),
                  c2 = _mm_load_sd(coefficients + 2), c3 = _mm_load_sd(coefficients + 3),
                  c4 = _mm_load_sd(coefficients + 4), guard = _mm_set_sd(kZpDenormalGuard);
    __m128d s0 = _mm_load_sd(state), s1 = _mm_load_sd(state + 1), s2 = _mm_load_sd(state + 2),
            s3 = _mm_load_sd(state + 3);
    for (int i = 0; i < count; ++i)
    {
        const __m128d x = Widened(input + i);
        const __m128d inputs = _mm_add_sd(_mm_mul_sd(c1, s0), _mm_mul_sd(c3, s2));
        const __m128d outputs = _mm_add_sd(_mm_mul_sd(c2, s1), _mm_mul_sd(c4, s3));
        const __m128d y = _mm_add_sd(_mm_add_sd(_mm_add_sd(inputs, outputs), _mm_mul_sd(c0, x)), guard);
        s0 = s2;
        s1 = s3;
        s2 = x;
        s3 = y;
        Store(output + i, y);
    }
    _mm_store_sd(state, s0);
    _mm_store_sd(state + 1, s1);
    _mm_store_sd(state + 2, s2);
    _mm_store_sd(state + 3, s3);
}

struct Lanes
{
    using T = double;
    using V = __m128d;
    static constexpr int kLanes = 2;
    static constexpr double kGuard = kZpDenormalGuard;
    static V Load(const double* p) { return _mm_loadu_pd(p); }
    static void Store(double* p, V v) { _mm_storeu_pd(p, v); }
    static V Add(V a, V b) { return _mm_add_pd(a, b); }
    static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
    static V Passed(V y) { return _mm_cvtps_pd(_mm_cvtpd_ps(y)); } // written as float, read back
    static V WithInput(V x, const float* in) { return _mm_move_sd(x, _mm_cvtps_pd(_mm_load_ss(in))); }
    static V Continued(V x, V last) { return _mm_unpacklo_pd(x, last); }
    static float Lane(V v, int lane)
    {
        return static_cast<float>(_mm_cvtsd_f64(lane == 0 ? v : _mm_unpackhi_pd(v, v)));
    }
};

} // namespace

void BiquadRunDoubleSSE(const double* coefficients, double* state, const float* input, float* output, int count)
{
    RunDouble(coefficients, state, input, output, count);
}

void BiquadRunDoubleIOSSE(const double* coefficients, double* state, const double* input, double* output, int count)
{
    RunDouble(coefficients, state, input, output, count);
}

void BiquadRunCascadeDoubleSSE(const double* coefficients, double* states, int sections, const float* input,
                               float* output, int count)
{
    ZpBiquadCascade<Lanes>(coefficients, states, sections, input, output, count, RunDouble<float, float>);
}
