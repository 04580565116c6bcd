#pragma once
// The window system of the native build: a virtual screen of windows with the same rules as the
// Win32 one (a queue per GUI thread with the same private messages, pump limits and modal loops),
// input injected by tests, timers, the force-execute wake-up and the invalidator stepped on a clock
// that tests advance, and each window's screen copy readable as a bitmap.

#include "core/zp_string_list.h"
#include "graphics/zp_bitmap.h"
#include "gui/window/zp_window_system.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class ZpWindowSystemHeadless : public ZpWindowSystem
{
public:
    struct Monitor
    {
        ZpRect rect;
        ZpRect workArea;
    };

    // What the virtual screen knows of one window.
    struct WindowState
    {
        ZpRect rect;
        bool visible = false;
        bool minimized = false;
        bool maximized = false;
        ZpRect savedRect;
        uint32_t owner = 0;
        uintptr_t embeddedParent = 0;
        ZpString title;
        bool inTaskbar = true;
    };

    // One virtual monitor 1024 x 768 with a work area that leaves 40 pixels at the bottom.
    ZpWindowSystemHeadless();
    ~ZpWindowSystemHeadless() override;

    void SetMonitors(const std::vector<Monitor>& monitors);

    // ---- the clock ----
    uint32_t GetClock() const { return mClock; }
    // Moves the clock on by milliseconds, one millisecond at a time: due timers post their
    // message, the force-execute step posts the wake-up every 10 ms when one is pending, and the
    // invalidator steps every 50 ms.
    void AdvanceClock(int32_t milliseconds);
    // Called when a waiting loop finds the queue empty; tests script their input here. When it
    // returns false (or none is set) a waiting loop gives up after the idle limit with an exception.
    void SetIdleHandler(std::function<bool()> handler) { mIdleHandler = std::move(handler); }
    // Milliseconds a waiting loop waits for another thread's message before giving up.
    void SetIdleLimit(int32_t milliseconds) { mIdleLimit = milliseconds; }

    // ---- injected input (window coordinates) ----
    // Mouse event types 0..10 (presses become double clicks the way the system makes them).
    void InjectMouse(ZpControl* window, int32_t type, int32_t x, int32_t y, uint8_t modifiers = 0,
                     int32_t wheelDelta = 0);
    // The same at a screen point: the message goes to the capturing window, else to the window
    // under the pointer, and its coordinates are taken relative to that window when it is
    // dispatched, as the system does.
    void InjectMouseAtScreen(int32_t type, int32_t screenX, int32_t screenY, uint8_t modifiers = 0,
                             int32_t wheelDelta = 0);
    // Moves the pointer to a screen point without a message (outside every window, say).
    void MovePointer(int32_t screenX, int32_t screenY);
    // KeyDown (13) also posts the character when one is given, as the system's translation does.
    void InjectKey(ZpControl* window, int32_t type, int32_t key, uint8_t modifiers = 0, uint16_t character = 0);
    void InjectCharacter(ZpControl* window, uint16_t character);
    void InjectClose(ZpControl* window);
    void InjectDropFiles(ZpControl* window, int32_t x, int32_t y, const ZpStringList& paths);
    // Interactive resize by the system frame: the rectangle is limited as the system's sizing
    // message would and applied.
    ZpRect InjectSizing(ZpControl* window, const ZpRect& dragged);
    void SetModifiers(uint8_t modifiers) { mModifiers = modifiers; }
    // Posts a message as another thread or the system would.
    void PostMessage(const ZpWindowMessage& message) override;

    // ---- observers ----
    WindowState GetWindowState(ZpControl* window);
    ZpControl* GetActiveWindow();
    ZpControl* GetCaptureWindow();
    int32_t GetLastCursor() const { return mLastCursor; }
    // The system cursor (ZpWin32Cursor handle) last set from a library cursor; null after a standard id.
    void* GetLastSystemCursor() const { return mLastSystemCursor; }
    int32_t GetPendingMessageCount();
    int32_t GetTimerInterval(ZpControl* control);
    int32_t GetTimerCount();
    // The window's pixels as they reached its screen copy (the final copy after each paint).
    bool GetScreenCopy(ZpControl* window, ZpBitmap& bitmap);
    ZpRect GetUpdateRect(ZpControl* window);
    int32_t GetPaintCount() const { return mPaintCount; }
    // Types of the messages dispatched, in order (for tracing scripts).
    std::vector<ZpWindowMessage> TakeTrace();

    // ---- ZpWindowSystem ----
    uint32_t GetCapabilities() override { return kCanTrackMouseLeave | kResizesLive; }
    ZpString GetDescription() override;
    bool StepsInvalidator() override { return true; }
    ZP_WINDOW_SYSTEM_WINDOW_OVERRIDES
    uint8_t GetModifiers() override { return mModifiers; }
    void SetTimer(ZpControl* control, int32_t milliseconds) override;

protected:
    bool TakeMessage(ZpWindowMessage& message, bool wait) override;
    void DispatchMessage(const ZpWindowMessage& message) override;
    void PostEndModal(ZpControl* window, bool withResult) override;
    void PostQuit(int32_t code) override;
    bool PrepareBackBuffer(ZpControl* window) override;
    void ShowOnGuiThread(ZpControl* window) override;
    void HideOnGuiThread(ZpControl* window) override;
    void PaintNow(ZpControl* window) override;

private:
    class Descriptor;
    struct Queue
    {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<ZpWindowMessage> messages;
    };
    struct Timer
    {
        uint32_t window = 0;
        int32_t interval = 0;
        uint32_t due = 0;
        bool pending = false;
    };

    Descriptor* Find(ZpControl* window);
    Queue& GetQueue(uint64_t thread);
    void PostTo(uint64_t thread, const ZpWindowMessage& message);
    // Synchronous delivery, as the system sends (not posts) some messages.
    void Send(const ZpWindowMessage& message);
    bool TakeSynthesized(ZpWindowMessage& message);
    // Id of the topmost shown window under the pointer, or 0.
    uint32_t WindowAtPointer();
    void RouteMouse(ZpWindowMessage& message);
    void CheckMouseLeave();

    std::vector<Monitor> mMonitors;
    std::mutex mQueuesMutex;
    std::map<uint64_t, std::unique_ptr<Queue>> mQueues;
    std::mutex mStateMutex; // timers, the wake-up flag, the trace, the drop table
    std::map<uint32_t, Timer> mTimers;
    std::vector<ZpWindowMessage> mTrace;
    std::vector<ZpStringList> mDrops;
    // The windows' ids in their order. Editors of several plug-ins make and delete their windows
    // on different threads: every use holds the lock, and a scan holds it while it reads a window
    // found in the list, which its destruction takes out of the list before it goes.
    std::mutex mOrderMutex;
    std::vector<uint32_t> mWindowOrder;
    uint32_t mClock = 0;
    std::atomic<bool> mWakeUpPending{false};
    std::function<bool()> mIdleHandler;
    int32_t mIdleLimit = 2000;
    ZpPoint mPointer;
    uint8_t mModifiers = 0;
    // Written on the GUI thread, cleared by a window's destruction on any thread.
    std::atomic<uint32_t> mActive{0};
    std::atomic<uint32_t> mCapture{0};
    std::atomic<uint32_t> mTracking{0};
    int32_t mLastCursor = -1;
    void* mLastSystemCursor = nullptr;
    int32_t mPaintCount = 0;
    // Double-click detection: the last press.
    int32_t mLastPressType = -1;
    uint32_t mLastPressTime = 0;
    ZpPoint mLastPressPoint;
    uint32_t mLastPressWindow = 0;
};
