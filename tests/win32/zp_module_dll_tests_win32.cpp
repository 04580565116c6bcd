// Loads the test plug-in DLL like a host: exports, the first call from two threads at once, the
// processor features, the module's own path, and an unload that ends the DLL's thread and returns.
#include "core/zp_library.h"
#include "core/zp_platform_win32.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::wstring pluginPath()
{
    wchar_t buffer[520];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, 520);
    std::wstring path(buffer, n);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"ZpTestPlugin.dll";
}

template <class F>
F find(HMODULE dll, const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

std::wstring lower(std::wstring s)
{
    for (wchar_t& c : s)
    {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c == L'\\')
            c = L'/';
    }
    return s;
}

// FreeLibrary on a helper thread, so that a hang fails the test instead of stopping it.
bool unloadWithin(HMODULE dll, DWORD milliseconds)
{
    std::atomic<bool> done{false};
    std::thread unloader([&] {
        FreeLibrary(dll);
        done = true;
    });
    const DWORD start = GetTickCount();
    while (!done && GetTickCount() - start < milliseconds)
        Sleep(5);
    if (!done)
    {
        unloader.detach();
        return false;
    }
    unloader.join();
    return true;
}

// Threads of this process.
int threadCount()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    int count = 0;
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    {
        if (entry.th32OwnerProcessID == self)
            ++count;
    }
    CloseHandle(snapshot);
    return count;
}

bool classExists(const std::wstring& name)
{
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    return GetClassInfoExW(GetModuleHandleW(nullptr), name.c_str(), &info) != 0;
}

} // namespace

TEST(ZpPluginDll, ExportsAndNoModuleBeforeTheFirstCall)
{
    HMODULE dll = LoadLibraryW(pluginPath().c_str());
    ASSERT_NE(dll, nullptr) << GetLastError();
    EXPECT_NE(find<void*>(dll, "ZpLibraryDLLInitialize"), nullptr);
    auto created = find<int (*)()>(dll, "ZpTestModulesCreated");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created(), 0); // loaded, never asked for a plug-in: no module
    EXPECT_TRUE(unloadWithin(dll, 10000));
}

TEST(ZpPluginDll, ConcurrentFirstCallsFeaturesPathAndCleanUnload)
{
    HMODULE dll = LoadLibraryW(pluginPath().c_str());
    ASSERT_NE(dll, nullptr) << GetLastError();
    auto ensure = find<void* (*)()>(dll, "ZpTestEnsureModule");
    auto created = find<int (*)()>(dll, "ZpTestModulesCreated");
    auto features = find<int (*)()>(dll, "ZpTestCpuFeatures");
    auto modulePath = find<int (*)(wchar_t*, int)>(dll, "ZpTestModulePath");
    auto startThread = find<DWORD (*)()>(dll, "ZpTestStartForeverThread");
    ASSERT_TRUE(ensure && created && features && modulePath && startThread);

    std::atomic<int> ready{0};
    void* first = nullptr;
    void* second = nullptr;
    auto call = [&](void** out) {
        ++ready;
        while (ready < 2)
            std::this_thread::yield();
        *out = ensure();
    };
    std::thread a(call, &first);
    std::thread b(call, &second);
    a.join();
    b.join();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(created(), 1);
    EXPECT_EQ(ensure(), first);
    EXPECT_EQ(created(), 1);

    __builtin_cpu_init();
    const int expected = (__builtin_cpu_supports("sse") ? 1 : 0) | (__builtin_cpu_supports("sse2") ? 2 : 0) |
                         (__builtin_cpu_supports("sse3") ? 4 : 0) | (__builtin_cpu_supports("ssse3") ? 8 : 0) |
                         (__builtin_cpu_supports("sse4.1") ? 16 : 0) | (__builtin_cpu_supports("sse4.2") ? 32 : 0);
    EXPECT_EQ(features(), expected);

    // The module's path is the DLL's own file, with slashes.
    wchar_t buffer[520];
    ASSERT_GT(modulePath(buffer, 520), 0);
    wchar_t own[520];
    const DWORD n = GetModuleFileNameW(dll, own, 520);
    EXPECT_EQ(lower(buffer), lower(std::wstring(own, n)));
    EXPECT_EQ(std::wstring(buffer).find(L'\\'), std::wstring::npos);

    // A library thread still running at unload is ended, and the unload returns.
    const DWORD threadId = startThread();
    ASSERT_NE(threadId, 0u);
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, threadId);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(unloadWithin(dll, 10000));
    EXPECT_EQ(WaitForSingleObject(thread, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(thread);
}

// The audio thread's state, one per thread, found inline in the thread's environment block when
// the library's thread-storage slot is one of the first 64 and through the system's call beyond:
// a copy of the library loaded once those 64 are taken gets a slot above them.
TEST(ZpPluginDll, AudioThreadStateInBothSlotRanges)
{
    std::wstring copy = pluginPath();
    copy.replace(copy.size() - 4, 4, L"Slots.dll");
    ASSERT_TRUE(CopyFileW(pluginPath().c_str(), copy.c_str(), FALSE));
    std::vector<DWORD> taken;
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass == 0 ? "slot below 64" : "slot above 63");
        HMODULE dll = LoadLibraryW((pass == 0 ? pluginPath() : copy).c_str());
        ASSERT_NE(dll, nullptr) << GetLastError();
        auto state = find<int (*)(void**, uint32_t*)>(dll, "ZpTestAudioThreadState");
        ASSERT_NE(state, nullptr);
        void* mine = nullptr;
        uint32_t slot = 0;
        EXPECT_EQ(state(&mine, &slot), 1);
        EXPECT_EQ(slot < 64, pass == 0) << slot;
        void* again = nullptr;
        EXPECT_EQ(state(&again, &slot), 1);
        EXPECT_EQ(again, mine);
        void* other = nullptr;
        int otherResult = 0;
        std::thread([&] { otherResult = state(&other, &slot); }).join();
        EXPECT_EQ(otherResult, 1);
        EXPECT_NE(other, nullptr);
        EXPECT_NE(other, mine);
        EXPECT_TRUE(FreeLibrary(dll));
        // Every slot below 64 taken before the copy loads.
        while (pass == 0)
        {
            const DWORD index = TlsAlloc();
            if (index == TLS_OUT_OF_INDEXES)
                break;
            taken.push_back(index);
            if (index >= 63)
                break;
        }
    }
    for (const DWORD index : taken)
        TlsFree(index);
    DeleteFileW(copy.c_str());
}

