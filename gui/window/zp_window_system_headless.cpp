/*
 * Simulates a window system in memory: windows are records with a rectangle, flags and bitmaps,
 * input arrives through inject calls, and timers and double clicks follow a clock that
 * AdvanceClock moves. Posted messages wait in one queue per thread. TakeMessage hands them out
 * and, on the GUI thread, falls back to timer and paint messages made from pending state.
 * DispatchMessage gives raw mouse input a target window, records the message in the trace and
 * passes it to the handler. Painting fills a back buffer, whose changed part is copied to a screen
 * bitmap that can be read back.
 */
#include "gui/window/zp_window_system_headless.h"

#include "core/zp_exception.h"
#include "graphics/zp_cursor.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "gui/window/zp_control.h"
#include "gui/window/zp_control_invalidator.h"
#include "gui/window/zp_windows.h"

#include <algorithm>
#include <chrono>

namespace {

// The system's double-click time and distance.
constexpr uint32_t kDoubleClickTime = 500;
// In pixels and tested on each axis by itself: a second press at (12, 8) after one at (10, 10)
// still counts, one at (13, 10) does not.
constexpr int32_t kDoubleClickDistance = 2;

} // namespace

// The per-window record in the control's property table: the virtual screen's state of the window,
// its back buffer with the drawer on it, and its screen copy.
class ZpWindowSystemHeadless::Descriptor : public ZpWindowSurface
{
public:
    Descriptor()
        : ZpWindowSurface(false)
    {
    }

    // The rectangle in it is in screen coordinates, with right and bottom edges that belong to the
    // window.
    WindowState state;
    // Filled by PaintNow from the back buffer. It is empty until a paint has succeeded, which
    // GetScreenCopy reports as false.
    ZpBitmap screen;
    // Pending update region as one rectangle (inclusive, window coordinates).
    ZpRect update;
};

ZpWindowSystemHeadless::ZpWindowSystemHeadless()
{
    Monitor monitor;
    // Edges are inclusive, so this is 1024 x 768 pixels, and the work area below leaves out the
    // bottom 40 rows.
    monitor.rect = ZpRect(0, 0, 1023, 767);
    monitor.workArea = ZpRect(0, 0, 1023, 727);
    mMonitors.push_back(monitor);
}

ZpWindowSystemHeadless::~ZpWindowSystemHeadless() = default;

void ZpWindowSystemHeadless::SetMonitors(const std::vector<Monitor>& monitors)
{
    // An empty list is ignored, because GetWorkArea reads the first monitor without a test and
    // needs at least one.
    if (!monitors.empty())
        mMonitors = monitors;
}

ZpString ZpWindowSystemHeadless::GetDescription()
{
    return ZpString::FromText("Headless window-system");
}

// Accepts any control of a window and goes to its root, since the record hangs there. The result
// is null for a null control or a root without a record, so callers test it. The property table
// owns the record: don't keep the pointer past DestroyWindow.
ZpWindowSystemHeadless::Descriptor* ZpWindowSystemHeadless::Find(ZpControl* window)
{
    if (window == nullptr)
        return nullptr;
    ZpControl* root = window->GetRoot();
    return static_cast<Descriptor*>(root->GetProperties().FindObject(ZpControl::kWindowDescriptorKey));
}

// ---------------------------------------------------------------------------------------------
// Queues

ZpWindowSystemHeadless::Queue& ZpWindowSystemHeadless::GetQueue(uint64_t thread)
{
    std::lock_guard<std::mutex> guard(mQueuesMutex);
    // The queue lives on the heap behind the map entry, so the returned reference stays good after
    // the mutex is released, even when other threads add entries to the map.
    std::unique_ptr<Queue>& queue = mQueues[thread];
    if (!queue)
        queue = std::make_unique<Queue>();
    return *queue;
}

void ZpWindowSystemHeadless::PostTo(uint64_t thread, const ZpWindowMessage& message)
{
    Queue& queue = GetQueue(thread);
    {
        // The lock ends before the notification, so a woken reader doesn't run straight into a
        // mutex that is still held.
        std::lock_guard<std::mutex> guard(queue.mutex);
        queue.messages.push_back(message);
    }
    queue.ready.notify_all();
}

void ZpWindowSystemHeadless::PostMessage(const ZpWindowMessage& message)
{
    // Goes to the GUI thread's queue whichever thread calls. PostQuit, by contrast, addresses the
    // calling thread.
    PostTo(GetGuiThreadId(), message);
}

int32_t ZpWindowSystemHeadless::GetPendingMessageCount()
{
    // Counts posted messages of the calling thread. Pending timers and update regions are not in
    // the queue and so not in the count.
    Queue& queue = GetQueue(GetCurrentThreadTag());
    std::lock_guard<std::mutex> guard(queue.mutex);
    return static_cast<int32_t>(queue.messages.size());
}

