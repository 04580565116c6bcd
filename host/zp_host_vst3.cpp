/*
 * Hosts a VST 3 plug-in behind the HostedPlugin calls and supplies the host objects it talks to:
 * application, component handler, stream, parameter queues, event lists and view frame. Create
 * walks from the module's factory to component, processor and controller, then caches buses and
 * parameters. Start activates them, and Process turns each block's points, bypass and MIDI into
 * queues and events and splits the flat channel arrays by the cached bus layout. Edits and output
 * parameters end up in the handler's log, which TakeHostLog empties. State goes through the
 * component first, then to a separate controller.
 */
#include "host/zp_host_platform.h"
#include "host/zp_hosted_plugin.h"

#include "platform/vst3/zp_funknown.h"
#include "platform/vst3/zp_vst3_interfaces.h"
#include "platform/vst3/zp_vst3_string.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace zphost {
namespace {

using namespace Vst3;
using namespace Vst3::Vst;

// count is the most characters the source may hold, and one is added for the terminator: 128
// becomes 129, within the 130 of the copy. A UTF-16 unit needs at most 3 bytes in UTF-8, so 128 of
// them take 384 bytes and fit the 512-byte buffer.
std::string toUtf8(const char16* text, int32 count)
{
    char8 buffer[512];
    char16 copy[130] = {};
    copyString16(copy, std::min<int32>(count + 1, 130), text);
    string16ToUtf8(buffer, sizeof buffer, copy);
    return buffer;
}

// Host objects live on the stack of the plug-in record; their counts only keep plug-ins honest.
template <class I>
class HostObject : public I
{
public:
    // An unknown interface must leave a null pointer behind, as callers may test the pointer and
    // not the result.
    tresult PLUGIN_API queryInterface(const TUID queryIid, void** obj) override
    {
        if (queryInterfaceAs<I>(this, queryIid, obj) || queryInterfaceAs<FUnknown>(static_cast<I*>(this), queryIid, obj))
            return kResultOk;
        *obj = nullptr;
        return kNoInterface;
    }
    // Counting never deletes. The object starts at 1 for its owner, and its lifetime is set by the
    // member, local or unique_ptr that holds it, so a plug-in must not use it beyond that.
    uint32 PLUGIN_API addRef() override { return ++mCount; }
    uint32 PLUGIN_API release() override { return --mCount; }

protected:
    virtual ~HostObject() = default;

private:
    uint32 mCount = 1;
};

class HostApplication final : public HostObject<IHostApplication>
{
public:
    tresult PLUGIN_API getName(String128 name) override
    {
        asciiToString128(name, "zp_host");
        return kResultOk;
    }
    // Offers no host-made objects such as messages. The plug-in gets null and kResultFalse and has
    // to manage without them.
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }
};

// A growing byte buffer with one position shared by reading and writing. After a write, the
// position must be moved back before the same bytes can be read.
class MemoryStream final : public HostObject<IBStream>
{
public:
    std::vector<uint8_t> mData;
    int64 mPosition = 0;

    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        if (numBytes < 0 || buffer == nullptr)
            return kInvalidArgument;
        // The position may lie past the end after a seek, so the remainder is held at 0 or above.
        // With 10 bytes and the position at 8, a request for 4 copies 2 and moves to 10. Reading
        // at the end succeeds with 0 bytes, so callers have to check numBytesRead.
        const int64 available = std::max<int64>(0, static_cast<int64>(mData.size()) - mPosition);
        const int32 n = static_cast<int32>(std::min<int64>(numBytes, available));
        if (n > 0)
            std::memcpy(buffer, mData.data() + mPosition, static_cast<size_t>(n));
        mPosition += n;
        if (numBytesRead != nullptr)
            *numBytesRead = n;
        return kResultOk;
    }
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
            return kInvalidArgument;
        // Writing overwrites in place and grows the buffer just when needed; it never shortens it.
        // With 6 bytes stored and the position at 10, writing 4 makes 14 bytes, and the gap from 6
        // to 9 is filled with zeros.
        const size_t end = static_cast<size_t>(mPosition) + static_cast<size_t>(numBytes);
        if (mData.size() < end)
            mData.resize(end);
        if (numBytes > 0)
            std::memcpy(mData.data() + mPosition, buffer, static_cast<size_t>(numBytes));
        mPosition = static_cast<int64>(end);
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override
    {
        // An unknown mode falls into the last branch here, but the next test rejects it before the
        // position changes. Seeking from the end by -4 in 10 bytes gives 6; a target below 0 is
        // refused, one past the end is allowed.
        int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? mPosition : static_cast<int64>(mData.size());
        if (mode < kIBSeekSet || mode > kIBSeekEnd || base + pos < 0)
            return kInvalidArgument;
        mPosition = base + pos;
        if (result != nullptr)
            *result = mPosition;
        return kResultOk;
    }
    tresult PLUGIN_API tell(int64* pos) override
    {
        if (pos == nullptr)
            return kInvalidArgument;
        *pos = mPosition;
        return kResultOk;
    }
};

