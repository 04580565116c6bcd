// AVX real FFT: the SSE algorithm with eight butterflies per instruction and the same operations
// in the same order, so the same bits. The stride-4 stage takes two butterflies per vector, the
// first stage eight consecutive ones (transposed per 128-bit half on storing).
#include "platform/ipp/zp_ipp_fft_internal.h"

#include <immintrin.h>

namespace {

inline __m256 Load(const float* p)
{
    return _mm256_loadu_ps(p);
}

inline void Store(float* p, __m256 v)
{
    _mm256_storeu_ps(p, v);
}

// Two 4-float runs as one vector.
inline __m256 LoadHalves(const float* lo, const float* hi)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(lo)), _mm_loadu_ps(hi), 1);
}

inline void StoreHalves(float* lo, float* hi, __m256 v)
{
    _mm_storeu_ps(lo, _mm256_castps256_ps128(v));
    _mm_storeu_ps(hi, _mm256_extractf128_ps(v, 1));
}

inline __m256 Reverse(__m256 v)
{
    const __m256 swapped = _mm256_permute2f128_ps(v, v, 1);
    return _mm256_permute_ps(swapped, _MM_SHUFFLE(0, 1, 2, 3));
}

inline __m128 Reverse4(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3));
}

struct Butterfly
{
    __m256 y0r, y0i, y1r, y1i, y2r, y2i, y3r, y3i;
};

inline void Radix4(__m256 ar, __m256 ai, __m256 br, __m256 bi, __m256 cr, __m256 ci, __m256 dr, __m256 di, __m256 w1r,
                   __m256 w1i, __m256 w2r, __m256 w2i, __m256 w3r, __m256 w3i, Butterfly& out)
{
    const __m256 t0r = _mm256_add_ps(ar, cr), t0i = _mm256_add_ps(ai, ci);
    const __m256 t1r = _mm256_sub_ps(ar, cr), t1i = _mm256_sub_ps(ai, ci);
    const __m256 t2r = _mm256_add_ps(br, dr), t2i = _mm256_add_ps(bi, di);
    const __m256 t3r = _mm256_sub_ps(bi, di), t3i = _mm256_sub_ps(dr, br);
    out.y0r = _mm256_add_ps(t0r, t2r);
    out.y0i = _mm256_add_ps(t0i, t2i);
    const __m256 u1r = _mm256_add_ps(t1r, t3r), u1i = _mm256_add_ps(t1i, t3i);
    const __m256 u2r = _mm256_sub_ps(t0r, t2r), u2i = _mm256_sub_ps(t0i, t2i);
    const __m256 u3r = _mm256_sub_ps(t1r, t3r), u3i = _mm256_sub_ps(t1i, t3i);
    out.y1r = _mm256_sub_ps(_mm256_mul_ps(u1r, w1r), _mm256_mul_ps(u1i, w1i));
    out.y1i = _mm256_add_ps(_mm256_mul_ps(u1r, w1i), _mm256_mul_ps(u1i, w1r));
    out.y2r = _mm256_sub_ps(_mm256_mul_ps(u2r, w2r), _mm256_mul_ps(u2i, w2i));
    out.y2i = _mm256_add_ps(_mm256_mul_ps(u2r, w2i), _mm256_mul_ps(u2i, w2r));
    out.y3r = _mm256_sub_ps(_mm256_mul_ps(u3r, w3r), _mm256_mul_ps(u3i, w3i));
    out.y3i = _mm256_add_ps(_mm256_mul_ps(u3r, w3i), _mm256_mul_ps(u3i, w3r));
}

inline int Log2(int value)
{
    int shift = 0;
    while ((1 << shift) < value)
        ++shift;
    return shift;
}

// Where element e of a padded work array lives.
template <int kPad>
inline int At(int e, int shift)
{
    return e + (e >> shift) * kPad;
}

// Outputs y[4p + r] of butterflies p .. p+7: a 4x4 transpose in each 128-bit half, then runs of four.
template <int kPad>
inline void StoreTransposed(float* y, int p, int shift, __m256 a, __m256 b, __m256 c, __m256 d)
{
    const __m256 t0 = _mm256_unpacklo_ps(a, b), t1 = _mm256_unpacklo_ps(c, d);
    const __m256 t2 = _mm256_unpackhi_ps(a, b), t3 = _mm256_unpackhi_ps(c, d);
    const __m256 v[4] = {
        _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0)), _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2)),
        _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0)), _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2))};
    for (int l = 0; l < 4; ++l)
        StoreHalves(y + At<kPad>(4 * (p + l), shift), y + At<kPad>(4 * (p + 4 + l), shift), v[l]);
}