// Makes at most one message per call, timers before paints. The state mutex is released before the
// order mutex is taken, so the two are not nested here.
bool ZpWindowSystemHeadless::TakeSynthesized(ZpWindowMessage& message)
{
    // Timer and paint messages come only when nothing is posted, as the system makes them.
    {
        std::lock_guard<std::mutex> guard(mStateMutex);
        for (auto& [id, timer] : mTimers)
        {
            if (timer.pending)
            {
                // One flag stands for all periods that have passed, so a timer that fell due three
                // times before being taken yields a single message.
                timer.pending = false;
                message = ZpWindowMessage();
                message.kind = ZpWindowMessage::kTimer;
                // The window is the root that receives the message, while the control is the one
                // that set the timer.
                message.window = timer.window;
                message.control = id;
                return true;
            }
        }
    }
    std::lock_guard<std::mutex> order(mOrderMutex);
    for (uint32_t id : mWindowOrder)
    {
        // Held while its state is read: a window that another thread deletes is either not found
        // or waited for.
        ZpControl::DeliveryHold hold(id);
        ZpControl* window = hold.Get();
        Descriptor* d = Find(window);
        // The update region is left alone here, so the same paint message is made again on later
        // calls until PaintNow empties the region.
        if (d != nullptr && d->state.visible && !d->update.IsEmpty())
        {
            message = ZpWindowMessage();
            message.kind = ZpWindowMessage::kPaint;
            message.window = id;
            return true;
        }
    }
    return false;
}

// Each round tries the posted messages, then the synthesized ones, then the idle handler, and only
// then sleeps. Without wait it returns false after the first two.
bool ZpWindowSystemHeadless::TakeMessage(ZpWindowMessage& message, bool wait)
{
    bool gui = GetCurrentThreadTag() == GetGuiThreadId();
    Queue& queue = GetQueue(GetCurrentThreadTag());
    // Taken once, so the idle limit spans the whole call, including the time spent in the idle
    // handler.
    auto start = std::chrono::steady_clock::now();
    for (;;)
    {
        {
            std::lock_guard<std::mutex> guard(queue.mutex);
            if (!queue.messages.empty())
            {
                message = queue.messages.front();
                queue.messages.pop_front();
                return true;
            }
        }
        // Timers and windows are served by the GUI thread, so other threads see nothing but their
        // own posted messages.
        if (gui && TakeSynthesized(message))
            return true;
        if (!wait)
            return false;
        // A handler that returns true has done some work, so the queue is looked at again at once,
        // without sleeping or testing the limit.
        if (mIdleHandler && mIdleHandler())
            continue;
        std::unique_lock<std::mutex> lock(queue.mutex);
        // Sleeps in slices of 10 ms because a timer that falls due or a region that grows does not
        // signal this condition; the next round has to look for them.
        queue.ready.wait_for(lock, std::chrono::milliseconds(10), [&queue] { return !queue.messages.empty(); });
        // Ends a wait that nothing will satisfy with an exception instead of hanging. With a limit
        // of 100 it throws after the first slice that ends later than 100 ms from the start.
        if (queue.messages.empty() && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(mIdleLimit))
            ZpThrowUntranslated("Headless message queue stays empty.");
    }
}

void ZpWindowSystemHeadless::DispatchMessage(const ZpWindowMessage& taken)
{
    ZpWindowMessage message = taken;
    // A nonzero third platform value marks screen coordinates from InjectMouseAtScreen. Mouse
    // messages without the mark already carry their window and pass unchanged.
    if (message.kind == ZpWindowMessage::kMouse && message.platform[2] != 0)
        RouteMouse(message);
    // RouteMouse sets this kind when no window takes the input. Such a message is dropped before
    // it reaches the trace.
    if (message.kind == ZpWindowMessage::kNone)
        return;
    {
        std::lock_guard<std::mutex> guard(mStateMutex);
        // Stored after routing, so the trace shows the final window, window coordinates and any
        // double-click type.
        mTrace.push_back(message);
    }
    if (message.kind == ZpWindowMessage::kDropFiles)
    {
        ZpStringList paths;
        {
            // The list is copied and the mutex released before the handler runs, because the
            // handler may call SetTimer or another method that takes the same mutex.
            std::lock_guard<std::mutex> guard(mStateMutex);
            // The index was stored by InjectDropFiles; one out of range leaves the list empty.
            size_t index = message.platform[0];
            if (index < mDrops.size())
                paths = mDrops[index];
        }
        ZpControl::DeliveryHold hold(message.window);
        if (ZpControl* window = hold.Get())
            HandleDropFiles(window, paths);
        return;
    }
    bool handled = false;
    HandleMessage(message, handled);
}

// Bypasses the queue: the handler has run on the calling thread when this returns. Callers
// therefore update their state first, so that the handler sees the new values.
void ZpWindowSystemHeadless::Send(const ZpWindowMessage& message)
{
    DispatchMessage(message);
}

std::vector<ZpWindowMessage> ZpWindowSystemHeadless::TakeTrace()
{
    std::lock_guard<std::mutex> guard(mStateMutex);
    std::vector<ZpWindowMessage> trace;
    // Swapping also empties the stored trace, so each call returns what was dispatched since the
    // one before.
    trace.swap(mTrace);
    return trace;
}

void ZpWindowSystemHeadless::PostEndModal(ZpControl* window, bool withResult)
{
    ZpWindowMessage message;
    message.kind = ZpWindowMessage::kEndModal;
    message.code = withResult ? 1 : 0;
    message.window = window->GetControlId();
    message.control = window->GetControlId();
    PostMessage(message);
}

void ZpWindowSystemHeadless::PostQuit(int32_t code)
{
    ZpWindowMessage message;
    message.kind = ZpWindowMessage::kQuit;
    message.code = code;
    PostTo(GetCurrentThreadTag(), message);
}