class ValueQueue final : public HostObject<IParamValueQueue>
{
public:
    ParamID mId = 0;
    std::vector<std::pair<int32, ParamValue>> mPoints;

    ParamID PLUGIN_API getParameterId() override { return mId; }
    int32 PLUGIN_API getPointCount() override { return static_cast<int32>(mPoints.size()); }
    // An index of -1 is refused, and Process counts on that when it asks for the last point of an
    // empty queue.
    tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) override
    {
        if (index < 0 || index >= getPointCount())
            return kResultFalse;
        sampleOffset = mPoints[static_cast<size_t>(index)].first;
        value = mPoints[static_cast<size_t>(index)].second;
        return kResultOk;
    }
    // Points are appended as they come, without sorting or merging, so the caller has to add them
    // in order of their offsets.
    tresult PLUGIN_API addPoint(int32 sampleOffset, ParamValue value, int32& index) override
    {
        mPoints.emplace_back(sampleOffset, value);
        index = getPointCount() - 1;
        return kResultOk;
    }
};

class ParameterChanges final : public HostObject<IParameterChanges>
{
public:
    // Queues are kept, not freed, between blocks, so that a plug-in holding a pointer stays safe.
    std::vector<std::unique_ptr<ValueQueue>> mQueues;
    // The first mUsed entries of mQueues belong to the current block; later ones are spares from
    // busier blocks.
    int32 mUsed = 0;

    void Clear()
    {
        for (auto& q : mQueues)
            q->mPoints.clear();
        mUsed = 0;
    }
    int32 PLUGIN_API getParameterCount() override { return mUsed; }
    IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
    {
        return index >= 0 && index < mUsed ? mQueues[static_cast<size_t>(index)].get() : nullptr;
    }
    // All points of one parameter go into one queue, so a known id returns its existing queue.
    // After a block with 3 queues, Clear sets mUsed to 0, and the next new id takes over slot 0
    // without an allocation. The unique_ptr keeps a queue's address stable when the vector grows.
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) override
    {
        for (int32 i = 0; i < mUsed; ++i)
            if (mQueues[static_cast<size_t>(i)]->mId == id)
            {
                index = i;
                return mQueues[static_cast<size_t>(i)].get();
            }
        if (mUsed == static_cast<int32>(mQueues.size()))
            mQueues.push_back(std::make_unique<ValueQueue>());
        ValueQueue* q = mQueues[static_cast<size_t>(mUsed)].get();
        // A spare queue still carries the id of its last use, so id and points are set afresh.
        q->mId = id;
        q->mPoints.clear();
        index = mUsed++;
        return q;
    }
};

class EventList final : public HostObject<IEventList>
{
public:
    std::vector<Event> mEvents;

    int32 PLUGIN_API getEventCount() override { return static_cast<int32>(mEvents.size()); }
    tresult PLUGIN_API getEvent(int32 index, Event& e) override
    {
        if (index < 0 || index >= getEventCount())
            return kResultFalse;
        e = mEvents[static_cast<size_t>(index)];
        return kResultOk;
    }
    tresult PLUGIN_API addEvent(Event& e) override
    {
        mEvents.push_back(e);
        return kResultOk;
    }
};

