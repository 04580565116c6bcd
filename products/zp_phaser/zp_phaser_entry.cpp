// The product factory and fixed data of the phaser's plug-in file.
#include "plugin/framework/zp_plugin_module.h"
#include "products/common/zp_modulator_shell.h"
#include "products/common/zp_product_factory.h"
#include "products/zp_phaser/zp_phaser_effect.h"

ZpAudioPlugin* CreateProductPlugin()
{
    return ZpCreateProductPlugin<ZpModulatorShellPlugin>("ZpPhaser", &ZpPhaserAudioEffectPluginInterface, 440, 100);
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    return *ZpFindPluginProductInfo("ZpPhaser");
}
