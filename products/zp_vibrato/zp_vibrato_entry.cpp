// The product factory and fixed data of the vibrato's plug-in file.
#include "plugin/framework/zp_plugin_module.h"
#include "products/common/zp_flanger_family.h"
#include "products/common/zp_product_factory.h"
#include "products/zp_vibrato/zp_vibrato_effect.h"

ZpAudioPlugin* CreateProductPlugin()
{
    return ZpCreateProductPlugin<ZpFlangerFamilyPlugin>("ZpVibrato", &ZpVibratoAudioEffectPluginInterface, 440, 100);
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    return *ZpFindPluginProductInfo("ZpVibrato");
}
