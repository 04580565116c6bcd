/*
 * Presents one plug-in to a VST 3 host as audio component and edit controller in a single object,
 * so both sides work on the same plug-in state. After initialize has built the buses and
 * parameters, setupProcessing brings the rate and block size, and process runs the blocks. MIDI
 * controller values set through the controller side wait in atomic slots until the next process
 * call. Notes sent by the plug-in wait in mOutgoing until the end of a block, and mAutomating
 * marks edits the plug-in itself is reporting, so that their echo is not applied again.
 */
#include "plugin/vst3/zp_vst3_adapter.h"
#include "plugin/vst3/zp_vst3_editor.h"

#include "core/zp_exception.h"
#include "platform/vst3/zp_vst3_string.h"
#include "plugin/framework/zp_effect_adapter.h"
#include "plugin/framework/zp_framework_helpers.h"
#include "plugin/framework/zp_plugin_module.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

using namespace Vst3;
using namespace Vst3::Vst;

namespace {

// Bytes asked for in one read by setState, and the size of its stack buffer.
constexpr int32 kStatePiece = 1024;

// Gives null for a null plug-in and for one of another kind; getState and setState then refuse, as
// they need the Store method of this type.
ZpAudioEffectPluginToAudioPluginAdapter* AsEffectAdapter(ZpAudioPlugin* plugin)
{
    return dynamic_cast<ZpAudioEffectPluginToAudioPluginAdapter*>(plugin);
}

// The named local keeps the UTF-16 text alive while its pointer is being read.
void CopyTo128(String128 target, const ZpString& text)
{
    const std::u16string wide = text.ToU16String();
    copyToString128(target, wide.c_str());
}

// Compares exactly: 0.0 and -0.0 are silent, NaN is not, and an empty range counts as silent.
bool IsSilent(const float* data, int32 count)
{
    for (int32 i = 0; i < count; i++)
        if (data[i] != 0.0f)
            return false;
    return true;
}

} // namespace

// Takes ownership of plugin, which the destructor deletes.
ZpAudioPluginVST3Adapter::ZpAudioPluginVST3Adapter(ZpAudioPlugin* plugin)
    : mPlugin(plugin)
{
    // Counted from construction, so that the module stays while any object lives.
    ZpPluginInstanceCreated();
    // Asks the host for the musical context fields that ReadContext uses. ReadContext still tests
    // the state flags, since a host may be unable to supply them.
    setProcessContextRequirements(kNeedProjectTimeMusic | kNeedBarPositionMusic | kNeedCycleMusic | kNeedTempo |
                                  kNeedTimeSignature | kNeedTransportState);
    // Allocated up front, so that blocks of up to 4096 samples need no allocation while
    // processing.
    mSilent.assign(4096, 0.0f);
    mSpare.assign(4096, 0.0f);
}

ZpAudioPluginVST3Adapter::~ZpAudioPluginVST3Adapter()
{
    ZpGuardEntry("ZpAudioPluginVST3Adapter::~ZpAudioPluginVST3Adapter", [&]() {
        // Views are reference counted and the host may hold one longer than this object, so each
        // is told to forget it while the plug-in still exists.
        for (ZpEditor* view : mViews)
            view->Forget();
        mViews.clear();
        mView = nullptr;
        mPlugFrame = nullptr;
        // Cleared before the delete, so that the plug-in's destruction finds no adapter to call
        // back into.
        if (mPlugin != nullptr)
            mPlugin->mHostAdapter = nullptr;
        delete mPlugin;
    });
    mPlugin = nullptr;
    // Comes last because the count keeps the module in place, and the plug-in's destruction still
    // runs code from it.
    ZpPluginInstanceDestroyed();
}

// The controller and MIDI mapping interfaces are answered by this same object, before AudioEffect
// gets the rest. A host that asks the component for IEditController therefore gets the object it
// already has.
tresult PLUGIN_API ZpAudioPluginVST3Adapter::queryInterface(const TUID queryIid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (queryInterfaceAs<IEditController>(this, queryIid, obj) || queryInterfaceAs<IMidiMapping>(this, queryIid, obj))
        return kResultOk;
    return AudioEffect::queryInterface(queryIid, obj);
}

tresult PLUGIN_API ZpAudioPluginVST3Adapter::initialize(FUnknown* context)
{
    // The second call (the controller side's after the component's) changes nothing, also for a
    // host that gives no context.
    if (mInitialized || AudioEffect::getHostContext() != nullptr)
        return kResultOk;
    // Set ahead of the work, so a second call returns at once even if the first one did not get
    // through.
    mInitialized = true;
    return ZpGuardEntry("ZpAudioPluginVST3Adapter::initialize", kResultOk, [&]() -> tresult {
        AudioEffect::initialize(context);
        if (context != nullptr)
        {
            // The host's name is optional: a context that does not offer IHostApplication just
            // leaves mHostName as it was.
            IHostApplication* application = nullptr;
            if (context->queryInterface(IHostApplication::iid.data(), reinterpret_cast<void**>(&application)) ==
                    kResultOk &&
                application != nullptr)
            {
                String128 name = {};
                if (application->getName(name) == kResultOk)
                {
                    // The buffer is filled by the host, so a terminator is forced in at the end
                    // before the text is measured.
                    name[127] = 0;
                    mHostName = ZpString(name, strnlen16(name, 128));
                }
                // Gives back the reference that queryInterface added.
                application->release();
            }
        }
        if (mPlugin == nullptr)
            return kResultOk;
        mPlugin->mHostType = "VST3";
        mLastSongPosition = 0.0;
        mAutomating = false;
        mPlugin->mHostAdapter = this;
        // Stereo holds until the host asks for something else in setBusArrangements. The channel
        // counts must be set before BuildBuses, which works out the number of buses from them.
        mInputArrangement = mOutputArrangement = SpeakerArr::kStereo;
        mPlugin->SetChannelCounts(2, 2);
        BuildBuses();
        if (mPlugin->mReceivesMIDI)
            addEventInput(u"Midi In", 1);
        if (mPlugin->mSendsMIDI)
            addEventOutput(u"Midi Out", 1);
        BuildParameters();
        // A provisional rate, so that the plug-in is ready before the host's first setupProcessing
        // replaces it.
        mPlugin->SetSampleRate(44100);
        mPlugin->InitProcessing();
        return kResultOk;
    });
}

