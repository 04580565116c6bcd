/*
 * Plans and runs real FFTs of n = 2^order floats, in place or after a copy, through the kernels in
 * gZpIppFftKernels. ippsFFTInitAlloc_R_32f puts the header and its twiddle tables into one malloc
 * block, which ippsFFTFree_R_32f releases. The stages factor the half length m = n / 2, while the
 * split tables hold angles of the full n. The transform calls end in Run, which finds work space,
 * calls a kernel and scales the result. The magic word, set at creation and cleared on freeing, is
 * checked before a spec is used.
 */
#include "platform/ipp/zp_ipp_fft.h"

#include "platform/ipp/zp_ipp_fft_internal.h"
#include "platform/ipp/zp_ipp_math.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// At order 27 the work space is 2^26 * 16 = 2^30 bytes before padding; order 28 would pass the
// range of the int that ippsFFTGetBufSize_R_32f reports.
constexpr int kMaxOrder = 27;
constexpr double kTwoPi = 6.283185307179586476925286766559;

std::size_t RoundUp(std::size_t value, std::size_t step)
{
    return (value + step - 1) / step * step;
}

float* AlignFloats(void* p)
{
    // Moves up by at most kZpIppFftAlign - 1 bytes, so each allocation adds kZpIppFftAlign bytes
    // of slack. The mask needs a power of two.
    auto address = reinterpret_cast<std::uintptr_t>(p);
    address = (address + kZpIppFftAlign - 1) & ~static_cast<std::uintptr_t>(kZpIppFftAlign - 1);
    return reinterpret_cast<float*>(address);
}

// e^(-2 pi i k / n), computed in double and rounded once. Values on the axes are exact.
void Twiddle(long long k, long long n, float& re, float& im)
{
    // Reduced first, so that the angle stays within one turn.
    k %= n;
    double angle = kTwoPi * static_cast<double>(k) / static_cast<double>(n);
    double s, c;
    ZpIppSinCos(angle, &s, &c);
    s = -s;
    // On a quarter turn the computed sine or cosine may miss zero by a tiny residue. For k = 1, n
    // = 4 rounding gives exactly 0 and -1.
    if (k * 4 % n == 0)
    {
        c = std::round(c);
        s = std::round(s);
    }
    re = static_cast<float>(c);
    im = static_cast<float>(s);
}

std::size_t StageTableFloats(int length)
{
    // Three complex twiddles, six floats, per quarter step: length 4 needs 6, rounded up to 16.
    return RoundUp(static_cast<std::size_t>(length / 4) * 6, 16);
}

// Work-space floats a transform needs beyond the alignment slack.
std::size_t WorkFloats(const IppsFFTSpec_R_32f& spec)
{
    // 4 * m is 2 * n, so this is twice the size of the data plus padding.
    return (static_cast<std::size_t>(spec.m) + 4 * kZpIppFftQuarterPad) * 4;
}

bool IsValid(const IppsFFTSpec_R_32f* spec)
{
    return spec->magic == kZpIppFftMagic;
}

void Scale(float* data, int n, float factor)
{
    for (int i = 0; i < n; ++i)
        data[i] *= factor;
}

IppStatus Run(Ipp32f* data, const IppsFFTSpec_R_32f* spec, Ipp8u* buffer, bool forward)
{
    if (data == nullptr || spec == nullptr)
        return ippStsNullPtrErr;
    if (!IsValid(spec))
        return ippStsContextMatchErr;
    const int n = spec->n;
    // The smallest sizes need no kernel: n = 1 is its own transform, and for n = 2 one sum and
    // difference serves both directions. Doing it twice gives 2a and 2b, which the scale factors
    // make up for.
    if (n == 2)
    {
        const float a = data[0];
        const float b = data[1];
        data[0] = a + b;
        data[1] = a - b;
    }
    else if (n >= 4)
    {
        void* own = nullptr;
        if (buffer == nullptr)
        {
            own = std::malloc(WorkFloats(*spec) * sizeof(float) + kZpIppFftAlign);
            if (own == nullptr)
                return ippStsMemAllocErr;
            buffer = static_cast<Ipp8u*>(own);
        }
        // A caller's buffer may start at any address, because the reported size includes the slack
        // for this step.
        float* work = AlignFloats(buffer);
        if (forward)
            gZpIppFftKernels.forward(*spec, data, work);
        else
            gZpIppFftKernels.inverse(*spec, data, work);
        // Null, and so without effect, when the caller gave the buffer.
        std::free(own);
    }
    const float factor = forward ? spec->forwardScale : spec->inverseScale;
    if (factor != 1.0f)
        Scale(data, n, factor);
    return ippStsNoErr;
}

} // namespace

