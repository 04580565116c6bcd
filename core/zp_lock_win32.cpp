/*
 * Implements the same locks, clock, yield and process-wide fence on Win32 objects. ZpLock is a
 * critical section stored inside the object, while ZpMutex and ZpSemaphore own kernel handles that
 * their destructors close. Lock reports 0 for success and 1 for failure. The fence combines the
 * system call with a page-protection change, serialised by a static lock.
 */
#include "core/zp_lock.h"

#include "core/zp_platform_win32.h"

#include <mmsystem.h>

static_assert(sizeof(CRITICAL_SECTION) <= ZpLock::kStorageSize, "ZpLock storage too small");

namespace {

CRITICAL_SECTION* asSection(unsigned char* storage)
{
    return reinterpret_cast<CRITICAL_SECTION*>(storage);
}

// Each negative timeout becomes INFINITE; 0 polls and 250 waits up to 250 ms.
DWORD toWait(int32_t timeout)
{
    return timeout < 0 ? INFINITE : static_cast<DWORD>(timeout);
}

} // namespace

// ---------------------------------------------------------------- ZpLock

ZpLock::ZpLock()
{
    InitializeCriticalSection(asSection(mStorage));
}

ZpLock::~ZpLock()
{
    DeleteCriticalSection(asSection(mStorage));
}

int32_t ZpLock::Lock(int32_t timeout)
{
    // A critical section has no timed wait, so every timeout other than 0 blocks until it is free.
    // The owning thread may enter again and must leave as often as it entered.
    if (timeout == 0)
        return TryEnterCriticalSection(asSection(mStorage)) ? 0 : 1;
    EnterCriticalSection(asSection(mStorage));
    return 0;
}

void ZpLock::Unlock()
{
    LeaveCriticalSection(asSection(mStorage));
}

// ---------------------------------------------------------------- ZpMutex

ZpMutex::ZpMutex()
{
    // Unnamed and not owned at first, so the creating thread must call Lock like any other.
    mHandle = CreateMutexW(nullptr, FALSE, nullptr);
}

ZpMutex::~ZpMutex()
{
    if (mHandle != nullptr)
    {
        CloseHandle(mHandle);
        mHandle = nullptr;
    }
}

int32_t ZpMutex::Lock(int32_t timeout)
{
    if (mHandle == nullptr)
        return 0;
    const DWORD rc = WaitForSingleObject(mHandle, toWait(timeout));
    // WAIT_ABANDONED also grants ownership: the former owner ended while holding the mutex.
    // Reporting it as a failure would leave the mutex held by a caller that believes it has
    // nothing to release.
    return (rc == WAIT_OBJECT_0 || rc == WAIT_ABANDONED) ? 0 : 1;
}

void ZpMutex::Unlock()
{
    if (mHandle != nullptr)
        ReleaseMutex(mHandle);
}

// ---------------------------------------------------------------- ZpSemaphore

ZpSemaphore::ZpSemaphore()
{
    // Starts at 0, so Lock waits for an Unlock. The maximum is the largest LONG; a release that
    // would exceed it fails and leaves the count as it was.
    mHandle = CreateSemaphoreW(nullptr, 0, 0x7fffffff, nullptr);
}

ZpSemaphore::~ZpSemaphore()
{
    if (mHandle != nullptr)
    {
        CloseHandle(mHandle);
        mHandle = nullptr;
    }
}

int32_t ZpSemaphore::Lock(int32_t timeout)
{
    if (mHandle == nullptr)
        return 1;
    return WaitForSingleObject(mHandle, toWait(timeout)) == WAIT_OBJECT_0 ? 0 : 1;
}

void ZpSemaphore::Unlock()
{
    if (mHandle != nullptr)
        ReleaseSemaphore(mHandle, 1, nullptr);
}

// ---------------------------------------------------------------- clock and yield

uint32_t ZpGetMilliseconds()
{
    // Wraps to 0 after 2^32 ms, about 49.7 days; elapsed time stays right under unsigned
    // subtraction.
    return timeGetTime();
}

void ZpYieldThread()
{
    SwitchToThread();
}

void ZpProcessWideFence()
{
    FlushProcessWriteBuffers();
    // Wine (8.0) answers the call above without doing anything. Taking the write right of a page this
    // thread has just written makes the system flush it from the translation cache of every
    // processor that runs a thread of the process: that interrupt is a full fence there.
    static SRWLOCK lock = SRWLOCK_INIT;
    static void* page = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (page == nullptr)
        return;
    // Keeps another thread from closing the page between the unprotect and the increment, which
    // would make the write fault. Each run leaves the page without access, so the next must open
    // it again first.
    AcquireSRWLockExclusive(&lock);
    DWORD previous = 0;
    if (VirtualProtect(page, 4096, PAGE_READWRITE, &previous))
    {
        InterlockedIncrement(static_cast<volatile LONG*>(page));
        VirtualProtect(page, 4096, PAGE_NOACCESS, &previous);
    }
    ReleaseSRWLockExclusive(&lock);
}
