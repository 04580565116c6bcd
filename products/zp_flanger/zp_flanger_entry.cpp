// The product factory and fixed data of the flanger's plug-in file.
#include "plugin/framework/zp_plugin_module.h"
#include "products/common/zp_flanger_family.h"
#include "products/zp_flanger/zp_flanger_effect.h"

#include <memory>

ZpAudioPlugin* CreateProductPlugin()
{
    auto plugin = std::make_unique<ZpFlangerFamilyPlugin>("ZpFlanger", &ZpFlangerAudioEffectPluginInterface);
    plugin->Initialize("Zephane", 440, 100);
    return plugin.release();
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    return *ZpFindPluginProductInfo("ZpFlanger");
}
