#pragma once
// The VST 3 host entry of a plug-in file and the module hooks the hosts call around it.

#include "platform/vst3/zp_plugin_factory.h"
#include "platform/zp_plugin_abi.h"

// The factory with one more reference for the caller; the same object while the host holds it.
// Created once, also when several threads ask at the same time.
extern "C" ZP_PLUGIN_EXPORT Vst3::IPluginFactory* PLUGIN_API GetPluginFactory();
// Windows hosts call these after loading and before unloading the library; Linux hosts call
// ModuleEntry and ModuleExit. All answer true.
extern "C" ZP_PLUGIN_EXPORT bool InitDll();
extern "C" ZP_PLUGIN_EXPORT bool ExitDll();
extern "C" ZP_PLUGIN_EXPORT bool ModuleEntry(void* sharedLibraryHandle);
extern "C" ZP_PLUGIN_EXPORT bool ModuleExit();

struct ZpPluginProductInfo;

// The 16 bytes of the class id of a product: "enahpeZo" followed twice by its VST 2 id.
Vst3::FUID ZpProductClassId(const char* vst2Id);
// The class a plug-in file publishes for its product: an audio module of many instances, with
// the product's name and subcategories, no vendor of its own, version "5.03", kit "VST 3.0.2".
Vst3::PClassInfo2 ZpProductClassInfo(const ZpPluginProductInfo& product);
