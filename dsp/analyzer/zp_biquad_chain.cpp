/*
 * Runs blocks of samples through biquad sections in series, as a fixed single-precision trio or as
 * a switchable double-precision chain for one or two channels. The chain pairs each design with a
 * state that carries the filter history from call to call, so blocks of one signal must arrive in
 * order. Before the joint runners are used, each state has to accept its design through
 * Synchronize; if one cannot, the sections run one by one instead.
 */
#include "dsp/analyzer/zp_biquad_chain.h"

#include "platform/ipp/zp_ipp_iir.h"
#include "platform/ipp/zp_ipp_vector.h"

void ZpBiquadCascade3::Process(const ZpBiquadFilterFloat designs[3], ZpBiquadFilterState states[3], const float* src,
                               float* dst, int count)
{
    if (count <= 0)
        return;
    designs[0].Process(states[0], src, dst, count);
    designs[1].Process(states[1], dst, dst, count);
    designs[2].Process(states[2], dst, dst, count);
}

void ZpBiquadCascade3::DesignLowPass(ZpBiquadFilterFloat designs[3], float frequency, float sampleRate)
{
    designs[0].Design(kZpBiquadLowPass, 0.0f, frequency, sampleRate, 1.4142135f);
    designs[1].Design(kZpBiquadLowPass, 0.0f, frequency, sampleRate, 0.9f);
    designs[2].Design(kZpBiquadLowPass, 0.0f, frequency, sampleRate, 0.48f);
}

void ZpBiquadChain::SetSectionCount(int count)
{
    const int n = count > 0 ? count : 0;
    mFilters.reset(n > 0 ? new ZpBiquadFilter[static_cast<std::size_t>(n)] : nullptr);
    mStates.reset(n > 0 ? new ZpBiquadFilterState[static_cast<std::size_t>(n)] : nullptr);
    mCount = n;
}

void ZpBiquadChain::Process(const float* src, float* dst, int count)
{
    if (count <= 0)
        return;
    // A bypassed chain leaves its states alone, so the old histories are still there when it is
    // switched on again.
    if (!mActive || mCount < 1)
    {
        if (src != dst)
            ippsCopy_32f(src, dst, count);
        return;
    }
    bool ready = true;
    for (int i = 0; ready && i < mCount; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        ready = mStates[k].Synchronize(mFilters[k]);
    }
    // One section that fails to synchronize sends the whole chain down this path, since the joint
    // runner takes the library state of every section in a group.
    if (!ready)
    {
        mFilters[0].Process(mStates[0], src, dst, count);
        for (int i = 1; i < mCount; ++i)
            mFilters[static_cast<std::size_t>(i)].Process(mStates[static_cast<std::size_t>(i)], dst, dst, count);
        return;
    }
    // Sixteen sections a call, two at a time in the lanes: the first group reads the source, the
    // others work in place.
    constexpr int kGroup = 16;
    IppsIIRState64f_32f* states[kGroup];
    for (int first = 0; first < mCount; first += kGroup)
    {
        // The last group takes what is left: 40 sections run as 16, 16 and 8.
        const int n = mCount - first < kGroup ? mCount - first : kGroup;
        for (int i = 0; i < n; ++i)
            states[i] = mStates[static_cast<std::size_t>(first + i)].GetDoubleState();
        ZpIppIIRCascade64f_32f(states, n, first == 0 ? src : dst, dst, count, kZpDenormalGuardFloat);
    }
}

void ZpBiquadChain::ProcessStereo(ZpBiquadChain& left, ZpBiquadChain& right, const float* srcLeft,
                                  const float* srcRight, float* dstLeft, float* dstRight, int count)
{
    if (count <= 0)
        return;
    const int sections = left.mCount;
    // A chain paired with itself would have one set of histories for two signals, and a shared
    // destination would hold only one result; such calls run left, then right.
    bool lanes = &left != &right && left.mActive && right.mActive && sections > 0 && right.mCount == sections &&
                 dstLeft != dstRight;
    for (int i = 0; lanes && i < sections; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        lanes = left.mStates[k].Synchronize(left.mFilters[k]) && right.mStates[k].Synchronize(right.mFilters[k]);
    }
    // Each side decides for itself here, so one chain may filter while the other only copies.
    if (!lanes)
    {
        left.Process(srcLeft, dstLeft, count);
        right.Process(srcRight, dstRight, count);
        return;
    }
    // Sixteen sections a call: the first group reads the sources, the others work in place.
    constexpr int kGroup = 16;
    IppsIIRState64f_32f* l[kGroup];
    IppsIIRState64f_32f* r[kGroup];
    for (int first = 0; first < sections; first += kGroup)
    {
        const int n = sections - first < kGroup ? sections - first : kGroup;
        for (int i = 0; i < n; ++i)
        {
            const auto k = static_cast<std::size_t>(first + i);
            l[i] = left.mStates[k].GetDoubleState();
            r[i] = right.mStates[k].GetDoubleState();
        }
        const bool fromSource = first == 0;
        ZpIppIIRStereo64f_32f(l, r, n, fromSource ? srcLeft : dstLeft, fromSource ? srcRight : dstRight, dstLeft,
                              dstRight, count, kZpDenormalGuardFloat);
    }
}
