// The product factory and fixed data of the frequency shifter's plug-in file.
#include "plugin/framework/zp_plugin_module.h"
#include "products/common/zp_reduced_shell.h"
#include "products/common/zp_product_factory.h"
#include "products/zp_freq_shifter/zp_freq_shifter_effect.h"

ZpAudioPlugin* CreateProductPlugin()
{
    return ZpCreateProductPlugin<ZpMakerLayerWithoutOversampling>("ZpFreqShifter", &ZpFrequencyShifterAudioEffectPluginInterface, 470, 100);
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    return *ZpFindPluginProductInfo("ZpFreqShifter");
}
