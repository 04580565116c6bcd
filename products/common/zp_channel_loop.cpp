/*
 * Finds and removes NaN and infinite samples in blocks of channels by testing their raw bits, so
 * no floating-point comparison is involved.
 */
#include "products/common/zp_channel_loop.h"

#include <cstring>

namespace {

constexpr uint32_t kExponent = 0x7F800000u;

// memcpy reads the bit pattern without breaking the aliasing rules: 1.0f gives 0x3F800000,
// infinity 0x7F800000.
inline uint32_t Bits(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

} // namespace

bool ZpChannelsFinite(const float* const* channels, int32_t channelCount, int32_t count)
{
    if (channels == nullptr)
        return true;
    // A sample is NaN or infinite exactly when its exponent bits are all set.
    uint32_t any = 0;
    for (int32_t c = 0; c < channelCount; c++)
        if (const float* x = channels[c])
            for (int32_t i = 0; i < count; i++)
                any |= static_cast<uint32_t>((Bits(x[i]) & kExponent) == kExponent);
    return any == 0;
}

void ZpSilenceNonFinite(float* const* channels, int32_t channelCount, int32_t count)
{
    // Null channels are skipped, but the array itself is read unchecked, so it must exist when
    // channelCount is above 0.
    for (int32_t c = 0; c < channelCount; c++)
        if (float* x = channels[c])
            for (int32_t i = 0; i < count; i++)
                if ((Bits(x[i]) & kExponent) == kExponent)
                    x[i] = 0.0f;
}
