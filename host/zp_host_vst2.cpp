/*
 * Hosts a VST 2 effect behind the HostedPlugin calls. LoadVst2Plugin looks up the entry point,
 * Create runs it and registers the AEffect it returns, and later calls go out through the effect's
 * function pointers while the effect calls back into hostCallback. That callback is static, so
 * find has to map the effect pointer to its Vst2Plugin. Start comes before Process, and Stop or
 * the destructor ends the run. Process stores the block position first, then sends parameters and
 * MIDI and renders, so a time query made meanwhile sees the current block.
 */
#include "host/zp_host_platform.h"
#include "host/zp_hosted_plugin.h"

#include "platform/vst2/zp_vst2_abi.h"

#include <cmath>
#include <cstring>
#include <mutex>

namespace zphost {
namespace {

using namespace Vst2;

// The host side of one VST 2 instance. The callback finds it through a thread-local during
// VSTPluginMain (when the effect has no pointer yet) and through a registry afterwards.
class Vst2Plugin;
// Set just while Create runs the entry point. Being thread-local, it lets two threads create
// plug-ins at once without finding each other's instance.
thread_local Vst2Plugin* tCreating = nullptr;

// Guards registry(), which find may search from whatever thread the effect calls back on. The
// mutex is not recursive, so do not call into an effect while holding it: the callback would lock
// it again in find.
std::mutex& registryLock()
{
    static std::mutex m;
    return m;
}

// Create adds a pair and the destructor removes it; the pointers own nothing. As a function-local
// static it is built at first use, whatever the order in which globals are set up.
std::vector<std::pair<AEffect*, Vst2Plugin*>>& registry()
{
    static std::vector<std::pair<AEffect*, Vst2Plugin*>> r;
    return r;
}

// Stops at the first zero byte or after size bytes, so the text may lack a terminator.
std::string bounded(const char* text, size_t size)
{
    return std::string(text, strnlen(text, size));
}

class Vst2Plugin final : public HostedPlugin
{
public:
    explicit Vst2Plugin() = default;
    // A null mEffect means Create failed before taking the effect, so there is nothing to close.
    // The registry entry is removed after effClose, so callbacks made while closing still find
    // this object.
    ~Vst2Plugin() override
    {
        if (mEffect != nullptr)
        {
            Stop();
            dispatch(effClose);
            std::lock_guard<std::mutex> lock(registryLock());
            auto& r = registry();
            for (size_t i = 0; i < r.size(); ++i)
                if (r[i].second == this)
                {
                    r.erase(r.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
        }
    }

    bool Create(VstPluginMainProc entry, std::string& error)
    {
        // The effect may call back before its pointer is known here. tCreating must be cleared
        // right after, because find prefers it to the registry for whatever effect calls on this
        // thread.
        tCreating = this;
        AEffect* effect = entry(&Vst2Plugin::hostCallback);
        tCreating = nullptr;
        if (effect == nullptr)
        {
            error = "VSTPluginMain returned no effect";
            return false;
        }
        // mEffect is still null at this point, so after a wrong magic number the destructor does
        // not dispatch effClose through a structure that may not be an AEffect.
        if (effect->magic != kEffectMagic)
        {
            error = "the effect has a wrong magic number";
            return false;
        }
        mEffect = effect;
        {
            // The inner scope releases the lock before effOpen. The effect may call the host from
            // there, and find takes the same lock.
            std::lock_guard<std::mutex> lock(registryLock());
            registry().emplace_back(effect, this);
        }
        dispatch(effOpen);
        return true;
    }

    HostedInfo Describe() override
    {
        HostedInfo info;
        info.interfaceName = "VST 2.4";
        info.name = text(effGetEffectName, 0);
        info.vendor = text(effGetVendorString, 0);
        info.product = text(effGetProductString, 0);
        info.numInputs = mEffect->numInputs;
        info.numOutputs = mEffect->numOutputs;
        info.latency = mEffect->initialDelay;
        info.tail = dispatch(effGetTailSize);
        info.editor = (mEffect->flags & effFlagsHasEditor) != 0;
        info.buses.push_back("inputs: " + std::to_string(mEffect->numInputs));
        info.buses.push_back("outputs: " + std::to_string(mEffect->numOutputs));
        for (int32_t i = 0; i < mEffect->numParams; ++i)
        {
            HostedParameter p;
            p.index = i;
            // VST 2 has no parameter ids apart from the index, so both fields carry the same
            // number.
            p.id = static_cast<uint32_t>(i);
            p.name = text(effGetParamName, i);
            p.display = text(effGetParamDisplay, i);
            p.label = text(effGetParamLabel, i);
            p.value = mEffect->getParameter(mEffect, i);
            info.parameters.push_back(p);
        }
        return info;
    }

    // Rate and block size are set while the effect is still switched off, then the mains go on,
    // then processing starts. The result tells whether the effect offers processReplacing, the
    // call Process relies on. On false the effect is already running, and Stop still has to switch
    // it off.
    bool Start(double sampleRate, int32_t maxBlock) override
    {
        mSampleRate = sampleRate;
        mBlockSize = maxBlock;
        dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
        dispatch(effSetBlockSize, 0, maxBlock);
        dispatch(effSetProcessPrecision, 0, 0); // 32-bit
        dispatch(effMainsChanged, 0, 1);
        dispatch(effStartProcess);
        mRunning = true;
        return (mEffect->flags & effFlagsCanReplacing) != 0;
    }

    // Undoes Start in reverse order. mRunning makes a second call harmless, which matters because
    // the destructor calls Stop again.
    void Stop() override
    {
        if (!mRunning)
            return;
        dispatch(effStopProcess);
        dispatch(effMainsChanged, 0, 0);
        mRunning = false;
    }

    int32_t NumInputs() override { return mEffect->numInputs; }
    int32_t NumOutputs() override { return mEffect->numOutputs; }
    // Read from the effect at each call, so a latency changed while running shows up without a
    // refresh.
    int64_t Latency() override { return mEffect->initialDelay; }

    bool SetBypass(bool bypass) override { return dispatch(effSetBypass, 0, bypass ? 1 : 0) != 0; }

    void Process(float** inputs, float** outputs, int32_t frames, int64_t position,
                 const std::vector<BlockParameterPoint>& points, const std::vector<BlockMidiEvent>& midi) override
    {
        // Must be set before the first call into the effect, since audioMasterGetTime works out
        // the transport from it.
        mPosition = position;
        // VST 2 has no sample-accurate automation: every point of the block applies before it, in order.
        for (const BlockParameterPoint& p : points)
            if (p.index >= 0 && p.index < mEffect->numParams)
                mEffect->setParameter(mEffect, p.index, static_cast<float>(p.value));
        if (!midi.empty())
        {
            // Sized in full before the loop takes addresses of its elements; growing it event by
            // event could move them and leave earlier pointers dangling. The buffers are members,
            // so the events outlive the dispatch and can still be read during processReplacing.
            mMidiEvents.assign(midi.size(), VstMidiEvent{});
            mEventPointers.assign(midi.size() + 2, nullptr);
            for (size_t i = 0; i < midi.size(); ++i)
            {
                VstMidiEvent& e = mMidiEvents[i];
                e.type = kVstMidiType;
                e.byteSize = sizeof(VstMidiEvent);
                e.deltaFrames = midi[i].offset;
                e.flags = kVstMidiEventIsRealtime;
                for (int b = 0; b < 3; ++b)
                    e.midiData[b] = static_cast<char>(midi[i].bytes[b]);
                mEventPointers[i] = reinterpret_cast<VstEvent*>(&e);
            }
            // VstEvents ends in a two-entry array that really holds numEvents pointers.
            mEventsBuffer.assign(sizeof(VstEvents) + sizeof(VstEvent*) * midi.size(), 0);
            // The buffer has room for the header with its two built-in entries plus one pointer
            // per event. With 3 events the copy fills the two entries and runs one pointer past
            // the struct, inside the extra space.
            auto* events = reinterpret_cast<VstEvents*>(mEventsBuffer.data());
            events->numEvents = static_cast<VstInt32>(midi.size());
            std::memcpy(events->events, mEventPointers.data(), sizeof(VstEvent*) * midi.size());
            dispatch(effProcessEvents, 0, 0, events);
        }
        mEffect->processReplacing(mEffect, inputs, outputs, frames);
    }

    // Works just for effects that keep their state as a chunk. The memory belongs to the effect,
    // so the bytes are copied out at once; index 0 asks for the whole bank, and LoadState passes
    // the same index.
    bool SaveState(std::vector<uint8_t>& state) override
    {
        if ((mEffect->flags & effFlagsProgramChunks) == 0)
            return false;
        void* data = nullptr;
        const VstIntPtr size = dispatch(effGetChunk, 0, 0, &data);
        if (size <= 0 || data == nullptr)
            return false;
        const auto* bytes = static_cast<const uint8_t*>(data);
        state.assign(bytes, bytes + size);
        return true;
    }

    bool LoadState(const std::vector<uint8_t>& state) override
    {
        if ((mEffect->flags & effFlagsProgramChunks) == 0)
            return false;
        std::vector<uint8_t> copy = state; // the plug-in may keep reading while we hold it
        return dispatch(effSetChunk, 0, static_cast<VstIntPtr>(copy.size()), copy.data()) != 0;
    }

    std::vector<std::string> TakeHostLog() override
    {
        std::lock_guard<std::mutex> lock(mLogLock);
        std::vector<std::string> log;
        log.swap(mLog);
        return log;
    }

    bool EditorSize(int32_t& width, int32_t& height) override
    {
        if ((mEffect->flags & effFlagsHasEditor) == 0)
            return false;
        // The effect points rect at a structure of its own, which the host must not free. On
        // failure width and height stay untouched.
        ERect* rect = nullptr;
        if (dispatch(effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
            return false;
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
        return true;
    }
    bool OpenEditor(void* window) override { return dispatch(effEditOpen, 0, 0, window) != 0; }
    void IdleEditor() override { dispatch(effEditIdle); }
    void CloseEditor() override { dispatch(effEditClose); }

private:
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0)
    {
        return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
    }

    // Texts are read into a large zeroed buffer: plug-ins often write past the documented limit.
    std::string text(VstInt32 opcode, VstInt32 index)
    {
        // At most 511 characters are returned, and an effect that writes nothing yields an empty
        // string.
        char buffer[512] = {};
        dispatch(opcode, index, 0, buffer);
        return bounded(buffer, sizeof buffer - 1);
    }

    void log(std::string line)
    {
        std::lock_guard<std::mutex> lock(mLogLock);
        mLog.push_back(std::move(line));
    }

    static Vst2Plugin* find(AEffect* effect)
    {
        // During creation the effect argument is ignored, as it may be null or not yet registered.
        // Afterwards an unknown effect gives null, so each use of self in the callback is checked.
        if (tCreating != nullptr)
            return tCreating;
        std::lock_guard<std::mutex> lock(registryLock());
        for (auto& [e, p] : registry())
            if (e == effect)
                return p;
        return nullptr;
    }

    static VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                              void* ptr, float opt)
    {
        Vst2Plugin* self = find(effect);
        switch (opcode)
        {
        case audioMasterVersion:
            // 2400 is how a host reports VST 2.4.
            return 2400;
        case audioMasterCurrentId:
            return 0;
        case audioMasterAutomate:
            if (self != nullptr)
                self->log("automate " + std::to_string(index) + " " + std::to_string(opt));
            return 1;
        case audioMasterIdle:
            return 1;
        case audioMasterGetTime:
        {
            if (self == nullptr)
                return 0;
            // Rebuilt at each query from the position of the current block. The effect's request
            // mask is ignored and the same fields are always filled.
            self->mTime = VstTimeInfo{};
            const TransportState state = TransportAt(self->mTransport, self->mPosition, self->mSampleRate);
            self->mTime.samplePos = state.samplePosition;
            self->mTime.sampleRate = self->mSampleRate;
            self->mTime.tempo = self->mTransport.tempo;
            self->mTime.ppqPos = state.quarters;
            self->mTime.timeSigNumerator = self->mTransport.numerator;
            self->mTime.timeSigDenominator = self->mTransport.denominator;
            self->mTime.flags = kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid | kVstBarsValid;
            if (state.playing)
                self->mTime.flags |= kVstTransportPlaying;
            // The change is measured against the previous query, not the previous block. If
            // playback stops, the first query afterwards carries the flag and a second one in the
            // same block does not.
            if (state.playing != self->mWasPlaying)
                self->mTime.flags |= kVstTransportChanged;
            self->mWasPlaying = state.playing;
            self->mTime.barStartPos = state.barStart;
            // Points into this object, so the next query overwrites what the effect sees.
            return reinterpret_cast<VstIntPtr>(&self->mTime);
        }
        case audioMasterGetSampleRate:
            // The result is an integer, so a fractional rate loses its fraction. Without an
            // instance the answers match the member defaults, 44100 and 512.
            return self != nullptr ? static_cast<VstIntPtr>(self->mSampleRate) : 44100;
        case audioMasterGetBlockSize:
            return self != nullptr ? self->mBlockSize : 512;
        case audioMasterIOChanged:
            if (self != nullptr && effect != nullptr)
                self->log("ioChanged latency " + std::to_string(effect->initialDelay));
            return 1;
        case audioMasterGetCurrentProcessLevel:
            return 0;
        case audioMasterGetAutomationState:
            return 1; // off
        case audioMasterGetVendorString:
            if (ptr != nullptr)
                std::strncpy(static_cast<char*>(ptr), "Zephane", kVstMaxVendorStrLen - 1);
            return 1;
        case audioMasterGetProductString:
            if (ptr != nullptr)
                std::strncpy(static_cast<char*>(ptr), "zp_host", kVstMaxProductStrLen - 1);
            return 1;
        case audioMasterGetVendorVersion:
            return 1;
        case audioMasterCanDo:
        {
            if (ptr == nullptr)
                return 0;
            // The query is cut at 64 characters. The answer is 1 for yes and -1 for no, while 0
            // means that the host does not know.
            const std::string what = bounded(static_cast<const char*>(ptr), 64);
            return what == "sendVstEvents" || what == "sendVstMidiEvent" || what == "sendVstTimeInfo" ||
                           what == "receiveVstEvents" || what == "receiveVstMidiEvent" || what == "sizeWindow"
                       ? 1
                       : -1;
        }
        case audioMasterBeginEdit:
            if (self != nullptr)
                self->log("beginEdit " + std::to_string(index));
            return 1;
        case audioMasterEndEdit:
            if (self != nullptr)
                self->log("endEdit " + std::to_string(index));
            return 1;
        case audioMasterUpdateDisplay:
            return 1;
        case audioMasterWantMidi:
            return 1;
        default:
            (void)value;
            return 0;
        }
    }

    AEffect* mEffect = nullptr;
    double mSampleRate = 44100;
    int32_t mBlockSize = 512;
    int64_t mPosition = 0;
    // Starts as true, so a transport that plays from the beginning reports no change at the first
    // query, while a stopped one does.
    bool mWasPlaying = true;
    bool mRunning = false;
    VstTimeInfo mTime{};
    std::vector<VstMidiEvent> mMidiEvents;
    std::vector<VstEvent*> mEventPointers;
    std::vector<uint8_t> mEventsBuffer;
    std::mutex mLogLock;
    std::vector<std::string> mLog;
};

} // namespace

// Falls back to the old export name "main". The library must stay loaded until the returned object
// is destroyed, because its destructor still calls into the effect.
std::unique_ptr<HostedPlugin> LoadVst2Plugin(DynamicLibrary& library, std::string& error)
{
    void* symbol = library.Symbol("VSTPluginMain");
    if (symbol == nullptr)
        symbol = library.Symbol("main");
    if (symbol == nullptr)
    {
        error = "no VSTPluginMain export";
        return nullptr;
    }
    auto plugin = std::make_unique<Vst2Plugin>();
    if (!plugin->Create(reinterpret_cast<VstPluginMainProc>(symbol), error))
        return nullptr;
    return plugin;
}

} // namespace zphost