// Closes both base classes and clears the mark, so that a later initialize builds everything anew.
// The plug-in itself lives on until the destructor.
tresult PLUGIN_API ZpAudioPluginVST3Adapter::terminate()
{
    mInitialized = false;
    EditControllerEx1::terminate();
    return AudioEffect::terminate();
}

// Replaces the audio buses with one per group of mChannelsPerGroup channels. With groups of 2, 4
// inputs and 6 outputs give Stereo In, Sidechain and Stereo Out 1 to 3. An input side of neither
// one nor two groups gets no input bus.
void ZpAudioPluginVST3Adapter::BuildBuses()
{
    removeAudioBusses();
    // Kept at 1 or more, as it is the divisor below.
    const int32_t w = std::max(mPlugin->mChannelsPerGroup, 1);
    const int32_t inputs = mPlugin->GetInputChannelCount() / w;
    const int32_t outputs = mPlugin->GetOutputChannelCount() / w;
    if (inputs == 1 || inputs == 2)
        addAudioInput(u"Stereo In", mInputArrangement);
    // The flags of 0 leave out kDefaultActive, so the side chain stays off until the host
    // activates it.
    if (inputs == 2)
        addAudioInput(u"Sidechain", mInputArrangement, kAux, 0);
    if (outputs == 1)
        addAudioOutput(u"Stereo Out", mOutputArrangement);
    else
        for (int32_t i = 0; i < outputs; i++)
        {
            const std::u16string name = ZpString("Stereo Out ").Concat(ZpString::FromInteger(i + 1)).ToU16String();
            addAudioOutput(name.c_str(), mOutputArrangement);
        }
}

// Fills the controller's parameter list. A plug-in parameter's id is its index, which ApplyValue,
// getParamNormalized and setState rely on; bypass and the MIDI controllers have ids of their own.
void ZpAudioPluginVST3Adapter::BuildParameters()
{
    parameters.removeAll();
    const int32_t count = mPlugin->GetParameterCount();
    for (int32_t i = 0; i < count; i++)
    {
        String128 title = {};
        ZpString name = mPlugin->GetParameterTitle(i);
        // Hosts list parameters by title, so an untitled one is named by its number: index 4
        // becomes Parameter 5.
        if (name.IsEmpty())
            name = ZpString("Parameter ").Concat(ZpString::FromInteger(i + 1));
        CopyTo128(title, name);
        // One step makes a two-state switch for the host, and 0 steps a continuous control; only
        // type 4 gets the switch.
        const int32 steps = mPlugin->GetParameterType(i) == 4 ? 1 : 0;
        parameters.addParameter(title, nullptr, steps, mPlugin->GetParameterDefaultValue(i),
                                ParameterInfo::kCanAutomate, static_cast<int32>(i), kRootUnitId);
    }
    // The kIsBypass flag lets the host tie its own bypass control to this parameter.
    parameters.addParameter(u"Bypass", nullptr, 1, 0.0, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass,
                            static_cast<int32>(kBypassId), kRootUnitId);
    // VST 3 sends MIDI controllers as parameter changes, so each controller needs a parameter for
    // the host to aim at; getMidiControllerAssignment gives out the ids. The flags of 0 keep them
    // from being offered for automation.
    for (int32_t c = 0; c < kControllerCount; c++)
    {
        String128 title = {};
        CopyTo128(title, ZpString("Controller ").Concat(ZpString::FromInteger(c + 1)));
        parameters.addParameter(title, nullptr, 0, 0.0, 0, static_cast<int32>(kControllerBase + c), kRootUnitId);
    }
}

// Each activation initialises processing again. Switching off does nothing, and the answer is
// kResultOk either way.
tresult PLUGIN_API ZpAudioPluginVST3Adapter::setActive(TBool state)
{
    ZpGuardEntry("ZpAudioPluginVST3Adapter::setActive", [&]() {
        if (state != 0 && mPlugin != nullptr)
            mPlugin->InitProcessing();
    });
    return kResultOk;
}

tresult PLUGIN_API ZpAudioPluginVST3Adapter::setIoMode(IoMode)
{
    return kNotImplemented;
}

// Nothing hangs on this call: InitProcessing runs from initialize, setActive and setupProcessing
// instead.
tresult PLUGIN_API ZpAudioPluginVST3Adapter::setProcessing(TBool)
{
    return kNotImplemented;
}

