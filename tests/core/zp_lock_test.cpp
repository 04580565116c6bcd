/*
 * Exercises the locking classes with real threads: plain locks, a mutex, a semaphore, scoped
 * guards, a reentrant read/write lock and the replaceable event lock. Throughout, Lock returns 0
 * when the hold was obtained and 1 when it was not; a timeout of 0 tries once and -1 waits without
 * limit. Since holds belong to threads, a test plays a rival owner by starting a thread and
 * joining it at once, which also makes its plain result variables readable afterwards. Where two
 * threads must overlap, atomics and eventually() establish the order before anything is checked.
 */
#include "core/zp_exception.h"
#include "core/zp_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Spins (yielding) until the predicate holds or two seconds pass.
template <class Predicate>
bool eventually(Predicate predicate)
{
    // The predicate is tested before the clock, so a condition that already holds succeeds without
    // waiting, and one that never holds fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!predicate())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Refuses every Lock whatever the timeout, which forces a guard onto its failure path; mUnlocks
// shows whether the guard released something it never held.
class FailingSynchronizer : public ZpSynchronizer
{
public:
    int32_t Lock(int32_t) override { return 1; }
    void Unlock() override { ++mUnlocks; }
    int mUnlocks = 0;
};

} // namespace

TEST(ZpLock, TryLockFailsOnlyAgainstOtherThreads)
{
    ZpLock lock;
    EXPECT_EQ(lock.Lock(0), 0);
    EXPECT_EQ(lock.Lock(0), 0); // re-entrant
    int32_t other = -1;
    std::thread([&] { other = lock.Lock(0); }).join();
    EXPECT_EQ(other, 1);
    // Two holds need two releases. After only one, the next thread's Lock(0) would still return 1.
    lock.Unlock();
    lock.Unlock();
    std::thread([&] {
        // The thread that takes the hold also gives it back, because ownership is per thread.
        other = lock.Lock(0);
        lock.Unlock();
    }).join();
    EXPECT_EQ(other, 0);
}

// With ZpLock a timeout of 50 is no limit: the holder sleeps for 300 ms, yet Lock(50) returns 0
// rather than giving up with 1.
TEST(ZpLock, PositiveTimeoutWaitsWithoutLimit)
{
    ZpLock lock;
    std::atomic<bool> held{false};
    std::thread holder([&] {
        lock.Lock(-1);
        held = true;
        std::this_thread::sleep_for(300ms);
        lock.Unlock();
    });
    ASSERT_TRUE(eventually([&] { return held.load(); }));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(lock.Lock(50), 0);
    // The bound is below 300 ms because part of the holder's sleep may pass before start is read,
    // but well above 50 ms, so a lock that honoured the timeout would fail here.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    lock.Unlock();
    holder.join();
}

#if !defined(__SANITIZE_THREAD__)
// An owner that ends without releasing leaves the mutex to the next locker. (ThreadSanitizer
// reports the abandoned lock itself, which is the point of the test.)
TEST(ZpMutex, AbandonedMutexIsAcquired)
{
    ZpMutex mutex;
    std::thread([&] { EXPECT_EQ(mutex.Lock(-1), 0); }).join();
    // Taking over from an ended owner yields the ordinary 0, not a separate result. The 1000 ms
    // limit turns a mutex that stayed locked into a failure instead of a hang.
    EXPECT_EQ(mutex.Lock(1000), 0);
    mutex.Unlock();
}
#endif

// Unlike ZpLock, ZpMutex honours a positive timeout. The owner is blocked in join() while the
// other thread asks, so a wait without limit would deadlock here.
TEST(ZpMutex, TimesOutAgainstOwnerAndIsReentrant)
{
    ZpMutex mutex;
    ASSERT_EQ(mutex.Lock(-1), 0);
    ASSERT_EQ(mutex.Lock(0), 0);
    int32_t other = -1;
    std::thread([&] { other = mutex.Lock(30); }).join();
    EXPECT_EQ(other, 1);
    mutex.Unlock();
    mutex.Unlock();
}

