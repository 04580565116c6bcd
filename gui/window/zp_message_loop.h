#pragma once
// The message-loop counter of a window system: how many window-system calls and message loops run
// on which threads. The shared window procedure asks it whether the GUI thread is inside one (then
// that caller delivers posted events itself) and whether another thread is (then a message is
// deferred).

#include "core/zp_lock.h"

#include <cstdint>

// A process-unique word of the calling thread.
uint64_t ZpGetCurrentThreadTag();

class ZpMessageLoopCounter
{
public:
    using FreeHook = void (*)(void* data);

    ZpMessageLoopCounter() = default;
    ZpMessageLoopCounter(const ZpMessageLoopCounter&) = delete;
    ZpMessageLoopCounter& operator=(const ZpMessageLoopCounter&) = delete;

    // One more hold of the calling thread; throws "MessageLoopCounter not available." when more
    // threads than the table holds are inside at once.
    void Enter();
    // One hold less; the free hook runs (outside the counter's lock) when the calling thread holds
    // none any more.
    void Leave();
    // Holds of the calling thread, of all threads.
    int32_t GetOwnCount();
    int32_t GetTotalCount();
    // Whether a thread other than the caller holds the counter.
    bool IsHeldByOtherThread();
    void SetFreeHook(FreeHook hook, void* data);

private:
    ZpLock mLock;
    static constexpr int32_t kMaxThreads = 8;
    uint64_t mThreads[kMaxThreads] = {};
    int32_t mHolds[kMaxThreads] = {};
    int32_t mTotal = 0;
    FreeHook mFreeHook = nullptr;
    void* mFreeData = nullptr;
};

// A counted hold of the counter for a scope, or (check only) a test that throws "MessageLoopCounter
// not available." when another thread holds it.
class ZpMessageLoopGuard
{
public:
    explicit ZpMessageLoopGuard(ZpMessageLoopCounter& counter, bool checkOnly = false);
    ZpMessageLoopGuard(const ZpMessageLoopGuard&) = delete;
    ZpMessageLoopGuard& operator=(const ZpMessageLoopGuard&) = delete;
    ~ZpMessageLoopGuard();

private:
    ZpMessageLoopCounter& mCounter;
    bool mCheckOnly;
};