// Records what the plug-in reports and passes nothing on: an edit does not enter the next block's
// parameter changes, and a restart request triggers no new query.
class ComponentHandler final : public HostObject<IComponentHandler>
{
public:
    std::mutex mLock;
    std::vector<std::string> mLog;
    // One counter for all parameters. A performEdit on parameter 7 counts as inside an edit when
    // beginEdit was called for parameter 5.
    int32 mOpenEdits = 0;

    void log(std::string line)
    {
        std::lock_guard<std::mutex> lock(mLock);
        mLog.push_back(std::move(line));
    }
    tresult PLUGIN_API beginEdit(ParamID id) override
    {
        ++mOpenEdits;
        log("beginEdit " + std::to_string(id));
        return kResultOk;
    }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override
    {
        // Marks a value change that arrives while no beginEdit is open, so a broken edit sequence
        // can be seen in the log.
        log("performEdit " + std::to_string(id) + " " + std::to_string(value) + (mOpenEdits > 0 ? "" : " OUTSIDE-EDIT"));
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID id) override
    {
        --mOpenEdits;
        log("endEdit " + std::to_string(id));
        return kResultOk;
    }
    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        log("restartComponent " + std::to_string(flags));
        return kResultOk;
    }
};

using ModuleEntryProc = bool (*)(void*);
using ModuleExitProc = bool (*)();
using InitDllProc = bool(PLUGIN_API*)();

// The host side of a view's size requests: the requested size is taken as it is.
class PlugFrame final : public HostObject<IPlugFrame>
{
public:
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override
    {
        if (view == nullptr || newSize == nullptr)
            return kInvalidArgument;
        // Calls back into the view that made the request, before resizeView returns, and hands the
        // view's own answer back to it.
        return view->onSize(newSize);
    }
};

class Vst3Plugin final : public HostedPlugin
{
public:
    // The view goes first because the controller made it, and processing stops before anything is
    // terminated. If controller and component are one object, terminating the component covers
    // both, so the controller is skipped. The null checks let this run after a Create that stopped
    // early.
    ~Vst3Plugin() override
    {
        CloseEditor();
        Stop();
        if (mController && !mSingleComponent)
            mController->terminate();
        mController.reset();
        mProcessor.reset();
        if (mComponent)
            mComponent->terminate();
        mComponent.reset();
        mFactory.reset();
        if (mModuleExit != nullptr)
            mModuleExit();
    }

