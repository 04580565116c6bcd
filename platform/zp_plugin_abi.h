// Calling conventions, export attributes and platform switches of the two plug-in binary
// interfaces. This is the only place that looks at the target: every declaration in
// platform/vst2 and platform/vst3 uses these macros.
#pragma once

#include <cstdlib>

#if defined(_WIN32) && !defined(_WIN64)
#define ZP_PLUGIN_ABI_WIN32_X86 1
// 32-bit Windows: VST 2 function pointers and entry points are cdecl; VST 3 interface methods
// and GetPluginFactory use the COM convention (stdcall, `this` as the first stack argument).
#define VSTCALLBACK __cdecl
#define PLUGIN_API __stdcall
#else
#define ZP_PLUGIN_ABI_WIN32_X86 0
// x86_64 (and 64-bit Windows): the platform has a single C convention.
#define VSTCALLBACK
#define PLUGIN_API
#endif

// Whether the plug-in interfaces offer a host the plug-in's own editor. The Windows build draws
// into the host's window; the native build has no window system a host's window could hold (the
// products need none), so a host shows its generic controls. The tests of the editor through the
// interfaces turn it on; so does ZP_OFFER_EDITORS=1 in the environment of a native process, for
// the programs that host the built libraries in tests (the busy-session program).
inline bool& ZpPluginEditorsOffered()
{
#if defined(_WIN32)
    static bool offered = true;
#else
    static bool offered = [] {
        const char* value = std::getenv("ZP_OFFER_EDITORS");
        return value != nullptr && value[0] == '1' && value[1] == 0;
    }();
#endif
    return offered;
}

#if defined(_WIN32)
// VST 3 ids use the COM/GUID byte layout and tresult values are HRESULT codes.
#define ZP_VST3_COM_COMPATIBLE 1
#define ZP_PLUGIN_EXPORT __declspec(dllexport)
#else
#define ZP_VST3_COM_COMPATIBLE 0
#define ZP_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif
