/*
 * Backs the opaque thread handle with a Win32 HANDLE: the new thread enters through runThread,
 * which passes the object to ZpThreadProc and returns its result as the exit code.
 */
#include "core/zp_thread.h"

#include "core/zp_platform_win32.h"
#include "core/zp_thread_internal.h"

namespace {

DWORD WINAPI runThread(LPVOID argument)
{
    // A run result of -1 becomes exit code 0xFFFFFFFF, the same code ZpTerminateSystemThread
    // passes.
    return static_cast<DWORD>(ZpThreadProc(static_cast<ZpThread*>(argument)));
}

} // namespace

void* ZpCreateSuspendedSystemThread(ZpThread* thread)
{
    return CreateThread(nullptr, 0, &runThread, thread, CREATE_SUSPENDED, nullptr);
}

void ZpResumeSystemThread(void* handle)
{
    // Resuming a running thread does nothing.
    ResumeThread(handle);
}

bool ZpSetSystemThreadPriority(void* handle, int32_t systemPriority)
{
    return SetThreadPriority(handle, systemPriority) != 0;
}

bool ZpWaitSystemThread(void* handle, int32_t milliseconds)
{
    // A time-out and a failed wait both give false.
    return WaitForSingleObject(handle, milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds)) == WAIT_OBJECT_0;
}

void ZpTerminateSystemThread(void* handle)
{
    TerminateThread(handle, 0xFFFFFFFF);
    // Termination is asynchronous; the handle is signalled once the thread is gone.
    WaitForSingleObject(handle, 5000);
}

void ZpCloseSystemThread(void* handle)
{
    CloseHandle(handle);
}

void ZpDetachSystemThread(void* handle)
{
    CloseHandle(handle);
}

bool ZpIsCurrentSystemThread(void* handle)
{
    // Ids are compared because GetCurrentThread returns a pseudo handle, which does not equal a
    // handle from CreateThread.
    return handle != nullptr && GetThreadId(handle) == GetCurrentThreadId();
}

void ZpRethrowIfThreadCancellation()
{
}
