#include "core/zp_thread.h"

#include "core/zp_exception.h"
#include "core/zp_thread_internal.h"

#include <algorithm>
#include <vector>

std::atomic<bool> ZpLibraryUnloading{false};

namespace {

struct PriorityInfo
{
    const char* name;
    int32_t systemPriority;
};

constexpr PriorityInfo kPriorities[ZpThread::kPriorityCount] = {
    {"Idle", -15}, {"Lowest", -2}, {"Low", -1}, {"Normal", 0}, {"High", 1}, {"Highest", 2}, {"Critical", 15},
};

struct InstanceThreads
{
    ZpLock lock;
    std::vector<ZpThread*> threads;
};

InstanceThreads& getInstanceThreads()
{
    static InstanceThreads registry;
    return registry;
}

// How long Kill tries for the event lock before it kills a thread that may hold it.
constexpr uint32_t kKillEventLockMilliseconds = 500;

// How long the unload gives a thread asked to stop to leave its run before it is killed.
constexpr uint32_t kUnloadEndMilliseconds = 1000;

} // namespace

const char* ZpThread::GetPriorityName(int32_t index)
{
    return index >= 0 && index < kPriorityCount ? kPriorities[index].name : "";
}

int32_t ZpThread::GetSystemPriority(int32_t index)
{
    return kPriorities[std::clamp(index, 0, kPriorityCount - 1)].systemPriority;
}

ZpThread::ZpThread() : mOnThreadNotify(*new ZpEvent<ZpOnThreadNotifyParams>)
{
    ZpLockGuard guard(&mThreadLock);
    mStopFlag = false;
}

ZpThread::~ZpThread()
{
    ZpGuardEntry("ZpThread::~ZpThread", [this] {
        SetStopWithLastInstance(false);
        ZpLockGuard control(&mControl);
        if (mHandle == nullptr)
            return;
        {
            ZpLockGuard guard(&mThreadLock);
            mStopFlag = true;
        }
        mWakeUp.Unlock();
        if (ZpIsCurrentSystemThread(mHandle))
        {
            // Deleted by its own run procedure: the thread ends by itself right after.
            ZpDetachSystemThread(mHandle);
            mHandle = nullptr;
        }
        else if (ZpLibraryUnloading.load())
            EndAtUnload();
        else
        {
            // A thread that was created but never started sees the stop flag and ends at once.
            ZpResumeSystemThread(mHandle);
            ZpWaitSystemThread(mHandle, -1);
            ZpCloseSystemThread(mHandle);
            mHandle = nullptr;
        }
    });
    // After a kill inside an event's locked section the event lock may belong to the dead thread.
    if (!mKilledInEvents.load())
        delete &mOnThreadNotify;
}

int32_t ZpThread::Thread()
{
    return 0;
}

void ZpThread::AfterThread()
{
}

void ZpThread::EnsureSystemThread()
{
    ZpLockGuard control(&mControl);
    if (mHandle != nullptr)
        return;
    mHandle = ZpCreateSuspendedSystemThread(this);
    if (mHandle == nullptr)
        ZpThrow("Could not create system thread.");
}

void ZpThread::Start()
{
    ZpLockGuard control(&mControl);
    {
        ZpLockGuard guard(&mThreadLock);
        mStopFlag = false;
    }
    // A thread whose run ended (or is ending) is awaited and forgotten, so that Start runs it again.
    if (mHandle != nullptr && !ZpIsCurrentSystemThread(mHandle))
    {
        bool ended;
        {
            ZpLockGuard guard(&mThreadLock);
            ended = mRunEnded;
        }
        if (ended)
        {
            ZpWaitSystemThread(mHandle, -1);
            ForgetLocked();
        }
    }
    EnsureSystemThread();
    ZpResumeSystemThread(mHandle);
}

void ZpThread::SetPriority(int32_t index)
{
    ZpLockGuard control(&mControl);
    EnsureSystemThread();
    if (!ZpSetSystemThreadPriority(mHandle, GetSystemPriority(index)))
        ZpThrow("Could not set thread priority.");
}

void ZpThread::RequestStop()
{
    {
        ZpLockGuard guard(&mThreadLock);
        mStopFlag = true;
    }
    mWakeUp.Unlock();
}

bool ZpThread::Wait(int32_t milliseconds)
{
    // The control mutex stays held while waiting, so the handle is not closed under the wait.
    ZpLockGuard control(&mControl);
    if (mHandle == nullptr)
        return true;
    if (ZpLibraryUnloading.load())
    {
        EndAtUnload();
        return true;
    }
    if (ZpIsCurrentSystemThread(mHandle))
        return false;
    // A stopped thread that was never started could not end otherwise.
    if (IsStopRequested())
        ZpResumeSystemThread(mHandle);
    if (!ZpWaitSystemThread(mHandle, milliseconds))
        return false;
    ForgetLocked();
    return true;
}

void ZpThread::ResetHandle()
{
    ZpLockGuard control(&mControl);
    if (mHandle != nullptr && !ZpIsCurrentSystemThread(mHandle))
        ForgetLocked();
}

void ZpThread::ForgetLocked()
{
    ZpCloseSystemThread(mHandle);
    mHandle = nullptr;
    ZpLockGuard guard(&mThreadLock);
    ResetRunState();
}

void ZpThread::ResetRunState()
{
    mRunResult = -2;
    mStopFlag = false;
    mRunEnded = false;
    mRunBegun = false;
    mRunLeft = false;
}

