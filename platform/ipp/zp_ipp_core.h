#pragma once
// Start-up, processor detection and per-thread floating-point state of the signal-processing layer.

#include "platform/ipp/zp_ipp_types.h"

// Selects the processor-specific kernels (also done once at load); never fails, never throws.
IppStatus ippStaticInit();
IppStatus ippInit();

// Sets (value != 0) or clears the flush-to-zero bit of the calling thread's MXCSR. Flushing needs
// the underflow exception masked, so setting it also masks underflow; a non-null pUMask receives
// the previous underflow mask bit (0 or 1). Denormals-are-zero is left alone.
IppStatus ippSetFlushToZero(int value, unsigned int* pUMask);
// Sets or clears the denormals-are-zero bit of the calling thread's MXCSR.
IppStatus ippSetDenormAreZeros(int value);

// Raw MXCSR of the calling thread, for tests and callers that must restore it.
unsigned int ZpIppGetMxcsr();
void ZpIppSetMxcsr(unsigned int value);

// Processor identification leaf 1 (ECX and EDX); zeros when the instruction is not available.
void ZpIppReadCpuidLeaf1(unsigned int* ecx, unsigned int* edx);
bool ZpIppCpuHasSSE();
bool ZpIppCpuHasSSE2();
// AVX usable: the processor has it and the system saves its registers.
bool ZpIppCpuHasAVX();
// AVX-512 (foundation and doubleword/quadword) usable: the processor has it and the system saves
// its registers.
bool ZpIppCpuHasAVX512();

// Chooses the kernel tables: the SIMD kernels when the processor has them (AVX where available
// and allowed, the double-precision ones in AVX-512 where that is too, else SSE), unless forced to
// the portable ones. Every table gives the same bits; tests force the others to compare the paths;
// the module may call it with its own detection result.
void ZpIppSelectKernels(bool useSimd, bool allowAvx = true, bool allowAvx512 = true);
// true while the SIMD kernels are in use.
bool ZpIppUsingSimdKernels();
