#pragma once
// Polynomial segments of envelope curves: coefficient records in the absolute position x, their
// fits, plain evaluation and fills, and the SSE2 segment routines.
//
// Fills write count values for the positions x0, x0 + dx, x0 + 2 dx, ... (x advanced by repeated
// addition of dx). Plain fills evaluate four values a step, then one by one. The SSE2 routines take
// the start and the step by pointer and evaluate two positions per instruction; their summation
// orders are given per routine and differ from the plain ones in the last bits only.
// Nothing here allocates, locks or throws.

#include <cmath>
#include <cstdint>

// y = a x^2 + b x + c
struct ZpQuadraticCoefficients
{
    double a = 0.0, b = 0.0, c = 0.0;

    // Plain order: x^2 a + x b + c.
    double GetValue(double x) const { return x * x * a + x * b + c; }
    // SSE order: (x b + c) + x^2 a.
    double GetValueSSE(double x) const { return (x * b + c) + x * x * a; }
    void FillDouble(double* values, double x0, double dx, int count) const;
    void FillFloat(float* values, double x0, double dx, int count) const;
};

// y = a x^3 + b x^2 + c x + d
struct ZpCubicCoefficients
{
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0;

    // The cubic through (x0, y0) with slope s0 and (x1, y1) with slope s1 (x1 != x0).
    void FitHermite(double x0, double y0, double s0, double x1, double y1, double s1);
    // Plain order: x^2 (x a) + x^2 b + x c + d.
    double GetValue(double x) const
    {
        const double x2 = x * x;
        return x2 * (x * a) + x2 * b + x * c + d;
    }
    // SSE order: ((x c + d) + x^3 a) + x^2 b.
    double GetValueSSE(double x) const
    {
        const double x2 = x * x;
        return ((x * c + d) + x2 * x * a) + x2 * b;
    }
    double GetSlope(double x) const { return 3.0 * a * x * x + 2.0 * b * x + c; }
    void FillDouble(double* values, double x0, double dx, int count) const;
    void FillFloat(float* values, double x0, double dx, int count) const;
};

// y = e4 x^4 + e3 x^3 + e2 x^2 + e1 x + e0
struct ZpFourthOrderCoefficients
{
    double e4 = 0.0, e3 = 0.0, e2 = 0.0, e1 = 0.0, e0 = 0.0;

    // y = y0 + (y1 - y0) u((x - x0) / (x1 - x0)) with the normalised shape u(t) = k4 t^4 + k3 t^3 +
    // k2 t^2 + k1 t + k0 (x1 != x0).
    void Fit(double x0, double y0, double x1, double y1, const double shape[5]);
    // Plain order: x^2 (x e3) + x^2 (x^2 e4) + x^2 e2 + x e1 + e0.
    double GetValue(double x) const
    {
        const double x2 = x * x;
        return x2 * (x * e3) + x2 * (x2 * e4) + x2 * e2 + x * e1 + e0;
    }
    // SSE order: (((x e1 + e0) + x^2 e2) + x^4 e4) + x^3 e3.
    double GetValueSSE(double x) const
    {
        const double x2 = x * x;
        return (((x * e1 + e0) + x2 * e2) + x2 * x2 * e4) + x2 * x * e3;
    }
    double GetSlope(double x) const { return 4.0 * e4 * x * x * x + 3.0 * e3 * x * x + 2.0 * e2 * x + e1; }
    void FillDouble(double* values, double x0, double dx, int count) const;
    void FillFloat(float* values, double x0, double dx, int count) const;
};

// Quadratic Bezier curve y = a t^2 + b t + c of the curve parameter t, with
// t(x) = sqrt(max(0, g x + radicand)) (1/g) + tOffset; when linear is set x itself runs linearly
// along the parameter and a, b, c are a quadratic in x.
struct ZpBezierCoefficients
{
    double a = 0.0, b = 0.0, c = 0.0;
    int32_t linear = 0;
    double tOffset = 0.0, radicand = 0.0, g = 1.0, inverseG = 1.0;

    // From P0 = (x0, y0) over the control point (px, py) to P2 = (x1, y1); x1 != x0 and px inside
    // [x0, x1] give a curve that is a function of x.
    void Fit(double x0, double y0, double px, double py, double x1, double y1);
    double GetParameter(double x) const
    {
        if (linear != 0)
            return x;
        const double r = x * g + radicand;
        return std::sqrt(r > 0.0 ? r : 0.0) * inverseG + tOffset;
    }
    double GetValue(double x) const
    {
        const double t = GetParameter(x);
        return t * t * a + t * b + c;
    }
    double GetValueSSE(double x) const
    {
        const double t = GetParameter(x);
        return (t * b + c) + t * t * a;
    }
    void FillDouble(double* values, double x0, double dx, int count) const;
    void FillFloat(float* values, double x0, double dx, int count) const;
};

// ---- SSE2 segment routines (declared for every build; only called when selected below).
// dst[i] = ((x c + d) + x^3 a) + x^2 b
void CubicSegmentSSE(const ZpCubicCoefficients& k, double* dst, const double* x0, const double* dx, int count);
void CubicSegmentFloatSSE(const ZpCubicCoefficients& k, float* dst, const double* x0, const double* dx, int count);
// dst[i] = (x b + c) + x^2 a
void QuadraticSegmentSSE(const ZpQuadraticCoefficients& k, double* dst, const double* x0, const double* dx, int count);
void QuadraticSegmentFloatSSE(const ZpQuadraticCoefficients& k, float* dst, const double* x0, const double* dx,
                              int count);
// t = sqrt(max(x g + radicand, 0)) (1/g) + tOffset (t = x when linear); dst[i] = (t b + c) + t^2 a
void BezierSegmentSSE(const ZpBezierCoefficients& k, double* dst, const double* x0, const double* dx, int count);
void BezierSegmentFloatSSE(const ZpBezierCoefficients& k, float* dst, const double* x0, const double* dx, int count);
// dst[i] = (((x e1 + e0) + x^2 e2) + x^4 e4) + x^3 e3
void FourthOrderSegmentSSE(const ZpFourthOrderCoefficients& k, double* dst, const double* x0, const double* dx,
                           int count);
void FourthOrderSegmentFloatSSE(const ZpFourthOrderCoefficients& k, float* dst, const double* x0, const double* dx,
                                int count);

// The segment routines in use: the SSE2 routines when selected and the processor has SSE2, else
// the plain fills. The envelope computer builds its SSE segment forms while sse2 is set.
struct ZpEnvelopeSegmentKernels
{
    bool sse2;
    void (*quadratic)(const ZpQuadraticCoefficients&, double*, const double*, const double*, int);
    void (*quadraticFloat)(const ZpQuadraticCoefficients&, float*, const double*, const double*, int);
    void (*cubic)(const ZpCubicCoefficients&, double*, const double*, const double*, int);
    void (*cubicFloat)(const ZpCubicCoefficients&, float*, const double*, const double*, int);
    void (*fourthOrder)(const ZpFourthOrderCoefficients&, double*, const double*, const double*, int);
    void (*fourthOrderFloat)(const ZpFourthOrderCoefficients&, float*, const double*, const double*, int);
    void (*bezier)(const ZpBezierCoefficients&, double*, const double*, const double*, int);
    void (*bezierFloat)(const ZpBezierCoefficients&, float*, const double*, const double*, int);
};

// Chosen once at load (SSE2 when the processor has it); tests switch it to reach both paths.
void ZpEnvelopeSegmentsSelect(bool useSSE2);
const ZpEnvelopeSegmentKernels& ZpEnvelopeSegments();
