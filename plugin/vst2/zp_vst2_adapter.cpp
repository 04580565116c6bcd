/*
 * Connects a ZpAudioPlugin to a VST 2 host: host calls arrive as AudioEffectX overrides and are
 * passed to mPlugin, and automation, MIDI and latency changes go back through the host callback.
 * For a block, PerformProcessing reads the host's time, regroups the channel pointers, runs the
 * plug-in and then sends the MIDI queued in mOutgoing. Events arriving through processEvents reach
 * the plug-in ahead of that. State is saved and restored through a ZpSettingsDocument. The
 * constructor sets the plug-in's properties, channel counts and synth flag before resume and the
 * first InitProcessing, and the adapter owns the plug-in from then on.
 */
#include "plugin/vst2/zp_vst2_adapter.h"
#include "plugin/vst2/zp_vst2_editor.h"

#include "core/zp_exception.h"
#include "plugin/framework/zp_effect_adapter.h"
#include "plugin/framework/zp_framework_helpers.h"
#include "plugin/framework/zp_plugin_module.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vst2 {

namespace {

// Null for a null plug-in and for one of another class. The chunk calls then return 0, as only the
// effect adapter has the Store they need.
ZpAudioEffectPluginToAudioPluginAdapter* AsEffectAdapter(ZpAudioPlugin* plugin)
{
    return dynamic_cast<ZpAudioEffectPluginToAudioPluginAdapter*>(plugin);
}

} // namespace

// The parameter count is handed to the base once, here. A null plug-in gives an adapter with no
// parameters, and construction stops after the buffers are cleared.
ZpAudioPluginVSTAdapter::ZpAudioPluginVSTAdapter(audioMasterCallback hostCallback, ZpAudioPlugin* plugin,
                                                 int32_t uniqueId)
    : AudioEffectX(hostCallback, 0, plugin != nullptr ? plugin->GetParameterCount() : 0)
    , mPlugin(plugin)
{
    // Balanced by ZpPluginInstanceDestroyed in the destructor, also when the plug-in is null.
    ZpPluginInstanceCreated();
    std::memset(mSending, 0, sizeof(mSending));
    std::memset(&mEvents, 0, sizeof(mEvents));
    if (mPlugin == nullptr)
        return;
    ZpGuardEntry("ZpAudioPluginVSTAdapter::ZpAudioPluginVSTAdapter", [&]() {
        mPlugin->mHostType = "VST";
        mPlugin->mHostAdapter = this;
        mInputs = mPlugin->GetInputChannelCount();
        mOutputs = mPlugin->GetOutputChannelCount();
        if (hostCallback != nullptr)
        {
            mHostVersion = getMasterVersion();
            // Hosts that report a version below 2300 get at most two inputs and two outputs. With
            // six of each, cut is 2 and both counts become 2. A plug-in without inputs is left as
            // it is.
            if (mHostVersion < 2300 && mInputs >= 1)
            {
                const int32_t cut = std::min(mInputs, 2);
                mPlugin->mInputNames.resize(static_cast<size_t>(cut));
                mPlugin->mOutputNames.resize(static_cast<size_t>(std::min(mOutputs, cut)));
                mInputs = cut;
                mOutputs = std::min(mOutputs, 2);
                // One stereo group; a single channel stays one mono group rather than none.
                mPlugin->mChannelsPerGroup = cut;
            }
            // Hosts below version 100 are told of at least two inputs. mInputs keeps the real
            // number, and PerformProcessing uses the smaller of the two, so the extra input is not
            // read.
            int32_t reportedInputs = mInputs;
            if (mHostVersion < 100 && reportedInputs < 2)
                reportedInputs = 2;
            canProcessReplacing(true);
            programsAreChunks(true);
            setNumInputs(reportedInputs);
            setNumOutputs(mOutputs);
            setUniqueID(uniqueId);
            // Must come before resume, which looks at the synth flag to decide whether to ask for
            // events.
            isSynth(mPlugin->mReceivesMIDI && mPlugin->GetInputChannelCount() == 0);
            // mConstructed is set at the end of the constructor, so this first latency is reported
            // without an ioChanged.
            PrepareProcessing();
            resume();
        }
        // effFlagsHasEditor only for a plug-in that has one, where it can be drawn.
        if (mPlugin->HasEditor() && ZpPluginEditorsOffered())
            setEditor(new ZpEditor(this));
        // Needed for an adapter without a host callback, where the resume above has not run.
        mPlugin->InitProcessing();
        mAutomating = false;
        mConstructed = true;
    });
}

