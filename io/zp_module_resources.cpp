/*
 * Connects modules to the io layer through callbacks that create, fill, test and destroy a
 * ZpResourceLibrary behind a void pointer. The hooks belong together as a set, since every cast
 * back assumes a pointer made by createLibrary.
 */
#include "io/zp_module_resources.h"

#include "core/zp_module.h"
#include "io/zp_resource_library.h"
#include "io/zp_stream.h"

// The module's resources are a ZpResourceLibrary of the io layer.
namespace {

void* createLibrary()
{
    return new ZpResourceLibrary();
}

void destroyLibrary(void* resources)
{
    delete static_cast<ZpResourceLibrary*>(resources);
}

void loadLibraryFromMemory(void* resources, const uint8_t* data, int32_t size)
{
    // The bytes are the deliverable's own and live as long as the library: no copy.
    ZpMemoryStream stream;
    stream.AttachBuffer(data, size);
    static_cast<ZpResourceLibrary*>(resources)->LoadFromMemory(stream);
}

void loadLibraryFromFile(void* resources, const ZpString& path)
{
    static_cast<ZpResourceLibrary*>(resources)->LoadFromFile(path);
}

bool libraryIsEmpty(void* resources)
{
    const auto* library = static_cast<const ZpResourceLibrary*>(resources);
    // Loading a pack adds a "resources" item if the index has none, so even a pack without entries
    // is not empty here.
    return library->GetSubItemCount() == 0 && library->GetAttributeCount() == 0;
}

} // namespace

ZpModuleResourceHooks ZpDefaultModuleResourceHooks()
{
    ZpModuleResourceHooks hooks;
    hooks.create = &createLibrary;
    hooks.destroy = &destroyLibrary;
    hooks.loadFromMemory = &loadLibraryFromMemory;
    hooks.loadFromFile = &loadLibraryFromFile;
    hooks.isEmpty = &libraryIsEmpty;
    return hooks;
}

ZpResourceLibrary* ZpGetModuleResourceLibrary(const ZpModule* module)
{
    // The cast is valid only for a module whose resources were created by these hooks.
    return module != nullptr ? static_cast<ZpResourceLibrary*>(module->GetResources()) : nullptr;
}

void ZpRegisterModuleResources()
{
    ZpSetDefaultModuleResourceHooks(ZpDefaultModuleResourceHooks());
}
