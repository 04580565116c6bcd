#pragma once
// Vector operations of the signal-processing layer. Every length is a signed count; a count of 0
// or less returns ippStsSizeErr and a null pointer ippStsNullPtrErr, and in both cases nothing is
// written. In-place forms take the source first and the source-destination last.

#include "platform/ipp/zp_ipp_types.h"

IppStatus ippsSet_32f(Ipp32f value, Ipp32f* pDst, int len);
IppStatus ippsZero_32f(Ipp32f* pDst, int len);
IppStatus ippsZero_64f(Ipp64f* pDst, int len);
// The ranges must not overlap (use Move for that).
IppStatus ippsCopy_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len);
IppStatus ippsCopy_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len);
// Overlapping ranges allowed.
IppStatus ippsMove_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len);

// dst = src1 + src2
IppStatus ippsAdd_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len);
// srcDst += src
IppStatus ippsAdd_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len);
// dst = src2 - src1 (the second minus the first)
IppStatus ippsSub_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len);
// srcDst = srcDst - src
IppStatus ippsSub_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len);
// srcDst += value
IppStatus ippsAddC_32f_I(Ipp32f value, Ipp32f* pSrcDst, int len);
// dst = src * value
IppStatus ippsMulC_32f(const Ipp32f* pSrc, Ipp32f value, Ipp32f* pDst, int len);
// srcDst = srcDst * value
IppStatus ippsMulC_32f_I(Ipp32f value, Ipp32f* pSrcDst, int len);
// srcDst += src * value
IppStatus ippsAddProductC_32f(const Ipp32f* pSrc, Ipp32f value, Ipp32f* pSrcDst, int len);
// dst = src1 * src2
IppStatus ippsMul_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len);

IppStatus ippsMax_32f(const Ipp32f* pSrc, int len, Ipp32f* pMax);
IppStatus ippsMin_32f(const Ipp32f* pSrc, int len, Ipp32f* pMin);
// Extreme value and the index of its first occurrence.
IppStatus ippsMaxIndx_32f(const Ipp32f* pSrc, int len, Ipp32f* pMax, int* pIndx);
IppStatus ippsMinIndx_32f(const Ipp32f* pSrc, int len, Ipp32f* pMin, int* pIndx);
// srcDst[i] = max(srcDst[i], src[i])
IppStatus ippsMaxEvery_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len);

// Natural logarithm in place; a zero gives -Inf (warning ippStsLnZeroArg), a negative value NaN
// (warning ippStsLnNegArg); all elements are processed.
IppStatus ippsLn_32f_I(Ipp32f* pSrcDst, int len);
// e^x in place; an overflow gives +Inf and the warning ippStsOverflow.
IppStatus ippsExp_32f_I(Ipp32f* pSrcDst, int len);
// Values below level become level; any level, negative ones included.
IppStatus ippsThreshold_LT_32f_I(Ipp32f* pSrcDst, int len, Ipp32f level);
// Sum of src1[i] * src2[i], accumulated in double and rounded once.
IppStatus ippsDotProd_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, int len, Ipp32f* pDp);
// Sine into the first output, cosine into the second, double precision.
IppStatus ippsSinCos_64f_A53(const Ipp64f* pSrc, Ipp64f* pDstSin, Ipp64f* pDstCos, int len);

// Complex pairs (re, im): magnitude sqrt(re^2 + im^2) and angle atan2(im, re) in (-pi, pi].
IppStatus ippsMagnitude_32fc(const Ipp32fc* pSrc, Ipp32f* pDst, int len);
IppStatus ippsPhase_32fc(const Ipp32fc* pSrc, Ipp32f* pDst, int len);

// Product of two spectra in the Perm layout (len = N, even): [0] and [1] as reals, then each
// (re, im) pair as a complex product. dst may equal either source.
IppStatus ippsMulPerm_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len);
IppStatus ippsMulPerm_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len);

// Symmetric windows multiplied into srcDst, n = 0 .. N-1 (N >= 3, else ippStsSizeErr):
// Hann 0.5 - 0.5 cos(2 pi n/(N-1)); standard Blackman 0.42 - 0.5 cos(2 pi n/(N-1)) +
// 0.08 cos(4 pi n/(N-1)); Bartlett 2n/(N-1) up to the middle, 2 - 2n/(N-1) after it. Each window
// value is computed in double and the product rounded once.
IppStatus ippsWinHann_32f_I(Ipp32f* pSrcDst, int len);
IppStatus ippsWinBlackmanStd_32f_I(Ipp32f* pSrcDst, int len);
IppStatus ippsWinBartlett_32f_I(Ipp32f* pSrcDst, int len);

// 16-byte aligned allocation for the layer's users; ippsFree accepts null.
Ipp8u* ippsMalloc_8u(int len);
Ipp32f* ippsMalloc_32f(int len);
void ippsFree(void* ptr);
