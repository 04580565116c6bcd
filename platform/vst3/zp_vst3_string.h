// Bounded text helpers for the fixed-size text fields of the VST 3 interface (char8 fields and
// UTF-16 String128). Every copy writes at most the destination's size, terminating zero included,
// and zeroes the rest of the field.
#pragma once

#include "platform/vst3/zp_vst3_types.h"

namespace Vst3 {

// Length of a zero-terminated UTF-16 text, reading at most maxCount units.
int32 strnlen16(const char16* text, int32 maxCount);

// Copies src into dst (dstCount units): at most dstCount - 1 units, then zeros up to the end.
// A null src copies the empty text; nothing is written when dstCount is 0 or less. A surrogate
// pair is never split.
void copyString16(char16* dst, int32 dstCount, const char16* src);

// Copies src into dst (dstSize bytes) in the same way; a UTF-8 sequence is never split.
void copyString8(char8* dst, int32 dstSize, const char8* src);

// UTF-8 text into UTF-16 (dstCount units, terminated, rest zeroed); malformed bytes become U+FFFD.
void utf8ToString16(char16* dst, int32 dstCount, const char8* src);

// UTF-16 text into UTF-8 (dstSize bytes, terminated, rest zeroed); lone surrogates become U+FFFD.
void string16ToUtf8(char8* dst, int32 dstSize, const char16* src);

// Equality of two zero-terminated UTF-16 texts.
bool string16Equal(const char16* a, const char16* b);

namespace Vst {

constexpr int32 kString128Count = 128;

inline void copyToString128(String128 dst, const char16* src)
{
    copyString16(dst, kString128Count, src);
}

inline void asciiToString128(String128 dst, const char8* src)
{
    utf8ToString16(dst, kString128Count, src);
}

} // namespace Vst

} // namespace Vst3
