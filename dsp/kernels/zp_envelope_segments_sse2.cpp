// Polynomial segment fills (SSE2, two positions per register).
#include "dsp/kernels/zp_envelope_segments.h"

#include <emmintrin.h>

namespace {

void Store(double* dst, __m128d v)
{
    // The unaligned store asks nothing of dst beyond the alignment of a double, so a fill may
    // start at an odd index of a buffer.
    _mm_storeu_pd(dst, v);
}

void Store(float* dst, __m128d v)
{
    // Two floats, written one by one (the destination need not allow an 8-byte store).
    const __m128 f = _mm_cvtpd_ps(v);
    _mm_store_ss(dst, f);
    // A scalar store writes the low lane, so the shuffle first brings lane 1 down to lane 0.
    _mm_store_ss(dst + 1, _mm_shuffle_ps(f, f, 1));
}

// Runs the two-lane body over pairs of positions {x, x + dx}, advancing both by 2 dx, and the
// scalar body for an odd last value at the position reached.
template <class T, class Body, class Scalar>
void Run(T* dst, const double* x0, const double* dx, int count, const Body& body, const Scalar& scalar)
{
    const double step = *dx;
    // The high lane is given first, so the low lane holds the earlier position and lands at
    // dst[i]. With x0 = 0, dx = 0.25 and count = 5 the registers are {0, 0.25} and {0.5, 0.75},
    // and the low lane then stands at 1.0 for the last value.
    __m128d x = _mm_set_pd(*x0 + step, *x0);
    const __m128d step2 = _mm_set1_pd(step + step);
    int i = 0;
    // A count of zero or less writes nothing. The position is a running sum, so rounding in the
    // additions can build up over a long segment; x0 and dx are not written back, and a caller
    // that continues the curve advances them itself.
    for (; i + 2 <= count; i += 2)
    {
        Store(dst + i, body(x));
        x = _mm_add_pd(x, step2);
    }
    if (i < count)
        dst[i] = static_cast<T>(scalar(_mm_cvtsd_f64(x)));
}

// The register body and k.GetValueSSE have to describe the same curve: the scalar one supplies the
// last value of an odd count, so a change to one alone would show as a step there.
template <class T>
void Quadratic(const ZpQuadraticCoefficients& k, T* dst, const double* x0, const double* dx, int count)
{
    const __m128d a = _mm_set1_pd(k.a), b = _mm_set1_pd(k.b), c = _mm_set1_pd(k.c);
    Run(
        dst, x0, dx, count,
        [&](__m128d x) { return _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, b), c), _mm_mul_pd(_mm_mul_pd(x, x), a)); },
        [&](double x) { return k.GetValueSSE(x); });
}

template <class T>
void Cubic(const ZpCubicCoefficients& k, T* dst, const double* x0, const double* dx, int count)
{
    const __m128d a = _mm_set1_pd(k.a), b = _mm_set1_pd(k.b), c = _mm_set1_pd(k.c), d = _mm_set1_pd(k.d);
    // The lambdas capture the coefficient registers by reference, which holds because Run calls
    // them before it returns and keeps no copy.
    Run(
        dst, x0, dx, count,
        [&](__m128d x) {
            const __m128d x2 = _mm_mul_pd(x, x);
            const __m128d x3 = _mm_mul_pd(x2, x);
            // Floating-point addition is not associative, so regrouping these terms can change the
            // last bits of the output.
            return _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(x, c), d), _mm_mul_pd(x3, a)), _mm_mul_pd(x2, b));
        },
        [&](double x) { return k.GetValueSSE(x); });
}

