#include "setup/engine/zp_registry_key.h"

#include "core/zp_exception.h"
#include "core/zp_platform_win32.h"

#include <vector>

namespace
{

[[noreturn]] void Fail(const char* what, const ZpString& name)
{
    throw ZpException(ZpString(what) + name + ZpString("."), kZpErrorGeneral);
}

const wchar_t* Wide(ZpString& text)
{
    return ZpAsWide(text.GetWideText());
}

} // namespace

void* ZpRegistryKey::LocalMachine()
{
    return reinterpret_cast<void*>(HKEY_LOCAL_MACHINE);
}

void* ZpRegistryKey::CurrentUser()
{
    return reinterpret_cast<void*>(HKEY_CURRENT_USER);
}

void ZpRegistryKey::Open(void* root, const ZpString& path)
{
    ZpString p = path;
    HKEY key = nullptr;
    if (RegOpenKeyExW(static_cast<HKEY>(root), Wide(p), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        Fail("Cannot open registry key ", path);
    Close();
    mHandle = key;
}

void ZpRegistryKey::Create(void* parent, const ZpString& name)
{
    ZpString n = name;
    HKEY key = nullptr;
    if (RegCreateKeyExW(static_cast<HKEY>(parent), Wide(n), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        Fail("Cannot create registry key ", name);
    Close();
    mHandle = key;
}

void ZpRegistryKey::Close()
{
    if (mHandle != nullptr)
        RegCloseKey(static_cast<HKEY>(mHandle));
    mHandle = nullptr;
}

ZpString ZpRegistryKey::GetValue(const ZpString& name)
{
    ZpString n = name;
    DWORD type = 0, size = 0;
    if (mHandle == nullptr ||
        RegQueryValueExW(static_cast<HKEY>(mHandle), Wide(n), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        Fail("Cannot get registry value ", name);
    std::vector<BYTE> data(size + 2, 0);
    if (RegQueryValueExW(static_cast<HKEY>(mHandle), Wide(n), nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        Fail("Cannot get registry value ", name);
    data.resize(size + 2);
    data[size] = data[size + 1] = 0;
    switch (type)
    {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ:
    {
        const char16_t* text = reinterpret_cast<const char16_t*>(data.data());
        int32_t length = 0;
        while (length < int32_t(size / 2) && text[length] != 0)
            ++length;
        return ZpString(text, length);
    }
    case REG_DWORD:
        if (size >= 4)
            return ZpString::FromUTF8(std::to_string(*reinterpret_cast<const uint32_t*>(data.data())));
        return ZpString();
    case REG_QWORD:
        if (size >= 8)
            return ZpString::FromUTF8(std::to_string(*reinterpret_cast<const uint64_t*>(data.data())));
        return ZpString();
    default:
        return ZpString();
    }
}

void ZpRegistryKey::SetDword(const ZpString& name, uint32_t value)
{
    ZpString n = name;
    if (mHandle == nullptr || RegSetValueExW(static_cast<HKEY>(mHandle), Wide(n), 0, REG_DWORD,
                                             reinterpret_cast<const BYTE*>(&value), 4) != ERROR_SUCCESS)
        Fail("Cannot set registry value ", name);
}

void ZpRegistryKey::SetString(const ZpString& name, const ZpString& text)
{
    ZpString n = name, t = text;
    const DWORD bytes = DWORD(t.GetLength() + 1) * 2;
    if (mHandle == nullptr || RegSetValueExW(static_cast<HKEY>(mHandle), Wide(n), 0, REG_SZ,
                                             reinterpret_cast<const BYTE*>(Wide(t)), bytes) != ERROR_SUCCESS)
        Fail("Cannot set registry value ", name);
}

void ZpDeleteRegistryKey(void* parent, const ZpString& name)
{
    ZpString n = name;
    if (RegDeleteKeyW(static_cast<HKEY>(parent), Wide(n)) != ERROR_SUCCESS)
        Fail("Cannot delete registry key ", name);
}
