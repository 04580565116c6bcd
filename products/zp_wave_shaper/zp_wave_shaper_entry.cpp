// The product factory and fixed data of the wave shaper's plug-in file.
#include "plugin/framework/zp_plugin_module.h"
#include "products/common/zp_reduced_shell.h"
#include "products/common/zp_product_factory.h"
#include "products/zp_wave_shaper/zp_wave_shaper_effect.h"

ZpAudioPlugin* CreateProductPlugin()
{
    return ZpCreateProductPlugin<ZpReducedShellPlugin>("ZpWaveShaper", &ZpWaveShaperAudioEffectPluginInterface, 420, 420,
                                                       ZpShellChoices{.mOversampling = true});
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    return *ZpFindPluginProductInfo("ZpWaveShaper");
}
