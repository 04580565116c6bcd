#pragma once
// Probes of what a plug-in's work on a host's or the editor's thread does while the processing
// lock, which every block takes, is held elsewhere or held by that work.

#include "core/zp_lock.h"
#include "gui/graphs/models/zp_signal_generator.h"
#include "plugin/framework/zp_audio_plugin.h"
#include "support/zp_counting_hooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

// Allocations and frees made while the calling thread holds a processing lock, counted by allocator
// hooks over the installed ones while this lives (one at a time).
class ZpAllocationsUnderLock
{
public:
    explicit ZpAllocationsUnderLock(const ZpProcessingLock& lock)
        : mPrevious(ZpHooks)
    {
        sLock = &lock;
        sPrevious = &mPrevious;
        sCount = 0;
        sFrees = 0;
        ZpHooks.Allocate = &Allocate;
        ZpHooks.Reallocate = &Reallocate;
        ZpHooks.Free = &Free;
    }
    ~ZpAllocationsUnderLock() { ZpHooks = mPrevious; }
    ZpAllocationsUnderLock(const ZpAllocationsUnderLock&) = delete;
    ZpAllocationsUnderLock& operator=(const ZpAllocationsUnderLock&) = delete;
    int64_t GetCount() const { return sCount.load(); }
    int64_t GetFrees() const { return sFrees.load(); }

private:
    static bool Held() { return sLock->IsHeldByCallingThread(); }
    static void* Allocate(size_t size)
    {
        if (Held())
            sCount++;
        return sPrevious->Allocate(size);
    }
    static void* Reallocate(void* pointer, size_t size)
    {
        if (Held())
            sCount++;
        return sPrevious->Reallocate(pointer, size);
    }
    static void Free(void* pointer)
    {
        if (pointer != nullptr && Held())
            sFrees++;
        sPrevious->Free(pointer);
    }

    ZpAllocatorHooks mPrevious;
    static inline const ZpProcessingLock* sLock = nullptr;
    static inline const ZpAllocatorHooks* sPrevious = nullptr;
    static inline std::atomic<int64_t> sCount{0};
    static inline std::atomic<int64_t> sFrees{0};
};

// Holds `lock` on a thread of its own (as a block holds the processing lock, or its target loop a
// modulator's lock) while `work` runs on the calling thread; lets go once `wanted` allocations were
// counted (2 s at most). Returns the allocations made meanwhile: work that allocates only under the
// lock makes none.
template <class Work>
int64_t ZpAllocationsWhileAnotherThreadHolds(ZpSynchronizer& lock, int64_t wanted, Work&& work)
{
    std::atomic<bool> held{false};
    std::atomic<int64_t> madeMeanwhile{-1};
    ZpCountingHooks hooks;
    std::thread block([&] {
        ZpLockGuard guard(&lock, -1);
        held.store(true);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (hooks.GetAllocations() < wanted && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        madeMeanwhile.store(hooks.GetAllocations());
    });
    while (!held.load())
        std::this_thread::yield();
    work();
    block.join();
    return madeMeanwhile.load();
}

template <class Work>
int64_t ZpAllocationsWhileBlocksHoldTheLock(ZpAudioPlugin& plugin, int64_t wanted, Work&& work)
{
    return ZpAllocationsWhileAnotherThreadHolds(plugin.GetProcessingLock(), wanted, work);
}

// A host's thread sets `parameter` (0.2: shape 3) while the test holds the shape's lock, so that
// its render waits: the processing lock must be free meanwhile. Then the published table must be
// that of shape 3.
inline void ZpExpectTheShapeRendersWithoutTheProcessingLock(ZpAudioPlugin& plugin, ZpSignalGenerator& shape,
                                                           int32_t parameter)
{
    std::thread host;
    {
        ZpLockGuard render(shape.GetLock());
        host = std::thread([&]() { plugin.SetParameter(parameter, 0.2); });
        while (static_cast<double>(shape.value) != 3.0)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ZpSynchronizer& processing = plugin.GetProcessingLock();
        const bool free = processing.Lock(0) == 0;
        if (free)
            processing.Unlock();
        EXPECT_TRUE(free) << "the render holds the processing lock";
    }
    host.join();
    ZpSignalGenerator expected;
    expected.value = 3.0;
    expected.Update();
    for (int32_t k = 0; k <= ZpSignalGenerator::kTableSize; k += 61)
        ASSERT_EQ(shape.GetTable()[k], expected.GetTable()[k]) << k;
}
