#pragma once

#include <cstdint>

namespace ZpLibraryInternals {

inline constexpr int kZpCharsetTableCount = 28;
inline constexpr int kZpCharsetMaxNames = 6;

// One single-byte character set: the names the codec lookup accepts (the first is the codec's
// name, unused slots null) and the characters of the bytes 0x80-0xFF (U+FFFD where undefined).
struct ZpCharsetTableData
{
    const char* mNames[kZpCharsetMaxNames];
    uint16_t mUpper[128];
};

extern const ZpCharsetTableData kZpCharsetTables[kZpCharsetTableCount];

} // namespace ZpLibraryInternals
