#pragma once
// Two-dimensional copy of 4-byte pixels.

#include "platform/ipp/zp_ipp_types.h"

struct IppiSize
{
    int width;
    int height;
};

// Copies roiSize.height rows of roiSize.width four-byte pixels; steps are row distances in bytes
// (may be negative for bottom-up images). The regions must not overlap.
IppStatus ippiCopy_8u_C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize);
