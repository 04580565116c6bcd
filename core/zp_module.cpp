/*
 * Implements the module object that a program or plugin library is built around, the loading of
 * such libraries, and the named services through which modules call one another. Loading a library
 * runs its initialiser through the current module's DLLLoaded, which passes on the allocator hooks
 * and event lock and stores the module it gets back; CallService then reaches that module.
 * Resources and the window manager are used only through function records installed at run time,
 * so each entry is checked for null before its call. The file also moves older user data to its
 * present folder and counts instances to know when to stop their threads.
 */
#include "core/zp_module.h"

#include "core/zp_exception.h"
#include "core/zp_file_system.h"
#include "core/zp_library.h"
#include "core/zp_library_internal.h"
#include "core/zp_translation.h"

#include <cstring>
#include <vector>

namespace {

// Constant-initialised: start-up code may register the default before this file's initialisers run.
constinit ZpModuleResourceHooks sDefaultResourceHooks;
constinit ZpModuleResourceHooks sResourceHooks;
// True while a record with a create function has been set explicitly; a default registered later
// then leaves sResourceHooks alone.
constinit bool sOwnResourceHooks = false;
ZpWindowManagerAccess sWindowManager;

struct ModuleHooks
{
    ZpModuleHook created;
    ZpModuleHook destroying;
};

// The list lives inside the function so that it is built on first use, which lets initialisers of
// other source files register hooks whatever order they run in.
std::vector<ModuleHooks>& getModuleHooks()
{
    static std::vector<ModuleHooks> hooks;
    return hooks;
}

// Folds only A to Z and compares all other bytes exactly. Both texts must end together: "ab"
// against "abc" compares 0 with 'c' and gives false. Neither pointer may be null.
bool equalsIgnoringAsciiCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        char x = *a;
        char y = *b;
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
}

// Files by which an older data folder is recognised as this product's own.
bool isProductDataFolder(const ZpString& folder)
{
    if (ZpIsLink(folder) || !ZpDirectoryExists(folder))
        return false;
    if (ZpPathExists(ZpJoinPath(folder, "GlobalConfiguration.xml")) || ZpPathExists(ZpJoinPath(folder, "Style.cfg")))
        return true;
    // With neither marker file there, a single entry with the extension "winstate", in any case,
    // is enough.
    ZpFileEnumerator enumerator(folder, false, true);
    ZpFileEntry entry;
    while (enumerator.Next(entry))
    {
        if (ZpGetFileExtension(entry.name).CompareNoCase("winstate") == 0)
            return true;
    }
    return false;
}

// path lies inside folder (or is it), comparing as the system would, ignoring case.
bool isInside(const ZpString& path, const ZpString& folder)
{
    const int32_t n = folder.GetLength();
    if (path.GetLength() < n || path.CompareNoCase(0, folder, 0, n) != 0)
        return false;
    // A common prefix is not enough: for folder "/a/b", the path "/a/bc" has 'c' at index 4 and is
    // outside, while "/a/b/c" has '/' there and is inside. The folder must therefore come without
    // a trailing slash, and both paths must use '/'.
    return path.GetLength() == n || path[n] == u'/';
}

// Copies the tree from into to without replacing newer files; true when every file of from is
// now in to (copied and compared, or kept because the one in to is newer). Links are not copied
// and make the copy incomplete.
bool mergeTree(const ZpString& from, const ZpString& to)
{
    ZpCreatePath(to);
    bool complete = true;
    // The entries are collected first and the enumerator is gone before any copying or recursion,
    // so a deep tree does not keep one open per level.
    std::vector<ZpFileEntry> entries;
    {
        ZpFileEnumerator enumerator(from, true, true);
        ZpFileEntry entry;
        while (enumerator.Next(entry))
            entries.push_back(entry);
    }
    for (const ZpFileEntry& entry : entries)
    {
        const ZpString source = ZpJoinPath(from, entry.name);
        const ZpString target = ZpJoinPath(to, entry.name);
        if (entry.isLink)
        {
            complete = false;
            continue;
        }
        const ZpFileInfo existing = ZpGetFileInfo(target);
        if (entry.isDirectory)
        {
            // A file or link standing where a folder is needed is left untouched. The merge goes
            // on with the other entries but reports itself incomplete, as it does after every such
            // obstacle.
            if (existing.exists && (!existing.isDirectory || existing.isLink))
                complete = false;
            else if (!mergeTree(source, target))
                complete = false;
            continue;
        }
        if (existing.exists)
        {
            if (existing.isDirectory || existing.isLink)
            {
                complete = false;
                continue;
            }
            // Equal times also keep the target, and a kept file is not compared, so differing
            // contents here do not make the merge incomplete.
            if (existing.modified >= ZpGetFileInfo(source).modified)
                continue; // the newer file stays
        }
        ZpCopyFile(source, target);
        // The caller deletes the source tree when the result is true, so a copy counts only once
        // its content has been compared.
        if (!ZpSameFileContent(source, target))
            complete = false;
    }
    return complete;
}

} // namespace

