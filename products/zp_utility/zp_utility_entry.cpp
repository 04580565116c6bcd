// The product factory and fixed data of the utility's plug-in file.
#include "plugin/framework/zp_effect_adapter.h"
#include "plugin/framework/zp_plugin_module.h"
#include "products/zp_utility/zp_utility_effect.h"

#include <memory>

ZpAudioPlugin* CreateProductPlugin()
{
    auto plugin = std::make_unique<ZpAudioEffectPluginToAudioPluginAdapter>("ZpUtility",
                                                                            &ZpUtilityAudioEffectPluginInterface);
    plugin->Initialize();
    return plugin.release();
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    return *ZpFindPluginProductInfo("ZpUtility");
}
