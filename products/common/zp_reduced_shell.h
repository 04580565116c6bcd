#pragma once
// The stereo plug-in shell without multi-parameters: the maker's plug-in with its eight preset
// slots, MIDI controllers and parameters, but no multi-parameters, no active presets, no meters of
// the adapter, no upsampling and no surround. Its states carry none of those items, and a loaded
// state that has them (one written by the full shell) leaves them unread.

#include "plugin/framework/zp_maker_plugin.h"

class ZpReducedShellPlugin : public ZpZephaneAudioEffectPlugin
{
public:
    ZpReducedShellPlugin(const ZpString& productName, ZpPluginInterfaceFunction interfaceFunction);

    // The maker's state; the preset slots loaded from a full shell's state lose its items too.
    void Store(bool store, ZpXmlItem* item) override;
    using ZpZephaneAudioEffectPlugin::Store;

    // Removes the full shell's items from a settings element.
    static void RemoveFullShellItems(ZpXmlItem& item);
};
