// AVX real FFT: the SSE algorithm with eight butterflies per instruction and the same operations
// in the same order, so the same bits. The stride-4 stage takes two butterflies per vector, the
// first stage eight consecutive ones (transposed per 128-bit half on storing).
#include "platform/ipp/zp_ipp_fft_internal.h"
#include "platform/ipp/zp_ipp_fft_lanes.h"

#include <immintrin.h>

namespace {

// Two 4-float runs as one vector, and back.
inline __m256 LoadHalves(const float* lo, const float* hi)
{
    // The cast leaves the upper four lanes undefined; the insert then fills them from hi.
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(lo)), _mm_loadu_ps(hi), 1);
}

inline void StoreHalves(float* lo, float* hi, __m256 v)
{
    _mm_storeu_ps(lo, _mm256_castps256_ps128(v));
    _mm_storeu_ps(hi, _mm256_extractf128_ps(v, 1));
}

// Lane type handed to the shared templates; its members must keep the names and meaning of the
// four-lane type, because the templates call them by name.
struct Lanes8
{
    using V = __m256;
    static constexpr int kWidth = 8;
    // Load and Store are unaligned here, unlike those of the four-lane type, so stage arrays and
    // tables need no 32-byte alignment.
    static V Load(const float* p) { return _mm256_loadu_ps(p); }
    static V LoadU(const float* p) { return _mm256_loadu_ps(p); }
    static void Store(float* p, V v) { _mm256_storeu_ps(p, v); }
    static void StoreU(float* p, V v) { _mm256_storeu_ps(p, v); }
    static V Set1(float x) { return _mm256_set1_ps(x); }
    // Products and sums stay separate instructions: a fused multiply-add rounds once instead of
    // twice and would break bit equality with the SSE path.
    static V Add(V a, V b) { return _mm256_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_ps(a, b); }
    static V Mul(V a, V b) { return _mm256_mul_ps(a, b); }
    static V Reverse(V v)
    {
        // An in-lane permute cannot cross the 128-bit boundary, so the halves are swapped first:
        // 0..7 becomes 4 5 6 7 0 1 2 3, then 7 6 5 4 3 2 1 0.
        const V swapped = _mm256_permute2f128_ps(v, v, 1);
        return _mm256_permute_ps(swapped, _MM_SHUFFLE(0, 1, 2, 3));
    }
    static void LoadInterleaved(const float* z, V& re, V& im)
    {
        const V v0 = _mm256_loadu_ps(z), v1 = _mm256_loadu_ps(z + 8);
        // The shuffles below work per half, so the halves are regrouped first: a gets pairs 0 1
        // and 4 5, b gets 2 3 and 6 7. Without this the lanes would come out as 0 1 4 5 2 3 6 7.
        const V a = _mm256_permute2f128_ps(v0, v1, 0x20), b = _mm256_permute2f128_ps(v0, v1, 0x31);
        re = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        im = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    }
    static void StoreInterleaved(float* z, V first, V second)
    {
        // The unpacks leave pairs 0 1 and 4 5 in lo, 2 3 and 6 7 in hi; the permutes put them back
        // in memory order.
        const V lo = _mm256_unpacklo_ps(first, second), hi = _mm256_unpackhi_ps(first, second);
        _mm256_storeu_ps(z, _mm256_permute2f128_ps(lo, hi, 0x20));
        _mm256_storeu_ps(z + 8, _mm256_permute2f128_ps(lo, hi, 0x31));
    }
    // Outputs y[4p + r] of butterflies p .. p+7: a 4x4 transpose in each 128-bit half, then runs
    // of four, each placed by its quarter.
    template <int kPad>
    static void StoreTransposed(float* y, int p, int shift, V a, V b, V c, V d)
    {
        const V t0 = _mm256_unpacklo_ps(a, b), t1 = _mm256_unpacklo_ps(c, d);
        const V t2 = _mm256_unpackhi_ps(a, b), t3 = _mm256_unpackhi_ps(c, d);
        // v[l] holds a, b, c, d of butterfly p + l in its low half and of butterfly p + 4 + l in
        // its high half.
        const V v[4] = {
            _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0)), _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2)),
            _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0)), _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2))};
        for (int l = 0; l < 4; ++l)
        {
            // e >> shift is the quarter an element falls in. With m = 1024 (shift 10) and p = 256,
            // l = 0, e0 is 1024, quarter 1, so a pad of 16 puts the run at 1040.
            const int e0 = 4 * (p + l), e1 = 4 * (p + 4 + l);
            StoreHalves(y + e0 + (e0 >> shift) * kPad, y + e1 + (e1 >> shift) * kPad, v[l]);
        }
    }
};

using L = Lanes8;

