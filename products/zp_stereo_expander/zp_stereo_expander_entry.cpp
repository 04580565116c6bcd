// The product factory and fixed data of the stereo expander's plug-in file.
#include "plugin/framework/zp_plugin_module.h"
#include "products/common/zp_product_factory.h"
#include "products/zp_stereo_expander/zp_stereo_expander_effect.h"

ZpAudioPlugin* CreateProductPlugin()
{
    return ZpCreateProductPlugin("ZpStereoExpander", &ZpStereoExpanderAudioEffectPluginInterface, 490, 100,
                                 ZpShellChoices{.mRandomButton = true, .mSurroundOption = false});
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    return *ZpFindPluginProductInfo("ZpStereoExpander");
}
