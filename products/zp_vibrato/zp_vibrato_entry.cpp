// The product factory and fixed data of the vibrato's plug-in file.
#include "plugin/framework/zp_plugin_module.h"
#include "products/common/zp_flanger_family.h"
#include "products/zp_vibrato/zp_vibrato_effect.h"

#include <memory>

ZpAudioPlugin* CreateProductPlugin()
{
    auto plugin = std::make_unique<ZpFlangerFamilyPlugin>("ZpVibrato", &ZpVibratoAudioEffectPluginInterface);
    plugin->Initialize("Zephane", 440, 100);
    return plugin.release();
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    return *ZpFindPluginProductInfo("ZpVibrato");
}
