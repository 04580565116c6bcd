/*
 * Keeps the bookkeeping that lets handlers run without the event lock while targets, events and
 * processors come and go. Targets and events list each other, and both lists change under that
 * lock. A RunningCall counts each call into a target so that its destruction can wait for other
 * threads, and a DispatchFrame tells a running delivery that entries were removed or that its
 * event died. Posted records wait inside their event, while the processor queues the event once
 * per record and so keeps the order of posts across events.
 */
#include "core/zp_event.h"

#include "core/zp_exception.h"

#include <algorithm>
#include <chrono>
#include <thread>

void ZpThrowEventIndexOutOfRange()
{
    ZpThrowUntranslated("Index out of range.");
}

// ---------------------------------------------------------------- ZpEventTarget

namespace {

// The handler calls running on this thread, innermost first.
thread_local ZpEventTarget::RunningCall* tRunningCalls = nullptr;

} // namespace

ZpEventTarget::ZpEventTarget()
{
    // Builds the default event lock before the first target, so that it outlives static targets.
    ZpGetEventLock();
}

// Handler entries name a target by address, so the copy starts with an empty event list and no
// running calls.
ZpEventTarget::ZpEventTarget(const ZpEventTarget& other)
    : ZpObject(other)
    , mRunningCalls(0)
{
    ZpGetEventLock();
}

ZpEventTarget& ZpEventTarget::operator=(const ZpEventTarget&)
{
    // The event list and the call count belong to this object and its address, so assignment
    // leaves both alone.
    return *this;
}

ZpEventTarget::~ZpEventTarget()
{
    // After a delete the list is already empty here; for a member or a local this may be the first
    // disconnect.
    DisconnectEvents();
    // Calls into this target that this thread is running (the handler destroying its own target)
    // must not touch it when they end.
    for (RunningCall* call = tRunningCalls; call != nullptr; call = call->mOuter)
    {
        if (call->mTarget == this)
        {
            call->mTarget = nullptr;
            // End skips a call whose target is null, so the count is lowered here instead.
            mRunningCalls.fetch_sub(1, std::memory_order_relaxed);
        }
    }
}

// The unsized global forms free: sized global deletes are not declared by every compiler's default
// mode, and the library's allocator needs no size.
void ZpEventTarget::operator delete(ZpEventTarget* target, std::destroying_delete_t, std::size_t)
{
    target->PrepareDelete();
    target->DisconnectEvents();
    // The start of the whole object must be found while it is alive: target may point to a base
    // inside it, and dynamic_cast needs the intact type. A destroying delete also has to run the
    // destructor itself, which the next line does.
    void* whole = dynamic_cast<void*>(target);
    target->~ZpEventTarget();
    ::operator delete(whole);
}

void ZpEventTarget::operator delete(ZpEventTarget* target, std::destroying_delete_t, std::size_t,
                                    std::align_val_t alignment)
{
    target->PrepareDelete();
    target->DisconnectEvents();
    void* whole = dynamic_cast<void*>(target);
    target->~ZpEventTarget();
    ::operator delete(whole, alignment);
}

void* ZpEventTarget::operator new(std::size_t size)
{
    return ::operator new(size);
}

void* ZpEventTarget::operator new(std::size_t size, std::align_val_t alignment)
{
    return ::operator new(size, alignment);
}

void* ZpEventTarget::operator new(std::size_t size, const std::nothrow_t& tag) noexcept
{
    return ::operator new(size, tag);
}

void* ZpEventTarget::operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    return ::operator new(size, alignment, tag);
}

void ZpEventTarget::operator delete(void* memory, std::size_t) noexcept
{
    ::operator delete(memory);
}

void ZpEventTarget::operator delete(void* memory, std::align_val_t alignment) noexcept
{
    ::operator delete(memory, alignment);
}

void ZpEventTarget::operator delete(void* memory, std::size_t, std::align_val_t alignment) noexcept
{
    ::operator delete(memory, alignment);
}