// The plug-in is deleted here. Its pointer back to this adapter is cleared first, so that it does
// not lead to a half-destroyed object while the plug-in is torn down.
ZpAudioPluginVSTAdapter::~ZpAudioPluginVSTAdapter()
{
    ZpGuardEntry("ZpAudioPluginVSTAdapter::~ZpAudioPluginVSTAdapter", [&]() {
        if (mPlugin != nullptr)
            mPlugin->mHostAdapter = nullptr;
        delete mPlugin;
    });
    mPlugin = nullptr;
    ZpPluginInstanceDestroyed();
}

// The size is the room in the target, not the length of the text. The narrow copy has to live
// until CopyString has read it.
void ZpAudioPluginVSTAdapter::CopyText(char* target, const ZpString& text, size_t size)
{
    if (target == nullptr)
        return;
    const ZpMemoryBlock narrow = text.ToNarrow(true);
    CopyString(target, reinterpret_cast<const char*>(narrow.GetData()), size);
}

// The base keeps the rate as given, while the plug-in gets a whole number: 44099.98 becomes 44100.
// NaN, infinity, zero and negative rates are dropped before either sees them. A rate that rounds
// to 100 or less, or to 100000000 or more, reaches the base alone. InitProcessing follows
// SetSampleRate so that it runs with the new rate.
void ZpAudioPluginVSTAdapter::setSampleRate(float newSampleRate)
{
    ZpGuardEntry("ZpAudioPluginVSTAdapter::setSampleRate", [&]() {
        if (!std::isfinite(newSampleRate) || newSampleRate <= 0.0f)
            return;
        AudioEffectX::setSampleRate(newSampleRate);
        const double rounded = std::floor(static_cast<double>(newSampleRate) + 0.5);
        if (rounded > 100.0 && rounded < 100000000.0 && mPlugin != nullptr)
        {
            mPlugin->SetSampleRate(static_cast<int32_t>(rounded));
            mPlugin->InitProcessing();
        }
    });
}

void ZpAudioPluginVSTAdapter::setBlockSize(VstInt32 newBlockSize)
{
    ZpGuardEntry("ZpAudioPluginVSTAdapter::setBlockSize", [&]() {
        AudioEffectX::setBlockSize(newBlockSize);
        // The base takes whatever size the host gives; the plug-in hears of positive sizes only.
        if (mPlugin != nullptr && newBlockSize > 0)
            mPlugin->SetMaxBlockSize(newBlockSize);
    });
}

// Asks the host for events when the plug-in is a synth or receives MIDI, then initialises the
// processing anew. The constructor calls it as well.
void ZpAudioPluginVSTAdapter::resume()
{
    ZpGuardEntry("ZpAudioPluginVSTAdapter::resume", [&]() {
        if (mPlugin == nullptr)
            return;
        // A local array, because canDo takes a pointer to non-const characters.
        char text[] = "receiveVstMidiEvent";
        if ((cEffect.flags & effFlagsIsSynth) != 0 || canDo(text) == 1)
            wantEvents(1);
        mPlugin->InitProcessing();
    });
}

// Ignored while SendAutomation is running: setParameterAutomated of the VST kit calls setParameter
// itself, and the value that came from the plug-in would be written back into it.
void ZpAudioPluginVSTAdapter::setParameter(VstInt32 index, float value)
{
    ZpGuardEntry("ZpAudioPluginVSTAdapter::setParameter", [&]() {
        if (!mAutomating && mPlugin != nullptr)
            mPlugin->SetParameter(index, value);
    });
}

