// Helper classes of the VST 3 processor side: ComponentBase (reference count, host context, peer
// connection), the buses, Component (IComponent) and AudioEffect (IComponent and IAudioProcessor).
//
// Reference counting: one count per object, whatever interface it is reached through; a new
// object starts with one reference and deletes itself when the last one is released. A class that
// combines several helpers (for instance AudioEffect and EditControllerEx1) overrides
// queryInterface, addRef and release once and chooses one base's count.
#pragma once

#include "platform/vst3/zp_vst3_interfaces.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Vst3::Vst {

class ComponentBase : public IConnectionPoint
{
public:
    ComponentBase();

    ComponentBase(const ComponentBase&) = delete;
    ComponentBase& operator=(const ComponentBase&) = delete;

    // FUnknown and IConnectionPoint.
    tresult PLUGIN_API queryInterface(const TUID queryIid, void** obj) override;
    uint32 PLUGIN_API addRef() override;
    uint32 PLUGIN_API release() override;

    // The plug-in base part: keeps the context with one reference. kResultFalse when a context is
    // already held. terminate releases the context and disconnects a still-connected peer.
    virtual tresult PLUGIN_API initialize(FUnknown* context);
    virtual tresult PLUGIN_API terminate();

    // Keeps the peer (usually a host proxy) with one reference. kResultFalse when connected
    // already, kInvalidArgument for null.
    tresult PLUGIN_API connect(IConnectionPoint* other) override;
    // kResultFalse unless other is the connected peer.
    tresult PLUGIN_API disconnect(IConnectionPoint* other) override;
    // kInvalidArgument for null; text messages go to receiveText; kResultFalse for the rest.
    tresult PLUGIN_API notify(IMessage* message) override;

    FUnknown* getHostContext() const { return hostContext; }
    IConnectionPoint* getPeer() const { return peerConnection; }

    // A new message from the host (one reference for the caller), or null.
    IMessage* allocateMessage();
    // Sends to the peer; kResultFalse without one.
    tresult sendMessage(IMessage* message);
    // Sends the "TextMessage" message with its "Text" attribute.
    tresult sendTextMessage(const char8* text);
    virtual tresult receiveText(const char8* text);

protected:
    virtual ~ComponentBase();

    FUnknown* hostContext;            // one reference
    IConnectionPoint* peerConnection; // one reference

private:
    std::atomic<uint32> mRefCount;
};

// One bus of a component.
class Bus
{
public:
    Bus(const TChar* name, BusType busType, int32 flags);
    virtual ~Bus();

    bool isActive() const { return mActive; }
    void setActive(bool state) { mActive = state; }
    const TChar* getName() const { return mName; }
    void setName(const TChar* name);
    BusType getBusType() const { return mBusType; }
    int32 getFlags() const { return mFlags; }

    // Fills name, bus type and flags; the derived buses add the channel count.
    virtual bool getInfo(BusInfo& info) const;

protected:
    String128 mName;
    BusType mBusType;
    int32 mFlags;
    bool mActive;
};

class EventBus : public Bus
{
public:
    EventBus(const TChar* name, BusType busType, int32 flags, int32 channelCount);
    bool getInfo(BusInfo& info) const override;

protected:
    int32 mChannelCount;
};

class AudioBus : public Bus
{
public:
    AudioBus(const TChar* name, BusType busType, int32 flags, SpeakerArrangement arr);

    SpeakerArrangement getArrangement() const { return mSpeakerArr; }
    void setArrangement(SpeakerArrangement arr) { mSpeakerArr = arr; }
    // The channel count is the number of speakers of the arrangement.
    bool getInfo(BusInfo& info) const override;

protected:
    SpeakerArrangement mSpeakerArr;
};

// The buses of one media type and direction, in index order.
class BusList
{
public:
    BusList(MediaType type, BusDirection dir);

