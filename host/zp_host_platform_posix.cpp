/*
 * Implements the host's platform layer with dlopen and POSIX file calls. Editor windows are not
 * available here: Create fails with a message, so a caller that checks its result stops there, and
 * the remaining window calls do nothing.
 */
#include "host/zp_host_platform.h"

#include <dlfcn.h>
#include <sys/stat.h>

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
    // RTLD_NOW resolves every function reference at once, so a plug-in with a missing dependency
    // fails here and not in the middle of a later call. RTLD_LOCAL keeps its symbols from
    // satisfying those of libraries loaded afterwards.
    mHandle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (mHandle == nullptr)
    {
        // dlerror clears the message as it returns it, so it is read once and kept.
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
    // rename does not work across file systems; from and to must lie on the same one.
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool IsDirectory(const std::string& path)
{
    struct stat st
    {
    };
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

const char* Vst3BundleArchitecture()
{
#if defined(__x86_64__)
    return "x86_64-linux";
#elif defined(__aarch64__)
    return "aarch64-linux";
#elif defined(__i386__)
    return "i386-linux";
#else
#error "unknown architecture folder for VST 3 bundles"
#endif
}

const char* Vst3BinaryExtension()
{
    return "so";
}

EditorWindow::~EditorWindow() = default;

bool EditorWindow::Create(int, int, std::string& error)
{
    error = "editor windows need the Windows build of the host";
    return false;
}

void EditorWindow::Destroy() {}

void EditorWindow::SetClientSize(int, int) {}

void EditorWindow::Run(int, void (*)(void*), void*, const std::string&) {}

int EditorWindow::CountChildWindows() const
{
    return 0;
}

bool EditorWindow::GuiObjectCounts(unsigned&, unsigned&)
{
    return false;
}

} // namespace zphost
