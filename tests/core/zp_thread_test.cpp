#include "core/zp_exception.h"
#include "core/zp_path.h"
#include "core/zp_thread.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

template <class Predicate>
bool eventually(Predicate predicate, std::chrono::milliseconds limit = 5000ms)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!predicate())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A run loop of the usual form: one pass, then a wait on the wake-up semaphore.
class LoopThread : public ZpThread
{
public:
    ~LoopThread() override { Stop(); }

    std::atomic<int> mPasses{0};
    std::atomic<int> mAfter{0};
    std::atomic<bool> mHoldFirstPass{false};
    std::atomic<bool> mThrow{false};
    int32_t mResult = 7;
    int32_t mPeriod = 1000;

protected:
    int32_t Thread() override
    {
        for (;;)
        {
            while (mHoldFirstPass)
                std::this_thread::sleep_for(1ms);
            ++mPasses;
            if (mThrow)
                ZpThrowUntranslated("run failed");
            WaitForWakeUp(mPeriod);
            if (IsStopRequested())
                return mResult;
        }
    }
    void AfterThread() override { ++mAfter; }
};

class NotifyCounter : public ZpEventTarget
{
public:
    void OnThreadNotify(const ZpOnThreadNotifyParams& p)
    {
        mThread = p.thread;
        ++mCalls;
    }
    ZpThread* mThread = nullptr;
    int mCalls = 0;
};

class WakingProcessor : public ZpEventProcessor
{
public:
    void WakeUp() override { ++mWakeUps; }
    std::atomic<int> mWakeUps{0};
};

struct UnloadingScope
{
    UnloadingScope() { ZpLibraryUnloading = true; }
    ~UnloadingScope() { ZpLibraryUnloading = false; }
};

} // namespace

TEST(ZpThread, PriorityTable)
{
    const char* names[] = {"Idle", "Lowest", "Low", "Normal", "High", "Highest", "Critical"};
    const int32_t values[] = {-15, -2, -1, 0, 1, 2, 15};
    for (int32_t i = 0; i < ZpThread::kPriorityCount; ++i)
    {
        EXPECT_STREQ(ZpThread::GetPriorityName(i), names[i]);
        EXPECT_EQ(ZpThread::GetSystemPriority(i), values[i]);
    }
}

TEST(ZpThread, SetPriorityCreatesSuspendedThread)
{
    LoopThread thread;
    EXPECT_TRUE(thread.Wait(-1)); // never started: at once
    thread.SetPriority(ZpThread::kLow);
    EXPECT_TRUE(thread.HasSystemThread());
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(thread.mPasses.load(), 0);
    thread.Start();
    ASSERT_TRUE(eventually([&] { return thread.mPasses.load() >= 1; }));
    thread.RequestStop();
    EXPECT_TRUE(thread.Wait(-1));
    EXPECT_FALSE(thread.HasSystemThread());
    EXPECT_EQ(thread.mAfter.load(), 1);
    EXPECT_EQ(thread.GetRunResult(), -2); // forgotten with the handle
}

TEST(ZpThread, StartOnRunningThreadClearsPendingStop)
{
    LoopThread thread;
    thread.mHoldFirstPass = true;
    thread.Start();
    thread.RequestStop();
    thread.Start();
    EXPECT_FALSE(thread.IsStopRequested());
    thread.mHoldFirstPass = false;
    ASSERT_TRUE(eventually([&] { return thread.mPasses.load() >= 1; }));
    // The stop request's wake-up count makes it pass once more; it keeps running.
    EXPECT_FALSE(thread.Wait(100));
    EXPECT_TRUE(thread.HasSystemThread());
    thread.Stop();
    EXPECT_FALSE(thread.HasSystemThread());
}

TEST(ZpThread, StopBeforeFirstRunSkipsEverything)
{
    WakingProcessor processor;
    NotifyCounter counter;
    LoopThread thread;
    thread.SetNotifyProcessor(&processor);
    thread.mOnThreadNotify.Connect(&counter, &NotifyCounter::OnThreadNotify);
    thread.RequestStop();
    EXPECT_EQ(ZpThreadProc(&thread), 0);
    EXPECT_EQ(thread.mPasses.load(), 0);
    EXPECT_EQ(thread.mAfter.load(), 0);
    EXPECT_EQ(processor.GetPendingCount(), 0);

    // The same through a system thread that was created but never started.
    thread.EnsureSystemThread();
    thread.RequestStop();
    EXPECT_TRUE(thread.Wait(-1));
    EXPECT_EQ(thread.mPasses.load(), 0);
    EXPECT_EQ(processor.GetPendingCount(), 0);
}

