#pragma once
// Basic types, status codes and constants of the signal-processing layer. The layer keeps the
// names and calling conventions of the vendor library the system was written against; it has no
// dependency on the rest of the class library.

#include <cstdint>

using Ipp8u = std::uint8_t;
using Ipp16s = std::int16_t;
using Ipp32s = std::int32_t;
using Ipp32u = std::uint32_t;
using Ipp32f = float;
using Ipp64f = double;

// Interleaved complex value, real part first.
struct Ipp32fc
{
    Ipp32f re;
    Ipp32f im;
};

// 0 is success, negative values are errors (nothing was written), positive values are warnings.
using IppStatus = int;

enum : IppStatus
{
    ippStsNoErr = 0,
    ippStsSizeErr = -6,
    ippStsNullPtrErr = -8,
    ippStsMemAllocErr = -9,
    ippStsDivByZeroErr = -10,
    ippStsFftOrderErr = -15,
    ippStsFftFlagErr = -16,
    ippStsContextMatchErr = -17,
    ippStsLnZeroArg = 7,
    ippStsLnNegArg = 8,
    ippStsOverflow = 12,
};

// Normalisation of a real FFT, fixed when its state is created; exactly one applies.
enum : int
{
    IPP_FFT_DIV_FWD_BY_N = 1,
    IPP_FFT_DIV_INV_BY_N = 2,
    IPP_FFT_DIV_BY_SQRTN = 4,
    IPP_FFT_NODIV_BY_ANY = 8,
};

// Speed/accuracy hint; accepted and ignored (every transform runs the same code).
enum IppHintAlgorithm
{
    ippAlgHintNone = 0,
    ippAlgHintFast = 1,
    ippAlgHintAccurate = 2,
};
