// The product factory and fixed data of the auto-pan's plug-in file.
#include "plugin/framework/zp_plugin_module.h"
#include "products/common/zp_reduced_shell.h"
#include "products/common/zp_product_factory.h"
#include "products/zp_autopan/zp_autopan_effect.h"

ZpAudioPlugin* CreateProductPlugin()
{
    return ZpCreateProductPlugin<ZpMakerLayerWithoutOversampling>("ZpAutopan", &ZpAutopanAudioEffectPluginInterface, 440, 100);
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    return *ZpFindPluginProductInfo("ZpAutopan");
}
