// The product factory and fixed data of the limiter's plug-in file.
#include "plugin/framework/zp_effect_adapter.h"
#include "plugin/framework/zp_plugin_module.h"
#include "products/zp_limiter/zp_limiter_effect.h"

#include <memory>

ZpAudioPlugin* CreateProductPlugin()
{
    auto plugin = std::make_unique<ZpAudioEffectPluginToAudioPluginAdapter>("ZpLimiter",
                                                                            &ZpLimiterAudioEffectPluginInterface);
    plugin->Initialize();
    return plugin.release();
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    return *ZpFindPluginProductInfo("ZpLimiter");
}
