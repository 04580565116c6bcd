#pragma once
// Layout of the real-FFT state and the kernel table shared by the portable and SIMD transforms.
//
// The real transform of N points runs a complex transform of M = N/2 points on z[n] = x[2n] +
// i x[2n+1] (split into real and imaginary arrays in the work buffer), then separates the even and
// odd halves with the twiddles W_N^k. The complex transform is a Stockham (self-sorting,
// ping-pong) decimation in frequency: radix-4 stages of length n = M, M/4, ... and one radix-2
// stage last when log2 M is odd. Stage of length n, stride s = M/n, m = n/4:
//   a, b, c, d = x[q + s*(p + {0, m, 2m, 3m})], w = W_n^p
//   y[q + s*(4p + 0)] = (a + c) + (b + d)
//   y[q + s*(4p + 1)] = ((a - c) - i(b - d)) w
//   y[q + s*(4p + 2)] = ((a + c) - (b + d)) w^2
//   y[q + s*(4p + 3)] = ((a - c) + i(b - d)) w^3
// The inverse complex transform is the forward one with real and imaginary arrays swapped.

#include "platform/ipp/zp_ipp_fft.h"

#include <cstddef>

struct ZpIppFftStage
{
    int length;            // n
    int stride;            // s
    const float* twiddles; // radix 4: w1 re, w1 im, w2 re, w2 im, w3 re, w3 im, m values each
    // Stride-4 radix-4 stage: the six values of each p repeated four times (24 floats per p), so the
    // SIMD path loads them instead of broadcasting. Null otherwise.
    const float* replicated;
};

inline constexpr std::uint32_t kZpIppFftMagic = 0x5a504646u;
inline constexpr int kZpIppFftMaxStages = 16;
inline constexpr std::size_t kZpIppFftAlign = 64;
// The SIMD path pads each quarter of its four work arrays by this many floats.
inline constexpr int kZpIppFftQuarterPad = 16;
// The work arrays between stages are padded: each quarter of an array starts kPad floats
// after the previous one ends. A radix-4 stage reads four streams a quarter apart; unpadded, those
// distances are powers of two of 4 KB or more and every stream falls into the same cache set.
// Element e lives at e + (e / (M/4)) * kPad. The last stage of the forward transform writes
// plain arrays for the separation step.
// Padding pays from M = 4096 on (quarters of 4 KB); smaller transforms run unpadded.
inline constexpr int kZpIppFftPadFromComplexLength = 4096;

struct IppsFFTSpec_R_32f
{
    std::uint32_t magic;
    int order;
    int n; // real length N
    int m; // complex length N/2
    int flag;
    float forwardScale;
    float inverseScale;
    int stageCount;
    ZpIppFftStage stages[kZpIppFftMaxStages];
    const float* splitRe; // W_N^k, k = 0 .. M/2 (real parts), then the imaginary parts
    const float* splitIm;
    void* block; // the allocation holding this state and its tables
};

struct ZpIppFftKernels
{
    // Both run on N >= 4 (M >= 2); work holds 4 * (M + 4 * kZpIppFftQuarterPad) floats, aligned to
    // kZpIppFftAlign.
    void (*forward)(const IppsFFTSpec_R_32f& spec, float* data, float* work);
    void (*inverse)(const IppsFFTSpec_R_32f& spec, float* data, float* work);
};

extern ZpIppFftKernels gZpIppFftKernels;

void ZpIppFftForwardGeneric(const IppsFFTSpec_R_32f& spec, float* data, float* work);
void ZpIppFftInverseGeneric(const IppsFFTSpec_R_32f& spec, float* data, float* work);
void ZpIppFftForwardSSE(const IppsFFTSpec_R_32f& spec, float* data, float* work);
void ZpIppFftInverseSSE(const IppsFFTSpec_R_32f& spec, float* data, float* work);
void ZpIppFftForwardAVX(const IppsFFTSpec_R_32f& spec, float* data, float* work);
void ZpIppFftInverseAVX(const IppsFFTSpec_R_32f& spec, float* data, float* work);
// The SIMD transforms need M >= 16; below that they fall back to the portable ones.
inline constexpr int kZpIppFftMinSimdComplex = 16;
// The AVX transforms need M >= 32; below that they fall back to the SSE ones.
inline constexpr int kZpIppFftMinAvxComplex = 32;