// The mode, block size and rate are taken over even when the sample format is refused at the end.
tresult PLUGIN_API ZpAudioPluginVST3Adapter::setupProcessing(ProcessSetup& setup)
{
    ZpGuardEntry("ZpAudioPluginVSTAdapter::setupProcessing", [&]() {
        mProcessMode = setup.processMode;
        if (mPlugin == nullptr)
            return;
        if (setup.maxSamplesPerBlock > 0)
        {
            mPlugin->SetMaxBlockSize(setup.maxSamplesPerBlock);
            // Growing the buffers here spares process the allocation. The cap at kMaxBlock keeps a
            // huge announced size from claiming memory to match.
            const int32_t needed = std::min(setup.maxSamplesPerBlock, ZpAudioPlugin::kMaxBlock);
            Silent(needed);
            Spare(needed);
        }
        // NaN, infinite and far-off rates are ignored and the earlier rate stays; the bounds also
        // keep the rounded value within int32_t. A rate of 44099.6 becomes 44100.
        if (std::isfinite(setup.sampleRate) && setup.sampleRate > 100.0 && setup.sampleRate < 1e8)
        {
            mPlugin->SetSampleRate(static_cast<int32_t>(std::floor(setup.sampleRate + 0.5)));
            mPlugin->InitProcessing();
        }
    });
    // Only 32-bit samples are taken, since ProcessBuses reads and writes channelBuffers32 alone.
    if (setup.symbolicSampleSize != kSample32)
        return kResultFalse;
    return AudioEffect::setupProcessing(setup);
}

tresult PLUGIN_API ZpAudioPluginVST3Adapter::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                                SpeakerArrangement* outputs, int32 numOuts)
{
    return ZpGuardEntry("ZpAudioPluginVSTAdapter::setBusArrangements", static_cast<tresult>(kResultFalse),
                        [&]() -> tresult {
                            if (mPlugin == nullptr || numIns < 0 || numOuts < 0 || (numIns > 0 && inputs == nullptr) ||
                                (numOuts > 0 && outputs == nullptr))
                                return kResultFalse;
                            // One arrangement is kept per side, so the first bus speaks for the
                            // others. A side without buses keeps what it has.
                            SpeakerArrangement in = numIns > 0 ? inputs[0] : mInputArrangement;
                            SpeakerArrangement out = numOuts > 0 ? outputs[0] : mOutputArrangement;
                            int32 ci = 0, co = 0;
                            for (int32 i = 0; i < numIns; i++)
                                ci = std::max(ci, SpeakerArr::getChannelCount(inputs[i]));
                            for (int32 i = 0; i < numOuts; i++)
                                co = std::max(co, SpeakerArr::getChannelCount(outputs[i]));
                            const int32 w = std::max(mPlugin->mChannelsPerGroup, 1);
                            // A request wider than a group gets the group's own arrangement.
                            const SpeakerArrangement group = w == 1   ? SpeakerArr::kMono
                                                             : w == 2 ? SpeakerArr::kStereo
                                                                      : SpeakerArr::k80Music;
                            if (w < ci)
                                in = group;
                            if (w < co)
                                out = group;
                            // Judged by the widths asked for, not by the arrangements put in their
                            // place, so a replaced request is still reported as refused.
                            const bool fits = ci <= w && co <= w;
                            // The buses are rebuilt only for a real change, so repeating a request
                            // leaves them alone.
                            if (in != mInputArrangement || out != mOutputArrangement)
                            {
                                mInputArrangement = in;
                                mOutputArrangement = out;
                                BuildBuses();
                                // The channel counts follow the buses, also when the request is
                                // refused: a later request for the same buses changes nothing.
                                mPlugin->SetChannelCounts(SpeakerArr::getChannelCount(in),
                                                          std::max(SpeakerArr::getChannelCount(out), 1));
                            }
                            return fits ? kResultOk : kResultFalse;
                        });
}

// Notes what the host was told, which PrepareProcessing compares with later latencies. A negative
// latency is reported as 0.
uint32 PLUGIN_API ZpAudioPluginVST3Adapter::getLatencySamples()
{
    return ZpGuardEntry("ZpAudioPluginVST3Adapter::getLatencySamples", uint32{0}, [&]() -> uint32 {
        if (mPlugin == nullptr)
            return 0;
        mLastLatency = std::max(mPlugin->GetReportedLatency(), 0);
        return static_cast<uint32>(mLastLatency);
    });
}

// A negative tail is reported as 0, which VST 3 takes as no tail.
uint32 PLUGIN_API ZpAudioPluginVST3Adapter::getTailSamples()
{
    return ZpGuardEntry("ZpAudioPluginVST3Adapter::getTailSamples", uint32{0}, [&]() -> uint32 {
        mLastTail = mPlugin != nullptr ? std::max(mPlugin->GetTailSize(), 0) : 0;
        return static_cast<uint32>(mLastTail);
    });
}

// Routes one normalised value by its id to bypass, a plug-in parameter or a MIDI controller. It
// does not check mPlugin, so callers must have done so. fromProcess is true for calls made within
// a block, where the editor is not updated from here. The result is false for an unknown id or a
// value that is not finite.
bool ZpAudioPluginVST3Adapter::ApplyValue(ParamID id, double value, bool fromProcess)
{
    if (!std::isfinite(value))
        return false;
    value = std::clamp(value, 0.0, 1.0);
    if (id == kBypassId)
    {
        mPlugin->mBypass = value > 0.5;
        if (!fromProcess)
            mPlugin->UpdateEditor();
        return true;
    }
    if (id < static_cast<ParamID>(mPlugin->GetParameterCount()))
    {
        // The plug-in is reporting an edit of its own just now. A value that comes back from the
        // host meanwhile counts as handled but is not set again.
        if (mAutomating)
            return true;
        if (fromProcess)
            mPlugin->SetParameterIfChanged(static_cast<int32_t>(id), value);
        else
            mPlugin->SetParameter(static_cast<int32_t>(id), value);
        return true;
    }
    if (id >= kControllerBase && id < kControllerBase + kControllerCount)
    {
        // The song position is the one from an earlier block, as process applies controllers
        // before it reads the new context.
        const double time = mPlugin->mTime.mSongPosition;
        // Controller 129 is pitch bend in VST 3, with its centre at 0.5. The range 0 to 1 is
        // stretched to -1 to 1, so 0.5 gives 0 and 0.75 gives 0.5.
        if (id == kControllerBase + 129)
            mPlugin->ProcessPitchBend(0, time, 0, 2.0 * value - 1.0);
        else
            mPlugin->ProcessMIDIController(0, time, 0, static_cast<int32_t>(id - kControllerBase), value);
        return true;
    }
    return false;
}

