// SSE real FFT: the same algorithm as the portable path, four butterflies per instruction. The first
// complex stage (stride 1) works across four consecutive butterflies and transposes its outputs; the
// later stages (stride >= 4) work across the stride.
#include "platform/ipp/zp_ipp_fft_internal.h"

#include <xmmintrin.h>

namespace {

inline __m128 Reverse(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3));
}

struct Butterfly
{
    __m128 y0r, y0i, y1r, y1i, y2r, y2i, y3r, y3i;
};

inline void Radix4(__m128 ar, __m128 ai, __m128 br, __m128 bi, __m128 cr, __m128 ci, __m128 dr, __m128 di, __m128 w1r,
                   __m128 w1i, __m128 w2r, __m128 w2i, __m128 w3r, __m128 w3i, Butterfly& out)
{
    const __m128 t0r = _mm_add_ps(ar, cr), t0i = _mm_add_ps(ai, ci);
    const __m128 t1r = _mm_sub_ps(ar, cr), t1i = _mm_sub_ps(ai, ci);
    const __m128 t2r = _mm_add_ps(br, dr), t2i = _mm_add_ps(bi, di);
    const __m128 t3r = _mm_sub_ps(bi, di), t3i = _mm_sub_ps(dr, br);
    out.y0r = _mm_add_ps(t0r, t2r);
    out.y0i = _mm_add_ps(t0i, t2i);
    const __m128 u1r = _mm_add_ps(t1r, t3r), u1i = _mm_add_ps(t1i, t3i);
    const __m128 u2r = _mm_sub_ps(t0r, t2r), u2i = _mm_sub_ps(t0i, t2i);
    const __m128 u3r = _mm_sub_ps(t1r, t3r), u3i = _mm_sub_ps(t1i, t3i);
    out.y1r = _mm_sub_ps(_mm_mul_ps(u1r, w1r), _mm_mul_ps(u1i, w1i));
    out.y1i = _mm_add_ps(_mm_mul_ps(u1r, w1i), _mm_mul_ps(u1i, w1r));
    out.y2r = _mm_sub_ps(_mm_mul_ps(u2r, w2r), _mm_mul_ps(u2i, w2i));
    out.y2i = _mm_add_ps(_mm_mul_ps(u2r, w2i), _mm_mul_ps(u2i, w2r));
    out.y3r = _mm_sub_ps(_mm_mul_ps(u3r, w3r), _mm_mul_ps(u3i, w3i));
    out.y3i = _mm_add_ps(_mm_mul_ps(u3r, w3i), _mm_mul_ps(u3i, w3r));
}

// Outputs y[4p + r] of the four butterflies p .. p+3 after a 4x4 transpose: four runs of four
// values, each placed by its quarter (m = elements per quarter).
template <int kPad>
inline void StoreTransposed(float* y, int p, int shift, __m128 a, __m128 b, __m128 c, __m128 d)
{
    _MM_TRANSPOSE4_PS(a, b, c, d);
    const __m128 v[4] = {a, b, c, d};
    for (int l = 0; l < 4; ++l)
    {
        const int e = 4 * (p + l);
        _mm_store_ps(y + e + (e >> shift) * kPad, v[l]);
    }
}

// log2 of a power of two.
inline int Log2(int value)
{
    int shift = 0;
    while ((1 << shift) < value)
        ++shift;
    return shift;
}

// The work arrays between stages are padded: each quarter of an array starts kPad floats
// after the previous one ends. A radix-4 stage reads four streams a quarter apart; unpadded, those
// distances are powers of two of 4 KB or more and every stream falls into the same cache set.
// Element e lives at e + (e / (M/4)) * kPad. The last stage of the forward transform writes
// plain arrays for the separation step.
// Padding pays from M = 4096 on (quarters of 4 KB); smaller transforms run unpadded.
constexpr int kPadFromComplexLength = 4096;

