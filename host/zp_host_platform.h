#pragma once

// The little the host needs of the operating system: loading a plug-in file, replacing files and
// the layout of a VST 3 bundle.

#include <string>

namespace zphost {

class DynamicLibrary
{
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Loads the library; returns false with a message in Error() on failure.
    bool Open(const std::string& path);
    void Close();
    // Address of an exported symbol, or null.
    void* Symbol(const char* name) const;
    const std::string& Error() const { return mError; }
    // The system handle (dlopen handle, HMODULE).
    void* Handle() const { return mHandle; }

private:
    void* mHandle = nullptr;
    std::string mError;
};

// A top-level window that holds a plug-in's editor, and the message loop around it.
class EditorWindow
{
public:
    EditorWindow() = default;
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // A window whose client area is width by height, shown at the screen's top left corner;
    // false with a message where the system has no windows for the host.
    bool Create(int width, int height, std::string& error);
    void Destroy();
    // The system handle a plug-in embeds into (HWND), or null.
    void* Handle() const { return mHandle; }
    void SetClientSize(int width, int height);
    // Delivers the window messages for milliseconds, calling idle about every 20 ms; ends sooner
    // once the file untilFile (when not empty) exists.
    void Run(int milliseconds, void (*idle)(void*), void* context, const std::string& untilFile = {});
    // The windows inside this one (an embedded editor and its own), 0 where there are none.
    int CountChildWindows() const;
    // The calling process's GDI and USER object counts; false where the system does not tell.
    static bool GuiObjectCounts(unsigned& gdi, unsigned& user);

private:
    void* mHandle = nullptr;
};

// Moves `from` over `to`, replacing it in one step where the system allows.
bool ReplaceFileWith(const std::string& from, const std::string& to);

// True when the path names an existing folder.
bool IsDirectory(const std::string& path);

// Where this build's binary sits in a VST 3 bundle: the architecture folder under Contents
// ("x86-win", "x86_64-linux") and the binary's extension ("vst3", "so").
const char* Vst3BundleArchitecture();
const char* Vst3BinaryExtension();

} // namespace zphost