TEST(ZpThread, EndNotifiesProcessorThread)
{
    WakingProcessor processor;
    NotifyCounter counter;
    auto thread = std::make_unique<LoopThread>();
    thread->SetNotifyProcessor(&processor);
    thread->mOnThreadNotify.Connect(&counter, &NotifyCounter::OnThreadNotify);
    thread->mResult = 42;
    thread->mPeriod = 1;
    thread->Start();
    ASSERT_TRUE(eventually([&] { return thread->mPasses.load() >= 1; }));
    thread->RequestStop();
    ASSERT_TRUE(eventually([&] { return processor.mWakeUps.load() == 1; }));
    EXPECT_EQ(thread->GetRunResult(), 42);
    EXPECT_EQ(counter.mCalls, 0); // handlers run only when the processor's thread processes
    processor.ProcessEvents();
    EXPECT_EQ(counter.mCalls, 1);
    EXPECT_EQ(counter.mThread, thread.get());
    EXPECT_TRUE(thread->Wait(-1));
    // Startable again after it was forgotten.
    const int firstPasses = thread->mPasses.load();
    thread->Start();
    ASSERT_TRUE(eventually([&] { return thread->mPasses.load() > firstPasses; }));
    EXPECT_EQ(processor.mWakeUps.load(), 1);
    thread->RequestStop();
    ASSERT_TRUE(eventually([&] { return processor.mWakeUps.load() == 2; }));
    processor.ProcessEvents();
    EXPECT_EQ(counter.mCalls, 2);
    // A record still queued when the thread object dies goes with its event.
    EXPECT_TRUE(thread->Wait(-1));
    const int passes = thread->mPasses.load();
    thread->Start();
    ASSERT_TRUE(eventually([&] { return thread->mPasses.load() > passes; }));
    thread->RequestStop();
    ASSERT_TRUE(eventually([&] { return processor.mWakeUps.load() == 3; }));
    thread.reset();
    EXPECT_EQ(processor.GetPendingCount(), 0);
    processor.ProcessEvents();
    EXPECT_EQ(counter.mCalls, 2);
}

TEST(ZpThread, RunThatThrowsEndsWithMinusOneAndStillNotifies)
{
    WakingProcessor processor;
    LoopThread thread;
    NotifyCounter counter;
    thread.mOnThreadNotify.Connect(&counter, &NotifyCounter::OnThreadNotify);
    thread.SetNotifyProcessor(&processor);
    thread.mThrow = true;
    EXPECT_EQ(ZpThreadProc(&thread), -1);
    EXPECT_EQ(thread.GetRunResult(), -2);
    EXPECT_EQ(thread.mAfter.load(), 1);
    EXPECT_EQ(processor.mWakeUps.load(), 1);
    processor.ProcessEvents();
    EXPECT_EQ(counter.mCalls, 1);
}

