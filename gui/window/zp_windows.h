#pragma once
// The window manager: one per library. Owns the window system and the default style, lists every
// top-level window, and is the event processor through which events posted on any thread reach the
// GUI thread.

#include "core/zp_event.h"
#include "core/zp_lock.h"
#include "core/zp_string.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZpControl;
class ZpControlInvalidatorThread;
class ZpStyle;
class ZpWindowSystem;
class ZpXmlItem;

class ZpWindows : public ZpEventProcessor
{
public:
    // Takes ownership of both (either may be null: the style then is the fallback style, and the
    // window system the one the factory makes). The calling thread becomes the GUI thread. The
    // given style is initialised with this window manager; when that throws, the style is deleted
    // and the exception passes on.
    ZpWindows(ZpStyle* style, ZpWindowSystem* windowSystem);
    ZpWindows(const ZpWindows&) = delete;
    ZpWindows& operator=(const ZpWindows&) = delete;
    ~ZpWindows() override;

    void WakeUp() override;
    virtual ZpControlInvalidatorThread* GetControlInvalidatorThread();
    // Styled help text of a window from its caption buttons and controls.
    virtual ZpString BuildHelpText(ZpControl* window);
    virtual void ShowHelp(int32_t mode, ZpControl* control);

    ZpWindowSystem* GetWindowSystem() const { return mWindowSystem.get(); }
    ZpStyle* GetStyle() const { return mStyle; }

    // The window list; changes and the lookup take the list lock, so threads other than the GUI
    // thread may ask too.
    void AddWindow(ZpControl* window);
    void RemoveWindow(ZpControl* window);
    bool ContainsWindow(const ZpControl* window) const;
    int32_t GetWindowCount() const;
    // The window at index, or null (GUI thread).
    ZpControl* GetWindow(int32_t index) const;

    int32_t GetForcedCursor() const { return mForcedCursor; }
    void SetForcedCursor(int32_t id) { mForcedCursor = id; }

private:
    ZpStyle* mStyle = nullptr; // owns unless the fallback
    std::unique_ptr<ZpWindowSystem> mWindowSystem;
    mutable ZpLock mListLock;
    std::vector<ZpControl*> mWindows;
    int32_t mForcedCursor = -1;
};

// The library's window manager, or null before it exists.
ZpWindows* ZpGetWindows();
// Made by the module at start-up (and by tests); the previous one is returned, not deleted.
ZpWindows* ZpSetWindows(ZpWindows* windows);

// Makes the product's window system (Win32 in the Windows build, headless natively).
ZpWindowSystem* ZpCreateDefaultWindowSystem();
