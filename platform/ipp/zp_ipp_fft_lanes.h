#pragma once
// The parts of the SIMD real FFT that read the same at every vector width, over a lane type L
// that each instruction-set file defines:
//   V; kWidth; V Load(const float*) (stage arrays), V LoadU(const float*), void Store(float*, V),
//   void StoreU(float*, V), V Set1(float), V Add(V, V), V Sub(V, V), V Mul(V, V), V Reverse(V),
//   void LoadInterleaved(const float*, V& re, V& im), void StoreInterleaved(float*, V first, V second).
// Everything here is file-local (an unnamed namespace): each instruction-set file keeps the copy
// built with its own instructions. The operations and their order are the portable path's.

#include "platform/ipp/zp_ipp_fft_internal.h"

#include <xmmintrin.h>

namespace {

// Four lanes of SSE (in the AVX file, the same with VEX encoding).
struct ZpIppFftLanes4
{
    using V = __m128;
    static constexpr int kWidth = 4;
    static V Load(const float* p) { return _mm_load_ps(p); }
    static V LoadU(const float* p) { return _mm_loadu_ps(p); }
    static void Store(float* p, V v) { _mm_store_ps(p, v); }
    static void StoreU(float* p, V v) { _mm_storeu_ps(p, v); }
    static V Set1(float x) { return _mm_set1_ps(x); }
    static V Add(V a, V b) { return _mm_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm_sub_ps(a, b); }
    static V Mul(V a, V b) { return _mm_mul_ps(a, b); }
    static V Reverse(V v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }
    static void LoadInterleaved(const float* z, V& re, V& im)
    {
        const V v0 = _mm_loadu_ps(z), v1 = _mm_loadu_ps(z + 4);
        re = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0));
        im = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1));
    }
    static void StoreInterleaved(float* z, V first, V second)
    {
        _mm_storeu_ps(z, _mm_unpacklo_ps(first, second));
        _mm_storeu_ps(z + 4, _mm_unpackhi_ps(first, second));
    }
    // Outputs y[4p + r] of the butterflies p .. p+3 after a 4x4 transpose: four runs of four
    // values, each placed by its quarter (element e at e + (e >> shift) kPad).
    template <int kPad>
    static void StoreTransposed(float* y, int p, int shift, V a, V b, V c, V d)
    {
        _MM_TRANSPOSE4_PS(a, b, c, d);
        const V v[4] = {a, b, c, d};
        for (int l = 0; l < 4; ++l)
        {
            const int e = 4 * (p + l);
            _mm_store_ps(y + e + (e >> shift) * kPad, v[l]);
        }
    }
};

template <typename L>
struct ZpIppFftButterfly
{
    typename L::V y0r, y0i, y1r, y1i, y2r, y2i, y3r, y3i;
};

template <typename L>
inline void ZpIppFftRadix4(typename L::V ar, typename L::V ai, typename L::V br, typename L::V bi, typename L::V cr,
                           typename L::V ci, typename L::V dr, typename L::V di, typename L::V w1r, typename L::V w1i,
                           typename L::V w2r, typename L::V w2i, typename L::V w3r, typename L::V w3i,
                           ZpIppFftButterfly<L>& out)
{
    using V = typename L::V;
    const V t0r = L::Add(ar, cr), t0i = L::Add(ai, ci);
    const V t1r = L::Sub(ar, cr), t1i = L::Sub(ai, ci);
    const V t2r = L::Add(br, dr), t2i = L::Add(bi, di);
    const V t3r = L::Sub(bi, di), t3i = L::Sub(dr, br);
    out.y0r = L::Add(t0r, t2r);
    out.y0i = L::Add(t0i, t2i);
    const V u1r = L::Add(t1r, t3r), u1i = L::Add(t1i, t3i);
    const V u2r = L::Sub(t0r, t2r), u2i = L::Sub(t0i, t2i);
    const V u3r = L::Sub(t1r, t3r), u3i = L::Sub(t1i, t3i);
    out.y1r = L::Sub(L::Mul(u1r, w1r), L::Mul(u1i, w1i));
    out.y1i = L::Add(L::Mul(u1r, w1i), L::Mul(u1i, w1r));
    out.y2r = L::Sub(L::Mul(u2r, w2r), L::Mul(u2i, w2i));
    out.y2i = L::Add(L::Mul(u2r, w2i), L::Mul(u2i, w2r));
    out.y3r = L::Sub(L::Mul(u3r, w3r), L::Mul(u3i, w3i));
    out.y3i = L::Add(L::Mul(u3r, w3i), L::Mul(u3i, w3r));
}

