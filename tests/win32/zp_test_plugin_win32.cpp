// A DLL built like a plug-in: the library linked in, with test exports that make the first host
// call, report the recorded state and start a library thread that runs until the DLL is unloaded.
#include "core/zp_library.h"
#include "core/zp_module.h"
#include "core/zp_thread.h"
#include "gui/window/zp_control.h"
#include "gui/window/zp_window_system_win32.h"
#include "gui/window/zp_windows.h"
#include "io/zp_module_resources.h"
#include "plugin/framework/zp_audio_thread.h"

#include "core/zp_platform_win32.h"

#undef CreateWindow

#include <atomic>
#include <memory>
#include <vector>

namespace {

std::atomic<int> sModulesCreated{0};

// An ordinary library run loop, like the window system's threads: a short wait, then its stop
// check; asked to stop, it leaves its run at once.
class LoopThread : public ZpThread
{
public:
    ~LoopThread() override { Stop(); }

    std::atomic<bool> mRunning{false};

protected:
    int32_t Thread() override
    {
        mRunning = true;
        while (!IsStopRequested())
            WaitForWakeUp(5);
        return 0;
    }
};

class PluginModule : public ZpWindowsModule
{
public:
    PluginModule()
    {
        ++sModulesCreated;
        // A slow construction widens the window for a second creator.
        Sleep(30);
    }
    // Ended with the module, at unload.
    std::vector<std::unique_ptr<LoopThread>> mLoops;
};

ZpModule* createPluginModule()
{
    return new PluginModule();
}

// The deliverable's module class, chosen by the deliverable's static set-up.
struct FactoryAtLoad
{
    FactoryAtLoad()
    {
        ZpSetModuleFactory(&createPluginModule);
        ZpRegisterModuleResources();
    }
} sFactoryAtLoad;

class ForeverThread : public ZpThread
{
public:
    std::atomic<DWORD> mThreadId{0};

protected:
    int32_t Thread() override
    {
        mThreadId = GetCurrentThreadId();
        for (;;)
            WaitForWakeUp(-1);
    }
};

// A static library thread: its destructor runs after the entry routine's detach, so it is killed.
ForeverThread sForever;

// A busy worker that keeps reading its state while a long job runs (the job does not end when
// asked to stop): at unload it is killed wherever it is, possibly inside one of those reads.
class PollingThread : public ZpThread
{
public:
    std::atomic<bool> mRunning{false};
    std::atomic<int32_t> mReads{0};

protected:
    int32_t Thread() override
    {
        mRunning = true;
        for (;;)
            mReads += IsStopRequested() ? 1 : 0;
    }
};

PollingThread sPolling;

// A worker that posts events in a loop (each post and cancel holds the event lock): at unload it is
// killed, likely inside one, and the unload still tears its event and the processor down.
class NotifyTarget : public ZpEventTarget
{
public:
    void OnThreadNotify(const ZpOnThreadNotifyParams&) {}
};

ZpEventProcessor sProcessor;
NotifyTarget sNotifyTarget;

class PostingThread : public ZpThread
{
public:
    std::atomic<bool> mRunning{false};

protected:
    int32_t Thread() override
    {
        mRunning = true;
        for (;;)
        {
            mOnThreadNotify.Post(&sProcessor, this);
            mOnThreadNotify.CancelQueued();
        }
    }
};

PostingThread sPosting;

} // namespace

extern "C" __declspec(dllexport) void* ZpTestEnsureModule();
extern "C" __declspec(dllexport) int ZpTestModulesCreated();
extern "C" __declspec(dllexport) int ZpTestCpuFeatures();
extern "C" __declspec(dllexport) int ZpTestModulePath(wchar_t* buffer, int size);
extern "C" __declspec(dllexport) DWORD ZpTestStartForeverThread();
extern "C" __declspec(dllexport) int ZpTestStartPollingThread();
extern "C" __declspec(dllexport) int ZpTestStartPostingThread();
extern "C" __declspec(dllexport) int ZpTestOpenWindow(wchar_t* className, int size);
extern "C" __declspec(dllexport) void ZpTestCloseWindow();
extern "C" __declspec(dllexport) int ZpTestStartLoopThreads(int count);
extern "C" __declspec(dllexport) int ZpTestAudioThreadState(void** state, uint32_t* slot);

void* ZpTestEnsureModule()
{
    return ZpEnsureModule();
}

int ZpTestModulesCreated()
{
    return sModulesCreated.load();
}