IppStatus ippsFFTInitAlloc_R_32f(IppsFFTSpec_R_32f** ppFFTSpec, int order, int flag, IppHintAlgorithm hint)
{
    (void)hint;
    if (ppFFTSpec == nullptr)
        return ippStsNullPtrErr;
    *ppFFTSpec = nullptr;
    // Checked before the shift below, which needs an order in this range.
    if (order < 0 || order > kMaxOrder)
        return ippStsFftOrderErr;
    if (flag != IPP_FFT_DIV_FWD_BY_N && flag != IPP_FFT_DIV_INV_BY_N && flag != IPP_FFT_DIV_BY_SQRTN &&
        flag != IPP_FFT_NODIV_BY_ANY)
        return ippStsFftFlagErr;

    const int n = 1 << order;
    const int m = n / 2;

    // Stage plan and table sizes.
    ZpIppFftStage stages[kZpIppFftMaxStages] = {};
    int stageCount = 0;
    std::size_t tableFloats = 0;
    // Radix-4 stages as long as the length allows, then one of length 2 if a factor of two is
    // left. m = 64 gives lengths 64, 16, 4 and m = 32 gives 32, 8, 2, both with strides 1, 4, 16.
    // For m below 2 there is no stage. The sizes added here must match the steps of cursor below.
    for (int length = m; length >= 2;)
    {
        ZpIppFftStage& stage = stages[stageCount++];
        stage.length = length >= 4 ? length : 2;
        stage.stride = m / stage.length;
        if (length >= 4)
        {
            tableFloats += StageTableFloats(length);
            if (stage.stride == 4)
                tableFloats += static_cast<std::size_t>(length / 4) * 24;
            length /= 4;
        }
        else
            length /= 2;
    }
    // One more than m / 2, since the table includes both ends.
    const std::size_t splitFloats = RoundUp(static_cast<std::size_t>(m / 2 + 1), 16);
    tableFloats += 2 * splitFloats;

    const std::size_t headerBytes = RoundUp(sizeof(IppsFFTSpec_R_32f), kZpIppFftAlign);
    void* block = std::malloc(headerBytes + tableFloats * sizeof(float) + kZpIppFftAlign);
    if (block == nullptr)
        return ippStsMemAllocErr;
    auto* spec = new (AlignFloats(block)) IppsFFTSpec_R_32f();
    // The spec is aligned and headerBytes is a multiple of the alignment, so this moves nothing
    // further and one slack is enough for the block.
    float* table = AlignFloats(reinterpret_cast<Ipp8u*>(spec) + headerBytes);
    std::memset(table, 0, tableFloats * sizeof(float));

    spec->magic = kZpIppFftMagic;
    spec->order = order;
    spec->n = n;
    spec->m = m;
    spec->flag = flag;
    spec->forwardScale = 1.0f;
    spec->inverseScale = 1.0f;
    // Under each dividing flag the two scales multiply to 1 / n. As n is a power of two, 1 / n is
    // exact in float.
    if (flag == IPP_FFT_DIV_FWD_BY_N)
        spec->forwardScale = static_cast<float>(1.0 / n);
    else if (flag == IPP_FFT_DIV_INV_BY_N)
        spec->inverseScale = static_cast<float>(1.0 / n);
    else if (flag == IPP_FFT_DIV_BY_SQRTN)
        spec->forwardScale = spec->inverseScale = static_cast<float>(1.0 / std::sqrt(static_cast<double>(n)));
    // The spec may lie above the start of the block, and free needs the address malloc gave.
    spec->block = block;
    spec->stageCount = stageCount;

    float* cursor = table;
    for (int i = 0; i < stageCount; ++i)
    {
        ZpIppFftStage& stage = stages[i];
        if (stage.length >= 4)
        {
            const int quarter = stage.length / 4;
            // Six runs of quarter floats: real then imaginary parts for r = 1, 2, 3. With length
            // 16, p = 1 and r = 2 go to cursor[9] and cursor[13].
            for (int p = 0; p < quarter; ++p)
                for (int r = 1; r <= 3; ++r)
                    Twiddle(static_cast<long long>(p) * r, stage.length, cursor[(2 * r - 2) * quarter + p],
                            cursor[(2 * r - 1) * quarter + p]);
            stage.twiddles = cursor;
            cursor += StageTableFloats(stage.length);
            if (stage.stride == 4)
            {
                // Repeats each of the six values of step p four times in a row, one per lane: p =
                // 1, t = 2 fills cursor[32] to cursor[35].
                for (int p = 0; p < quarter; ++p)
                    for (int t = 0; t < 6; ++t)
                        for (int lane = 0; lane < 4; ++lane)
                            cursor[24 * p + 4 * t + lane] = stage.twiddles[t * quarter + p];
                stage.replicated = cursor;
                cursor += static_cast<std::size_t>(quarter) * 24;
            }
        }
        spec->stages[i] = stage;
    }
    float* splitRe = cursor;
    float* splitIm = cursor + splitFloats;
    // For n of 4 and more the last entry, k = m / 2, is exactly a quarter turn.
    for (int k = 0; k <= m / 2; ++k)
        Twiddle(k, n, splitRe[k], splitIm[k]);
    spec->splitRe = splitRe;
    spec->splitIm = splitIm;

    *ppFFTSpec = spec;
    return ippStsNoErr;
}

