#pragma once
// The double-precision vector kernels (sine and cosine; the phase of complex floats), written once
// over a lane type L that each instruction-set file defines:
//   V; kWidth; V Set1(double); V LoadU(const double*); void StoreU(double*, V);
//   V Add, Sub, Mul, Div (V, V); V Sqrt(V); V And, Or, Xor (V, V); V AndNot(V a, V b) = ~a & b;
//   V Less, LessEq, Equal (V, V): all ones in the lanes where it holds; int MoveMask(V): a bit per lane;
//   template <int kBit> V Bit(V t): all ones where bit kBit of the lane's pattern is set;
//   V Truncate(V): toward zero, as an integral double (|v| < 2^31);
//   void Gather(const double (*rows)[2], V index, V& first, V& second): the rows of integral indices;
//   void LoadComplex(const Ipp32fc*, V& re, V& im); void StoreFloats(float*, V).
// The sine and cosine do in each lane the scalar function's operations in their order (the layer
// is built without fused multiply-add), take both sides where the scalar code branches and select:
// the bits are the scalar ones. The phase is its own, shorter arc tangent (see Phase). A group of
// lanes that the vector path does not cover (large or non-finite arguments; zero or non-finite
// parts for the phase) goes through the scalar functions. Everything is file-local: each
// instruction-set file keeps the copy built for it.

#include "platform/ipp/zp_ipp_math.h"
#include "platform/ipp/zp_ipp_math_internal.h"

#include <cmath>
#include <limits>

namespace {

template <typename L>
struct ZpIppMathLanes
{
    using V = typename L::V;
    static constexpr int kAllLanes = (1 << L::kWidth) - 1;

    static V C(double x) { return L::Set1(x); }
    static V Select(V mask, V a, V b) { return L::Or(L::And(mask, a), L::AndNot(mask, b)); }
    static V SignBits(V x) { return L::And(x, C(-0.0)); }
    static V Abs(V x) { return L::AndNot(C(-0.0), x); }
    static V Negate(V x) { return L::Xor(x, C(-0.0)); }

    static void TwoSum(V a, V b, V& s, V& e)
    {
        s = L::Add(a, b);
        const V part = L::Sub(s, a);
        e = L::Add(L::Sub(a, L::Sub(s, part)), L::Sub(b, part));
    }

    // ---- Sine and cosine

    static V KernelSin(V y0, V y1)
    {
        const double* k = kZpIppSinR;
        const V z = L::Mul(y0, y0), v = L::Mul(z, y0);
        V r = L::Add(C(k[5]), L::Mul(z, C(k[6])));
        for (int i = 4; i >= 0; --i)
            r = L::Add(C(k[i]), L::Mul(z, r));
        const V inner = L::Add(L::Mul(z, L::Sub(L::Mul(v, r), L::Mul(C(0.5), y1))), y1);
        return L::Add(y0, L::Add(L::Mul(v, C(kZpIppSinC1)), inner));
    }

    static V KernelCos(V y0, V y1)
    {
        const double* k = kZpIppCosR;
        const V z = L::Mul(y0, y0);
        V r = L::Add(C(k[5]), L::Mul(z, C(k[6])));
        for (int i = 4; i >= 0; --i)
            r = L::Add(C(k[i]), L::Mul(z, r));
        r = L::Mul(z, r);
        const V hz = L::Mul(C(0.5), z);
        const V w = L::Sub(C(1.0), hz);
        return L::Add(w, L::Add(L::Sub(L::Sub(C(1.0), w), hz), L::Sub(L::Mul(z, r), L::Mul(y0, y1))));
    }

    // One step of the reduction by a further piece of pi/2 (kPiece, with kTail the rest below it).
    static void ReduceFurther(V fn, V& r, V& w, V& y0, double piece, double tail)
    {
        const V t = r;
        w = L::Mul(fn, C(piece));
        r = L::Sub(t, w);
        w = L::Sub(L::Mul(fn, C(tail)), L::Sub(L::Sub(t, r), w));
        y0 = L::Sub(r, w);
    }

    // Lanes the vector sine and cosine cover: |x| below the medium reduction's limit.
    static V SinCosCovered(V x) { return L::Less(Abs(x), C(kZpIppMediumReductionLimit)); }

