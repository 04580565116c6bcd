#pragma once
// The stereo plug-in shell without multi-parameters: the maker's plug-in with its eight preset
// slots, MIDI controllers and parameters, but no multi-parameters, no active presets, no meters of
// the adapter and no surround; by default also without upsampling (a product that keeps it turns
// it on before Initialize). Its states carry none of the items it lacks, and a loaded state that
// has them (one written by the full shell) leaves them unread.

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

// The maker's layer without oversampling, with the full adapter (multi-parameters included): the
// product runs at the host rate only, and the header bar has the Random button in place of the
// upsampling selector.
class ZpMakerLayerWithoutOversampling : public ZpZephaneAudioEffectPlugin
{
public:
    ZpMakerLayerWithoutOversampling(const ZpString& productName, ZpPluginInterfaceFunction interfaceFunction);
};

// The tuner's configuration: the shell without multi-parameters and without upsampling, and
// further without MIDI controller and note bindings and without the eight preset slots, so the
// editor shows no preset controls and its settings menu no settings window.
class ZpMinimalShellPlugin : public ZpReducedShellPlugin
{
public:
    ZpMinimalShellPlugin(const ZpString& productName, ZpPluginInterfaceFunction interfaceFunction);
};