float ZpAudioPluginVSTAdapter::getParameter(VstInt32 index)
{
    return ZpGuardEntry("ZpAudioPluginVSTAdapter::getParameter", 0.0f, [&]() -> float {
        return mPlugin != nullptr ? static_cast<float>(mPlugin->GetParameter(index)) : 0.0f;
    });
}

void ZpAudioPluginVSTAdapter::getParameterName(VstInt32 index, char* text)
{
    ZpGuardEntry("ZpAudioPluginVSTAdapter::getParameterName", [&]() {
        // The title the VST 3 interface shows.
        ZpString title = mPlugin->GetParameterTitle(index);
        // The number shown counts from one, so a parameter at index 0 without a title becomes
        // "Parameter 1".
        if (title.IsEmpty())
            title = ZpString("Parameter ").Concat(ZpString::FromInteger(index + 1));
        CopyText(text, title, kVstTextScratchSize);
    });
}

void ZpAudioPluginVSTAdapter::getParameterDisplay(VstInt32 index, char* text)
{
    ZpGuardEntry("ZpAudioPluginVSTAdapter::getParameterDisplay",
                 [&]() { CopyText(text, mPlugin->GetParameterValueName(index), kVstTextScratchSize); });
}

void ZpAudioPluginVSTAdapter::getParameterLabel(VstInt32 index, char* text)
{
    ZpGuardEntry("ZpAudioPluginVSTAdapter::getParameterLabel",
                 [&]() { CopyText(text, mPlugin->GetParameterUnitsName(index), kVstTextScratchSize); });
}

bool ZpAudioPluginVSTAdapter::getEffectName(char* name)
{
    return ZpGuardEntry("ZpAudioPluginVSTAdapter::getEffectName", false, [&]() {
        CopyText(name, mPlugin->mProductName, kVstTextScratchSize);
        return true;
    });
}

bool ZpAudioPluginVSTAdapter::getProductString(char* text)
{
    return ZpGuardEntry("ZpAudioPluginVSTAdapter::getProductString", false, [&]() {
        CopyText(text, mPlugin->mProductName, kVstTextScratchSize);
        return true;
    });
}

bool ZpAudioPluginVSTAdapter::getVendorString(char* text)
{
    return ZpGuardEntry("ZpAudioPluginVSTAdapter::getVendorString", false, [&]() {
        CopyText(text, mPlugin->mVendorName, kVstTextScratchSize);
        return true;
    });
}

namespace {

// Both labels come from the same text, each copied with the size of its own field. The flags
// follow the group width and not the single channel: in a plug-in of stereo pairs, left and right
// pins alike are marked stereo. Any width other than 1 or 2 is described by a speaker arrangement.
void FillPin(VstPinProperties* properties, const ZpString& label, int32_t perGroup)
{
    const ZpMemoryBlock narrow = label.ToNarrow(true);
    CopyString(properties->label, reinterpret_cast<const char*>(narrow.GetData()), sizeof(properties->label));
    CopyString(properties->shortLabel, reinterpret_cast<const char*>(narrow.GetData()), sizeof(properties->shortLabel));
    if (perGroup == 1)
    {
        properties->flags = kVstPinIsActive;
        properties->arrangementType = kSpeakerArrMono;
    }
    else if (perGroup == 2)
    {
        properties->flags = kVstPinIsActive | kVstPinIsStereo;
        properties->arrangementType = kSpeakerArrStereo;
    }
    else
    {
        properties->flags = kVstPinIsActive | kVstPinUseSpeaker;
        properties->arrangementType = 25; // kSpeakerArr80Music
    }
}

} // namespace

bool ZpAudioPluginVSTAdapter::getInputProperties(VstInt32 index, VstPinProperties* properties)
{
    return ZpGuardEntry("ZpAudioPluginVSTAdapter::getInputProperties", false, [&]() {
        if (properties == nullptr || index < 0 || index >= mPlugin->GetInputChannelCount())
            return false;
        FillPin(properties, mPlugin->mInputNames[static_cast<size_t>(index)], mPlugin->mChannelsPerGroup);
        return true;
    });
}

