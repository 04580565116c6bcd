#pragma once
// Real FFT of power-of-two length N = 2^order, in place, with the spectrum in the Perm layout:
// [0] = R0, [1] = R(N/2), then [2k] = Rk, [2k+1] = Ik for k = 1 .. N/2-1, where
// X[k] = sum x[n] e^(-2 pi i k n / N). The inverse reads that layout and writes N reals; it builds
// x[n] = sum X[k] e^(+2 pi i k n / N) over the Hermitian spectrum. Scaling follows the flag given
// at creation (IPP_FFT_NODIV_BY_ANY: neither direction scales, so forward then inverse gives N x).

#include "platform/ipp/zp_ipp_types.h"

struct IppsFFTSpec_R_32f;

// Orders 0 .. 27. The state is read-only after creation and may be shared by threads, each with
// its own work buffer.
IppStatus ippsFFTInitAlloc_R_32f(IppsFFTSpec_R_32f** ppFFTSpec, int order, int flag, IppHintAlgorithm hint);
IppStatus ippsFFTFree_R_32f(IppsFFTSpec_R_32f* pFFTSpec);
// Size in bytes of the work buffer a transform needs (no alignment required of the caller).
IppStatus ippsFFTGetBufSize_R_32f(const IppsFFTSpec_R_32f* pFFTSpec, int* pBufferSize);
// pBuffer may be null: the transform then allocates its own work space for that call.
IppStatus ippsFFTFwd_RToPerm_32f_I(Ipp32f* pSrcDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer);
IppStatus ippsFFTInv_PermToR_32f_I(Ipp32f* pSrcDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer);
IppStatus ippsFFTFwd_RToPerm_32f(const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer);
IppStatus ippsFFTInv_PermToR_32f(const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer);
