// The product factory and fixed data of the oscillator's plug-in file: the shell with modulators.
#include "plugin/framework/zp_plugin_module.h"
#include "products/common/zp_modulator_shell.h"
#include "products/common/zp_product_factory.h"
#include "products/zp_oscillator/zp_oscillator_effect.h"

ZpAudioPlugin* CreateProductPlugin()
{
    return ZpCreateProductPlugin<ZpModulatorShellPlugin>("ZpOscillator", &ZpOscillatorAudioEffectPluginInterface, 450, 100);
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    return *ZpFindPluginProductInfo("ZpOscillator");
}