bool ZpAudioPluginVSTAdapter::getOutputProperties(VstInt32 index, VstPinProperties* properties)
{
    return ZpGuardEntry("ZpAudioPluginVSTAdapter::getOutputProperties", false, [&]() {
        if (properties == nullptr || index < 0 || index >= mPlugin->GetOutputChannelCount())
            return false;
        FillPin(properties, mPlugin->mOutputNames[static_cast<size_t>(index)], mPlugin->mChannelsPerGroup);
        return true;
    });
}

// Both arrangements are checked before anything changes, so a refused request leaves the channel
// counts alone. Fewer channels than the plug-in has are accepted, more are not. A null pointer is
// allowed and stands for "not given".
bool ZpAudioPluginVSTAdapter::setSpeakerArrangement(VstSpeakerArrangement* pluginInput,
                                                    VstSpeakerArrangement* pluginOutput)
{
    return ZpGuardEntry("ZpAudioPluginVSTAdapter::setSpeakerArrangement", false, [&]() {
        if (pluginInput != nullptr &&
            (pluginInput->numChannels < 0 || pluginInput->numChannels > mPlugin->GetInputChannelCount()))
            return false;
        if (pluginOutput != nullptr &&
            (pluginOutput->numChannels < 0 || pluginOutput->numChannels > mPlugin->GetOutputChannelCount()))
            return false;
        const int32_t w = std::max(mPlugin->mChannelsPerGroup, 1);
        int32_t inputs = pluginInput != nullptr ? pluginInput->numChannels : -1;
        // A plug-in whose inputs do not fill one group is set to no inputs. With pairs, 0 or 1
        // input divided by 2 gives 0, while 2 inputs give 1 and the requested number is kept.
        if (mPlugin->GetInputChannelCount() / w == 0)
            inputs = 0;
        int32_t outputs = pluginOutput != nullptr ? pluginOutput->numChannels : 1;
        // At least one output is requested, also when the host asks for none.
        if (outputs < 1)
            outputs = 1;
        mPlugin->SetChannelCounts(inputs, outputs);
        return true;
    });
}

// Both pointers are cleared before false is returned, so a host that ignores the result finds null
// and not an old value.
bool ZpAudioPluginVSTAdapter::getSpeakerArrangement(VstSpeakerArrangement** pluginInput,
                                                    VstSpeakerArrangement** pluginOutput)
{
    if (pluginInput != nullptr)
        *pluginInput = nullptr;
    if (pluginOutput != nullptr)
        *pluginOutput = nullptr;
    return false;
}

// By VST convention 1 means yes, -1 means no and 0 means not known. The MIDI answers follow the
// plug-in's own flags, and resume relies on the answer for receiving.
VstInt32 ZpAudioPluginVSTAdapter::canDo(char* text)
{
    if (text == nullptr || mPlugin == nullptr)
        return 0;
    // The kit hands a zero-filled scratch copy; compare the whole text exactly.
    for (const char* word : {"receiveVstEvents", "receiveVstEvent", "receiveVstMidiEvents", "receiveVstMidiEvent"})
        if (std::strcmp(text, word) == 0)
            return mPlugin->mReceivesMIDI ? 1 : -1;
    for (const char* word : {"sendVstEvents", "sendVstEvent", "sendVstMidiEvents", "sendVstMidiEvent"})
        if (std::strcmp(text, word) == 0)
            return mPlugin->mSendsMIDI ? 1 : -1;
    for (const char* word : {"plugAsChannelInsert", "canMono", "plugAsSend", "receiveVstTimeInfo"})
        if (std::strcmp(text, word) == 0)
            return 1;
    if (std::strcmp(text, "bypass") == 0)
        return -1;
    return 0;
}

