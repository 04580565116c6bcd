#pragma once
// Everything of the plug-in framework, for products and tests.

#include "plugin/framework/zp_midi_processor.h"
#include "plugin/framework/zp_plugin_contract.h"
#include "plugin/framework/zp_plugin_host.h"