// Stride-1 stage over plain split input.
template <int kPad>
void FirstStageSplit(const float* xr, const float* xi, float* yr, float* yi, const ZpIppFftStage& stage)
{
    const int m = stage.length / 4;
    const int shift = Log2(m);
    const float* tw = stage.twiddles;
    Butterfly o;
    for (int p = 0; p < m; p += 4)
    {
        Radix4(_mm_load_ps(xr + p), _mm_load_ps(xi + p), _mm_load_ps(xr + p + m), _mm_load_ps(xi + p + m),
               _mm_load_ps(xr + p + 2 * m), _mm_load_ps(xi + p + 2 * m), _mm_load_ps(xr + p + 3 * m),
               _mm_load_ps(xi + p + 3 * m), _mm_load_ps(tw + p), _mm_load_ps(tw + m + p), _mm_load_ps(tw + 2 * m + p),
               _mm_load_ps(tw + 3 * m + p), _mm_load_ps(tw + 4 * m + p), _mm_load_ps(tw + 5 * m + p), o);
        StoreTransposed<kPad>(yr, p, shift, o.y0r, o.y1r, o.y2r, o.y3r);
        StoreTransposed<kPad>(yi, p, shift, o.y0i, o.y1i, o.y2i, o.y3i);
    }
}

inline void LoadInterleaved(const float* z, __m128& re, __m128& im)
{
    const __m128 v0 = _mm_loadu_ps(z);
    const __m128 v1 = _mm_loadu_ps(z + 4);
    re = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0));
    im = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1));
}

// Stride-1 stage reading the real input as interleaved complex values z[n] = x[2n] + i x[2n+1].
template <int kPad>
void FirstStageInterleaved(const float* x, float* yr, float* yi, const ZpIppFftStage& stage)
{
    const int m = stage.length / 4;
    const int shift = Log2(m);
    const float* tw = stage.twiddles;
    Butterfly o;
    for (int p = 0; p < m; p += 4)
    {
        __m128 ar, ai, br, bi, cr, ci, dr, di;
        LoadInterleaved(x + 2 * p, ar, ai);
        LoadInterleaved(x + 2 * (p + m), br, bi);
        LoadInterleaved(x + 2 * (p + 2 * m), cr, ci);
        LoadInterleaved(x + 2 * (p + 3 * m), dr, di);
        Radix4(ar, ai, br, bi, cr, ci, dr, di, _mm_load_ps(tw + p), _mm_load_ps(tw + m + p),
               _mm_load_ps(tw + 2 * m + p), _mm_load_ps(tw + 3 * m + p), _mm_load_ps(tw + 4 * m + p),
               _mm_load_ps(tw + 5 * m + p), o);
        StoreTransposed<kPad>(yr, p, shift, o.y0r, o.y1r, o.y2r, o.y3r);
        StoreTransposed<kPad>(yi, p, shift, o.y0i, o.y1i, o.y2i, o.y3i);
    }
}

// Output element e of the inverse's last stage goes straight to the real output: data[2e] and
// data[2e+1], with real and imaginary parts exchanged back.
inline void StorePairs(float* data, int e, __m128 re, __m128 im)
{
    _mm_storeu_ps(data + 2 * e, _mm_unpacklo_ps(im, re));
    _mm_storeu_ps(data + 2 * e + 4, _mm_unpackhi_ps(im, re));
}