// log2 of a power of two.
inline int ZpIppFftLog2(int value)
{
    int shift = 0;
    while ((1 << shift) < value)
        ++shift;
    return shift;
}

// Stride-1 stage, kWidth consecutive butterflies a step, over plain split input or over the real
// input read as interleaved complex values z[n] = x[2n] + i x[2n+1]; the outputs transposed.
template <typename L, int kPad, bool kInterleaved>
void ZpIppFftFirstStage(const float* xr, const float* xi, float* yr, float* yi, const ZpIppFftStage& stage)
{
    using V = typename L::V;
    const int m = stage.length / 4;
    const int shift = ZpIppFftLog2(m);
    const float* tw = stage.twiddles;
    ZpIppFftButterfly<L> o;
    for (int p = 0; p < m; p += L::kWidth)
    {
        V ar, ai, br, bi, cr, ci, dr, di;
        if constexpr (kInterleaved)
        {
            L::LoadInterleaved(xr + 2 * p, ar, ai);
            L::LoadInterleaved(xr + 2 * (p + m), br, bi);
            L::LoadInterleaved(xr + 2 * (p + 2 * m), cr, ci);
            L::LoadInterleaved(xr + 2 * (p + 3 * m), dr, di);
        }
        else
        {
            ar = L::Load(xr + p);
            ai = L::Load(xi + p);
            br = L::Load(xr + p + m);
            bi = L::Load(xi + p + m);
            cr = L::Load(xr + p + 2 * m);
            ci = L::Load(xi + p + 2 * m);
            dr = L::Load(xr + p + 3 * m);
            di = L::Load(xi + p + 3 * m);
        }
        ZpIppFftRadix4<L>(ar, ai, br, bi, cr, ci, dr, di, L::Load(tw + p), L::Load(tw + m + p), L::Load(tw + 2 * m + p),
                          L::Load(tw + 3 * m + p), L::Load(tw + 4 * m + p), L::Load(tw + 5 * m + p), o);
        L::template StoreTransposed<kPad>(yr, p, shift, o.y0r, o.y1r, o.y2r, o.y3r);
        L::template StoreTransposed<kPad>(yi, p, shift, o.y0i, o.y1i, o.y2i, o.y3i);
    }
}

// Output element e of the inverse's last stage goes straight to the real output: data[2e] and
// data[2e+1], real and imaginary parts exchanged back.
template <typename L>
inline void ZpIppFftStorePairs(float* data, int e, typename L::V re, typename L::V im)
{
    L::StoreInterleaved(data + 2 * e, im, re);
}

// Radix-4 stage of stride s >= kWidth, across the stride: input padded by kPadIn, output by
// kPadOut (or, with kToData, written to the interleaved real output yr).
template <typename L, int kPadIn, int kPadOut, bool kToData>
void ZpIppFftRadix4Strided(const float* xr, const float* xi, float* yr, float* yi, const ZpIppFftStage& stage)
{
    using V = typename L::V;
    const int s = stage.stride;
    const int m = stage.length / 4;
    const int quarter = s * m + kPadIn;
    const int shift = ZpIppFftLog2(m);
    const float* tw = stage.twiddles;
    ZpIppFftButterfly<L> o;
    for (int p = 0; p < m; ++p)
    {
        const V w1r = L::Set1(tw[p]), w1i = L::Set1(tw[m + p]);
        const V w2r = L::Set1(tw[2 * m + p]), w2i = L::Set1(tw[3 * m + p]);
        const V w3r = L::Set1(tw[4 * m + p]), w3i = L::Set1(tw[5 * m + p]);
        const float* ar = xr + s * p;
        const float* ai = xi + s * p;
        int out[4];
        for (int r = 0; r < 4; ++r)
            out[r] = s * (4 * p + r) + ((4 * p + r) >> shift) * kPadOut;
        for (int q = 0; q < s; q += L::kWidth)
        {
            ZpIppFftRadix4<L>(L::Load(ar + q), L::Load(ai + q), L::Load(ar + q + quarter), L::Load(ai + q + quarter),
                              L::Load(ar + q + 2 * quarter), L::Load(ai + q + 2 * quarter),
                              L::Load(ar + q + 3 * quarter), L::Load(ai + q + 3 * quarter), w1r, w1i, w2r, w2i, w3r,
                              w3i, o);
            if constexpr (kToData)
            {
                ZpIppFftStorePairs<L>(yr, out[0] + q, o.y0r, o.y0i);
                ZpIppFftStorePairs<L>(yr, out[1] + q, o.y1r, o.y1i);
                ZpIppFftStorePairs<L>(yr, out[2] + q, o.y2r, o.y2i);
                ZpIppFftStorePairs<L>(yr, out[3] + q, o.y3r, o.y3i);
            }
            else
            {
                L::Store(yr + out[0] + q, o.y0r);
                L::Store(yi + out[0] + q, o.y0i);
                L::Store(yr + out[1] + q, o.y1r);
                L::Store(yi + out[1] + q, o.y1i);
                L::Store(yr + out[2] + q, o.y2r);
                L::Store(yi + out[2] + q, o.y2i);
                L::Store(yr + out[3] + q, o.y3r);
                L::Store(yi + out[3] + q, o.y3i);
            }
        }
    }
}

