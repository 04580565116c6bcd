#include "platform/ipp/zp_ipp_iir.h"

#include <new>

namespace {

constexpr std::uint32_t kMagic32f = 0x5a504949u;
constexpr std::uint32_t kMagic64f = 0x5a504964u;

struct Section
{
    double b0, b1, b2, a1, a2;
    double x1, x2, y1, y2;
};

struct IIRState
{
    std::uint32_t magic;
    int count;
    Section* sections; // owns
};

template <typename Tap>
IppStatus LoadTaps(Section* sections, int count, const Tap* taps, bool roundToFloat)
{
    for (int i = 0; i < count; ++i)
        if (taps[6 * i + 3] == Tap(0))
            return ippStsDivByZeroErr;
    for (int i = 0; i < count; ++i)
    {
        const Tap* t = taps + 6 * i;
        const double a0 = static_cast<double>(t[3]);
        double c[5] = {t[0] / a0, t[1] / a0, t[2] / a0, t[4] / a0, t[5] / a0};
        if (roundToFloat && t[3] != Tap(1))
            for (double& v : c)
                v = static_cast<double>(static_cast<float>(v));
        Section& s = sections[i];
        s.b0 = c[0];
        s.b1 = c[1];
        s.b2 = c[2];
        s.a1 = c[3];
        s.a2 = c[4];
    }
    return ippStsNoErr;
}

template <typename Tap>
IppStatus Create(IIRState** out, std::uint32_t magic, const Tap* taps, int count, const Tap* history)
{
    if (out == nullptr || taps == nullptr)
        return ippStsNullPtrErr;
    *out = nullptr;
    if (count <= 0)
        return ippStsSizeErr;
    auto* state = new (std::nothrow) IIRState{magic, count, nullptr};
    if (state == nullptr)
        return ippStsMemAllocErr;
    state->sections = new (std::nothrow) Section[static_cast<std::size_t>(count)]();
    if (state->sections == nullptr)
    {
        delete state;
        return ippStsMemAllocErr;
    }
    const IppStatus status = LoadTaps(state->sections, count, taps, magic == kMagic32f);
    if (status != ippStsNoErr)
    {
        delete[] state->sections;
        delete state;
        return status;
    }
    if (history != nullptr)
        for (int i = 0; i < count; ++i)
        {
            Section& s = state->sections[i];
            s.x1 = static_cast<double>(history[4 * i]);
            s.x2 = static_cast<double>(history[4 * i + 1]);
            s.y1 = static_cast<double>(history[4 * i + 2]);
            s.y2 = static_cast<double>(history[4 * i + 3]);
        }
    *out = state;
    return ippStsNoErr;
}

IppStatus Filter(const float* src, float* dst, int len, IIRState* state, std::uint32_t magic)
{
    if (src == nullptr || dst == nullptr || state == nullptr)
        return ippStsNullPtrErr;
    if (state->magic != magic)
        return ippStsContextMatchErr;
    if (len <= 0)
        return ippStsSizeErr;
    // Section by section over the block: each section's history stays in registers. The first
    // section reads src; the output of each is rounded to float like the data between calls.
    const float* in = src;
    for (int k = 0; k < state->count; ++k)
    {
        Section& s = state->sections[k];
        double x1 = s.x1, x2 = s.x2, y1 = s.y1, y2 = s.y2;
        const double b0 = s.b0, b1 = s.b1, b2 = s.b2, a1 = s.a1, a2 = s.a2;
        for (int i = 0; i < len; ++i)
        {
            const double x = static_cast<double>(in[i]);
            // Everything but the last output first: the recursion then waits for one multiply and
            // one subtraction per sample.
            const double partial = ((b0 * x + b1 * x1) + b2 * x2) - a2 * y2;
            const double y = partial - a1 * y1;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            dst[i] = static_cast<float>(y);
        }
        s.x1 = x1;
        s.x2 = x2;
        s.y1 = y1;
        s.y2 = y2;
        in = dst;
    }
    return ippStsNoErr;
}

template <typename Tap>
IppStatus SetTaps(const Tap* taps, IIRState* state, std::uint32_t magic)
{
    if (taps == nullptr || state == nullptr)
        return ippStsNullPtrErr;
    if (state->magic != magic)
        return ippStsContextMatchErr;
    return LoadTaps(state->sections, state->count, taps, magic == kMagic32f);
}

IppStatus Free(IIRState* state, std::uint32_t magic)
{
    if (state == nullptr)
        return ippStsNullPtrErr;
    if (state->magic != magic)
        return ippStsContextMatchErr;
    state->magic = 0;
    delete[] state->sections;
    delete state;
    return ippStsNoErr;
}

IIRState* Cast(IppsIIRState_32f* p)
{
    return reinterpret_cast<IIRState*>(p);
}

IIRState* Cast(IppsIIRState64f_32f* p)
{
    return reinterpret_cast<IIRState*>(p);
}

} // namespace

IppStatus ippsIIRInitAlloc_BiQuad_32f(IppsIIRState_32f** ppState, const Ipp32f* pTaps, int numBq,
                                      const Ipp32f* pDlyLine)
{
    return Create(reinterpret_cast<IIRState**>(ppState), kMagic32f, pTaps, numBq, pDlyLine);
}

IppStatus ippsIIRInitAlloc64f_BiQuad_32f(IppsIIRState64f_32f** ppState, const Ipp64f* pTaps, int numBq,
                                         const Ipp64f* pDlyLine)
{
    return Create(reinterpret_cast<IIRState**>(ppState), kMagic64f, pTaps, numBq, pDlyLine);
}

IppStatus ippsIIRSetTaps_32f(const Ipp32f* pTaps, IppsIIRState_32f* pState)
{
    return SetTaps(pTaps, Cast(pState), kMagic32f);
}

IppStatus ippsIIRSetTaps64f_32f(const Ipp64f* pTaps, IppsIIRState64f_32f* pState)
{
    return SetTaps(pTaps, Cast(pState), kMagic64f);
}

IppStatus ippsIIR_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len, IppsIIRState_32f* pState)
{
    return Filter(pSrc, pDst, len, Cast(pState), kMagic32f);
}

IppStatus ippsIIR_32f_I(Ipp32f* pSrcDst, int len, IppsIIRState_32f* pState)
{
    return Filter(pSrcDst, pSrcDst, len, Cast(pState), kMagic32f);
}

IppStatus ippsIIR64f_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len, IppsIIRState64f_32f* pState)
{
    return Filter(pSrc, pDst, len, Cast(pState), kMagic64f);
}

IppStatus ippsIIR64f_32f_I(Ipp32f* pSrcDst, int len, IppsIIRState64f_32f* pState)
{
    return Filter(pSrcDst, pSrcDst, len, Cast(pState), kMagic64f);
}

IppStatus ippsIIRFree_32f(IppsIIRState_32f* pState)
{
    return Free(Cast(pState), kMagic32f);
}

IppStatus ippsIIRFree64f_32f(IppsIIRState64f_32f* pState)
{
    return Free(Cast(pState), kMagic64f);
}
