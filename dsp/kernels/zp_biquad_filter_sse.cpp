// Float section runs. One section: scalar, the products that wait for no output formed first.
// Cascades: four lanes, lane l holding sections l G .. l G + G - 1 (G groups), pipelined.
#include "dsp/kernels/zp_biquad_filter.h"
#include "dsp/kernels/zp_biquad_pipeline.h"

#include <xmmintrin.h>

namespace {

// One sample of one section: ((c1 s0 + c3 s2) + (c2 s1 + c4 s3)) + c0 x + 1e-15, state (s2, s3, x, y).
inline float Step(const float* c, float* s, float x)
{
    const float y = ((c[1] * s[0] + c[3] * s[2]) + (c[2] * s[1] + c[4] * s[3])) + c[0] * x + kZpDenormalGuardFloat;
    s[0] = s[2];
    s[1] = s[3];
    s[2] = x;
    s[3] = y;
    return y;
}

void Run(const float* coefficients, float* state, const float* input, float* output, int count)
{
    if (count <= 0)
        return;
    float s[4] = {state[0], state[1], state[2], state[3]};
    for (int i = 0; i < count; ++i)
        output[i] = Step(coefficients, s, input[i]);
    for (int i = 0; i < 4; ++i)
        state[i] = s[i];
}

struct Lanes
{
    using T = float;
    using V = __m128;
    static constexpr int kLanes = 4;
    static constexpr float kGuard = kZpDenormalGuardFloat;
    static V Load(const float* p) { return _mm_loadu_ps(p); }
    static void Store(float* p, V v) { _mm_storeu_ps(p, v); }
    static V Add(V a, V b) { return _mm_add_ps(a, b); }
    static V Mul(V a, V b) { return _mm_mul_ps(a, b); }
    static V Passed(V y) { return y; }
    static V WithInput(V x, const float* in) { return _mm_move_ss(x, _mm_load_ss(in)); }
    static V Continued(V x, V last) { return _mm_move_ss(_mm_shuffle_ps(last, last, _MM_SHUFFLE(2, 1, 0, 0)), x); }
    static float Lane(V v, int lane)
    {
        float lanes[kLanes];
        _mm_storeu_ps(lanes, v);
        return lanes[lane];
    }
};

} // namespace

void BiquadRunSSE(const float* coefficients, float* state, const float* input, float* output, int count)
{
    Run(coefficients, state, input, output, count);
}

void BiquadRunCascadeSSE(const float* coefficients, float* states, int sections, const float* input, float* output,
                         int count)
{
    ZpBiquadCascade<Lanes>(coefficients, states, sections, input, output, count, Run);
}
