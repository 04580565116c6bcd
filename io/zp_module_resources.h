#pragma once

#include "core/zp_module.h"

class ZpResourceLibrary;

// The module's resources as a ZpResourceLibrary of this layer.

// Hooks that give every module a ZpResourceLibrary.
ZpModuleResourceHooks ZpDefaultModuleResourceHooks();
// Makes them the default of every module created from now on (ZpSetDefaultModuleResourceHooks);
// called at the start-up of every deliverable that has resources, before its module is created.
void ZpRegisterModuleResources();
// The module's resources with the default hooks (null without a module).
ZpResourceLibrary* ZpGetModuleResourceLibrary(const ZpModule* module);