// Stride 4: butterflies p and p + 1 in the two halves, twiddles from the replicated table; wider
// strides work across the stride.
template <int kPadIn, int kPadOut, bool kToData>
void Radix4Stage(const float* xr, const float* xi, float* yr, float* yi, const ZpIppFftStage& stage)
{
    // The strided loop steps eight floats across the stride, so it needs a stride that is a
    // multiple of eight, such as 16 or 64; a stride of 4 fills only half a vector.
    if (stage.stride != 4 || stage.replicated == nullptr)
    {
        ZpIppFftRadix4Strided<L, kPadIn, kPadOut, kToData>(xr, xi, yr, yi, stage);
        return;
    }
    const int m = stage.length / 4;
    const int quarter = 4 * m + kPadIn;
    const int shift = ZpIppFftLog2(m);
    const float* rep = stage.replicated;
    ZpIppFftButterfly<L> o;
    // Taking two butterflies a step needs an even m. The smallest M admitted here, 32, gives this
    // stage length 8 and m = 2.
    for (int p = 0; p < m; p += 2)
    {
        // Each p owns 24 floats, six twiddle parts repeated four times, so w + 24 is the same part
        // for butterfly p + 1.
        const float* w = rep + 24 * p;
        ZpIppFftRadix4<L>(L::Load(xr + 4 * p), L::Load(xi + 4 * p), L::Load(xr + 4 * p + quarter),
                          L::Load(xi + 4 * p + quarter), L::Load(xr + 4 * p + 2 * quarter),
                          L::Load(xi + 4 * p + 2 * quarter), L::Load(xr + 4 * p + 3 * quarter),
                          L::Load(xi + 4 * p + 3 * quarter), LoadHalves(w, w + 24), LoadHalves(w + 4, w + 28),
                          LoadHalves(w + 8, w + 32), LoadHalves(w + 12, w + 36), LoadHalves(w + 16, w + 40),
                          LoadHalves(w + 20, w + 44), o);
        const __m256 outs[8] = {o.y0r, o.y0i, o.y1r, o.y1i, o.y2r, o.y2i, o.y3r, o.y3i};
        for (int r = 0; r < 4; ++r)
        {
            const int e0 = 16 * p + 4 * r, e1 = e0 + 16;
            const __m256 re = outs[2 * r], im = outs[2 * r + 1];
            if constexpr (kToData)
            {
                // Elements e0 .. e0+3 and e1 .. e1+3.
                ZpIppFftStorePairs<ZpIppFftLanes4>(yr, e0, _mm256_castps256_ps128(re), _mm256_castps256_ps128(im));
                ZpIppFftStorePairs<ZpIppFftLanes4>(yr, e1, _mm256_extractf128_ps(re, 1), _mm256_extractf128_ps(im, 1));
            }
            else
            {
                // The quarter is taken from 4p without r: padding starts at M = 4096, where m is
                // at least 256, so r cannot carry a run into the next quarter. For m = 256 and p =
                // 64, 256 >> 8 gives quarter 1.
                const int padLo = ((4 * p) >> shift) * kPadOut, padHi = ((4 * (p + 1)) >> shift) * kPadOut;
                StoreHalves(yr + e0 + padLo, yr + e1 + padHi, re);
                StoreHalves(yi + e0 + padLo, yi + e1 + padHi, im);
            }
        }
    }
}

// The stage templates for the shared stage driver and the transforms.
struct Kernels : ZpIppFftLaneKernels<L>
{
    // With kToData, yr is the interleaved real output and yi is null, so yi must not be touched on
    // that path.
    template <int kPadIn, int kPadOut, bool kToData>
    static void Radix4(const float* xr, const float* xi, float* yr, float* yi, const ZpIppFftStage& stage)
    {
        Radix4Stage<kPadIn, kPadOut, kToData>(xr, xi, yr, yi, stage);
    }
};

template <int kPad>
void Forward(const IppsFFTSpec_R_32f& spec, float* data, float* work)
{
    ZpIppFftForwardLanes<L, Kernels, kPad>(spec, data, work);
}

template <int kPad>
void Inverse(const IppsFFTSpec_R_32f& spec, float* data, float* work)
{
    ZpIppFftInverseLanes<L, Kernels, kPad>(spec, data, work);
}

} // namespace

void ZpIppFftForwardAVX(const IppsFFTSpec_R_32f& spec, float* data, float* work)
{
    // Eight butterflies a step in the first stage need M/4 to be a multiple of eight, hence M of
    // at least 32, which is N = 64.
    if (spec.m < kZpIppFftMinAvxComplex)
        ZpIppFftForwardSSE(spec, data, work);
    else if (spec.m < kZpIppFftPadFromComplexLength)
        Forward<0>(spec, data, work);
    else
        Forward<kZpIppFftQuarterPad>(spec, data, work);
    // Clears the upper register halves so that legacy SSE code run afterwards pays no transition
    // penalty.
    _mm256_zeroupper();
}

void ZpIppFftInverseAVX(const IppsFFTSpec_R_32f& spec, float* data, float* work)
{
    if (spec.m < kZpIppFftMinAvxComplex)
        ZpIppFftInverseSSE(spec, data, work);
    else if (spec.m < kZpIppFftPadFromComplexLength)
        Inverse<0>(spec, data, work);
    else
        Inverse<kZpIppFftQuarterPad>(spec, data, work);
    _mm256_zeroupper();
}