    static void SinCos(V x, V& sine, V& cosine)
    {
        const V ax = Abs(x);
        // x - n pi/2 = y0 + y1 (Cody and Waite), with further pieces where the first cancel more
        // than 16 and then 49 bits: the exponent of y0 that far below x's is |y0| < 2^(ex - 16).
        const V t = L::Add(L::Mul(x, C(kZpIppInvPio2)), C(kZpIppRoundToInteger));
        const V fn = L::Sub(t, C(kZpIppRoundToInteger));
        V r = L::Sub(x, L::Mul(fn, C(kZpIppPio2_1)));
        V w = L::Mul(fn, C(kZpIppPio2_1t));
        V y0 = L::Sub(r, w);
        // 2^(ex - 1023): x's exponent field alone.
        const V power = L::And(ax, C(std::numeric_limits<double>::infinity()));
        const V more = L::Less(Abs(y0), L::Mul(power, C(0x1p-16)));
        if (L::MoveMask(more) != 0)
        {
            V r2 = r, w2 = w, y02 = y0;
            ReduceFurther(fn, r2, w2, y02, kZpIppPio2_2, kZpIppPio2_2t);
            const V most = L::And(more, L::Less(Abs(y02), L::Mul(power, C(0x1p-49))));
            if (L::MoveMask(most) != 0)
            {
                V r3 = r2, w3 = w2, y03 = y02;
                ReduceFurther(fn, r3, w3, y03, kZpIppPio2_3, kZpIppPio2_3t);
                r2 = Select(most, r3, r2);
                w2 = Select(most, w3, w2);
                y02 = Select(most, y03, y02);
            }
            r = Select(more, r2, r);
            w = Select(more, w2, w);
            y0 = Select(more, y02, y0);
        }
        V y1 = L::Sub(L::Sub(r, y0), w);
        // At most pi/4: no reduction (n = 0, y1 = 0).
        const V small = L::LessEq(ax, C(kZpIppPio4));
        y0 = Select(small, x, y0);
        y1 = L::AndNot(small, y1);
        const V s = KernelSin(y0, y1), c = KernelCos(y0, y1);
        // n mod 4 sits in the low bits of t: odd n swaps sine and cosine; the sine is negated for
        // n = 2, 3, the cosine for n = 1, 2.
        const V odd = L::AndNot(small, L::template Bit<0>(t));
        const V two = L::AndNot(small, L::template Bit<1>(t));
        const V sn = L::Xor(Select(odd, c, s), L::And(two, C(-0.0)));
        const V cs = L::Xor(Select(odd, s, c), L::And(L::Xor(odd, two), C(-0.0)));
        // Below 2^-27, x and 1 are the rounded values (and -0 stays -0).
        const V tiny = L::Less(ax, C(0x1p-27));
        sine = Select(tiny, x, sn);
        cosine = Select(tiny, C(1.0), cs);
    }

    // ---- Phase of complex floats

    // Lanes the vector phase covers: both parts non-zero and finite.
    static V PhaseCovered(V im, V re)
    {
        const V large = C(std::numeric_limits<double>::max());
        const V ay = Abs(im), ax = Abs(re);
        return L::And(L::And(L::Less(C(0.0), ay), L::Less(C(0.0), ax)),
                      L::And(L::LessEq(ay, large), L::LessEq(ax, large)));
    }

