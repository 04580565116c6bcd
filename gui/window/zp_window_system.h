#pragma once
// The abstract window system: one system window per top-level control, message loops, capture,
// timers, cursors and the drawing surface of each window. ZpWindowSystemMSWindows implements it on
// USER32/GDI32, the headless window system on a virtual screen for tests. The rules both obey (the
// message-loop guard, the pump limits, the modal loop, when posted events are delivered, how input
// messages become control events, the painting steps) are written once here.

#include "core/zp_lock.h"
#include "core/zp_object.h"
#include "core/zp_string.h"
#include "graphics/zp_bitmap.h"
#include "graphics/zp_drawer_to_bitmap.h"
#include "graphics/zp_geometry.h"
#include "gui/window/zp_message_loop.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

class ZpControl;
class ZpDrawer;
class ZpBitmap;
class ZpCursor;
class ZpWindows;
class ZpStringList;

// A message of a window system's queue in the form the shared loops and the shared window
// procedure understand. Controls are named by their ids (ZpControl::GetControlId), never by
// address: a message for a control that is gone is dropped.
// What every window system keeps per window for painting: the window's back buffer and the drawer
// on it (the window's surface). The systems' own descriptors derive from it.
class ZpWindowSurface : public ZpDrawerToZpBitmap
{
public:
    explicit ZpWindowSurface(bool systemDrawing)
        : ZpDrawerToZpBitmap(nullptr, systemDrawing)
    {
    }

    // Sizes the back buffer to the window's shown size; true when it was made anew. A failed
    // system bitmap leaves it empty, never sized.
    bool PrepareBackBuffer(ZpSize size)
    {
        if (backBuffer.GetSize() == size && !backBuffer.IsEmpty())
            return false;
        backBuffer.Create(size, true);
        SetTarget(&backBuffer);
        return true;
    }
    // The drawer on the whole back buffer, or null while there is none.
    ZpDrawer* ResetSurfaceClip()
    {
        if (backBuffer.IsEmpty())
            return nullptr;
        SetTarget(&backBuffer);
        SetClipRect(ZpRect(0, 0, backBuffer.GetWidth() - 1, backBuffer.GetHeight() - 1));
        return this;
    }
    // The back buffer, opaque, into bitmap; false (bitmap empty) while there is none.
    bool CopyOpaque(ZpBitmap& bitmap) const
    {
        bitmap.Free();
        if (backBuffer.IsEmpty())
            return false;
        bitmap.CopyFrom(backBuffer);
        for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        {
            for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
                bitmap.PixelAt(x, y).a = 255;
        }
        return true;
    }

    ZpBitmap backBuffer;
};

struct ZpWindowMessage
{
    enum Kind : int32_t
    {
        kNone = 0,
        kQuit,       // ends the message loop; code = exit code
        kEndModal,   // ends the modal loop of control (window close requests too)
        kWakeUp,     // from the force-execute step: deliver posted events
        kInvalidate, // invalidate control (a request made off the GUI thread)
        kShow,       // show control's window (a request made off the GUI thread)
        kHide,
        kPaint,
        kTimer, // control's timer fired
        kMouse, // type = mouse event type 0..10, x, y, modifiers, wheel
        kKey,   // type = 13, 14 or 15, key, character
        kFocusGained,
        kFocusLost, // other = id of the window that takes the focus (0: none of ours)
        kCaptureLost,
        kMouseLeave,
        kClose,
        kDropFiles,
        kSize,     // width, height (a restored system window changed size)
        kPlatform, // anything else: the platform translates it itself
    };

    int32_t kind = kNone;
    uint32_t window = 0;  // id of the root control the message is for (0: the thread)
    uint32_t control = 0; // id of the control named by kEndModal, kInvalidate, kTimer
    int32_t type = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint8_t modifiers = 0;
    int32_t key = 0;
    uint16_t character = 0;
    int32_t wheelDelta = 0;
    int32_t code = 0;
    uint32_t other = 0;
    uintptr_t platform[4] = {}; // the platform's own message words
};

class ZpWindowSystem : public ZpObject
{
public:
    // Key of a control's own back buffer in its property table ("ZBCP").
    static constexpr int32_t kControlBufferKey = 0x5043425A;
    // Frees the control's back buffer, if it has one; the next paint makes it again.
    static void ReleaseControlBuffer(ZpControl& control);
    // Painting options: the system drawing flag of the drawers that draw controls into their
    // buffers (off by default), and the opaque black fill that starts the buffer of a parentless
    // control that is not a window (on by default).
    void SetRenderSystemDrawing(bool on) { mRenderSystemDrawing = on; }
    bool GetRenderSystemDrawing() const { return mRenderSystemDrawing; }
    void SetRenderBlackBackground(bool on) { mRenderBlackBackground = on; }
    bool GetRenderBlackBackground() const { return mRenderBlackBackground; }