// Brings in the controller values that setParamNormalized left between blocks. The common flag
// spares the usual block the walk through the slots. A slot holds one value, so of several changes
// since the last block only the latest arrives.
void ZpAudioPluginVST3Adapter::ApplyPendingControllers()
{
    if (!mAnyPendingController.exchange(false, std::memory_order_acquire))
        return;
    // The common flag is already cleared at this point, so a value arriving during the loop sets
    // it again and is met in this pass or the next. Acquiring a slot's flag makes the value stored
    // before it visible.
    for (int32_t c = 0; c < kControllerCount; c++)
        if (mPendingController[c].exchange(false, std::memory_order_acquire))
            ApplyValue(kControllerBase + static_cast<ParamID>(c),
                       mPendingControllerValue[c].load(std::memory_order_relaxed), true);
}

// Carries the host's transport into the plug-in ahead of the block's events and audio. Tempo, time
// signature and positions that are missing or unusable keep their earlier values, while a missing
// cycle is written as -1 for both ends.
void ZpAudioPluginVST3Adapter::ReadContext(const ProcessContext& context)
{
    ZpAudioPlugin::Transport& transport = mPlugin->mTransport;
    transport.mTimeInfoMark1 = true;
    transport.mTimeInfoMark2 = true;
    // The transport's start and position reach every plug-in (its free-running parts follow them).
    mPlugin->SetHostTransport(true, (context.state & ProcessContext::kPlaying) != 0,
                              static_cast<double>(context.projectTimeSamples));
    // A plug-in that does not use host time is done with the playing state and sample position
    // just passed on.
    if (!mPlugin->mUsesHostTime)
        return;
    // Cleared for each block, so a jump is flagged only in the block where it is found.
    transport.mPositionJumped = false;
    ZpHostTimeInfo& info = mPlugin->mTime;
    if ((context.state & ProcessContext::kProjectTimeMusicValid) != 0 && std::isfinite(context.projectTimeMusic))
        info.mSongPosition = context.projectTimeMusic;
    if ((context.state & ProcessContext::kTempoValid) != 0 && std::isfinite(context.tempo) && context.tempo > 0.0)
        info.mTempo = context.tempo;
    if ((context.state & ProcessContext::kTimeSigValid) != 0 && context.timeSigNumerator > 0 &&
        context.timeSigDenominator > 0)
    {
        info.mNumerator = context.timeSigNumerator;
        info.mDenominator = context.timeSigDenominator;
    }
    if ((context.state & ProcessContext::kBarPositionValid) != 0 && std::isfinite(context.barPositionMusic))
    {
        // Rounds the bar start to a whole beat of the time signature, counted in quarter notes. A
        // denominator of 8 gives m = 2, so 3.4 becomes floor(6.8 + 0.5) / 2 = 3.5; with a
        // denominator of 4, m is 1 and the result is 3. Denominators below 4 also use 1, since the
        // integer division gives 0.
        const int32_t m = std::max(info.mDenominator / 4, 1);
        info.mBarStart = std::floor(m * context.barPositionMusic + 0.5) / m;
    }
    // A cycle whose end does not lie after its start is treated as no cycle.
    if ((context.state & ProcessContext::kCycleActive) != 0 && std::isfinite(context.cycleStartMusic) &&
        std::isfinite(context.cycleEndMusic) && context.cycleEndMusic - 1e-20 > context.cycleStartMusic)
    {
        mPlugin->mCycleStart = context.cycleStartMusic;
        mPlugin->mCycleEnd = context.cycleEndMusic;
    }
    else
        mPlugin->mCycleStart = mPlugin->mCycleEnd = -1.0;
    // Remembered before the update, to tell at the end whether this block changed the playing
    // state.
    const bool wasPlaying = transport.mPlaying;
    if ((context.state & ProcessContext::kPlaying) != 0)
    {
        // A move of more than 2 quarter notes since the last playing block counts as a jump, and
        // mPlaying then keeps its old value for this block. Starting at 50 after a last position
        // of 0 flags the jump first; the next block, at about 50, sets mPlaying.
        if (std::abs(mLastSongPosition - info.mSongPosition) > 2.0)
            transport.mPositionJumped = true;
        else
            transport.mPlaying = true;
        mLastSongPosition = info.mSongPosition;
    }
    else
        transport.mPlaying = false;
    transport.mPlayingChanged = wasPlaying != transport.mPlaying;
}

namespace {

// Grows a buffer to the next power of two at or above count, zeroed; reused while it is long enough.
float* Grown(std::vector<float>& buffer, int32_t count)
{
    // Counts of 0 or less still ask for one sample, so the pointer refers to real storage. A count
    // of 5000 gives 8192.
    const size_t needed = static_cast<size_t>(std::max(count, 1));
    if (buffer.size() < needed)
        buffer.assign(std::bit_ceil(needed), 0.0f); // only for a block beyond the announced size
    return buffer.data();
}

} // namespace

// One zeroed buffer stands in for each missing input channel and is not cleared between blocks, so
// it relies on ProcessAudio leaving its inputs unwritten. Growing it moves the storage, so
// pointers handed out within one block must all come from the same count.
float* ZpAudioPluginVST3Adapter::Silent(int32_t count)
{
    return Grown(mSilent, count);
}

