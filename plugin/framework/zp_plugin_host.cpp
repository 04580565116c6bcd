/*
 * Carries calls both ways between the framework and one product effect. Creation makes the host,
 * has the product's interface function create the effect, fetches its description and only then
 * sets the owner, which the destructor takes as proof of a completed creation. Calls to the
 * product pass through its interface function with the stored effect pointer, while the product's
 * own calls return through a static forwarder to Dispatch, which runs the registered callbacks.
 */
#include "plugin/framework/zp_plugin_host.h"

ZpPluginHost::ZpPluginHost() = default;

ZpPluginHost::~ZpPluginHost()
{
    if (mOwner != nullptr)
        DestroyPlugin();
    mEffect = nullptr;
}

intptr_t ZpPluginHost::CallPlugin(int32_t code, ZpPluginArguments* arguments)
{
    if (mInterface == nullptr)
        return -1;
    return mInterface(mEffect, code, arguments);
}

void* ZpPluginHost::GetPluginObject()
{
    ZpPluginArguments empty;
    return reinterpret_cast<void*>(CallPlugin(7, &empty));
}

void ZpPluginHost::DestroyPlugin()
{
    // An interface function built on ZpProductInterface makes a new product when the effect is
    // null, so code 1 must not go out without one. Clearing mEffect afterwards makes a second call
    // do nothing.
    if (mInterface == nullptr || mEffect == nullptr)
        return;
    ZpPluginArguments empty;
    CallPlugin(1, &empty);
    mEffect = nullptr;
}

void ZpPluginHost::SetCallback(int32_t code, Callback callback)
{
    // Codes 1 to 7 map to slots 0 to 6, so code 7 lands in mCallbacks[6]. Dispatch answers code 3
    // through mValueCallback instead.
    if (code >= 1 && code <= 7)
        mCallbacks[code - 1] = callback;
}

void ZpPluginHost::Register(int32_t key, void* object, intptr_t word)
{
    // Slots fill from the front, so a key already present is met before a free slot and its entry
    // is replaced. With eight other keys held, nothing is stored.
    for (Registration& entry : mRegistrations)
        if (entry.mKey == key || entry.mKey == -1)
        {
            entry = Registration{key, word, object};
            return;
        }
}

void* ZpPluginHost::FindRegistered(int32_t key) const
{
    for (const Registration& entry : mRegistrations)
        if (entry.mKey == key)
            return entry.mObject;
    return nullptr;
}

intptr_t ZpPluginHost::Dispatch(int32_t code, ZpPluginArguments* arguments)
{
    switch (code)
    {
    case 0:
        return QueryCode0(arguments != nullptr ? arguments->GetValue(1) : 0);
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
        if (mCallbacks[code - 1] != nullptr)
            mCallbacks[code - 1](this);
        return 0;
    case 3:
        if (mValueCallback != nullptr)
            mValueCallback(this, arguments != nullptr ? arguments->GetValue(1) : 0);
        return 0;
    default:
        return -1;
    }
}

intptr_t ZpPlugin::CallHostDispatch(void* host, int32_t code, ZpPluginArguments* arguments)
{
    if (host == nullptr)
        return -1;
    return static_cast<ZpPluginHost*>(host)->Dispatch(code, arguments);
}

bool ZpAudioEffectPluginHost::Create()
{
    // The cast to ZpPluginHost comes before the pointer becomes an integer, because
    // CallHostDispatch turns the same value back into that type.
    ZpPluginArguments block(kZpArgumentValue, reinterpret_cast<intptr_t>(static_cast<ZpPluginHost*>(this)),
                            kZpArgumentValue, reinterpret_cast<intptr_t>(&ZpPlugin::CallHostDispatch), kZpArgumentValue,
                            0, kZpArgumentValue, 0);
    const intptr_t result = mInterface(mEffect, 0, &block);
    mEffect = reinterpret_cast<void*>(result);
    return result == 0;
}

int32_t ZpAudioEffectPluginHost::GetTailSize()
{
    ZpPluginArguments empty;
    return static_cast<int32_t>(CallPlugin(105, &empty));
}

void ZpAudioEffectPluginHost::ProcessUpdate()
{
    ZpPluginArguments empty;
    CallPlugin(106, &empty);
}

int32_t CreateAudioEffectPluginHost(void* owner, ZpPluginInterfaceFunction interfaceFunction, const ZpString& name,
                                    ZpAudioEffectPluginHost** result)
{
    if (result != nullptr)
        *result = nullptr;
    if (interfaceFunction == nullptr)
        return kZpCreateHostNoInterface;
    ZpAudioEffectPluginHost* host = new ZpAudioEffectPluginHost();
    host->mInterface = interfaceFunction;
    if (host->Create())
    {
        // The owner is still null here, so the destructor sends no code 1.
        delete host;
        return kZpCreateHostCreationFailed;
    }
    {
        ZpPluginArguments empty;
        host->mDescription = reinterpret_cast<ZpEffectDescription*>(host->CallPlugin(2, &empty));
    }
    if (host->mDescription == nullptr)
    {
        // The effect exists: end it rather than leak it.
        host->DestroyPlugin();
        delete host;
        return kZpCreateHostNoDescription;
    }
    host->AfterCreate();
    {
        ZpPluginArguments empty;
        host->CallPlugin(3, &empty);
    }
    // Falling back to the host itself keeps the owner non-null, so deleting the host also ends the
    // effect.
    host->mOwner = owner != nullptr ? owner : host;
    host->mName = name;
    if (result != nullptr)
        *result = host;
    else
        delete host;
    return kZpCreateHostOk;
}
