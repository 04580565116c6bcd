#pragma once

#include <cstdint>

namespace ZpLibraryInternals {

// The MD5 compression function: folds one 64-byte block into the state A, B, C, D.
void ZpMD5Transform(uint32_t state[4], const uint8_t block[64]);

} // namespace ZpLibraryInternals