    MediaType getType() const { return mType; }
    BusDirection getDirection() const { return mDirection; }
    int32 size() const { return static_cast<int32>(mBusses.size()); }
    bool empty() const { return mBusses.empty(); }
    // Null for an index outside 0 .. size - 1.
    Bus* at(int32 index) const;
    Bus* add(std::unique_ptr<Bus> bus);
    void clear() { mBusses.clear(); }

private:
    MediaType mType;
    BusDirection mDirection;
    std::vector<std::unique_ptr<Bus>> mBusses;
};

class Component : public ComponentBase, public IComponent
{
public:
    Component();

    tresult PLUGIN_API queryInterface(const TUID queryIid, void** obj) override;
    uint32 PLUGIN_API addRef() override { return ComponentBase::addRef(); }
    uint32 PLUGIN_API release() override { return ComponentBase::release(); }

    tresult PLUGIN_API initialize(FUnknown* context) override;
    // Also removes every bus (initialize builds them again).
    tresult PLUGIN_API terminate() override;

    // kResultTrue with the class set by setControllerClass, else kResultFalse.
    tresult PLUGIN_API getControllerClassId(TUID classId) override;
    tresult PLUGIN_API setIoMode(IoMode mode) override;
    int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) override;
    // kInvalidArgument (struct untouched) for a bad type, direction or index.
    tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override;
    tresult PLUGIN_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
    tresult PLUGIN_API setActive(TBool state) override;
    tresult PLUGIN_API setState(IBStream* state) override;
    tresult PLUGIN_API getState(IBStream* state) override;

    void setControllerClass(const FUID& cid) { controllerClass = cid; }

    AudioBus* addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
                            int32 flags = BusInfo::kDefaultActive);
    AudioBus* addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
                             int32 flags = BusInfo::kDefaultActive);
    EventBus* addEventInput(const TChar* name, int32 channels = 16, BusType busType = kMain,
                            int32 flags = BusInfo::kDefaultActive);
    EventBus* addEventOutput(const TChar* name, int32 channels = 16, BusType busType = kMain,
                             int32 flags = BusInfo::kDefaultActive);
    void removeAudioBusses();
    void removeEventBusses();
    void removeAllBusses();
    // Null for a bad type or direction.
    BusList* getBusList(MediaType type, BusDirection dir);

protected:
    ~Component() override;

    FUID controllerClass;
    BusList audioInputs;
    BusList audioOutputs;
    BusList eventInputs;
    BusList eventOutputs;
};

class AudioEffect : public Component, public IAudioProcessor, public IProcessContextRequirements
{
public:
    AudioEffect();

    // Answers IAudioProcessor, and IProcessContextRequirements once requirements were set.
    tresult PLUGIN_API queryInterface(const TUID queryIid, void** obj) override;
    uint32 PLUGIN_API addRef() override { return ComponentBase::addRef(); }
    uint32 PLUGIN_API release() override { return ComponentBase::release(); }

    // kInvalidArgument for negative counts (or null arrays), kResultFalse for more arrangements
    // than buses; otherwise sets them and answers kResultTrue.
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                          int32 numOuts) override;
    tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
    // 32-bit samples only.
    tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 PLUGIN_API getLatencySamples() override;
    // Keeps the setup; kResultFalse for an unsupported sample size.
    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override;
    tresult PLUGIN_API setProcessing(TBool state) override;
    tresult PLUGIN_API process(ProcessData& data) override;
    uint32 PLUGIN_API getTailSamples() override;

    uint32 PLUGIN_API getProcessContextRequirements() override { return processContextRequirements; }
    // ProcessContextRequirementFlags; the interface is answered only when they are not 0.
    void setProcessContextRequirements(uint32 flags) { processContextRequirements = flags; }

    AudioBus* getAudioInput(int32 index);
    AudioBus* getAudioOutput(int32 index);

protected:
    ~AudioEffect() override;

    ProcessSetup processSetup;
    uint32 processContextRequirements;
};

} // namespace Vst3::Vst