// ---------------------------------------------------------------- small types

void ZpSetModuleResourceHooks(const ZpModuleResourceHooks& hooks)
{
    // A record without a create function withdraws the explicit choice and brings the default
    // back.
    sOwnResourceHooks = hooks.create != nullptr;
    sResourceHooks = sOwnResourceHooks ? hooks : sDefaultResourceHooks;
}

void ZpSetDefaultModuleResourceHooks(const ZpModuleResourceHooks& hooks)
{
    sDefaultResourceHooks = hooks;
    if (!sOwnResourceHooks)
        sResourceHooks = hooks;
}

void ZpAddModuleHooks(ZpModuleHook created, ZpModuleHook destroying)
{
    // Reaches only modules constructed from now on with created, but destroying runs for every
    // module destroyed later, including those that already exist.
    getModuleHooks().push_back(ModuleHooks{created, destroying});
}

void ZpSetWindowManagerAccess(const ZpWindowManagerAccess& access)
{
    sWindowManager = access;
}

// ---------------------------------------------------------------- ZpDynamicLibrary

ZpDynamicLibrary::~ZpDynamicLibrary()
{
    if (mHandle != nullptr)
    {
        ZpSystemFreeLibrary(mHandle);
        mHandle = nullptr;
        mModule = nullptr;
    }
}

void ZpDynamicLibrary::Load(const ZpString& path)
{
    // Loading again first gives up the earlier library. Its module pointer is cleared along with
    // the handle, since the code behind that module may be unmapped.
    if (mHandle != nullptr)
    {
        ZpSystemFreeLibrary(mHandle);
        mHandle = nullptr;
        mModule = nullptr;
    }
    // Stored before DLLLoaded runs, because that passes the library's path to the initialiser.
    mPath = path;
    mHandle = ZpSystemLoadLibrary(path);
    if (mHandle == nullptr)
        ZpThrowFormat(0, "Could not load library \"{0}\".", path);
    // Without a current module the library stays loaded but nothing here gives it a module, so
    // FindFunction works while services cannot be reached.
    if (ZpModule* module = ZpGetCurrentModule())
        module->DLLLoaded(*this);
}

void ZpDynamicLibrary::CheckLoaded() const
{
    if (mHandle == nullptr)
        ZpThrow("Dynamic link library has not been loaded.");
}

void* ZpDynamicLibrary::FindFunction(const ZpString& name) const
{
    CheckLoaded();
    const std::string narrow = name.ToUTF8String();
    return ZpSystemFindFunction(mHandle, narrow.c_str());
}

int32_t ZpDynamicLibrary::CallService(const char* name, ZpPluginArguments& arguments)
{
    CheckLoaded();
    // A library that exports no initialiser, or whose initialiser returned null, ends up here.
    if (mModule == nullptr)
        ZpThrow("The library does not support Zephane service access.");
    return mModule->CallService(name, arguments);
}

// ---------------------------------------------------------------- ZpModule

ZpModule::ZpModule()
{
    if (sResourceHooks.create != nullptr)
        mResources = sResourceHooks.create();
    // The resources already exist when the callbacks run, but derived parts of the object do not,
    // so a virtual call from a callback reaches the ZpModule version. A callback must not register
    // further hooks, as growing the vector would invalidate this loop.
    for (const ModuleHooks& hooks : getModuleHooks())
    {
        if (hooks.created != nullptr)
            hooks.created(this);
    }
}

ZpModule::~ZpModule()
{
    ZpGuardEntry("ZpModule::ZpModule", [this] {
        const std::vector<ModuleHooks>& hooks = getModuleHooks();
        // Runs in reverse order of registration: hooks A, B, C are told of creation as A, B, C and
        // of destruction as C, B, A. The resources are still there for them, as they go only in
        // the next step. Testing before decrementing keeps the unsigned index from wrapping on an
        // empty list.
        for (size_t i = hooks.size(); i-- > 0;)
        {
            if (hooks[i].destroying != nullptr)
                hooks[i].destroying(this);
        }
        // The installer owns the table; the module only takes it out of use.
        ZpSetTranslationTable(nullptr);
    });
    ZpGuardEntry("ZpModule::ZpModule", [this] {
        // Uses the record in force now, not the one that created the resources, so a record
        // swapped in meanwhile must be able to destroy them.
        if (mResources != nullptr && sResourceHooks.destroy != nullptr)
            sResourceHooks.destroy(mResources);
        mResources = nullptr;
    });
}

