#pragma once
// The library's shared pseudo-random sequence as the framework draws from it.

#include <cstdint>

// s = s * 214013 + 2531011 (32-bit), then (s >> 16) & 0x7fff.
int32_t ZpFrameworkRandom();
// The state s after the last draw (Randomize takes bit 16 of it for booleans).
uint32_t ZpFrameworkRandomState();
