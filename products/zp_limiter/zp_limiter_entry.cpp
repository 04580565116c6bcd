// The product factory and fixed data of the limiter's plug-in file.
#include "plugin/framework/zp_plugin_module.h"
#include "products/common/zp_reduced_shell.h"
#include "products/common/zp_product_factory.h"
#include "products/zp_limiter/zp_limiter_effect.h"

ZpAudioPlugin* CreateProductPlugin()
{
    return ZpCreateProductPlugin<ZpReducedShellPlugin>("ZpLimiter", &ZpLimiterAudioEffectPluginInterface, 420, 100,
                                                       ZpShellChoices{.mRandomButton = true, .mOversampling = true});
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    // The lookup's result is dereferenced at once, so the name must have an entry among the
    // product infos; CreateProductPlugin passes the same name, and the two have to change
    // together.
    return *ZpFindPluginProductInfo("ZpLimiter");
}