    // atan2(im, re) in double for parts that are floats. With t = n / d the ratio of the smaller
    // magnitude to the larger (up to 2: |im| / |re| unless |im| > 2 |re|) and c = i/8 its nearest
    // eighth, atan(t) = atan(c) + atan(u), u = (n - c d) / (d + c n): both sums are exact (floats
    // have 24 bits, c has 5, the terms lie within a few octaves), so u is rounded once and
    // |u| <= 1/16. The angle is B + s (atan(c) + atan(u)) with B = 0, pi/2 or pi and s = +-1 by the
    // quadrant; within about 1 ulp of the double result, so its float is the correctly rounded one
    // except next to a float's midpoint (and then a float ulp away).
    static V Phase(V im, V re)
    {
        const V ay = Abs(im), ax = Abs(re);
        const V direct = L::LessEq(ay, L::Mul(C(2.0), ax));
        const V n = Select(direct, ay, ax), d = Select(direct, ax, ay);
        const V index = L::Truncate(L::Add(L::Mul(L::Div(n, d), C(8.0)), C(0.5)));
        const V c = L::Mul(C(0.125), index);
        const V u = L::Div(L::Sub(n, L::Mul(c, d)), L::Add(d, L::Mul(c, n)));
        // atan(u) - u = u z P(z), z = u^2, P by pairs (Estrin): a shorter chain than Horner's.
        const double* k = kZpIppAtanP;
        const V z = L::Mul(u, u), z2 = L::Mul(z, z), z4 = L::Mul(z2, z2);
        const V p01 = L::Add(C(k[0]), L::Mul(C(k[1]), z)), p23 = L::Add(C(k[2]), L::Mul(C(k[3]), z));
        const V p45 = L::Add(C(k[4]), L::Mul(C(k[5]), z)), p67 = L::Add(C(k[6]), L::Mul(C(1.0 / 17), z));
        const V poly = L::Add(L::Add(p01, L::Mul(z2, p23)), L::Mul(z4, L::Add(p45, L::Mul(z2, p67))));
        const V atanU = L::Add(u, L::Mul(L::Mul(u, z), poly));
        V aHi, aLo;
        L::Gather(kZpIppAtanTable, index, aHi, aLo);
        // Negative x: pi - a (direct) or pi/2 + a; positive: a or pi/2 - a.
        const V negativeX = L::Less(re, C(0.0));
        const V baseHi = Select(direct, L::And(negativeX, C(kZpIppPiHi)), C(kZpIppPio2Hi));
        const V baseLo = Select(direct, L::And(negativeX, C(kZpIppPiLo)), C(kZpIppPio2Lo));
        const V sign = L::AndNot(L::Xor(direct, negativeX), C(-0.0));
        V hi, e;
        TwoSum(baseHi, L::Xor(aHi, sign), hi, e);
        const V lo = L::Add(L::Add(e, baseLo), L::Xor(L::Add(aLo, atanU), sign));
        return L::Xor(L::Add(hi, lo), SignBits(im));
    }
};

// Two vectors of L side by side, each operation done on both: the kernels are bound by the latency
// of their chains (Horner's sums, the divisions), and two chains written together interleave. Lane
// by lane the same operations, the same bits.
template <typename L>
struct ZpIppTwice
{
    using H = typename L::V;
    struct V
    {
        H a, b;
    };
    static constexpr int kWidth = 2 * L::kWidth;

    template <H (*kOp)(H, H)>
    static V Both(V x, V y)
    {
        return {kOp(x.a, y.a), kOp(x.b, y.b)};
    }

