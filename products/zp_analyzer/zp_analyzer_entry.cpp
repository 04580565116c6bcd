// The product factory and fixed data of the analyzer's plug-in file: the maker's plug-in in the
// stereo shell without multi-parameters.
#include "plugin/framework/zp_plugin_module.h"
#include "products/common/zp_reduced_shell.h"
#include "products/common/zp_product_factory.h"
#include "products/zp_analyzer/zp_analyzer_effect.h"

ZpAudioPlugin* CreateProductPlugin()
{
    return ZpCreateProductPlugin<ZpReducedShellPlugin>("ZpAnalyzer", &ZpAnalyzerAudioEffectPluginInterface, 700, 560);
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    return *ZpFindPluginProductInfo("ZpAnalyzer");
}