// The count starts at 0, so the first two attempts fail. Two Unlocks raise it to 2, two Locks
// bring it back to 0, and the third attempt returns 1 again.
TEST(ZpSemaphore, CountsWakeUps)
{
    ZpSemaphore semaphore;
    EXPECT_EQ(semaphore.Lock(0), 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(semaphore.Lock(40), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
    semaphore.Unlock();
    semaphore.Unlock();
    EXPECT_EQ(semaphore.Lock(0), 0);
    EXPECT_EQ(semaphore.Lock(-1), 0);
    EXPECT_EQ(semaphore.Lock(0), 1);
    // The wake-up comes from a thread that never locked, as a semaphore has no owner. Either order
    // passes: an Unlock that arrives before the wait is counted and consumed later.
    std::thread waker([&] {
        std::this_thread::sleep_for(20ms);
        semaphore.Unlock();
    });
    EXPECT_EQ(semaphore.Lock(-1), 0);
    waker.join();
}

TEST(ZpLockGuard, FailureThrowsAndNullGuardsDoNothing)
{
    FailingSynchronizer failing;
    try
    {
        // The constructor throws, so the guard never exists and its destructor does not run; that
        // is why mUnlocks stays 0 below.
        ZpLockGuard guard(&failing, -1);
        FAIL() << "no exception";
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8String(), "Could not acquire mutex.");
        EXPECT_EQ(e.GetCode(), 0);
    }
    EXPECT_THROW(ZpOptionalLockGuard(&failing, -1), ZpException);
    EXPECT_EQ(failing.mUnlocks, 0); // nothing held, nothing released
    EXPECT_NO_THROW(ZpOptionalLockGuard(nullptr, -1));
    EXPECT_NO_THROW(ZpRWLockGuard(nullptr, 1, -1));

    ZpERWLock lock;
    // In contrast to ZpMutex, this write hold outlives its thread and is not handed on, so the
    // read guard with timeout 0 has to throw.
    std::thread([&] { lock.Lock(ZpERWLock::kWrite, -1); }).join(); // a hold that is never released
    try
    {
        ZpRWLockGuard guard(&lock, ZpERWLock::kRead, 0);
        FAIL() << "no exception";
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8String(), "Could not acquire emulated synchronization object.");
    }
    // The refused read must not stay counted.
    EXPECT_EQ(lock.GetReaders(), 0);
}

TEST(ZpERWLock, WriterReentersForReadAndWrite)
{
    ZpERWLock lock;
    ASSERT_EQ(lock.Lock(ZpERWLock::kWrite, -1), 0);
    EXPECT_EQ(lock.Lock(ZpERWLock::kRead, 0), 0);
    EXPECT_EQ(lock.Lock(ZpERWLock::kWrite, 0), 0);
    // The own word packs this thread's holds: reads in the low 16 bits, writes above them. Two
    // writes and one read give 2 * 0x10000 + 1 = 0x20001.
    EXPECT_EQ(lock.GetOwnWord(), 0x20001u);
    int32_t otherRead = -1;
    int32_t otherWrite = -1;
    std::thread([&] {
        otherRead = lock.Lock(ZpERWLock::kRead, 0);
        otherWrite = lock.Lock(ZpERWLock::kWrite, 0);
        // The word is per thread, so a thread whose attempts both failed sees 0 even while another
        // holds the lock.
        EXPECT_EQ(lock.GetOwnWord(), 0u);
    }).join();
    EXPECT_EQ(otherRead, 1);
    EXPECT_EQ(otherWrite, 1);
    EXPECT_EQ(lock.GetWaitingWriters(), 0);
    // Releases need not mirror the order of the locks; each mode is counted by itself. The
    // kNoYield flag can be combined with the mode and the call still releases a write.
    lock.Unlock(ZpERWLock::kWrite);
    lock.Unlock(ZpERWLock::kRead);
    lock.Unlock(ZpERWLock::kWrite | ZpSynchronizationObject::kNoYield);
    EXPECT_EQ(lock.GetOwnWord(), 0u);
    EXPECT_EQ(lock.GetReaders(), 0);
    EXPECT_EQ(lock.GetWriters(), 0);
    // An unmatched release changes nothing.
    lock.Unlock(ZpERWLock::kRead);
    EXPECT_EQ(lock.GetReaders(), 0);
}

