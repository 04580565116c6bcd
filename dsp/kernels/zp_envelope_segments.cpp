/*
 * Fits curve segments into coefficient records and fills arrays from them, either with the plain
 * loops here or with the SSE2 routines. Each fit starts from a form local to the segment and
 * expands it in the absolute position x, so a fill needs only the record, a start and a step.
 * Callers reach the fills through one shared table pointer, which a static object sets at load and
 * ZpEnvelopeSegmentsSelect can switch later.
 */
#include "dsp/kernels/zp_envelope_segments.h"

#include "platform/ipp/zp_ipp_core.h"

namespace {

// Evaluates f at x0, x0 + dx, ... (x accumulated), four values a step, then one by one.
template <class T, class F>
void FillPlain(T* values, double x0, double dx, int count, const F& f)
{
    // The additions run in the same order in both loops, so a value doesn't depend on which loop
    // wrote it. A count of 6 takes one step of four and two single ones; zero or less writes
    // nothing.
    double x = x0;
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const double xa = x;
        const double xb = xa + dx;
        const double xc = xb + dx;
        const double xd = xc + dx;
        values[i] = static_cast<T>(f(xa));
        values[i + 1] = static_cast<T>(f(xb));
        values[i + 2] = static_cast<T>(f(xc));
        values[i + 3] = static_cast<T>(f(xd));
        x = xd + dx;
    }
    for (; i < count; ++i)
    {
        values[i] = static_cast<T>(f(x));
        x += dx;
    }
}

// Gives the member fills the pointer signature of the SSE2 routines, so both fit one table. The
// start and step are read even when count is 0.
template <class K, class T>
void PlainKernel(const K& k, T* dst, const double* x0, const double* dx, int count)
{
    if constexpr (sizeof(T) == sizeof(double))
        k.FillDouble(dst, *x0, *dx, count);
    else
        k.FillFloat(dst, *x0, *dx, count);
}

// Filled by position, in the field order of the struct. The eight pointer types all differ, so two
// swapped entries fail to compile.
constexpr ZpEnvelopeSegmentKernels kPlain = {
    false,
    PlainKernel<ZpQuadraticCoefficients, double>,
    PlainKernel<ZpQuadraticCoefficients, float>,
    PlainKernel<ZpCubicCoefficients, double>,
    PlainKernel<ZpCubicCoefficients, float>,
    PlainKernel<ZpFourthOrderCoefficients, double>,
    PlainKernel<ZpFourthOrderCoefficients, float>,
    PlainKernel<ZpBezierCoefficients, double>,
    PlainKernel<ZpBezierCoefficients, float>,
};

constexpr ZpEnvelopeSegmentKernels kSSE2 = {
    true,
    QuadraticSegmentSSE,
    QuadraticSegmentFloatSSE,
    CubicSegmentSSE,
    CubicSegmentFloatSSE,
    FourthOrderSegmentSSE,
    FourthOrderSegmentFloatSSE,
    BezierSegmentSSE,
    BezierSegmentFloatSSE,
};

// Constant-initialised to the plain forms, so valid before any initialiser runs.
const ZpEnvelopeSegmentKernels* sKernels = &kPlain;

// Its constructor makes the choice during static initialisation; an initialiser elsewhere that
// runs earlier gets the plain table.
struct Selector
{
    Selector() { ZpEnvelopeSegmentsSelect(true); }
};
Selector sSelector;

} // namespace

void ZpEnvelopeSegmentsSelect(bool useSSE2)
{
    // A request for SSE2 on a processor without it quietly keeps the plain table.
    sKernels = useSSE2 && ZpIppCpuHasSSE2() ? &kSSE2 : &kPlain;
}

const ZpEnvelopeSegmentKernels& ZpEnvelopeSegments()
{
    // Both tables are static constants, so a reference kept across a switch stays valid but still
    // names the old table.
    return *sKernels;
}

// ---------------------------------------------------------------------------------------- quadratic

void ZpQuadraticCoefficients::FillDouble(double* values, double x0, double dx, int count) const
{
    FillPlain(values, x0, dx, count, [this](double x) { return GetValue(x); });
}

void ZpQuadraticCoefficients::FillFloat(float* values, double x0, double dx, int count) const
{
    FillPlain(values, x0, dx, count, [this](double x) { return GetValue(x); });
}

// -------------------------------------------------------------------------------------------- cubic

