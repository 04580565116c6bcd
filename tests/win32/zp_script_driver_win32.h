#pragma once
// The main of a scripted window's real X input driver: loads the default style pack it is given
// (argv[2]), builds the script's window, waits until it is shown and painted, writes the screen
// points the X script uses into <argv[1]>/ready, runs the message loop until the script's Q (or a
// 30-second watchdog), then writes <argv[1]>/trace.txt.

#include "core/zp_string.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"
#include "io/zp_stream.h"

#include "core/zp_platform_win32.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

inline bool ZpWriteDriverText(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// One line of the ready file: the point's name and its screen coordinates.
inline std::string ZpDriverPoint(const char* name, ZpPoint p)
{
    return std::string(name) + " " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
}

// Script: constructed from the style, with GetWindow() and GetTrace(); ready gives the points.
template <class Script, class Ready>
int ZpRunScriptDriver(int argc, char** argv, Ready ready)
{
    if (argc < 3)
        return 2;
    const std::string folder = argv[1];
    std::ifstream in(argv[2], std::ios::binary);
    const std::vector<uint8_t> pack((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (pack.size() < 12)
        return 3;
    auto* style = new ZpTexturedStyle;
    ZpMemoryStream stream;
    stream.AttachBuffer(pack.data(), int32_t(pack.size()));
    style->LoadResources(stream);
    auto* windows = new ZpWindows(style, nullptr);
    ZpSetWindows(windows);
    ZpWindowSystem* ws = windows->GetWindowSystem();
    int32_t code = 1;
    {
        Script script(style);
        HWND hwnd = reinterpret_cast<HWND>(ws->GetSystemHandle(script.GetWindow()));
        DWORD start = GetTickCount();
        while ((!IsWindowVisible(hwnd) || GetUpdateRect(hwnd, nullptr, FALSE)) && GetTickCount() - start < 5000)
        {
            ws->PumpMessages();
            Sleep(10);
        }
        Sleep(200);
        DWORD gui = GetCurrentThreadId();
        std::thread([gui] {
            Sleep(30000);
            PostThreadMessageW(gui, WM_QUIT, 3, 0);
        }).detach();
        ZpWriteDriverText(folder + "/ready", ready(script));
        code = ws->RunMessageLoop();
        ZpWriteDriverText(folder + "/trace.txt", script.GetTrace());
    }
    ZpSetWindows(nullptr);
    delete windows;
    return code;
}
