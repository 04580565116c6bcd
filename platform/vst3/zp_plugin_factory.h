// The factory object that GetPluginFactory hands to the host: the factory information and the
// registered classes, each with the function that creates its objects.
#pragma once

#include "platform/vst3/zp_vst3_interfaces.h"

#include <atomic>
#include <vector>

namespace Vst3 {

class CPluginFactory : public IPluginFactory3
{
public:
    // Makes a new object with one reference for the caller, or null.
    using CreateFunc = FUnknown* (*)(void* context);

    // Starts with one reference.
    explicit CPluginFactory(const PFactoryInfo& info);

    CPluginFactory(const CPluginFactory&) = delete;
    CPluginFactory& operator=(const CPluginFactory&) = delete;

    // False (nothing registered) for a null info or function, or a class id that is taken.
    bool registerClass(const PClassInfo* info, CreateFunc createFunc, void* context = nullptr);
    bool registerClass(const PClassInfo2* info, CreateFunc createFunc, void* context = nullptr);
    bool isClassRegistered(const FUID& cid) const;
    void removeAllClasses() { mClasses.clear(); }

    // FUnknown, IPluginFactory, IPluginFactory2 and IPluginFactory3, all with the same pointer.
    tresult PLUGIN_API queryInterface(const TUID queryIid, void** obj) override;
    uint32 PLUGIN_API addRef() override;
    uint32 PLUGIN_API release() override;
    // One more reference unless the last one is already gone (the factory is being destroyed);
    // false then, and nothing changes.
    bool addRefIfLive();

    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override;
    int32 PLUGIN_API countClasses() override;
    // kInvalidArgument for a bad index or a null info.
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override;
    // The new object holds exactly one reference for the caller. An unknown class, an interface
    // the object does not answer or a failed creation: null and kNoInterface.
    tresult PLUGIN_API createInstance(FIDString cid, FIDString queryIid, void** obj) override;
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override;
    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) override;
    // Keeps the context (on Linux it leads to the host's run loop).
    tresult PLUGIN_API setHostContext(FUnknown* context) override;

    FUnknown* getHostContext() const { return mHostContext; }

protected:
    // Clears gPluginFactory when it points to this factory.
    virtual ~CPluginFactory();

private:
    struct ClassEntry
    {
        PClassInfo2 info;
        CreateFunc createFunc;
        void* context;
    };

    const ClassEntry* entryAt(int32 index) const;

    PFactoryInfo mFactoryInfo;
    std::vector<ClassEntry> mClasses;
    FUnknown* mHostContext; // one reference
    std::atomic<uint32> mRefCount;
};

// The library's factory while it exists (kept by GetPluginFactory). A factory whose last reference
// went may still be found here until its destructor has run: take it only with addRefIfLive.
extern std::atomic<CPluginFactory*> gPluginFactory;

} // namespace Vst3
