// The product factory of the test plug-in file.
#include "plugin/editor/zp_plugin_editor.h"
#include "plugin/framework/zp_maker_plugin.h"
#include "plugin/framework/zp_plugin_module.h"
#include "tests/plugin/test_product/zp_test_product.h"

#include <memory>

ZpAudioPlugin* CreateProductPlugin()
{
    auto plugin =
        std::make_unique<ZpZephaneAudioEffectPlugin>("ZpTestProduct", &ZpTestProductAudioEffectPluginInterface);
    plugin->Initialize("Zephane", 450, 300);
    plugin->SetEditorBuilder(&ZpPluginEditor::Build);
    // Ownership passes to the caller here; until then an exception in the setup calls frees the
    // plug-in.
    return plugin.release();
}

const ZpPluginProductInfo& GetPluginProductInfo()
{
    // Built once on the first call, so the returned reference stays valid for later callers.
    static const ZpPluginProductInfo info{"ZpTestProduct", "ZTst", "Fx|Tools"};
    return info;
}
