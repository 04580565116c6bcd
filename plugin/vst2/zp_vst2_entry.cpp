// The VST 2.4 host entry of a plug-in file (exported also as "main").
#include "plugin/vst2/zp_vst2_entry.h"

#include "core/zp_exception.h"
#include "plugin/framework/zp_audio_plugin.h"
#include "plugin/framework/zp_plugin_module.h"
#include "plugin/vst2/zp_vst2_adapter.h"

#include <memory>

extern "C" ZP_PLUGIN_EXPORT Vst2::AEffect* VSTCALLBACK VSTPluginMain(Vst2::audioMasterCallback audioMaster)
{
    if (audioMaster == nullptr)
        return nullptr;
    // The host has to answer the version query before anything is built; there is no effect object
    // yet, so null stands in its place.
    if (audioMaster(nullptr, Vst2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    return ZpGuardEntry("VST Plugin main", static_cast<Vst2::AEffect*>(nullptr), [&]() -> Vst2::AEffect* {
        // Lives until the lambda returns, so it spans the making of both the product and the
        // adapter.
        const ZpPluginModuleHold hold;
        std::unique_ptr<ZpAudioPlugin> plugin(CreateProductPlugin());
        if (plugin == nullptr)
        {
            ZpReportSystemException("Error creating Vst plugin object.");
            return nullptr;
        }
        // The adapter owns the product from here on, and the host reaches the adapter through the
        // returned AEffect.
        auto* adapter = new Vst2::ZpAudioPluginVSTAdapter(audioMaster, plugin.release(),
                                                          ZpFourCharacterId(GetPluginProductInfo().mVst2Id));
        return adapter->getAeffect();
    });
}