void ZpModule::DLLLoaded(ZpDynamicLibrary& library)
{
    ZpGuardEntry("ZpModule::DLLLoaded", [&library] {
        using Initializer = ZpModule* (*)(ZpLibraryInitBlock*);
        // The block lives on this stack frame, so the initialiser must take what it needs from it
        // before returning. It carries the address of this module's hook record, which lets both
        // sides allocate and free alike.
        ZpLibraryInitBlock block{&ZpHooks, ZpGetEventLock(), library.GetPath()};
        auto initialize = reinterpret_cast<Initializer>(library.FindFunction("ZpLibraryDLLInitialize"));
        // A library without this export is still valid; it merely gets no module.
        if (initialize != nullptr)
            library.SetModule(initialize(&block));
    });
}

void ZpModule::Initialize()
{
    ZpGuardEntry("ZpModule::Initialize", [this] {
        // The path comes first because the title and the name of the resource pack are derived
        // from it.
        mPath = ZpNormalizePath(ZpSystemModulePath(mInstanceHandle));
        ZpLoadGlobalResources(this);
        mTitle = ZpGetFileTitle(mPath);
        // The embedded pack, loaded just above, takes precedence: the .zprf file beside the module
        // is read only if the resources are still empty.
        if (mResources != nullptr && sResourceHooks.isEmpty != nullptr && sResourceHooks.isEmpty(mResources) &&
            sResourceHooks.loadFromFile != nullptr)
        {
            const ZpString pack = ZpChangeExtension(mPath, "zprf");
            if (ZpPathExists(pack))
                sResourceHooks.loadFromFile(mResources, pack);
        }
    });
}

int32_t ZpModule::Main()
{
    return 0;
}

// The base has no plugins to register; the service that calls this still returns 0, so callers see
// it as handled.
void ZpModule::RegisterAllPlugins(const ZpString&)
{
}

int32_t ZpModule::CallService(const char* name, ZpPluginArguments& arguments)
{
    // Checked ahead of the table, so a service added under this name would not be reached.
    if (equalsIgnoringAsciiCase(name, "ZpRegisterAllPlugins"))
    {
        RegisterAllPlugins(arguments.GetText(1));
        return 0;
    }
    // The first match wins, so a duplicate name added later stays hidden. A result of -1 means no
    // such service, and a service should not use it for anything else.
    for (int32_t i = 0; i < mServiceCount; ++i)
    {
        if (equalsIgnoringAsciiCase(mServices[i].name, name))
            return mServices[i].function(this, arguments);
    }
    return -1;
}

bool ZpModule::AddService(const char* name, ZpServiceFunction function)
{
    if (mServiceCount >= kMaxServices)
        return false;
    mServices[mServiceCount++] = Service{name, function};
    return true;
}

ZpString ZpModule::GetDataPath()
{
    const ZpString appData = ZpGetSystemPath(kZpUserAppData);
    const ZpString makerDir = ZpJoinPath(appData, "Zephane");
    // With the title "Editor", the older folder is Editor directly under the application data and
    // the new one is Editor inside the maker's folder.
    const ZpString previous = ZpNormalizePath(ZpJoinPath(appData, mTitle));
    const ZpString result = ZpNormalizePath(ZpJoinPath(makerDir, mTitle));
    // Only an older folder of this product moves: never the application-data folder itself, never
    // a folder that holds the new one (a product titled like the maker), never through a link.
    bool migrate = false;
    ZpGuardEntry("ZpModule::GetDataPath", [&] {
        // The flag is assigned only after the whole condition has been evaluated, so an exception
        // from one of the file checks leaves it false and nothing is moved.
        migrate = !mTitle.IsEmpty() && ZpPathExists(previous) && !isInside(result, previous) &&
                  !isInside(previous, result) && isProductDataFolder(previous);
    });
    if (migrate)
    {
        ZpGuardEntry("ZpModule::GetDataPath create nextdir", [&] { ZpCreatePath(makerDir); });
        bool moved = false;
        // A rename moves everything in one step but is tried only while the new folder does not
        // exist. If it throws, moved stays false and the merge below takes over.
        if (!ZpPathExists(result))
        {
            try
            {
                ZpRenameFile(previous, result);
                moved = true;
            }
            catch (const ZpException&)
            {
            }
        }
        if (!moved)
        {
            ZpGuardEntry("ZpModule::GetDataPath copy previous data", [&] {
                // The older folder is deleted only after a complete merge. Otherwise it stays, and
                // the next call finds it and tries again.
                if (mergeTree(previous, result))
                    ZpDeletePath(previous, false);
            });
        }
    }
    ZpGuardEntry("ZpModule::GetDataPath", [&] { ZpCreatePath(result); });
    return result;
}

