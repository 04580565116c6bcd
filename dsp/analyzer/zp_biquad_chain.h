#pragma once
// Runners that push a block through several biquad sections; each section's output gets 1e-15
// added.

#include "dsp/kernels/zp_biquad_filter.h"

#include <memory>

// The analyzer's fixed three-section decimation low pass of single-precision sections.
class ZpBiquadCascade3
{
public:
    // Section 0 reads src and writes dst, sections 1 and 2 work in place on dst.
    static void Process(const ZpBiquadFilterFloat designs[3], ZpBiquadFilterState states[3], const float* src,
                        float* dst, int count);
    // Low passes (type 3, gain 0) at frequency for the rate with Q 1.4142135, 0.9 and 0.48.
    static void DesignLowPass(ZpBiquadFilterFloat designs[3], float frequency, float sampleRate);
};

// A switchable chain of double-precision sections, each with its own library state.
class ZpBiquadChain
{
public:
    ZpBiquadChain() = default;
    explicit ZpBiquadChain(int sectionCount) { SetSectionCount(sectionCount); }

    // Replaces the sections by count fresh ones (designs reset, histories cleared). Not on the audio
    // thread: it allocates.
    void SetSectionCount(int count);
    int GetSectionCount() const { return mCount; }
    ZpBiquadFilter& GetFilter(int index) { return mFilters[static_cast<std::size_t>(index)]; }
    ZpBiquadFilterState& GetState(int index) { return mStates[static_cast<std::size_t>(index)]; }
    bool IsActive() const { return mActive; }
    void SetActive(bool active) { mActive = active; }

    // Active with sections: section 0 reads src, the others dst; otherwise src is copied to dst
    // (unless they are the same buffer). Two sections at a time run in the lanes of SSE2 registers,
    // with the same results as section after section.
    void Process(const float* src, float* dst, int count);
    // Two chains, left and right, at once: the same results as left.Process(srcLeft, dstLeft, count)
    // and right.Process(srcRight, dstRight, count). When both are active with the same number of
    // sections, left and right run in the two lanes of SSE2 registers.
    static void ProcessStereo(ZpBiquadChain& left, ZpBiquadChain& right, const float* srcLeft, const float* srcRight,
                              float* dstLeft, float* dstRight, int count);

private:
    bool mActive = true;
    int mCount = 0;
    std::unique_ptr<ZpBiquadFilter[]> mFilters;
    std::unique_ptr<ZpBiquadFilterState[]> mStates;
};