void ZpWindowSystemHeadless::Quit(int32_t code)
{
    PostQuit(code);
}

void ZpWindowSystemHeadless::WakeUp()
{
    // Only raises a flag. AdvanceClock posts the message at the next multiple of 10 ms, so several
    // calls in between result in one wake-up.
    mWakeUpPending.store(true);
}

// ---------------------------------------------------------------------------------------------
// The clock

void ZpWindowSystemHeadless::AdvanceClock(int32_t milliseconds)
{
    // Goes one millisecond at a time so that no due time is jumped over. With a 30 ms timer set at
    // 0, advancing by 100 marks it at 30, 60 and 90.
    for (int32_t i = 0; i < milliseconds; ++i)
    {
        ++mClock;
        {
            std::lock_guard<std::mutex> guard(mStateMutex);
            for (auto& [id, timer] : mTimers)
            {
                if (timer.interval > 0 && mClock >= timer.due)
                {
                    timer.pending = true;
                    timer.due = mClock + static_cast<uint32_t>(timer.interval);
                }
            }
        }
        // Runs after the state mutex is released, so that code reached from the step can use the
        // timer methods.
        if (mClock % ZpControlInvalidatorThread::kPeriodMilliseconds == 0)
            ZpControlInvalidatorThread::GetInstance().Step();
        // The force-execute step posts to the GUI thread's queue, never to a window.
        if (mClock % 10 == 0 && mWakeUpPending.exchange(false))
        {
            ZpWindowMessage message;
            message.kind = ZpWindowMessage::kWakeUp;
            PostMessage(message);
        }
    }
}

// Timers are keyed by control, one for each. Setting one again restarts its period, and an
// interval of zero or less removes it.
void ZpWindowSystemHeadless::SetTimer(ZpControl* control, int32_t milliseconds)
{
    std::lock_guard<std::mutex> guard(mStateMutex);
    uint32_t id = control->GetControlId();
    if (milliseconds <= 0)
    {
        mTimers.erase(id);
        return;
    }
    Timer& timer = mTimers[id];
    timer.window = control->GetRoot()->GetControlId();
    timer.interval = milliseconds;
    timer.due = mClock + static_cast<uint32_t>(milliseconds);
    // Drops a tick of the earlier setting that was due but not yet taken.
    timer.pending = false;
}

int32_t ZpWindowSystemHeadless::GetTimerInterval(ZpControl* control)
{
    std::lock_guard<std::mutex> guard(mStateMutex);
    auto it = mTimers.find(control->GetControlId());
    // Zero can stand for "no timer" because SetTimer stores positive intervals only.
    return it != mTimers.end() ? it->second.interval : 0;
}

int32_t ZpWindowSystemHeadless::GetTimerCount()
{
    std::lock_guard<std::mutex> guard(mStateMutex);
    return static_cast<int32_t>(mTimers.size());
}

// ---------------------------------------------------------------------------------------------
// Windows

ZpRect ZpWindowSystemHeadless::GetWorkArea(const ZpPoint* point)
{
    // Without a point the first monitor in the list serves as the default.
    if (point == nullptr)
        return mMonitors.front().workArea;
    const Monitor* best = &mMonitors.front();
    // A negative value means no monitor has been measured yet, so the first one is accepted at any
    // distance.
    int64_t bestDistance = -1;
    for (const Monitor& m : mMonitors)
    {
        // The gap between the point and the monitor on this axis, zero within its edges. It is
        // computed in 64 bits because the difference of two far apart 32-bit coordinates may not
        // fit in 32.
        int64_t dx = point->x < m.rect.left    ? int64_t(m.rect.left) - point->x
                     : point->x > m.rect.right ? int64_t(point->x) - m.rect.right
                                               : 0;
        int64_t dy = point->y < m.rect.top      ? int64_t(m.rect.top) - point->y
                     : point->y > m.rect.bottom ? int64_t(point->y) - m.rect.bottom
                                                : 0;
        // The squared distance is enough for comparing. For a monitor from (0, 0) to (1023, 767),
        // the point (1033, 787) gives 10 and 20, so 500. On a tie the earlier monitor stays.
        int64_t distance = dx * dx + dy * dy;
        if (bestDistance < 0 || distance < bestDistance)
        {
            best = &m;
            bestDistance = distance;
        }
    }
    return best->workArea;
}

void ZpWindowSystemHeadless::CreateWindow(ZpControl* window, const ZpString& title, bool inTaskbar, ZpPoint position,
                                          ZpSize size)
{
    // Expects the root control, since later lookups search the root's property table.
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    auto* d = new Descriptor;
    // The table takes ownership. The record goes in before the id joins the window order, so a
    // thread walking the order finds a complete entry.
    window->GetProperties().Insert(ZpControl::kWindowDescriptorKey, ZpHeldPointer::Owned(d));
    // The edges are inclusive: position (100, 50) with size 200 x 80 gives (100, 50, 299, 129).
    d->state.rect = ZpRect(position.x, position.y, position.x + size.width - 1, position.y + size.height - 1);
    d->state.title = title;
    d->state.inTaskbar = inTaskbar;
    std::lock_guard<std::mutex> order(mOrderMutex);
    // The end of the list is the top: WindowAtPointer searches from there backwards.
    mWindowOrder.push_back(window->GetControlId());
}