    // Capability bits.
    static constexpr uint32_t kCanTrackMouseLeave = 1;
    static constexpr uint32_t kResizesLive = 2;

    // Pump limits: messages per PumpMessages call, and the run of consecutive paint, timer and
    // wake-up messages after which a pump returns early.
    static constexpr int32_t kMaxPumpedMessages = 1024;
    static constexpr int32_t kMaxIdleRun = 11;

    ZpWindowSystem();
    ZpWindowSystem(const ZpWindowSystem&) = delete;
    ZpWindowSystem& operator=(const ZpWindowSystem&) = delete;
    ~ZpWindowSystem() override = default;

    virtual uint32_t GetCapabilities() = 0;
    virtual ZpString GetDescription() = 0;
    // Records the window manager and the calling thread as the GUI thread.
    virtual void RegisterWindowClass(ZpWindows* windows);
    ZpWindows* GetWindowManager() const { return mWindows; }
    // A process-unique word of the calling thread.
    static uint64_t GetCurrentThreadTag();
    uint64_t GetGuiThreadId() const { return mGuiThread; }

    // Whether the window system steps the invalidator itself (on its own clock) instead of the
    // invalidator thread.
    virtual bool StepsInvalidator() { return false; }

    // Work area (inclusive) of the monitor nearest the point, or of the primary monitor.
    virtual ZpRect GetWorkArea(const ZpPoint* point) = 0;
    void SetInputFlags(bool mouse, bool keyboard);
    bool IsMouseInputEnabled() const { return (mInputFlags & 1) != 0; }
    bool IsKeyboardInputEnabled() const { return (mInputFlags & 2) != 0; }

    // The system window of a root control; its descriptor lives in the control's property table.
    virtual void CreateWindow(ZpControl* window, const ZpString& title, bool inTaskbar, ZpPoint position,
                              ZpSize size) = 0;
    virtual void DestroyWindow(ZpControl* window) = 0;
    virtual void SetOwnerWindow(ZpControl* window, ZpControl* owner, bool apply) = 0;
    virtual void EmbedWindow(ZpControl* window, uintptr_t foreignHandle) = 0;
    virtual uintptr_t GetSystemHandle(ZpControl* window) = 0;
    virtual bool IsVisible(ZpControl* window) = 0;
    virtual void SetTitle(ZpControl* window) = 0;
    virtual void SetPosition(ZpControl* window, ZpPoint point) = 0;
    virtual void SetSize(ZpControl* window, ZpSize size) = 0;
    virtual void SetRect(ZpControl* window, const ZpRect& rect) = 0;
    // Window rectangle on the screen, inclusive.
    virtual ZpRect GetWindowRect(ZpControl* window) = 0;
    virtual void Maximize(ZpControl* window) = 0;
    virtual void Restore(ZpControl* window) = 0;
    virtual void Minimize(ZpControl* window) = 0;
    virtual bool IsMaximized(ZpControl* window) = 0;
    virtual bool IsMinimized(ZpControl* window) = 0;
    // From any thread: another thread's request is posted to the GUI thread.
    virtual void Show(ZpControl* window) = 0;
    virtual void Hide(ZpControl* window) = 0;
    virtual void Activate(ZpControl* window) = 0;
    virtual ZpControl* GetForegroundControl() = 0;

    // Takes and dispatches queued messages of the calling thread without waiting (at most
    // kMaxPumpedMessages; early after kMaxIdleRun consecutive paint, timer and wake-up messages),
    // then delivers posted events. Returns the number of messages dispatched.
    int32_t PumpMessages();
    // Runs until the window's modal result is non-zero or its end-modal message arrives. A quit
    // message ends the loop too and is posted again with its code, so the loops outside end as well.
    void RunModalLoop(ZpControl* window);
    // Runs until a quit message; returns its code.
    int32_t RunMessageLoop();
    // Stores the result when none is stored yet and wakes the loop (from any thread).
    void EndModal(ZpControl* window, int32_t result);
    virtual void Quit(int32_t code) = 0;
    // Makes the GUI thread deliver posted events soon (from any thread).
    virtual void WakeUp() = 0;

