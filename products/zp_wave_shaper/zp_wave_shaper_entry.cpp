// The product factory and fixed data of the wave shaper's plug-in file.
#include "plugin/framework/zp_effect_adapter.h"
#include "plugin/framework/zp_plugin_module.h"
#include "products/zp_wave_shaper/zp_wave_shaper_effect.h"

#include <memory>

ZpAudioPlugin* CreateProductPlugin()
{
    auto plugin = std::make_unique<ZpAudioEffectPluginToAudioPluginAdapter>("ZpWaveShaper",
                                                                            &ZpWaveShaperAudioEffectPluginInterface);
    plugin->Initialize();
    return plugin.release();
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    return *ZpFindPluginProductInfo("ZpWaveShaper");
}
