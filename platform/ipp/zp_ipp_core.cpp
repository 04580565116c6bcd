#include "platform/ipp/zp_ipp_core.h"

#include "platform/ipp/zp_ipp_fft_internal.h"
#include "platform/ipp/zp_ipp_math_internal.h"

// Portable kernels until the processor has been looked at; constant-initialised, so valid before
// any dynamic initialiser runs.
ZpIppFftKernels gZpIppFftKernels = {ZpIppFftForwardGeneric, ZpIppFftInverseGeneric};
ZpIppMathKernels gZpIppMathKernels = {ZpIppSinCosGeneric, ZpIppPhaseGeneric, ZpIppMagnitudeGeneric};

namespace {

bool sUsingSimd = false;

// Load-time selection, so that the layer is ready even when nobody calls ippStaticInit.
struct KernelSelector
{
    KernelSelector() { ZpIppSelectKernels(true); }
};
KernelSelector sKernelSelector;

} // namespace

bool ZpIppCpuHasSSE()
{
    unsigned int ecx = 0, edx = 0;
    ZpIppReadCpuidLeaf1(&ecx, &edx);
    return (edx & (1u << 25)) != 0;
}

bool ZpIppCpuHasSSE2()
{
    unsigned int ecx = 0, edx = 0;
    ZpIppReadCpuidLeaf1(&ecx, &edx);
    return (edx & (1u << 26)) != 0;
}

void ZpIppSelectKernels(bool useSimd, bool allowAvx, bool allowAvx512)
{
    sUsingSimd = useSimd && ZpIppCpuHasSSE();
    const bool avx = sUsingSimd && allowAvx && ZpIppCpuHasAVX();
    if (avx)
        gZpIppFftKernels = {ZpIppFftForwardAVX, ZpIppFftInverseAVX};
    else if (sUsingSimd)
        gZpIppFftKernels = {ZpIppFftForwardSSE, ZpIppFftInverseSSE};
    else
        gZpIppFftKernels = {ZpIppFftForwardGeneric, ZpIppFftInverseGeneric};
    // The double-precision kernels need SSE2 (AVX implies it).
    if (avx && allowAvx512 && ZpIppCpuHasAVX512())
        gZpIppMathKernels = {ZpIppSinCosAVX512, ZpIppPhaseAVX512, ZpIppMagnitudeAVX512};
    else if (avx)
        gZpIppMathKernels = {ZpIppSinCosAVX, ZpIppPhaseAVX, ZpIppMagnitudeAVX};
    else if (sUsingSimd && ZpIppCpuHasSSE2())
        gZpIppMathKernels = {ZpIppSinCosSSE2, ZpIppPhaseSSE2, ZpIppMagnitudeSSE2};
    else
        gZpIppMathKernels = {ZpIppSinCosGeneric, ZpIppPhaseGeneric, ZpIppMagnitudeGeneric};
}

bool ZpIppUsingSimdKernels()
{
    return sUsingSimd;
}

IppStatus ippStaticInit()
{
    ZpIppSelectKernels(true);
    return ippStsNoErr;
}

IppStatus ippInit()
{
    return ippStaticInit();
}
