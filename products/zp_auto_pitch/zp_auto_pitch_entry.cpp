// The product factory and fixed data of the automatic pitch corrector's plug-in file: the shell
// without multi-parameters and without upsampling.
#include "plugin/framework/zp_plugin_module.h"
#include "products/common/zp_product_factory.h"
#include "products/common/zp_reduced_shell.h"
#include "products/zp_auto_pitch/zp_auto_pitch_effect.h"

ZpAudioPlugin* CreateProductPlugin()
{
    return ZpCreateProductPlugin<ZpReducedShellPlugin>("ZpAutoPitch", &ZpAutoPitchAudioEffectPluginInterface, 410,
                                                       100);
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    return *ZpFindPluginProductInfo("ZpAutoPitch");
}
