#pragma once
// The product's window system on USER32/GDI32. System handles cross this header as opaque
// pointer-sized values.

#include "core/zp_thread.h"
#include "gui/window/zp_window_system.h"

#include <atomic>
#include <map>

class ZpWindowSystemMSWindows : public ZpWindowSystem
{
public:
    // Starts the force-execute thread (priority index 2).
    ZpWindowSystemMSWindows();
    // Unregisters the window class, destroys the wake-up window, stops the thread.
    ~ZpWindowSystemMSWindows() override;

    const ZpString& GetWindowClassName() const { return mClassName; }
    // The hidden message-only window that receives wake-ups and carried messages.
    uintptr_t GetWakeUpWindow() const { return mWakeUpWindow; }
    // The window procedure's work for one system message (the registered procedure forwards here).
    intptr_t WindowProc(uintptr_t hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam, bool& handled);

    uint32_t GetCapabilities() override { return kCanTrackMouseLeave | kResizesLive; }
    ZpString GetDescription() override;
    void RegisterWindowClass(ZpWindows* windows) override;
    ZP_WINDOW_SYSTEM_WINDOW_OVERRIDES
    uint8_t GetModifiers() override;
    void SetTimer(ZpControl* control, int32_t milliseconds) override;
    void PostMessage(const ZpWindowMessage& message) override;

protected:
    bool TakeMessage(ZpWindowMessage& message, bool wait) override;
    void DispatchMessage(const ZpWindowMessage& message) override;
    void PostEndModal(ZpControl* window, bool withResult) override;
    void PostQuit(int32_t code) override;
    bool PrepareBackBuffer(ZpControl* window) override;
    void ShowOnGuiThread(ZpControl* window) override;
    void HideOnGuiThread(ZpControl* window) override;
    void PaintNow(ZpControl* window) override;
    void ReplayDeferred(const ZpWindowMessage& message) override;
    bool IsMixerUnderPointer() override;

private:
    class Descriptor;
    class ForceExecuteThread : public ZpThread
    {
    public:
        explicit ForceExecuteThread(ZpWindowSystemMSWindows& system)
            : mSystem(system)
        {
        }
        ~ForceExecuteThread() override { Stop(); }
        std::atomic<bool> mPending{false};

    protected:
        int32_t Thread() override;

    private:
        ZpWindowSystemMSWindows& mSystem;
    };

    Descriptor* Find(ZpControl* window);
    uintptr_t GetHandle(ZpControl* window);
    void TranslateMessage(ZpWindowMessage& message);

    ZpString mClassName;
    uintptr_t mInstance = 0;
    uintptr_t mWakeUpWindow = 0;
    uint32_t mGuiThreadId = 0;
    bool mClassRegistered = false;
    ForceExecuteThread mForceExecute;
    // Messages posted in neutral form, carried by a private message that names their key.
    ZpLock mCarriedLock;
    std::map<uintptr_t, ZpWindowMessage> mCarried;
    uintptr_t mNextCarried = 1;
};
