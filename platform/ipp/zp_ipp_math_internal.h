#pragma once
// Constants of the layer's elementary functions, shared by the scalar functions and the vector
// kernels (which repeat the scalar operations lane by lane, so that both give the same bits), and
// the table of the vector kernels chosen for the processor.

#include "platform/ipp/zp_ipp_types.h"

// 1.5 2^52: adding and subtracting it rounds a double of magnitude below 2^51 to an integer (whose
// two's complement then sits in the low bits of the sum).
inline constexpr double kZpIppRoundToInteger = 0x1.8p52;

// ---- Reduction by pi/2

inline constexpr double kZpIppInvPio2 = 0x1.45f306dc9c883p-1;
// pi/2 in 33-bit pieces, each with the rest below it.
inline constexpr double kZpIppPio2_1 = 0x1.921fb54400000p+0, kZpIppPio2_1t = 0x1.0b4611a626331p-34;
inline constexpr double kZpIppPio2_2 = 0x1.0b4611a600000p-34, kZpIppPio2_2t = 0x1.3198a2e037073p-69;
inline constexpr double kZpIppPio2_3 = 0x1.3198a2e000000p-69, kZpIppPio2_3t = 0x1.b839a252049c1p-104;
inline constexpr double kZpIppPio2Hi = 0x1.921fb54442d18p+0, kZpIppPio2Lo = 0x1.1a62633145c07p-54;
inline constexpr double kZpIppPiHi = 0x1.921fb54442d18p+1, kZpIppPiLo = 0x1.1a62633145c07p-53;
// pi/4 rounded: at most this, no reduction.
inline constexpr double kZpIppPio4 = 0x1.921fb54442d18p-1;
// 2^20 pi/2: below it the reduction by pieces of pi/2 (Cody and Waite), from it the exact one.
inline constexpr double kZpIppMediumReductionLimit = 0x1.921fb54442d18p+20;

// ---- Sine and cosine kernels on |y| <= about pi/4: Taylor series to y^17 and y^16.

// sin: y + y^3 (-1/6 + y^2 R), R = 1/120 - y^2/5040 + ...
inline constexpr double kZpIppSinC1 = -1.0 / 6;
inline constexpr double kZpIppSinR[7] = {1.0 / 120,        -1.0 / 5040,          1.0 / 362880,         -1.0 / 39916800,
                                         1.0 / 6227020800, -1.0 / 1307674368000, 1.0 / 355687428096000};
// cos: 1 - y^2/2 + y^2 R, R = y^2/24 - y^4/720 + ...
inline constexpr double kZpIppCosR[7] = {1.0 / 24,        -1.0 / 720,         1.0 / 40320,         -1.0 / 3628800,
                                         1.0 / 479001600, -1.0 / 87178291200, 1.0 / 20922789888000};

// ---- Arc tangent: atan(t), 0 <= t <= about 2: with c = i/8 the nearest eighth,
// atan(t) = atan(c) + atan(u), u = (t - c) / (1 + t c), |u| < 1/16.

// atan(i/8), i = 0 .. 16, as hi + lo.
inline constexpr double kZpIppAtanTable[17][2] = {
    {0.0, 0.0},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
    {0x1.b034f38649c88p-1, -0x1.be88d6936f833p-55},
    {0x1.cac7c57846f9ep-1, 0x1.0dae13ad18a6bp-55},
    {0x1.e24dd44c855d1p-1, 0x1.f7ac612ab33d8p-55},
    {0x1.f730bd281f69bp-1, 0x1.007887af0cbbdp-56},
    {0x1.04e67277a01d7p+0, 0x1.7115496c13eb6p-57},
    {0x1.0d38f2c5ba09fp+0, -0x1.bd0dc231bfd70p-54},
    {0x1.14b1dd5f90ce1p+0, -0x1.212d570a63fa2p-56},
    {0x1.1b6e192ebbe44p+0, 0x1.b1b466a88828ep-54},
};
// atan(u) - u = u^3 (-1/3 + u^2 (1/5 + ... + u^2 (-1/15 + u^2 / 17))): the coefficients to -1/15
// (the last term divides by 17).
inline constexpr double kZpIppAtanP[7] = {-1.0 / 3, 1.0 / 5, -1.0 / 7, 1.0 / 9, -1.0 / 11, 1.0 / 13, -1.0 / 15};
// Dekker's split: 2^27 + 1.
inline constexpr double kZpIppSplitter = 134217729.0;
// Without rescaling, the larger of |y| and |x| lies in [2^-900, 2^900].
inline constexpr double kZpIppAtan2ScaleAbove = 0x1p900, kZpIppAtan2ScaleBelow = 0x1p-900;

// ---- Vector kernels

struct ZpIppMathKernels
{
    // sine[i], cosine[i] of x[i] (len >= 1): the bits of ZpIppSinCos.
    void (*sinCos)(const double* x, double* sine, double* cosine, int len);
    // dst[i] = atan2(im, re) (len >= 1): within 1.5 ulp in double, rounded to float, so the float of
    // ZpIppAtan2 except next to a float's midpoint (then a float ulp away).
    void (*phase)(const Ipp32fc* src, float* dst, int len);
    // dst[i] = sqrt(re^2 + im^2) in double, rounded to float (len >= 1).
    void (*magnitude)(const Ipp32fc* src, float* dst, int len);
};

extern ZpIppMathKernels gZpIppMathKernels;

void ZpIppSinCosGeneric(const double* x, double* sine, double* cosine, int len);
void ZpIppPhaseGeneric(const Ipp32fc* src, float* dst, int len);
void ZpIppMagnitudeGeneric(const Ipp32fc* src, float* dst, int len);
void ZpIppSinCosSSE2(const double* x, double* sine, double* cosine, int len);
void ZpIppPhaseSSE2(const Ipp32fc* src, float* dst, int len);
void ZpIppMagnitudeSSE2(const Ipp32fc* src, float* dst, int len);
void ZpIppSinCosAVX(const double* x, double* sine, double* cosine, int len);
void ZpIppPhaseAVX(const Ipp32fc* src, float* dst, int len);
void ZpIppMagnitudeAVX(const Ipp32fc* src, float* dst, int len);
void ZpIppSinCosAVX512(const double* x, double* sine, double* cosine, int len);
void ZpIppPhaseAVX512(const Ipp32fc* src, float* dst, int len);
void ZpIppMagnitudeAVX512(const Ipp32fc* src, float* dst, int len);
