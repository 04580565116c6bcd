#include "core/zp_lock.h"

#include "core/zp_exception.h"

#include <atomic>
#include <vector>

namespace {

// Per-thread hold words of the ZpERWLocks, keyed by lock id. The inline part is trivially
// destructible (nothing to run at thread exit, which matters for a library that may be unloaded
// while host threads live on); a thread holding more locks at once than it has room for spills into
// a process-wide table. Entries whose word drops to 0 are removed, so balanced holds leave nothing.
struct HoldEntry
{
    uint64_t lockId;
    uint32_t word;
};

constexpr int kInlineHolds = 8;

struct HoldTable
{
    HoldEntry entries[kInlineHolds];
    int count;
};

thread_local HoldTable tHolds;

struct SpillEntry
{
    const HoldTable* thread;
    uint64_t lockId;
    uint32_t word;
};

struct SpillTable
{
    ZpLock lock;
    std::vector<SpillEntry> entries;
};

std::atomic<int32_t> sSpillCount{0};

SpillTable& getSpillTable()
{
    static SpillTable table;
    return table;
}

uint32_t readHoldWord(uint64_t lockId)
{
    HoldTable& table = tHolds;
    for (int i = 0; i < table.count; ++i)
    {
        if (table.entries[i].lockId == lockId)
            return table.entries[i].word;
    }
    if (sSpillCount.load(std::memory_order_acquire) == 0)
        return 0;
    SpillTable& spill = getSpillTable();
    ZpLockGuard guard(&spill.lock);
    for (const SpillEntry& e : spill.entries)
    {
        if (e.thread == &table && e.lockId == lockId)
            return e.word;
    }
    return 0;
}

void writeHoldWord(uint64_t lockId, uint32_t word)
{
    HoldTable& table = tHolds;
    for (int i = 0; i < table.count; ++i)
    {
        if (table.entries[i].lockId == lockId)
        {
            if (word != 0)
                table.entries[i].word = word;
            else
                table.entries[i] = table.entries[--table.count];
            return;
        }
    }
    if (sSpillCount.load(std::memory_order_acquire) != 0)
    {
        SpillTable& spill = getSpillTable();
        ZpLockGuard guard(&spill.lock);
        for (size_t i = 0; i < spill.entries.size(); ++i)
        {
            SpillEntry& e = spill.entries[i];
            if (e.thread == &table && e.lockId == lockId)
            {
                if (word != 0)
                    e.word = word;
                else
                {
                    spill.entries[i] = spill.entries.back();
                    spill.entries.pop_back();
                    sSpillCount.fetch_sub(1, std::memory_order_release);
                }
                return;
            }
        }
    }
    if (word == 0)
        return;
    if (table.count < kInlineHolds)
    {
        table.entries[table.count++] = HoldEntry{lockId, word};
        return;
    }
    SpillTable& spill = getSpillTable();
    ZpLockGuard guard(&spill.lock);
    spill.entries.push_back(SpillEntry{&table, lockId, word});
    sSpillCount.fetch_add(1, std::memory_order_release);
}

std::atomic<uint64_t> sNextLockId{1};

ZpLock& getDefaultEventLock()
{
    // Every event target asks for the lock when it is constructed, so the lock is built before any
    // static target and destroyed after it at exit.
    static ZpLock lock;
    return lock;
}

} // namespace

// ---------------------------------------------------------------- ZpSynchronizationObject

void ZpSynchronizationObject::WaitBegins(int32_t)
{
}

void ZpSynchronizationObject::Acquired(int32_t)
{
}

void ZpSynchronizationObject::WaitEnds(bool, int32_t)
{
}

bool ZpSynchronizationObject::Released(int32_t)
{
    return false;
}

int32_t ZpSynchronizationObject::Lock(int32_t mode, int32_t timeout)
{
    const int32_t m = mode & kModeMask;
    mInner.Lock(-1);
    WaitBegins(m);
    mInner.Unlock();
    if (timeout == -1)
    {
        mInner.Lock(-1);
        while (!CanAcquire(m))
        {
            mInner.Unlock();
            ZpYieldThread();
            mInner.Lock(-1);
        }
        Acquired(m);
        WaitEnds(true, m);
        mInner.Unlock();
        return 0;
    }
    const uint32_t start = ZpGetMilliseconds();
    for (;;)
    {
        mInner.Lock(-1);
        if (CanAcquire(m))
        {
            WaitEnds(true, m);
            Acquired(m);
            mInner.Unlock();
            return 0;
        }
        mInner.Unlock();
        ZpYieldThread();
        // Unsigned difference: correct across the clock's wrap-around.
        const uint32_t elapsed = ZpGetMilliseconds() - start;
        if (timeout <= 0 || elapsed >= static_cast<uint32_t>(timeout))
        {
            mInner.Lock(-1);
            WaitEnds(false, m);
            mInner.Unlock();
            return 1;
        }
    }
}

