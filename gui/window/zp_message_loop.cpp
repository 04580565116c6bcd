/*
 * Keeps a small table of thread slots, each with a tag and a nesting count, plus a running total,
 * under one lock. A slot belongs to a thread only while its count is above zero, so searches test
 * the count along with the tag. Every Enter needs a Leave on the same thread, which the guard ties
 * to a scope.
 */
#include "gui/window/zp_message_loop.h"

#include "core/zp_exception.h"

uint64_t ZpGetCurrentThreadTag()
{
    // The variable's address is the tag: live threads have different ones, but a later thread may
    // get an ended thread's address.
    static thread_local char tag = 0;
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&tag));
}

void ZpMessageLoopCounter::Enter()
{
    uint64_t self = ZpGetCurrentThreadTag();
    ZpLockGuard guard(mLock);
    int32_t free = -1;
    for (int32_t i = 0; i < kMaxThreads; ++i)
    {
        if (mHolds[i] > 0 && mThreads[i] == self)
        {
            ++mHolds[i];
            ++mTotal;
            return;
        }
        // The scan continues past a free slot because the caller's own may lie further on: with
        // counts 0 and 2, the second being the caller's, it becomes 3.
        if (mHolds[i] == 0 && free < 0)
            free = i;
    }
    if (free < 0)
        ZpThrowUntranslated("MessageLoopCounter not available.");
    mThreads[free] = self;
    mHolds[free] = 1;
    ++mTotal;
}

void ZpMessageLoopCounter::Leave()
{
    uint64_t self = ZpGetCurrentThreadTag();
    FreeHook hook = nullptr;
    void* data = nullptr;
    {
        ZpLockGuard guard(mLock);
        for (int32_t i = 0; i < kMaxThreads; ++i)
        {
            if (mHolds[i] > 0 && mThreads[i] == self)
            {
                --mHolds[i];
                --mTotal;
                // The thread's last hold: what waited for it may go on, also while the GUI
                // thread is inside a loop of its own.
                if (mHolds[i] == 0)
                {
                    hook = mFreeHook;
                    data = mFreeData;
                }
                break;
            }
        }
    }
    // Runs after the lock is released, so the hook may call the counter again.
    if (hook != nullptr)
        hook(data);
}

int32_t ZpMessageLoopCounter::GetOwnCount()
{
    uint64_t self = ZpGetCurrentThreadTag();
    ZpLockGuard guard(mLock);
    for (int32_t i = 0; i < kMaxThreads; ++i)
    {
        if (mHolds[i] > 0 && mThreads[i] == self)
            return mHolds[i];
    }
    return 0;
}

int32_t ZpMessageLoopCounter::GetTotalCount()
{
    ZpLockGuard guard(mLock);
    return mTotal;
}

bool ZpMessageLoopCounter::IsHeldByOtherThread()
{
    uint64_t self = ZpGetCurrentThreadTag();
    ZpLockGuard guard(mLock);
    for (int32_t i = 0; i < kMaxThreads; ++i)
    {
        if (mHolds[i] > 0 && mThreads[i] != self)
            return true;
    }
    return false;
}

void ZpMessageLoopCounter::SetFreeHook(FreeHook hook, void* data)
{
    ZpLockGuard guard(mLock);
    mFreeHook = hook;
    mFreeData = data;
}

ZpMessageLoopGuard::ZpMessageLoopGuard(ZpMessageLoopCounter& counter, bool checkOnly)
    : mCounter(counter)
    , mCheckOnly(checkOnly)
{
    // A check takes no hold, so the destructor gives none back.
    if (mCheckOnly)
    {
        if (mCounter.IsHeldByOtherThread())
            ZpThrowUntranslated("MessageLoopCounter not available.");
        return;
    }
    mCounter.Enter();
}

ZpMessageLoopGuard::~ZpMessageLoopGuard()
{
    if (!mCheckOnly)
        mCounter.Leave();
}
