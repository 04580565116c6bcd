/*
 * Gathers repaint rectangles from many threads and hands them to the GUI thread in stages.
 * InvalidateRect merges a rectangle into mPending, a periodic Step posts a notify event for each
 * registered invalidator with something pending, and the event's handler takes the rectangle and
 * passes it to the control. mListLock guards the list and the window manager pointer, mLock guards
 * one invalidator's rectangle, and a pass takes them in that order.
 */
#include "gui/window/zp_control_invalidator.h"

#include "core/zp_exception.h"
#include "gui/window/zp_control.h"
#include "gui/window/zp_windows.h"

#include <algorithm>

ZpControlInvalidator::ZpControlInvalidator(ZpControl* control)
    : mControlId(control != nullptr ? control->GetControlId() : 0)
{
    ZpGuardEntry("ZpControlInvalidator::ZpControlInvalidator", 0, [this] {
        ZpControlInvalidatorThread::GetInstance().Register(this);
        mNotifyEvent.Connect(this, &ZpControlInvalidator::OnInvalidateHandler);
        return 0;
    });
}

ZpControlInvalidator::~ZpControlInvalidator()
{
    ZpGuardEntry("ZpControlInvalidator::~ZpControlInvalidator", 0, [this] {
        // Step holds the list lock for a whole pass, so once Unregister returns no pass can still
        // reach this object. That has to happen before the members used by Process are destroyed.
        ZpControlInvalidatorThread::GetInstance().Unregister(this);
        return 0;
    });
    // The event's destructor drops an occurrence still queued at the window manager.
}

void ZpControlInvalidator::Invalidate()
{
    InvalidateRect(ZpRect(0, 0, 0x3FFFFFFF, 0x3FFFFFFF));
}

void ZpControlInvalidator::InvalidateRect(const ZpRect& rect)
{
    if (ZpGetWindows() == nullptr || mControlId == 0 || rect.IsEmpty())
        return;
    ZpLockGuard guard(mLock);
    mPending = ZpUnionRect(mPending, rect);
}

ZpRect ZpControlInvalidator::GetPendingRect()
{
    ZpLockGuard guard(mLock);
    return mPending;
}

void ZpControlInvalidator::Process(ZpWindows* windows)
{
    ZpGuardEntry("ZpControlInvalidator::Process", 0, [this, windows] {
        if (windows == nullptr || GetPendingRect().IsEmpty())
            return 0;
        // mPending stays set here and is cleared by the handler, so a rectangle added between the
        // test above and the post is still picked up.
        if (mNotifyEvent.Post(windows, static_cast<ZpObject*>(nullptr)))
            windows->WakeUp();
        return 0;
    });
}

void ZpControlInvalidator::OnInvalidateHandler(const ZpOnNotifyParams&)
{
    ZpGuardEntry("ZpControlInvalidator::OnInvalidateHandler", 0, [this] {
        // GUI thread: controls are destroyed here too, so a control found live stays live meanwhile.
        ZpControl* control = ZpControl::FindLive(mControlId);
        if (control == nullptr)
            return 0;
        ZpRect taken;
        {
            // Copying and clearing under one lock keeps a request that arrives in between from
            // being wiped. The control is called after the lock is released, so workers do not
            // wait for it.
            ZpLockGuard guard(mLock);
            taken = mPending;
            mPending = ZpRect();
        }
        if (!taken.IsEmpty())
            control->InvalidateRect(taken);
        return 0;
    });
}

ZpControlInvalidatorThread& ZpControlInvalidatorThread::GetInstance()
{
    // Lives for the library's lifetime; the window manager stops its system thread.
    static ZpControlInvalidatorThread* instance = new ZpControlInvalidatorThread;
    return *instance;
}

ZpControlInvalidatorThread::~ZpControlInvalidatorThread()
{
    Stop();
}

void ZpControlInvalidatorThread::Register(ZpControlInvalidator* invalidator)
{
    ZpLockGuard guard(mListLock);
    mInvalidators.push_back(invalidator);
}

void ZpControlInvalidatorThread::Unregister(ZpControlInvalidator* invalidator)
{
    ZpLockGuard guard(mListLock);
    mInvalidators.erase(std::remove(mInvalidators.begin(), mInvalidators.end(), invalidator), mInvalidators.end());
}

int32_t ZpControlInvalidatorThread::GetCount()
{
    ZpLockGuard guard(mListLock);
    return static_cast<int32_t>(mInvalidators.size());
}

void ZpControlInvalidatorThread::SetWindows(ZpWindows* windows)
{
    ZpLockGuard guard(mListLock);
    // Waits for a running pass to end, so after this returns no pass still uses the previous
    // pointer.
    mWindows = windows;
}

ZpWindows* ZpControlInvalidatorThread::GetWindows()
{
    ZpLockGuard guard(mListLock);
    return mWindows;
}

void ZpControlInvalidatorThread::Step()
{
    ZpLockGuard guard(mListLock);
    for (ZpControlInvalidator* invalidator : mInvalidators)
        invalidator->Process(mWindows);
}

int32_t ZpControlInvalidatorThread::Thread()
{
    return ZpGuardEntry("ZpControlInvalidatorThread::Thread", 0, [this] {
        while (!IsStopRequested())
        {
            Step();
            WaitForWakeUp(kPeriodMilliseconds);
        }
        return 0;
    });
}
