#include "core/zp_thread.h"

#include "core/zp_thread_internal.h"

#include <cerrno>
#include <condition_variable>
#include <cxxabi.h>
#include <mutex>
#include <pthread.h>

namespace {

// A pthread cannot start suspended: it waits at a start gate until it is resumed. The end is
// signalled through a flag so that any number of waiters can wait with a timeout; the thread is
// joined when its record is closed.
struct PosixThread
{
    pthread_t id{};
    ZpThread* object = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    bool resumed = false;
    bool ended = false;
    bool joined = false;
    bool detached = false;
};

struct EndSignal
{
    PosixThread* record;
    ~EndSignal()
    {
        // Also runs when the thread is cancelled (the cancellation unwinds the stack).
        bool release;
        {
            std::lock_guard<std::mutex> lock(record->mutex);
            record->ended = true;
            record->changed.notify_all();
            release = record->detached;
        }
        if (release)
            delete record;
    }
};

void* runThread(void* argument)
{
    auto* record = static_cast<PosixThread*>(argument);
    EndSignal end{record};
    {
        std::unique_lock<std::mutex> lock(record->mutex);
        while (!record->resumed)
        {
            // A cancellation point while the thread is still "suspended".
            // The condition variable's wait must not be cancelled (it is noexcept).
            lock.unlock();
            pthread_testcancel();
            int previous = 0;
            pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous);
            lock.lock();
            if (!record->resumed)
                record->changed.wait_for(lock, std::chrono::milliseconds(20));
            pthread_setcancelstate(previous, nullptr);
        }
    }
    const int32_t result = ZpThreadProc(record->object);
    return reinterpret_cast<void*>(static_cast<intptr_t>(result));
}

} // namespace

void* ZpCreateSuspendedSystemThread(ZpThread* thread)
{
    auto* record = new PosixThread;
    record->object = thread;
    if (pthread_create(&record->id, nullptr, &runThread, record) != 0)
    {
        delete record;
        return nullptr;
    }
    return record;
}

void ZpResumeSystemThread(void* handle)
{
    auto* record = static_cast<PosixThread*>(handle);
    std::lock_guard<std::mutex> lock(record->mutex);
    record->resumed = true;
    record->changed.notify_all();
}

bool ZpSetSystemThreadPriority(void* handle, int32_t)
{
    // Ordinary Linux threads have one scheduling priority; the request is accepted and ignored.
    return handle != nullptr;
}

bool ZpWaitSystemThread(void* handle, int32_t milliseconds)
{
    auto* record = static_cast<PosixThread*>(handle);
    std::unique_lock<std::mutex> lock(record->mutex);
    if (milliseconds < 0)
    {
        record->changed.wait(lock, [record] { return record->ended; });
        return true;
    }
    return record->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [record] { return record->ended; });
}

void ZpTerminateSystemThread(void* handle)
{
    // Cancellation takes effect at the thread's next cancellation point (any wait of a run loop).
    auto* record = static_cast<PosixThread*>(handle);
    pthread_cancel(record->id);
    pthread_join(record->id, nullptr);
    record->joined = true;
}

void ZpCloseSystemThread(void* handle)
{
    auto* record = static_cast<PosixThread*>(handle);
    if (!record->joined)
        pthread_join(record->id, nullptr);
    delete record;
}

void ZpDetachSystemThread(void* handle)
{
    // Called on the thread itself: the record is released by the end signal on its way out.
    auto* record = static_cast<PosixThread*>(handle);
    pthread_detach(record->id);
    std::lock_guard<std::mutex> lock(record->mutex);
    record->detached = true;
}

bool ZpIsCurrentSystemThread(void* handle)
{
    return handle != nullptr && pthread_equal(static_cast<PosixThread*>(handle)->id, pthread_self()) != 0;
}

// The cancellation "exception" has no object, which the reference check of the undefined-behaviour
// sanitizer would report.
__attribute__((no_sanitize("undefined"))) void ZpRethrowIfThreadCancellation()
{
    try
    {
        throw;
    }
    catch (abi::__forced_unwind&)
    {
        throw;
    }
    catch (...)
    {
    }
}
