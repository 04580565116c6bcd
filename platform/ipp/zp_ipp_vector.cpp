/*
 * Element-by-element operations on float, double and complex arrays, with window functions, a
 * product of packed spectra and an aligned allocator. The functions that return a status check
 * their pointers and length before they touch memory, so an error leaves the output as it was,
 * while a warning comes with a fully processed array. Sine and cosine, magnitude and phase are
 * handed to the kernels in gZpIppMathKernels, and the checks ensure the length of at least 1 those
 * require. In-place variants share the loops of the general ones where these read each element
 * before overwriting it.
 */
#include "platform/ipp/zp_ipp_vector.h"

#include "platform/ipp/zp_ipp_math.h"
#include "platform/ipp/zp_ipp_math_internal.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// Pointers are tested before the length, so a null pointer with len 0 gives ippStsNullPtrErr, not
// ippStsSizeErr.
template <typename... Ptrs>
IppStatus Check(int len, Ptrs... ptrs)
{
    if (((ptrs == nullptr) || ...))
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    return ippStsNoErr;
}

// Returns from the enclosing function on an error, so it fits only functions returning IppStatus;
// the length comes first, then the pointers.
#define ZP_IPP_CHECK(...)                                                                                              \
    do                                                                                                                 \
    {                                                                                                                  \
        const IppStatus zpStatus = Check(__VA_ARGS__);                                                                 \
        if (zpStatus != ippStsNoErr)                                                                                   \
            return zpStatus;                                                                                           \
    } while (false)

// Multiplies each sample by window(n, last), both passed as doubles, and rounds to float once,
// after the product.
template <typename Window>
IppStatus ApplyWindow(Ipp32f* data, int len, Window window)
{
    ZP_IPP_CHECK(len, data);
    // With one sample last would be 0 and the window shapes would divide by it; two samples are
    // refused as well.
    if (len < 3)
        return ippStsSizeErr;
    const double last = static_cast<double>(len - 1);
    for (int i = 0; i < len; ++i)
        data[i] = static_cast<float>(static_cast<double>(data[i]) * window(static_cast<double>(i), last));
    return ippStsNoErr;
}

} // namespace

IppStatus ippsSet_32f(Ipp32f value, Ipp32f* pDst, int len)
{
    ZP_IPP_CHECK(len, pDst);
    for (int i = 0; i < len; ++i)
        pDst[i] = value;
    return ippStsNoErr;
}

IppStatus ippsZero_32f(Ipp32f* pDst, int len)
{
    return ippsSet_32f(0.0f, pDst, len);
}

IppStatus ippsZero_64f(Ipp64f* pDst, int len)
{
    ZP_IPP_CHECK(len, pDst);
    for (int i = 0; i < len; ++i)
        pDst[i] = 0.0;
    return ippStsNoErr;
}

IppStatus ippsCopy_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len)
{
    ZP_IPP_CHECK(len, pSrc, pDst);
    // memmove, so the source and destination may overlap.
    std::memmove(pDst, pSrc, static_cast<std::size_t>(len) * sizeof(Ipp32f));
    return ippStsNoErr;
}

IppStatus ippsCopy_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len)
{
    ZP_IPP_CHECK(len, pSrc, pDst);
    std::memmove(pDst, pSrc, static_cast<std::size_t>(len) * sizeof(Ipp64f));
    return ippStsNoErr;
}

IppStatus ippsMove_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len)
{
    ZP_IPP_CHECK(len, pSrc, pDst);
    std::memmove(pDst, pSrc, static_cast<std::size_t>(len) * sizeof(Ipp32f));
    return ippStsNoErr;
}

IppStatus ippsAdd_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len)
{
    ZP_IPP_CHECK(len, pSrc1, pSrc2, pDst);
    for (int i = 0; i < len; ++i)
        pDst[i] = pSrc1[i] + pSrc2[i];
    return ippStsNoErr;
}

IppStatus ippsAdd_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len)
{
    ZP_IPP_CHECK(len, pSrc, pSrcDst);
    for (int i = 0; i < len; ++i)
        pSrcDst[i] += pSrc[i];
    return ippStsNoErr;
}

