/*
 * Implements the locks, millisecond clock, thread yield and process-wide fence on pthreads, POSIX
 * semaphores and Linux system calls. Lock reports 0 for success and 1 for failure, and a timeout
 * of 0 tries without waiting. ZpLock keeps its mutex inside the object, while ZpMutex and
 * ZpSemaphore keep theirs on the heap behind mHandle, which is set only after initialisation
 * succeeds. The fence asks the kernel through membarrier and otherwise falls back to changing the
 * protection of a private page.
 */
#include "core/zp_lock.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#endif

static_assert(sizeof(pthread_mutex_t) <= ZpLock::kStorageSize, "ZpLock storage too small");

namespace {

pthread_mutex_t* asMutex(unsigned char* storage)
{
    return reinterpret_cast<pthread_mutex_t*>(storage);
}

// Builds the absolute deadline that the timed pthread and semaphore waits expect; both measure it
// against CLOCK_REALTIME, so that clock must be read here. The nanoseconds must stay below one
// second or the wait fails with EINVAL, hence the carry: 1500 ms after 10 s + 700,000,000 ns gives
// 11 s + 1,200,000,000 ns, which becomes 12 s + 200,000,000 ns.
timespec deadlineAfter(int32_t milliseconds)
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    ts.tv_sec += milliseconds / 1000;
    ts.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (ts.tv_nsec >= 1000000000L)
    {
        ts.tv_sec += 1;
        ts.tv_nsec -= 1000000000L;
    }
    return ts;
}

} // namespace

// ---------------------------------------------------------------- ZpLock

ZpLock::ZpLock()
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // The owning thread may lock again without deadlock, but must unlock once for each successful
    // lock before another thread gets in.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(asMutex(mStorage), &attr);
    pthread_mutexattr_destroy(&attr);
}

ZpLock::~ZpLock()
{
    pthread_mutex_destroy(asMutex(mStorage));
}

int32_t ZpLock::Lock(int32_t timeout)
{
    // Only 0 is treated specially; every other timeout, positive ones included, waits without
    // limit.
    if (timeout == 0)
        return pthread_mutex_trylock(asMutex(mStorage)) == 0 ? 0 : 1;
    pthread_mutex_lock(asMutex(mStorage));
    return 0;
}

void ZpLock::Unlock()
{
    pthread_mutex_unlock(asMutex(mStorage));
}

// ---------------------------------------------------------------- ZpMutex

// A robust recursive mutex: an owner that ends while holding it leaves it to the next locker
// (EOWNERDEAD), like an abandoned Windows mutex.
ZpMutex::ZpMutex()
{
    auto* mutex = new pthread_mutex_t;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    if (pthread_mutex_init(mutex, &attr) == 0)
        mHandle = mutex;
    else
        delete mutex;
    pthread_mutexattr_destroy(&attr);
}

ZpMutex::~ZpMutex()
{
    if (mHandle != nullptr)
    {
        auto* mutex = static_cast<pthread_mutex_t*>(mHandle);
        pthread_mutex_destroy(mutex);
        delete mutex;
        mHandle = nullptr;
    }
}

int32_t ZpMutex::Lock(int32_t timeout)
{
    if (mHandle == nullptr)
        return 0;
    auto* mutex = static_cast<pthread_mutex_t*>(mHandle);
    int rc;
    if (timeout == -1)
        rc = pthread_mutex_lock(mutex);
    else if (timeout == 0)
        rc = pthread_mutex_trylock(mutex);
    else
    {
        const timespec deadline = deadlineAfter(timeout);
        rc = pthread_mutex_timedlock(mutex, &deadline);
    }
    // EOWNERDEAD means this thread now holds the mutex although its last owner ended without
    // unlocking. It must be marked consistent before it is unlocked, or later lock attempts fail
    // with ENOTRECOVERABLE.
    if (rc == EOWNERDEAD)
    {
        pthread_mutex_consistent(mutex);
        rc = 0;
    }
    return rc == 0 ? 0 : 1;
}

