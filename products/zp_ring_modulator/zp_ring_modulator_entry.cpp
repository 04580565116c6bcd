// The product factory and fixed data of the ring modulator's plug-in file.
#include "plugin/framework/zp_plugin_module.h"
#include "products/common/zp_modulator_shell.h"
#include "products/common/zp_product_factory.h"
#include "products/zp_ring_modulator/zp_ring_modulator_effect.h"

ZpAudioPlugin* CreateProductPlugin()
{
    return ZpCreateProductPlugin<ZpModulatorShellPlugin>("ZpRingModulator", &ZpRingModulatorAudioEffectPluginInterface, 500, 100);
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    return *ZpFindPluginProductInfo("ZpRingModulator");
}
