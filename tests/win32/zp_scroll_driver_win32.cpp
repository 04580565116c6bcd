// The scrolling controls' scripted window on the Win32 window system, for the real X input test:
// loads the default style pack it is given, shows the window, writes the screen points of the
// script into ready, runs the message loop until the script's Q (or a 30-second watchdog), then
// writes trace.txt.
#include "core/zp_string.h"
#include "gui/styles/zp_textured_style.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"
#include "io/zp_stream.h"
#include "support/zp_scroll_script.h"

#include "core/zp_platform_win32.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

bool WriteText(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

std::string Point(const char* name, ZpPoint p)
{
    return std::string(name) + " " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
}

} // namespace

int main(int argc, char** argv)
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
        ZpScrollScriptWindow script(style);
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
        WriteText(folder + "/ready", Point("arrow", script.GetArrowPoint()) + Point("tab", script.GetTabPoint()) +
                                         Point("bar", script.GetBarPoint()));
        code = ws->RunMessageLoop();
        WriteText(folder + "/trace.txt", script.GetTrace());
    }
    ZpSetWindows(nullptr);
    delete windows;
    return code;
}
