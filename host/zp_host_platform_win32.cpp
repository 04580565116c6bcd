#include "host/zp_host_platform.h"

#include <windows.h>

#include <string>

namespace zphost {
namespace {

std::wstring widen(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

} // namespace

DynamicLibrary::~DynamicLibrary()
{
    Close();
}

bool DynamicLibrary::Open(const std::string& path)
{
    Close();
    mHandle = reinterpret_cast<void*>(LoadLibraryW(widen(path).c_str()));
    if (mHandle == nullptr)
    {
        mError = "LoadLibrary failed with code " + std::to_string(GetLastError());
        return false;
    }
    return true;
}

void DynamicLibrary::Close()
{
    if (mHandle != nullptr)
        FreeLibrary(reinterpret_cast<HMODULE>(mHandle));
    mHandle = nullptr;
}

void* DynamicLibrary::Symbol(const char* name) const
{
    if (mHandle == nullptr)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(mHandle), name));
}

bool ReplaceFileWith(const std::string& from, const std::string& to)
{
    return MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool IsDirectory(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

const char* Vst3BundleArchitecture()
{
#if defined(__x86_64__)
    return "x86_64-win";
#else
    return "x86-win";
#endif
}

const char* Vst3BinaryExtension()
{
    return "vst3";
}

} // namespace zphost