    bool Create(DynamicLibrary& library, std::string& error)
    {
        auto getFactory = reinterpret_cast<GetFactoryProc>(library.Symbol("GetPluginFactory"));
        if (getFactory == nullptr)
        {
            error = "no GetPluginFactory export";
            return false;
        }
        // ModuleEntry and InitDll are both optional exports. ModuleExit is looked up just after a
        // successful ModuleEntry, so the destructor does not call it for a module whose entry
        // failed.
        if (auto entry = reinterpret_cast<ModuleEntryProc>(library.Symbol("ModuleEntry")))
        {
            if (!entry(library.Handle()))
            {
                error = "ModuleEntry failed";
                return false;
            }
            mModuleExit = reinterpret_cast<ModuleExitProc>(library.Symbol("ModuleExit"));
        }
        if (auto init = reinterpret_cast<InitDllProc>(library.Symbol("InitDll")))
            init();
        // The factory comes with a reference that now belongs to the host; adopt takes it over
        // without adding another.
        mFactory = IPtr<IPluginFactory>::adopt(getFactory());
        if (!mFactory)
        {
            error = "GetPluginFactory returned null";
            return false;
        }
        PFactoryInfo factoryInfo{};
        // The vendor and name fields are fixed arrays, so their length is bounded in case a
        // terminator is absent.
        if (mFactory->getFactoryInfo(&factoryInfo) == kResultOk)
            mVendor = std::string(factoryInfo.vendor, strnlen(factoryInfo.vendor, sizeof factoryInfo.vendor));
        const int32 count = mFactory->countClasses();
        for (int32 i = 0; i < count; ++i)
        {
            PClassInfo info{};
            if (mFactory->getClassInfo(i, &info) != kResultOk)
                continue;
            // Factories also list other classes, such as controllers. The first audio effect is
            // taken and the search ends, so further effects in the same module are not reached.
            if (std::strncmp(info.category, kVstAudioEffectClass, sizeof info.category) != 0)
                continue;
            mName = std::string(info.name, strnlen(info.name, sizeof info.name));
            void* obj = nullptr;
            if (mFactory->createInstance(info.cid, IComponent::iid.data(), &obj) != kResultOk || obj == nullptr)
            {
                error = "the factory could not create the component";
                return false;
            }
            mComponent = IPtr<IComponent>::adopt(static_cast<IComponent*>(obj));
            break;
        }
        if (!mComponent)
        {
            error = "the factory has no audio module class";
            return false;
        }
        // Must precede the queries below, since a component is not ready for use before
        // initialize.
        if (mComponent->initialize(&mHostApplication) != kResultOk)
        {
            error = "the component refused to initialise";
            return false;
        }
        mProcessor = FUnknownPtr<IAudioProcessor>(mComponent.get());
        if (!mProcessor)
        {
            error = "the component has no audio processor";
            return false;
        }
        // The controller is either the component itself or a class of its own.
        FUnknownPtr<IEditController> single(mComponent.get());
        // Asking the component itself comes first. The flag set here keeps later code from
        // terminating the shared object twice or giving it the same state twice.
        if (single)
        {
            mController = single;
            mSingleComponent = true;
        }
        else
        {
            TUID controllerId = {};
            void* obj = nullptr;
            if (mComponent->getControllerClassId(controllerId) == kResultOk &&
                mFactory->createInstance(controllerId, IEditController::iid.data(), &obj) == kResultOk && obj)
            {
                mController = IPtr<IEditController>::adopt(static_cast<IEditController*>(obj));
                mController->initialize(&mHostApplication);
            }
        }
        if (mController)
        {
            // The mapping is optional. Without it addMidi still sends notes but drops controllers,
            // pitch bend and channel pressure.
            mController->setComponentHandler(&mHandler);
            mMidiMapping = FUnknownPtr<IMidiMapping>(mController.get());
        }
        readBuses();
        readParameters();
        return true;
    }

    HostedInfo Describe() override
    {
        HostedInfo info;
        info.interfaceName = "VST 3";
        info.name = mName;
        info.vendor = mVendor;
        info.product = mName;
        info.numInputs = NumInputs();
        info.numOutputs = NumOutputs();
        info.buses = mBusTexts;
        info.latency = mProcessor->getLatencySamples();
        info.tail = mProcessor->getTailSamples();
        if (mView == nullptr)
            if (IPlugView* view = mController->createView(Vst::kEditor))
            {
                info.editor = true;
                view->release();
            }
        // The list is read again because a plug-in may change its parameters after loading. This
        // can shift the indices, so points for Process must use those of the latest description.
        readParameters();
        for (size_t i = 0; i < mParameters.size(); ++i)
        {
            const ParameterInfo& p = mParameters[i];
            HostedParameter h;
            // The index is the place in mParameters, which Process uses to find the id. It need
            // not equal the plug-in's own index: if entry 2 of 4 could not be read, the plug-in's
            // entry 3 has index 2 here.
            h.index = static_cast<int32_t>(i);
            h.id = p.id;
            h.name = toUtf8(p.title, 128);
            h.label = toUtf8(p.units, 128);
            h.value = mController->getParamNormalized(p.id);
            String128 text = {};
            if (mController->getParamStringByValue(p.id, h.value, text) == kResultOk)
                h.display = toUtf8(text, 128);
            h.isBypass = (p.flags & ParameterInfo::kIsBypass) != 0;
            info.parameters.push_back(h);
        }
        return info;
    }