TEST(ZpThread, DestroyingCreatedButNeverStartedThreadDoesNotHang)
{
    auto thread = std::make_unique<LoopThread>();
    thread->SetPriority(ZpThread::kIdle);
    const auto start = std::chrono::steady_clock::now();
    thread.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

namespace {

// A run loop that does not end when asked to stop, only when its own flag says so. It yields at a
// bare cancellation point: a cancellation inside a wait of the library (redzones of the unwound
// frames left on the stack) or a sanitizer's intercepted sleep upsets the sanitizers.
class StubbornThread : public ZpThread
{
public:
    ~StubbornThread() override
    {
        mQuit = true;
        Stop();
    }

    std::atomic<bool> mQuit{false};
    std::atomic<int> mPasses{0};
    std::atomic<int> mAfter{0};

protected:
    int32_t Thread() override
    {
        while (!mQuit)
        {
            ++mPasses;
            pthread_testcancel();
            std::this_thread::yield();
        }
        return 0;
    }
    void AfterThread() override { ++mAfter; }
};

} // namespace

TEST(ZpThread, UnloadingLetsAStoppedLoopLeaveAndKillsOneThatStays)
{
    // On Windows the unload is tested where it belongs, in a real unload of a DLL (tests/win32): a
    // terminated thread can leave system locks behind that upset the rest of a test process.
    if (!ZpIsAbsolutePath("/x"))
        GTEST_SKIP() << "tested by the DLL unload test";
    NotifyCounter counter;
    WakingProcessor processor;
    auto thread = std::make_unique<LoopThread>();
    thread->mOnThreadNotify.Connect(&counter, &NotifyCounter::OnThreadNotify);
    thread->SetNotifyProcessor(&processor);
    thread->mPeriod = 60000;
    thread->Start();
    ASSERT_TRUE(eventually([&] { return thread->mPasses.load() >= 1; }));
    std::this_thread::sleep_for(50ms); // parked in its wait
    {
        // Woken by the stop request, the loop leaves its run as usual, without notifying.
        UnloadingScope unloading;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(thread->Wait(-1));
        EXPECT_FALSE(thread->HasSystemThread());
        EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
        EXPECT_EQ(thread->mAfter.load(), 1);
        EXPECT_EQ(processor.mWakeUps.load(), 0);
    }
    thread->Start();
    ASSERT_TRUE(eventually([&] { return thread->mPasses.load() >= 2; }));
    std::this_thread::sleep_for(50ms);
    {
        UnloadingScope unloading;
        thread.reset(); // the destructor ends it the same way
    }
    // A thread that stays in its run when asked to stop is killed after the short wait.
    auto stubborn = std::make_unique<StubbornThread>();
    stubborn->Start();
    ASSERT_TRUE(eventually([&] { return stubborn->mPasses.load() >= 1; }));
    {
        UnloadingScope unloading;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(stubborn->Wait(-1));
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(stubborn->HasSystemThread());
        EXPECT_GE(took, 900ms);
        EXPECT_LT(took, 3s);
        EXPECT_EQ(stubborn->mAfter.load(), 0);
    }
}

namespace {

class SelfDeletingThread : public ZpThread
{
public:
    explicit SelfDeletingThread(std::atomic<int>& destroyed)
        : mDestroyed(destroyed)
    {
    }
    ~SelfDeletingThread() override { ++mDestroyed; }

protected:
    int32_t Thread() override { return 3; }

private:
    std::atomic<int>& mDestroyed;
};

} // namespace

TEST(ZpThread, AutoDeleteObjectEndsOnItsOwn)
{
    std::atomic<int> destroyed{0};
    for (int i = 0; i < 10; ++i)
    {
        auto* thread = new SelfDeletingThread(destroyed);
        thread->SetAutoDelete(true);
        thread->Start();
    }
    EXPECT_TRUE(eventually([&] { return destroyed.load() == 10; }));
    std::this_thread::sleep_for(20ms); // let the system threads finish their way out
}

// Start, stop and wait from several controlling threads at once, many times.
TEST(ZpThread, StressStartStopWait)
{
    LoopThread thread;
    thread.mPeriod = 2;
    std::vector<std::thread> controllers;
    for (int c = 0; c < 4; ++c)
    {
        controllers.emplace_back([&, c] {
            for (int i = 0; i < 60; ++i)
            {
                switch ((i + c) % 4)
                {
                case 0:
                    thread.Start();
                    break;
                case 1:
                    thread.RequestStop();
                    break;
                case 2:
                    thread.Wait(5);
                    break;
                default:
                    thread.Stop();
                    break;
                }
            }
        });
    }
    for (std::thread& t : controllers)
        t.join();
    thread.Stop();
    EXPECT_FALSE(thread.HasSystemThread());
}

TEST(ZpThread, InstanceThreadsStopWithLastInstance)
{
    LoopThread a;
    LoopThread b;
    LoopThread unmarked;
    a.SetStopWithLastInstance(true);
    b.SetStopWithLastInstance(true);
    a.Start();
    b.Start();
    unmarked.Start();
    ASSERT_TRUE(eventually([&] { return a.mPasses >= 1 && b.mPasses >= 1 && unmarked.mPasses >= 1; }));
    ZpStopInstanceThreads();
    EXPECT_FALSE(a.HasSystemThread());
    EXPECT_FALSE(b.HasSystemThread());
    EXPECT_EQ(a.mAfter.load(), 1);
    EXPECT_TRUE(unmarked.HasSystemThread());
}
