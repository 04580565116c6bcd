// The scripted window on the Win32 window system, for the real X input test: shows the window,
// saves its back buffer as buffer.png and writes ready into the folder it is given, runs the
// message loop until the script's Q (or a 30-second watchdog), then writes trace.txt.
#include "core/zp_string.h"
#include "graphics/zp_bitmap.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"
#include "support/zp_window_script.h"

#include "core/zp_platform_win32.h"

#include <cstdio>
#include <string>
#include <thread>

namespace {

bool WriteText(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string folder = argv[1];
    auto* windows = new ZpWindows(nullptr, nullptr);
    ZpSetWindows(windows);
    ZpWindowSystem* ws = windows->GetWindowSystem();
    int32_t code = 1;
    {
        ZpScriptWindow script;
        HWND hwnd = reinterpret_cast<HWND>(ws->GetSystemHandle(script.GetWindow()));
        DWORD start = GetTickCount();
        while ((!IsWindowVisible(hwnd) || GetUpdateRect(hwnd, nullptr, FALSE)) && GetTickCount() - start < 5000)
        {
            ws->PumpMessages();
            Sleep(10);
        }
        ZpBitmap buffer;
        ws->CopyWindowBitmap(script.GetWindow(), buffer);
        buffer.SavePNGFile(ZpString::FromUTF8(folder + "/buffer.png"));
        GdiFlush();
        Sleep(200);
        DWORD gui = GetCurrentThreadId();
        std::thread([gui] {
            Sleep(30000);
            PostThreadMessageW(gui, WM_QUIT, 3, 0);
        }).detach();
        WriteText(folder + "/ready", "200 150 240 160\n");
        code = ws->RunMessageLoop();
        WriteText(folder + "/trace.txt", script.GetTrace());
    }
    ZpSetWindows(nullptr);
    delete windows;
    return code;
}