// The first source is subtracted from the second: 3 in pSrc1 and 10 in pSrc2 give 7. The in-place
// form keeps this order, with pSrc as the subtrahend.
IppStatus ippsSub_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len)
{
    ZP_IPP_CHECK(len, pSrc1, pSrc2, pDst);
    for (int i = 0; i < len; ++i)
        pDst[i] = pSrc2[i] - pSrc1[i];
    return ippStsNoErr;
}

IppStatus ippsSub_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len)
{
    ZP_IPP_CHECK(len, pSrc, pSrcDst);
    for (int i = 0; i < len; ++i)
        pSrcDst[i] -= pSrc[i];
    return ippStsNoErr;
}

IppStatus ippsAddC_32f_I(Ipp32f value, Ipp32f* pSrcDst, int len)
{
    ZP_IPP_CHECK(len, pSrcDst);
    for (int i = 0; i < len; ++i)
        pSrcDst[i] += value;
    return ippStsNoErr;
}

IppStatus ippsMulC_32f(const Ipp32f* pSrc, Ipp32f value, Ipp32f* pDst, int len)
{
    ZP_IPP_CHECK(len, pSrc, pDst);
    for (int i = 0; i < len; ++i)
        pDst[i] = pSrc[i] * value;
    return ippStsNoErr;
}

IppStatus ippsMulC_32f_I(Ipp32f value, Ipp32f* pSrcDst, int len)
{
    return ippsMulC_32f(pSrcDst, value, pSrcDst, len);
}

IppStatus ippsAddProductC_32f(const Ipp32f* pSrc, Ipp32f value, Ipp32f* pSrcDst, int len)
{
    ZP_IPP_CHECK(len, pSrc, pSrcDst);
    for (int i = 0; i < len; ++i)
        pSrcDst[i] += pSrc[i] * value;
    return ippStsNoErr;
}

IppStatus ippsMul_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len)
{
    ZP_IPP_CHECK(len, pSrc1, pSrc2, pDst);
    for (int i = 0; i < len; ++i)
        pDst[i] = pSrc1[i] * pSrc2[i];
    return ippStsNoErr;
}

IppStatus ippsMax_32f(const Ipp32f* pSrc, int len, Ipp32f* pMax)
{
    // The position is dropped, but the callee rejects a null index pointer.
    int index = 0;
    return ippsMaxIndx_32f(pSrc, len, pMax, &index);
}

IppStatus ippsMin_32f(const Ipp32f* pSrc, int len, Ipp32f* pMin)
{
    int index = 0;
    return ippsMinIndx_32f(pSrc, len, pMin, &index);
}

// The strict comparison keeps the first of equal maxima: 1, 3, 3 gives index 1. A NaN at [0] stays
// the result because no comparison with it holds; a later NaN is passed over.
IppStatus ippsMaxIndx_32f(const Ipp32f* pSrc, int len, Ipp32f* pMax, int* pIndx)
{
    ZP_IPP_CHECK(len, pSrc, pMax, pIndx);
    int best = 0;
    for (int i = 1; i < len; ++i)
        if (pSrc[i] > pSrc[best])
            best = i;
    *pMax = pSrc[best];
    *pIndx = best;
    return ippStsNoErr;
}

// Ties and NaN behave as in ippsMaxIndx_32f: the first of equal minima wins.
IppStatus ippsMinIndx_32f(const Ipp32f* pSrc, int len, Ipp32f* pMin, int* pIndx)
{
    ZP_IPP_CHECK(len, pSrc, pMin, pIndx);
    int best = 0;
    for (int i = 1; i < len; ++i)
        if (pSrc[i] < pSrc[best])
            best = i;
    *pMin = pSrc[best];
    *pIndx = best;
    return ippStsNoErr;
}

IppStatus ippsMaxEvery_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len)
{
    ZP_IPP_CHECK(len, pSrc, pSrcDst);
    for (int i = 0; i < len; ++i)
        if (pSrc[i] > pSrcDst[i])
            pSrcDst[i] = pSrc[i];
    return ippStsNoErr;
}