// Stage with stride >= 4: input padded by kPadIn, output by kPadOut (or, with kToData, written to
// the interleaved real output yr).
template <int kPadIn, int kPadOut, bool kToData = false>
void Radix4Stage(const float* xr, const float* xi, float* yr, float* yi, const ZpIppFftStage& stage)
{
    const int s = stage.stride;
    const int m = stage.length / 4;
    const int quarter = s * m + kPadIn;
    const int shift = Log2(m);
    const float* tw = stage.twiddles;
    Butterfly o;
    if (s == 4 && stage.replicated != nullptr)
    {
        // One vector per butterfly: twiddles from the replicated table.
        const float* rep = stage.replicated;
        for (int p = 0; p < m; ++p)
        {
            const float* w = rep + 24 * p;
            Radix4(_mm_load_ps(xr + 4 * p), _mm_load_ps(xi + 4 * p), _mm_load_ps(xr + 4 * p + quarter),
                   _mm_load_ps(xi + 4 * p + quarter), _mm_load_ps(xr + 4 * p + 2 * quarter),
                   _mm_load_ps(xi + 4 * p + 2 * quarter), _mm_load_ps(xr + 4 * p + 3 * quarter),
                   _mm_load_ps(xi + 4 * p + 3 * quarter), _mm_load_ps(w), _mm_load_ps(w + 4), _mm_load_ps(w + 8),
                   _mm_load_ps(w + 12), _mm_load_ps(w + 16), _mm_load_ps(w + 20), o);
            const int base = 16 * p;
            const int pad = ((4 * p) >> shift) * kPadOut; // the four outputs share one quarter
            if constexpr (kToData)
            {
                StorePairs(yr, base, o.y0r, o.y0i);
                StorePairs(yr, base + 4, o.y1r, o.y1i);
                StorePairs(yr, base + 8, o.y2r, o.y2i);
                StorePairs(yr, base + 12, o.y3r, o.y3i);
            }
            else
            {
                float* outR = yr + base + pad;
                float* outI = yi + base + pad;
                _mm_store_ps(outR, o.y0r);
                _mm_store_ps(outI, o.y0i);
                _mm_store_ps(outR + 4, o.y1r);
                _mm_store_ps(outI + 4, o.y1i);
                _mm_store_ps(outR + 8, o.y2r);
                _mm_store_ps(outI + 8, o.y2i);
                _mm_store_ps(outR + 12, o.y3r);
                _mm_store_ps(outI + 12, o.y3i);
            }
        }
        return;
    }
    for (int p = 0; p < m; ++p)
    {
        const __m128 w1r = _mm_set1_ps(tw[p]), w1i = _mm_set1_ps(tw[m + p]);
        const __m128 w2r = _mm_set1_ps(tw[2 * m + p]), w2i = _mm_set1_ps(tw[3 * m + p]);
        const __m128 w3r = _mm_set1_ps(tw[4 * m + p]), w3i = _mm_set1_ps(tw[5 * m + p]);
        const int in = s * p;
        const float* ar = xr + in;
        const float* ai = xi + in;
        int out[4];
        for (int r = 0; r < 4; ++r)
            out[r] = s * (4 * p + r) + ((4 * p + r) >> shift) * kPadOut;
        for (int q = 0; q < s; q += 4)
        {
            Radix4(_mm_load_ps(ar + q), _mm_load_ps(ai + q), _mm_load_ps(ar + q + quarter),
                   _mm_load_ps(ai + q + quarter), _mm_load_ps(ar + q + 2 * quarter), _mm_load_ps(ai + q + 2 * quarter),
                   _mm_load_ps(ar + q + 3 * quarter), _mm_load_ps(ai + q + 3 * quarter), w1r, w1i, w2r, w2i, w3r, w3i,
                   o);
            if constexpr (kToData)
            {
                StorePairs(yr, out[0] + q, o.y0r, o.y0i);
                StorePairs(yr, out[1] + q, o.y1r, o.y1i);
                StorePairs(yr, out[2] + q, o.y2r, o.y2i);
                StorePairs(yr, out[3] + q, o.y3r, o.y3i);
            }
            else
            {
                _mm_store_ps(yr + out[0] + q, o.y0r);
                _mm_store_ps(yi + out[0] + q, o.y0i);
                _mm_store_ps(yr + out[1] + q, o.y1r);
                _mm_store_ps(yi + out[1] + q, o.y1i);
                _mm_store_ps(yr + out[2] + q, o.y2r);
                _mm_store_ps(yi + out[2] + q, o.y2i);
                _mm_store_ps(yr + out[3] + q, o.y3r);
                _mm_store_ps(yi + out[3] + q, o.y3i);
            }
        }
    }
}