// Takes the output of channels for which the host gives no buffer. These channels share it, and
// what lands there is dropped.
float* ZpAudioPluginVST3Adapter::Spare(int32_t count)
{
    return Grown(mSpare, count);
}

tresult PLUGIN_API ZpAudioPluginVST3Adapter::process(ProcessData& data)
{
    return ZpGuardEntry("ZpAudioPluginVST3Adapter::process", static_cast<tresult>(kResultOk), [&]() -> tresult {
        if (mPlugin == nullptr)
            return kResultOk;
        // This thread runs the block until the guard ends, also when something throws.
        ZpProcessingThreadGuard processing(mOutgoing.GetProcessingThread());
        ApplyPendingControllers();
        // Parameter changes, also in a flush without samples. The plug-in's parameters follow every
        // point of their queues at its offset; bypass and controllers take the last point.
        const bool audio = data.numSamples > 0 && (data.numInputs > 0 || data.numOutputs > 0);
        if (IParameterChanges* changes = data.inputParameterChanges)
        {
            const int32 queues = changes->getParameterCount();
            const ParamID parameterCount = static_cast<ParamID>(mPlugin->GetParameterCount());
            for (int32 q = 0; q < queues; q++)
            {
                IParamValueQueue* queue = changes->getParameterData(q);
                if (queue == nullptr)
                    continue;
                const ParamID id = queue->getParameterId();
                const int32 points = queue->getPointCount();
                int32 offset = 0;
                ParamValue value = 0.0;
                // Points are queued with their offsets only when audio follows in this call. For a
                // queue with 0.2 at offset 10 and 0.8 at offset 300, a block with audio adds both
                // points, while a flush sets 0.8 at once. During the plug-in's own edit the queue
                // goes to ApplyValue, which leaves the parameter alone.
                if (audio && id < parameterCount && !mAutomating)
                {
                    for (int32 p = 0; p < points; p++)
                        if (queue->getPoint(p, offset, value) == kResultOk && std::isfinite(value))
                            mPlugin->AddAutomationPoint(static_cast<int32_t>(id),
                                                        std::clamp<int32>(offset, 0, data.numSamples - 1), value);
                }
                else if (points > 0 && queue->getPoint(points - 1, offset, value) == kResultOk)
                    ApplyValue(id, value, true);
            }
        }
        // A flush ends here, as transport, events and audio all need samples to refer to.
        if (data.numSamples <= 0)
            return kResultOk;
        // Without a context the plug-in is told that there is no host transport, with -1 in place
        // of a position.
        if (data.processContext != nullptr)
            ReadContext(*data.processContext);
        else
            mPlugin->SetHostTransport(false, false, -1.0);
        if (IEventList* events = data.inputEvents)
        {
            const int32 count = events->getEventCount();
            for (int32 i = 0; i < count; i++)
            {
                Event e{};
                if (events->getEvent(i, e) != kResultOk)
                    continue;
                // Offsets and times at the processing rate, as the VST 2 adapter's events get them.
                const int32_t offset = std::clamp<int32_t>(e.sampleOffset, 0, data.numSamples - 1);
                switch (e.type)
                {
                // Channel and pitch arrive as plain integers, so a note outside 16 channels or 128
                // pitches is dropped rather than bent into range. Velocity is only limited to 0 to
                // 1.
                case Event::kNoteOnEvent:
                    if (e.noteOn.channel >= 0 && e.noteOn.channel < 16 && e.noteOn.pitch >= 0 && e.noteOn.pitch < 128 &&
                        std::isfinite(e.noteOn.velocity))
                        mPlugin->HostNoteEvent(offset, e.noteOn.channel, e.noteOn.pitch,
                                               std::clamp(static_cast<double>(e.noteOn.velocity), 0.0, 1.0), true);
                    break;
                case Event::kNoteOffEvent:
                    if (e.noteOff.channel >= 0 && e.noteOff.channel < 16 && e.noteOff.pitch >= 0 &&
                        e.noteOff.pitch < 128 && std::isfinite(e.noteOff.velocity))
                        mPlugin->HostNoteEvent(offset, e.noteOff.channel, e.noteOff.pitch,
                                               std::clamp(static_cast<double>(e.noteOff.velocity), 0.0, 1.0), false);
                    break;
                case Event::kDataEvent:
                    if (e.data.bytes != nullptr && e.data.size >= 1)
                    {
                        // Short messages are filled up with zeros and longer ones cut to three
                        // bytes, so HostMIDIEvent gets a full array each time. A single byte is
                        // passed on as that byte, 0, 0.
                        uint8_t bytes[3] = {0, 0, 0};
                        std::memcpy(bytes, e.data.bytes, std::min<uint32>(e.data.size, 3));
                        mPlugin->HostMIDIEvent(offset, bytes);
                    }
                    break;
                default:
                    break;
                }
            }
        }
        // A call with samples but no buses has still had its transport and events handled above.
        if (audio)
            ProcessBuses(data);
        // Taken after the audio, so that notes the plug-in sent while processing can leave with
        // the same block.
        if (data.outputEvents != nullptr)
            mOutgoing.Take([&](Event& event) { data.outputEvents->addEvent(event); });
        return kResultOk;
    });
}

