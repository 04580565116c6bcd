#pragma once

// The little the host needs of the operating system: loading a plug-in file and replacing files.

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

// Moves `from` over `to`, replacing it in one step where the system allows.
bool ReplaceFileWith(const std::string& from, const std::string& to);

} // namespace zphost