// Each thread's holds are tracked per lock. Owning a for writing must not pass for re-entry on b,
// whose write hold belongs to a thread that has ended.
TEST(ZpERWLock, HoldsOfOneLockDoNotOpenAnother)
{
    ZpERWLock a;
    ZpERWLock b;
    ASSERT_EQ(a.Lock(ZpERWLock::kWrite, -1), 0);
    std::thread([&] { EXPECT_EQ(b.Lock(ZpERWLock::kWrite, -1), 0); }).join();
    EXPECT_EQ(b.Lock(ZpERWLock::kRead, 0), 1);
    EXPECT_EQ(b.Lock(ZpERWLock::kWrite, 0), 1);
    a.Unlock(ZpERWLock::kWrite);
}

TEST(ZpERWLock, TimedWriteAttemptRestoresCounters)
{
    ZpERWLock lock;
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread reader([&] {
        lock.Lock(ZpERWLock::kRead, -1);
        held = true;
        // Keeps the second read in place until the main thread has checked every counter.
        while (!release)
            std::this_thread::yield();
        lock.Unlock(ZpERWLock::kRead);
    });
    ASSERT_TRUE(eventually([&] { return held.load(); }));
    ASSERT_EQ(lock.Lock(ZpERWLock::kRead, -1), 0);
    // This thread holds one read; the other reader blocks the upgrade.
    EXPECT_EQ(lock.Lock(ZpERWLock::kWrite, 0), 1);
    EXPECT_EQ(lock.Lock(ZpERWLock::kWrite, 30), 1);
    // A write attempt that times out has to undo its registration as a waiter while keeping the
    // caller's read: both waiting counters return to 0, two readers remain and the own word is
    // still 1.
    EXPECT_EQ(lock.GetWaitingWriters(), 0);
    EXPECT_EQ(lock.GetWaitingWritersReads(), 0);
    EXPECT_EQ(lock.GetReaders(), 2);
    EXPECT_EQ(lock.GetOwnWord(), 1u);
    release = true;
    reader.join();
    // Now the upgrade goes through.
    EXPECT_EQ(lock.Lock(ZpERWLock::kWrite, 0), 0);
    lock.Unlock(ZpERWLock::kWrite);
    lock.Unlock(ZpERWLock::kRead);
}

TEST(ZpERWLock, WaitingWriterBlocksNewReadersButNotReentrantOnes)
{
    ZpERWLock lock;
    ASSERT_EQ(lock.Lock(ZpERWLock::kRead, -1), 0);
    std::atomic<bool> writerIn{false};
    std::thread writer([&] {
        lock.Lock(ZpERWLock::kWrite, -1);
        writerIn = true;
        lock.Unlock(ZpERWLock::kWrite);
    });
    // The writer must be queued first; otherwise the new reader could slip in ahead of it and get
    // 0.
    ASSERT_TRUE(eventually([&] { return lock.GetWaitingWriters() == 1; }));
    int32_t newReader = -1;
    std::thread([&] { newReader = lock.Lock(ZpERWLock::kRead, 20); }).join();
    EXPECT_EQ(newReader, 1);
    // Re-entry of a reader that holds the lock never deadlocks against the waiting writer.
    EXPECT_EQ(lock.Lock(ZpERWLock::kRead, 0), 0);
    EXPECT_FALSE(writerIn.load());
    // Both reads, the first and the re-entered one, have to go before the writer can enter, or
    // join() would never return.
    lock.Unlock(ZpERWLock::kRead);
    lock.Unlock(ZpERWLock::kRead);
    writer.join();
    EXPECT_TRUE(writerIn.load());
}

