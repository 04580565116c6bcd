#pragma once

#include <cstdint>

#include "core/zp_string.h"

namespace ZpLibraryInternals {

// Writes one code point as standard UTF-8 into out (room for 4 bytes); returns the byte count.
inline int ZpEncodeCodePointUTF8(uint32_t cp, uint8_t* out) noexcept
{
    if (cp < 0x80)
    {
        out[0] = uint8_t(cp);
        return 1;
    }
    if (cp < 0x800)
    {
        out[0] = uint8_t(0xC0 | (cp >> 6));
        out[1] = uint8_t(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000)
    {
        out[0] = uint8_t(0xE0 | (cp >> 12));
        out[1] = uint8_t(0x80 | ((cp >> 6) & 0x3F));
        out[2] = uint8_t(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = uint8_t(0xF0 | (cp >> 18));
    out[1] = uint8_t(0x80 | ((cp >> 12) & 0x3F));
    out[2] = uint8_t(0x80 | ((cp >> 6) & 0x3F));
    out[3] = uint8_t(0x80 | (cp & 0x3F));
    return 4;
}

// Pairs surrogates: feed UTF-16 units, receive code points. An unpaired surrogate is dropped; a high
// surrogate followed by another one is replaced by it.
class ZpSurrogateJoiner
{
public:
    template <class Emit>
    void Feed(char16_t c, Emit&& emit)
    {
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            mHigh = c;
            return;
        }
        if (c >= 0xDC00 && c <= 0xDFFF)
        {
            if (mHigh != 0)
                emit(0x10000 + ((uint32_t(mHigh) - 0xD800) << 10) + (uint32_t(c) - 0xDC00));
            mHigh = 0;
            return;
        }
        mHigh = 0;
        emit(uint32_t(c));
    }

private:
    char16_t mHigh = 0;
};

// Calls put(byte) for every byte of the standard UTF-8 form of text (literal bytes widened as
// GetChar does).
template <class Put>
void ZpForEachUTF8Byte(const ZpString& text, Put&& put)
{
    ZpSurrogateJoiner joiner;
    uint8_t bytes[4];
    const int32_t n = text.GetLength();
    for (int32_t i = 0; i < n; ++i)
    {
        joiner.Feed(text.GetChar(i), [&](uint32_t cp) {
            const int count = ZpEncodeCodePointUTF8(cp, bytes);
            for (int k = 0; k < count; ++k)
                put(bytes[k]);
        });
    }
}

// Standard UTF-8 of the text, followed by a 0 byte when terminator is set.
ZpMemoryBlock ZpEncodeUTF8(const ZpString& text, bool terminator);

} // namespace ZpLibraryInternals
