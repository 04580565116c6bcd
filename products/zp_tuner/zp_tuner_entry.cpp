// The product factory and fixed data of the tuner's plug-in file.
#include "plugin/framework/zp_plugin_module.h"
#include "products/common/zp_reduced_shell.h"
#include "products/common/zp_product_factory.h"
#include "products/zp_tuner/zp_tuner_effect.h"

ZpAudioPlugin* CreateProductPlugin()
{
    return ZpCreateProductPlugin<ZpMinimalShellPlugin>("ZpTuner", &ZpTunerAudioEffectPluginInterface, 410, 100);
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    return *ZpFindPluginProductInfo("ZpTuner");
}
