/*
 * Counts live plug-in instances and creations under way, and ties the lifetime of the one library
 * module to both counts. A creation takes a hold, the finished instance raises its own count, and
 * only then should the hold end; the module can go once both counts are back at 0. Whatever
 * changes a count or the module runs under the module lock, while the two count getters read
 * atomics without it. The fixed product table and the packing of four-character ids need neither
 * lock nor module.
 */
#include "plugin/framework/zp_plugin_module.h"

#include "core/zp_exception.h"
#include "core/zp_library.h"
#include "core/zp_lock.h"
#include "core/zp_module.h"
#include "io/zp_module_resources.h"

#include <atomic>
#include <cstring>
#include <iterator>

namespace {

// Counts and module creation and destruction are guarded by the one module lock of the library.
std::atomic<int32_t> sInstances{0};
std::atomic<int32_t> sHolds{0};
std::atomic<int32_t> sReleases{0};
std::atomic<bool> sModuleReady{false};

ZpLock& ModuleLock()
{
    return ZpGetModuleLock();
}

// The module with the resource library of the io layer; under the module lock.
ZpModule* EnsureModule()
{
    ZpRegisterModuleResources();
    return ZpEnsureModule();
}

// The last instance gone and no creation under way: the module goes. Under the module lock.
void ReleaseModuleWhenUnused()
{
    if (sInstances.load() == 0 && sHolds.load() == 0 && sModuleReady.load())
    {
        // Cleared before the destruction, so that a further call with both counts at 0 neither
        // destroys the module nor counts a release a second time.
        sModuleReady.store(false);
        sReleases.fetch_add(1);
        ZpDestroyModuleInstance();
    }
}

const ZpPluginProductInfo kProducts[] = {
    {"ZpEqualizer", "ZAe3", "Fx|EQ"},
    {"ZpAnalyzer", "ZAeb", "Fx|Tools"},
    {"ZpOscillator", "ZOs+", "Fx|Tools"},
    {"ZpFlanger", "ZAE&", "Fx|Modulation"},
    {"ZpCompressor", "ZAe1", "Fx|Dynamics"},
    {"ZpVibrato", "ZAe8", "Fx|Modulation"},
    {"ZpPhaser", "ZAe5", "Fx|Modulation"},
    {"ZpFreqShifter", "ZAeF", "Fx|Modulation"},
    {"ZpTremolo", "ZAe7", "Fx|Modulation"},
    {"ZpAutopan", "ZAe0", "Fx|Modulation"},
    {"ZpRingModulator", "ZAe6", "Fx|Modulation"},
    {"ZpStereoExpander", "ZAea", "Fx|Stereo"},
    {"ZpAutoPitch", "ZauT", "Fx|Pitch Shift"},
    {"ZpUtility", "Zuti", "Fx|Tools"},
    {"ZpLimiter", "ZAe4", "Fx|Distortion"},
    {"ZpWaveShaper", "ZAe9", "Fx|Distortion"},
    {"ZpTuner", "ZTun", "Fx|Tools"},
};

} // namespace

const ZpPluginProductInfo* ZpFindPluginProductInfo(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const ZpPluginProductInfo& product : kProducts)
        if (std::strcmp(product.mName, name) == 0)
            return &product;
    return nullptr;
}

const ZpPluginProductInfo* ZpGetPluginProducts(int32_t* count)
{
    if (count != nullptr)
        *count = static_cast<int32_t>(std::size(kProducts));
    return kProducts;
}

int32_t ZpFourCharacterId(const char* text)
{
    uint32_t id = 0;
    bool ended = text == nullptr;
    for (int i = 0; i < 4; i++)
    {
        ended = ended || text[i] == 0;
        // The unsigned byte cast keeps a character above 0x7F from spreading its sign bits over
        // the earlier ones. "AB" gives 0x41420000: once the terminator is met, ended stays true
        // and the text is not read any further. A null text gives 0.
        id = (id << 8) | (ended ? 0u : static_cast<uint8_t>(text[i]));
    }
    return static_cast<int32_t>(id);
}

void ZpEnsurePluginModule()
{
    ZpLockGuard guard(ModuleLock(), -1);
    EnsureModule();
}

void ZpPluginInstanceCreated()
{
    ZpLockGuard guard(ModuleLock(), -1);
    sInstances.fetch_add(1);
    if (ZpModule* module = EnsureModule())
        module->AddInstance();
    sModuleReady.store(true);
}

void ZpPluginInstanceDestroyed()
{
    ZpLockGuard guard(ModuleLock(), -1);
    if (sInstances.load() <= 0)
        return;
    // Takes the current instance instead of calling EnsureModule, so that a closing plug-in does
    // not create a module. It has to precede ReleaseModuleWhenUnused, which may destroy that
    // instance.
    if (ZpModule* module = ZpModuleInstance.load())
        module->ReleaseInstance();
    sInstances.fetch_sub(1);
    ReleaseModuleWhenUnused();
}

ZpPluginModuleHold::ZpPluginModuleHold()
{
    ZpLockGuard guard(ModuleLock(), -1);
    sHolds.fetch_add(1);
    EnsureModule();
}

ZpPluginModuleHold::~ZpPluginModuleHold()
{
    ZpGuardEntry("ZpPluginModuleHold", [] {
        ZpLockGuard guard(ModuleLock(), -1);
        sHolds.fetch_sub(1);
        ReleaseModuleWhenUnused();
    });
}

int32_t ZpGetPluginInstanceCount()
{
    return sInstances.load();
}

int32_t ZpGetPluginModuleReleases()
{
    return sReleases.load();
}
