#pragma once

#include "core/zp_object.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

// Interface of the simple locks: Lock returns 0 when acquired, non-zero when not; a timeout of -1
// waits without limit.
class ZpSynchronizer
{
public:
    ZpSynchronizer() = default;
    ZpSynchronizer(const ZpSynchronizer&) = delete;
    ZpSynchronizer& operator=(const ZpSynchronizer&) = delete;
    virtual ~ZpSynchronizer() = default;

    virtual int32_t Lock(int32_t timeout) = 0;
    virtual void Unlock() = 0;
};

// Re-entrant critical section. Timeout 0 tries once (1 when another thread holds it); any other
// timeout waits without limit.
class ZpLock : public ZpSynchronizer
{
public:
    ZpLock();
    ~ZpLock() override;

    int32_t Lock(int32_t timeout = -1) override;
    void Unlock() override;

    // Room for the system object (a critical section or a recursive pthread mutex).
    static constexpr size_t kStorageSize = 48;

private:
    alignas(void*) unsigned char mStorage[kStorageSize];
};

// Unnamed re-entrant system mutex. An abandoned mutex (its owner ended while holding it) is acquired
// by the next Lock. Without a system object Lock succeeds at once.
class ZpMutex : public ZpSynchronizer
{
public:
    ZpMutex();
    ~ZpMutex() override;

    int32_t Lock(int32_t timeout = -1) override;
    void Unlock() override;

private:
    void* mHandle = nullptr;
};

// Counting semaphore, initial count 0, maximum 0x7fffffff. Lock takes one count (waiting up to the
// timeout), Unlock adds one; threads use it as a wake-up signal.
class ZpSemaphore : public ZpSynchronizer
{
public:
    ZpSemaphore();
    ~ZpSemaphore() override;

    int32_t Lock(int32_t timeout = -1) override;
    void Unlock() override;

private:
    void* mHandle = nullptr;
};

// Base of the emulated locks: the acquire and release loops run against the policy hooks, each hook
// called with the inner lock held.
class ZpSynchronizationObject : public ZpObject
{
public:
    ZpSynchronizationObject() = default;
    ZpSynchronizationObject(const ZpSynchronizationObject&) = delete;
    ZpSynchronizationObject& operator=(const ZpSynchronizationObject&) = delete;
    ~ZpSynchronizationObject() override = default;

    // Mode word: the low 28 bits select the mode (0 shared, other values exclusive); with
    // kNoYield set a release that frees the lock does not yield the processor.
    static constexpr int32_t kModeMask = 0x0fffffff;
    static constexpr int32_t kNoYield = 0x40000000;

    // 0 when acquired, 1 when the time ran out (timeout -1: without limit; 0 or another negative
    // value: one attempt). Waiting polls with processor yields; no kernel object is waited on.
    int32_t Lock(int32_t mode, int32_t timeout);
    void Unlock(int32_t mode);

protected:
    virtual void WaitBegins(int32_t mode);
    virtual bool CanAcquire(int32_t mode) = 0;
    virtual void Acquired(int32_t mode);
    virtual void WaitEnds(bool acquired, int32_t mode);
    // True when the lock is now completely free.
    virtual bool Released(int32_t mode);

    ZpLock mInner;
};

// Re-entrant reader/writer lock of a control tree. Writers have preference over new readers; a
// thread that already holds the lock (read or write) always gets in again, also from a nested modal
// loop. A reader asking for write is blocked only by read holds of threads that are not waiting for
// write themselves. Holds are counted per thread and per lock in a thread-local table (low 16 bits
// of a thread's word: read holds, high 16 bits: write holds); a hold is released on the thread that
// took it.
class ZpERWLock : public ZpSynchronizationObject
{
public:
    ZpERWLock();
    ~ZpERWLock() override;

    static constexpr int32_t kRead = 0;
    static constexpr int32_t kWrite = 1;

    // Observers for diagnostics and tests; each takes the inner lock.
    int32_t GetReaders();
    int32_t GetWriters();
    int32_t GetWaitingWriters();
    int32_t GetWaitingWritersReads();
    // The calling thread's hold word for this lock.
    uint32_t GetOwnWord() const;

protected:
    void WaitBegins(int32_t mode) override;
    bool CanAcquire(int32_t mode) override;
    void Acquired(int32_t mode) override;
    void WaitEnds(bool acquired, int32_t mode) override;
    bool Released(int32_t mode) override;

private:
    int32_t mReaders = 0;
    int32_t mWriters = 0;
    int32_t mWaitingWriters = 0;
    int32_t mWaitingWritersReads = 0;
    // Key of this lock in the threads' hold tables; never reused, so a stale entry of a destroyed
    // lock cannot be mistaken for a hold of a new lock at the same address.
    uint64_t mId;
};