// Lays the host's buses out in flat pointer arrays with 8 slots per group: channel c of bus g goes
// to slot 8 * g + c, so the second channel of the second bus is slot 9. The plug-in's groups
// decide how many buses are looked at, whatever number the host passes.
void ZpAudioPluginVST3Adapter::ProcessBuses(ProcessData& data)
{
    // Only the buses and channels the host gave; silence for the missing ones.
    const int32_t w = std::clamp(mPlugin->mChannelsPerGroup, 1, 8);
    const int32_t inGroups = std::min(mPlugin->GetInputChannelCount() / w, ZpAudioPlugin::kGroups);
    const int32_t outGroups = std::min(mPlugin->GetOutputChannelCount() / w, ZpAudioPlugin::kGroups);
    // Only the part in use is cleared, with at least one group's worth: 1 input group and 3 output
    // groups clear 24 slots in each array. A slot left null stands for a channel that is not
    // there.
    const int32_t slots = 8 * std::max({inGroups, outGroups, 1});
    float* in[ZpAudioPlugin::kChannelSlots];
    float* out[ZpAudioPlugin::kChannelSlots];
    std::fill(in, in + slots, nullptr);
    std::fill(out, out + slots, nullptr);
    const int32_t n = data.numSamples;
    for (int32_t g = 0; g < inGroups; g++)
    {
        const AudioBusBuffers* bus = data.inputs != nullptr && g < data.numInputs ? &data.inputs[g] : nullptr;
        const int32_t channels = bus != nullptr ? std::clamp(bus->numChannels, 0, 8) : 0;
        for (int32_t c = 0; c < std::max(channels, w); c++)
        {
            float* buffer = c < channels && bus->channelBuffers32 != nullptr ? bus->channelBuffers32[c] : nullptr;
            // Silence replaces a declared channel without a buffer and the channels of a missing
            // bus. A bus narrower than the group leaves the further slots null, so a mono bus in a
            // stereo group fills slot 0 and leaves slot 1 null. The first slot of a group is
            // always filled, even for a bus with no channels.
            if (buffer == nullptr && (c < channels || bus == nullptr || c == 0))
                buffer = Silent(n);
            in[8 * g + c] = buffer;
        }
    }
    for (int32_t g = 0; g < outGroups; g++)
    {
        const AudioBusBuffers* bus = data.outputs != nullptr && g < data.numOutputs ? &data.outputs[g] : nullptr;
        const int32_t channels = bus != nullptr ? std::clamp(bus->numChannels, 0, 8) : 0;
        for (int32_t c = 0; c < std::max(channels, w); c++)
        {
            float* buffer = c < channels && bus->channelBuffers32 != nullptr ? bus->channelBuffers32[c] : nullptr;
            // Follows the input rule with the spare buffer, except that a bus with no channels
            // leaves its first slot null too.
            if (buffer == nullptr && (c < channels || bus == nullptr))
                buffer = Spare(n);
            out[8 * g + c] = buffer;
        }
    }
    mPlugin->ProcessAudio(in, out, n, true);
    // Silence flags of what the host receives.
    if (data.outputs != nullptr)
        for (int32 b = 0; b < data.numOutputs; b++)
        {
            AudioBusBuffers& bus = data.outputs[b];
            // Whatever flags the host left are dropped before the new ones are set. Bit c stands
            // for channel c, so a stereo bus with both channels silent gets 3.
            bus.silenceFlags = 0;
            // The flags are a 64-bit mask, so no channel beyond 64 could be marked.
            const int32_t channels = std::clamp(bus.numChannels, 0, 64);
            for (int32_t c = 0; c < channels && bus.channelBuffers32 != nullptr; c++)
                if (bus.channelBuffers32[c] != nullptr && IsSilent(bus.channelBuffers32[c], n))
                    bus.silenceFlags |= uint64{1} << c;
        }
}

// Writes the plug-in's settings to the stream as one block of bytes. An empty result, a failed
// write or a short one is reported as kResultFalse, so the host does not take a partial state for
// a full one.
tresult PLUGIN_API ZpAudioPluginVST3Adapter::getState(IBStream* state)
{
    return ZpGuardEntry("ZpAudioPluginVSTAdapter::getState", static_cast<tresult>(kResultFalse), [&]() -> tresult {
        ZpAudioEffectPluginToAudioPluginAdapter* adapter = AsEffectAdapter(mPlugin);
        if (state == nullptr || adapter == nullptr)
            return kResultFalse;
        ZpSettingsDocument document;
        // With true, Store fills the document from the plug-in; setState passes false for the way
        // back.
        adapter->Store(document, true);
        std::vector<uint8_t> bytes = document.Save();
        if (bytes.empty())
            return kResultFalse;
        int32 written = 0;
        const tresult result = state->write(bytes.data(), static_cast<int32>(bytes.size()), &written);
        return result == kResultOk && written == static_cast<int32>(bytes.size()) ? kResultOk : kResultFalse;
    });
}

// Gathers the whole stream before anything is applied, then brings the controller's own parameter
// values into line and tells the host to read them again.
tresult PLUGIN_API ZpAudioPluginVST3Adapter::setState(IBStream* state)
{
    return ZpGuardEntry("ZpAudioPluginVSTAdapter::setState", static_cast<tresult>(kResultFalse), [&]() -> tresult {
        ZpAudioEffectPluginToAudioPluginAdapter* adapter = AsEffectAdapter(mPlugin);
        if (state == nullptr || adapter == nullptr)
            return kResultFalse;
        std::vector<uint8_t> bytes;
        uint8_t piece[kStatePiece];
        for (;;)
        {
            int32 got = 0;
            const tresult result = state->read(piece, kStatePiece, &got);
            // The count comes from the host's stream; one larger than the piece would make the
            // insert below read past the buffer.
            if (got < 0 || got > kStatePiece)
                return kResultFalse;
            bytes.insert(bytes.end(), piece, piece + got);
            // Checked after each piece, so an endless stream is given up at most one piece beyond
            // the limit.
            if (bytes.size() > ZpSettingsDocument::kMaxStoredSize)
                return kResultFalse;
            // Tested after the insert, so bytes that came along with a failing or final read are
            // kept.
            if (result != kResultOk || got == 0)
                break; // short reads go on until nothing comes
        }
        ZpSettingsDocument document;
        if (!document.Load(bytes.data(), bytes.size()))
            return kResultFalse; // the plug-in stays as it was
        adapter->Store(document, false);
        // The controller side keeps copies of the normalised values, which would otherwise still
        // show the state before the load.
        for (int32_t i = 0; i < mPlugin->GetParameterCount(); i++)
            if (Parameter* parameter = parameters.getParameter(static_cast<ParamID>(i)))
                parameter->setNormalized(mPlugin->GetParameter(i));
        if (Parameter* bypass = parameters.getParameter(kBypassId))
            bypass->setNormalized(mPlugin->mBypass.load() ? 1.0 : 0.0);
        // Makes the host fetch the parameter values anew, as they changed without an edit.
        if (componentHandler != nullptr)
            componentHandler->restartComponent(kParamValuesChanged);
        return kResultOk;
    });
}

