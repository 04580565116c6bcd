// An in-memory registry of the same shape as the Windows one: keys named without regard to case,
// string and number values; enough for the engine's tests.
#include "setup/engine/zp_registry_key.h"

#include "core/zp_exception.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace
{

struct Node
{
    std::map<std::string, std::unique_ptr<Node>> keys;
    std::map<std::string, std::pair<bool, std::string>> values; // number?, text
};

std::mutex sMutex;
Node sLocalMachine, sCurrentUser;

std::string Lower(const ZpString& text)
{
    std::string s = text.ToUTF8String();
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return s;
}

[[noreturn]] void Fail(const char* what, const ZpString& name)
{
    throw ZpException(ZpString(what) + name + ZpString("."), kZpErrorGeneral);
}

// The node at path ("\" separated) below root; created when create is set, else null if missing.
Node* Walk(Node* root, const ZpString& path, bool create)
{
    std::string rest = Lower(path);
    Node* node = root;
    size_t start = 0;
    while (node != nullptr && start <= rest.size())
    {
        size_t end = rest.find('\\', start);
        if (end == std::string::npos)
            end = rest.size();
        const std::string part = rest.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        auto it = node->keys.find(part);
        if (it == node->keys.end())
        {
            if (!create)
                return nullptr;
            it = node->keys.emplace(part, std::make_unique<Node>()).first;
        }
        node = it->second.get();
    }
    return node;
}

} // namespace

void* ZpRegistryKey::LocalMachine()
{
    return &sLocalMachine;
}

void* ZpRegistryKey::CurrentUser()
{
    return &sCurrentUser;
}

void ZpRegistryKey::Open(void* root, const ZpString& path)
{
    std::lock_guard<std::mutex> lock(sMutex);
    // Every system has the list of installed programs.
    static Node* const sUninstallList =
        Walk(&sLocalMachine, ZpString("software\\microsoft\\windows\\currentversion\\uninstall"), true);
    (void)sUninstallList;
    Node* node = Walk(static_cast<Node*>(root), path, false);
    if (node == nullptr)
        Fail("Cannot open registry key ", path);
    mHandle = node;
}

void ZpRegistryKey::Create(void* parent, const ZpString& name)
{
    std::lock_guard<std::mutex> lock(sMutex);
    if (parent == nullptr)
        Fail("Cannot create registry key ", name);
    mHandle = Walk(static_cast<Node*>(parent), name, true);
}

void ZpRegistryKey::Close()
{
    mHandle = nullptr;
}

ZpString ZpRegistryKey::GetValue(const ZpString& name)
{
    std::lock_guard<std::mutex> lock(sMutex);
    Node* node = static_cast<Node*>(mHandle);
    if (node == nullptr)
        Fail("Cannot get registry value ", name);
    auto it = node->values.find(Lower(name));
    if (it == node->values.end())
        Fail("Cannot get registry value ", name);
    return ZpString::FromUTF8(it->second.second);
}

void ZpRegistryKey::SetDword(const ZpString& name, uint32_t value)
{
    std::lock_guard<std::mutex> lock(sMutex);
    Node* node = static_cast<Node*>(mHandle);
    if (node == nullptr)
        Fail("Cannot set registry value ", name);
    node->values[Lower(name)] = {true, std::to_string(value)};
}

void ZpRegistryKey::SetString(const ZpString& name, const ZpString& text)
{
    std::lock_guard<std::mutex> lock(sMutex);
    Node* node = static_cast<Node*>(mHandle);
    if (node == nullptr)
        Fail("Cannot set registry value ", name);
    node->values[Lower(name)] = {false, text.ToUTF8String()};
}

void ZpDeleteRegistryKey(void* parent, const ZpString& name)
{
    std::lock_guard<std::mutex> lock(sMutex);
    Node* node = static_cast<Node*>(parent);
    if (node == nullptr)
        Fail("Cannot delete registry key ", name);
    auto it = node->keys.find(Lower(name));
    if (it == node->keys.end() || !it->second->keys.empty())
        Fail("Cannot delete registry key ", name);
    node->keys.erase(it);
}