void ZpThread::EndAtUnload()
{
    ZpLockGuard control(&mControl);
    if (mHandle == nullptr || ZpIsCurrentSystemThread(mHandle))
        return;
    // A thread that never began its run (not started, or still in the system's start-up, which
    // waits for the loader lock) is killed at once. One in its run sees the stop request and leaves
    // the run procedure; its system exit then waits for the loader lock that the unload holds, so
    // it is let go there, holding nothing, and ends once the unload is done.
    if (mRunBegun.load())
    {
        RequestStop();
        for (const uint32_t start = ZpGetMilliseconds(); ZpGetMilliseconds() - start <= kUnloadEndMilliseconds;)
        {
            if (ZpWaitSystemThread(mHandle, 1) || mRunLeft.load())
            {
                ZpCloseSystemThread(mHandle);
                mHandle = nullptr;
                ResetRunState();
                return;
            }
        }
    }
    Kill();
}

void ZpThread::Kill()
{
    // The control mutex is a system mutex: one abandoned by the terminated thread is acquired.
    ZpLockGuard control(&mControl);
    if (mHandle == nullptr || ZpIsCurrentSystemThread(mHandle))
        return;
    // Holding the event lock, the killer knows the thread is outside every event's locked section
    // (a thread waiting for the lock holds nothing of it). The lock is only tried, never awaited: a
    // thread that keeps it is killed all the same and its object marked.
    ZpSynchronizer* events = ZpGetEventLock();
    bool holdsEvents = false;
    for (const uint32_t start = ZpGetMilliseconds(); !(holdsEvents = events->Lock(0) == 0);)
    {
        if (ZpGetMilliseconds() - start > kKillEventLockMilliseconds)
            break;
        ZpYieldThread();
    }
    if (!holdsEvents)
        mKilledInEvents = true;
    ZpTerminateSystemThread(mHandle);
    if (holdsEvents)
        events->Unlock();
    ZpCloseSystemThread(mHandle);
    mHandle = nullptr;
    ResetRunState();
}

void ZpThread::Stop()
{
    // No Start from another thread can slip in between the request and the wait.
    ZpLockGuard control(&mControl);
    RequestStop();
    Wait(-1);
}

bool ZpThread::IsStopRequested()
{
    return mStopFlag;
}

bool ZpThread::HasSystemThread()
{
    ZpLockGuard control(&mControl);
    return mHandle != nullptr;
}

int32_t ZpThread::GetRunResult()
{
    return mRunResult;
}

bool ZpThread::WaitForWakeUp(int32_t milliseconds)
{
    return mWakeUp.Lock(milliseconds) == 0;
}

void ZpThread::SetStopWithLastInstance(bool stop)
{
    InstanceThreads& registry = getInstanceThreads();
    ZpLockGuard guard(&registry.lock);
    if (stop == mStopWithLastInstance)
        return;
    mStopWithLastInstance = stop;
    if (stop)
        registry.threads.push_back(this);
    else
        registry.threads.erase(std::remove(registry.threads.begin(), registry.threads.end(), this),
                               registry.threads.end());
}

void ZpStopInstanceThreads()
{
    // The registry stays locked while threads are stopped, so none of them is destroyed meanwhile.
    InstanceThreads& registry = getInstanceThreads();
    ZpLockGuard guard(&registry.lock);
    for (ZpThread* thread : registry.threads)
    {
        ZpGuardEntry("ZpStopInstanceThreads", [thread] {
            thread->RequestStop();
            thread->Wait(-1);
        });
    }
}

int32_t ZpThreadProc(ZpThread* thread)
{
    thread->mRunBegun = true;
    // Set once the object may be gone: deleted, or notified to a processor whose handler may delete
    // it. Until then each way out marks the last access to the object (see EndAtUnload): past it
    // only the return runs here.
    bool released = false;
    try
    {
        bool stopped = false;
        {
            ZpLockGuard guard(&thread->mThreadLock);
            stopped = thread->mStopFlag;
            if (stopped)
                thread->mRunEnded = true;
        }
        if (stopped)
        {
            // After the guard: the lock is part of the object.
            thread->mRunLeft = true;
            return 0;
        }
        int32_t result = -1;
        try
        {
            result = thread->Thread();
            ZpLockGuard guard(&thread->mThreadLock);
            thread->mRunResult = result;
            thread->mRunEnded = true;
        }
        catch (const ZpException&)
        {
            ZpLockGuard guard(&thread->mThreadLock);
            thread->mRunEnded = true;
            result = -1;
        }
        catch (...)
        {
            ZpRethrowIfThreadCancellation();
            {
                ZpLockGuard guard(&thread->mThreadLock);
                thread->mRunEnded = true;
            }
            throw;
        }
        thread->AfterThread();
        // Read everything needed before notifying: a handler on the processor's thread may destroy
        // the object as soon as the record is posted. An unloading library delivers nothing more:
        // the processor may be going too.
        const bool autoDelete = thread->mAutoDelete;
        ZpEventProcessor* processor = thread->mNotifyProcessor;
        if (processor != nullptr && !ZpLibraryUnloading.load())
        {
            released = true;
            thread->mOnThreadNotify.Post(processor, thread);
            processor->WakeUp();
        }
        if (autoDelete)
        {
            released = true;
            delete thread;
        }
        if (!released)
            thread->mRunLeft = true;
        return result;
    }
    catch (const ZpException&)
    {
        if (!released)
            thread->mRunLeft = true;
        return -1;
    }
    catch (...)
    {
        ZpRethrowIfThreadCancellation();
        ZpReportUnexpectedException("ZpThreadProc");
        if (!released)
            thread->mRunLeft = true;
        return -1;
    }
}
