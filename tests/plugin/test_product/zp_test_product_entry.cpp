// The product factory of the test plug-in file.
#include "plugin/framework/zp_effect_adapter.h"
#include "plugin/framework/zp_plugin_module.h"
#include "tests/plugin/test_product/zp_test_product.h"

#include <memory>

ZpAudioPlugin* CreateProductPlugin()
{
    auto plugin = std::make_unique<ZpAudioEffectPluginToAudioPluginAdapter>("ZpTestProduct",
                                                                            &ZpTestProductAudioEffectPluginInterface);
    plugin->Initialize();
    return plugin.release();
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    static const ZpPluginProductInfo info{"ZpTestProduct", "ZTst", "Fx|Tools"};
    return info;
}
