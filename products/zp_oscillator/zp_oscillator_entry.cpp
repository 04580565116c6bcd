// The product factory and fixed data of the oscillator's plug-in file: the shell with modulators.
#include "plugin/framework/zp_plugin_module.h"
#include "products/common/zp_modulator_shell.h"
#include "products/zp_oscillator/zp_oscillator_effect.h"

#include <memory>

ZpAudioPlugin* CreateProductPlugin()
{
    auto plugin = std::make_unique<ZpModulatorShellPlugin>("ZpOscillator", &ZpOscillatorAudioEffectPluginInterface);
    plugin->Initialize("Zephane", 450, 100);
    return plugin.release();
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    return *ZpFindPluginProductInfo("ZpOscillator");
}
