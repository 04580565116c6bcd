#pragma once
// What the host entries of a plug-in file share: the product of the file, the one count of live
// plug-in instances (VST 2 and VST 3 alike) and the library module it keeps alive.

#include <cstdint>

class ZpAudioPlugin;

// Fixed data of the product of a plug-in file.
struct ZpPluginProductInfo
{
    const char* mName;          // for instance "ZpEqualizer"
    const char* mVst2Id;        // four characters, for instance "ZAe3"
    const char* mSubCategories; // VST 3 subcategories, for instance "Fx|EQ"
};

// Defined by each plug-in file: a new, initialised host-facing plug-in of its product (null or a
// ZpException on failure), and its fixed data.
ZpAudioPlugin* CreateProductPlugin();
const ZpPluginProductInfo& GetPluginProductInfo();

// The fixed data of the bundle's product of that name, or null for an unknown name. A plug-in
// file's GetPluginProductInfo answers its entry.
const ZpPluginProductInfo* ZpFindPluginProductInfo(const char* name);
// The products of the bundle, in a fixed order; count in *count.
const ZpPluginProductInfo* ZpGetPluginProducts(int32_t* count);

// The four characters packed with the first in the most significant byte; a shorter text is
// padded with zero bytes.
int32_t ZpFourCharacterId(const char* text);

// Makes sure the library's module exists (created and initialised once); safe from any thread.
void ZpEnsurePluginModule();
// Keeps the module alive while a plug-in is being made, before its adapter counts as an instance:
// the last instance closing on another thread meanwhile does not take the module away.
class ZpPluginModuleHold
{
public:
    // Makes sure the module exists, as ZpEnsurePluginModule.
    ZpPluginModuleHold();
    ZpPluginModuleHold(const ZpPluginModuleHold&) = delete;
    ZpPluginModuleHold& operator=(const ZpPluginModuleHold&) = delete;
    // When no instance came of it and none lives, the module goes as with the last instance.
    ~ZpPluginModuleHold();
};
// Raised by every adapter constructor and lowered by every destructor; when the count falls to 0
// the module instance goes. A file used through both interfaces keeps its module while any
// instance lives.
void ZpPluginInstanceCreated();
void ZpPluginInstanceDestroyed();
int32_t ZpGetPluginInstanceCount();
// Times the module was released (for tests).
int32_t ZpGetPluginModuleReleases();
