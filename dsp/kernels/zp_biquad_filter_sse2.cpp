// Double section runs. One section: scalar, the products that wait for no output formed first.
// Cascades: two lanes, lane l holding sections l G .. l G + G - 1 (G groups), pipelined.
#include "dsp/kernels/zp_biquad_filter.h"
#include "dsp/kernels/zp_biquad_pipeline.h"

#include <emmintrin.h>

namespace {

// One sample of one section: ((c1 s0 + c3 s2) + (c2 s1 + c4 s3)) + c0 x + 1e-15, state (s2, s3, x, y).
inline double Step(const double* c, double* s, double x)
{
    const double y = ((c[1] * s[0] + c[3] * s[2]) + (c[2] * s[1] + c[4] * s[3])) + c[0] * x + kZpDenormalGuard;
    s[0] = s[2];
    s[1] = s[3];
    s[2] = x;
    s[3] = y;
    return y;
}

template <typename In, typename Out>
void RunDouble(const double* coefficients, double* state, const In* input, Out* output, int count)
{
    if (count <= 0)
        return;
    double s[4] = {state[0], state[1], state[2], state[3]};
    for (int i = 0; i < count; ++i)
        output[i] = static_cast<Out>(Step(coefficients, s, static_cast<double>(input[i])));
    for (int i = 0; i < 4; ++i)
        state[i] = s[i];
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
