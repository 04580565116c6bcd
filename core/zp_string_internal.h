#pragma once

#include <cstdint>

// One pair of the accent folding table: a character and its base character.
struct ZpAccentFold
{
    uint16_t mCharacter;
    uint16_t mBase;
};

inline constexpr int kZpAccentFoldCount = 988;
// Sorted by character, U+00C0 to U+FB4E.
extern const ZpAccentFold kZpAccentFoldTable[kZpAccentFoldCount];

// Number rendering into caller buffers, shared by ZpString and ZpFormatter.
inline constexpr int32_t kZpMaxNumberWidth = 1000;
// Sign, pad characters up to the widest width, 64 binary digits.
inline constexpr int32_t kZpMaxIntegerLength = 1 + kZpMaxNumberWidth + 64;
// The largest double has 309 integer digits; with a sign, the point and 99 decimals 410 characters.
inline constexpr int32_t kZpMaxFixedLength = 512;

// Writes "-", pad characters up to width (clipped to 0-1000) and the digits of magnitude in radix
// (clipped to 2-16); returns the characters written (at most kZpMaxIntegerLength).
int32_t ZpWriteMagnitude(char16_t* out, uint64_t magnitude, bool negative, int32_t radix, int32_t width,
                         char16_t pad) noexcept;
// Writes value fixed-point with decimals (clipped to 0-99), or "nan", "inf", "-inf"; returns the
// characters written (at most kZpMaxFixedLength).
int32_t ZpWriteFixed(char16_t* out, double value, int32_t decimals) noexcept;
// The same as ASCII characters (out holds kZpMaxFixedLength).
int32_t ZpWriteFixedNarrow(char* out, double value, int32_t decimals) noexcept;
