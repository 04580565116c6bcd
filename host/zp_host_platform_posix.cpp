#include "host/zp_host_platform.h"

#include <dlfcn.h>

#include <cstdio>

namespace zphost {

DynamicLibrary::~DynamicLibrary()
{
    Close();
}

bool DynamicLibrary::Open(const std::string& path)
{
    Close();
    // A path without a slash would be searched for on the library path.
    const std::string name = path.find('/') == std::string::npos ? "./" + path : path;
    mHandle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (mHandle == nullptr)
    {
        const char* e = dlerror();
        mError = e != nullptr ? e : "dlopen failed";
        return false;
    }
    return true;
}

void DynamicLibrary::Close()
{
    if (mHandle != nullptr)
        dlclose(mHandle);
    mHandle = nullptr;
}

void* DynamicLibrary::Symbol(const char* name) const
{
    return mHandle != nullptr ? dlsym(mHandle, name) : nullptr;
}

bool ReplaceFileWith(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace zphost