// Holds a synchronizer for a scope; throws ZpException "Could not acquire mutex." when Lock fails.
class ZpLockGuard
{
public:
    ZpLockGuard(ZpSynchronizer* synchronizer, int32_t timeout = -1);
    explicit ZpLockGuard(ZpSynchronizer& synchronizer, int32_t timeout = -1)
        : ZpLockGuard(&synchronizer, timeout)
    {
    }
    ZpLockGuard(const ZpLockGuard&) = delete;
    ZpLockGuard& operator=(const ZpLockGuard&) = delete;
    ~ZpLockGuard();

private:
    ZpSynchronizer* mSynchronizer;
};

// Like ZpLockGuard, but a null synchronizer makes it do nothing.
class ZpOptionalLockGuard
{
public:
    ZpOptionalLockGuard(ZpSynchronizer* synchronizer, int32_t timeout = -1);
    ZpOptionalLockGuard(const ZpOptionalLockGuard&) = delete;
    ZpOptionalLockGuard& operator=(const ZpOptionalLockGuard&) = delete;
    ~ZpOptionalLockGuard();

private:
    ZpSynchronizer* mSynchronizer = nullptr;
};

// Holds a ZpERWLock (or nothing, for a null lock) for a scope in the given mode word; throws
// ZpException "Could not acquire emulated synchronization object." when Lock fails.
class ZpRWLockGuard
{
public:
    ZpRWLockGuard(ZpERWLock* lock, int32_t mode, int32_t timeout = -1);
    ZpRWLockGuard(const ZpRWLockGuard&) = delete;
    ZpRWLockGuard& operator=(const ZpRWLockGuard&) = delete;
    ~ZpRWLockGuard();

private:
    ZpERWLock* mLock = nullptr;
    int32_t mMode = 0;
};

// The process-wide event lock (re-entrant). Null means the library's own default lock; the module
// start-up may point it at a lock shared with a host application.
extern ZpSynchronizer* ZpEventLock;
// The lock ZpLockEvents takes now.
ZpSynchronizer* ZpGetEventLock();
void ZpLockEvents();
void ZpUnlockEvents();

// Scoped ZpLockEvents / ZpUnlockEvents.
class ZpEventLockGuard
{
public:
    ZpEventLockGuard() { ZpLockEvents(); }
    ZpEventLockGuard(const ZpEventLockGuard&) = delete;
    ZpEventLockGuard& operator=(const ZpEventLockGuard&) = delete;
    ~ZpEventLockGuard() { ZpUnlockEvents(); }
};

// Millisecond clock (wraps about every 49.7 days) and processor yield.
uint32_t ZpGetMilliseconds();
void ZpYieldThread();

// One step of a spin wait: tells the processor that the thread spins (the other hardware thread
// of its core runs meanwhile), and keeps the processor.
inline void ZpSpinPause()
{
#if defined(__i386__) || defined(__x86_64__)
    __builtin_ia32_pause();
#endif
}

// A wait for what another thread holds briefly: it spins, and yields the processor once every
// slice (microseconds of spinning), so that a holder waiting for this very processor runs soon. A
// yield alone on a busy machine can give the processor away for milliseconds.
class ZpSpinWait
{
public:
    explicit ZpSpinWait(std::chrono::microseconds slice = std::chrono::microseconds(20))
        : mSlice(slice)
        , mStart(std::chrono::steady_clock::now())
    {
    }
    void Step()
    {
        ZpSpinPause();
        if ((++mSteps & 15) != 0)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now - mStart < mSlice)
            return;
        ZpYieldThread();
        mStart = std::chrono::steady_clock::now();
    }

private:
    std::chrono::microseconds mSlice;
    std::chrono::steady_clock::time_point mStart;
    uint32_t mSteps = 0;
};

// The heavy side of an asymmetric fence: when it returns, every thread of the process has passed
// a full memory fence. A thread whose side is only a compiler barrier (std::atomic_signal_fence)
// is then ordered against the caller as if both had fenced: of a store before the barrier on
// either side, at least one side's later load sees the other's store.
void ZpProcessWideFence();
