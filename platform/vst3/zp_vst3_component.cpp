/*
 * Supplies the base classes of a plug-in's component: ComponentBase handles reference counting,
 * the host context and messages to one connected peer, Component adds the bus lists, and
 * AudioEffect adds the audio processing defaults. An interface query starts at the most derived
 * class and passes down until one answers; ComponentBase stores null if none does. The host
 * context taken in initialize is also the source of new messages, so sending text needs both a
 * context and a peer. Calling terminate removes the buses, then lets go of the peer and the
 * context.
 */
#include "platform/vst3/zp_vst3_component.h"

#include "platform/vst3/zp_vst3_string.h"

#include <cstring>

namespace Vst3::Vst {

// ---------------------------------------------------------------- ComponentBase

ComponentBase::ComponentBase()
    : hostContext(nullptr)
    , peerConnection(nullptr)
    , mRefCount(1)
{
}

// Releases whatever terminate has not already let go. Unlike terminate, it does not call
// disconnect on the peer.
ComponentBase::~ComponentBase()
{
    if (peerConnection != nullptr)
        peerConnection->release();
    if (hostContext != nullptr)
        hostContext->release();
}

tresult PLUGIN_API ComponentBase::queryInterface(const TUID queryIid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (queryInterfaceAs<IConnectionPoint>(this, queryIid, obj))
        return kResultOk;
    // FUnknown is answered here alone, through the IConnectionPoint base. Component and
    // AudioEffect forward this id, so an object gives the same FUnknown address whichever of its
    // interfaces is asked, which COM-style identity comparison relies on.
    if (iidEqual(queryIid, FUnknown::iid.data()))
    {
        addRef();
        *obj = static_cast<FUnknown*>(static_cast<IConnectionPoint*>(this));
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API ComponentBase::addRef()
{
    return ++mRefCount;
}

uint32 PLUGIN_API ComponentBase::release()
{
    // Kept in a local because the object may be gone by the time the count is returned.
    uint32 count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

tresult PLUGIN_API ComponentBase::initialize(FUnknown* context)
{
    // The stored context is the only mark of an earlier call: after initialize with null, another
    // initialize is still accepted.
    if (hostContext != nullptr)
        return kResultFalse;
    hostContext = context;
    if (hostContext != nullptr)
        hostContext->addRef();
    return kResultOk;
}

tresult PLUGIN_API ComponentBase::terminate()
{
    if (peerConnection != nullptr)
    {
        IConnectionPoint* peer = peerConnection;
        // Cleared before the peer is called: if the peer answers by calling disconnect on this
        // object, that call finds no match and returns kResultFalse, so the reference is released
        // only once.
        peerConnection = nullptr;
        peer->disconnect(this);
        peer->release();
    }
    if (hostContext != nullptr)
    {
        FUnknown* context = hostContext;
        // Same order as for the peer: the member is already null if the release leads back into
        // this object.
        hostContext = nullptr;
        context->release();
    }
    return kResultOk;
}

tresult PLUGIN_API ComponentBase::connect(IConnectionPoint* other)
{
    if (other == nullptr)
        return kInvalidArgument;
    if (peerConnection != nullptr)
        return kResultFalse;
    // Records this side only; the other object needs its own connect call to send anything back. A
    // second peer is refused until the first is disconnected.
    peerConnection = other;
    peerConnection->addRef();
    return kResultOk;
}

tresult PLUGIN_API ComponentBase::disconnect(IConnectionPoint* other)
{
    // Only the peer that was connected can be disconnected, so the release below always matches
    // the addRef in connect.
    if (other == nullptr || other != peerConnection)
        return kResultFalse;
    peerConnection = nullptr;
    other->release();
    return kResultOk;
}

tresult PLUGIN_API ComponentBase::notify(IMessage* message)
{
    if (message == nullptr)
        return kInvalidArgument;
    FIDString id = message->getMessageID();
    if (id == nullptr || std::strcmp(id, "TextMessage") != 0)
        return kResultFalse;
    IAttributeList* attributes = message->getAttributes();
    if (attributes == nullptr)
        return kResultFalse;
    TChar text16[256] = {};
    // The size is given in bytes, not characters: 256 two-byte units make 512.
    if (attributes->getString("Text", text16, sizeof(text16)) != kResultOk)
        return kResultFalse;
    // The host does not terminate a truncated copy.
    text16[255] = 0;
    char8 text[512];
    string16ToUtf8(text, sizeof(text), text16);
    // What receiveText answers becomes the result the sender sees.
    return receiveText(text);
}

IMessage* ComponentBase::allocateMessage()
{
    // Also covers a null context: the wrapper then stays empty. Otherwise it holds the host
    // interface just until this function returns.
    FUnknownPtr<IHostApplication> host(hostContext);
    if (!host)
        return nullptr;
    // A message is asked for with its interface id as the class id too.
    TUID cid;
    IMessage::iid.toTUID(cid);
    TUID messageIid;
    IMessage::iid.toTUID(messageIid);
    void* obj = nullptr;
    if (host->createInstance(cid, messageIid, &obj) != kResultOk)
        return nullptr;
    // The reference that comes with the new message passes to the caller, who has to release it.
    return static_cast<IMessage*>(obj);
}

tresult ComponentBase::sendMessage(IMessage* message)
{
    // Without a peer nothing is sent. The message stays the caller's in either case; its reference
    // is not taken over.
    if (message == nullptr || peerConnection == nullptr)
        return kResultFalse;
    return peerConnection->notify(message);
}

tresult ComponentBase::sendTextMessage(const char8* text)
{
    // Adopted because allocateMessage already hands over one reference; the ordinary IPtr
    // constructor would add a second and the message would never be freed.
    IPtr<IMessage> message = IPtr<IMessage>::adopt(allocateMessage());
    if (!message)
        return kResultFalse;
    // This id and the "Text" key below must match what notify looks for.
    message->setMessageID("TextMessage");
    IAttributeList* attributes = message->getAttributes();
    if (attributes == nullptr)
        return kResultFalse;
    TChar text16[256];
    // Here the capacity counts characters, unlike the byte size in notify. Both buffers hold 256,
    // terminator included.
    utf8ToString16(text16, 256, text);
    attributes->setString("Text", text16);
    return sendMessage(message.get());
}

// Default for classes that don't expect text: it is dropped but still reported as handled.
tresult ComponentBase::receiveText(const char8*)
{
    return kResultOk;
}

// ---------------------------------------------------------------- buses

Bus::Bus(const TChar* name, BusType busType, int32 flags)
    : mName{}
    , mBusType(busType)
    , mFlags(flags)
    , mActive(false)
{
    copyToString128(mName, name);
}

Bus::~Bus() = default;

void Bus::setName(const TChar* name)
{
    copyToString128(mName, name);
}

// Fills only what each kind of bus shares. The derived classes set channelCount first, and
// Component::getBusInfo supplies the media type and direction, which a bus does not know.
bool Bus::getInfo(BusInfo& info) const
{
    copyToString128(info.name, mName);
    info.busType = mBusType;
    info.flags = static_cast<uint32>(mFlags);
    return true;
}

EventBus::EventBus(const TChar* name, BusType busType, int32 flags, int32 channelCount)
    : Bus(name, busType, flags)
    , mChannelCount(channelCount)
{
}

bool EventBus::getInfo(BusInfo& info) const
{
    info.channelCount = mChannelCount;
    return Bus::getInfo(info);
}

AudioBus::AudioBus(const TChar* name, BusType busType, int32 flags, SpeakerArrangement arr)
    : Bus(name, busType, flags)
    , mSpeakerArr(arr)
{
}

bool AudioBus::getInfo(BusInfo& info) const
{
    // Worked out from the current arrangement at each query, so a change made by
    // setBusArrangements shows up with no stored count to update.
    info.channelCount = SpeakerArr::getChannelCount(mSpeakerArr);
    return Bus::getInfo(info);
}

BusList::BusList(MediaType type, BusDirection dir)
    : mType(type)
    , mDirection(dir)
{
}

Bus* BusList::at(int32 index) const
{
    if (index < 0 || index >= size())
        return nullptr;
    return mBusses[static_cast<std::size_t>(index)].get();
}

Bus* BusList::add(std::unique_ptr<Bus> bus)
{
    // Taken before the move, which leaves bus empty. The list owns the bus; the returned pointer
    // is valid until the list is cleared.
    Bus* result = bus.get();
    if (result != nullptr)
        mBusses.push_back(std::move(bus));
    return result;
}

// ---------------------------------------------------------------- Component

Component::Component()
    : audioInputs(kAudio, kInput)
    , audioOutputs(kAudio, kOutput)
    , eventInputs(kEvent, kInput)
    , eventOutputs(kEvent, kOutput)
{
}

Component::~Component() = default;

tresult PLUGIN_API Component::queryInterface(const TUID queryIid, void** obj)
{
    // Must come first: queryInterfaceAs writes through obj without checking it.
    if (obj == nullptr)
        return kInvalidArgument;
    if (queryInterfaceAs<IComponent>(this, queryIid, obj))
        return kResultOk;
    if (iidEqual(queryIid, IPluginBase::iid.data()))
    {
        addRef();
        *obj = static_cast<IPluginBase*>(static_cast<IComponent*>(this));
        return kResultOk;
    }
    return ComponentBase::queryInterface(queryIid, obj);
}

tresult PLUGIN_API Component::initialize(FUnknown* context)
{
    return ComponentBase::initialize(context);
}

tresult PLUGIN_API Component::terminate()
{
    // Bus pointers returned by the add functions dangle from here on; a component that is
    // initialized again has to add its buses again.
    removeAllBusses();
    return ComponentBase::terminate();
}

tresult PLUGIN_API Component::getControllerClassId(TUID classId)
{
    // While no controller class is set, isValid is false and classId is left untouched.
    if (classId == nullptr || !controllerClass.isValid())
        return kResultFalse;
    controllerClass.toTUID(classId);
    return kResultTrue;
}

tresult PLUGIN_API Component::setIoMode(IoMode)
{
    return kNotImplemented;
}

// Null for any other media type or direction; getBusCount turns that into 0, and the calls that
// take an index into kInvalidArgument.
BusList* Component::getBusList(MediaType type, BusDirection dir)
{
    if (type == kAudio)
        return dir == kInput ? &audioInputs : dir == kOutput ? &audioOutputs : nullptr;
    if (type == kEvent)
        return dir == kInput ? &eventInputs : dir == kOutput ? &eventOutputs : nullptr;
    return nullptr;
}

int32 PLUGIN_API Component::getBusCount(MediaType type, BusDirection dir)
{
    BusList* list = getBusList(type, dir);
    return list != nullptr ? list->size() : 0;
}

tresult PLUGIN_API Component::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus)
{
    BusList* list = getBusList(type, dir);
    Bus* found = list != nullptr ? list->at(index) : nullptr;
    if (found == nullptr)
        return kInvalidArgument;
    // Built in a local and copied at the end, so the host's structure is unchanged when the bus
    // does not exist.
    BusInfo info{};
    info.mediaType = type;
    info.direction = dir;
    found->getInfo(info);
    bus = info;
    return kResultTrue;
}

tresult PLUGIN_API Component::getRoutingInfo(RoutingInfo&, RoutingInfo&)
{
    return kNotImplemented;
}

tresult PLUGIN_API Component::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
    BusList* list = getBusList(type, dir);
    Bus* found = list != nullptr ? list->at(index) : nullptr;
    if (found == nullptr)
        return kInvalidArgument;
    // Any nonzero state counts as active. Only the flag on the bus changes here.
    found->setActive(state != 0);
    return kResultTrue;
}

tresult PLUGIN_API Component::setActive(TBool)
{
    return kResultOk;
}

tresult PLUGIN_API Component::setState(IBStream*)
{
    return kNotImplemented;
}

tresult PLUGIN_API Component::getState(IBStream*)
{
    return kNotImplemented;
}

AudioBus* Component::addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType, int32 flags)
{
    // The cast is sound because the object was just made as an AudioBus. getAudioInput,
    // getAudioOutput and getBusArrangement cast in the same way, so nothing but an AudioBus may go
    // into the audio lists.
    return static_cast<AudioBus*>(audioInputs.add(std::make_unique<AudioBus>(name, busType, flags, arr)));
}

AudioBus* Component::addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType, int32 flags)
{
    return static_cast<AudioBus*>(audioOutputs.add(std::make_unique<AudioBus>(name, busType, flags, arr)));
}