template <class T>
void FourthOrder(const ZpFourthOrderCoefficients& k, T* dst, const double* x0, const double* dx, int count)
{
    const __m128d e4 = _mm_set1_pd(k.e4), e3 = _mm_set1_pd(k.e3), e2 = _mm_set1_pd(k.e2), e1 = _mm_set1_pd(k.e1),
                  e0 = _mm_set1_pd(k.e0);
    Run(
        dst, x0, dx, count,
        [&](__m128d x) {
            const __m128d x2 = _mm_mul_pd(x, x);
            const __m128d x3 = _mm_mul_pd(x2, x);
            // Squaring x2 gives the fourth power without waiting for x3.
            const __m128d x4 = _mm_mul_pd(x2, x2);
            __m128d y = _mm_add_pd(_mm_mul_pd(x, e1), e0);
            y = _mm_add_pd(y, _mm_mul_pd(x2, e2));
            y = _mm_add_pd(y, _mm_mul_pd(x4, e4));
            return _mm_add_pd(y, _mm_mul_pd(x3, e3));
        },
        [&](double x) { return k.GetValueSSE(x); });
}

template <class T>
void Bezier(const ZpBezierCoefficients& k, T* dst, const double* x0, const double* dx, int count)
{
    const __m128d a = _mm_set1_pd(k.a), b = _mm_set1_pd(k.b), c = _mm_set1_pd(k.c);
    const __m128d g = _mm_set1_pd(k.g), r = _mm_set1_pd(k.radicand), ig = _mm_set1_pd(k.inverseG),
                  o = _mm_set1_pd(k.tOffset), zero = _mm_setzero_pd();
    // When set, the position itself is the curve parameter t and the square root is skipped, so g,
    // radicand, inverseG and tOffset have no effect on the register body.
    const bool linear = k.linear != 0;
    Run(
        dst, x0, dx, count,
        [&](__m128d x) {
            // The parameter t comes from the position through a square root, then goes into the
            // quadratic below. With g = 4, radicand = 1, inverseG = 0.5 and tOffset = -0.5, x = 2
            // gives sqrt(9) * 0.5 - 0.5 = 1. A radicand below zero is raised to 0, as its root
            // would be NaN; zero stays the second operand because the maximum returns that one
            // when the first is NaN.
            const __m128d t =
                linear ? x
                       : _mm_add_pd(_mm_mul_pd(_mm_sqrt_pd(_mm_max_pd(_mm_add_pd(_mm_mul_pd(x, g), r), zero)), ig), o);
            return _mm_add_pd(_mm_add_pd(_mm_mul_pd(t, b), c), _mm_mul_pd(_mm_mul_pd(t, t), a));
        },
        [&](double x) { return k.GetValueSSE(x); });
}

} // namespace

void CubicSegmentSSE(const ZpCubicCoefficients& k, double* dst, const double* x0, const double* dx, int count)
{
    Cubic(k, dst, x0, dx, count);
}

// The type of dst selects T and with it the Store overload. The curve is still evaluated in double
// and narrowed at the write, so positions lose no precision against the double version.
void CubicSegmentFloatSSE(const ZpCubicCoefficients& k, float* dst, const double* x0, const double* dx, int count)
{
    Cubic(k, dst, x0, dx, count);
}

void QuadraticSegmentSSE(const ZpQuadraticCoefficients& k, double* dst, const double* x0, const double* dx, int count)
{
    Quadratic(k, dst, x0, dx, count);
}

void QuadraticSegmentFloatSSE(const ZpQuadraticCoefficients& k, float* dst, const double* x0, const double* dx,
                              int count)
{
    Quadratic(k, dst, x0, dx, count);
}

void BezierSegmentSSE(const ZpBezierCoefficients& k, double* dst, const double* x0, const double* dx, int count)
{
    Bezier(k, dst, x0, dx, count);
}

void BezierSegmentFloatSSE(const ZpBezierCoefficients& k, float* dst, const double* x0, const double* dx, int count)
{
    Bezier(k, dst, x0, dx, count);
}

void FourthOrderSegmentSSE(const ZpFourthOrderCoefficients& k, double* dst, const double* x0, const double* dx,
                           int count)
{
    FourthOrder(k, dst, x0, dx, count);
}

void FourthOrderSegmentFloatSSE(const ZpFourthOrderCoefficients& k, float* dst, const double* x0, const double* dx,
                                int count)
{
    FourthOrder(k, dst, x0, dx, count);
}
