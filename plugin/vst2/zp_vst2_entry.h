#pragma once
// The VST 2.4 host entry of a plug-in file: a new plug-in object for the host, or null when the
// host answers 0 to the version query or the product cannot be made.

#include "platform/vst2/zp_vst2_abi.h"
#include "platform/zp_plugin_abi.h"

extern "C" ZP_PLUGIN_EXPORT Vst2::AEffect* VSTCALLBACK VSTPluginMain(Vst2::audioMasterCallback audioMaster);