EventBus* Component::addEventInput(const TChar* name, int32 channels, BusType busType, int32 flags)
{
    return static_cast<EventBus*>(eventInputs.add(std::make_unique<EventBus>(name, busType, flags, channels)));
}

EventBus* Component::addEventOutput(const TChar* name, int32 channels, BusType busType, int32 flags)
{
    return static_cast<EventBus*>(eventOutputs.add(std::make_unique<EventBus>(name, busType, flags, channels)));
}

void Component::removeAudioBusses()
{
    audioInputs.clear();
    audioOutputs.clear();
}

void Component::removeEventBusses()
{
    eventInputs.clear();
    eventOutputs.clear();
}

void Component::removeAllBusses()
{
    removeAudioBusses();
    removeEventBusses();
}

// ---------------------------------------------------------------- AudioEffect

AudioEffect::AudioEffect()
    : processSetup{kRealtime, kSample32, 1024, 44100.0}
    , processContextRequirements(0)
{
}

AudioEffect::~AudioEffect() = default;

tresult PLUGIN_API AudioEffect::queryInterface(const TUID queryIid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (queryInterfaceAs<IAudioProcessor>(this, queryIid, obj))
        return kResultOk;
    // Offered only when some requirement is set; with 0 the query falls through and ends in
    // kNoInterface. Set the value before the host asks.
    if (processContextRequirements != 0 && queryInterfaceAs<IProcessContextRequirements>(this, queryIid, obj))
        return kResultOk;
    return Component::queryInterface(queryIid, obj);
}

