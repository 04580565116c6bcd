// The product factory and fixed data of the compressor's plug-in file.
#include "plugin/framework/zp_plugin_module.h"
#include "products/common/zp_product_factory.h"
#include "products/zp_compressor/zp_compressor_effect.h"

ZpAudioPlugin* CreateProductPlugin()
{
    return ZpCreateProductPlugin("ZpCompressor", &ZpCompressorAudioEffectPluginInterface, 420, 500);
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    return *ZpFindPluginProductInfo("ZpCompressor");
}