// The whole array is processed even after a warning. A negative value outranks a zero whatever
// their order: both {0, -1} and {-1, 0} return ippStsLnNegArg. Negative zero is not below 0, so it
// takes the zero branch and becomes minus infinity.
IppStatus ippsLn_32f_I(Ipp32f* pSrcDst, int len)
{
    ZP_IPP_CHECK(len, pSrcDst);
    IppStatus status = ippStsNoErr;
    for (int i = 0; i < len; ++i)
    {
        const float x = pSrcDst[i];
        if (x < 0.0f)
        {
            pSrcDst[i] = std::numeric_limits<float>::quiet_NaN();
            status = ippStsLnNegArg;
        }
        else if (x == 0.0f)
        {
            pSrcDst[i] = -std::numeric_limits<float>::infinity();
            if (status == ippStsNoErr)
                status = ippStsLnZeroArg;
        }
        else
            pSrcDst[i] = static_cast<float>(ZpIppLog(static_cast<double>(x)));
    }
    return status;
}

IppStatus ippsExp_32f_I(Ipp32f* pSrcDst, int len)
{
    ZP_IPP_CHECK(len, pSrcDst);
    IppStatus status = ippStsNoErr;
    for (int i = 0; i < len; ++i)
    {
        const float y = static_cast<float>(ZpIppExp(static_cast<double>(pSrcDst[i])));
        // Warns only when a finite input overflows the float: 100 gives about 2.7e43, above the
        // float maximum of about 3.4e38, and infinity is stored. An infinite input gives infinity
        // without a warning.
        if (std::isinf(y) && !std::isinf(pSrcDst[i]))
            status = ippStsOverflow;
        pSrcDst[i] = y;
    }
    return status;
}

// A NaN is not below any level and stays in place.
IppStatus ippsThreshold_LT_32f_I(Ipp32f* pSrcDst, int len, Ipp32f level)
{
    ZP_IPP_CHECK(len, pSrcDst);
    for (int i = 0; i < len; ++i)
        if (pSrcDst[i] < level)
            pSrcDst[i] = level;
    return ippStsNoErr;
}

IppStatus ippsDotProd_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, int len, Ipp32f* pDp)
{
    ZP_IPP_CHECK(len, pSrc1, pSrc2, pDp);
    // The product of two 24-bit significands fits a double exactly, so rounding arises only in the
    // additions and in the final conversion to float.
    double sum = 0.0;
    for (int i = 0; i < len; ++i)
        sum += static_cast<double>(pSrc1[i]) * static_cast<double>(pSrc2[i]);
    *pDp = static_cast<float>(sum);
    return ippStsNoErr;
}

IppStatus ippsSinCos_64f_A53(const Ipp64f* pSrc, Ipp64f* pDstSin, Ipp64f* pDstCos, int len)
{
    ZP_IPP_CHECK(len, pSrc, pDstSin, pDstCos);
    gZpIppMathKernels.sinCos(pSrc, pDstSin, pDstCos, len);
    return ippStsNoErr;
}

IppStatus ippsMagnitude_32fc(const Ipp32fc* pSrc, Ipp32f* pDst, int len)
{
    ZP_IPP_CHECK(len, pSrc, pDst);
    // The kernels square in double, so parts such as 1e30, whose squares overflow a float, still
    // give a finite magnitude.
    gZpIppMathKernels.magnitude(pSrc, pDst, len);
    return ippStsNoErr;
}

IppStatus ippsPhase_32fc(const Ipp32fc* pSrc, Ipp32f* pDst, int len)
{
    ZP_IPP_CHECK(len, pSrc, pDst);
    gZpIppMathKernels.phase(pSrc, pDst, len);
    return ippStsNoErr;
}