IppStatus ippsFFTFree_R_32f(IppsFFTSpec_R_32f* pFFTSpec)
{
    if (pFFTSpec == nullptr)
        return ippStsNullPtrErr;
    if (!IsValid(pFFTSpec))
        return ippStsContextMatchErr;
    // Read out first, because the spec lies inside the block it names.
    void* block = pFFTSpec->block;
    pFFTSpec->magic = 0;
    pFFTSpec->~IppsFFTSpec_R_32f();
    std::free(block);
    return ippStsNoErr;
}

// Reports 0 for n below 4, where Run uses no work space.
IppStatus ippsFFTGetBufSize_R_32f(const IppsFFTSpec_R_32f* pFFTSpec, int* pBufferSize)
{
    if (pFFTSpec == nullptr || pBufferSize == nullptr)
        return ippStsNullPtrErr;
    if (!IsValid(pFFTSpec))
        return ippStsContextMatchErr;
    *pBufferSize = pFFTSpec->n >= 4 ? static_cast<int>(WorkFloats(*pFFTSpec) * sizeof(float) + kZpIppFftAlign) : 0;
    return ippStsNoErr;
}

IppStatus ippsFFTFwd_RToPerm_32f_I(Ipp32f* pSrcDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer)
{
    return Run(pSrcDst, pFFTSpec, pBuffer, true);
}

IppStatus ippsFFTInv_PermToR_32f_I(Ipp32f* pSrcDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer)
{
    return Run(pSrcDst, pFFTSpec, pBuffer, false);
}

IppStatus ippsFFTFwd_RToPerm_32f(const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer)
{
    if (pSrc == nullptr || pDst == nullptr || pFFTSpec == nullptr)
        return ippStsNullPtrErr;
    // Checked here as well as in Run, because the copy takes its length from the spec.
    if (!IsValid(pFFTSpec))
        return ippStsContextMatchErr;
    if (pSrc != pDst)
        std::memmove(pDst, pSrc, static_cast<std::size_t>(pFFTSpec->n) * sizeof(float));
    return Run(pDst, pFFTSpec, pBuffer, true);
}

IppStatus ippsFFTInv_PermToR_32f(const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer)
{
    if (pSrc == nullptr || pDst == nullptr || pFFTSpec == nullptr)
        return ippStsNullPtrErr;
    if (!IsValid(pFFTSpec))
        return ippStsContextMatchErr;
    // memmove allows the two ranges to overlap in part; equal pointers skip the copy and work in
    // place.
    if (pSrc != pDst)
        std::memmove(pDst, pSrc, static_cast<std::size_t>(pFFTSpec->n) * sizeof(float));
    return Run(pDst, pFFTSpec, pBuffer, false);
}
