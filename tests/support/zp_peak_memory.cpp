#include "support/zp_peak_memory.h"

#include "core/zp_memory.h"

#include <atomic>
#include <cassert>
#include <cstdlib>
#include <malloc.h>

namespace {

ZpAllocatorHooks gPrevious{};
std::atomic<bool> gInstalled{false};
std::atomic<int64_t> gCurrent{0};
std::atomic<int64_t> gPeak{0};

// The default hooks take their blocks from the C heap: its own record of a block's size.
int64_t blockSize(void* p)
{
    if (p == nullptr)
        return 0;
#if defined(_WIN32)
    return int64_t(_msize(p));
#else
    return int64_t(malloc_usable_size(p));
#endif
}

void add(int64_t bytes)
{
    const int64_t now = gCurrent.fetch_add(bytes) + bytes;
    int64_t peak = gPeak.load();
    while (now > peak && !gPeak.compare_exchange_weak(peak, now))
    {
    }
}

void* peakAllocate(size_t size)
{
    void* p = gPrevious.Allocate(size);
    add(blockSize(p));
    return p;
}

void peakFree(void* pointer)
{
    add(-blockSize(pointer));
    gPrevious.Free(pointer);
}

void* peakReallocate(void* pointer, size_t size)
{
    const int64_t before = blockSize(pointer);
    void* p = gPrevious.Reallocate(pointer, size);
    add(blockSize(p) - before);
    return p;
}

} // namespace

ZpPeakMemoryHooks::ZpPeakMemoryHooks()
{
    assert(!gInstalled.load());
    // Only blocks of the C heap can be measured.
    assert(ZpHooks.Allocate == ZpAllocate);
    gPrevious = ZpHooks;
    gCurrent = 0;
    gPeak = 0;
    gInstalled = true;
    ZpHooks.Allocate = peakAllocate;
    ZpHooks.Free = peakFree;
    ZpHooks.Reallocate = peakReallocate;
}

ZpPeakMemoryHooks::~ZpPeakMemoryHooks()
{
    ZpHooks = gPrevious;
    gInstalled = false;
}

int64_t ZpPeakMemoryHooks::GetCurrent() const
{
    return gCurrent.load();
}

int64_t ZpPeakMemoryHooks::GetPeak() const
{
    return gPeak.load();
}