// Takes the window out of all shared state before its record goes. It works with the control's own
// id and so expects the root. No capture, focus or leave message is sent.
void ZpWindowSystemHeadless::DestroyWindow(ZpControl* window)
{
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    uint32_t id = window->GetControlId();
    for (std::atomic<uint32_t>* held : {&mCapture, &mActive, &mTracking})
    {
        // Each value is cleared only if it still names this window, so another window's capture or
        // activation survives. The expected id is set anew in each round because a failed exchange
        // overwrites it.
        uint32_t expected = id;
        held->compare_exchange_strong(expected, 0);
    }
    {
        std::lock_guard<std::mutex> order(mOrderMutex);
        mWindowOrder.erase(std::remove(mWindowOrder.begin(), mWindowOrder.end(), id), mWindowOrder.end());
    }
    {
        std::lock_guard<std::mutex> lock(mStateMutex);
        // Compares the root id stored with each timer, so the timers of child controls go too.
        for (auto it = mTimers.begin(); it != mTimers.end();)
            it = it->second.window == id ? mTimers.erase(it) : std::next(it);
    }
    // Ends the record, so pointers obtained from Find earlier must not be used after this.
    window->GetProperties().Remove(ZpControl::kWindowDescriptorKey);
}

void ZpWindowSystemHeadless::SetOwnerWindow(ZpControl* window, ZpControl* owner, bool)
{
    // The owner is kept as an id, not a pointer, so HideOnGuiThread can find out whether it still
    // lives. Zero means no owner.
    if (Descriptor* d = Find(window))
        d->state.owner = owner != nullptr ? owner->GetControlId() : 0;
}

void ZpWindowSystemHeadless::EmbedWindow(ZpControl* window, uintptr_t foreignHandle)
{
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    if (Descriptor* d = Find(window))
        d->state.embeddedParent = foreignHandle;
}

uintptr_t ZpWindowSystemHeadless::GetSystemHandle(ZpControl* window)
{
    // The root's control id serves as the handle; zero means the control has no window.
    return Find(window) != nullptr ? window->GetRoot()->GetControlId() : 0;
}

bool ZpWindowSystemHeadless::IsVisible(ZpControl* window)
{
    Descriptor* d = Find(window);
    return d != nullptr && d->state.visible;
}

void ZpWindowSystemHeadless::SetTitle(ZpControl* window)
{
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    // The text is read from the root's caption, so the caption has to be set before this call.
    if (Descriptor* d = Find(window))
        d->state.title = window->GetRoot()->GetCaption();
}

void ZpWindowSystemHeadless::SetPosition(ZpControl* window, ZpPoint point)
{
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    if (Descriptor* d = Find(window))
    {
        ZpRect& r = d->state.rect;
        int64_t w = r.GetWidth();
        int64_t h = r.GetHeight();
        // Keeps the size while moving: (10, 10, 109, 59) is 100 x 50, and moved to (200, 300) it
        // becomes (200, 300, 299, 349).
        r = ZpRect(point.x, point.y, static_cast<int32_t>(point.x + w - 1), static_cast<int32_t>(point.y + h - 1));
    }
    window->GetRoot()->SetPosition(point.x, point.y);
}

void ZpWindowSystemHeadless::SetSize(ZpControl* window, ZpSize size)
{
    ZpControl* root = window->GetRoot();
    {
        ZpMessageLoopGuard guard(GetMessageLoopCounter());
        if (Descriptor* d = Find(window))
        {
            ZpRect& r = d->state.rect;
            r.right = r.left + size.width - 1;
            r.bottom = r.top + size.height - 1;
            // The region is in window coordinates and so starts at zero. The whole new area is
            // marked, not just the part gained.
            d->update = ZpUnionRect(d->update, ZpRect(0, 0, size.width - 1, size.height - 1));
        }
    }
    // Called outside the guard's block and after the record has changed, so code run by the resize
    // already reads the new rectangle.
    root->Resize(size.width, size.height);
}

void ZpWindowSystemHeadless::SetRect(ZpControl* window, const ZpRect& rect)
{
    ZpControl* root = window->GetRoot();
    {
        ZpMessageLoopGuard guard(GetMessageLoopCounter());
        if (Descriptor* d = Find(window))
        {
            d->state.rect = rect;
            d->update = ZpUnionRect(d->update, ZpRect(0, 0, static_cast<int32_t>(rect.GetWidth()) - 1,
                                                static_cast<int32_t>(rect.GetHeight()) - 1));
        }
    }
    // The record is updated first; the control then follows with position and size, outside the
    // guard's block.
    root->SetPosition(rect.left, rect.top);
    root->Resize(static_cast<int32_t>(rect.GetWidth()), static_cast<int32_t>(rect.GetHeight()));
}

ZpRect ZpWindowSystemHeadless::GetWindowRect(ZpControl* window)
{
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    Descriptor* d = Find(window);
    return d != nullptr ? d->state.rect : ZpRect();
}