// Eight complex values z[n] = x[2n] + i x[2n+1] as real and imaginary vectors.
inline void LoadInterleaved(const float* z, __m256& re, __m256& im)
{
    const __m256 v0 = Load(z), v1 = Load(z + 8);
    const __m256 a = _mm256_permute2f128_ps(v0, v1, 0x20), b = _mm256_permute2f128_ps(v0, v1, 0x31);
    re = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    im = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
}

// Eight pairs (first, second) interleaved into 16 floats.
inline void StoreInterleaved(float* z, __m256 first, __m256 second)
{
    const __m256 lo = _mm256_unpacklo_ps(first, second), hi = _mm256_unpackhi_ps(first, second);
    Store(z, _mm256_permute2f128_ps(lo, hi, 0x20));
    Store(z + 8, _mm256_permute2f128_ps(lo, hi, 0x31));
}

// The inverse's last stage writes element e straight to data[2e], data[2e+1], real and imaginary
// parts exchanged back.
inline void StorePairs(float* data, int e, __m256 re, __m256 im)
{
    StoreInterleaved(data + 2 * e, im, re);
}

template <int kPad, bool kInterleaved>
void FirstStage(const float* xr, const float* xi, float* yr, float* yi, const ZpIppFftStage& stage)
{
    const int m = stage.length / 4;
    const int shift = Log2(m);
    const float* tw = stage.twiddles;
    Butterfly o;
    for (int p = 0; p < m; p += 8)
    {
        __m256 ar, ai, br, bi, cr, ci, dr, di;
        if constexpr (kInterleaved)
        {
            LoadInterleaved(xr + 2 * p, ar, ai);
            LoadInterleaved(xr + 2 * (p + m), br, bi);
            LoadInterleaved(xr + 2 * (p + 2 * m), cr, ci);
            LoadInterleaved(xr + 2 * (p + 3 * m), dr, di);
        }
        else
        {
            ar = Load(xr + p);
            ai = Load(xi + p);
            br = Load(xr + p + m);
            bi = Load(xi + p + m);
            cr = Load(xr + p + 2 * m);
            ci = Load(xi + p + 2 * m);
            dr = Load(xr + p + 3 * m);
            di = Load(xi + p + 3 * m);
        }
        Radix4(ar, ai, br, bi, cr, ci, dr, di, Load(tw + p), Load(tw + m + p), Load(tw + 2 * m + p),
               Load(tw + 3 * m + p), Load(tw + 4 * m + p), Load(tw + 5 * m + p), o);
        StoreTransposed<kPad>(yr, p, shift, o.y0r, o.y1r, o.y2r, o.y3r);
        StoreTransposed<kPad>(yi, p, shift, o.y0i, o.y1i, o.y2i, o.y3i);
    }
}