void ZpMutex::Unlock()
{
    if (mHandle != nullptr)
        pthread_mutex_unlock(static_cast<pthread_mutex_t*>(mHandle));
}

// ---------------------------------------------------------------- ZpSemaphore

ZpSemaphore::ZpSemaphore()
{
    auto* semaphore = new sem_t;
    // The count starts at 0, so the first Lock waits until some thread calls Unlock. The middle
    // argument 0 limits the semaphore to this process.
    if (sem_init(semaphore, 0, 0) == 0)
        mHandle = semaphore;
    else
        delete semaphore;
}

ZpSemaphore::~ZpSemaphore()
{
    if (mHandle != nullptr)
    {
        auto* semaphore = static_cast<sem_t*>(mHandle);
        sem_destroy(semaphore);
        delete semaphore;
        mHandle = nullptr;
    }
}

int32_t ZpSemaphore::Lock(int32_t timeout)
{
    if (mHandle == nullptr)
        return 1;
    auto* semaphore = static_cast<sem_t*>(mHandle);
    int rc;
    if (timeout == -1)
    {
        // A signal handler can end the wait early with EINTR, which is not a failure to report, so
        // the wait starts again.
        do
            rc = sem_wait(semaphore);
        while (rc != 0 && errno == EINTR);
    }
    else if (timeout == 0)
        rc = sem_trywait(semaphore);
    else
    {
        // The deadline is computed once, outside the loop; being absolute, it does not move when
        // an interrupted wait is repeated.
        const timespec deadline = deadlineAfter(timeout);
        do
            rc = sem_timedwait(semaphore, &deadline);
        while (rc != 0 && errno == EINTR);
    }
    return rc == 0 ? 0 : 1;
}

void ZpSemaphore::Unlock()
{
    if (mHandle != nullptr)
        sem_post(static_cast<sem_t*>(mHandle));
}

// ---------------------------------------------------------------- clock and yield

uint32_t ZpGetMilliseconds()
{
    // The monotonic clock does not jump when the wall time is set. 3 s + 250,000,000 ns gives
    // 3250. The 32-bit result wraps after about 49.7 days, so compare two readings by unsigned
    // subtraction, not by order.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                 static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

void ZpYieldThread()
{
    sched_yield();
}

namespace {

#if defined(__linux__)
long membarrier(int command)
{
    return syscall(__NR_membarrier, command, 0, 0);
}
#endif

// Without the system call: taking the write right of a page every thread may have in its
// translation cache makes the kernel interrupt each processor that runs one of the process's
// threads, and an interrupt is a full fence there.
class PageFence
{
public:
    PageFence()
    {
        mSize = size_t(sysconf(_SC_PAGESIZE));
        mPage = mmap(nullptr, mSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mPage == MAP_FAILED)
            mPage = nullptr;
    }
    void Run()
    {
        // One thread at a time may run the open, write, close sequence; otherwise another thread
        // could close the page just before the write below, which would then fault.
        const std::lock_guard<std::mutex> guard(mMutex);
        if (mPage == nullptr || mprotect(mPage, mSize, PROT_READ | PROT_WRITE) != 0)
        {
            std::atomic_thread_fence(std::memory_order_seq_cst);
            return;
        }
        // The write puts a writable translation of the page into this processor's cache, so that
        // there is a right to withdraw in the next step.
        __atomic_add_fetch(static_cast<int*>(mPage), 1, __ATOMIC_SEQ_CST);
        mprotect(mPage, mSize, PROT_NONE);
    }

private:
    std::mutex mMutex;
    void* mPage = nullptr;
    size_t mSize = 0;
};

} // namespace

void ZpProcessWideFence()
{
#if defined(__linux__)
    // The kernel accepts the expedited command only from a process that has registered for it. The
    // static registers once and remembers the answer; a refusal, or a later failure of the command
    // itself, leads to the page fallback.
    static const bool expedited = membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
    if (expedited && membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0)
        return;
#endif
    static PageFence fallback;
    fallback.Run();
}