// The time is updated before the events are passed on, so the plug-in handles them with the
// current tempo and position. The result is 1 even when there is nothing to do.
VstInt32 ZpAudioPluginVSTAdapter::processEvents(VstEvents* events)
{
    return ZpGuardEntry("ZpAudioPluginVSTAdapter::processEvents", 1, [&]() -> VstInt32 {
        if (events == nullptr || events->numEvents <= 0 || mPlugin == nullptr)
            return 1;
        // The host hands MIDI on its audio thread; what the plug-in sends back in answer goes with
        // the next block.
        ZpProcessingThreadGuard processing(mOutgoing.GetProcessingThread());
        // Without time from the host, the values of the last call stay in use. Each field is also
        // tested on its own, so one unusable number does not hold back the others.
        if (VstTimeInfo* time = getTimeInfo(0x2E00))
        {
            if (std::isfinite(time->ppqPos))
                mPlugin->mTime.mSongPosition = time->ppqPos;
            if (std::isfinite(time->tempo) && time->tempo > 0.0)
                mPlugin->mTime.mTempo = time->tempo;
            if (time->timeSigNumerator > 0 && time->timeSigDenominator > 0)
            {
                mPlugin->mTime.mNumerator = time->timeSigNumerator;
                mPlugin->mTime.mDenominator = time->timeSigDenominator;
            }
            // Bar starts are rounded to the grid of the metre, in quarter notes. In 6/8 the
            // denominator 8 gives m = 2, and 3.02 becomes floor(6.04 + 0.5) / 2 = 3. In 4/4 m is
            // 1, and 7.98 becomes 8. The lower limit of 1 avoids a division by zero for a
            // denominator below 4.
            const int32_t m = std::max(mPlugin->mTime.mDenominator / 4, 1);
            if (std::isfinite(time->barStartPos))
                mPlugin->mTime.mBarStart = std::floor(m * time->barStartPos + 0.5) / m;
        }
        for (VstInt32 i = 0; i < events->numEvents; i++)
        {
            // Dispatched on the type alone: hosts fill byteSize as 32, 24 (without the first two
            // fields) or not at all, and a MIDI event always has the fixed layout.
            const VstEvent* event = events->events[i];
            if (event == nullptr || event->type != kVstMidiType)
                continue;
            const VstMidiEvent* midi = reinterpret_cast<const VstMidiEvent*>(event);
            // midiData holds char, which may be signed: a status byte stored as -112 becomes 0x90
            // through the cast.
            const uint8_t bytes[3] = {static_cast<uint8_t>(midi->midiData[0]), static_cast<uint8_t>(midi->midiData[1]),
                                      static_cast<uint8_t>(midi->midiData[2])};
            // A negative offset is moved to the start of the block.
            mPlugin->HostMIDIEvent(std::max<VstInt32>(midi->deltaFrames, 0), bytes);
        }
        return 1;
    });
}

VstInt32 ZpAudioPluginVSTAdapter::getAutomationState()
{
    return mPlugin != nullptr && mPlugin->GetParameterCount() > 0 ? kVstAutomationReadWrite : 0;
}

VstInt32 ZpAudioPluginVSTAdapter::getVendorVersion()
{
    return kZpProductVersion;
}

// In VST 2 a tail of 0 means that nothing is known and 1 means no tail. So a plug-in's 0 is
// reported as 1, a negative length as 0, and a positive one such as 4800 unchanged.
VstInt32 ZpAudioPluginVSTAdapter::getTailSize()
{
    return ZpGuardEntry("ZpAudioPluginVSTAdapter::getTailSize", VstInt32{0}, [&]() -> VstInt32 {
        const int32_t tail = mPlugin != nullptr ? mPlugin->GetTailSize() : -1;
        return tail > 0 ? tail : (tail == 0 ? 1 : 0);
    });
}

