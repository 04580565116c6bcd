/*
 * Implements the platform calls through the Windows loader API and holds the shared library's two
 * entry points. Process attach and detach go to ZpLibraryAttach and ZpLibraryDetach, and attach
 * creates no module. That waits for a later call of ZpLibraryDLLInitialize or ZpEnsureModule.
 */
#include "core/zp_library.h"

#include "core/zp_exception.h"
#include "core/zp_library_internal.h"
#include "core/zp_platform_win32.h"

#include <string>

ZpString ZpSystemModulePath(void* instanceHandle)
{
    wchar_t buffer[520];
    const DWORD n = GetModuleFileNameW(static_cast<HMODULE>(instanceHandle), buffer, 520);
    // A path that does not fit is cut and reported as 520, so it gives an empty string like a
    // failure; 519 characters still fit.
    if (n == 0 || n >= 520)
        return ZpString();
    return ZpString(ZpAsUtf16(buffer));
}

void* ZpSystemProcessModuleHandle()
{
    return GetModuleHandleW(nullptr);
}

void* ZpSystemLoadLibrary(const ZpString& path)
{
    std::wstring wide(static_cast<size_t>(path.GetLength()), L'\0');
    // LoadLibraryW needs backslashes in paths.
    for (int32_t i = 0; i < path.GetLength(); ++i)
        wide[static_cast<size_t>(i)] = path[i] == u'/' ? L'\\' : static_cast<wchar_t>(path[i]);
    return LoadLibraryW(wide.c_str());
}

void* ZpSystemFindFunction(void* handle, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void ZpSystemFreeLibrary(void* handle)
{
    FreeLibrary(static_cast<HMODULE>(handle));
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
extern "C" __declspec(dllexport) ZpModule* ZpLibraryDLLInitialize(ZpLibraryInitBlock* block);

// The shared library's entry routine. Nothing here waits for another thread or starts one: it runs
// under the loader lock.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    try
    {
        // On detach, reserved is non-null when the process is ending and null after FreeLibrary,
        // when the module must still be destroyed.
        if (reason == DLL_PROCESS_ATTACH)
            ZpLibraryAttach(instance);
        else if (reason == DLL_PROCESS_DETACH)
            ZpLibraryDetach(reserved != nullptr);
        return TRUE;
    }
    catch (...)
    {
        MessageBoxW(nullptr, L"Fatal exception occured. Please contact the developer.", nullptr, MB_ICONWARNING);
        return FALSE;
    }
}

extern "C" __declspec(dllexport) ZpModule* ZpLibraryDLLInitialize(ZpLibraryInitBlock* block)
{
    return ZpLibraryInitialize(block);
}