void ZpEventTarget::operator delete(void* memory, const std::nothrow_t& tag) noexcept
{
    ::operator delete(memory, tag);
}

void ZpEventTarget::operator delete(void* memory, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    ::operator delete(memory, alignment, tag);
}

ZpEventTarget::RunningCall::RunningCall(ZpEventTarget* target)
    : mTarget(target)
    , mOuter(tRunningCalls)
{
    // The caller holds the event lock, so a disconnect on another thread either removes the entry
    // first or sees this count. The lock gives the ordering, and relaxed is enough.
    mTarget->mRunningCalls.fetch_add(1, std::memory_order_relaxed);
    tRunningCalls = this;
}

void ZpEventTarget::RunningCall::End()
{
    // Delivery ends the call by hand and the destructor ends it again; the flag makes the second
    // time do nothing.
    if (!mRunning)
        return;
    mRunning = false;
    tRunningCalls = mOuter;
    if (ZpEventTarget* target = mTarget)
    {
        mTarget = nullptr;
        // The release pairs with the acquire load in DisconnectEvents, so the waiting thread sees
        // all that the handler wrote. The target may be destroyed right after this, so nothing may
        // touch it below.
        target->mRunningCalls.fetch_sub(1, std::memory_order_release);
    }
}

void ZpEventTarget::DisconnectEvents()
{
    {
        // Disconnect and RemoveEvent take the event lock again on this thread, so it has to be
        // recursive.
        ZpEventLockGuard guard;
        while (!mEvents.empty())
        {
            ZpEventBase* event = mEvents.front();
            event->Disconnect(this);
            // Disconnect removes the event from the list; never loop on a broken invariant.
            if (!mEvents.empty() && mEvents.front() == event)
                mEvents.erase(mEvents.begin());
        }
    }
    // No entry names this target any more, so no new call starts; the ones under way on other
    // threads end without the event lock.
    int32_t own = 0;
    // Calls on this thread cannot return while it waits here, so they are left out. With two of
    // them and one on another thread the count is 3, and the wait ends at 2.
    for (const RunningCall* call = tRunningCalls; call != nullptr; call = call->mOuter)
        own += call->mTarget == this ? 1 : 0;
    for (int spins = 0; mRunningCalls.load(std::memory_order_acquire) > own; ++spins)
    {
        // Short handlers are waited out by yielding; after 64 rounds the thread sleeps, so a long
        // handler does not keep a processor busy.
        if (spins < 64)
            ZpYieldThread();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ZpEventTarget::AddEvent(ZpEventBase* event)
{
    ZpEventLockGuard guard;
    // An event with several handlers of this target is listed once, which matches the single
    // RemoveEvent in its Disconnect.
    if (std::find(mEvents.begin(), mEvents.end(), event) == mEvents.end())
        mEvents.push_back(event);
}

void ZpEventTarget::RemoveEvent(ZpEventBase* event)
{
    ZpEventLockGuard guard;
    auto it = std::find(mEvents.begin(), mEvents.end(), event);
    if (it != mEvents.end())
        mEvents.erase(it);
}

int32_t ZpEventTarget::GetEventCount() const
{
    ZpEventLockGuard guard;
    return static_cast<int32_t>(mEvents.size());
}

// ---------------------------------------------------------------- ZpEventBase

void ZpEventBase::LinkFrame(DispatchFrame* frame)
{
    frame->next = mFrames;
    mFrames = frame;
}

void ZpEventBase::UnlinkFrame(DispatchFrame* frame)
{
    // Deliveries on other threads may end in any order, so the frame need not be the first.
    // Walking the links themselves lets the head be replaced like any other.
    for (DispatchFrame** p = &mFrames; *p != nullptr; p = &(*p)->next)
    {
        if (*p == frame)
        {
            *p = frame->next;
            return;
        }
    }
}

void ZpEventBase::EntryRemoved(size_t index)
{
    for (DispatchFrame* f = mFrames; f != nullptr; f = f->next)
    {
        // With nextIndex 3, removing entry 1 moves the next handler to place 2. Removing entry 3
        // changes nothing, because its successor slides into that place.
        if (index < f->nextIndex)
            f->nextIndex -= 1;
    }
}

void ZpEventBase::KillFrames()
{
    for (DispatchFrame* f = mFrames; f != nullptr;)
    {
        // The link is read before it is cleared. A delivery that finds its frame dead returns
        // without unlinking it, since the event is gone.
        DispatchFrame* next = f->next;
        f->dead = true;
        f->next = nullptr;
        f = next;
    }
    mFrames = nullptr;
}

// ---------------------------------------------------------------- ZpEventProcessor

ZpEventProcessor::~ZpEventProcessor()
{
    ZpEventLockGuard guard;
    while (!mQueue.empty())
    {
        ZpEventBase* event = mQueue.front();
        mQueue.pop_front();
        // An event with several records turns up several times; the first call clears them all and
        // the later ones find no matching processor.
        event->ProcessorGone(this);
    }
}

void ZpEventProcessor::AddEvent(ZpEventBase* event)
{
    ZpEventLockGuard guard;
    // Duplicates are wanted here, one entry for each pending record.
    mQueue.push_back(event);
}

void ZpEventProcessor::RemoveEvent(ZpEventBase* event)
{
    ZpEventLockGuard guard;
    mQueue.erase(std::remove(mQueue.begin(), mQueue.end(), event), mQueue.end());
}

void ZpEventProcessor::ProcessEvents()
{
    // The entry is taken and its record consumed in one hold of the event lock, so an event that is
    // cancelled or destroyed on another thread is either still fully queued or gone from the list.
    ZpEventLockGuard guard;
    while (!mQueue.empty())
    {
        ZpEventBase* event = mQueue.front();
        // The entry leaves the queue before its handlers run, so one that throws is not delivered
        // again. Handlers run with the lock released and may change the queue, so the loop keeps
        // no iterator.
        mQueue.pop_front();
        event->DispatchPendingLocked();
    }
}

void ZpEventProcessor::WakeUp()
{
}

int32_t ZpEventProcessor::GetPendingCount() const
{
    ZpEventLockGuard guard;
    return static_cast<int32_t>(mQueue.size());
}

// ---------------------------------------------------------------- ZpOnKeyboardShortcut

bool ZpOnKeyboardShortcut::PostShortcut(ZpEventProcessor* processor, ZpControl* control, int32_t key, uint8_t modifiers,
                                        int32_t data1, int32_t data2, uint8_t scope, int32_t value1, int32_t value2)
{
    ZpEventLockGuard guard;
    if (mEntries.empty() || processor == nullptr)
        return false;
    // Ctrl with the left button, 0x11, becomes 0x10 and still matches a plain Ctrl shortcut.
    const uint8_t cleared = static_cast<uint8_t>(modifiers & ~kZpModifierButtons);
    for (const Entry& e : mEntries)
    {
        if (e.scope == scope && e.MatchesKey(key, cleared))
        {
            // One record is enough for several matching entries, because delivery offers it to
            // each entry and Accept filters them and fills in value1 and value2.
            return QueueLocked(
                ZpOnKeyboardShortcutParams{processor, control, key, cleared, data1, data2, scope, value1, value2});
        }
    }
    return false;
}

bool ZpOnKeyboardShortcut::HasShortcut(int32_t key, uint8_t modifiers, bool scoped) const
{
    ZpEventLockGuard guard;
    for (const Entry& e : mEntries)
    {
        // Any scope other than 0 counts as scoped here, while PostShortcut needs the exact scope.
        if ((e.scope != 0) == scoped && e.MatchesKey(key, modifiers))
            return true;
    }
    return false;
}

bool ZpOnKeyboardShortcut::HasScopedShortcut(int32_t key, uint8_t modifiers) const
{
    return HasShortcut(key, modifiers, true);
}

bool ZpOnKeyboardShortcut::HasUnscopedShortcut(int32_t key, uint8_t modifiers) const
{
    return HasShortcut(key, modifiers, false);
}
