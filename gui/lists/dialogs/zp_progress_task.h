#pragma once
// Work that must not hold the GUI thread (network transfers): it runs on a worker thread while the
// GUI thread stays in a message loop over the progress window, so that timers fire, windows paint
// and the window's Cancel is taken at once. The worker shows its progress and asks its questions
// through the task; the GUI thread shows and asks them. Cancel sets the task's flag, which the
// work hands to its transfers.

#include "core/zp_string.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>

class ZpControl;
class ZpProgressWindow;
class ZpWindowSystem;

class ZpProgressTask
{
public:
    // How often the GUI thread looks at the window's Cancel while the work waits.
    static constexpr int32_t kPollMs = 50;

    // The window (shown, or null) shows the posts and offers Cancel.
    explicit ZpProgressTask(ZpProgressWindow* window);
    ~ZpProgressTask();
    ZpProgressTask(const ZpProgressTask&) = delete;
    ZpProgressTask& operator=(const ZpProgressTask&) = delete;

    // GUI thread: runs the work on a worker thread and returns when it has ended, rethrowing its
    // exception. The task may run several works one after another.
    void Run(const std::function<void()>& work);

    // Worker: the text and range of bar 0 to show next (the last one posted wins).
    void Post(const ZpString& text, double minimum, double maximum, double value);
    // Worker: runs the question on the GUI thread and returns its answer; false once cancelled.
    bool Ask(const std::function<bool()>& question);
    // Any thread: set once the user confirmed Cancel (or the loop had to end).
    const std::atomic<bool>& GetCancelFlag() const { return mCancel; }
    bool IsCancelled() const { return mCancel.load(); }
    void Cancel();

    // GUI thread: shows what was posted, runs a pending question, takes the window's Cancel.
    void Service();

private:
    class Poller;
    void Wake();

    ZpProgressWindow* mWindow;
    Poller* mPoller = nullptr;
    // Set while Run keeps a message loop over the window; the worker then wakes it by ending it.
    ZpWindowSystem* mLoopSystem = nullptr;
    bool mAbandoned = false;
    std::atomic<bool> mCancel{false};
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mDone = true;
    std::exception_ptr mError;
    bool mHasPost = false;
    ZpString mText;
    double mMinimum = 0;
    double mMaximum = 1;
    double mValue = 0;
    std::function<bool()> mQuestion;
    bool mAnswered = false;
    bool mAnswer = false;
    bool mServicing = false;
};