void ZpWindowSystemHeadless::Maximize(ZpControl* window)
{
    Descriptor* d = Find(window);
    if (d == nullptr || d->state.maximized)
        return;
    d->state.maximized = true;
    // Must come before SetRect, which overwrites the current rectangle. Restore goes back to this
    // one.
    d->state.savedRect = d->state.rect;
    ZpRect r = d->state.rect;
    // The centre decides which monitor is filled. A window from 1000 to 1199 has its centre at
    // 1099 and goes to a monitor that starts at 1024, although its left edge lies on the one
    // before. The sums are 64-bit so that large coordinates don't overflow.
    ZpPoint centre{static_cast<int32_t>((int64_t(r.left) + r.right) / 2),
                   static_cast<int32_t>((int64_t(r.top) + r.bottom) / 2)};
    SetRect(window, GetWorkArea(&centre));
}

void ZpWindowSystemHeadless::Restore(ZpControl* window)
{
    Descriptor* d = Find(window);
    if (d == nullptr)
        return;
    if (d->state.minimized)
    {
        d->state.minimized = false;
        d->state.maximized = false;
        return;
    }
    if (d->state.maximized)
    {
        d->state.maximized = false;
        // An empty saved rectangle is not applied; the window then keeps the one it has.
        if (!d->state.savedRect.IsEmpty())
            SetRect(window, d->state.savedRect);
    }
}

void ZpWindowSystemHeadless::Minimize(ZpControl* window)
{
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    // Sets the flag alone; the rectangle and the visible flag stay as they are.
    if (Descriptor* d = Find(window))
        d->state.minimized = true;
}

bool ZpWindowSystemHeadless::IsMaximized(ZpControl* window)
{
    Descriptor* d = Find(window);
    return d != nullptr && d->state.maximized;
}

bool ZpWindowSystemHeadless::IsMinimized(ZpControl* window)
{
    Descriptor* d = Find(window);
    return d != nullptr && d->state.minimized;
}

void ZpWindowSystemHeadless::Show(ZpControl* window)
{
    // Another thread only posts the request, so the window may still be hidden when this returns.
    if (GetCurrentThreadTag() != GetGuiThreadId())
    {
        ZpWindowMessage message;
        message.kind = ZpWindowMessage::kShow;
        message.window = window->GetRoot()->GetControlId();
        PostMessage(message);
        return;
    }
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    ShowOnGuiThread(window);
}

void ZpWindowSystemHeadless::ShowOnGuiThread(ZpControl* window)
{
    Descriptor* d = Find(window);
    if (d == nullptr || d->state.visible)
        return;
    d->state.visible = true;
    // The whole window needs painting, so this replaces the old region: a 200 x 80 window gets (0,
    // 0, 199, 79). No message is posted, as TakeSynthesized makes the paint from the region.
    d->update = ZpRect(0, 0, static_cast<int32_t>(d->state.rect.GetWidth()) - 1,
                       static_cast<int32_t>(d->state.rect.GetHeight()) - 1);
}

void ZpWindowSystemHeadless::Hide(ZpControl* window)
{
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    HideOnGuiThread(window);
}

void ZpWindowSystemHeadless::HideOnGuiThread(ZpControl* window)
{
    Descriptor* d = Find(window);
    if (d == nullptr || !d->state.visible)
        return;
    // Cleared before the capture and the activation are given up, so handlers of those messages
    // already find the window hidden.
    d->state.visible = false;
    uint32_t id = window->GetRoot()->GetControlId();
    if (mCapture == id)
        SetCapture(window, false);
    if (mActive == id)
    {
        // The system gives the activation to the owner, else to nobody.
        ZpControl* owner = ZpControl::FindLive(d->state.owner);
        if (owner != nullptr && IsVisible(owner))
            Activate(owner);
        else
        {
            ZpWindowMessage lost;
            lost.kind = ZpWindowMessage::kFocusLost;
            lost.window = id;
            // Cleared before sending, so a handler that asks for the active window doesn't get the
            // one being hidden.
            mActive = 0;
            Send(lost);
        }
    }
}

void ZpWindowSystemHeadless::Activate(ZpControl* window)
{
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    uint32_t id = window->GetRoot()->GetControlId();
    // A capture held by a different window ends before the activation changes hands.
    if (mCapture != 0 && mCapture != id)
        SetCapture(ZpControl::FindLive(mCapture), false);
    if (mActive == id)
        return;
    uint32_t old = mActive;
    // The new id is in place before either message goes out. The old window hears of the loss
    // first, with the new id in its message, then the new one of the gain. An old window that is
    // already deleted is skipped.
    mActive = id;
    if (old != 0 && ZpControl::FindLive(old) != nullptr)
    {
        ZpWindowMessage lost;
        lost.kind = ZpWindowMessage::kFocusLost;
        lost.window = old;
        lost.other = id;
        Send(lost);
    }
    ZpWindowMessage gained;
    gained.kind = ZpWindowMessage::kFocusGained;
    gained.window = id;
    Send(gained);
}

ZpControl* ZpWindowSystemHeadless::GetForegroundControl()
{
    // Looked up by id on each call, so a window deleted in the meantime does not come back as a
    // stale pointer.
    return ZpControl::FindLive(mActive);
}

ZpControl* ZpWindowSystemHeadless::GetActiveWindow()
{
    return ZpControl::FindLive(mActive);
}

ZpControl* ZpWindowSystemHeadless::GetCaptureWindow()
{
    return ZpControl::FindLive(mCapture);
}

ZpWindowSystemHeadless::WindowState ZpWindowSystemHeadless::GetWindowState(ZpControl* window)
{
    Descriptor* d = Find(window);
    // Hands out a copy, which does not follow later changes; a control without a window gets a
    // default state.
    return d != nullptr ? d->state : WindowState();
}

