#pragma once
// What the products' processing repeats around its per-channel work: the channel loop in which a
// missing input is silence, and the per-block guard that keeps a burst of NaN or infinite samples
// from reaching the host or staying in a product's filters, delays and feedback.

#include <algorithm>
#include <cstdint>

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

// True when every sample of the first channelCount channels is finite (missing channels are); a
// branch-free pass and one test for the block.
bool ZpChannelsFinite(const float* const* channels, int32_t channelCount, int32_t count);

// Replaces every non-finite sample of the first channelCount channels by silence.
void ZpSilenceNonFinite(float* const* channels, int32_t channelCount, int32_t count);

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