// Multiplies two packed spectra of real signals bin by bin. Length 6 holds two real terms and the
// pairs (2,3) and (4,5); length 5 holds one real term and the pairs (1,2) and (3,4).
IppStatus ippsMulPerm_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len)
{
    ZP_IPP_CHECK(len, pSrc1, pSrc2, pDst);
    // Even length: [0] and [1] are the real DC and Nyquist terms. Odd length has no Nyquist term
    // and the pairs start at [1].
    int i = 1;
    pDst[0] = pSrc1[0] * pSrc2[0];
    if (len % 2 == 0)
    {
        pDst[1] = pSrc1[1] * pSrc2[1];
        i = 2;
    }
    for (; i + 1 < len; i += 2)
    {
        // All four parts are read before either result is written; the in-place form, where pDst
        // is also pSrc2, would otherwise use an overwritten br for the imaginary part.
        const float ar = pSrc1[i], ai = pSrc1[i + 1];
        const float br = pSrc2[i], bi = pSrc2[i + 1];
        // (1 + 2i)(3 + 4i): 3 - 8 = -5 here and 4 + 6 = 10 in the next line.
        pDst[i] = ar * br - ai * bi;
        pDst[i + 1] = ar * bi + ai * br;
    }
    return ippStsNoErr;
}

IppStatus ippsMulPerm_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len)
{
    return ippsMulPerm_32f(pSrc, pSrcDst, pSrcDst, len);
}

IppStatus ippsWinHann_32f_I(Ipp32f* pSrcDst, int len)
{
    // Symmetric, with zero at both ends: length 5 has last = 4 and the weights 0, 0.5, 1, 0.5, 0.
    return ApplyWindow(pSrcDst, len, [](double n, double last) { return 0.5 - 0.5 * ZpIppCos(kTwoPi * n / last); });
}

IppStatus ippsWinBlackmanStd_32f_I(Ipp32f* pSrcDst, int len)
{
    return ApplyWindow(pSrcDst, len, [](double n, double last) {
        // Up to rounding, the ends get 0.42 - 0.5 + 0.08 = 0 and the middle of an odd length 0.42
        // + 0.5 + 0.08 = 1.
        return 0.42 - 0.5 * ZpIppCos(kTwoPi * n / last) + 0.08 * ZpIppCos(2.0 * kTwoPi * n / last);
    });
}

IppStatus ippsWinBartlett_32f_I(Ipp32f* pSrcDst, int len)
{
    // A triangle with zero ends. An even length has no sample at the peak: length 4 gives 0, 2/3,
    // 2/3, 0.
    return ApplyWindow(pSrcDst, len, [](double n, double last) {
        const double x = 2.0 * n / last;
        return n <= last / 2.0 ? x : 2.0 - x;
    });
}

// Returns an uninitialised block aligned to 16 bytes, or null for a length of zero or less or when
// malloc fails. It must be released with ippsFree, since the pointer is not the one malloc
// returned.
Ipp8u* ippsMalloc_8u(int len)
{
    if (len <= 0)
        return nullptr;
    // Over-allocate and keep the offset in the byte before the aligned block.
    auto* raw = static_cast<Ipp8u*>(std::malloc(static_cast<std::size_t>(len) + 16));
    if (raw == nullptr)
        return nullptr;
    // Between 1 and 16, never 0: an address already aligned moves by 16, one ending in 8 by 8. So
    // a byte for the offset always exists before the block, and the 16 extra bytes cover the move.
    const std::size_t offset = 16 - (reinterpret_cast<std::uintptr_t>(raw) & 15);
    Ipp8u* aligned = raw + offset;
    aligned[-1] = static_cast<Ipp8u>(offset);
    return aligned;
}

Ipp32f* ippsMalloc_32f(int len)
{
    // Keeps len * 4 within int; the largest length accepted is 536870911.
    if (len <= 0 || len > std::numeric_limits<int>::max() / 4)
        return nullptr;
    return reinterpret_cast<Ipp32f*>(ippsMalloc_8u(len * 4));
}

void ippsFree(void* ptr)
{
    if (ptr == nullptr)
        return;
    auto* aligned = static_cast<Ipp8u*>(ptr);
    // Steps back by the stored offset to malloc's address. The pointer must be exactly the one
    // ippsMalloc_8u or ippsMalloc_32f returned, with the byte before it untouched.
    std::free(aligned - aligned[-1]);
}
