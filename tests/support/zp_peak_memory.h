#pragma once

#include <cstdint>

// Test allocator hooks that measure memory: while installed, the bytes of every block allocated,
// resized or freed through the library's hooks are summed (as the C heap reports the block's usable
// size), and the highest sum since installation is kept. Blocks from before the installation that
// are freed meanwhile lower the sum. One instance at a time; thread-safe.
class ZpPeakMemoryHooks
{
public:
    ZpPeakMemoryHooks();
    ~ZpPeakMemoryHooks();
    ZpPeakMemoryHooks(const ZpPeakMemoryHooks&) = delete;
    ZpPeakMemoryHooks& operator=(const ZpPeakMemoryHooks&) = delete;

    // Bytes held now, and at most, counted from the installation.
    int64_t GetCurrent() const;
    int64_t GetPeak() const;
};