template <int kPadIn, int kPadOut, bool kToData>
void Radix4Stage(const float* xr, const float* xi, float* yr, float* yi, const ZpIppFftStage& stage)
{
    const int s = stage.stride;
    const int m = stage.length / 4;
    const int quarter = s * m + kPadIn;
    const int shift = Log2(m);
    const float* tw = stage.twiddles;
    Butterfly o;
    if (s == 4)
    {
        // Butterflies p and p + 1 in the two halves; twiddles from the replicated table.
        const float* rep = stage.replicated;
        for (int p = 0; p < m; p += 2)
        {
            const float* w = rep + 24 * p;
            Radix4(Load(xr + 4 * p), Load(xi + 4 * p), Load(xr + 4 * p + quarter), Load(xi + 4 * p + quarter),
                   Load(xr + 4 * p + 2 * quarter), Load(xi + 4 * p + 2 * quarter), Load(xr + 4 * p + 3 * quarter),
                   Load(xi + 4 * p + 3 * quarter), LoadHalves(w, w + 24), LoadHalves(w + 4, w + 28),
                   LoadHalves(w + 8, w + 32), LoadHalves(w + 12, w + 36), LoadHalves(w + 16, w + 40),
                   LoadHalves(w + 20, w + 44), o);
            const __m256 outs[8] = {o.y0r, o.y0i, o.y1r, o.y1i, o.y2r, o.y2i, o.y3r, o.y3i};
            for (int r = 0; r < 4; ++r)
            {
                const int e0 = 16 * p + 4 * r, e1 = e0 + 16;
                if constexpr (kToData)
                {
                    // Elements e0 .. e0+3 and e1 .. e1+3.
                    const __m256 re = outs[2 * r], im = outs[2 * r + 1];
                    const __m128 reLo = _mm256_castps256_ps128(re), imLo = _mm256_castps256_ps128(im);
                    const __m128 reHi = _mm256_extractf128_ps(re, 1), imHi = _mm256_extractf128_ps(im, 1);
                    _mm_storeu_ps(yr + 2 * e0, _mm_unpacklo_ps(imLo, reLo));
                    _mm_storeu_ps(yr + 2 * e0 + 4, _mm_unpackhi_ps(imLo, reLo));
                    _mm_storeu_ps(yr + 2 * e1, _mm_unpacklo_ps(imHi, reHi));
                    _mm_storeu_ps(yr + 2 * e1 + 4, _mm_unpackhi_ps(imHi, reHi));
                }
                else
                {
                    const int padLo = ((4 * p) >> shift) * kPadOut, padHi = ((4 * (p + 1)) >> shift) * kPadOut;
                    StoreHalves(yr + e0 + padLo, yr + e1 + padHi, outs[2 * r]);
                    StoreHalves(yi + e0 + padLo, yi + e1 + padHi, outs[2 * r + 1]);
                }
            }
        }
        return;
    }
    for (int p = 0; p < m; ++p)
    {
        const __m256 w1r = _mm256_set1_ps(tw[p]), w1i = _mm256_set1_ps(tw[m + p]);
        const __m256 w2r = _mm256_set1_ps(tw[2 * m + p]), w2i = _mm256_set1_ps(tw[3 * m + p]);
        const __m256 w3r = _mm256_set1_ps(tw[4 * m + p]), w3i = _mm256_set1_ps(tw[5 * m + p]);
        const float* ar = xr + s * p;
        const float* ai = xi + s * p;
        int out[4];
        for (int r = 0; r < 4; ++r)
            out[r] = s * (4 * p + r) + ((4 * p + r) >> shift) * kPadOut;
        for (int q = 0; q < s; q += 8)
        {
            Radix4(Load(ar + q), Load(ai + q), Load(ar + q + quarter), Load(ai + q + quarter),
                   Load(ar + q + 2 * quarter), Load(ai + q + 2 * quarter), Load(ar + q + 3 * quarter),
                   Load(ai + q + 3 * quarter), w1r, w1i, w2r, w2i, w3r, w3i, o);
            if constexpr (kToData)
            {
                StorePairs(yr, out[0] + q, o.y0r, o.y0i);
                StorePairs(yr, out[1] + q, o.y1r, o.y1i);
                StorePairs(yr, out[2] + q, o.y2r, o.y2i);
                StorePairs(yr, out[3] + q, o.y3r, o.y3i);
            }
            else
            {
                Store(yr + out[0] + q, o.y0r);
                Store(yi + out[0] + q, o.y0i);
                Store(yr + out[1] + q, o.y1r);
                Store(yi + out[1] + q, o.y1i);
                Store(yr + out[2] + q, o.y2r);
                Store(yi + out[2] + q, o.y2i);
                Store(yr + out[3] + q, o.y3r);
                Store(yi + out[3] + q, o.y3i);
            }
        }
    }
}

