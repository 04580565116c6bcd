#pragma once
// What the products' processing repeats around its per-channel work: the channel loop in which a
// missing input is silence, and the per-block guard that keeps a burst of NaN or infinite samples
// from reaching the host or staying in a product's filters, delays and feedback.

#include <algorithm>
#include <cstdint>
#include <cstring>

// Calls body(channel, in, out) for each of the first channelCount channels that has an output. A
// missing input (or none at all) reads as silence: the output is cleared and passed as the input.
template <class Body>
void ZpForEachChannel(float** inputs, float** outputs, int32_t channelCount, int32_t count, Body&& body)
{
    if (outputs == nullptr)
        return;
    for (int32_t c = 0; c < channelCount; c++)
    {
        float* out = outputs[c];
        if (out == nullptr)
            continue;
        const float* in = inputs != nullptr ? inputs[c] : nullptr;
        if (in == nullptr)
        {
            std::fill_n(out, count, 0.0f);
            in = out;
        }
        body(c, in, out);
    }
}

// A sample is NaN or infinite exactly when its exponent bits are all set.
inline bool ZpIsNonFiniteSample(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits & 0x7F800000u) == 0x7F800000u;
}

// True when every sample of the first channelCount channels is finite (missing channels are); a
// branch-free pass and one test for the block.
inline bool ZpChannelsFinite(const float* const* channels, int32_t channelCount, int32_t count)
{
    if (channels == nullptr)
        return true;
    uint32_t any = 0;
    for (int32_t c = 0; c < channelCount; c++)
        if (const float* x = channels[c])
            for (int32_t i = 0; i < count; i++)
                any |= static_cast<uint32_t>(ZpIsNonFiniteSample(x[i]));
    return any == 0;
}

// Replaces every non-finite sample of the first channelCount channels by silence.
inline void ZpSilenceNonFinite(float* const* channels, int32_t channelCount, int32_t count)
{
    for (int32_t c = 0; c < channelCount; c++)
        if (float* x = channels[c])
            for (int32_t i = 0; i < count; i++)
                if (ZpIsNonFiniteSample(x[i]))
                    x[i] = 0.0f;
}

// Guards one block of a product's processing: made before the block, it notes whether the input is
// finite (before an in-place block overwrites it); gone after the block, a non-finite sample in the
// input or the output silences the output's non-finite samples and calls reset(), which clears the
// state the burst may have reached, so that the next finite block plays again.
template <class Reset>
class ZpNonFiniteGuard
{
public:
    ZpNonFiniteGuard(float** inputs, float** outputs, int32_t channelCount, int32_t count, Reset reset)
        : mOutputs(outputs)
        , mChannels(std::max(channelCount, 0))
        , mCount(std::max(count, 0))
        , mInputFinite(inputs == nullptr || ZpChannelsFinite(inputs, mChannels, mCount))
        , mReset(reset)
    {
    }
    ~ZpNonFiniteGuard()
    {
        if (mOutputs == nullptr)
            return;
        if (mInputFinite && ZpChannelsFinite(mOutputs, mChannels, mCount))
            return;
        ZpSilenceNonFinite(mOutputs, mChannels, mCount);
        mReset();
    }
    ZpNonFiniteGuard(const ZpNonFiniteGuard&) = delete;
    ZpNonFiniteGuard& operator=(const ZpNonFiniteGuard&) = delete;

private:
    float** mOutputs;
    int32_t mChannels;
    int32_t mCount;
    bool mInputFinite;
    Reset mReset;
};