// Reads the flag that isSynth set in the constructor, so the category agrees with what resume
// does.
VstPlugCategory ZpAudioPluginVSTAdapter::getPlugCategory()
{
    return (cEffect.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategEffect;
}

// Called by PerformProcessing ahead of each block. It fills mTransport and mTime of the plug-in,
// and a field the host gives no usable number for keeps its last value.
void ZpAudioPluginVSTAdapter::ReadHostTime()
{
    ZpGuardEntry("ZpAudioPluginVSTAdapter::PrepareProcessing", [&]() {
        ZpAudioPlugin::Transport& transport = mPlugin->mTransport;
        // The transport's start and position reach every plug-in (its free-running parts follow
        // them); the rest of the time only those that use it.
        VstTimeInfo* time = getTimeInfo(0x3EC7);
        // Without time information the plug-in is told so, with playing false and a position of
        // -1.
        mPlugin->SetHostTransport(time != nullptr, time != nullptr && (time->flags & kVstTransportPlaying) != 0,
                                  time != nullptr ? time->samplePos : -1.0);
        if (!mPlugin->mUsesHostTime)
        {
            transport.mTimeInfoMark1 = transport.mTimeInfoMark2 = true;
            return;
        }
        // Here the two marks stay as they were, since no time has arrived for a plug-in that uses
        // it.
        if (time == nullptr)
            return;
        transport.mTimeInfoMark1 = transport.mTimeInfoMark2 = true;
        ZpHostTimeInfo& info = mPlugin->mTime;
        if (std::isfinite(time->ppqPos))
            info.mSongPosition = time->ppqPos;
        if (std::isfinite(time->tempo) && time->tempo > 0.0)
            info.mTempo = time->tempo;
        // Cleared for each block and set again below, so a jump is visible for one block unless
        // the position jumps again.
        transport.mPositionJumped = false;
        if (time->timeSigNumerator > 0 && time->timeSigDenominator > 0)
        {
            info.mNumerator = time->timeSigNumerator;
            info.mDenominator = time->timeSigDenominator;
        }
        const int32_t m = std::max(info.mDenominator / 4, 1);
        if (std::isfinite(time->barStartPos))
            info.mBarStart = std::floor(m * time->barStartPos + 0.5) / m;
        // The end must lie after the start. An empty cycle such as 4 to 4, or a reversed one, is
        // stored as -1 for both ends, like a cycle with numbers that are not finite.
        if (std::isfinite(time->cycleStartPos) && std::isfinite(time->cycleEndPos) &&
            time->cycleEndPos - 1e-20 > time->cycleStartPos)
        {
            mPlugin->mCycleStart = time->cycleStartPos;
            mPlugin->mCycleEnd = time->cycleEndPos;
        }
        else
            mPlugin->mCycleStart = mPlugin->mCycleEnd = -1.0;
        const bool wasPlaying = transport.mPlaying;
        if ((time->flags & kVstTransportPlaying) != 0)
        {
            // A distance of more than 2 quarter notes from the last position seen while playing
            // counts as a jump, and mPlaying then keeps its value for this block. Starting at 16
            // after a last position of 0 marks the jump first; the next block, at about 16.02,
            // sets mPlaying.
            if (std::abs(mLastSongPosition - info.mSongPosition) > 2.0)
                transport.mPositionJumped = true;
            else
                transport.mPlaying = true;
            mLastSongPosition = info.mSongPosition;
        }
        else
            transport.mPlaying = false;
        // Compared with the state before this block, so it is true only in the block where
        // mPlaying changes.
        transport.mPlayingChanged = wasPlaying != transport.mPlaying;
    });
}

// Shared by process and processReplacing, which differ only in the last argument. A block without
// samples, outputs or a plug-in is skipped entirely, and queued MIDI then waits for a later block.
void ZpAudioPluginVSTAdapter::PerformProcessing(float** inputs, float** outputs, VstInt32 count, bool replacing)
{
    ZpGuardEntry("ZpAudioPluginVSTAdapter::PerformProcessing", [&]() {
        if (count <= 0 || outputs == nullptr || mPlugin == nullptr)
            return;
        // This thread runs the block until the guard ends, also when something throws.
        ZpProcessingThreadGuard processing(mOutgoing.GetProcessingThread());
        // Comes before ProcessAudio so that the plug-in works with the transport of this very
        // block.
        ReadHostTime();
        // Regroup into eight slots per group; only the pointers the host declared are read.
        const int32_t w = std::clamp(mPlugin->mChannelsPerGroup, 1, 8);
        // The two counts can differ, as the constructor may report more inputs than the plug-in
        // has.
        const int32_t hostInputs = std::min(cEffect.numInputs, mInputs);
        // The division drops channels that do not fill a whole group: with pairs, 5 inputs give 2
        // groups.
        const int32_t inGroups = std::min(mInputs / w, ZpAudioPlugin::kGroups);
        const int32_t outGroups = std::min(mOutputs / w, ZpAudioPlugin::kGroups);
        // Only the slots the plug-in reads are filled.
        const int32_t slots = 8 * std::max({inGroups, outGroups, 1});
        float* in[ZpAudioPlugin::kChannelSlots];
        float* out[ZpAudioPlugin::kChannelSlots];
        std::fill(in, in + slots, nullptr);
        std::fill(out, out + slots, nullptr);
        if (inputs != nullptr)
            for (int32_t g = 0; g < inGroups; g++)
                for (int32_t c = 0; c < 8; c++)
                {
                    // Slots beyond the group's width repeat its last channel. With pairs, group 1
                    // takes host channel 2 in slot 0 and channel 3 in slots 1 to 7; with a width
                    // of 1 all eight slots share one buffer.
                    const int32_t host = g * w + std::min(c, w - 1);
                    // A channel the host does not provide becomes a null slot, so inputs is not
                    // read past its end.
                    in[8 * g + c] = host < hostInputs ? inputs[host] : nullptr;
                }
        for (int32_t g = 0; g < outGroups; g++)
            for (int32_t c = 0; c < 8; c++)
            {
                // Same mapping as for the inputs, so several slots of a group can point to one
                // output buffer.
                const int32_t host = g * w + std::min(c, w - 1);
                out[8 * g + c] = host < cEffect.numOutputs ? outputs[host] : nullptr;
            }
        // When the host passes no inputs at all, the plug-in gets a null array and not an array of
        // null pointers.
        mPlugin->ProcessAudio(inputs != nullptr ? in : nullptr, out, count, replacing);
        // After ProcessAudio, so that MIDI queued during the block goes out with it, together with
        // what processEvents caused before.
        SendQueuedEvents();
    });
}

void ZpAudioPluginVSTAdapter::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    ZpGuardEntry("ZpAudioPluginVSTAdapter::processReplacing",
                 [&]() { PerformProcessing(inputs, outputs, sampleFrames, true); });
}

