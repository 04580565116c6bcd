// The product factory and fixed data of the tremolo's plug-in file.
#include "plugin/framework/zp_plugin_module.h"
#include "products/common/zp_reduced_shell.h"
#include "products/common/zp_product_factory.h"
#include "products/zp_tremolo/zp_tremolo_effect.h"

ZpAudioPlugin* CreateProductPlugin()
{
    return ZpCreateProductPlugin<ZpMakerLayerWithoutOversampling>("ZpTremolo", &ZpTremoloAudioEffectPluginInterface, 440, 100);
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    return *ZpFindPluginProductInfo("ZpTremolo");
}
