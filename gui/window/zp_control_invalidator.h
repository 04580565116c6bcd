#pragma once
// Repaint requests from any thread. A worker marks a control through its ZpControlInvalidator (one
// lock, four stores); the library's invalidator thread looks at every invalidator each 50 ms and
// posts, for each pending one, an event that the GUI thread turns into an ordinary invalidation.

#include "core/zp_event.h"
#include "core/zp_lock.h"
#include "core/zp_thread.h"
#include "graphics/zp_geometry.h"

#include <cstdint>
#include <vector>

class ZpControl;
class ZpWindows;

class ZpControlInvalidator : public ZpEventTarget
{
public:
    // control may be null (nothing is then ever invalidated). The control is named by its id, so
    // a request that arrives after the control is gone does nothing.
    explicit ZpControlInvalidator(ZpControl* control);
    ZpControlInvalidator(const ZpControlInvalidator&) = delete;
    ZpControlInvalidator& operator=(const ZpControlInvalidator&) = delete;
    ~ZpControlInvalidator() override;

    // Any thread: marks the whole control (nothing before the window manager exists).
    void Invalidate();
    // Any thread: marks a part of it (control coordinates).
    void InvalidateRect(const ZpRect& rect);
    // Invalidator thread: posts the notify event when a rectangle is pending.
    void Process(ZpWindows* windows);
    ZpRect GetPendingRect();

private:
    void OnInvalidateHandler(const ZpOnNotifyParams& params);

    uint32_t mControlId = 0;
    ZpEvent<ZpOnNotifyParams, ZpHandlerNoAdditionals> mNotifyEvent;
    ZpRect mPending;
    ZpLock mLock;
};

// The library's one invalidator thread. Step is one pass over the invalidators; the thread runs it
// every 50 ms, and a window system with a clock of its own (the headless one) steps it instead.
class ZpControlInvalidatorThread : public ZpThread
{
public:
    static constexpr int32_t kPeriodMilliseconds = 50;

    static ZpControlInvalidatorThread& GetInstance();
    ~ZpControlInvalidatorThread() override;

    void Register(ZpControlInvalidator* invalidator);
    void Unregister(ZpControlInvalidator* invalidator);
    int32_t GetCount();
    void SetWindows(ZpWindows* windows);
    ZpWindows* GetWindows();
    void Step();

protected:
    int32_t Thread() override;

private:
    ZpControlInvalidatorThread() = default;
    ZpLock mListLock;
    std::vector<ZpControlInvalidator*> mInvalidators;
    ZpWindows* mWindows = nullptr;
};