// One bin pair of the forward transform's separation step: X[k] and X[M - k] of the packed output
// from Z[k] and Z[M - k] of the complex transform, 1 <= k <= M/2. The SIMD paths do the same
// operations lane by lane and use these for the bins left over. Static: each file keeps the copy
// built for its own instruction set.
static inline void ZpIppFftSeparateBins(const IppsFFTSpec_R_32f& spec, const float* zr, const float* zi, float* data,
                                        int k)
{
    const int j = spec.m - k;
    // Even half Fe = (Z[k] + conj Z[j]) / 2, odd half Fo = (Z[k] - conj Z[j]) / 2i.
    const float fer = 0.5f * (zr[k] + zr[j]);
    const float fei = 0.5f * (zi[k] - zi[j]);
    const float forr = 0.5f * (zi[k] + zi[j]);
    const float foi = 0.5f * (zr[j] - zr[k]);
    const float wr = spec.splitRe[k], wi = spec.splitIm[k];
    const float tr = wr * forr - wi * foi;
    const float ti = wr * foi + wi * forr;
    // X[k] = Fe + W^k Fo, X[j] = conj(Fe - W^k Fo).
    data[2 * k] = fer + tr;
    data[2 * k + 1] = fei + ti;
    if (j != k)
    {
        data[2 * j] = fer - tr;
        data[2 * j + 1] = ti - fei;
    }
}

// The inverse's first step for one bin pair: Z[k] and Z[M - k] from the packed X[k] and X[M - k]:
// Z[k] = (X[k] + conj X[j]) + i (X[k] - conj X[j]) W^-k with j = M - k; Z[j] from the same terms.
static inline void ZpIppFftCombineBins(const IppsFFTSpec_R_32f& spec, const float* data, float* ar, float* ai, int k)
{
    const int j = spec.m - k;
    const float xkr = data[2 * k], xki = data[2 * k + 1];
    const float xjr = data[2 * j], xji = data[2 * j + 1];
    const float er = xkr + xjr, ei = xki - xji;
    const float dr = xkr - xjr, di = xki + xji;
    const float wr = spec.splitRe[k], wi = spec.splitIm[k];
    const float orr = dr * wr + di * wi;
    const float oi = di * wr - dr * wi;
    ar[k] = er - oi;
    ai[k] = ei + orr;
    if (j != k)
    {
        ar[j] = er + oi;
        ai[j] = orr - ei;
    }
}

// Runs the complex stages after the first; (xr, xi) holds the first stage's output and gets the
// result's arrays, the pair (yr, yi) is the other buffer. The result is padded by kPad unless
// plainResult; with data, the last stage writes the interleaved real output there instead.
// Kernels (one per instruction set, kept in its file) gives the stage templates
// Radix4<kPadIn, kPadOut, kToData>(xr, xi, yr, yi, stage) and Radix2<...>(xr, xi, yr, yi, stride).
template <int kPad, typename Kernels>
void ZpIppFftRunLaterStages(const IppsFFTSpec_R_32f& spec, float*& xr, float*& xi, float* yr, float* yi,
                            bool plainResult, float* data = nullptr)
{
    for (int i = 1; i < spec.stageCount; ++i)
    {
        const ZpIppFftStage& stage = spec.stages[i];
        const bool last = i + 1 == spec.stageCount;
        const bool plain = plainResult && last;
        if (last && data != nullptr)
        {
            if (stage.length == 2)
                Kernels::template Radix2<kPad, 0, true>(xr, xi, data, nullptr, stage.stride);
            else
                Kernels::template Radix4<kPad, 0, true>(xr, xi, data, nullptr, stage);
        }
        else if (stage.length == 2)
        {
            if (plain)
                Kernels::template Radix2<kPad, 0, false>(xr, xi, yr, yi, stage.stride);
            else
                Kernels::template Radix2<kPad, kPad, false>(xr, xi, yr, yi, stage.stride);
        }
        else if (plain)
            Kernels::template Radix4<kPad, 0, false>(xr, xi, yr, yi, stage);
        else
            Kernels::template Radix4<kPad, kPad, false>(xr, xi, yr, yi, stage);
        float* t = xr;
        xr = yr;
        yr = t;
        t = xi;
        xi = yi;
        yi = t;
    }
}