// The accumulating call of VST 2: the output is to be added to what the buffers already hold,
// hence replacing is false.
void ZpAudioPluginVSTAdapter::process(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    ZpGuardEntry("ZpAudioPluginVSTAdapter::process",
                 [&]() { PerformProcessing(inputs, outputs, sampleFrames, false); });
}

// Empties mOutgoing into mSending, sorts there in place and hands the host a list of pointers.
// Sorting by insertion needs no extra memory, which suits the audio thread, and is quick for the
// few events of a block.
void ZpAudioPluginVSTAdapter::SendQueuedEvents()
{
    int32_t count = 0;
    mOutgoing.Take([&](const VstMidiEvent& event) { mSending[count++] = event; });
    if (count == 0)
        return;
    // In ascending offsets, as hosts expect; events of equal offset keep their order.
    for (int32_t i = 1; i < count; i++)
        for (int32_t j = i; j > 0 && mSending[j - 1].deltaFrames > mSending[j].deltaFrames; j--)
            std::swap(mSending[j - 1], mSending[j]);
    mEvents.numEvents = count;
    mEvents.reserved = 0;
    // The pointers are set after sorting, so they follow the final order. They point into the
    // member mSending, which outlives this call.
    for (int32_t i = 0; i < count; i++)
        mEvents.events[i] = reinterpret_cast<VstEvent*>(&mSending[i]);
    sendVstEventsToHost(reinterpret_cast<VstEvents*>(&mEvents));
}

// The host gets a pointer to mChunk and not a copy, so the bytes hold until the next getChunk or
// the end of the adapter. A preset and a bank are treated alike: both get the whole state. A
// result of 0 means no data.
VstInt32 ZpAudioPluginVSTAdapter::getChunk(void** data, bool /*isPreset*/)
{
    return ZpGuardEntry("ZpAudioPluginVSTAdapter::getChunk", 0, [&]() -> VstInt32 {
        ZpAudioEffectPluginToAudioPluginAdapter* adapter = AsEffectAdapter(mPlugin);
        if (adapter == nullptr || data == nullptr)
            return 0;
        ZpSettingsDocument document;
        // With true, Store writes the plug-in's state into the document; with false, as in
        // setChunk, it applies the document to the plug-in.
        adapter->Store(document, true);
        mChunk = document.Save();
        *data = mChunk.empty() ? nullptr : mChunk.data();
        return static_cast<VstInt32>(mChunk.size());
    });
}

