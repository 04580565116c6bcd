/*
 * Swaps the global ZpHooks table for three functions that count, track and on demand fail, then
 * pass the call to the hooks saved before. The hooks are plain functions without an instance, so
 * the counts live in one static State, which the class's methods reach under its mutex. That mutex
 * is let go before a previous hook is called.
 */
#include "support/zp_counting_hooks.h"

#include <cassert>
#include <cstdlib>
#include <mutex>

namespace {

constexpr int kMaxLive = 1 << 16;

struct State
{
    std::mutex mMutex;
    ZpAllocatorHooks mPrevious{};
    bool mInstalled = false;
    int64_t mAllocations = 0;
    int64_t mFrees = 0;
    int64_t mFailures = 0;
    // An absolute attempt number, compared with mAttempts; 0 means no failure is due.
    int64_t mFailAt = 0;
    int64_t mAttempts = 0;
    // A fixed array, so tracking a block needs no allocation of its own.
    void* mLive[kMaxLive];
    int mLiveCount = 0;
};

State& state()
{
    static State s;
    return s;
}

// True when the next allocation must fail (caller holds the mutex).
bool shouldFail(State& s)
{
    ++s.mAttempts;
    if (s.mFailAt > 0 && s.mAttempts >= s.mFailAt)
    {
        ++s.mFailures;
        return true;
    }
    return false;
}

void track(State& s, void* p)
{
    if (s.mLiveCount < kMaxLive)
        s.mLive[s.mLiveCount++] = p;
    else
        std::abort(); // a test that keeps this many blocks alive needs a larger table
}

bool untrack(State& s, void* p)
{
    for (int i = s.mLiveCount - 1; i >= 0; --i)
        if (s.mLive[i] == p)
        {
            // The last entry fills the gap, so order is lost: removing A from A, B, C leaves C, B.
            s.mLive[i] = s.mLive[--s.mLiveCount];
            return true;
        }
    return false;
}

void* countingAllocate(size_t size)
{
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mMutex);
        if (shouldFail(s))
            ZpThrowOutOfMemory();
    }
    void* p = s.mPrevious.Allocate(size);
    std::lock_guard<std::mutex> lock(s.mMutex);
    ++s.mAllocations;
    track(s, p);
    return p;
}

void countingFree(void* pointer)
{
    if (pointer == nullptr)
        return;
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mMutex);
        // Blocks from before the installation aren't in the table: they are freed below but not
        // counted.
        if (untrack(s, pointer))
            ++s.mFrees;
    }
    s.mPrevious.Free(pointer);
}

void* countingReallocate(void* pointer, size_t size)
{
    if (size == 0)
    {
        countingFree(pointer);
        return nullptr;
    }
    if (pointer == nullptr)
        return countingAllocate(size);
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mMutex);
        // The old block is still allocated and tracked at this point, as after a failed realloc.
        if (shouldFail(s))
            ZpThrowOutOfMemory();
    }
    // The previous Reallocate resizes directly (its size-0 and null cases are handled above).
    void* p = s.mPrevious.Reallocate(pointer, size);
    std::lock_guard<std::mutex> lock(s.mMutex);
    ++s.mAllocations;
    // A block that wasn't tracked stays so after resizing, though the call counts as an
    // allocation.
    if (untrack(s, pointer))
        track(s, p);
    return p;
}

} // namespace

ZpCountingHooks::ZpCountingHooks()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mMutex);
    // A second installation would save the counting hooks as the previous ones, and they would
    // call themselves.
    assert(!s.mInstalled);
    s.mPrevious = ZpHooks;
    s.mInstalled = true;
    s.mAllocations = s.mFrees = s.mFailures = s.mFailAt = s.mAttempts = 0;
    s.mLiveCount = 0;
    ZpHooks.Allocate = countingAllocate;
    ZpHooks.Free = countingFree;
    ZpHooks.Reallocate = countingReallocate;
}

ZpCountingHooks::~ZpCountingHooks()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mMutex);
    // Blocks still tracked are returned later through the previous hooks, which free them alike.
    ZpHooks = s.mPrevious;
    s.mInstalled = false;
}

void ZpCountingHooks::FailAt(int64_t n)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mMutex);
    // After 5 attempts, n = 2 gives 7: attempt 6 passes, 7 and later ones fail.
    s.mFailAt = n > 0 ? s.mAttempts + n : 0;
}

int64_t ZpCountingHooks::GetAllocations() const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mMutex);
    return s.mAllocations;
}

int64_t ZpCountingHooks::GetFrees() const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mMutex);
    return s.mFrees;
}

int64_t ZpCountingHooks::GetLive() const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mMutex);
    return s.mLiveCount;
}

int64_t ZpCountingHooks::GetFailures() const
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mMutex);
    return s.mFailures;
}

void ZpCountingHooks::Reset()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mMutex);
    // mAttempts and mFailAt stay, so a failure already set by FailAt still comes at its attempt.
    s.mAllocations = s.mFrees = s.mFailures = 0;
}