template <int kPadIn, int kPadOut, bool kToData>
void Radix2Stage(const float* xr, const float* xi, float* yr, float* yi, int s)
{
    const int quarter = s / 2;
    for (int half = 0; half < 2; ++half)
    {
        const int in = half * (quarter + kPadIn);
        const int inB = in + 2 * (quarter + kPadIn);
        const int outA = half * (quarter + kPadOut);
        const int outB = outA + 2 * (quarter + kPadOut);
        for (int q = 0; q < quarter; q += 8)
        {
            const __m256 ar = Load(xr + in + q), ai = Load(xi + in + q);
            const __m256 br = Load(xr + inB + q), bi = Load(xi + inB + q);
            if constexpr (kToData)
            {
                StorePairs(yr, half * quarter + q, _mm256_add_ps(ar, br), _mm256_add_ps(ai, bi));
                StorePairs(yr, s + half * quarter + q, _mm256_sub_ps(ar, br), _mm256_sub_ps(ai, bi));
            }
            else
            {
                Store(yr + outA + q, _mm256_add_ps(ar, br));
                Store(yi + outA + q, _mm256_add_ps(ai, bi));
                Store(yr + outB + q, _mm256_sub_ps(ar, br));
                Store(yi + outB + q, _mm256_sub_ps(ai, bi));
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

template <int kPad>
void Forward(const IppsFFTSpec_R_32f& spec, float* data, float* work)
{
    const int m = spec.m;
    const int length = m + 4 * kZpIppFftQuarterPad;
    float* ar = work;
    float* ai = work + length;
    float* br = work + 2 * length;
    float* bi = work + 3 * length;
    FirstStage<kPad, true>(data, nullptr, ar, ai, spec.stages[0]);
    float* zr = ar;
    float* zi = ai;
    ZpIppFftRunLaterStages<kPad, Kernels>(spec, zr, zi, br, bi, true);

    const float z0r = zr[0], z0i = zi[0];
    const int half = m / 2;
    const __m256 kHalf = _mm256_set1_ps(0.5f);
    int k = 1;
    for (; k + 7 < half; k += 8)
    {
        const int j = m - k - 7; // lowest j of the eight mirrored bins
        const __m256 zkr = Load(zr + k), zki = Load(zi + k);
        const __m256 zjr = Reverse(Load(zr + j)), zji = Reverse(Load(zi + j));
        const __m256 fer = _mm256_mul_ps(kHalf, _mm256_add_ps(zkr, zjr));
        const __m256 fei = _mm256_mul_ps(kHalf, _mm256_sub_ps(zki, zji));
        const __m256 forr = _mm256_mul_ps(kHalf, _mm256_add_ps(zki, zji));
        const __m256 foi = _mm256_mul_ps(kHalf, _mm256_sub_ps(zjr, zkr));
        const __m256 wr = Load(spec.splitRe + k), wi = Load(spec.splitIm + k);
        const __m256 tr = _mm256_sub_ps(_mm256_mul_ps(wr, forr), _mm256_mul_ps(wi, foi));
        const __m256 ti = _mm256_add_ps(_mm256_mul_ps(wr, foi), _mm256_mul_ps(wi, forr));
        StoreInterleaved(data + 2 * k, _mm256_add_ps(fer, tr), _mm256_add_ps(fei, ti));
        StoreInterleaved(data + 2 * j, Reverse(_mm256_sub_ps(fer, tr)), Reverse(_mm256_sub_ps(ti, fei)));
    }
    if (k + 3 < half)
    {
        // Four more bins, as the SSE path does them.
        const int j = m - k - 3;
        const __m128 h = _mm_set1_ps(0.5f);
        const __m128 zkr = _mm_loadu_ps(zr + k), zki = _mm_loadu_ps(zi + k);
        const __m128 zjr = Reverse4(_mm_loadu_ps(zr + j)), zji = Reverse4(_mm_loadu_ps(zi + j));
        const __m128 fer = _mm_mul_ps(h, _mm_add_ps(zkr, zjr));
        const __m128 fei = _mm_mul_ps(h, _mm_sub_ps(zki, zji));
        const __m128 forr = _mm_mul_ps(h, _mm_add_ps(zki, zji));
        const __m128 foi = _mm_mul_ps(h, _mm_sub_ps(zjr, zkr));
        const __m128 wr = _mm_loadu_ps(spec.splitRe + k), wi = _mm_loadu_ps(spec.splitIm + k);
        const __m128 tr = _mm_sub_ps(_mm_mul_ps(wr, forr), _mm_mul_ps(wi, foi));
        const __m128 ti = _mm_add_ps(_mm_mul_ps(wr, foi), _mm_mul_ps(wi, forr));
        const __m128 xkr = _mm_add_ps(fer, tr), xki = _mm_add_ps(fei, ti);
        _mm_storeu_ps(data + 2 * k, _mm_unpacklo_ps(xkr, xki));
        _mm_storeu_ps(data + 2 * k + 4, _mm_unpackhi_ps(xkr, xki));
        const __m128 xjr = Reverse4(_mm_sub_ps(fer, tr)), xji = Reverse4(_mm_sub_ps(ti, fei));
        _mm_storeu_ps(data + 2 * j, _mm_unpacklo_ps(xjr, xji));
        _mm_storeu_ps(data + 2 * j + 4, _mm_unpackhi_ps(xjr, xji));
        k += 4;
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
    for (; k + 7 < half; k += 8)
    {
        const int j = m - k - 7;
        __m256 xkr, xki, xjr, xji;
        LoadInterleaved(data + 2 * k, xkr, xki);
        LoadInterleaved(data + 2 * j, xjr, xji);
        xjr = Reverse(xjr);
        xji = Reverse(xji);
        const __m256 er = _mm256_add_ps(xkr, xjr), ei = _mm256_sub_ps(xki, xji);
        const __m256 dr = _mm256_sub_ps(xkr, xjr), di = _mm256_add_ps(xki, xji);
        const __m256 wr = Load(spec.splitRe + k), wi = Load(spec.splitIm + k);
        const __m256 orr = _mm256_add_ps(_mm256_mul_ps(dr, wr), _mm256_mul_ps(di, wi));
        const __m256 oi = _mm256_sub_ps(_mm256_mul_ps(di, wr), _mm256_mul_ps(dr, wi));
        Store(ar + k, _mm256_sub_ps(er, oi));
        Store(ai + k, _mm256_add_ps(ei, orr));
        Store(ar + j, Reverse(_mm256_add_ps(er, oi)));
        Store(ai + j, Reverse(_mm256_sub_ps(orr, ei)));
    }
    if (k + 3 < half)
    {
        const int j = m - k - 3;
        const __m128 v0 = _mm_loadu_ps(data + 2 * k), v1 = _mm_loadu_ps(data + 2 * k + 4);
        const __m128 xkr = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0)),
                     xki = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 w0 = _mm_loadu_ps(data + 2 * j), w1 = _mm_loadu_ps(data + 2 * j + 4);
        const __m128 xjr = Reverse4(_mm_shuffle_ps(w0, w1, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128 xji = Reverse4(_mm_shuffle_ps(w0, w1, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m128 er = _mm_add_ps(xkr, xjr), ei = _mm_sub_ps(xki, xji);
        const __m128 dr = _mm_sub_ps(xkr, xjr), di = _mm_add_ps(xki, xji);
        const __m128 wr = _mm_loadu_ps(spec.splitRe + k), wi = _mm_loadu_ps(spec.splitIm + k);
        const __m128 orr = _mm_add_ps(_mm_mul_ps(dr, wr), _mm_mul_ps(di, wi));
        const __m128 oi = _mm_sub_ps(_mm_mul_ps(di, wr), _mm_mul_ps(dr, wi));
        _mm_storeu_ps(ar + k, _mm_sub_ps(er, oi));
        _mm_storeu_ps(ai + k, _mm_add_ps(ei, orr));
        _mm_storeu_ps(ar + j, Reverse4(_mm_add_ps(er, oi)));
        _mm_storeu_ps(ai + j, Reverse4(_mm_sub_ps(orr, ei)));
        k += 4;
    }
    for (; k <= half; ++k)
        ZpIppFftCombineBins(spec, data, ar, ai, k);
    FirstStage<kPad, false>(ai, ar, bi, br, spec.stages[0]);
    float* zi = bi;
    float* zr = br;
    ZpIppFftRunLaterStages<kPad, Kernels>(spec, zi, zr, ai, ar, false, data);
}

// Padding pays from M = 4096 on, as in the SSE path.
constexpr int kPadFromComplexLength = 4096;

} // namespace

void ZpIppFftForwardAVX(const IppsFFTSpec_R_32f& spec, float* data, float* work)
{
    if (spec.m < kZpIppFftMinAvxComplex)
        ZpIppFftForwardSSE(spec, data, work);
    else if (spec.m < kPadFromComplexLength)
        Forward<0>(spec, data, work);
    else
        Forward<kZpIppFftQuarterPad>(spec, data, work);
    _mm256_zeroupper();
}

void ZpIppFftInverseAVX(const IppsFFTSpec_R_32f& spec, float* data, float* work)
{
    if (spec.m < kZpIppFftMinAvxComplex)
        ZpIppFftInverseSSE(spec, data, work);
    else if (spec.m < kPadFromComplexLength)
        Inverse<0>(spec, data, work);
    else
        Inverse<kZpIppFftQuarterPad>(spec, data, work);
    _mm256_zeroupper();
}
