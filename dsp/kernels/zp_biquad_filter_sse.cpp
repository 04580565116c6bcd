// Float section runs. One section: scalar, the products that wait for no output formed first.
// Cascades: four lanes, lane l holding sections l G .. l G + G - 1 (G groups), pipelined.
#include "dsp/kernels/zp_biquad_filter.h"
#include "dsp/kernels/zp_biquad_pipeline.h"

#include <xmmintrin.h>

#include <cstdint>
#include <cstring>

namespace {

// v + 1e-15 in float. From 2^-24 up in magnitude the guard is below half the spacing of the floats
// on either side of v, so the sum rounds back to v: the add is then skipped on a branch that almost
// always goes one way, which takes it off the recursion's path of dependent operations (one add of
// five). NaN and small values take the add.
inline float Guarded(float v)
{
    // The magnitude's bits against those of 2^-24, in integer registers.
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    if (__builtin_expect((bits << 1) < (0x33800000u << 1), 0))
        v += kZpDenormalGuardFloat;
    return v;
}

// One sample of one section: ((c1 s0 + c3 s2) + (c2 s1 + c4 s3)) + c0 x + 1e-15, with s0..s3 the
// state (x[n-2], y[n-2], x[n-1], y[n-1]).
inline float Step(float c0, float c1, float c2, float c3, float c4, float s0, float s1, float s2, float s3, float x)
{
    return Guarded(((c1 * s0 + c3 * s2) + (c2 * s1 + c4 * s3)) + c0 * x);
}

// The coefficients in locals (the output may not alias them then) and two samples a turn, so the
// state moves by renaming instead of copies.
void Run(const float* coefficients, float* state, const float* input, float* output, int count)
{
    if (count <= 0)
        return;
    const float c0 = coefficients[0], c1 = coefficients[1], c2 = coefficients[2], c3 = coefficients[3],
                c4 = coefficients[4];
    float s0 = state[0], s1 = state[1], s2 = state[2], s3 = state[3];
    int i = 0;
    for (; i + 2 <= count; i += 2)
    {
        const float x0 = input[i], x1 = input[i + 1];
        const float y0 = Step(c0, c1, c2, c3, c4, s0, s1, s2, s3, x0);
        output[i] = y0;
        const float y1 = Step(c0, c1, c2, c3, c4, s2, s3, x0, y0, x1);
        output[i + 1] = y1;
        s0 = x0;
        s1 = y0;
        s2 = x1;
        s3 = y1;
    }
    if (i < count)
    {
        const float x0 = input[i];
        const float y0 = Step(c0, c1, c2, c3, c4, s0, s1, s2, s3, x0);
        output[i] = y0;
        s0 = s2;
        s1 = s3;
        s2 = x0;
        s3 = y0;
    }
    state[0] = s0;
    state[1] = s1;
    state[2] = s2;
    state[3] = s3;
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
