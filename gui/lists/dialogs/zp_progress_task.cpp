/*
 * Runs work on a worker thread while the calling thread keeps a progress window alive. The worker
 * hands over progress with Post and questions with Ask; both leave their data in members guarded
 * by mMutex and call Wake. The calling thread collects them in Service, driven by the loop in Run
 * and by a hidden control's timer. Ask blocks until Service answers or the run is abandoned, so it
 * belongs on the worker and would wait for itself on the thread that runs Service. Run joins the
 * worker before it returns and then rethrows what the work threw.
 */
#include "gui/lists/dialogs/zp_progress_task.h"

#include "core/zp_exception.h"
#include "gui/lists/dialogs/zp_progress_window.h"
#include "gui/window/zp_window_system.h"

#include <chrono>
#include <thread>

namespace
{

// The modal result with which the worker wakes the GUI thread's loop; the loop runs again after.
constexpr int32_t kWakeResult = 2;

} // namespace

// A control without looks whose timer makes the GUI thread look at the task.
class ZpProgressTask::Poller : public ZpControl
{
public:
    Poller(ZpControl* parent, ZpProgressTask& task)
        : ZpControl(parent, ZpString("progresstask")),
          mTask(task)
    {
        SetVisible(false);
    }
    void OnTimer() override { mTask.Service(); }

private:
    ZpProgressTask& mTask;
};

// Without a window there is no poller, and Run uses its timed wait instead of a modal loop.
ZpProgressTask::ZpProgressTask(ZpProgressWindow* window)
    : mWindow(window)
{
    if (mWindow != nullptr)
        mPoller = new Poller(mWindow, *this);
}

ZpProgressTask::~ZpProgressTask()
{
    // The poller goes with the window when the window goes first.
    if (mPoller != nullptr && mWindow != nullptr && ZpControl::FindLive(mWindow->GetControlId()) == mWindow)
        delete mPoller;
}

// Sets a flag and does not stop the thread by force. A worker waiting in Ask is not released by
// the flag itself: Service sees it and answers No.
void ZpProgressTask::Cancel()
{
    mCancel = true;
    std::lock_guard<std::mutex> guard(mMutex);
    mChanged.notify_all();
}

// Serves both kinds of waiting in Run: EndModal ends the modal loop, the notification ends the
// timed wait. EndModal is called under the mutex, so once mLoopSystem has been cleared under the
// same mutex no further wake-up can reach the window.
void ZpProgressTask::Wake()
{
    std::lock_guard<std::mutex> guard(mMutex);
    if (mLoopSystem != nullptr)
        mLoopSystem->EndModal(mWindow, kWakeResult);
    mChanged.notify_all();
}

// The latest post wins: two posts before the next Service show the second alone. The inner block
// releases the mutex before Wake, which locks it again; std::mutex is not recursive.
void ZpProgressTask::Post(const ZpString& text, double minimum, double maximum, double value)
{
    {
        std::lock_guard<std::mutex> guard(mMutex);
        mText = text;
        mMinimum = minimum;
        mMaximum = maximum;
        mValue = value;
        mHasPost = true;
    }
    Wake();
}

bool ZpProgressTask::Ask(const std::function<bool()>& question)
{
    {
        std::lock_guard<std::mutex> guard(mMutex);
        // After an abandoned run nobody would answer, so the question is refused at once instead
        // of waiting.
        if (mAbandoned)
            return false;
        mQuestion = question;
        mAnswered = false;
    }
    Wake();
    std::unique_lock<std::mutex> lock(mMutex);
    // Other events signal the same condition variable, so the predicate decides whether this
    // question is settled.
    mChanged.wait(lock, [this] { return mAnswered || mAbandoned; });
    // Cleared under the lock, so Service cannot pick the question up again and what it captured is
    // released.
    mQuestion = nullptr;
    return mAnswered && mAnswer;
}