    // Follows the order VST 3 demands: setupProcessing while inactive, then the buses, then
    // setActive, then setProcessing. Buses are inactive until asked for, so each audio and event
    // bus is switched on. If setActive fails, both flags stay false and Stop has nothing to undo.
    bool Start(double sampleRate, int32_t maxBlock) override
    {
        mSampleRate = sampleRate;
        ProcessSetup setup{kRealtime, kSample32, maxBlock, sampleRate};
        if (mProcessor->canProcessSampleSize(kSample32) != kResultOk)
            return false;
        if (mProcessor->setupProcessing(setup) != kResultOk)
            return false;
        for (int32 dir : {kInput, kOutput})
        {
            for (int32 b = 0; b < mComponent->getBusCount(kAudio, dir); ++b)
                mComponent->activateBus(kAudio, dir, b, true);
            for (int32 b = 0; b < mComponent->getBusCount(kEvent, dir); ++b)
                mComponent->activateBus(kEvent, dir, b, true);
        }
        if (mComponent->setActive(true) != kResultOk)
            return false;
        mActive = true;
        mProcessor->setProcessing(true);
        mProcessing = true;
        return true;
    }

    // Reverses Start: processing ends before the component is deactivated. The flags are cleared,
    // so repeated calls do nothing.
    void Stop() override
    {
        if (mProcessing)
            mProcessor->setProcessing(false);
        mProcessing = false;
        if (mActive)
            mComponent->setActive(false);
        mActive = false;
    }

    int32_t NumInputs() override { return sum(mInputChannels); }
    int32_t NumOutputs() override { return sum(mOutputChannels); }
    int64_t Latency() override { return mProcessor->getLatencySamples(); }

    // Just notes the request; the next Process delivers it at sample 0. Of two calls before that
    // block, the last one wins. False means that no parameter is marked as bypass.
    bool SetBypass(bool bypass) override
    {
        for (const ParameterInfo& p : mParameters)
            if (p.flags & ParameterInfo::kIsBypass)
            {
                mPendingBypass = bypass ? 1 : 0;
                mBypassId = p.id;
                return true;
            }
        return false;
    }

