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
