#pragma once
// The plug-in object of a product file: the maker's plug-in in the product's shell configuration,
// initialised with the product, the vendor and the product's default editor size, whose editor is
// the maker's full editor around the product's own panel.

#include "plugin/editor/zp_plugin_editor_builder.h"
#include "plugin/framework/zp_maker_plugin.h"

#include <memory>

// What a product changes of its shell's configuration before it is initialised.
struct ZpShellChoices
{
    bool mRandomButton = false;
    // Upsampling for a shell that leaves it out by default.
    bool mOversampling = false;
    // The settings window's surround switch, for a product that processes only stereo: off.
    bool mSurroundOption = true;
};

template <class Shell = ZpZephaneAudioEffectPlugin>
ZpAudioPlugin* ZpCreateProductPlugin(const ZpString& productName, ZpPluginInterfaceFunction interfaceFunction,
                                     int32_t editorWidth, int32_t editorHeight, ZpShellChoices choices = {})
{
    auto plugin = std::make_unique<Shell>(productName, interfaceFunction);
    if (choices.mRandomButton)
        plugin->SetRandomButton(true);
    if (choices.mOversampling)
        plugin->SetOversampling(true);
    if (!choices.mSurroundOption)
        plugin->SetSurroundOption(false);
    plugin->Initialize("Zephane", editorWidth, editorHeight);
    plugin->SetEditorBuilder(&ZpBuildPluginEditor);
    return plugin.release();
}