    void Process(float** inputs, float** outputs, int32_t frames, int64_t position,
                 const std::vector<BlockParameterPoint>& points, const std::vector<BlockMidiEvent>& midi) override
    {
        // The lists are members used again for each block, so points and events of the previous
        // block must go first. The queue and point indices below are results the interface insists
        // on; their values are not used.
        mInputChanges.Clear();
        mOutputChanges.Clear();
        mEvents.mEvents.clear();
        mOutputEvents.mEvents.clear();
        int32 queueIndex = 0;
        for (const BlockParameterPoint& p : points)
        {
            if (p.index < 0 || p.index >= static_cast<int32_t>(mParameters.size()))
                continue;
            const ParamID id = mParameters[static_cast<size_t>(p.index)].id;
            int32 pointIndex = 0;
            mInputChanges.addParameterData(id, queueIndex)->addPoint(p.offset, p.value, pointIndex);
            // Processor and controller hold separate values, so the controller is told as well.
            // With several points in one block it ends up at the last value.
            mController->setParamNormalized(id, p.value);
        }
        if (mPendingBypass >= 0)
        {
            int32 pointIndex = 0;
            mInputChanges.addParameterData(mBypassId, queueIndex)->addPoint(0, mPendingBypass, pointIndex);
            mController->setParamNormalized(mBypassId, mPendingBypass);
            // -1 marks the request as delivered, so it goes out in one block only.
            mPendingBypass = -1;
        }
        for (const BlockMidiEvent& m : midi)
            addMidi(m, queueIndex);

        // Host buffers split into the plug-in's buses.
        std::vector<AudioBusBuffers> in(mInputChannels.size()), out(mOutputChannels.size());
        // The flat array lists the channels bus after bus. With a stereo and a mono input bus, the
        // first gets inputs + 0 and the second inputs + 2. The caller must therefore supply at
        // least NumInputs() and NumOutputs() pointers.
        int32 channel = 0;
        for (size_t b = 0; b < in.size(); ++b)
        {
            in[b].numChannels = mInputChannels[b];
            // Zero marks no channel as silent, so the plug-in has to look at the samples.
            in[b].silenceFlags = 0;
            in[b].channelBuffers32 = inputs + channel;
            channel += mInputChannels[b];
        }
        channel = 0;
        for (size_t b = 0; b < out.size(); ++b)
        {
            out[b].numChannels = mOutputChannels[b];
            out[b].silenceFlags = 0;
            out[b].channelBuffers32 = outputs + channel;
            channel += mOutputChannels[b];
        }

        ProcessContext context{};
        const TransportState state = TransportAt(mTransport, position, mSampleRate);
        context.state = ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
                        ProcessContext::kProjectTimeMusicValid | ProcessContext::kBarPositionValid |
                        ProcessContext::kContTimeValid;
        if (state.playing)
            context.state |= ProcessContext::kPlaying;
        context.sampleRate = mSampleRate;
        // The project time follows the transport, while the continuous time is the caller's
        // position passed through unchanged.
        context.projectTimeSamples = static_cast<int64>(state.samplePosition);
        context.continousTimeSamples = position;
        context.tempo = mTransport.tempo;
        context.projectTimeMusic = state.quarters;
        context.barPositionMusic = state.barStart;
        context.timeSigNumerator = mTransport.numerator;
        context.timeSigDenominator = mTransport.denominator;

        ProcessData data{};
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = frames;
        data.numInputs = static_cast<int32>(in.size());
        data.numOutputs = static_cast<int32>(out.size());
        // A plug-in without inputs or outputs, such as an instrument, gets a null pointer along
        // with a count of 0.
        data.inputs = in.empty() ? nullptr : in.data();
        data.outputs = out.empty() ? nullptr : out.data();
        data.inputParameterChanges = &mInputChanges;
        data.outputParameterChanges = &mOutputChanges;
        data.inputEvents = &mEvents;
        data.outputEvents = &mOutputEvents;
        data.processContext = &context;
        // A failure is logged with its position and does not stop the run.
        if (mProcessor->process(data) != kResultOk)
            mHandler.log("process failed at " + std::to_string(position));
        for (int32 i = 0; i < mOutputChanges.getParameterCount(); ++i)
        {
            IParamValueQueue* q = mOutputChanges.getParameterData(i);
            int32 offset = 0;
            ParamValue value = 0;
            // Just the last point of each queue is logged, the value at the end of the block. An
            // empty queue asks for index -1, which getPoint refuses.
            if (q != nullptr && q->getPoint(q->getPointCount() - 1, offset, value) == kResultOk)
                mHandler.log("output " + std::to_string(q->getParameterId()) + " " + std::to_string(value));
        }
    }

    // Saves the component's state alone, not data that a separate controller keeps for itself. An
    // empty stream counts as failure, even when getState reports success.
    bool SaveState(std::vector<uint8_t>& state) override
    {
        MemoryStream stream;
        if (mComponent->getState(&stream) != kResultOk)
            return false;
        state = stream.mData;
        return !state.empty();
    }

    bool LoadState(const std::vector<uint8_t>& state) override
    {
        MemoryStream stream;
        stream.mData = state;
        if (mComponent->setState(&stream) != kResultOk)
            return false;
        if (mController && !mSingleComponent)
        {
            // The component has moved the position while reading, so it goes back to 0 for the
            // controller. The controller gets the same bytes to bring its parameter values in
            // line; a single component has already read them.
            stream.mPosition = 0;
            mController->setComponentState(&stream);
        }
        return true;
    }

    std::vector<std::string> TakeHostLog() override
    {
        // Uses the handler's own lock, as the plug-in may log from another thread. Swapping
        // empties the log, so each line is handed out once.
        std::lock_guard<std::mutex> lock(mHandler.mLock);
        std::vector<std::string> log;
        log.swap(mHandler.mLog);
        return log;
    }

