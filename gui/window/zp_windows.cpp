/*
 * Builds and tears down the window manager and publishes the current one through an atomic
 * pointer, which ZpGetWindows reads. Construction registers the window class, initialises the
 * style and then connects the invalidator; destruction stops the invalidator thread before the
 * style and the window system go. A new manager does not publish itself: that takes a call to
 * ZpSetWindows. The window list holds plain pointers that it does not own, guarded by one lock.
 */
#include "gui/window/zp_windows.h"

#include "core/zp_exception.h"
#include "core/zp_module.h"
#include "gui/window/zp_control.h"
#include "gui/window/zp_control_invalidator.h"
#include "gui/window/zp_style.h"
#include "gui/window/zp_window_system.h"
#include "io/zp_xml_item.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<ZpWindows*> sWindows{nullptr};

void* GetWindowsForModule()
{
    return sWindows.load();
}

void SetWindowsForModule(void* windows)
{
    sWindows.store(static_cast<ZpWindows*>(windows));
}

void DestroyWindowsForModule(void* windows)
{
    delete static_cast<ZpWindows*>(windows);
}

} // namespace

ZpWindows* ZpGetWindows()
{
    return sWindows.load();
}

ZpWindows* ZpSetWindows(ZpWindows* windows)
{
    // A function-local static runs its initialiser once, even with concurrent first calls, so
    // replacing the manager later does not hand over the three access functions again.
    static const bool registered = [] {
        ZpWindowManagerAccess access;
        access.get = &GetWindowsForModule;
        access.set = &SetWindowsForModule;
        access.destroy = &DestroyWindowsForModule;
        ZpSetWindowManagerAccess(access);
        return true;
    }();
    (void)registered;
    return sWindows.exchange(windows);
}

ZpWindows::ZpWindows(ZpStyle* style, ZpWindowSystem* windowSystem)
    : mStyle(style)
    , mWindowSystem(windowSystem != nullptr ? windowSystem : ZpCreateDefaultWindowSystem())
{
    mWindowSystem->RegisterWindowClass(this);
    // The style reads its definition now; one that fails is not kept.
    if (mStyle != nullptr)
    {
        try
        {
            mStyle->Initialize(this);
        }
        catch (...)
        {
            // A constructor that throws never gets its destructor run, so an owned style must be
            // freed here; the window system is a unique_ptr member and goes by itself.
            if (mStyle != &ZpGetFallbackStyle())
                delete mStyle;
            mStyle = nullptr;
            throw;
        }
    }
    // The invalidator thread runs only where the window system has no clock of its own to step it.
    if (!mWindowSystem->StepsInvalidator())
    {
        ZpControlInvalidatorThread& thread = ZpControlInvalidatorThread::GetInstance();
        // The thread is given its manager before it starts, so it does not begin running without
        // one.
        thread.SetWindows(this);
        thread.Start();
        thread.SetPriority(0);
    }
    else
        ZpControlInvalidatorThread::GetInstance().SetWindows(this);
}

ZpWindows::~ZpWindows()
{
    ZpControlInvalidatorThread& thread = ZpControlInvalidatorThread::GetInstance();
    ZpGuardEntry("ZpWindows::ControlInvalidatorThread", 0, [&thread] {
        thread.Stop();
        return 0;
    });
    thread.SetWindows(nullptr);
    if (mStyle != &ZpGetFallbackStyle())
        delete mStyle;
    mStyle = nullptr;
    mWindowSystem.reset();
    // If ZpSetWindows has already installed a successor, that pointer must survive the destruction
    // of this manager.
    if (sWindows.load() == this)
        sWindows.store(nullptr);
}

void ZpWindows::WakeUp()
{
    if (mWindowSystem)
        mWindowSystem->WakeUp();
}

ZpControlInvalidatorThread* ZpWindows::GetControlInvalidatorThread()
{
    return &ZpControlInvalidatorThread::GetInstance();
}

ZpString ZpWindows::BuildHelpText(ZpControl* window)
{
    ZpString text;
    if (window == nullptr || !window->HasFlag(ZpControl::kHelpEnabled))
        return text;
    const ZpString separator = ZpString::FromText("<justify><s/></justify>");
    for (ZpControl* child : window->GetChildren())
    {
        if (!child->IsVisible() || !child->IsHelpItem())
            continue;
        // A container contributes its children's text by recursion, in child order. Its own help
        // record is not read, and it adds nothing unless its kHelpEnabled flag is set.
        if (child->IsHelpContainer())
        {
            text += BuildHelpText(child);
            continue;
        }
        ZpXmlItem record(ZpString::FromText("help"));
        child->GetHelpRecord(record);
        ZpString info = ZpString::FromText("info");
        if (record.HasAttribute(info))
        {
            text += separator;
            text += record.GetFoundAttribute();
        }
    }
    return text;
}

void ZpWindows::ShowHelp(int32_t, ZpControl*)
{
    // The help window belongs to the dialog layer, which overrides this.
}

void ZpWindows::AddWindow(ZpControl* window)
{
    ZpLockGuard guard(mListLock);
    if (std::find(mWindows.begin(), mWindows.end(), window) == mWindows.end())
        mWindows.push_back(window);
}

void ZpWindows::RemoveWindow(ZpControl* window)
{
    ZpLockGuard guard(mListLock);
    mWindows.erase(std::remove(mWindows.begin(), mWindows.end(), window), mWindows.end());
}

bool ZpWindows::ContainsWindow(const ZpControl* window) const
{
    ZpLockGuard guard(mListLock);
    return std::find(mWindows.begin(), mWindows.end(), window) != mWindows.end();
}

int32_t ZpWindows::GetWindowCount() const
{
    ZpLockGuard guard(mListLock);
    return static_cast<int32_t>(mWindows.size());
}

ZpControl* ZpWindows::GetWindow(int32_t index) const
{
    ZpLockGuard guard(mListLock);
    // The bounds check and the read share one lock, so an index gone stale since GetWindowCount
    // gives null rather than a read past the end.
    return index >= 0 && index < static_cast<int32_t>(mWindows.size()) ? mWindows[static_cast<size_t>(index)] : nullptr;
}