void ZpProgressTask::Service()
{
    // A question may run a message loop of its own, in which the poller's timer calls Service
    // again; the inner call returns at once. Reset lowers the flag on every way out, exceptions
    // included.
    if (mServicing)
        return;
    mServicing = true;
    struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{mServicing};
    if (mWindow != nullptr && mWindow->IsCancelled())
        Cancel();
    ZpString text;
    double minimum = 0;
    double maximum = 1;
    double value = 0;
    bool post = false;
    std::function<bool()> question;
    {
        // Post and question are copied out and the lock is released before they are used, so the
        // worker can go on posting during a repaint or an open question. Clearing mHasPost in the
        // same locked step keeps a later post from being lost.
        std::lock_guard<std::mutex> guard(mMutex);
        post = mHasPost;
        mHasPost = false;
        if (post)
        {
            text = mText;
            minimum = mMinimum;
            maximum = mMaximum;
            value = mValue;
        }
        if (mQuestion && !mAnswered)
            question = mQuestion;
    }
    if (post && mWindow != nullptr && !IsCancelled())
    {
        try
        {
            mWindow->SetBar(ZpContent(text), minimum, maximum, value, 0);
        }
        catch (const ZpException&)
        {
            // Cancelled while it repainted.
            Cancel();
        }
    }
    if (question)
    {
        // No is the answer for a cancelled task and for a question that throws a ZpException.
        bool answer = false;
        if (!IsCancelled())
        {
            try
            {
                answer = question();
            }
            catch (const ZpException&)
            {
                answer = false;
            }
        }
        std::lock_guard<std::mutex> guard(mMutex);
        mAnswer = answer;
        mAnswered = true;
        mChanged.notify_all();
    }
}

void ZpProgressTask::Run(const std::function<void()>& work)
{
    ZpWindowSystem* system =
        mWindow != nullptr && mWindow->HasSystemWindow() ? mWindow->GetWindowSystem() : nullptr;
    {
        // Clears what an earlier run left behind, before the worker exists. mLoopSystem has to be
        // set by then, so that even the first Wake finds the loop. mCancel is not reset here.
        std::lock_guard<std::mutex> guard(mMutex);
        mDone = false;
        mError = nullptr;
        mAbandoned = false;
        mHasPost = false;
        mQuestion = nullptr;
        mLoopSystem = system;
    }
    if (mWindow != nullptr)
        mWindow->SetModalResult(0);
    // Capturing work by reference is possible because the worker is joined before Run returns.
    std::thread worker([this, &work] {
        try
        {
            work();
        }
        catch (...)
        {
            std::lock_guard<std::mutex> guard(mMutex);
            // An exception leaving a thread function would end the program, so it is stored and
            // thrown again on the caller's thread.
            mError = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> guard(mMutex);
            mDone = true;
        }
        Wake();
    });
    auto done = [this] {
        std::lock_guard<std::mutex> guard(mMutex);
        return mDone;
    };
    // Ends the worker early: cancelled, and its questions answered with No.
    auto abandon = [this] {
        // Cancel locks the mutex itself, so it must come before the guard.
        Cancel();
        std::lock_guard<std::mutex> guard(mMutex);
        mAbandoned = true;
        mLoopSystem = nullptr;
        mChanged.notify_all();
    };
    try
    {
        if (system != nullptr)
        {
            // Fetched while the window surely exists; after the loop the pointer may be compared
            // but not followed until the lookup succeeds.
            const uint32_t id = mWindow->GetControlId();
            mPoller->SetTimer(kPollMs);
            for (;;)
            {
                // The result is cleared before Service looks. A wake-up that arrives later sets it
                // again, while clearing it after Service could wipe that wake-up out.
                mWindow->SetModalResult(0);
                Service();
                if (done())
                    break;
                system->RunModalLoop(mWindow);
                if (ZpControl::FindLive(id) != mWindow)
                {
                    // The worker wakes the loop no more before the window is forgotten.
                    abandon();
                    mWindow = nullptr;
                    break;
                }
                // A loop that ended without a wake-up ended for a quit: the work stops.
                if (mWindow->GetModalResult() == 0)
                {
                    abandon();
                    break;
                }
            }
            // When the window is gone the poller went with it, so there is no timer to stop.
            if (mWindow != nullptr)
                mPoller->StopTimer();
        }
        else
        {
            while (!done())
            {
                Service();
                std::unique_lock<std::mutex> lock(mMutex);
                mChanged.wait_for(lock, std::chrono::milliseconds(kPollMs),
                                  [this] { return mDone || mHasPost || (mQuestion && !mAnswered); });
            }
            // The work may have posted once more between the last Service and the moment mDone was
            // seen; this call shows that post.
            Service();
        }
    }
    catch (...)
    {
        // Releases a worker that waits in Ask, without which the join could block forever. The
        // join itself is needed because destroying a joinable std::thread terminates the program.
        abandon();
        worker.join();
        throw;
    }
    worker.join();
    {
        std::lock_guard<std::mutex> guard(mMutex);
        mLoopSystem = nullptr;
    }
    if (mWindow != nullptr)
        mWindow->SetModalResult(0);
    // Read without the mutex, since the worker has been joined and nothing else writes it.
    if (mError)
        std::rethrow_exception(mError);
}
