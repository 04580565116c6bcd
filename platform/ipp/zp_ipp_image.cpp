/*
 * Copies a rectangle of four-byte pixels row by row, after checking the pointers and the size.
 */
#include "platform/ipp/zp_ipp_image.h"

#include <cstring>

IppStatus ippiCopy_8u_C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize)
{
    if (pSrc == nullptr || pDst == nullptr)
        return ippStsNullPtrErr;
    if (roiSize.width <= 0 || roiSize.height <= 0)
        return ippStsSizeErr;
    const std::size_t rowBytes = static_cast<std::size_t>(roiSize.width) * 4;
    // Row offsets are widened before the multiplication, so they cannot overflow int.
    for (int y = 0; y < roiSize.height; ++y)
        std::memcpy(pDst + static_cast<std::ptrdiff_t>(y) * dstStep, pSrc + static_cast<std::ptrdiff_t>(y) * srcStep,
                    rowBytes);
    return ippStsNoErr;
}
