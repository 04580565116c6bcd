/*
 * Keeps a table of class descriptions with their creation functions and serves it to the host by
 * index or by class id. Registration fills the table, the getClassInfo calls copy entries out in
 * three formats, and createInstance searches it, builds the object and hands over the requested
 * interface. The atomic reference count decides the factory's lifetime, and the destructor
 * withdraws the factory from gPluginFactory. The table itself has no lock.
 */
#include "platform/vst3/zp_plugin_factory.h"

#include <cstring>

namespace Vst3 {

std::atomic<CPluginFactory*> gPluginFactory{nullptr};

CPluginFactory::CPluginFactory(const PFactoryInfo& info)
    : mFactoryInfo(info)
    , mHostContext(nullptr)
    , mRefCount(1)
{
}

CPluginFactory::~CPluginFactory()
{
    // The exchange needs a variable for the expected value and overwrites it on a mismatch. If
    // gPluginFactory already points to another factory, that pointer stays.
    CPluginFactory* self = this;
    gPluginFactory.compare_exchange_strong(self, nullptr);
    if (mHostContext != nullptr)
        mHostContext->release();
}

bool CPluginFactory::registerClass(const PClassInfo* info, CreateFunc createFunc, void* context)
{
    if (info == nullptr)
        return false;
    PClassInfo2 info2;
    std::memcpy(info2.cid, info->cid, sizeof(TUID));
    info2.cardinality = info->cardinality;
    std::memcpy(info2.category, info->category, sizeof(info2.category));
    std::memcpy(info2.name, info->name, sizeof(info2.name));
    return registerClass(&info2, createFunc, context);
}

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunc createFunc, void* context)
{
    // Ids must be unique because createInstance stops at the first match; a second entry with the
    // same id could never be created.
    if (info == nullptr || createFunc == nullptr || isClassRegistered(FUID::fromTUID(info->cid)))
        return false;
    // The description is copied, but context is kept as a bare pointer and passed to createFunc on
    // each creation, so it must stay valid as long as the entry can be used.
    ClassEntry entry{*info, createFunc, context};
    // Registered texts are always terminated, whatever the caller filled in.
    entry.info.category[PClassInfo2::kCategorySize - 1] = 0;
    entry.info.name[PClassInfo2::kNameSize - 1] = 0;
    entry.info.subCategories[PClassInfo2::kSubCategoriesSize - 1] = 0;
    entry.info.vendor[PClassInfo2::kVendorSize - 1] = 0;
    entry.info.version[PClassInfo2::kVersionSize - 1] = 0;
    entry.info.sdkVersion[PClassInfo2::kVersionSize - 1] = 0;
    mClasses.push_back(entry);
    return true;
}

bool CPluginFactory::isClassRegistered(const FUID& cid) const
{
    for (const ClassEntry& entry : mClasses)
    {
        if (cid.equals(entry.info.cid))
            return true;
    }
    return false;
}

const CPluginFactory::ClassEntry* CPluginFactory::entryAt(int32 index) const
{
    if (index < 0 || index >= static_cast<int32>(mClasses.size()))
        return nullptr;
    // Points into the vector: valid only until a class is registered or the table is cleared.
    return &mClasses[static_cast<std::size_t>(index)];
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID queryIid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (iidEqual(queryIid, FUnknown::iid.data()) || iidEqual(queryIid, IPluginFactory::iid.data()) ||
        iidEqual(queryIid, IPluginFactory2::iid.data()) || iidEqual(queryIid, IPluginFactory3::iid.data()))
    {
        addRef();
        *obj = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef()
{
    return ++mRefCount;
}

bool CPluginFactory::addRefIfLive()
{
    uint32 count = mRefCount.load();
    // A failed exchange reloads count. If it was 1 and another thread releases the last reference
    // meanwhile, count becomes 0 and the loop ends with false, where a plain addRef would revive
    // an object already being deleted.
    while (count != 0)
        if (mRefCount.compare_exchange_weak(count, count + 1))
            return true;
    return false;
}

uint32 PLUGIN_API CPluginFactory::release()
{
    // Decide on the value this decrement returned; reading mRefCount again could let two threads
    // see zero, and after the delete the member is gone.
    uint32 count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (info == nullptr)
        return kInvalidArgument;
    *info = mFactoryInfo;
    return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses()
{
    return static_cast<int32>(mClasses.size());
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    const ClassEntry* entry = entryAt(index);
    if (entry == nullptr || info == nullptr)
        return kInvalidArgument;
    std::memcpy(info->cid, entry->info.cid, sizeof(TUID));
    info->cardinality = entry->info.cardinality;
    std::memcpy(info->category, entry->info.category, sizeof(info->category));
    std::memcpy(info->name, entry->info.name, sizeof(info->name));
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    const ClassEntry* entry = entryAt(index);
    if (entry == nullptr || info == nullptr)
        return kInvalidArgument;
    *info = entry->info;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    const ClassEntry* entry = entryAt(index);
    if (entry == nullptr || info == nullptr)
        return kInvalidArgument;
    *info = PClassInfoW(entry->info);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString queryIid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    if (cid == nullptr || queryIid == nullptr)
        return kInvalidArgument;
    for (const ClassEntry& entry : mClasses)
    {
        // Despite the string type, cid is 16 raw bytes that may contain zeros, so it is compared
        // as an id and not as text.
        if (!iidEqual(cid, entry.info.cid))
            continue;
        FUnknown* instance = nullptr;
        // An exception must not cross the interface into the host; it counts as a failed creation.
        try
        {
            instance = entry.createFunc(entry.context);
        }
        catch (...)
        {
            instance = nullptr;
        }
        if (instance == nullptr)
            return kNoInterface;
        void* result = nullptr;
        // On success the count goes from 1 to 2 here and back to 1 with the release below. If the
        // interface is refused, that release drops the only reference.
        tresult answer = instance->queryInterface(queryIid, &result);
        // The answer holds its own reference; drop the one of the construction.
        instance->release();
        if (answer != kResultOk || result == nullptr)
            return kNoInterface;
        *obj = result;
        return kResultOk;
    }
    return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* context)
{
    // Add before releasing: if the same context is set again and ours is its last reference, the
    // reverse order would destroy it. Null just drops the old context.
    if (context != nullptr)
        context->addRef();
    if (mHostContext != nullptr)
        mHostContext->release();
    mHostContext = context;
    return kResultTrue;
}

} // namespace Vst3