void ZpWindowSystemHeadless::DrawDragFrame(int32_t, int32_t, int32_t, int32_t)
{
    // Windows resize live here: no outline.
}

// ---------------------------------------------------------------------------------------------
// Painting

void ZpWindowSystemHeadless::InvalidateRect(ZpControl* window, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                            bool now)
{
    // Unless the call is immediate and on the GUI thread, a message is posted that names the
    // window and the control but carries no rectangle.
    if (!now || GetCurrentThreadTag() != GetGuiThreadId())
    {
        ZpWindowMessage message;
        message.kind = ZpWindowMessage::kInvalidate;
        message.window = window->GetRoot()->GetControlId();
        message.control = window->GetControlId();
        PostMessage(message);
        return;
    }
    // The right and bottom arguments are exclusive while the region is inclusive: (0, 0, 10, 10)
    // adds (0, 0, 9, 9).
    if (Descriptor* d = Find(window))
        d->update = ZpUnionRect(d->update, ZpRect(left, top, right - 1, bottom - 1));
}

ZpRect ZpWindowSystemHeadless::GetUpdateRect(ZpControl* window)
{
    Descriptor* d = Find(window);
    return d != nullptr ? d->update : ZpRect();
}

void ZpWindowSystemHeadless::UpdateWindow(ZpControl* window)
{
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    Descriptor* d = Find(window);
    // Paints within the call instead of waiting for a paint message. A hidden window or an empty
    // region means there is nothing to do.
    if (d != nullptr && d->state.visible && !d->update.IsEmpty())
        PaintNow(window->GetRoot());
}

void ZpWindowSystemHeadless::PaintNow(ZpControl* window)
{
    Descriptor* d = Find(window);
    if (d == nullptr || d->update.IsEmpty())
        return;
    ZpLockGuard guard(GetPaintLock());
    // PaintWindow and the copy below work with exclusive edges, hence the added 1.
    ZpRect update(d->update.left, d->update.top, d->update.right + 1, d->update.bottom + 1);
    // Emptied before painting, so an area invalidated by the paint code itself stays pending for
    // the next paint instead of being wiped afterwards.
    d->update = ZpRect();
    if (!PaintWindow(window, update))
        return;
    ++mPaintCount;
    // The final copy: the update rectangle of the back buffer to the window's screen copy.
    ZpSize size = d->backBuffer.GetSize();
    // A new bitmap holds none of the earlier pixels, so after a size change everything is copied,
    // not just the update rectangle.
    if (d->screen.GetSize() != size)
    {
        d->screen.Create(size, false);
        update = ZpRect(0, 0, size.width, size.height);
    }
    // Clips to the bitmap, since a region may reach past it: (-5, 0, 210, 20) on a 200 x 80 buffer
    // copies columns 0 to 199 and rows 0 to 19.
    int32_t left = std::max(update.left, 0);
    int32_t top = std::max(update.top, 0);
    int32_t right = std::min(update.right, size.width);
    int32_t bottom = std::min(update.bottom, size.height);
    for (int32_t y = top; y < bottom; ++y)
    {
        for (int32_t x = left; x < right; ++x)
            d->screen.PixelAt(x, y) = d->backBuffer.GetPixel(x, y);
    }
}

bool ZpWindowSystemHeadless::PrepareBackBuffer(ZpControl* window)
{
    Descriptor* d = Find(window);
    return d != nullptr && d->PrepareBackBuffer(window->GetShownSize());
}

ZpDrawer* ZpWindowSystemHeadless::ResetSurfaceClip(ZpControl* window)
{
    Descriptor* d = Find(window);
    return d != nullptr ? d->ResetSurfaceClip() : nullptr;
}

bool ZpWindowSystemHeadless::CopyWindowBitmap(ZpControl* window, ZpBitmap& bitmap)
{
    window->Invalidate();
    window->UpdateWindow();
    // Looked up after the paint, not before, because the code run by it may have changed the
    // window.
    Descriptor* d = Find(window);
    if (d == nullptr)
    {
        // Freed on failure so that the caller isn't left with pixels from an earlier use.
        bitmap.Free();
        return false;
    }
    return d->CopyOpaque(bitmap);
}