    // Creates the view if there is none and keeps it, so a following OpenEditor uses the same
    // view. CloseEditor has to release it.
    bool EditorSize(int32_t& width, int32_t& height) override
    {
        if (!EnsureView())
            return false;
        ViewRect rect;
        if (mView->getSize(&rect) != kResultOk)
            return false;
        width = rect.right - rect.left;
        height = rect.bottom - rect.top;
        return true;
    }
    bool OpenEditor(void* window) override
    {
        return EnsureView() && mView->attached(window, kPlatformTypeHWND) == kResultOk;
    }
    // Works on an existing view and does not create one. Width and height go in as the wish and
    // come out as the size applied, since checkSizeConstraint may change the rectangle: a view
    // with a fixed 2:1 shape could turn 500 by 300 into 600 by 300.
    bool ResizeEditor(int32_t& width, int32_t& height) override
    {
        if (mView == nullptr || mView->canResize() != kResultTrue)
            return false;
        ViewRect rect(0, 0, width, height);
        mView->checkSizeConstraint(&rect);
        if (mView->onSize(&rect) != kResultOk)
            return false;
        width = rect.right - rect.left;
        height = rect.bottom - rect.top;
        return true;
    }
    void CloseEditor() override
    {
        if (mView == nullptr)
            return;
        mView->removed();
        // The frame is taken away before the release, because the plug-in may keep the view alive
        // through references of its own.
        mView->setFrame(nullptr);
        mView->release();
        mView = nullptr;
    }

private:
    // A view of the "editor" kind that takes HWND parents, with the host's frame.
    bool EnsureView()
    {
        if (mView != nullptr)
            return true;
        if (!mController)
            return false;
        mView = mController->createView(Vst::kEditor);
        if (mView == nullptr)
            return false;
        mView->setFrame(&mFrame);
        if (mView->isPlatformTypeSupported(kPlatformTypeHWND) != kResultTrue)
        {
            // Releases the view and sets mView back to null, so an unsuitable view is not taken
            // for a usable one at the next call.
            CloseEditor();
            return false;
        }
        return true;
    }

    static int32_t sum(const std::vector<int32>& v)
    {
        int32_t n = 0;
        for (int32 c : v)
            n += c;
        return n;
    }

    // Fills the channel lists that Process uses to split its buffers, so it has to run before
    // NumInputs, NumOutputs and Process. Event buses add a description but no channels.
    void readBuses()
    {
        mBusTexts.clear();
        mInputChannels.clear();
        mOutputChannels.clear();
        for (int32 dir : {kInput, kOutput})
        {
            for (int32 type : {kAudio, kEvent})
            {
                for (int32 b = 0; b < mComponent->getBusCount(type, dir); ++b)
                {
                    BusInfo bus{};
                    if (mComponent->getBusInfo(type, dir, b, bus) != kResultOk)
                        continue;
                    mBusTexts.push_back(std::string(dir == kInput ? "input " : "output ") +
                                        (type == kAudio ? "audio " : "event ") + std::to_string(b) + ": " +
                                        toUtf8(bus.name, 128) + ", " + std::to_string(bus.channelCount) +
                                        " channels");
                    // A negative channel count is treated as 0, so that it cannot move the channel
                    // offset in Process backwards.
                    if (type == kAudio)
                        (dir == kInput ? mInputChannels : mOutputChannels).push_back(std::max(0, bus.channelCount));
                }
            }
        }
    }

    // Replaces the list in full. Unreadable entries are left out, and without a controller the
    // list stays empty.
    void readParameters()
    {
        mParameters.clear();
        if (!mController)
            return;
        const int32 count = mController->getParameterCount();
        for (int32 i = 0; i < count; ++i)
        {
            ParameterInfo p{};
            if (mController->getParameterInfo(i, p) == kResultOk)
                mParameters.push_back(p);
        }
    }