// The data is loaded into a separate document and applied only when that has worked. The host's
// data is read during the call and not kept.
VstInt32 ZpAudioPluginVSTAdapter::setChunk(void* data, VstInt32 byteSize, bool /*isPreset*/)
{
    return ZpGuardEntry("ZpAudioPluginVSTAdapter::setChunk", 0, [&]() -> VstInt32 {
        ZpAudioEffectPluginToAudioPluginAdapter* adapter = AsEffectAdapter(mPlugin);
        if (adapter == nullptr || data == nullptr || byteSize <= 0)
            return 0;
        ZpSettingsDocument document;
        if (!document.Load(static_cast<const uint8_t*>(data), static_cast<size_t>(byteSize)))
            return 0; // the plug-in stays as it was
        adapter->Store(document, false);
        // Tell the host the parameters changed.
        updateDisplay();
        return 1;
    });
}

// Reports a change made on the plug-in's side as one complete gesture: beginEdit, the value,
// endEdit. Hosts use the pair to tell where a recorded move starts and stops. A bad index or a
// value that is not finite is dropped before the host hears anything.
void ZpAudioPluginVSTAdapter::SendAutomation(int32_t index, double value)
{
    ZpGuardEntry("ZpAudioPluginVSTAdapter::SendAutomation", [&]() {
        if (mPlugin == nullptr || index < 0 || index >= mPlugin->GetParameterCount() || !std::isfinite(value))
            return;
        // Makes setParameter ignore the call that setParameterAutomated makes to it.
        mAutomating = true;
        beginEdit(index);
        setParameterAutomated(index, static_cast<float>(value));
        endEdit(index);
        mAutomating = false;
    });
}

// Nothing is sent, in line with canDo, which answers -1 for "bypass".
void ZpAudioPluginVSTAdapter::SendBypassAutomation(bool)
{
}

// Only queues the event; SendQueuedEvents passes it to the host after a block has been processed.
void ZpAudioPluginVSTAdapter::GenerateMIDIEvent(int32_t delta, const uint8_t* bytes)
{
    if (bytes == nullptr)
        return;
    mOutgoing.Push(MakeMidiEvent(delta, bytes));
}

// Starts from a zeroed event, so the fields not set here and the fourth data byte are 0. A
// negative offset becomes 0.
VstMidiEvent ZpAudioPluginVSTAdapter::MakeMidiEvent(int32_t delta, const uint8_t* bytes)
{
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = std::max(delta, 0);
    // A message is three bytes: reading a fourth could run past the caller's buffer.
    for (int i = 0; i < 3; i++)
        event.midiData[i] = static_cast<char>(bytes[i]);
    return event;
}

// Passes the plug-in's latency to the host. The new delay is set before ioChanged, because the
// host reads it again in answer to that call.
void ZpAudioPluginVSTAdapter::PrepareProcessing()
{
    ZpGuardEntry("ZpAudioPluginVSTAdapter::PrepareProcessing", [&]() {
        if (mPlugin == nullptr)
            return;
        const int32_t latency = mPlugin->GetReportedLatency();
        setInitialDelay(latency);
        // A change after construction is signalled so that the host re-reads the delay.
        if (mConstructed && latency != mReportedLatency)
            ioChanged();
        // Remembered so that an unchanged latency is not signalled again: going from 0 to 512
        // calls ioChanged once, and a second call with 512 does not.
        mReportedLatency = latency;
    });
}

// The host owns the window around the editor, so it is asked to resize, and its answer is
// returned.
bool ZpAudioPluginVSTAdapter::ChangeEditorSize(int32_t width, int32_t height)
{
    return sizeWindow(width, height);
}

} // namespace Vst2