bool ZpWindowSystemHeadless::GetScreenCopy(ZpControl* window, ZpBitmap& bitmap)
{
    // Returns the result of the last paint and, unlike CopyWindowBitmap, does not start one.
    Descriptor* d = Find(window);
    bitmap.Free();
    if (d == nullptr || d->screen.IsEmpty())
        return false;
    bitmap.CopyFrom(d->screen);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Mouse, capture, cursor

void ZpWindowSystemHeadless::SetCapture(ZpControl* window, bool on)
{
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    // Null occurs when Activate releases a capture whose window is already deleted. The release
    // below works from the stored id and doesn't need this one.
    uint32_t id = window != nullptr ? window->GetRoot()->GetControlId() : 0;
    uint32_t old = mCapture;
    if (on)
    {
        mCapture = id;
        // Capturing again for the same window sends nothing. A different holder is told after the
        // new id is stored.
        if (old != 0 && old != id)
        {
            ZpWindowMessage lost;
            lost.kind = ZpWindowMessage::kCaptureLost;
            lost.window = old;
            Send(lost);
        }
        return;
    }
    if (old == 0)
        return;
    // Releasing tells the window that had the capture, as the system does.
    mCapture = 0;
    // The capture is already zero here, so a handler that releases it again returns early instead
    // of sending a second message.
    ZpWindowMessage lost;
    lost.kind = ZpWindowMessage::kCaptureLost;
    lost.window = old;
    Send(lost);
}

void ZpWindowSystemHeadless::SetCursor(int32_t cursorId)
{
    mLastCursor = cursorId;
    mLastSystemCursor = nullptr;
}

void ZpWindowSystemHeadless::SetCursor(ZpCursor& cursor)
{
    // The two fields exclude each other: -1 says a cursor object is in use, and a null handle says
    // a numbered cursor is.
    mLastCursor = -1;
    mLastSystemCursor = ZpWin32Cursor::Of(cursor).GetHandle();
}

ZpPoint ZpWindowSystemHeadless::GetCursorPos()
{
    return mPointer;
}

ZpPoint ZpWindowSystemHeadless::GetCursorPosInWindow(ZpControl* window)
{
    Descriptor* d = Find(window);
    if (d == nullptr)
        return mPointer;
    // With the pointer at (150, 90) and the window at (100, 50) the result is (50, 40). Without a
    // window the screen position is returned as it is.
    return ZpPoint{mPointer.x - d->state.rect.left, mPointer.y - d->state.rect.top};
}

void ZpWindowSystemHeadless::SetCursorPosInWindow(ZpControl* window, ZpPoint point)
{
    Descriptor* d = Find(window);
    // Only the stored position changes: no mouse message is posted and leaving is not checked,
    // unlike in MovePointer.
    if (d != nullptr)
        mPointer = ZpPoint{point.x + d->state.rect.left, point.y + d->state.rect.top};
}

void ZpWindowSystemHeadless::TrackMouseLeave(ZpControl* window, bool on)
{
    // Arms one leave message. CheckMouseLeave clears the id when it posts it, so the window has to
    // ask again after each leave.
    if (on)
        mTracking = window->GetRoot()->GetControlId();
}

uint32_t ZpWindowSystemHeadless::WindowAtPointer()
{
    std::lock_guard<std::mutex> order(mOrderMutex);
    // Searches from the newest window to the oldest, so where two overlap the later one is hit.
    // Zero means no visible window is there.
    for (auto it = mWindowOrder.rbegin(); it != mWindowOrder.rend(); ++it)
    {
        ZpControl::DeliveryHold hold(*it);
        Descriptor* d = Find(hold.Get());
        if (d != nullptr && d->state.visible && d->state.rect.Contains(mPointer.x, mPointer.y))
            return *it;
    }
    return 0;
}

void ZpWindowSystemHeadless::CheckMouseLeave()
{
    if (mTracking == 0)
        return;
    const uint32_t tracked = mTracking;
    bool inside = false;
    {
        // This block ends the hold before WindowAtPointer takes the order mutex. Elsewhere the
        // mutex comes first and the hold second; taking them the other way round could block two
        // threads on each other.
        ZpControl::DeliveryHold hold(tracked);
        Descriptor* d = Find(hold.Get());
        inside = d != nullptr && d->state.rect.Contains(mPointer.x, mPointer.y);
    }
    // Being inside the rectangle isn't enough: a window that covers the tracked one at that point
    // also counts as leaving.
    if (!inside || WindowAtPointer() != tracked)
    {
        ZpWindowMessage leave;
        leave.kind = ZpWindowMessage::kMouseLeave;
        leave.window = mTracking;
        mTracking = 0;
        PostMessage(leave);
    }
}

void ZpWindowSystemHeadless::MovePointer(int32_t screenX, int32_t screenY)
{
    mPointer = ZpPoint{screenX, screenY};
    // While a window has the capture it keeps receiving the mouse, so leaving is not checked.
    if (mCapture == 0)
        CheckMouseLeave();
}

void ZpWindowSystemHeadless::InjectMouse(ZpControl* window, int32_t type, int32_t x, int32_t y, uint8_t modifiers,
                                         int32_t wheelDelta)
{
    Descriptor* d = Find(window);
    if (d == nullptr)
        return;
    // Window coordinates become screen coordinates: (5, 7) in a window at (100, 50) gives (105,
    // 57). The window serves for this conversion alone; who receives the input is decided on
    // dispatch and may be another window.
    InjectMouseAtScreen(type, d->state.rect.left + x, d->state.rect.top + y, modifiers, wheelDelta);
}

void ZpWindowSystemHeadless::InjectMouseAtScreen(int32_t type, int32_t screenX, int32_t screenY, uint8_t modifiers,
                                                 int32_t wheelDelta)
{
    ZpWindowMessage message;
    message.kind = ZpWindowMessage::kMouse;
    message.type = type;
    message.modifiers = modifiers;
    message.wheelDelta = wheelDelta;
    // Widened with its sign, so that -20, on a monitor left of the origin, comes back as -20 when
    // RouteMouse reverses the casts.
    message.platform[0] = static_cast<uintptr_t>(static_cast<intptr_t>(screenX));
    message.platform[1] = static_cast<uintptr_t>(static_cast<intptr_t>(screenY));
    // Asks DispatchMessage to route the input when it is taken, so earlier messages in the queue
    // can still move windows or change the capture.
    message.platform[2] = 1;
    PostMessage(message);
}

void ZpWindowSystemHeadless::RouteMouse(ZpWindowMessage& message)
{
    // The system's input step: pointer, capture or hit window, double clicks, then window
    // coordinates of that window.
    mPointer = ZpPoint{static_cast<int32_t>(static_cast<intptr_t>(message.platform[0])),
                       static_cast<int32_t>(static_cast<intptr_t>(message.platform[1]))};
    mModifiers = message.modifiers;
    // A capture whose window no longer lives is passed over, and the window under the pointer is
    // used instead.
    uint32_t target = mCapture != 0 && ZpControl::FindLive(mCapture) != nullptr ? mCapture.load() : 0;
    if (target == 0)
    {
        CheckMouseLeave();
        target = WindowAtPointer();
    }
    ZpControl::DeliveryHold hold(target);
    Descriptor* t = Find(hold.Get());
    if (t == nullptr)
    {
        message.kind = ZpWindowMessage::kNone;
        return;
    }
    message.window = target;
    // With a capture the pointer may lie outside the window, which makes these negative: a pointer
    // at x 90 and a window at 100 give -10.
    message.x = mPointer.x - t->state.rect.left;
    message.y = mPointer.y - t->state.rect.top;
    int32_t type = message.type;
    // Types up to this one are button presses; moves, releases and the rest leave the double-click
    // state alone.
    if (type <= ZpSystemEvent::kMiddleDown)
    {
        // A double click needs the same button and window, and the time comes from the simulated
        // clock: after a press at 1000, one at 1500 counts and one at 1501 does not.
        bool isDouble = mLastPressType == type && mLastPressWindow == message.window &&
                        mClock - mLastPressTime <= kDoubleClickTime &&
                        std::abs(mLastPressPoint.x - mPointer.x) <= kDoubleClickDistance &&
                        std::abs(mLastPressPoint.y - mPointer.y) <= kDoubleClickDistance;
        if (isDouble)
        {
            // The sum relies on the press types starting at zero and the double-click types
            // following in the same button order.
            message.type = type + ZpSystemEvent::kLeftDoubleClick;
            // Forgets the press, so a quick third one starts a new single click: the sequence is
            // press, double click, press.
            mLastPressType = -1;
        }
        else
        {
            mLastPressType = type;
            mLastPressTime = mClock;
            mLastPressPoint = mPointer;
            mLastPressWindow = message.window;
        }
    }
}

void ZpWindowSystemHeadless::InjectKey(ZpControl* window, int32_t type, int32_t key, uint8_t modifiers,
                                       uint16_t character)
{
    // Takes effect on injection, whereas RouteMouse stores the modifiers of mouse input on
    // dispatch.
    mModifiers = modifiers;
    ZpWindowMessage message;
    message.kind = ZpWindowMessage::kKey;
    message.window = window->GetRoot()->GetControlId();
    message.type = type;
    message.key = key;
    PostMessage(message);
    // The character is queued behind its key press. Releases, and keys given with character 0,
    // produce none.
    if (type == ZpSystemEvent::kKeyDown && character != 0)
        InjectCharacter(window, character);
}

void ZpWindowSystemHeadless::InjectCharacter(ZpControl* window, uint16_t character)
{
    ZpWindowMessage message;
    message.kind = ZpWindowMessage::kKey;
    message.window = window->GetRoot()->GetControlId();
    message.type = ZpSystemEvent::kCharacter;
    message.character = character;
    PostMessage(message);
}

void ZpWindowSystemHeadless::InjectClose(ZpControl* window)
{
    ZpWindowMessage message;
    message.kind = ZpWindowMessage::kClose;
    message.window = window->GetRoot()->GetControlId();
    PostMessage(message);
}

void ZpWindowSystemHeadless::InjectDropFiles(ZpControl* window, int32_t x, int32_t y, const ZpStringList& paths)
{
    Descriptor* d = Find(window);
    if (d == nullptr)
        return;
    // The pointer is put on the drop point in screen coordinates, so a handler that asks for the
    // cursor position gets it.
    mPointer = ZpPoint{d->state.rect.left + x, d->state.rect.top + y};
    ZpWindowMessage message;
    message.kind = ZpWindowMessage::kDropFiles;
    message.window = window->GetRoot()->GetControlId();
    {
        std::lock_guard<std::mutex> guard(mStateMutex);
        // Index and insertion share one lock, so the number names this list even if another thread
        // adds one. Entries must keep their places, as queued messages refer to them by index.
        message.platform[0] = mDrops.size();
        mDrops.push_back(paths);
    }
    PostMessage(message);
}

ZpRect ZpWindowSystemHeadless::InjectSizing(ZpControl* window, const ZpRect& dragged)
{
    // The limits are applied to a rectangle with exclusive edges and the result is turned back:
    // (0, 0, 99, 49) goes in as (0, 0, 100, 50). The returned rectangle is the one the window was
    // given.
    ZpRect r(dragged.left, dragged.top, dragged.right + 1, dragged.bottom + 1);
    ApplySizingLimits(window->GetRoot(), r);
    ZpRect inclusive(r.left, r.top, r.right - 1, r.bottom - 1);
    SetRect(window, inclusive);
    return inclusive;
}

ZpWindowSystem* ZpCreateDefaultWindowSystem()
{
    // The caller receives ownership of the new object.
    return new ZpWindowSystemHeadless;
}