// Last stage of odd log2 M: s = M/2, two quarters per half.
template <int kPadIn, int kPadOut, bool kToData = false>
void Radix2Stage(const float* xr, const float* xi, float* yr, float* yi, int s)
{
    const int quarter = s / 2;
    for (int half = 0; half < 2; ++half)
    {
        const int in = half * (quarter + kPadIn);
        const int inB = in + 2 * (quarter + kPadIn);
        const int outA = half * (quarter + kPadOut);
        const int outB = outA + 2 * (quarter + kPadOut);
        for (int q = 0; q < quarter; q += 4)
        {
            const __m128 ar = _mm_load_ps(xr + in + q), ai = _mm_load_ps(xi + in + q);
            const __m128 br = _mm_load_ps(xr + inB + q), bi = _mm_load_ps(xi + inB + q);
            if constexpr (kToData)
            {
                StorePairs(yr, half * quarter + q, _mm_add_ps(ar, br), _mm_add_ps(ai, bi));
                StorePairs(yr, s + half * quarter + q, _mm_sub_ps(ar, br), _mm_sub_ps(ai, bi));
            }
            else
            {
                _mm_store_ps(yr + outA + q, _mm_add_ps(ar, br));
                _mm_store_ps(yi + outA + q, _mm_add_ps(ai, bi));
                _mm_store_ps(yr + outB + q, _mm_sub_ps(ar, br));
                _mm_store_ps(yi + outB + q, _mm_sub_ps(ai, bi));
            }
        }
    }
}

// The stage templates for the shared stage driver.
struct Kernels
{
    template <int kPadIn, int kPadOut, bool kToData>
    static void Radix4(const float* xr, const float* xi, float* yr, float* yi, const ZpIppFftStage& stage)
    {
        Radix4Stage<kPadIn, kPadOut, kToData>(xr, xi, yr, yi, stage);
    }
    template <int kPadIn, int kPadOut, bool kToData>
    static void Radix2(const float* xr, const float* xi, float* yr, float* yi, int stride)
    {
        Radix2Stage<kPadIn, kPadOut, kToData>(xr, xi, yr, yi, stride);
    }
};

} // namespace

