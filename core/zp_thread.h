#pragma once

#include "core/zp_event.h"
#include "core/zp_lock.h"
#include "core/zp_object.h"

#include <atomic>
#include <cstdint>

// True from the moment the shared library's entry routine is called for process detach: from then
// on no library thread is awaited to its end (the system's thread exit waits for the loader lock
// that the unload holds). Waits and destructors ask it to stop and wait a short time for it to
// leave its run procedure, after which it holds nothing and ends once the unload is done; only a
// thread that does not leave in time is killed.
extern std::atomic<bool> ZpLibraryUnloading;

// The library's thread object. Subclasses implement Thread; a typical run loop does one pass of
// work, waits on the wake-up semaphore with its period (WaitForWakeUp) and returns once
// IsStopRequested. The system thread is created suspended and runs only after Start.
class ZpThread : public ZpObject
{
public:
    enum Priority : int32_t
    {
        kIdle = 0,
        kLowest = 1,
        kLow = 2,
        kNormal = 3,
        kHigh = 4,
        kHighest = 5,
        kCritical = 6,
    };
    static constexpr int32_t kPriorityCount = 7;
    // "Idle", "Lowest", "Low", "Normal", "High", "Highest", "Critical".
    static const char* GetPriorityName(int32_t index);
    // The Windows thread priority of the index: -15, -2, -1, 0, 1, 2, 15.
    static int32_t GetSystemPriority(int32_t index);

    ZpThread();
    ZpThread(const ZpThread&) = delete;
    ZpThread& operator=(const ZpThread&) = delete;
    // Asks the thread to stop and waits for it (see ZpLibraryUnloading for the unload). A subclass
    // whose Thread uses the subclass's own members calls Stop in its own destructor, before they go.
    ~ZpThread() override;

    // Creates the system thread suspended when none exists; throws "Could not create system
    // thread." when the system refuses.
    void EnsureSystemThread();
    // Clears the stop flag, creates the system thread when needed and lets it run.
    void Start();
    // Index 0 to 6; creates the system thread (suspended) when needed; throws "Could not set
    // thread priority." when the system refuses.
    void SetPriority(int32_t index);
    // Sets the stop flag and wakes the run loop; does not wait.
    void RequestStop();
    // Waits up to milliseconds (-1: without limit) for the system thread to end; true when it
    // ended or none exists (the object then forgets it and can be started again); false when the
    // time ran out (the thread is kept). While the library unloads it asks the thread to stop,
    // waits a short time for it to leave its run, kills it when it does not, and returns true.
    bool Wait(int32_t milliseconds);
    // Forgets an ended system thread: closes the handle, run result -2, stop flag cleared.
    void ResetHandle();
    // Terminates the system thread. Only for the unload path, for a thread that does not end when
    // asked. A terminated thread dies wherever it is, inside the system's own locks too (under Wine
    // in the spin lock of its address waits, which hands over every contended lock), and under Wine
    // its stack stays reserved for good. It
    // takes no lock that the terminated thread may have held: it terminates the thread while it
    // holds the event lock itself, so that the thread dies outside every event's locked section.
    // When the event lock cannot be had in time, the thread is terminated anyway and the object is
    // marked, so that its destructor leaves its event (and what the dead thread held) behind.
    void Kill();
    // RequestStop, then Wait without limit.
    void Stop();

    bool IsStopRequested();
    bool HasSystemThread();
    // The value Thread returned; -2 while there is none.
    int32_t GetRunResult();

    // When set, the run procedure deletes the object after it ends.
    void SetAutoDelete(bool autoDelete) { mAutoDelete = autoDelete; }
    bool GetAutoDelete() const { return mAutoDelete; }
    // The processor whose thread the thread-notify event is delivered on when the run ends.
    void SetNotifyProcessor(ZpEventProcessor* processor) { mNotifyProcessor = processor; }
    ZpEventProcessor* GetNotifyProcessor() const { return mNotifyProcessor; }

    // Posted to the notify processor when the run ends; {processor, this thread}. Held on the heap
    // so that the destructor can leave it behind after a kill that may have left it half changed.
    ZpEvent<ZpOnThreadNotifyParams>& mOnThreadNotify;

    // When set, the thread is stopped and joined by ZpStopInstanceThreads (when the last plug-in
    // instance of the library closes).
    void SetStopWithLastInstance(bool stop);

protected:
    // The run operation; its result becomes the run result.
    virtual int32_t Thread();
    // Called after Thread returns.
    virtual void AfterThread();

    // Waits on the wake-up semaphore up to milliseconds; true when woken.
    bool WaitForWakeUp(int32_t milliseconds);

private:
    friend int32_t ZpThreadProc(ZpThread* thread);
    void ForgetLocked();
    // The unload's end of the thread: stop request, a short wait for the thread to end or leave the
    // run procedure, a kill when it does neither.
    void EndAtUnload();
    // The run state of a thread that no longer exists, without the thread lock.
    void ResetRunState();

    void* mHandle = nullptr;
    // Changed under the thread lock, except by Kill: a terminated thread may have held that lock,
    // so Kill writes them without it and the readers do not take it.
    std::atomic<int32_t> mRunResult{-2};
    bool mAutoDelete = false;
    std::atomic<bool> mStopFlag{false};
    bool mStopWithLastInstance = false;
    // Set by the run procedure once it will not call Thread any more (under the thread lock), so
    // that Start makes a new system thread instead of relying on one that is on its way out.
    std::atomic<bool> mRunEnded{false};
    // Set by the run procedure when it begins, and just before it returns: past that no library
    // code runs on the thread.
    std::atomic<bool> mRunBegun{false};
    std::atomic<bool> mRunLeft{false};
    // Set by a Kill that could not take the event lock first.
    std::atomic<bool> mKilledInEvents{false};
    ZpLock mThreadLock;
    ZpSemaphore mWakeUp;
    ZpMutex mControl;
    ZpEventProcessor* mNotifyProcessor = nullptr;
};

// The procedure of every library thread: runs Thread and AfterThread unless a stop was requested
// first, notifies the processor (not while the library unloads), deletes an auto-delete object, and
// returns the run result (-1 when an exception ended it).
int32_t ZpThreadProc(ZpThread* thread);

// Stops and joins every running thread marked SetStopWithLastInstance.
void ZpStopInstanceThreads();