TEST(ZpERWLock, UpgradeWaitsForOtherReader)
{
    ZpERWLock lock;
    std::atomic<bool> otherHolds{false};
    std::atomic<bool> upgraded{false};
    std::atomic<bool> releaseOther{false};
    std::thread other([&] {
        lock.Lock(ZpERWLock::kRead, -1);
        otherHolds = true;
        while (!releaseOther)
            std::this_thread::yield();
        lock.Unlock(ZpERWLock::kRead);
    });
    ASSERT_TRUE(eventually([&] { return otherHolds.load(); }));
    std::thread upgrader([&] {
        lock.Lock(ZpERWLock::kRead, -1);
        lock.Lock(ZpERWLock::kWrite, -1);
        upgraded = true;
        lock.Unlock(ZpERWLock::kWrite);
        lock.Unlock(ZpERWLock::kRead);
    });
    ASSERT_TRUE(eventually([&] { return lock.GetWaitingWriters() == 1; }));
    // Gives an upgrade granted too early time to show itself before the flag is checked.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(upgraded.load());
    releaseOther = true;
    other.join();
    upgrader.join();
    EXPECT_TRUE(upgraded.load());
    EXPECT_EQ(lock.GetReaders(), 0);
}

TEST(ZpERWLock, TwoUpgradersOneWinsOtherWaitsForItsRead)
{
    ZpERWLock lock;
    std::atomic<int> readersIn{0};
    std::atomic<int> writersInside{0};
    std::atomic<int> maxInside{0};
    std::atomic<int> done{0};
    auto upgrader = [&] {
        lock.Lock(ZpERWLock::kRead, -1);
        ++readersIn;
        // Neither thread asks for the write until both hold a read. If each waited for the other's
        // read to be released, both would block forever, so a waiting upgrader's read must not
        // stop the other one.
        while (readersIn < 2)
            std::this_thread::yield();
        lock.Lock(ZpERWLock::kWrite, -1);
        const int inside = ++writersInside;
        int seen = maxInside;
        // Raises maxInside to the highest value seen. A failed exchange reloads seen, so the loop
        // ends once the stored maximum is at least inside; with proper exclusion it goes from 0 to
        // 1 and stays there.
        while (inside > seen && !maxInside.compare_exchange_weak(seen, inside))
        {
        }
        std::this_thread::sleep_for(10ms);
        --writersInside;
        lock.Unlock(ZpERWLock::kWrite);
        // Keeps the read for a while after the write is released, while the other upgrader may
        // still be waiting.
        std::this_thread::sleep_for(10ms);
        lock.Unlock(ZpERWLock::kRead);
        ++done;
    };
    std::thread a(upgrader);
    std::thread b(upgrader);
    a.join();
    b.join();
    EXPECT_EQ(done.load(), 2);
    EXPECT_EQ(maxInside.load(), 1);
    EXPECT_EQ(lock.GetReaders(), 0);
    EXPECT_EQ(lock.GetWriters(), 0);
}

// More locks held at once than a thread's inline table holds: the spill table keeps them apart.
TEST(ZpERWLock, ManyLocksHeldByOneThread)
{
    constexpr int kCount = 20;
    std::vector<std::unique_ptr<ZpERWLock>> locks;
    for (int i = 0; i < kCount; ++i)
        locks.push_back(std::make_unique<ZpERWLock>());
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(locks[i]->Lock(i % 2 == 0 ? ZpERWLock::kRead : ZpERWLock::kWrite, -1), 0);
    // Even indexes hold one read (1), odd ones one write (0x10000), so mixed-up entries would show
    // as a wrong word.
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(locks[i]->GetOwnWord(), i % 2 == 0 ? 1u : 0x10000u) << i;
    std::thread([&] {
        for (int i = 0; i < kCount; ++i)
            EXPECT_EQ(locks[i]->Lock(ZpERWLock::kWrite, 0), 1) << i;
    }).join();
    for (int i = kCount; i-- > 0;)
        locks[i]->Unlock(i % 2 == 0 ? ZpERWLock::kRead : ZpERWLock::kWrite);
    // A fresh thread can write-lock each one only if no hold was left behind.
    std::thread([&] {
        for (int i = 0; i < kCount; ++i)
        {
            EXPECT_EQ(locks[i]->Lock(ZpERWLock::kWrite, 0), 0) << i;
            locks[i]->Unlock(ZpERWLock::kWrite);
        }
    }).join();
}