namespace {

template <int kPad>
void Forward(const IppsFFTSpec_R_32f& spec, float* data, float* work)
{
    const int m = spec.m;
    // Four padded arrays of M + 4 pads each: their quarters land on distinct cache sets.
    const int length = m + 4 * kZpIppFftQuarterPad;
    float* ar = work;
    float* ai = work + length;
    float* br = work + 2 * length;
    float* bi = work + 3 * length;
    FirstStageInterleaved<kPad>(data, ar, ai, spec.stages[0]);
    float* zr = ar;
    float* zi = ai;
    ZpIppFftRunLaterStages<kPad, Kernels>(spec, zr, zi, br, bi, true);

    const float z0r = zr[0], z0i = zi[0];
    const int half = m / 2;
    const __m128 kHalf = _mm_set1_ps(0.5f);
    int k = 1;
    for (; k + 3 < half; k += 4)
    {
        const int j = m - k - 3; // lowest j of the four mirrored bins
        const __m128 zkr = _mm_loadu_ps(zr + k), zki = _mm_loadu_ps(zi + k);
        const __m128 zjr = Reverse(_mm_loadu_ps(zr + j)), zji = Reverse(_mm_loadu_ps(zi + j));
        const __m128 fer = _mm_mul_ps(kHalf, _mm_add_ps(zkr, zjr));
        const __m128 fei = _mm_mul_ps(kHalf, _mm_sub_ps(zki, zji));
        const __m128 forr = _mm_mul_ps(kHalf, _mm_add_ps(zki, zji));
        const __m128 foi = _mm_mul_ps(kHalf, _mm_sub_ps(zjr, zkr));
        const __m128 wr = _mm_loadu_ps(spec.splitRe + k), wi = _mm_loadu_ps(spec.splitIm + k);
        const __m128 tr = _mm_sub_ps(_mm_mul_ps(wr, forr), _mm_mul_ps(wi, foi));
        const __m128 ti = _mm_add_ps(_mm_mul_ps(wr, foi), _mm_mul_ps(wi, forr));
        const __m128 xkr = _mm_add_ps(fer, tr), xki = _mm_add_ps(fei, ti);
        _mm_storeu_ps(data + 2 * k, _mm_unpacklo_ps(xkr, xki));
        _mm_storeu_ps(data + 2 * k + 4, _mm_unpackhi_ps(xkr, xki));
        const __m128 xjr = Reverse(_mm_sub_ps(fer, tr)), xji = Reverse(_mm_sub_ps(ti, fei));
        _mm_storeu_ps(data + 2 * j, _mm_unpacklo_ps(xjr, xji));
        _mm_storeu_ps(data + 2 * j + 4, _mm_unpackhi_ps(xjr, xji));
    }
    for (; k <= half; ++k)
        ZpIppFftSeparateBins(spec, zr, zi, data, k);
    data[0] = z0r + z0i;
    data[1] = z0r - z0i;
}

template <int kPad>
void Inverse(const IppsFFTSpec_R_32f& spec, float* data, float* work)
{
    const int m = spec.m;
    const int length = m + 4 * kZpIppFftQuarterPad;
    float* ar = work;
    float* ai = work + length;
    float* br = work + 2 * length;
    float* bi = work + 3 * length;
    ar[0] = data[0] + data[1];
    ai[0] = data[0] - data[1];
    const int half = m / 2;
    int k = 1;
    for (; k + 3 < half; k += 4)
    {
        const int j = m - k - 3;
        __m128 xkr, xki, xjr, xji;
        LoadInterleaved(data + 2 * k, xkr, xki);
        LoadInterleaved(data + 2 * j, xjr, xji);
        xjr = Reverse(xjr);
        xji = Reverse(xji);
        const __m128 er = _mm_add_ps(xkr, xjr), ei = _mm_sub_ps(xki, xji);
        const __m128 dr = _mm_sub_ps(xkr, xjr), di = _mm_add_ps(xki, xji);
        const __m128 wr = _mm_loadu_ps(spec.splitRe + k), wi = _mm_loadu_ps(spec.splitIm + k);
        const __m128 orr = _mm_add_ps(_mm_mul_ps(dr, wr), _mm_mul_ps(di, wi));
        const __m128 oi = _mm_sub_ps(_mm_mul_ps(di, wr), _mm_mul_ps(dr, wi));
        _mm_storeu_ps(ar + k, _mm_sub_ps(er, oi));
        _mm_storeu_ps(ai + k, _mm_add_ps(ei, orr));
        _mm_storeu_ps(ar + j, Reverse(_mm_add_ps(er, oi)));
        _mm_storeu_ps(ai + j, Reverse(_mm_sub_ps(orr, ei)));
    }
    for (; k <= half; ++k)
        ZpIppFftCombineBins(spec, data, ar, ai, k);
    // Forward transform with real and imaginary parts exchanged.
    FirstStageSplit<kPad>(ai, ar, bi, br, spec.stages[0]);
    float* zi = bi;
    float* zr = br;
    // The last stage writes the output.
    ZpIppFftRunLaterStages<kPad, Kernels>(spec, zi, zr, ai, ar, false, data);
}

} // namespace

void ZpIppFftForwardSSE(const IppsFFTSpec_R_32f& spec, float* data, float* work)
{
    if (spec.m < kZpIppFftMinSimdComplex)
        ZpIppFftForwardGeneric(spec, data, work);
    else if (spec.m < kPadFromComplexLength)
        Forward<0>(spec, data, work);
    else
        Forward<kZpIppFftQuarterPad>(spec, data, work);
}

void ZpIppFftInverseSSE(const IppsFFTSpec_R_32f& spec, float* data, float* work)
{
    if (spec.m < kZpIppFftMinSimdComplex)
        ZpIppFftInverseGeneric(spec, data, work);
    else if (spec.m < kPadFromComplexLength)
        Inverse<0>(spec, data, work);
    else
        Inverse<kZpIppFftQuarterPad>(spec, data, work);
}