TEST(ZpPluginDll, InitializerSharesHooksOnceAndReturnsTheModule)
{
    HMODULE dll = LoadLibraryW(pluginPath().c_str());
    ASSERT_NE(dll, nullptr);
    using Initializer = ZpModule* (*)(ZpLibraryInitBlock*);
    auto initialize = find<Initializer>(dll, "ZpLibraryDLLInitialize");
    auto created = find<int (*)()>(dll, "ZpTestModulesCreated");
    ASSERT_NE(initialize, nullptr);
    ZpLibraryInitBlock block{&ZpHooks, ZpGetEventLock(), ZpString("ZpTestPlugin")};
    ZpModule* module = initialize(&block);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(initialize(&block), module);
    EXPECT_EQ(created(), 1);
    EXPECT_TRUE(unloadWithin(dll, 10000));
}

// Threads killed at unload while they poll their stop flag, or while they post events (mostly
// inside the event lock): the unload takes no lock that such a thread may have held, and returns.
TEST(ZpPluginDll, UnloadKillsAPollingThreadAndReturns)
{
    for (const char* start : {"ZpTestStartPollingThread", "ZpTestStartPostingThread"})
    {
        for (int round = 0; round < 8; ++round)
        {
            HMODULE dll = LoadLibraryW(pluginPath().c_str());
            ASSERT_NE(dll, nullptr);
            auto startThread = find<int (*)()>(dll, start);
            ASSERT_NE(startThread, nullptr);
            ASSERT_EQ(startThread(), 1);
            Sleep(5);
            if (!unloadWithin(dll, 10000))
            {
                ADD_FAILURE() << "unload hung in round " << round << " of " << start;
                // The unloader holds the loader lock for good: end here instead of at exit.
                fflush(stdout);
                TerminateProcess(GetCurrentProcess(), 1);
            }
        }
    }
}