// Component and controller are one object, so setState has already brought both sides up to date.
tresult PLUGIN_API ZpAudioPluginVST3Adapter::setComponentState(IBStream*)
{
    return kNotImplemented;
}

// Reads bypass and parameters from the plug-in itself rather than from the controller's copies, so
// changes made by the plug-in are seen too.
ParamValue PLUGIN_API ZpAudioPluginVST3Adapter::getParamNormalized(ParamID id)
{
    return ZpGuardEntry("ZpAudioPluginVST3Adapter::getParamNormalized", ParamValue{0.0}, [&]() -> ParamValue {
        if (mPlugin == nullptr)
            return 0.0;
        if (id == kBypassId)
            return mPlugin->mBypass.load() ? 1.0 : 0.0;
        // MIDI controllers only pass values in, so there is nothing to read back and the answer is
        // 0.
        if (id >= kControllerBase)
            return 0.0;
        if (id < static_cast<ParamID>(mPlugin->GetParameterCount()))
            return mPlugin->GetParameter(static_cast<int32_t>(id));
        return 0.0;
    });
}

// The base class stores its copy first and turns unknown ids away. Bypass and plug-in parameters
// are then applied at once, while MIDI controllers are left for process, so that they reach the
// plug-in within its processing.
tresult PLUGIN_API ZpAudioPluginVST3Adapter::setParamNormalized(ParamID id, ParamValue value)
{
    return ZpGuardEntry("ZpAudioPluginVST3Adapter::setParamNormalized", static_cast<tresult>(kResultFalse),
                        [&]() -> tresult {
                            if (mPlugin == nullptr || !std::isfinite(value))
                                return kResultFalse;
                            const tresult result = EditControllerEx1::setParamNormalized(id, value);
                            if (result != kResultOk)
                                return result; // unknown id
                            if (id >= kControllerBase && id < kControllerBase + kControllerCount)
                            {
                                const size_t c = id - kControllerBase;
                                // The order matters: first the value, then the controller's flag,
                                // then the common flag. The release stores make sure that whoever
                                // sees a flag also sees the value behind it.
                                mPendingControllerValue[c].store(static_cast<float>(std::clamp(value, 0.0, 1.0)),
                                                                 std::memory_order_relaxed);
                                mPendingController[c].store(true, std::memory_order_release);
                                mAnyPendingController.store(true, std::memory_order_release);
                                return result;
                            }
                            ApplyValue(id, value, false);
                            return result;
                        });
}

// Formats the value passed in, which need not be the current one. A controller value that is not
// finite is shown as 0.
tresult PLUGIN_API ZpAudioPluginVST3Adapter::getParamStringByValue(ParamID id, ParamValue value, String128 string)
{
    return ZpGuardEntry("ZpAudioPluginVST3Adapter::getParamStringByValue", static_cast<tresult>(kResultFalse),
                        [&]() -> tresult {
                            if (string == nullptr || mPlugin == nullptr)
                                return kInvalidArgument;
                            ZpString text;
                            if (id == kBypassId)
                                text = value > 0.5 ? ZpString("On") : ZpString("Off");
                            else if (id >= kControllerBase && id < kControllerBase + kControllerCount)
                                text = ZpString::FromDouble(std::isfinite(value) ? value : 0.0, 3);
                            else if (id < static_cast<ParamID>(mPlugin->GetParameterCount()))
                                text = mPlugin->GetParameterValueNameFrom01(static_cast<int32_t>(id), value);
                            else
                                return kResultFalse;
                            CopyTo128(string, text);
                            return kResultOk;
                        });
}

tresult PLUGIN_API ZpAudioPluginVST3Adapter::getParamValueByString(ParamID id, TChar* string, ParamValue& value)
{
    return ZpGuardEntry(
        "ZpAudioPluginVST3Adapter::getParamValueByString", static_cast<tresult>(kResultFalse), [&]() -> tresult {
            if (string == nullptr || mPlugin == nullptr)
                return kInvalidArgument;
            // Reads at most 128 characters, in case the host's text has no terminator.
            const ZpString text(string, strnlen16(string, 128));
            if (id == kBypassId)
            {
                // The word On in any case, or a number above 0.5, switches bypass on; other text
                // gives 0.
                value = text.CompareNoCase(ZpString("On")) == 0 || text.ToDouble() > 0.5 ? 1.0 : 0.0;
                return kResultOk;
            }
            if (id >= static_cast<ParamID>(mPlugin->GetParameterCount()))
                return kResultFalse;
            value = std::clamp(mPlugin->ParseParameterValueName(static_cast<int32_t>(id), text), 0.0, 1.0);
            return kResultOk;
        });
}

