// The scripted windows on the Win32 window system, for the real X input tests: shows the window
// (the boxes, or with "edit" and a style pack the edits drawn by that pack), saves its back buffer
// as buffer.png and writes ready into the folder it is given, runs the message loop until the
// script's end key (or a 30-second watchdog), then writes trace.txt.
#include "core/zp_string.h"
#include "graphics/zp_bitmap.h"
#include "gui/window/zp_window_system.h"
#include "gui/window/zp_windows.h"
#include "gui/styles/zp_textured_style.h"
#include "io/zp_stream.h"
#include "support/zp_edit_script.h"
#include "support/zp_window_script.h"

#include "core/zp_platform_win32.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>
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

template <class Script>
int32_t RunScript(ZpWindowSystem* ws, const std::string& folder)
{
    Script script;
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
    WriteText(folder + "/ready", std::to_string(Script::kLeft) + " " + std::to_string(Script::kTop) + " " +
                                     std::to_string(Script::kWidth) + " " + std::to_string(Script::kHeight) + "\n");
    const int32_t code = ws->RunMessageLoop();
    WriteText(folder + "/trace.txt", script.GetTrace());
    return code;
}

// The textured style of the pack file, or null (the fallback style) when it cannot be read.
ZpStyle* LoadStyle(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return nullptr;
    auto* style = new ZpTexturedStyle;
    ZpMemoryStream stream;
    stream.AttachBuffer(bytes.data(), int32_t(bytes.size()));
    style->LoadResources(stream);
    return style;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string folder = argv[1];
    const bool edits = argc >= 4 && std::string(argv[2]) == "edit";
    auto* windows = new ZpWindows(edits ? LoadStyle(argv[3]) : nullptr, nullptr);
    ZpSetWindows(windows);
    ZpWindowSystem* ws = windows->GetWindowSystem();
    const int32_t code = edits ? RunScript<ZpEditScriptWindow>(ws, folder) : RunScript<ZpScriptWindow>(ws, folder);
    ZpSetWindows(nullptr);
    delete windows;
    return code;
}