    static V Set1(double x)
    {
        const H v = L::Set1(x);
        return {v, v};
    }
    static V LoadU(const double* p) { return {L::LoadU(p), L::LoadU(p + L::kWidth)}; }
    static void StoreU(double* p, V v)
    {
        L::StoreU(p, v.a);
        L::StoreU(p + L::kWidth, v.b);
    }
    static V Add(V x, V y) { return Both<&L::Add>(x, y); }
    static V Sub(V x, V y) { return Both<&L::Sub>(x, y); }
    static V Mul(V x, V y) { return Both<&L::Mul>(x, y); }
    static V Div(V x, V y) { return Both<&L::Div>(x, y); }
    static V Sqrt(V v) { return {L::Sqrt(v.a), L::Sqrt(v.b)}; }
    static V And(V x, V y) { return Both<&L::And>(x, y); }
    static V Or(V x, V y) { return Both<&L::Or>(x, y); }
    static V Xor(V x, V y) { return Both<&L::Xor>(x, y); }
    static V AndNot(V x, V y) { return Both<&L::AndNot>(x, y); }
    static V Less(V x, V y) { return Both<&L::Less>(x, y); }
    static V LessEq(V x, V y) { return Both<&L::LessEq>(x, y); }
    static V Equal(V x, V y) { return Both<&L::Equal>(x, y); }
    static int MoveMask(V v) { return L::MoveMask(v.a) | (L::MoveMask(v.b) << L::kWidth); }
    template <int kBit>
    static V Bit(V t)
    {
        return {L::template Bit<kBit>(t.a), L::template Bit<kBit>(t.b)};
    }
    static V Truncate(V v) { return {L::Truncate(v.a), L::Truncate(v.b)}; }
    static void Gather(const double (*rows)[2], V index, V& first, V& second)
    {
        L::Gather(rows, index.a, first.a, second.a);
        L::Gather(rows, index.b, first.b, second.b);
    }
    static void LoadComplex(const Ipp32fc* p, V& re, V& im)
    {
        L::LoadComplex(p, re.a, im.a);
        L::LoadComplex(p + L::kWidth, re.b, im.b);
    }
    static void StoreFloats(float* p, V v)
    {
        L::StoreFloats(p, v.a);
        L::StoreFloats(p + L::kWidth, v.b);
    }
};

// Groups of L's width from i on while a whole group fits; i is left at the first value not done.
template <typename L>
void ZpIppSinCosGroups(const double* x, double* sine, double* cosine, int& i, int len)
{
    using M = ZpIppMathLanes<L>;
    for (; i + L::kWidth <= len; i += L::kWidth)
    {
        const typename L::V v = L::LoadU(x + i);
        if (L::MoveMask(M::SinCosCovered(v)) == M::kAllLanes)
        {
            typename L::V s, c;
            M::SinCos(v, s, c);
            L::StoreU(sine + i, s);
            L::StoreU(cosine + i, c);
        }
        else
            for (int j = i; j < i + L::kWidth; ++j)
                ZpIppSinCos(x[j], &sine[j], &cosine[j]);
    }
}

// Two vectors at a time, then one, then the scalar function.
template <typename L>
void ZpIppSinCosLanes(const double* x, double* sine, double* cosine, int len)
{
    int i = 0;
    ZpIppSinCosGroups<ZpIppTwice<L>>(x, sine, cosine, i, len);
    ZpIppSinCosGroups<L>(x, sine, cosine, i, len);
    for (; i < len; ++i)
        ZpIppSinCos(x[i], &sine[i], &cosine[i]);
}

// Magnitudes: the scalar operations (square root is correctly rounded), the same bits.
template <typename L>
void ZpIppMagnitudeLanes(const Ipp32fc* src, float* dst, int len)
{
    int i = 0;
    for (; i + L::kWidth <= len; i += L::kWidth)
    {
        typename L::V re, im;
        L::LoadComplex(src + i, re, im);
        L::StoreFloats(dst + i, L::Sqrt(L::Add(L::Mul(re, re), L::Mul(im, im))));
    }
    for (; i < len; ++i)
    {
        const double re = src[i].re, im = src[i].im;
        dst[i] = static_cast<float>(std::sqrt(re * re + im * im));
    }
}

inline void ZpIppPhaseScalar(const Ipp32fc* src, float* dst, int j)
{
    dst[j] = static_cast<float>(ZpIppAtan2(static_cast<double>(src[j].im), static_cast<double>(src[j].re)));
}

template <typename L>
void ZpIppPhaseGroups(const Ipp32fc* src, float* dst, int& i, int len)
{
    using M = ZpIppMathLanes<L>;
    for (; i + L::kWidth <= len; i += L::kWidth)
    {
        typename L::V re, im;
        L::LoadComplex(src + i, re, im);
        if (L::MoveMask(M::PhaseCovered(im, re)) == M::kAllLanes)
            L::StoreFloats(dst + i, M::Phase(im, re));
        else
            for (int j = i; j < i + L::kWidth; ++j)
                ZpIppPhaseScalar(src, dst, j);
    }
}

// Two vectors at a time, then one, then the scalar function.
template <typename L>
void ZpIppPhaseLanes(const Ipp32fc* src, float* dst, int len)
{
    int i = 0;
    ZpIppPhaseGroups<ZpIppTwice<L>>(src, dst, i, len);
    ZpIppPhaseGroups<L>(src, dst, i, len);
    for (; i < len; ++i)
        ZpIppPhaseScalar(src, dst, i);
}

} // namespace
