#pragma once

#include "core/zp_object.h"
#include "core/zp_plugin_arguments.h"
#include "core/zp_string.h"
#include "core/zp_string_list.h"

#include <cstdint>

class ZpModule;

// A named service of a module: (module, arguments) -> result. A text argument is read with GetText.
using ZpServiceFunction = int32_t (*)(ZpModule* module, ZpPluginArguments& arguments);

// A shared library loaded by a module; it may offer the services of its own module.
class ZpDynamicLibrary : public ZpObject
{
public:
    ZpDynamicLibrary() = default;
    ZpDynamicLibrary(const ZpDynamicLibrary&) = delete;
    ZpDynamicLibrary& operator=(const ZpDynamicLibrary&) = delete;
    // Frees the library when loaded.
    ~ZpDynamicLibrary() override;

    // Loads the file and hands it the caller's allocator and event lock (ZpModule::DLLLoaded);
    // throws "Could not load library \"{0}\"." when the system cannot load it.
    void Load(const ZpString& path);
    // Throws "Dynamic link library has not been loaded." when not loaded.
    void CheckLoaded() const;
    // The exported function, or null.
    void* FindFunction(const ZpString& name) const;
    // The loaded library's service; throws "The library does not support Zephane service access."
    // when it has no module.
    int32_t CallService(const char* name, ZpPluginArguments& arguments);

    const ZpString& GetPath() const { return mPath; }
    void* GetHandle() const { return mHandle; }
    ZpModule* GetModule() const { return mModule; }
    void SetModule(ZpModule* module) { mModule = module; }

private:
    ZpString mPath;
    void* mHandle = nullptr;
    ZpModule* mModule = nullptr;
};

// Resources of the module (the resource library of the io layer), reached through hooks so that
// the core does not depend on the pack format. Unset hooks mean: no resources. The io layer
// registers its resource library as the default (ZpRegisterModuleResources).
struct ZpModuleResourceHooks
{
    void* (*create)() = nullptr;
    void (*destroy)(void* resources) = nullptr;
    // Replace the content; both throw ZpException on malformed packs.
    void (*loadFromMemory)(void* resources, const uint8_t* data, int32_t size) = nullptr;
    void (*loadFromFile)(void* resources, const ZpString& path) = nullptr;
    // Nothing loaded (the index has neither sub-elements nor attributes).
    bool (*isEmpty)(void* resources) = nullptr;
};
// Hooks without a create function restore the default hooks.
void ZpSetModuleResourceHooks(const ZpModuleResourceHooks& hooks);
// The hooks of every module unless ZpSetModuleResourceHooks chose others (none until set).
void ZpSetDefaultModuleResourceHooks(const ZpModuleResourceHooks& hooks);

// Work of other subsystems at module creation and destruction (the font engine, the codec indexes):
// created hooks run in registration order after construction, destroying hooks in reverse order
// before the module's members go. Register before the first module is created.
using ZpModuleHook = void (*)(ZpModule* module);
void ZpAddModuleHooks(ZpModuleHook created, ZpModuleHook destroying);

// The one module of a deliverable: its file path and title, resources, named services, data folder.
// Created on the first plug-in creation and destroyed at unload. It does not touch COM: code that
// needs COM sets it up on a thread of its own.
class ZpModule : public ZpObject
{
public:
    static constexpr int32_t kMaxServices = 64;

    ZpModule();
    ZpModule(const ZpModule&) = delete;
    ZpModule& operator=(const ZpModule&) = delete;
    ~ZpModule() override;

    // A library was just loaded: hands it this library's hooks and event lock.
    virtual void DLLLoaded(ZpDynamicLibrary& library);
    // Path from the instance handle, resources (embedded pack, else "<title>.zprf" beside the file).
    virtual void Initialize();
    // The main operation of a program built on the library.
    virtual int32_t Main();
    virtual void RegisterAllPlugins(const ZpString& path);

    // "ZpRegisterAllPlugins" (any case) calls RegisterAllPlugins; otherwise the service of that name
    // (ASCII case ignored); -1 when none.
    int32_t CallService(const char* name, ZpPluginArguments& arguments);
    // False when the table is full.
    bool AddService(const char* name, ZpServiceFunction function);
    int32_t GetServiceCount() const { return mServiceCount; }

    // The per-user data folder, (application data)/Zephane/(title), created when missing. An older
    // folder (application data)/(title) of this product is moved there, or merged without
    // overwriting newer files and removed only after a verified complete copy.
    ZpString GetDataPath();

    const ZpString& GetPath() const { return mPath; }
    void SetPath(const ZpString& path) { mPath = path; }
    const ZpString& GetTitle() const { return mTitle; }
    void SetTitle(const ZpString& title) { mTitle = title; }
    ZpStringList& GetArguments() { return mArguments; }
    void* GetInstanceHandle() const { return mInstanceHandle; }
    void SetInstanceHandle(void* handle) { mInstanceHandle = handle; }
    // The resource object of the hooks (null without hooks).
    void* GetResources() const { return mResources; }

    // Plug-in instances using the module. When the last one closes, the library's instance
    // threads are stopped and joined (ZpStopInstanceThreads).
    void AddInstance();
    void ReleaseInstance();
    int32_t GetInstanceCount() const;

private:
    struct Service
    {
        const char* name;
        ZpServiceFunction function;
    };

    ZpString mPath;
    ZpString mTitle;
    void* mResources = nullptr; // owns (through the hooks)
    Service mServices[kMaxServices] = {};
    int32_t mServiceCount = 0;
    ZpStringList mArguments;
    void* mInstanceHandle = nullptr;
    int32_t mInstances = 0;
};

// The window-manager side of ZpWindowsModule, set by the window system.
struct ZpWindowManagerAccess
{
    void* (*get)() = nullptr;
    void (*set)(void* windowManager) = nullptr;
    void (*destroy)(void* windowManager) = nullptr;
};
void ZpSetWindowManagerAccess(const ZpWindowManagerAccess& access);

// The module of deliverables with windows: adds the window services.
class ZpWindowsModule : public ZpModule
{
public:
    ZpWindowsModule() = default;
    // Deletes the window manager when this module created it.
    ~ZpWindowsModule() override;

    void Initialize() override;
    void DLLLoaded(ZpDynamicLibrary& library) override;
    virtual int32_t CreateStyle(const ZpString& name);
    virtual void RegisterStyle(bool enable);

    void SetOwnsWindowManager(bool owns) { mOwnsWindowManager = owns; }
    bool OwnsWindowManager() const { return mOwnsWindowManager; }

private:
    bool mOwnsWindowManager = false;
};