// Last stage of odd log2 M: s = M/2, two quarters per half.
template <typename L, int kPadIn, int kPadOut, bool kToData>
void ZpIppFftRadix2(const float* xr, const float* xi, float* yr, float* yi, int s)
{
    using V = typename L::V;
    const int quarter = s / 2;
    for (int half = 0; half < 2; ++half)
    {
        const int in = half * (quarter + kPadIn);
        const int inB = in + 2 * (quarter + kPadIn);
        const int outA = half * (quarter + kPadOut);
        const int outB = outA + 2 * (quarter + kPadOut);
        for (int q = 0; q < quarter; q += L::kWidth)
        {
            const V ar = L::Load(xr + in + q), ai = L::Load(xi + in + q);
            const V br = L::Load(xr + inB + q), bi = L::Load(xi + inB + q);
            if constexpr (kToData)
            {
                ZpIppFftStorePairs<L>(yr, half * quarter + q, L::Add(ar, br), L::Add(ai, bi));
                ZpIppFftStorePairs<L>(yr, s + half * quarter + q, L::Sub(ar, br), L::Sub(ai, bi));
            }
            else
            {
                L::Store(yr + outA + q, L::Add(ar, br));
                L::Store(yi + outA + q, L::Add(ai, bi));
                L::Store(yr + outB + q, L::Sub(ar, br));
                L::Store(yi + outB + q, L::Sub(ai, bi));
            }
        }
    }
}

// The forward separation step kWidth bins at a time from bin k on, while whole groups fit below
// M/2; returns the first bin left (see ZpIppFftSeparateBins).
template <typename L>
int ZpIppFftSeparateLanes(const IppsFFTSpec_R_32f& spec, const float* zr, const float* zi, float* data, int k)
{
    using V = typename L::V;
    const int m = spec.m, half = m / 2;
    const V kHalf = L::Set1(0.5f);
    for (; k + L::kWidth - 1 < half; k += L::kWidth)
    {
        const int j = m - k - (L::kWidth - 1); // lowest j of the mirrored bins
        const V zkr = L::LoadU(zr + k), zki = L::LoadU(zi + k);
        const V zjr = L::Reverse(L::LoadU(zr + j)), zji = L::Reverse(L::LoadU(zi + j));
        const V fer = L::Mul(kHalf, L::Add(zkr, zjr));
        const V fei = L::Mul(kHalf, L::Sub(zki, zji));
        const V forr = L::Mul(kHalf, L::Add(zki, zji));
        const V foi = L::Mul(kHalf, L::Sub(zjr, zkr));
        const V wr = L::LoadU(spec.splitRe + k), wi = L::LoadU(spec.splitIm + k);
        const V tr = L::Sub(L::Mul(wr, forr), L::Mul(wi, foi));
        const V ti = L::Add(L::Mul(wr, foi), L::Mul(wi, forr));
        L::StoreInterleaved(data + 2 * k, L::Add(fer, tr), L::Add(fei, ti));
        L::StoreInterleaved(data + 2 * j, L::Reverse(L::Sub(fer, tr)), L::Reverse(L::Sub(ti, fei)));
    }
    return k;
}

