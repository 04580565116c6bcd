#pragma once
// Host objects: the framework's handle on one product effect, which keeps the product's interface
// function and effect object, forwards codes to it, answers the product's calls back and destroys
// the effect with itself.

#include "io/zp_xml_item.h"
#include "plugin/framework/zp_plugin_contract.h"

#include <vector>

class ZpPluginHost : public ZpEventTarget
{
public:
    using Callback = void (*)(ZpPluginHost* host);
    using ValueCallback = void (*)(ZpPluginHost* host, intptr_t value);

    struct Registration
    {
        int32_t mKey = -1; // -1 free
        intptr_t mWord = 0;
        void* mObject = nullptr;
    };

    ZpPluginHost();
    ZpPluginHost(const ZpPluginHost&) = delete;
    ZpPluginHost& operator=(const ZpPluginHost&) = delete;
    // Sends code 1 when the creation had completed (owner set).
    ~ZpPluginHost() override;

    // Creates the effect; true when that failed.
    virtual bool Create() = 0;
    virtual void AfterCreate() {}
    // Answers of the product's calls (host codes).
    virtual intptr_t Dispatch(int32_t code, ZpPluginArguments* arguments);
    virtual intptr_t QueryCode0(intptr_t /*value*/) { return -1; }

    // The interface function with (effect, code, arguments); -1 without a function.
    intptr_t CallPlugin(int32_t code, ZpPluginArguments* arguments);
    void* GetPluginObject();
    void DestroyPlugin();

    void SetCallback(int32_t code, Callback callback);
    void SetValueCallback(ValueCallback callback) { mValueCallback = callback; }
    void Register(int32_t key, void* object, intptr_t word = 0);
    void* FindRegistered(int32_t key) const;

    ZpPluginInterfaceFunction mInterface = nullptr;
    void* mEffect = nullptr;
    ZpString mModulePath;
    void* mModuleHandle = nullptr;
    intptr_t mModuleWord = 0;
    ZpEffectDescription* mDescription = nullptr;
    ZpString mName;
    void* mOwner = nullptr;
    uint8_t mByte = 1;

protected:
    Callback mCallbacks[7] = {};
    ValueCallback mValueCallback = nullptr;
    Registration mRegistrations[8];
};

class ZpAudioEffectPluginHost : public ZpPluginHost
{
public:
    bool Create() override;
    // Code 105 with an empty block.
    virtual int32_t GetTailSize();
    // Code 106 with an empty block.
    virtual void ProcessUpdate();
};

// Owner mark of a host object while the adapter creates it; all empty, read by nothing else.
class ZpPluginSystem : public ZpObject
{
public:
    ZpString mText1;
    ZpString mText2;
    ZpXmlItem mItem;
    std::vector<void*> mList;
    ZpString mTexts[32];
    intptr_t mWords[3] = {};
};

enum ZpCreateHostResult : int32_t
{
    kZpCreateHostOk = 0,
    kZpCreateHostNoInterface = 4,
    kZpCreateHostCreationFailed = 5,
    kZpCreateHostNoDescription = 6,
};

// Creates a host and its effect: 0 success, 4 no interface function, 5 creation failed, 6 no
// description. On failure nothing is left behind.
int32_t CreateAudioEffectPluginHost(void* owner, ZpPluginInterfaceFunction interfaceFunction, const ZpString& name,
                                    ZpAudioEffectPluginHost** result);
