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

#if defined(__i386__)
// Pairs of samples on i686, whose eight vector registers make the compiler spill and move the
// recursion's values between registers on its path. Here the state stays in four registers whose
// roles turn with each sample (each output is formed in the register of the state value it
// replaces), the coefficients are memory operands, and each operation is Step's, in its order (a
// product or a sum of two takes its operands either way round, to the bit).
// Sample A: state (xmm0, xmm1, xmm2, xmm3), input xmm5, output into xmm1; sample B: state (xmm2,
// xmm3, xmm5, xmm1), input xmm6, output into xmm3; the state is then (xmm5, xmm1, xmm6, xmm3).
// Both inputs are read before either output is written, as the portable loop does.
void RunPairs(const float* c, float* s, const float* input, float* output, int pairs)
{
    static const float guard = kZpDenormalGuardFloat;
    uint32_t bits;
    __asm__ volatile("movss 0(%[s]), %%xmm0\n\t"
                     "movss 4(%[s]), %%xmm1\n\t"
                     "movss 8(%[s]), %%xmm2\n\t"
                     "movss 12(%[s]), %%xmm3\n\t"
                     "1:\n\t"
                     "movss 0(%[in]), %%xmm5\n\t"
                     "movss 4(%[in]), %%xmm6\n\t"
                     // A: inputs = c1 s0 + c3 s2
                     "mulss 4(%[c]), %%xmm0\n\t"
                     "movss 12(%[c]), %%xmm4\n\t"
                     "mulss %%xmm2, %%xmm4\n\t"
                     "addss %%xmm4, %%xmm0\n\t"
                     // outputs = c2 s1 + c4 s3
                     "mulss 8(%[c]), %%xmm1\n\t"
                     "movss 16(%[c]), %%xmm4\n\t"
                     "mulss %%xmm3, %%xmm4\n\t"
                     "addss %%xmm4, %%xmm1\n\t"
                     // (inputs + outputs) + c0 x, guarded below 2^-24
                     "addss %%xmm0, %%xmm1\n\t"
                     "movss 0(%[c]), %%xmm4\n\t"
                     "mulss %%xmm5, %%xmm4\n\t"
                     "addss %%xmm4, %%xmm1\n\t"
                     "movd %%xmm1, %[bits]\n\t"
                     "add %[bits], %[bits]\n\t"
                     "cmp $0x66ffffff, %[bits]\n\t"
                     "ja 2f\n\t"
                     "addss %[guard], %%xmm1\n\t"
                     "2:\n\t"
                     "movss %%xmm1, 0(%[out])\n\t"
                     // B
                     "mulss 4(%[c]), %%xmm2\n\t"
                     "movss 12(%[c]), %%xmm4\n\t"
                     "mulss %%xmm5, %%xmm4\n\t"
                     "addss %%xmm4, %%xmm2\n\t"
                     "mulss 8(%[c]), %%xmm3\n\t"
                     "movss 16(%[c]), %%xmm4\n\t"
                     "mulss %%xmm1, %%xmm4\n\t"
                     "addss %%xmm4, %%xmm3\n\t"
                     "addss %%xmm2, %%xmm3\n\t"
                     "movss 0(%[c]), %%xmm4\n\t"
                     "mulss %%xmm6, %%xmm4\n\t"
                     "addss %%xmm4, %%xmm3\n\t"
                     "movd %%xmm3, %[bits]\n\t"
                     "add %[bits], %[bits]\n\t"
                     "cmp $0x66ffffff, %[bits]\n\t"
                     "ja 3f\n\t"
                     "addss %[guard], %%xmm3\n\t"
                     "3:\n\t"
                     "movss %%xmm3, 4(%[out])\n\t"
                     // The state back in place (inputs only: off the recursion's path).
                     "movaps %%xmm5, %%xmm0\n\t"
                     "movaps %%xmm6, %%xmm2\n\t"
                     "add $8, %[in]\n\t"
                     "add $8, %[out]\n\t"
                     "dec %[pairs]\n\t"
                     "jnz 1b\n\t"
                     "movss %%xmm0, 0(%[s])\n\t"
                     "movss %%xmm1, 4(%[s])\n\t"
                     "movss %%xmm2, 8(%[s])\n\t"
                     "movss %%xmm3, 12(%[s])\n\t"
                     : [in] "+r"(input), [out] "+r"(output), [pairs] "+r"(pairs), [bits] "=&r"(bits)
                     : [c] "r"(c), [s] "r"(s), [guard] "m"(guard)
                     : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "memory", "cc");
}
#endif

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
#if defined(__i386__)
    if (count >= 2)
    {
        const float c[5] = {c0, c1, c2, c3, c4};
        RunPairs(c, state, input, output, count / 2);
        i = count / 2 * 2;
        s0 = state[0];
        s1 = state[1];
        s2 = state[2];
        s3 = state[3];
    }
#endif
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
    static constexpr int kFixedSections = 0;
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
