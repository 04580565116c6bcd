// The product factory and fixed data of the frequency shifter's plug-in file.
#include "plugin/framework/zp_effect_adapter.h"
#include "plugin/framework/zp_plugin_module.h"
#include "products/zp_freq_shifter/zp_freq_shifter_effect.h"

#include <memory>

ZpAudioPlugin* CreateProductPlugin()
{
    auto plugin = std::make_unique<ZpAudioEffectPluginToAudioPluginAdapter>(
        "ZpFreqShifter", &ZpFrequencyShifterAudioEffectPluginInterface);
    plugin->Initialize();
    return plugin.release();
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    return *ZpFindPluginProductInfo("ZpFreqShifter");
}