void ZpModule::AddInstance()
{
    ZpEventLockGuard guard;
    ++mInstances;
}

void ZpModule::ReleaseInstance()
{
    bool last;
    {
        ZpEventLockGuard guard;
        // Surplus releases do nothing: from 2 the count goes to 1 and last is false, from 1 to 0
        // and last is true, and from 0 it stays 0 with last false.
        last = mInstances > 0 && --mInstances == 0;
    }
    // Runs after the guard's scope has closed, so the lock taken above is not held while the
    // threads stop; one that needs it to finish would otherwise block.
    if (last)
        ZpStopInstanceThreads();
}

int32_t ZpModule::GetInstanceCount() const
{
    ZpEventLockGuard guard;
    return mInstances;
}

// ---------------------------------------------------------------- global resources

void ZpLoadGlobalResources(ZpModule* module)
{
    ZpGuardEntry("ZpLoadGlobalResources", [module] {
        // Quietly does nothing without a module, without resources or without a loader, so callers
        // need not check for them.
        if (module == nullptr || module->GetResources() == nullptr || sResourceHooks.loadFromMemory == nullptr)
            return;
        if (ZpEmbeddedResourcePack.data != nullptr && ZpEmbeddedResourcePack.size > 0)
            sResourceHooks.loadFromMemory(module->GetResources(), ZpEmbeddedResourcePack.data,
                                          ZpEmbeddedResourcePack.size);
    });
}

// ---------------------------------------------------------------- ZpWindowsModule

namespace {

// Receives the window manager pointer that another module's DLLLoaded sends, so that both use the
// same one.
int32_t windowsConfiguration(ZpModule*, ZpPluginArguments& arguments)
{
    if (sWindowManager.set != nullptr)
        sWindowManager.set(arguments.GetPointer<void>(1));
    return 0;
}

int32_t windowsCreateStyle(ZpModule* module, ZpPluginArguments& arguments)
{
    // The cast holds because these functions are visible only in this file and are registered only
    // by ZpWindowsModule::Initialize, while CallService passes the module they were registered on.
    return static_cast<ZpWindowsModule*>(module)->CreateStyle(arguments.GetText(1));
}

int32_t windowsRegisterStyle(ZpModule* module, ZpPluginArguments& arguments)
{
    static_cast<ZpWindowsModule*>(module)->RegisterStyle(arguments.GetValue(1) != 0);
    return 0;
}

} // namespace

ZpWindowsModule::~ZpWindowsModule()
{
    ZpGuardEntry("ZpModule::ZpModule", [this] {
        // Runs before the base destructor, so the window manager goes while the module's resources
        // and hooks are still in place. A module that does not own the manager leaves it alone.
        if (mOwnsWindowManager && sWindowManager.get != nullptr && sWindowManager.destroy != nullptr)
        {
            if (void* windows = sWindowManager.get())
            {
                sWindowManager.destroy(windows);
                // Clears the stored pointer so that a later get does not hand out the destroyed
                // manager.
                if (sWindowManager.set != nullptr)
                    sWindowManager.set(nullptr);
            }
        }
    });
}

void ZpWindowsModule::Initialize()
{
    ZpModule::Initialize();
    AddService("ZpWindowsConfiguration", &windowsConfiguration);
    AddService("ZpWindowsCreateStyle", &windowsCreateStyle);
    AddService("ZpWindowsRegisterStyle", &windowsRegisterStyle);
}

void ZpWindowsModule::DLLLoaded(ZpDynamicLibrary& library)
{
    // Must come first: it runs the library's initialiser and sets the module that is tested below.
    ZpModule::DLLLoaded(library);
    ZpGuardEntry("ZpWindowsModule::DLLLoaded", [&library] {
        void* windows = sWindowManager.get != nullptr ? sWindowManager.get() : nullptr;
        // CallService throws for a library without a module, so such libraries are passed over
        // here.
        if (windows != nullptr && library.GetModule() != nullptr)
        {
            ZpPluginArguments arguments(kZpArgumentValue, reinterpret_cast<intptr_t>(windows));
            library.CallService("ZpWindowsConfiguration", arguments);
        }
    });
}

// The base creates no style; its 0 becomes the service's result, which callers can tell from the
// -1 of an unknown service.
int32_t ZpWindowsModule::CreateStyle(const ZpString&)
{
    return 0;
}

void ZpWindowsModule::RegisterStyle(bool)
{
}
