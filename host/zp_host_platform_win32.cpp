/*
 * Implements the platform layer on the Win32 API, converting UTF-8 paths to UTF-16 for the wide
 * calls. An EditorWindow owns one top-level window: Create makes and shows it, Run delivers
 * messages and calls idle in between, and Destroy ends it. Windows ties a window to the thread
 * that created it, so these calls belong on one thread.
 */
#include "host/zp_host_platform.h"

#include <windows.h>

#include <string>

namespace zphost {
namespace {

std::wstring widen(const std::string& utf8)
{
    // MultiByteToWideChar treats a length of 0 as an error, so the empty string is answered here.
    if (utf8.empty())
        return {};
    // The first call only measures. With an explicit length no terminator is counted, and the
    // wstring adds its own.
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
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy.
    // The write-through flag holds the return back until the move is on disk.
    return MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool IsDirectory(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so the directory bit alone would also match a path
    // that does not exist.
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

namespace {

const wchar_t kEditorClass[] = L"ZpHostEditorWindow";

LRESULT CALLBACK editorWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

EditorWindow::~EditorWindow()
{
    Destroy();
}

bool EditorWindow::Create(int width, int height, std::string& error)
{
    Destroy();
    // A class name can be registered only once per module, so the static runs this for the first
    // window and later ones reuse the result.
    static const ATOM registered = [] {
        WNDCLASSW c{};
        c.lpfnWndProc = editorWindowProc;
        c.hInstance = GetModuleHandleW(nullptr);
        c.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        c.lpszClassName = kEditorClass;
        return RegisterClassW(&c);
    }();
    if (registered == 0)
    {
        error = "the editor window class cannot be registered";
        return false;
    }
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    RECT r{0, 0, width, height};
    // Grows the wanted client area by caption and borders; left and top become negative, hence the
    // differences used as width and height below.
    AdjustWindowRect(&r, style, FALSE);
    HWND hwnd = CreateWindowExW(0, kEditorClass, L"Editor", style, 0, 0, r.right - r.left, r.bottom - r.top, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    if (hwnd == nullptr)
    {
        error = "the editor window cannot be created";
        return false;
    }
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    mHandle = hwnd;
    return true;
}

void EditorWindow::Destroy()
{
    if (mHandle != nullptr)
        DestroyWindow(static_cast<HWND>(mHandle));
    mHandle = nullptr;
}

void EditorWindow::SetClientSize(int width, int height)
{
    HWND hwnd = static_cast<HWND>(mHandle);
    if (hwnd == nullptr)
        return;
    RECT r{0, 0, width, height};
    AdjustWindowRect(&r, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), FALSE);
    SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
}

void EditorWindow::Run(int milliseconds, void (*idle)(void*), void* context, const std::string& untilFile)
{
    const DWORD start = GetTickCount();
    DWORD lastIdle = start;
    for (;;)
    {
        MSG msg;
        // The null window takes messages for all windows of this thread, including those a plug-in
        // creates inside this one.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        const DWORD now = GetTickCount();
        // Unsigned subtraction stays right when the tick count wraps to 0 after about 49.7 days.
        if (now - lastIdle >= 20)
        {
            lastIdle = now;
            if (idle != nullptr)
                idle(context);
            if (!untilFile.empty() && GetFileAttributesA(untilFile.c_str()) != INVALID_FILE_ATTRIBUTES)
                break;
        }
        // Tested after the messages are drained, so a time of 0 still makes one full pass over the
        // queue.
        if (static_cast<int>(now - start) >= milliseconds)
            break;
        // Sleeps at most 5 ms and wakes early for new input, which keeps the 20 ms idle interval
        // without a busy loop.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

namespace {

BOOL CALLBACK countChildWindow(HWND, LPARAM data)
{
    ++*reinterpret_cast<int*>(data);
    return TRUE;
}

} // namespace

int EditorWindow::CountChildWindows() const
{
    if (mHandle == nullptr)
        return 0;
    int count = 0;
    // EnumChildWindows also descends into the children of children, so nested windows count too.
    EnumChildWindows(static_cast<HWND>(mHandle), &countChildWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

bool EditorWindow::GuiObjectCounts(unsigned& gdi, unsigned& user)
{
    gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    return gdi != 0 || user != 0;
}

} // namespace zphost