int ZpTestCpuFeatures()
{
    return (ZpCpuHasSSE ? 1 : 0) | (ZpCpuHasSSE2 ? 2 : 0) | (ZpCpuHasSSE3 ? 4 : 0) | (ZpCpuHasSSSE3 ? 8 : 0) |
           (ZpCpuHasSSE41 ? 16 : 0) | (ZpCpuHasSSE42 ? 32 : 0);
}

int ZpTestModulePath(wchar_t* buffer, int size)
{
    ZpModule* module = ZpModuleInstance.load();
    if (module == nullptr || size <= 0)
        return -1;
    const ZpString& path = module->GetPath();
    const int n = path.GetLength() < size - 1 ? path.GetLength() : size - 1;
    for (int i = 0; i < n; ++i)
        buffer[i] = static_cast<wchar_t>(path[i]);
    buffer[n] = 0;
    return n;
}

DWORD ZpTestStartForeverThread()
{
    sForever.Start();
    for (int i = 0; i < 500 && sForever.mThreadId == 0; ++i)
        Sleep(2);
    return sForever.mThreadId;
}

// Starts count run loops owned by the module; returns how many run.
int ZpTestStartLoopThreads(int count)
{
    auto* module = static_cast<PluginModule*>(ZpEnsureModule());
    for (int i = 0; i < count; ++i)
    {
        module->mLoops.push_back(std::make_unique<LoopThread>());
        module->mLoops.back()->Start();
    }
    int running = 0;
    for (int i = 0; i < 1000 && running < count; ++i)
    {
        Sleep(2);
        running = 0;
        for (const auto& loop : module->mLoops)
            running += loop->mRunning ? 1 : 0;
    }
    return running;
}

int ZpTestStartPollingThread()
{
    sPolling.Start();
    for (int i = 0; i < 500 && !sPolling.mRunning; ++i)
        Sleep(2);
    return sPolling.mRunning ? 1 : 0;
}

int ZpTestStartPostingThread()
{
    if (sPosting.mOnThreadNotify.GetHandlerCount() == 0)
        sPosting.mOnThreadNotify.Connect(&sNotifyTarget, &NotifyTarget::OnThreadNotify);
    sPosting.Start();
    for (int i = 0; i < 500 && !sPosting.mRunning; ++i)
        Sleep(2);
    return sPosting.mRunning ? 1 : 0;
}

namespace {

std::unique_ptr<ZpControl> sWindow;

} // namespace

// An editor window as a plug-in opens one: the window manager of the library (owned by its module,
// so that the unload removes it), a shown window with a running timer. Returns the length of the
// window class name copied into className, or -1.
int ZpTestOpenWindow(wchar_t* className, int size)
{
    auto* module = static_cast<ZpWindowsModule*>(ZpEnsureModule());
    if (module == nullptr || size <= 0)
        return -1;
    if (ZpGetWindows() == nullptr)
    {
        ZpSetWindows(new ZpWindows(nullptr, nullptr));
        module->SetOwnsWindowManager(true);
    }
    sWindow = std::make_unique<ZpControl>(nullptr, ZpString());
    sWindow->SetSize(120, 80);
    sWindow->SetFlag(ZpControl::kAutoSaveState, false);
    sWindow->CreateWindow(nullptr, true);
    sWindow->ShowWindowTree();
    sWindow->SetTimer(20);
    ZpWindowSystem* ws = ZpGetWindows()->GetWindowSystem();
    for (int i = 0; i < 10; ++i)
    {
        ws->PumpMessages();
        Sleep(5);
    }
    const ZpString& name = static_cast<ZpWindowSystemMSWindows*>(ws)->GetWindowClassName();
    const int n = name.GetLength() < size - 1 ? name.GetLength() : size - 1;
    for (int i = 0; i < n; ++i)
        className[i] = static_cast<wchar_t>(name[i]);
    className[n] = 0;
    return n;
}

void ZpTestCloseWindow()
{
    sWindow.reset();
}

// The calling thread's audio state by the quick lookup (and its slot in the system's thread
// storage): 1 when it is the full lookup's, the audio scope counts on it and ZpIsAudioThread sees
// the scope; 0 otherwise.
int ZpTestAudioThreadState(void** state, uint32_t* slot)
{
    *slot = gZpAudioThreadSlot;
    ZpAudioThreadState& quick = ZpGetAudioThreadState();
    *state = &quick;
    if (&quick != &ZpLookUpAudioThreadState() || ZpIsAudioThread())
        return 0;
    const int depth = quick.mDepth;
    bool inside = false;
    {
        const ZpAudioThreadScope scope;
        inside = ZpIsAudioThread() && quick.mDepth == depth + 1 && &ZpGetAudioThreadState() == &quick;
    }
    return inside && !ZpIsAudioThread() ? 1 : 0;
}
