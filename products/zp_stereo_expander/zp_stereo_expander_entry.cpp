// The product factory and fixed data of the stereo expander's plug-in file.
#include "plugin/framework/zp_effect_adapter.h"
#include "plugin/framework/zp_plugin_module.h"
#include "products/zp_stereo_expander/zp_stereo_expander_effect.h"

#include <memory>

ZpAudioPlugin* CreateProductPlugin()
{
    auto plugin = std::make_unique<ZpAudioEffectPluginToAudioPluginAdapter>("ZpStereoExpander",
                                                                            &ZpStereoExpanderAudioEffectPluginInterface);
    plugin->Initialize();
    return plugin.release();
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    return *ZpFindPluginProductInfo("ZpStereoExpander");
}