void ZpSynchronizationObject::Unlock(int32_t mode)
{
    mInner.Lock(-1);
    const bool free = Released(mode & kModeMask);
    mInner.Unlock();
    if (free && (mode & kNoYield) == 0)
        ZpYieldThread();
}

// ---------------------------------------------------------------- ZpERWLock

ZpERWLock::ZpERWLock()
    : mId(sNextLockId.fetch_add(1, std::memory_order_relaxed))
{
}

ZpERWLock::~ZpERWLock() = default;

int32_t ZpERWLock::GetReaders()
{
    ZpLockGuard guard(&mInner);
    return mReaders;
}

int32_t ZpERWLock::GetWriters()
{
    ZpLockGuard guard(&mInner);
    return mWriters;
}

int32_t ZpERWLock::GetWaitingWriters()
{
    ZpLockGuard guard(&mInner);
    return mWaitingWriters;
}

int32_t ZpERWLock::GetWaitingWritersReads()
{
    ZpLockGuard guard(&mInner);
    return mWaitingWritersReads;
}

uint32_t ZpERWLock::GetOwnWord() const
{
    return readHoldWord(mId);
}

void ZpERWLock::WaitBegins(int32_t mode)
{
    if (mode == 0)
        return;
    mWaitingWriters += 1;
    mWaitingWritersReads += static_cast<int32_t>(readHoldWord(mId) & 0xffff);
}

void ZpERWLock::WaitEnds(bool, int32_t mode)
{
    if (mode == 0)
        return;
    mWaitingWriters -= 1;
    mWaitingWritersReads -= static_cast<int32_t>(readHoldWord(mId) & 0xffff);
}

bool ZpERWLock::CanAcquire(int32_t mode)
{
    const uint32_t own = readHoldWord(mId);
    const uint32_t ownRead = own & 0xffff;
    const uint32_t ownWrite = own >> 16;
    if (mode == 0)
    {
        if (ownWrite > 0 || ownRead > 0)
            return true;
        return mWriters == 0 && mWaitingWriters == 0;
    }
    if (ownWrite > 0)
        return true;
    if (mWriters > 0)
        return false;
    return mReaders == mWaitingWritersReads;
}

void ZpERWLock::Acquired(int32_t mode)
{
    uint32_t own = readHoldWord(mId);
    if (mode == 0)
    {
        mReaders += 1;
        own += 1;
    }
    else
    {
        mWriters += 1;
        own += 0x10000;
    }
    writeHoldWord(mId, own);
}

bool ZpERWLock::Released(int32_t mode)
{
    uint32_t own = readHoldWord(mId);
    // A release without a matching hold of this thread changes nothing.
    if (mode == 0)
    {
        if ((own & 0xffff) == 0)
            return false;
        mReaders -= 1;
        own -= 1;
    }
    else
    {
        if ((own >> 16) == 0)
            return false;
        mWriters -= 1;
        own -= 0x10000;
    }
    writeHoldWord(mId, own);
    return mReaders == 0 && mWriters == 0;
}

// ---------------------------------------------------------------- guards

ZpLockGuard::ZpLockGuard(ZpSynchronizer* synchronizer, int32_t timeout)
    : mSynchronizer(synchronizer)
{
    if (mSynchronizer->Lock(timeout) != 0)
        ZpThrowUntranslated("Could not acquire mutex.");
}

ZpLockGuard::~ZpLockGuard()
{
    mSynchronizer->Unlock();
}

ZpOptionalLockGuard::ZpOptionalLockGuard(ZpSynchronizer* synchronizer, int32_t timeout)
{
    if (synchronizer == nullptr)
        return;
    if (synchronizer->Lock(timeout) != 0)
        ZpThrowUntranslated("Could not acquire mutex.");
    mSynchronizer = synchronizer;
}

ZpOptionalLockGuard::~ZpOptionalLockGuard()
{
    if (mSynchronizer != nullptr)
        mSynchronizer->Unlock();
}

ZpRWLockGuard::ZpRWLockGuard(ZpERWLock* lock, int32_t mode, int32_t timeout)
{
    if (lock == nullptr)
        return;
    if (lock->Lock(mode, timeout) != 0)
        ZpThrowUntranslated("Could not acquire emulated synchronization object.");
    mLock = lock;
    mMode = mode;
}

ZpRWLockGuard::~ZpRWLockGuard()
{
    if (mLock != nullptr)
        mLock->Unlock(mMode);
}

// ---------------------------------------------------------------- event lock

ZpSynchronizer* ZpEventLock = nullptr;

ZpSynchronizer* ZpGetEventLock()
{
    ZpSynchronizer* lock = ZpEventLock;
    return lock != nullptr ? lock : &getDefaultEventLock();
}

void ZpLockEvents()
{
    ZpGetEventLock()->Lock(-1);
}

void ZpUnlockEvents()
{
    ZpGetEventLock()->Unlock();
}
