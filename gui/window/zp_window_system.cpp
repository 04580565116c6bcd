#include "gui/window/zp_window_system.h"

#include "core/zp_exception.h"
#include "core/zp_string_list.h"
#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "gui/window/zp_control.h"
#include "gui/window/zp_style.h"
#include "gui/window/zp_windows.h"

#include <algorithm>

namespace {

bool IsIdleKind(int32_t kind)
{
    return kind == ZpWindowMessage::kPaint || kind == ZpWindowMessage::kTimer || kind == ZpWindowMessage::kWakeUp;
}

bool Activates(int32_t type)
{
    return (type >= ZpSystemEvent::kLeftDown && type <= ZpSystemEvent::kMiddleDown) ||
           (type >= ZpSystemEvent::kLeftDoubleClick && type <= ZpSystemEvent::kMiddleDoubleClick);
}

// How deep the calling thread is inside deliveries of the shared procedure, counted from the
// loop that took the message. A message that comes while one is delivered is sent by what that
// delivery does (a capture released, a window shown): it is delivered at once, never kept.
thread_local int32_t tDeliveryDepth = 0;

struct DeliveryLevel
{
    DeliveryLevel() { ++tDeliveryDepth; }
    ~DeliveryLevel() { --tDeliveryDepth; }
};

// A message loop of our own begins a new level: what it takes comes from the queue.
struct LoopLevel
{
    int32_t saved = tDeliveryDepth;
    LoopLevel() { tDeliveryDepth = 0; }
    ~LoopLevel() { tDeliveryDepth = saved; }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Registration, input flags

ZpWindowSystem::ZpWindowSystem()
{
    mCounter.SetFreeHook(&ZpWindowSystem::CounterFree, this);
}

void ZpWindowSystem::CounterFree(void* system)
{
    static_cast<ZpWindowSystem*>(system)->RepostDeferred();
}

uint64_t ZpWindowSystem::GetCurrentThreadTag()
{
    return ZpGetCurrentThreadTag();
}

void ZpWindowSystem::RegisterWindowClass(ZpWindows* windows)
{
    mInputFlags = 3;
    mWindows = windows;
    mGuiThread = ZpGetCurrentThreadTag();
}

void ZpWindowSystem::SetInputFlags(bool mouse, bool keyboard)
{
    mInputFlags = static_cast<uint8_t>((mouse ? 1 : 0) | (keyboard ? 2 : 0));
}

// ---------------------------------------------------------------------------------------------
// Loops

void ZpWindowSystem::DeliverPostedEvents()
{
    if (mWindows == nullptr)
        return;
    ZpGuardEntry("ZpWindowProc (events)", 0, [this] {
        mWindows->ProcessEvents();
        return 0;
    });
}

int32_t ZpWindowSystem::PumpMessages()
{
    int32_t dispatched = 0;
    {
        LoopLevel level;
        ZpMessageLoopGuard guard(GetMessageLoopCounter());
        int32_t idleRun = 0;
        ZpWindowMessage message;
        while (dispatched < kMaxPumpedMessages && TakeMessage(message, false))
        {
            DispatchMessage(message);
            ++dispatched;
            idleRun = IsIdleKind(message.kind) ? idleRun + 1 : 0;
            if (idleRun >= kMaxIdleRun)
                break;
        }
    }
    DeliverPostedEvents();
    return dispatched;
}

void ZpWindowSystem::RunModalLoop(ZpControl* window)
{
    LoopLevel level;
    uint32_t id = window->GetControlId();
    ZpWindowMessage message;
    while (window->GetModalResult() == 0)
    {
        if (!TakeMessage(message, true))
            continue;
        if (message.kind == ZpWindowMessage::kQuit)
        {
            // The outer loops must end too: the quit goes back to the queue with its code.
            PostQuit(message.code);
            break;
        }
        // An end posted with a result while this run has none is left over from an earlier run
        // of the same window, whose loop ended on the result before taking the message.
        if (message.kind == ZpWindowMessage::kEndModal && message.control == id)
        {
            if (message.code != 0 && window->GetModalResult() == 0)
                continue;
            break;
        }
        DispatchMessage(message);
        DeliverPostedEvents();
        // The window may have been destroyed by a handler.
        if (ZpControl::FindLive(id) != window)
            return;
    }
}

int32_t ZpWindowSystem::RunMessageLoop()
{
    LoopLevel level;
    ZpMessageLoopGuard guard(GetMessageLoopCounter());
    ZpWindowMessage message;
    for (;;)
    {
        if (!TakeMessage(message, true))
            continue;
        if (message.kind == ZpWindowMessage::kQuit)
            return message.code;
        DispatchMessage(message);
        DeliverPostedEvents();
    }
}

void ZpWindowSystem::EndModal(ZpControl* window, int32_t result)
{
    if (window->GetModalResult() != 0)
        return;
    window->SetModalResult(result);
    PostEndModal(window, true);
}

// ---------------------------------------------------------------------------------------------
// Deferred messages

void ZpWindowSystem::DeferMessage(const ZpWindowMessage& message)
{
    ZpLockGuard guard(mDeferredLock);
    // One pending paint per window is enough: the region is kept by the system.
    if (message.kind == ZpWindowMessage::kPaint)
    {
        for (const ZpWindowMessage& m : mDeferred)
        {
            if (m.kind == ZpWindowMessage::kPaint && m.window == message.window)
                return;
        }
    }
    mDeferred.push_back(message);
}

void ZpWindowSystem::RepostDeferred()
{
    // One token in the queue at a time: each thread's leave would post one otherwise.
    if (GetDeferredCount() == 0 || mTokenPosted.exchange(true))
        return;
    // A token: the GUI thread delivers what waits before the message that carries it.
    ZpWindowMessage token;
    token.kind = ZpWindowMessage::kWakeUp;
    PostMessage(token);
}

bool ZpWindowSystem::DeliverDeferred()
{
    // Whatever brought the GUI thread here does the token's work: what is kept after this posts
    // a new one.
    mTokenPosted.store(false);
    for (;;)
    {
        ZpWindowMessage message;
        {
            ZpLockGuard guard(mDeferredLock);
            if (mDeferred.empty())
                return true;
            if (mCounter.IsHeldByOtherThread())
                return false;
            message = mDeferred.front();
            mDeferred.pop_front();
        }
        ZpGuardEntry("ZpWindowProc (deferred messages)", 0, [&] {
            ReplayDeferred(message);
            return 0;
        });
    }
}

void ZpWindowSystem::ReplayDeferred(const ZpWindowMessage& message)
{
    bool handled = false, delivered = false;
    DeliverMessage(message, handled, delivered, Keeping::kNever);
}

int32_t ZpWindowSystem::GetDeferredCount()
{
    ZpLockGuard guard(mDeferredLock);
    return static_cast<int32_t>(mDeferred.size());
}

// ---------------------------------------------------------------------------------------------
// The shared window procedure

intptr_t ZpWindowSystem::HandleMessage(const ZpWindowMessage& message, bool& handled)
{
    // What was deferred is older than any message that comes now from the queue; a message sent
    // by a delivery is never kept.
    Keeping keeping = Keeping::kNever;
    if (tDeliveryDepth == 0)
        keeping = DeliverDeferred() ? Keeping::kWhenHeld : Keeping::kBehindKept;
    bool delivered = false;
    intptr_t result = DeliverMessage(message, handled, delivered, keeping);
    // After the window's hold ended: posted events go to any target.
    if (delivered && mCounter.GetTotalCount() == 0)
        DeliverPostedEvents();
    return result;
}

intptr_t ZpWindowSystem::DeliverMessage(const ZpWindowMessage& message, bool& handled, bool& delivered, Keeping keeping)
{
    handled = true;
    // The window is held until the message is handled: another thread that deletes it meanwhile
    // (a host closing a plug-in on its own thread) waits for that.
    ZpControl::DeliveryHold hold(message.window);
    ZpControl* window = hold.Get();
    if (window == nullptr || !window->HasSystemWindow())
    {
        handled = false;
        return 0;
    }
    if (keeping == Keeping::kBehindKept || (keeping == Keeping::kWhenHeld && mCounter.IsHeldByOtherThread()))
    {
        // Another thread is inside a counted call: keep the message for later instead of
        // dropping it, so that no button release or key goes missing, and behind those kept
        // before it. A holder that left between the look and the keeping found nothing to send
        // back: then the token goes now.
        DeferMessage(message);
        if (!mCounter.IsHeldByOtherThread())
            RepostDeferred();
        return 1;
    }
    delivered = true;
    DeliveryLevel level;
    intptr_t result = 0;
    const char* context = "ZpWindowProc (messages)";
    if (message.kind == ZpWindowMessage::kKey)
        context = message.type == ZpSystemEvent::kKeyDown ? "Processing keyboard event ZpSystemEvent::KeyDown"
                  : message.type == ZpSystemEvent::kKeyUp ? "Processing keyboard event ZpSystemEvent::KeyUp"
                                                          : "Processing keyboard event ZpSystemEvent::Character";
    ZpGuardEntry(context, 0, [&] {
        switch (message.kind)
        {
        case ZpWindowMessage::kEndModal:
        case ZpWindowMessage::kWakeUp:
            break;
        case ZpWindowMessage::kInvalidate:
            if (ZpControl* control = ZpControl::FindLive(message.control))
            {
                control->Invalidate();
                // The request's own call marked the control pending on its thread and left the
                // system's update region to this one: with the mark there, Invalidate tells the
                // system nothing, and the change would wait for some other paint.
                const ZpRect& r = control->GetVisibleRect();
                const int32_t x = control->GetOriginX(), y = control->GetOriginY();
                if (!r.IsEmpty() && control->IsShown())
                    InvalidateRect(control->GetRoot(), r.left + x, r.top + y, r.right + x + 1, r.bottom + y + 1, true);
            }
            break;
        case ZpWindowMessage::kShow:
            ShowOnGuiThread(window);
            break;
        case ZpWindowMessage::kHide:
            HideOnGuiThread(window);
            break;
        case ZpWindowMessage::kPaint:
            PaintNow(window);
            break;
        case ZpWindowMessage::kTimer:
            if (ZpControl* control = ZpControl::FindLive(message.control);
                control != nullptr && control->GetRoot() == window)
                control->OnTimer();
            break;
        case ZpWindowMessage::kMouse:
            result = HandleMouse(window, message);
            break;
        case ZpWindowMessage::kKey:
            // A window under an input-blocking window of its own (a progress window) takes no
            // keys; under a modal one the keys go where they always went.
            if (ZpControl* above = window->FindShownModalOwned();
                IsKeyboardInputEnabled() && (above == nullptr || above->HasFlag(ZpControl::kModal)))
            {
                ZpSystemEvent event;
                event.type = message.type;
                ZpPoint p = window->GetCursorPosition();
                event.x = p.x;
                event.y = p.y;
                event.modifiers = GetModifiers();
                event.keyCode = static_cast<uint32_t>(message.key);
                event.character = message.character;
                result = window->DispatchEvent(event) != 0 ? 0 : 1;
            }
            break;
        case ZpWindowMessage::kFocusGained:
            window->ActivateWindow();
            if (window->FindBlockingModal() == nullptr)
            {
                ZpSystemEvent event;
                event.type = ZpSystemEvent::kWindowFocus;
                event.gained = 1;
                window->DispatchEvent(event);
            }
            break;
        case ZpWindowMessage::kFocusLost:
        {
            ZpControl* other = ZpControl::FindLive(message.other);
            if (other != nullptr && (mWindows == nullptr || !mWindows->ContainsWindow(other)))
                other = nullptr;
            if (window->HasFlag(ZpControl::kModal) && window->HasFlag(ZpControl::kEndModalOnDeactivation) &&
                IsMixerUnderPointer())
            {
                window->ActivateWindow();
                break;
            }
            ZpSystemEvent event;
            event.type = ZpSystemEvent::kWindowFocus;
            event.gained = 0;
            event.otherWindow = other;
            window->DispatchEvent(event);
            break;
        }
        case ZpWindowMessage::kCaptureLost:
            window->OnCaptureLost();
            break;
        case ZpWindowMessage::kMouseLeave:
            if (IsMouseInputEnabled())
                window->OnMouseLeave();
            break;
        case ZpWindowMessage::kClose:
            PostEndModal(window, false);
            break;
        case ZpWindowMessage::kSize:
            window->Resize(message.x, message.y);
            break;
        default:
            handled = false;
            break;
        }
        return 0;
    });
    return result;
}

int32_t ZpWindowSystem::HandleMouse(ZpControl* window, const ZpWindowMessage& message)
{
    return ZpGuardEntry("WndProcMouse", 0, [&]() -> int32_t {
        if (!IsMouseInputEnabled() || window->FindShownModalOwned() != nullptr)
        {
            window->RefreshHover();
            return 0;
        }
        ZpSystemEvent event;
        event.type = message.type;
        event.wheelDelta = message.wheelDelta;
        if (message.type == ZpSystemEvent::kMouseWheel)
        {
            ZpPoint p = window->GetCursorPosition();
            event.x = p.x;
            event.y = p.y;
            event.modifiers = GetModifiers();
        }
        else
        {
            event.x = message.x;
            event.y = message.y;
            event.modifiers = message.modifiers;
        }
        if (!window->HasFlag(ZpControl::kWindowActive))
        {
            ZpControl* deepest = window->DeepestChildAt(event.x, event.y);
            if (deepest == nullptr || !deepest->HasFlag(ZpControl::kPopupOpen))
            {
                if (!Activates(message.type) && !window->HasFlag(ZpControl::kPassInactiveMouse))
                {
                    window->RefreshHover();
                    return 0;
                }
                window->ActivateWindow();
            }
        }
        int32_t result = window->DispatchEvent(event);
        if (result == 0 && event.type >= ZpSystemEvent::kLeftDoubleClick &&
            event.type <= ZpSystemEvent::kMiddleDoubleClick)
        {
            // A control that ignores double clicks sees a second press instead.
            event.type -= ZpSystemEvent::kLeftDoubleClick;
            result = window->DispatchEvent(event);
        }
        return result;
    });
}

void ZpWindowSystem::ApplySizingLimits(ZpControl* window, ZpRect& dragged)
{
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    window->GetMinimalSizeStored(minWidth, minHeight);
    ZpSize maxSize = window->GetMaximalSize();
    // Exclusive extents in 64 bits: a maximal size of 2147483647 plus 1 must not wrap.
    auto limit = [](int32_t start, int32_t& end, int32_t minimum, int32_t maximum) {
        int64_t extent = int64_t(end) - start;
        extent = std::min(extent, int64_t(maximum) + 1);
        extent = std::max(extent, int64_t(minimum) + 1);
        end = static_cast<int32_t>(std::min<int64_t>(int64_t(start) + extent, 2147483647));
    };
    limit(dragged.left, dragged.right, minWidth, maxSize.width);
    limit(dragged.top, dragged.bottom, minHeight, maxSize.height);
}

bool ZpWindowSystem::HandleDropFiles(ZpControl* window, const ZpStringList& paths)
{
    if (window->FindShownModalOwned() != nullptr)
        return false;
    ZpPoint p = window->GetCursorPosition();
    ZpControl* control = window->DeepestChildAt(p.x, p.y);
    if (control == nullptr)
        control = window;
    while (control != nullptr && !control->HasFlag(ZpControl::kAcceptDropFiles))
        control = control->GetParent();
    if (control == nullptr)
        return false;
    return control->OnDropFiles(paths);
}

// ---------------------------------------------------------------------------------------------
// Painting

void ZpWindowSystem::ReleaseControlBuffer(ZpControl& control)
{
    control.GetProperties().Remove(kControlBufferKey);
}

void ZpWindowSystem::RenderControl(ZpControl& control, const ZpRect& rect, ZpDrawer& surface)
{
    // Every control but an "empty" one draws into a buffer of its own that starts from the pixels
    // already in the window, then goes to the window at its origin.
    int32_t ox = control.GetOriginX();
    int32_t oy = control.GetOriginY();
    ZpRect target(rect.left + ox, rect.top + oy, rect.right + ox, rect.bottom + oy);
    if (control.GetControlType() == 0)
        return;
    ZpSize size = control.GetShownSize();
    ZpBitmap* buffer = nullptr;
    if (ZpObject* held = control.GetProperties().FindObject(kControlBufferKey))
        buffer = static_cast<ZpBitmap*>(held);
    else
    {
        buffer = new ZpBitmap;
        control.GetProperties().Insert(kControlBufferKey, ZpHeldPointer::Owned(buffer));
    }
    buffer->Create(size, false);
    if (buffer->IsEmpty())
        return;
    ZpDrawerToZpBitmap* windowDrawer = dynamic_cast<ZpDrawerToZpBitmap*>(&surface);
    // The control draws through the drawer its style supplies (style icons, fonts and colours).
    std::unique_ptr<ZpDrawerToZpBitmap> styled = control.GetStyle().CreateDrawer(buffer, control);
    if (styled == nullptr)
        styled = std::make_unique<ZpDrawerToZpBitmap>(buffer);
    ZpDrawerToZpBitmap& drawer = *styled;
    drawer.SetSystemDrawing(mRenderSystemDrawing);
    drawer.SetClipRect(rect);
    if (!control.IsRoot())
    {
        if (windowDrawer != nullptr && windowDrawer->GetTarget() != nullptr)
            drawer.BitBlt(rect, *windowDrawer->GetTarget(), target.left, target.top, 255, ZpColorOp::Copy);
    }
    else if (control.GetControlType() != 2 && mRenderBlackBackground)
        drawer.FillRectangle(rect, ZpColor(0, 0, 0, 255), ZpColorOp::Copy);
    control.DrawBackground(drawer);
    control.DrawFrame(drawer);
    // A collapsed control shows its frame and caption only.
    if (!control.HasFlag(ZpControl::kCollapsed))
        control.DrawContent(drawer);
    ZpRect clip = surface.GetClipRect();
    surface.SetClipRect(target);
    surface.BitBlt(target, *buffer, rect.left, rect.top, 255, ZpColorOp::Copy);
    surface.SetClipRect(clip);
}

bool ZpWindowSystem::PaintWindow(ZpControl* window, ZpRect& update)
{
    if (update.right <= update.left && update.bottom <= update.top)
        return false;
    bool recreated = PrepareBackBuffer(window);
    ZpGuardEntry("ZpWindowSystemMSWindows::PaintWindow", 0, [&] {
        ZpDrawer* surface = ResetSurfaceClip(window);
        if (surface == nullptr)
            return 0;
        ZpSize size = window->GetShownSize();
        if (recreated)
            update = ZpRect(0, 0, size.width, size.height);
        ZpRect inclusive(update.left, update.top, update.right - 1, update.bottom - 1);
        window->CollectPaintRects(&inclusive);
        window->PaintTree(
            [this, surface](ZpControl& control, const ZpRect& rect) { RenderControl(control, rect, *surface); });
        return 0;
    });
    return true;
}
