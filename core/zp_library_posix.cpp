/*
 * Implements the library's platform calls with dladdr and the dlopen family.
 */
#include "core/zp_library.h"

#include "core/zp_library_internal.h"

#include <dlfcn.h>

ZpString ZpSystemModulePath(void* instanceHandle)
{
    // The file that holds this code: the shared object of a plug-in, or the program.
    Dl_info info{};
    // dladdr accepts an address inside a loaded file, so without a handle this function's own
    // address stands in.
    const void* address = instanceHandle != nullptr ? instanceHandle : reinterpret_cast<const void*>(&ZpSystemModulePath);
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr)
        return ZpString();
    return ZpString::FromUTF8(info.dli_fname);
}

void* ZpSystemProcessModuleHandle()
{
    return nullptr;
}

void* ZpSystemLoadLibrary(const ZpString& path)
{
    // RTLD_NOW resolves every symbol here, so a missing one gives null now instead of failing at a
    // later call.
    return dlopen(path.ToUTF8String().c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* ZpSystemFindFunction(void* handle, const char* name)
{
    return dlsym(handle, name);
}

void ZpSystemFreeLibrary(void* handle)
{
    dlclose(handle);
}
