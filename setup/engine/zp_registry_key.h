#pragma once
// Every registry access of the setup program. The native build keeps an in-memory registry of the
// same shape, so that the engine's uninstall entry is tested without Windows.

#include "core/zp_string.h"

#include <cstdint>

class ZpRegistryKey
{
public:
    // Root key handles.
    static void* LocalMachine();
    static void* CurrentUser();

    ZpRegistryKey() = default;
    ZpRegistryKey(const ZpRegistryKey&) = delete;
    ZpRegistryKey& operator=(const ZpRegistryKey&) = delete;
    ~ZpRegistryKey();

    // Opens path below root with all access; then holds it instead of the previous key. Throws
    // "Cannot open registry key {path}.".
    void Open(void* root, const ZpString& path);
    // Creates or opens name below parent (a root or an open key's handle) and holds it instead of
    // the previous key. Throws "Cannot create registry key {name}.".
    void Create(void* parent, const ZpString& name);
    void Close();

    // Text of a string value (up to its first terminator), the decimal text of a number, empty for
    // other types. Throws "Cannot get registry value {name}." when there is no such value.
    ZpString GetValue(const ZpString& name);
    void SetDword(const ZpString& name, uint32_t value);
    void SetString(const ZpString& name, const ZpString& text);

    void* GetHandle() const { return mHandle; }

private:
    void* mHandle = nullptr;
};

// Deletes name (without subkeys) below parent. Throws "Cannot delete registry key {name}.".
void ZpDeleteRegistryKey(void* parent, const ZpString& name);