    // Turns one MIDI message into a note event or a parameter point. Notes work without a mapping.
    // Other kinds, such as program change and polyphonic pressure, are ignored.
    void addMidi(const BlockMidiEvent& m, int32& queueIndex)
    {
        // The high half of the first byte is the kind and the low half the channel: 0x93 is a
        // note-on on channel 3, counted from 0.
        const uint8_t status = m.bytes[0] & 0xF0;
        const int16 channel = static_cast<int16>(m.bytes[0] & 0x0F);
        Event e{};
        e.sampleOffset = m.offset;
        e.flags = Event::kIsLive;
        if (status == 0x90 && m.bytes[2] > 0)
        {
            e.type = Event::kNoteOnEvent;
            // VST 3 velocities run from 0 to 1, so 100 becomes about 0.787. The note id -1 means
            // none, so a note-off is matched by channel and pitch.
            e.noteOn = NoteOnEvent{channel, static_cast<int16>(m.bytes[1]), 0.0f, m.bytes[2] / 127.0f, 0, -1};
            mEvents.mEvents.push_back(e);
        }
        else if (status == 0x80 || status == 0x90)
        {
            e.type = Event::kNoteOffEvent;
            e.noteOff = NoteOffEvent{channel, static_cast<int16>(m.bytes[1]), m.bytes[2] / 127.0f, -1, 0.0f};
            mEvents.mEvents.push_back(e);
        }
        else if (mMidiMapping && (status == 0xB0 || status == 0xE0 || status == 0xD0))
        {
            // Controllers reach VST 3 plug-ins as parameters of the MIDI mapping.
            CtrlNumber number = status == 0xB0 ? static_cast<CtrlNumber>(m.bytes[1])
                                : status == 0xE0 ? static_cast<CtrlNumber>(kPitchBend)
                                                 : static_cast<CtrlNumber>(kAfterTouch);
            // Pitch bend joins two 7-bit halves, the low one first. The centre, bytes 0 and 64,
            // gives 8192 / 16383, just above 0.5, and the top, 127 and 127, gives exactly 1.
            // Channel pressure has its value in the second byte, not the third.
            double value = status == 0xB0   ? m.bytes[2] / 127.0
                           : status == 0xE0 ? (m.bytes[1] + 128 * m.bytes[2]) / 16383.0
                                            : m.bytes[1] / 127.0;
            ParamID id = 0;
            // Asks for the assignment on event bus 0. A controller the plug-in has not assigned is
            // dropped.
            if (mMidiMapping->getMidiControllerAssignment(0, channel, number, id) == kResultOk)
            {
                int32 pointIndex = 0;
                mInputChanges.addParameterData(id, queueIndex)->addPoint(m.offset, value, pointIndex);
            }
        }
    }

    // Declared before the interface pointers, so the host objects the plug-in may refer to are
    // destroyed after them.
    HostApplication mHostApplication;
    ComponentHandler mHandler;
    ParameterChanges mInputChanges, mOutputChanges;
    EventList mEvents, mOutputEvents;
    IPtr<IPluginFactory> mFactory;
    IPtr<IComponent> mComponent;
    IPtr<IAudioProcessor> mProcessor;
    IPtr<IEditController> mController;
    // A raw pointer that owns one reference, so CloseEditor must release it by hand.
    IPlugView* mView = nullptr;
    PlugFrame mFrame;
    IPtr<IMidiMapping> mMidiMapping;
    bool mSingleComponent = false;
    bool mActive = false;
    bool mProcessing = false;
    ModuleExitProc mModuleExit = nullptr;
    std::string mName, mVendor;
    std::vector<std::string> mBusTexts;
    std::vector<int32> mInputChannels, mOutputChannels;
    std::vector<ParameterInfo> mParameters;
    double mSampleRate = 44100;
    // -1 means no request; 0 and 1 are the values to send. mBypassId counts just while a request
    // is pending.
    double mPendingBypass = -1;
    ParamID mBypassId = 0;
};

} // namespace

// If Create fails, the half-built object is destroyed here and error holds the reason. The library
// must outlive the returned object, whose destructor still calls into the module.
std::unique_ptr<HostedPlugin> LoadVst3Plugin(DynamicLibrary& library, std::string& error)
{
    auto plugin = std::make_unique<Vst3Plugin>();
    if (!plugin->Create(library, error))
        return nullptr;
    return plugin;
}

} // namespace zphost