// The inverse's first step kWidth bins at a time (see ZpIppFftCombineBins); returns the first bin
// left.
template <typename L>
int ZpIppFftCombineLanes(const IppsFFTSpec_R_32f& spec, const float* data, float* ar, float* ai, int k)
{
    using V = typename L::V;
    const int m = spec.m, half = m / 2;
    for (; k + L::kWidth - 1 < half; k += L::kWidth)
    {
        const int j = m - k - (L::kWidth - 1);
        V xkr, xki, xjr, xji;
        L::LoadInterleaved(data + 2 * k, xkr, xki);
        L::LoadInterleaved(data + 2 * j, xjr, xji);
        xjr = L::Reverse(xjr);
        xji = L::Reverse(xji);
        const V er = L::Add(xkr, xjr), ei = L::Sub(xki, xji);
        const V dr = L::Sub(xkr, xjr), di = L::Add(xki, xji);
        const V wr = L::LoadU(spec.splitRe + k), wi = L::LoadU(spec.splitIm + k);
        const V orr = L::Add(L::Mul(dr, wr), L::Mul(di, wi));
        const V oi = L::Sub(L::Mul(di, wr), L::Mul(dr, wi));
        L::StoreU(ar + k, L::Sub(er, oi));
        L::StoreU(ai + k, L::Add(ei, orr));
        L::StoreU(ar + j, L::Reverse(L::Add(er, oi)));
        L::StoreU(ai + j, L::Reverse(L::Sub(orr, ei)));
    }
    return k;
}

// The radix-2 stage for the shared stage driver; a file adds its Radix4 (see
// ZpIppFftRunLaterStages).
template <typename L>
struct ZpIppFftLaneKernels
{
    template <int kPadIn, int kPadOut, bool kToData>
    static void Radix2(const float* xr, const float* xi, float* yr, float* yi, int stride)
    {
        ZpIppFftRadix2<L, kPadIn, kPadOut, kToData>(xr, xi, yr, yi, stride);
    }
};

// The forward real transform: the first stage from the interleaved input, the later stages, then
// the separation, L::kWidth bins a step (then four, then one). work holds four arrays of
// M + 4 kZpIppFftQuarterPad floats; kPad pads their quarters.
template <typename L, typename Kernels, int kPad>
void ZpIppFftForwardLanes(const IppsFFTSpec_R_32f& spec, float* data, float* work)
{
    const int m = spec.m;
    const int length = m + 4 * kZpIppFftQuarterPad;
    float* ar = work;
    float* ai = work + length;
    float* br = work + 2 * length;
    float* bi = work + 3 * length;
    ZpIppFftFirstStage<L, kPad, true>(data, nullptr, ar, ai, spec.stages[0]);
    float* zr = ar;
    float* zi = ai;
    ZpIppFftRunLaterStages<kPad, Kernels>(spec, zr, zi, br, bi, true);

    const float z0r = zr[0], z0i = zi[0];
    int k = ZpIppFftSeparateLanes<L>(spec, zr, zi, data, 1);
    if constexpr (L::kWidth > 4)
        k = ZpIppFftSeparateLanes<ZpIppFftLanes4>(spec, zr, zi, data, k);
    for (; k <= m / 2; ++k)
        ZpIppFftSeparateBins(spec, zr, zi, data, k);
    data[0] = z0r + z0i;
    data[1] = z0r - z0i;
}

// The inverse: the spectrum combined into the complex input, then the forward complex transform
// with real and imaginary parts exchanged, its last stage writing the output.
template <typename L, typename Kernels, int kPad>
void ZpIppFftInverseLanes(const IppsFFTSpec_R_32f& spec, float* data, float* work)
{
    const int m = spec.m;
    const int length = m + 4 * kZpIppFftQuarterPad;
    float* ar = work;
    float* ai = work + length;
    float* br = work + 2 * length;
    float* bi = work + 3 * length;
    ar[0] = data[0] + data[1];
    ai[0] = data[0] - data[1];
    int k = ZpIppFftCombineLanes<L>(spec, data, ar, ai, 1);
    if constexpr (L::kWidth > 4)
        k = ZpIppFftCombineLanes<ZpIppFftLanes4>(spec, data, ar, ai, k);
    for (; k <= m / 2; ++k)
        ZpIppFftCombineBins(spec, data, ar, ai, k);
    ZpIppFftFirstStage<L, kPad, false>(ai, ar, bi, br, spec.stages[0]);
    float* zi = bi;
    float* zr = br;
    ZpIppFftRunLaterStages<kPad, Kernels>(spec, zi, zr, ai, ar, false, data);
}

} // namespace