void ZpCubicCoefficients::FitHermite(double x0, double y0, double s0, double x1, double y1, double s1)
{
    // Local cubic p u^3 + q u^2 + s0 u + y0 with u = x - x0, then expanded in x.
    const double dX = x1 - x0;
    const double dY = y1 - y0;
    // q and p follow from value dY and slope s1 at u = dX. From (1, 0) to (3, 4) with both slopes
    // 0: q = 12 / 4 = 3, p = (4 - 12) / 8 = -1, giving -x^3 + 6x^2 - 9x + 4.
    const double q = (3.0 * dY - dX * (2.0 * s0 + s1)) / (dX * dX);
    const double p = (dY - dX * dX * q - dX * s0) / (dX * dX * dX);
    a = p;
    b = q - 3.0 * p * x0;
    c = s0 - 2.0 * q * x0 + 3.0 * p * x0 * x0;
    d = y0 - s0 * x0 + q * x0 * x0 - x0 * (p * x0 * x0);
}

void ZpCubicCoefficients::FillDouble(double* values, double x0, double dx, int count) const
{
    FillPlain(values, x0, dx, count, [this](double x) { return GetValue(x); });
}

void ZpCubicCoefficients::FillFloat(float* values, double x0, double dx, int count) const
{
    FillPlain(values, x0, dx, count, [this](double x) { return GetValue(x); });
}

// ------------------------------------------------------------------------------------- fourth order

void ZpFourthOrderCoefficients::Fit(double x0, double y0, double x1, double y1, const double shape[5])
{
    const double r = 1.0 / (x1 - x0);
    const double m = -x0;
    const double dy = y1 - y0;
    // shape[i] is the factor of t^i. With t = r (x + m), each E carries its power of r, and the
    // binomial terms in m below move it to absolute x.
    const double E4 = r * r * r * r * dy * shape[4];
    const double E3 = r * r * r * dy * shape[3];
    const double E2 = r * r * dy * shape[2];
    const double E1 = r * dy * shape[1];
    e0 = y0 + (E4 * m * m * m * m + E3 * m * m * m + E2 * m * m + E1 * m + dy * shape[0]);
    e1 = E1 + 3.0 * E3 * m * m + 4.0 * E4 * m * m * m + 2.0 * E2 * m;
    e2 = E2 + 6.0 * E4 * m * m + 3.0 * E3 * m;
    e3 = E3 + 4.0 * E4 * m;
    e4 = E4;
}

void ZpFourthOrderCoefficients::FillDouble(double* values, double x0, double dx, int count) const
{
    FillPlain(values, x0, dx, count, [this](double x) { return GetValue(x); });
}

void ZpFourthOrderCoefficients::FillFloat(float* values, double x0, double dx, int count) const
{
    FillPlain(values, x0, dx, count, [this](double x) { return GetValue(x); });
}

// ------------------------------------------------------------------------------------------- bezier

void ZpBezierCoefficients::Fit(double x0, double y0, double px, double py, double x1, double y1)
{
    a = y0 - 2.0 * py + y1;
    b = 2.0 * (py - y0);
    c = y0;
    const double gx = x0 - 2.0 * px + x1;
    // Near zero, px lies midway between x0 and x1, and the other branch would divide by gx. The
    // limit is absolute, not scaled to the segment's length.
    if (std::abs(gx) < 1e-10)
    {
        // x runs linearly along the parameter: t = (x - x0) / (x1 - x0), folded into a quadratic in x.
        linear = 1;
        const double r = 1.0 / (x1 - x0);
        const double a1 = r * r * a;
        const double b1 = r * b;
        c = c + a1 * x0 * x0 - b1 * x0;
        b = b1 - 2.0 * a1 * x0;
        a = a1;
        // GetParameter returns x before reading these while linear is set; they only replace what
        // an earlier fit left.
        tOffset = 0.0;
        radicand = 0.0;
        g = 1.0;
        inverseG = 1.0;
    }
    else
    {
        linear = 0;
        // Solves x(t) = gx t^2 + 2 (px - x0) t + x0 for t, with the root on which x rises with t.
        // For x0 = 0, px = 1, x1 = 4: gx = 2, tOffset = -0.5, radicand = 1, so x = 4 gives sqrt(9)
        // / 2 - 0.5 = 1.
        tOffset = (x0 - px) / gx;
        radicand = px * px - x0 * x1;
        g = gx;
        inverseG = 1.0 / gx;
    }
}

void ZpBezierCoefficients::FillDouble(double* values, double x0, double dx, int count) const
{
    FillPlain(values, x0, dx, count, [this](double x) { return GetValue(x); });
}

void ZpBezierCoefficients::FillFloat(float* values, double x0, double dx, int count) const
{
    FillPlain(values, x0, dx, count, [this](double x) { return GetValue(x); });
}
