// Processor identification and MXCSR access (x86 only; both builds target x86).
#include "platform/ipp/zp_ipp_core.h"

#include <cpuid.h>
#include <xmmintrin.h>

namespace {

constexpr unsigned int kFlushToZero = 0x8000;
constexpr unsigned int kUnderflowMask = 0x0800;
constexpr unsigned int kDenormalsAreZero = 0x0040;

// XCR0: which register states the system saves (read only where OSXSAVE is set).
unsigned int ReadXcr0()
{
    unsigned int lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    (void)hi;
    return lo;
}

} // namespace

void ZpIppReadCpuidLeaf1(unsigned int* ecx, unsigned int* edx)
{
    unsigned int a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0)
        c = d = 0;
    if (ecx != nullptr)
        *ecx = c;
    if (edx != nullptr)
        *edx = d;
}

bool ZpIppCpuHasAVX()
{
    unsigned int ecx = 0, edx = 0;
    ZpIppReadCpuidLeaf1(&ecx, &edx);
    constexpr unsigned int kOsxsave = 1u << 27, kAvx = 1u << 28;
    if ((ecx & (kOsxsave | kAvx)) != (kOsxsave | kAvx))
        return false;
    // The system saves the SSE and AVX register state (bits 1 and 2).
    return (ReadXcr0() & 6u) == 6u;
}

bool ZpIppCpuHasAVX512()
{
    if (!ZpIppCpuHasAVX())
        return false;
    // Leaf 7: AVX512F (EBX bit 16) and AVX512DQ (bit 17).
    unsigned int a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0)
        return false;
    constexpr unsigned int kFoundation = 1u << 16, kDoubleQuad = 1u << 17;
    if ((b & (kFoundation | kDoubleQuad)) != (kFoundation | kDoubleQuad))
        return false;
    // The system also saves the mask registers and both halves of the ZMM state (bits 5-7).
    return (ReadXcr0() & 0xE6u) == 0xE6u;
}

unsigned int ZpIppGetMxcsr()
{
    return _mm_getcsr();
}

void ZpIppSetMxcsr(unsigned int value)
{
    _mm_setcsr(value);
}

IppStatus ippSetFlushToZero(int value, unsigned int* pUMask)
{
    unsigned int csr = _mm_getcsr();
    if (pUMask != nullptr)
        *pUMask = (csr & kUnderflowMask) != 0 ? 1u : 0u;
    if (value != 0)
        csr |= kFlushToZero | kUnderflowMask;
    else
        csr &= ~kFlushToZero;
    _mm_setcsr(csr);
    return ippStsNoErr;
}

IppStatus ippSetDenormAreZeros(int value)
{
    unsigned int csr = _mm_getcsr();
    if (value != 0)
        csr |= kDenormalsAreZero;
    else
        csr &= ~kDenormalsAreZero;
    _mm_setcsr(csr);
    return ippStsNoErr;
}
