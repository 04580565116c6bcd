#pragma once
// The plug-in object of a product file: the maker's plug-in in the product's shell configuration,
// initialised with the product, the vendor and the product's default editor size, whose editor is
// the maker's full editor around the product's own panel.

#include "plugin/editor/zp_plugin_editor_builder.h"
#include "plugin/framework/zp_maker_plugin.h"

#include <memory>

template <class Shell = ZpZephaneAudioEffectPlugin>
ZpAudioPlugin* ZpCreateProductPlugin(const ZpString& productName, ZpPluginInterfaceFunction interfaceFunction,
                                     int32_t editorWidth, int32_t editorHeight)
{
    auto plugin = std::make_unique<Shell>(productName, interfaceFunction);
    plugin->Initialize("Zephane", editorWidth, editorHeight);
    plugin->SetEditorBuilder(&ZpBuildPluginEditor);
    return plugin.release();
}
