#include "core/zp_library.h"

#include "core/zp_exception.h"
#include "core/zp_library_internal.h"

#include <cmath>
#include <cpuid.h>

std::atomic<ZpModule*> ZpModuleInstance{nullptr};
void* ZpLibraryInstanceHandle = nullptr;
bool ZpCpuHasSSE = false;
bool ZpCpuHasSSE2 = false;
bool ZpCpuHasSSE3 = false;
bool ZpCpuHasSSSE3 = false;
bool ZpCpuHasSSE41 = false;
bool ZpCpuHasSSE42 = false;
uint32_t ZpRandomSeed = ZpGetMilliseconds();
const double ZpLog10MinFrequency = std::log10(20.0);
const double ZpLog10MaxFrequency = std::log10(20000.0);
const double ZpNoteReferenceFrequency = 440.0 * std::pow(2.0, 0.25);
ZpEmbeddedResourcePackData ZpEmbeddedResourcePack;

namespace {

ZpModule* createDefaultModule()
{
    return new ZpModule();
}

std::atomic<ZpModuleFactory> sModuleFactory{&createDefaultModule};

// The features are known in programs too, which have no entry routine.
struct CpuFeaturesAtLoad
{
    CpuFeaturesAtLoad() { ZpDetectCpuFeatures(); }
} sCpuFeaturesAtLoad;

} // namespace

int32_t ZpRandom()
{
    ZpRandomSeed = ZpRandomSeed * 214013u + 2531011u;
    return static_cast<int32_t>((ZpRandomSeed >> 16) & 0x7fff);
}

void ZpDetectCpuFeatures()
{
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0)
        return;
    ZpCpuHasSSE = (edx & (1u << 25)) != 0;
    ZpCpuHasSSE2 = (edx & (1u << 26)) != 0;
    ZpCpuHasSSE3 = (ecx & (1u << 0)) != 0;
    ZpCpuHasSSSE3 = (ecx & (1u << 9)) != 0;
    ZpCpuHasSSE41 = (ecx & (1u << 19)) != 0;
    ZpCpuHasSSE42 = (ecx & (1u << 20)) != 0;
}

void ZpLibraryAttach(void* instanceHandle)
{
    ZpDetectCpuFeatures();
    ZpLibraryInstanceHandle = instanceHandle;
}

void ZpLibraryDetach(bool processTerminating)
{
    ZpLibraryUnloading = true;
    // At process exit the other threads were ended wherever they were, possibly holding locks the
    // teardown would wait for; the system reclaims everything anyway.
    if (!processTerminating)
        ZpDestroyModuleInstance();
}

void ZpSetModuleFactory(ZpModuleFactory factory)
{
    sModuleFactory = factory != nullptr ? factory : &createDefaultModule;
}

namespace {

// Guards the creation and the destruction of the module; built on first use, kept until exit.
ZpLock& getModuleLock()
{
    static ZpLock lock;
    return lock;
}

// The module whose Initialize this thread runs (under the module lock): its own start-up may ask
// for it again.
thread_local ZpModule* tInitializingModule = nullptr;

ZpModule* makeModule()
{
    return ZpGuardEntry("ZpCreateModuleInstance", static_cast<ZpModule*>(nullptr), []() -> ZpModule* {
        ZpModule* module = sModuleFactory.load()();
        if (module != nullptr)
            module->SetInstanceHandle(ZpLibraryInstanceHandle != nullptr ? ZpLibraryInstanceHandle
                                                                         : ZpSystemProcessModuleHandle());
        return module;
    });
}

// Makes, initialises and only then publishes the module; the caller holds the module lock.
ZpModule* createInitializedModule(const ZpString* path)
{
    ZpModule* module = makeModule();
    if (module == nullptr)
        return nullptr;
    struct Initializing
    {
        explicit Initializing(ZpModule* module) { tInitializingModule = module; }
        ~Initializing() { tInitializingModule = nullptr; }
    } initializing(module);
    try
    {
        if (path != nullptr)
            module->SetPath(*path);
        module->Initialize();
    }
    catch (...)
    {
        // Never published: the next caller tries again.
        delete module;
        throw;
    }
    ZpModuleInstance.store(module, std::memory_order_release);
    return module;
}

} // namespace

ZpLock& ZpGetModuleLock()
{
    return getModuleLock();
}

ZpModule* ZpGetCurrentModule()
{
    if (ZpModule* module = ZpModuleInstance.load(std::memory_order_acquire))
        return module;
    return tInitializingModule;
}

void ZpDestroyModuleInstance()
{
    ZpLockGuard guard(&getModuleLock());
    ZpModule* module = ZpModuleInstance.exchange(nullptr);
    if (module == nullptr)
        return;
    ZpGuardEntry("ZpCreateModuleInstance", [module] { delete module; });
}

ZpModule* ZpEnsureModule()
{
    if (ZpModule* module = ZpModuleInstance.load(std::memory_order_acquire))
        return module;
    ZpLockGuard guard(&getModuleLock());
    if (ZpModule* module = ZpModuleInstance.load())
        return module;
    if (tInitializingModule != nullptr)
        return tInitializingModule; // asked again by the module's own start-up
    return ZpGuardEntry("ZpEnsureModule", static_cast<ZpModule*>(nullptr),
                        [] { return createInitializedModule(nullptr); });
}

ZpModule* ZpLibraryInitialize(ZpLibraryInitBlock* block)
{
    return ZpGuardEntry("ZpLibraryDLLInitialize", static_cast<ZpModule*>(nullptr), [block]() -> ZpModule* {
        if (block == nullptr)
            return ZpModuleInstance.load();
        ZpLockGuard guard(&getModuleLock());
        if (ZpModuleInstance.load() != nullptr)
            return ZpModuleInstance.load();
        if (tInitializingModule != nullptr)
            return tInitializingModule;
        // Before the module exists: nothing the new hooks would free was allocated by objects of
        // the module, and no event bookkeeping runs on another thread yet.
        const ZpAllocatorHooks* hooks = block->hooks;
        if (hooks != nullptr && hooks->Allocate != nullptr && hooks->Free != nullptr && hooks->Reallocate != nullptr &&
            hooks->Reserved1 != nullptr && hooks->Reserved2 != nullptr)
        {
            ZpHooks.Allocate = block->hooks->Allocate;
            ZpHooks.Free = block->hooks->Free;
            ZpHooks.Reallocate = block->hooks->Reallocate;
            ZpHooks.Reserved1 = block->hooks->Reserved1;
            ZpHooks.Reserved2 = block->hooks->Reserved2;
        }
        if (block->eventLock != nullptr)
            ZpEventLock = block->eventLock;
        return createInitializedModule(&block->moduleName);
    });
}
