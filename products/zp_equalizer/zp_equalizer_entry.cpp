// The product factory and fixed data of the equalizer's plug-in file.
#include "plugin/framework/zp_plugin_module.h"
#include "products/common/zp_product_factory.h"
#include "products/zp_equalizer/zp_equalizer_effect.h"

ZpAudioPlugin* CreateProductPlugin()
{
    return ZpCreateProductPlugin("ZpEqualizer", &ZpEqualizerAudioEffectPluginInterface, 450, 520);
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    return *ZpFindPluginProductInfo("ZpEqualizer");
}