IPlugView* PLUGIN_API ZpAudioPluginVST3Adapter::createView(FIDString name)
{
    return ZpGuardEntry("ZpAudioPluginVST3Adapter::createView", static_cast<IPlugView*>(nullptr), [&]() -> IPlugView* {
        if (mPlugin == nullptr || !mPlugin->HasEditor() || !ZpPluginEditorsOffered() ||
            (name != nullptr && std::strcmp(name, "editor") != 0))
            return nullptr;
        auto* view = new ZpEditor(this);
        // Noted so that the destructor can cut off a view the host still holds.
        mViews.push_back(view);
        return view;
    });
}

// Bus and channel are ignored, so a controller has the same parameter on every channel. Number 7
// gives kControllerBase + 7, and ApplyValue subtracts the base again to get 7.
tresult PLUGIN_API ZpAudioPluginVST3Adapter::getMidiControllerAssignment(int32, int16, CtrlNumber number, ParamID& id)
{
    if (number < 0 || number >= kControllerCount)
        return kResultFalse;
    id = kControllerBase + static_cast<ParamID>(number);
    return kResultTrue;
}

// Reports a parameter change made by the plug-in as a complete gesture of begin, perform and end.
// The index is checked first because ParamID is unsigned, and -1 would turn into a huge id.
void ZpAudioPluginVST3Adapter::SendAutomation(int32_t index, double value)
{
    ZpGuardEntry("ZpAudioPluginVSTAdapter::SendAutomation", [&]() {
        if (mPlugin == nullptr || index < 0 || index >= mPlugin->GetParameterCount() || componentHandler == nullptr ||
            !std::isfinite(value))
            return;
        // Hosts may answer performEdit by calling setParamNormalized straight away; while this is
        // set, ApplyValue does not pass that value on to the plug-in again.
        mAutomating = true;
        componentHandler->beginEdit(static_cast<ParamID>(index));
        componentHandler->performEdit(static_cast<ParamID>(index), value);
        componentHandler->endEdit(static_cast<ParamID>(index));
        mAutomating = false;
    });
}

// The same gesture for the bypass parameter. ApplyValue deals with bypass before it looks at
// mAutomating, so an echo from the host does set mBypass, to the value just sent.
void ZpAudioPluginVST3Adapter::SendBypassAutomation(bool on)
{
    ZpGuardEntry("ZpAudioPluginVSTAdapter::SendBypassAutomation", [&]() {
        if (componentHandler == nullptr)
            return;
        mAutomating = true;
        componentHandler->beginEdit(kBypassId);
        componentHandler->performEdit(kBypassId, on ? 1.0 : 0.0);
        componentHandler->endEdit(kBypassId);
        mAutomating = false;
    });
}

// Turns a note message from the plug-in into a VST 3 event and queues it for the end of process.
// Messages other than note on and note off are dropped.
void ZpAudioPluginVST3Adapter::GenerateMIDIEvent(int32_t delta, const uint8_t* bytes)
{
    ZpGuardEntry("ZpAudioPluginVSTAdapter::GenerateMIDIEvent", [&]() {
        if (bytes == nullptr)
            return;
        // The upper four bits hold the kind of message and the lower four the channel: 0x93 gives
        // 9, a note on, with channel 3.
        const uint8_t kind = bytes[0] >> 4;
        if (kind != 8 && kind != 9)
            return;
        Event e{};
        e.busIndex = 0;
        e.sampleOffset = std::max(delta, 0);
        if (kind == 9)
        {
            e.type = Event::kNoteOnEvent;
            e.noteOn.channel = static_cast<int16>(bytes[0] & 0x0F);
            e.noteOn.pitch = static_cast<int16>(bytes[1] & 0x7F);
            // Maps 0 to 127 onto 0 to 1, so 127 gives 1.0 and 64 about 0.504. The mask keeps a
            // stray top bit from pushing the value beyond 1.
            e.noteOn.velocity = static_cast<float>((bytes[2] & 0x7F) / 127.0);
            // An id of -1 means that the note has none, so a note off is matched by channel and
            // pitch.
            e.noteOn.noteId = -1;
        }
        else
        {
            e.type = Event::kNoteOffEvent;
            e.noteOff.channel = static_cast<int16>(bytes[0] & 0x0F);
            e.noteOff.pitch = static_cast<int16>(bytes[1] & 0x7F);
            e.noteOff.velocity = static_cast<float>((bytes[2] & 0x7F) / 127.0);
            e.noteOff.noteId = -1;
        }
        mOutgoing.Push(e);
    });
}

void ZpAudioPluginVST3Adapter::PrepareProcessing()
{
    if (mPlugin == nullptr)
        return;
    // Limited to 0 or more just as in getLatencySamples, so that the two values compare like for
    // like. mLastLatency is left alone here and moves on when the host asks for the latency again.
    const int32_t latency = std::max(mPlugin->GetReportedLatency(), 0);
    // A change after the host read the latency is signalled.
    if (mLastLatency >= 0 && latency != mLastLatency && componentHandler != nullptr)
        componentHandler->restartComponent(kLatencyChanged);
}

// Asks the host's frame to resize the open view. The result is false without a frame or view, and
// when the host refuses.
bool ZpAudioPluginVST3Adapter::ChangeEditorSize(int32_t width, int32_t height)
{
    if (mPlugFrame == nullptr || mView == nullptr)
        return false;
    // With left and top at 0, the right and bottom edges are the width and height themselves.
    ViewRect rect(0, 0, width, height);
    return mPlugFrame->resizeView(mView, &rect) == kResultTrue;
}
