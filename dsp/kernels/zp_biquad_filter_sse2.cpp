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

#if defined(__i386__)
// Pairs of float samples on i686, whose eight vector registers make the compiler spill and move
// the recursion's values between registers on its path. Here the state stays in four registers
// whose roles turn with each sample (each output is formed in the register of the state value it
// replaces), the coefficients are memory operands, and each operation is RunDouble's, in its order
// (a product or a sum of two takes its operands either way round, to the bit). Each input is read
// after the output before it is written, as RunDouble does.
// Sample A: state (xmm0, xmm1, xmm2, xmm3), input xmm5, output into xmm1; sample B: state (xmm2,
// xmm3, xmm5, xmm1), input xmm6, output into xmm3; the state is then (xmm5, xmm1, xmm6, xmm3).
void RunDoublePairs(const double* c, double* s, const float* input, float* output, int pairs)
{
    static const double guard = kZpDenormalGuard;
    __asm__ volatile("movsd 0(%[s]), %%xmm0\n\t"
                     "movsd 8(%[s]), %%xmm1\n\t"
                     "movsd 16(%[s]), %%xmm2\n\t"
                     "movsd 24(%[s]), %%xmm3\n\t"
                     "1:\n\t"
                     "xorpd %%xmm5, %%xmm5\n\t"
                     "cvtss2sd 0(%[in]), %%xmm5\n\t"
                     // A: inputs = c1 s0 + c3 s2
                     "mulsd 8(%[c]), %%xmm0\n\t"
                     "movsd 24(%[c]), %%xmm4\n\t"
                     "mulsd %%xmm2, %%xmm4\n\t"
                     "addsd %%xmm4, %%xmm0\n\t"
                     // outputs = c2 s1 + c4 s3
                     "mulsd 16(%[c]), %%xmm1\n\t"
                     "movsd 32(%[c]), %%xmm4\n\t"
                     "mulsd %%xmm3, %%xmm4\n\t"
                     "addsd %%xmm4, %%xmm1\n\t"
                     // ((inputs + outputs) + c0 x) + 1e-15
                     "addsd %%xmm0, %%xmm1\n\t"
                     "movsd 0(%[c]), %%xmm4\n\t"
                     "mulsd %%xmm5, %%xmm4\n\t"
                     "addsd %%xmm4, %%xmm1\n\t"
                     "addsd %[guard], %%xmm1\n\t"
                     "xorps %%xmm4, %%xmm4\n\t"
                     "cvtsd2ss %%xmm1, %%xmm4\n\t"
                     "movss %%xmm4, 0(%[out])\n\t"
                     // B
                     "xorpd %%xmm6, %%xmm6\n\t"
                     "cvtss2sd 4(%[in]), %%xmm6\n\t"
                     "mulsd 8(%[c]), %%xmm2\n\t"
                     "movsd 24(%[c]), %%xmm4\n\t"
                     "mulsd %%xmm5, %%xmm4\n\t"
                     "addsd %%xmm4, %%xmm2\n\t"
                     "mulsd 16(%[c]), %%xmm3\n\t"
                     "movsd 32(%[c]), %%xmm4\n\t"
                     "mulsd %%xmm1, %%xmm4\n\t"
                     "addsd %%xmm4, %%xmm3\n\t"
                     "addsd %%xmm2, %%xmm3\n\t"
                     "movsd 0(%[c]), %%xmm4\n\t"
                     "mulsd %%xmm6, %%xmm4\n\t"
                     "addsd %%xmm4, %%xmm3\n\t"
                     "addsd %[guard], %%xmm3\n\t"
                     "xorps %%xmm4, %%xmm4\n\t"
                     "cvtsd2ss %%xmm3, %%xmm4\n\t"
                     "movss %%xmm4, 4(%[out])\n\t"
                     // The state back in place (inputs only: off the recursion's path).
                     "movapd %%xmm5, %%xmm0\n\t"
                     "movapd %%xmm6, %%xmm2\n\t"
                     "add $8, %[in]\n\t"
                     "add $8, %[out]\n\t"
                     "dec %[pairs]\n\t"
                     "jnz 1b\n\t"
                     "movsd %%xmm0, 0(%[s])\n\t"
                     "movsd %%xmm1, 8(%[s])\n\t"
                     "movsd %%xmm2, 16(%[s])\n\t"
                     "movsd %%xmm3, 24(%[s])\n\t"
                     : [in] "+r"(input), [out] "+r"(output), [pairs] "+r"(pairs)
                     : [c] "r"(c), [s] "r"(s), [guard] "m"(guard)
                     : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "memory", "cc");
}
#endif

template <typename In, typename Out>
void RunDouble(const double* coefficients, double* state, const In* input, Out* output, int count)
{
    if (count <= 0)
        return;
#if defined(__i386__)
    if constexpr (sizeof(In) == sizeof(float) && sizeof(Out) == sizeof(float))
        if (count >= 2)
        {
            // The coefficients copied (the output may not alias them then).
            const double c[5] = {coefficients[0], coefficients[1], coefficients[2], coefficients[3], coefficients[4]};
            const int pairs = count / 2;
            RunDoublePairs(c, state, input, output, pairs);
            input += 2 * pairs;
            output += 2 * pairs;
            count -= 2 * pairs;
            if (count == 0)
                return;
        }
#endif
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
#if defined(__i386__)
    static constexpr int kFixedSections = 0; // eight vector registers: the generic steps
#else
    static constexpr int kFixedSections = 12;
#endif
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

void BiquadRunCascadeDoubleStereoSSE(const double* coefficients, double* statesLeft, double* statesRight,
                                     int sections, const float* inputLeft, const float* inputRight,
                                     float* outputLeft, float* outputRight, int count)
{
    ZpBiquadCascadeStereo<Lanes>(coefficients, statesLeft, statesRight, sections, inputLeft, inputRight, outputLeft,
                                 outputRight, count, RunDouble<float, float>);
}
