/*
 * Narrows the maker's plug-in by switching features off in the constructors and by stripping the
 * full shell's items from preset slots after a load.
 */
#include "products/common/zp_reduced_shell.h"

#include "core/zp_exception.h"

ZpReducedShellPlugin::ZpReducedShellPlugin(const ZpString& productName, ZpPluginInterfaceFunction interfaceFunction)
    : ZpZephaneAudioEffectPlugin(productName, interfaceFunction)
{
    // Set once the base constructor is done, so these values replace its own; a caller can still
    // turn oversampling on before Initialize.
    mReducedShell = true;
    mOversampling = false;
}

ZpMakerLayerWithoutOversampling::ZpMakerLayerWithoutOversampling(const ZpString& productName,
                                                                 ZpPluginInterfaceFunction interfaceFunction)
    : ZpZephaneAudioEffectPlugin(productName, interfaceFunction)
{
    mOversampling = false;
    mRandomButton = true;
}

ZpMinimalShellPlugin::ZpMinimalShellPlugin(const ZpString& productName, ZpPluginInterfaceFunction interfaceFunction)
    : ZpReducedShellPlugin(productName, interfaceFunction)
{
    mControllerBindings = false;
    mPresetSlots = false;
}

void ZpReducedShellPlugin::RemoveFullShellItems(ZpXmlItem& item)
{
    item.RemoveSubItems("MultiParameters");
    item.RemoveSubItems("ActivePreset");
    item.RemoveAttribute("upsampling");
    item.RemoveAttribute("hqupsampling");
}

void ZpReducedShellPlugin::Store(bool store, ZpXmlItem* item)
{
    ZpZephaneAudioEffectPlugin::Store(store, item);
    // The base call comes first because the slots must hold the loaded state before they are
    // stripped; when saving, or without an item, they stay untouched.
    if (store || item == nullptr)
        return;
    ZpGuardEntry("ZpReducedShellPlugin::Store", [&]() {
        for (int32_t n = 0; n < kSlots; n++)
            RemoveFullShellItems(GetSlot(n));
    });
}