// Readers, writers, nested holds and upgrades from many threads: writers are alone while they run,
// readers see a consistent value, and every counter returns to 0.
TEST(ZpERWLock, StressReadersWritersAndUpgrades)
{
    ZpERWLock lock;
    std::atomic<int> runningReaders{0};
    std::atomic<int> runningWriters{0};
    std::atomic<int> violations{0};
    // Deliberately not atomic: the lock alone protects the pair. Writers bump the two elements in
    // separate steps, so a reader let in between would see them differ.
    long long guarded[2] = {0, 0}; // writers keep both equal
    constexpr int kThreads = 8;
    constexpr int kRounds = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            // A fixed seed per thread repeats the same sequence of kinds on each run, though not
            // the same interleaving.
            std::mt19937 random(static_cast<unsigned>(t * 7919 + 1));
            for (int round = 0; round < kRounds; ++round)
            {
                // 0 is a read, 1 a nested read, 2 a write and 3 a read upgraded to a write.
                const int kind = static_cast<int>(random() % 4);
                if (kind == 0 || kind == 1)
                {
                    ZpRWLockGuard read(&lock, ZpERWLock::kRead);
                    // Raised after locking and lowered before release, so a nonzero value means
                    // the hold is really in place.
                    ++runningReaders;
                    if (runningWriters != 0)
                        ++violations;
                    if (guarded[0] != guarded[1])
                        ++violations;
                    if (kind == 1)
                    {
                        ZpRWLockGuard again(&lock, ZpERWLock::kRead); // re-entry
                        if (guarded[0] != guarded[1])
                            ++violations;
                    }
                    --runningReaders;
                }
                else
                {
                    const bool upgrade = kind == 3;
                    if (upgrade)
                        lock.Lock(ZpERWLock::kRead, -1);
                    {
                        ZpRWLockGuard write(&lock, ZpERWLock::kWrite);
                        // Upgraders do not count themselves in runningReaders; their reads may
                        // legitimately coexist with a running writer while they wait.
                        if (++runningWriters != 1 || runningReaders != 0)
                            ++violations;
                        ++guarded[0];
                        {
                            ZpRWLockGuard nested(&lock, ZpERWLock::kWrite);
                            ZpRWLockGuard nestedRead(&lock, ZpERWLock::kRead);
                            ++guarded[1];
                        }
                        --runningWriters;
                    }
                    if (upgrade)
                        lock.Unlock(ZpERWLock::kRead);
                }
            }
            // Has to run inside the worker, since the word describes the calling thread only.
            EXPECT_EQ(lock.GetOwnWord(), 0u);
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(violations.load(), 0);
    EXPECT_EQ(guarded[0], guarded[1]);
    EXPECT_EQ(lock.GetReaders(), 0);
    EXPECT_EQ(lock.GetWriters(), 0);
    EXPECT_EQ(lock.GetWaitingWriters(), 0);
    EXPECT_EQ(lock.GetWaitingWritersReads(), 0);
}

TEST(ZpEventLock, DefaultLockIsReentrantAndReplaceable)
{
    ZpLockEvents();
    ZpLockEvents();
    int32_t other = -1;
    std::thread([&] { other = ZpGetEventLock()->Lock(0); }).join();
    EXPECT_EQ(other, 1);
    ZpUnlockEvents();
    ZpUnlockEvents();

    ZpLock shared;
    // The pointer is global and shared is local, so the old value must be put back before shared
    // is destroyed.
    ZpSynchronizer* previous = ZpEventLock;
    ZpEventLock = &shared;
    EXPECT_EQ(ZpGetEventLock(), &shared);
    ZpEventLock = previous;
}