AudioBus* AudioEffect::getAudioInput(int32 index)
{
    return static_cast<AudioBus*>(audioInputs.at(index));
}

AudioBus* AudioEffect::getAudioOutput(int32 index)
{
    return static_cast<AudioBus*>(audioOutputs.at(index));
}

tresult PLUGIN_API AudioEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                   SpeakerArrangement* outputs, int32 numOuts)
{
    // A null array is accepted when its count is 0.
    if (numIns < 0 || numOuts < 0 || (numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr))
        return kInvalidArgument;
    // Fewer arrangements than buses are allowed: with two inputs and numIns 1, only bus 0 changes.
    // Both counts are checked before the first write, so a refusal leaves every bus as it was.
    if (numIns > audioInputs.size() || numOuts > audioOutputs.size())
        return kResultFalse;
    for (int32 i = 0; i < numIns; ++i)
        getAudioInput(i)->setArrangement(inputs[i]);
    for (int32 i = 0; i < numOuts; ++i)
        getAudioOutput(i)->setArrangement(outputs[i]);
    return kResultTrue;
}

tresult PLUGIN_API AudioEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
    BusList* list = getBusList(kAudio, dir);
    // A bad index gives null, which the cast keeps, so one check covers both a wrong direction and
    // a wrong index.
    AudioBus* bus = list != nullptr ? static_cast<AudioBus*>(list->at(index)) : nullptr;
    if (bus == nullptr)
        return kInvalidArgument;
    arr = bus->getArrangement();
    return kResultTrue;
}

tresult PLUGIN_API AudioEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
    // Only 32-bit samples by default. setupProcessing asks this method too, so overriding it
    // widens both answers together.
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API AudioEffect::getLatencySamples()
{
    return 0;
}

tresult PLUGIN_API AudioEffect::setupProcessing(ProcessSetup& setup)
{
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    // Reached only for an accepted sample size; after a refusal the previous setup stays in force.
    processSetup = setup;
    return kResultOk;
}

tresult PLUGIN_API AudioEffect::setProcessing(TBool)
{
    return kNotImplemented;
}

tresult PLUGIN_API AudioEffect::process(ProcessData&)
{
    // Touches no buffers: a derived effect has to override this to produce any output.
    return kNotImplemented;
}

uint32 PLUGIN_API AudioEffect::getTailSamples()
{
    return kNoTail;
}

} // namespace Vst3::Vst
