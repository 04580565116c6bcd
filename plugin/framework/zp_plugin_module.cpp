#include "plugin/framework/zp_plugin_module.h"

#include "core/zp_library.h"
#include "core/zp_lock.h"
#include "core/zp_module.h"

#include <atomic>

namespace {

std::atomic<int32_t> sInstances{0};
std::atomic<int32_t> sReleases{0};
std::atomic<bool> sModuleReady{false};

ZpLock& ModuleLock()
{
    static ZpLock lock;
    return lock;
}

} // namespace

int32_t ZpFourCharacterId(const char* text)
{
    uint32_t id = 0;
    for (int i = 0; i < 4; i++)
        id = (id << 8) | static_cast<uint8_t>(text != nullptr && text[0] != 0 ? text[i] : 0);
    return static_cast<int32_t>(id);
}

void ZpEnsurePluginModule()
{
    ZpEnsureModule();
}

void ZpPluginInstanceCreated()
{
    ZpLockGuard guard(ModuleLock(), -1);
    sInstances.fetch_add(1);
    if (ZpModule* module = ZpEnsureModule())
        module->AddInstance();
    sModuleReady.store(true);
}

void ZpPluginInstanceDestroyed()
{
    ZpLockGuard guard(ModuleLock(), -1);
    if (sInstances.load() <= 0)
        return;
    if (ZpModule* module = ZpModuleInstance.load())
        module->ReleaseInstance();
    if (sInstances.fetch_sub(1) == 1 && sModuleReady.load())
    {
        // The last instance of either interface: the module goes.
        sModuleReady.store(false);
        sReleases.fetch_add(1);
        ZpDestroyModuleInstance();
    }
}

int32_t ZpGetPluginInstanceCount()
{
    return sInstances.load();
}

int32_t ZpGetPluginModuleReleases()
{
    return sReleases.load();
}