    virtual void DrawDragFrame(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    // Window coordinates, right and bottom exclusive. With now the system window's update region
    // grows at once (GUI thread); without, the request is posted and the GUI thread invalidates
    // the control later (any thread).
    virtual void InvalidateRect(ZpControl* window, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                bool now) = 0;
    // Paints the pending update region at once.
    virtual void UpdateWindow(ZpControl* window) = 0;
    // The drawing surface of the window's back buffer, clipped to the whole buffer.
    virtual ZpDrawer* ResetSurfaceClip(ZpControl* window) = 0;
    // Repaints the window and copies its back buffer (alpha 255) into bitmap.
    virtual bool CopyWindowBitmap(ZpControl* window, ZpBitmap& bitmap) = 0;
    virtual void SetCapture(ZpControl* window, bool on) = 0;
    // A standard cursor id (ZpStdCursor).
    virtual void SetCursor(int32_t cursorId) = 0;
    // A library cursor: its system cursor is made on first use and kept in the cursor's table.
    virtual void SetCursor(ZpCursor& cursor) = 0;
    virtual ZpPoint GetCursorPos() = 0;
    virtual ZpPoint GetCursorPosInWindow(ZpControl* window) = 0;
    virtual void SetCursorPosInWindow(ZpControl* window, ZpPoint point) = 0;
    virtual void TrackMouseLeave(ZpControl* window, bool on) = 0;
    virtual uint8_t GetModifiers() = 0;
    // The control's timer on its root's window: a positive interval starts or restarts it, 0 or
    // less stops it. Each firing calls the control's OnTimer.
    virtual void SetTimer(ZpControl* control, int32_t milliseconds) = 0;

    // The shared window procedure: one message for one of this system's windows. Returns the
    // platform's result word; handled is false when the platform's default processing should run.
    intptr_t HandleMessage(const ZpWindowMessage& message, bool& handled);

    // Repaints the dirty part of a window's tree into its back buffer (update rectangle in window
    // coordinates, right and bottom exclusive). The platform then copies that rectangle to the
    // screen. False when there is nothing to copy.
    bool PaintWindow(ZpControl* window, ZpRect& update);

    // Delivers posted events of the window manager; exceptions are reported, never propagated.
    void DeliverPostedEvents();

    // Keeps a message that arrived while another thread held the message-loop counter, or behind
    // messages kept before it. When a thread leaves the counter a token is posted; the next
    // message the shared procedure handles delivers the kept ones first, in their order.
    void DeferMessage(const ZpWindowMessage& message);
    void RepostDeferred();
    int32_t GetDeferredCount();
    // Delivers the kept messages in order; false when another thread holds the counter again
    // before all are delivered.
    bool DeliverDeferred();

    // Shared input rules for the platforms.
    // The dragged window rectangle (right and bottom exclusive) kept within the window's limits.
    void ApplySizingLimits(ZpControl* window, ZpRect& dragged);
    // Dropped files at the mouse position: the nearest accepting control gets them.
    bool HandleDropFiles(ZpControl* window, const ZpStringList& paths);

    ZpMessageLoopCounter& GetMessageLoopCounter() { return mCounter; }
    ZpLock& GetPaintLock() { return mPaintLock; }

protected:
    // Posts a message to the GUI thread's queue (any thread).
    virtual void PostMessage(const ZpWindowMessage& message) = 0;
    // The platform's own handling of a window message the shared procedure hands back.
    virtual void ShowOnGuiThread(ZpControl* window) = 0;
    virtual void HideOnGuiThread(ZpControl* window) = 0;
    // Paints the window's update region (the platform's paint steps around PaintWindow).
    virtual void PaintNow(ZpControl* window) = 0;
    // Whether a window whose title contains "mixer" lies under the pointer (keeps menus open).
    virtual bool IsMixerUnderPointer() { return false; }

    // The next message of the calling thread's queue; false when none (wait: block until one).
    virtual bool TakeMessage(ZpWindowMessage& message, bool wait) = 0;
    // Dispatches a taken message (the platform's translation and dispatch, which ends in
    // HandleMessage for its windows).
    virtual void DispatchMessage(const ZpWindowMessage& message) = 0;
    // Posts the end-modal message of the window to its queue (any thread).
    // withResult: posted after a result was stored (code 1), else a close request's end (code 0).
    virtual void PostEndModal(ZpControl* window, bool withResult) = 0;
    // Posts a quit message with the code to the calling thread's queue.
    virtual void PostQuit(int32_t code) = 0;
    // Makes sure the window's back buffer has the window's current size (true when recreated).
    virtual bool PrepareBackBuffer(ZpControl* window) = 0;
    // Delivers a kept message (a platform whose paint needs the system's update region asks for
    // it again instead).
    virtual void ReplayDeferred(const ZpWindowMessage& message);

private:
    ZpWindows* mWindows = nullptr;
    uint64_t mGuiThread = 0;
    uint8_t mInputFlags = 0;
    bool mRenderSystemDrawing = false;
    bool mRenderBlackBackground = true;
    // HandleMessage without the posted events that follow; delivered: the window had it.
    // Whether the message may be kept: never (a kept message delivered now, or one sent by a
    // delivery), behind messages still kept, or when another thread holds the counter.
    enum class Keeping
    {
        kNever,
        kBehindKept,
        kWhenHeld
    };
    intptr_t DeliverMessage(const ZpWindowMessage& message, bool& handled, bool& delivered, Keeping keeping);
    int32_t HandleMouse(ZpControl* window, const ZpWindowMessage& message);
    void RenderControl(ZpControl& control, const ZpRect& rect, ZpDrawer& surface);

    static void CounterFree(void* system);

    ZpMessageLoopCounter mCounter;
    ZpLock mPaintLock;
    ZpLock mDeferredLock;
    std::deque<ZpWindowMessage> mDeferred;
    std::atomic<bool> mTokenPosted{false};
};

// The window, pointer and painting operations each window system overrides (one list for the
// Win32 and the headless system).
#define ZP_WINDOW_SYSTEM_WINDOW_OVERRIDES                                                                              \
    ZpRect GetWorkArea(const ZpPoint* point) override;                                                                 \
    void CreateWindow(ZpControl* window, const ZpString& title, bool inTaskbar, ZpPoint position, ZpSize size)         \
        override;                                                                                                      \
    void DestroyWindow(ZpControl* window) override;                                                                    \
    void SetOwnerWindow(ZpControl* window, ZpControl* owner, bool apply) override;                                     \
    void EmbedWindow(ZpControl* window, uintptr_t foreignHandle) override;                                             \
    uintptr_t GetSystemHandle(ZpControl* window) override;                                                             \
    bool IsVisible(ZpControl* window) override;                                                                        \
    void SetTitle(ZpControl* window) override;                                                                         \
    void SetPosition(ZpControl* window, ZpPoint point) override;                                                       \
    void SetSize(ZpControl* window, ZpSize size) override;                                                             \
    void SetRect(ZpControl* window, const ZpRect& rect) override;                                                      \
    ZpRect GetWindowRect(ZpControl* window) override;                                                                  \
    void Maximize(ZpControl* window) override;                                                                         \
    void Restore(ZpControl* window) override;                                                                          \
    void Minimize(ZpControl* window) override;                                                                         \
    bool IsMaximized(ZpControl* window) override;                                                                      \
    bool IsMinimized(ZpControl* window) override;                                                                      \
    void Show(ZpControl* window) override;                                                                             \
    void Hide(ZpControl* window) override;                                                                             \
    void Activate(ZpControl* window) override;                                                                         \
    ZpControl* GetForegroundControl() override;                                                                        \
    void Quit(int32_t code) override;                                                                                  \
    void WakeUp() override;                                                                                            \
    void DrawDragFrame(int32_t x, int32_t y, int32_t width, int32_t height) override;                                  \
    void InvalidateRect(ZpControl* window, int32_t left, int32_t top, int32_t right, int32_t bottom, bool now)         \
        override;                                                                                                      \
    void UpdateWindow(ZpControl* window) override;                                                                     \
    ZpDrawer* ResetSurfaceClip(ZpControl* window) override;                                                            \
    bool CopyWindowBitmap(ZpControl* window, ZpBitmap& bitmap) override;                                               \
    void SetCapture(ZpControl* window, bool on) override;                                                              \
    void SetCursor(int32_t cursorId) override;                                                                         \
    void SetCursor(ZpCursor& cursor) override;                                                                         \
    ZpPoint GetCursorPos() override;                                                                                   \
    ZpPoint GetCursorPosInWindow(ZpControl* window) override;                                                          \
    void SetCursorPosInWindow(ZpControl* window, ZpPoint point) override;                                              \
    void TrackMouseLeave(ZpControl* window, bool on) override;
