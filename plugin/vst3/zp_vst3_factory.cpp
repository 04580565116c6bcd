/*
 * Exports the module's entry points and builds the factory from which the host creates plug-in
 * instances. GetPluginFactory shares one remembered factory under a lock, and the factory's
 * destructor takes the same lock to clear it. Each instance is a new plug-in wrapped in its own
 * adapter.
 */
#include "plugin/vst3/zp_vst3_factory.h"

#include "core/zp_exception.h"
#include "core/zp_lock.h"
#include "plugin/framework/zp_audio_plugin.h"
#include "plugin/framework/zp_plugin_module.h"
#include "plugin/vst3/zp_vst3_adapter.h"

#include <cstring>
#include <memory>

using namespace Vst3;

namespace {

// A local static is constructed on first use, and C++ makes that construction thread-safe.
ZpLock& FactoryLock()
{
    static ZpLock lock;
    return lock;
}

// Clears the remembered factory when the host lets it go.
class ZpPluginFactory : public CPluginFactory
{
public:
    using CPluginFactory::CPluginFactory;

protected:
    ~ZpPluginFactory() override
    {
        ZpLockGuard guard(FactoryLock(), -1);
        if (gPluginFactory == this)
            gPluginFactory = nullptr;
    }
};

FUnknown* CreateInstance(void*)
{
    return ZpGuardEntry("VST3 Plugin main", static_cast<FUnknown*>(nullptr), [&]() -> FUnknown* {
        const ZpPluginModuleHold hold;
        std::unique_ptr<ZpAudioPlugin> plugin(CreateProductPlugin());
        if (plugin == nullptr)
            return nullptr;
        // From here the adapter owns the plug-in, so the smart pointer must let go of it.
        auto* adapter = new ZpAudioPluginVST3Adapter(plugin.release());
        // The adapter inherits FUnknown along several paths, so a direct conversion would be
        // ambiguous; IComponent selects one.
        return static_cast<Vst::IComponent*>(adapter);
    });
}

} // namespace

// Eight fixed bytes are followed by the first four id characters, twice: "Ab12" ends in
// "Ab12Ab12". A null or shorter id gives eight question marks. Hosts find a saved plug-in by this
// id, so it must stay stable.
FUID ZpProductClassId(const char* vst2Id)
{
    char8 bytes[16];
    std::memcpy(bytes, "enahpeZo", 8);
    for (int i = 0; i < 4; i++)
        bytes[8 + i] = bytes[12 + i] = vst2Id != nullptr && std::strlen(vst2Id) >= 4 ? vst2Id[i] : '?';
    return FUID::fromTUID(bytes);
}

PClassInfo2 ZpProductClassInfo(const ZpPluginProductInfo& product)
{
    const FUID cid = ZpProductClassId(product.mVst2Id);
    return PClassInfo2(cid.data(), PClassInfo::kManyInstances, "Audio Module Class", product.mName, 0,
                       product.mSubCategories, "", "5.03", "VST 3.0.2");
}

extern "C" ZP_PLUGIN_EXPORT IPluginFactory* PLUGIN_API GetPluginFactory()
{
    return ZpGuardEntry("GetPluginFactory", static_cast<IPluginFactory*>(nullptr), [&]() -> IPluginFactory* {
        ZpLockGuard guard(FactoryLock(), -1);
        if (gPluginFactory != nullptr)
        {
            // Every caller gets a reference of its own to release.
            gPluginFactory->addRef();
            return gPluginFactory;
        }
        ZpEnsurePluginModule();
        PFactoryInfo info("Zephane", "https://www.zephane.com", "mailto:info@zephane.com", PFactoryInfo::kUnicode);
        auto* factory = new ZpPluginFactory(info);
        const PClassInfo2 classInfo = ZpProductClassInfo(GetPluginProductInfo());
        factory->registerClass(&classInfo, &CreateInstance);
        // Stored last, so an exception in an earlier step leaves no half-built factory behind for
        // the next call.
        gPluginFactory = factory;
        return factory;
    });
}

extern "C" ZP_PLUGIN_EXPORT bool InitDll()
{
    return true;
}

extern "C" ZP_PLUGIN_EXPORT bool ExitDll()
{
    return true;
}

extern "C" ZP_PLUGIN_EXPORT bool ModuleEntry(void*)
{
    return true;
}

extern "C" ZP_PLUGIN_EXPORT bool ModuleExit()
{
    return true;
}