TEST(ZpPluginDll, TwoLibrariesRegisterTheirOwnWindowClassesAndUnloadWithoutTrace)
{
    // The same plug-in under two file names is two libraries in one process, as two products are.
    std::wstring second = pluginPath();
    second.replace(second.size() - 4, 4, L"Copy.dll");
    ASSERT_TRUE(CopyFileW(pluginPath().c_str(), second.c_str(), FALSE));
    const int threadsBefore = threadCount();
    HMODULE dlls[2] = {LoadLibraryW(pluginPath().c_str()), LoadLibraryW(second.c_str())};
    ASSERT_NE(dlls[0], nullptr);
    ASSERT_NE(dlls[1], nullptr);
    std::wstring names[2];
    for (int i = 0; i < 2; ++i)
    {
        auto open = find<int (*)(wchar_t*, int)>(dlls[i], "ZpTestOpenWindow");
        ASSERT_NE(open, nullptr);
        wchar_t buffer[64];
        ASSERT_GT(open(buffer, 64), 0);
        names[i] = buffer;
        EXPECT_TRUE(classExists(names[i]));
    }
    EXPECT_NE(names[0], names[1]);
    EXPECT_EQ(names[0].substr(0, 8), L"ZpWindow");
    EXPECT_GT(threadCount(), threadsBefore);
    // The host closes each editor, then unloads the library on its GUI thread.
    for (int i = 0; i < 2; ++i)
    {
        find<void (*)()>(dlls[i], "ZpTestCloseWindow")();
        EXPECT_TRUE(FreeLibrary(dlls[i]));
        EXPECT_FALSE(classExists(names[i]));
    }
    // The force-execute and invalidator threads of both libraries are gone.
    for (int i = 0; i < 100 && threadCount() > threadsBefore; ++i)
        Sleep(10);
    EXPECT_EQ(threadCount(), threadsBefore);
    DeleteFileW(second.c_str());
}

namespace {

// Bytes of the address space reserved or committed.
uint64_t addressSpaceInUse()
{
    uint64_t used = 0;
    MEMORY_BASIC_INFORMATION info{};
    for (const char* at = nullptr; VirtualQuery(at, &info, sizeof(info)) == sizeof(info);)
    {
        if (info.State != MEM_FREE)
            used += info.RegionSize;
        const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
        if (next <= at)
            break;
        at = next;
    }
    return used;
}

} // namespace

// Run loops asked to stop at unload leave their run at once; their system exit then waits for the
// loader lock that the unload holds. Terminated there, a thread can die inside the system's lock
// hand-over (under Wine holding the spin lock of its address waits, so that the unload spins for
// good when it gives the loader lock back), and under Wine keeps its stack. The unload lets such
// threads go instead, and they end once it is done.
TEST(ZpPluginDll, UnloadLetsItsStoppedRunLoopsEndAfterIt)
{
    const int threadsBefore = threadCount();
    uint64_t before = 0;
    for (int round = 0; round < 10; ++round)
    {
        if (round == 1)
            before = addressSpaceInUse();
        HMODULE dll = LoadLibraryW(pluginPath().c_str());
        ASSERT_NE(dll, nullptr);
        ASSERT_EQ(find<int (*)(int)>(dll, "ZpTestStartLoopThreads")(24), 24);
        if (!unloadWithin(dll, 10000))
        {
            ADD_FAILURE() << "unload hung in round " << round;
            fflush(stdout);
            TerminateProcess(GetCurrentProcess(), 1);
        }
        for (int i = 0; i < 200 && threadCount() > threadsBefore; ++i)
            Sleep(5);
        ASSERT_EQ(threadCount(), threadsBefore) << "round " << round;
    }
    // Nine unloads of 24 threads; a stack is a megabyte or more.
    const uint64_t after = addressSpaceInUse();
    EXPECT_LT(after, before + (8u << 20)) << "grew by " << ((after - before) >> 20) << " MB";
}

// A host that scans its plug-ins loads, opens and unloads each many times in one 32-bit process:
// the threads of an unloaded library leave nothing behind, their stacks neither (a thread
// terminated from outside keeps its stack for good).
TEST(ZpPluginDll, RepeatedEditorUnloadsKeepTheAddressSpace)
{
    uint64_t before = 0;
    for (int cycle = 0; cycle < 22; ++cycle)
    {
        if (cycle == 2)
            before = addressSpaceInUse();
        HMODULE dll = LoadLibraryW(pluginPath().c_str());
        ASSERT_NE(dll, nullptr);
        wchar_t name[64];
        ASSERT_GT(find<int (*)(wchar_t*, int)>(dll, "ZpTestOpenWindow")(name, 64), 0);
        find<void (*)()>(dll, "ZpTestCloseWindow")();
        ASSERT_TRUE(unloadWithin(dll, 10000));
    }
    // Twenty unloads of a library with two threads; a stack is a megabyte or more.
    const uint64_t after = addressSpaceInUse();
    EXPECT_LT(after, before + (4u << 20)) << "grew by " << ((after - before) >> 20) << " MB";
}
