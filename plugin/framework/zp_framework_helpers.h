#pragma once
// Small operations the framework shares: the peak search of a sample buffer and the guard that
// counts running message loops.

#include "core/zp_lock.h"

#include <cstdint>
#include <thread>

// The largest absolute sample value; 0 for a count below 1 or no buffer.
float GetPeakAbs(const float* buffer, int32_t count);

// Counts the running message loops of an owner and remembers the thread of the last one.
class ZpMessageLoopCounter
{
public:
    ZpLock mLock;
    int32_t mCount = 0;
    std::thread::id mThread;
};

// Around a message loop: one more running loop while it lives. A check-only guard throws
// ZpException "MessageLoopCounter not available." when another thread has a loop running.
class ZpMessageLoopGuard
{
public:
    ZpMessageLoopGuard(ZpMessageLoopCounter& owner, bool checkOnly);
    ~ZpMessageLoopGuard();
    ZpMessageLoopGuard(const ZpMessageLoopGuard&) = delete;
    ZpMessageLoopGuard& operator=(const ZpMessageLoopGuard&) = delete;

private:
    ZpMessageLoopCounter& mOwner;
    bool mCheckOnly;
};
