/*
 * Wraps one plug-in in a VST 2 or VST 3 adapter and lets a test feed it blocks through the same
 * few calls for either interface. The constructor brings the adapter up to the active state at one
 * sample rate and maximum block size, and the destructor takes it down again. Between blocks the
 * test sets the transport, notes and automation; Process translates them into the interface's own
 * structures, runs the block, and then drops the notes and changes and moves a playing transport
 * on. The transport settings themselves stay until they are set again.
 */
#pragma once
// A plug-in object driven in process through one of its host interfaces, as a host drives it:
// stereo blocks out of place, the host's transport (playing or stopped, sample position, tempo),
// MIDI notes at sample offsets into the next block and parameter automation for it.

#include "plugin/vst2/zp_vst2_adapter.h"
#include "plugin/vst3/zp_vst3_adapter.h"
#include "support/zp_vst3_host_objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace zp_test {

enum class ZpInterface
{
    kVst2,
    kVst3
};

inline const char* InterfaceName(ZpInterface kind)
{
    return kind == ZpInterface::kVst2 ? "VST 2" : "VST 3";
}

class ZpInterfaceHost
{
public:
    // The offset counts samples from the start of the next block and is passed on as it is, so it
    // has to be below the n given to Process.
    struct Note
    {
        int32_t offset;
        int32_t note;
        int32_t velocity; // 0 .. 127; 0 is a note-off
    };

    // Takes the plug-in (a fresh one, not yet given to any host adapter).
    ZpInterfaceHost(ZpAudioPlugin* plugin, ZpInterface kind, int32_t rate, int32_t maxBlock)
        : mKind(kind)
        , mPlugin(plugin)
    {
        // Tempo and time signature stay fixed for the host's whole life; at 120 BPM and 48000 Hz a
        // beat is 24000 samples.
        mTime.tempo = 120.0;
        mTime.timeSigNumerator = mTime.timeSigDenominator = 4;
        mTime.sampleRate = rate;
        if (kind == ZpInterface::kVst2)
        {
            // The adapter may already call back while it is being built; sCurrent is null then, so
            // a request for the time gets 0.
            mVst2 = new Vst2::ZpAudioPluginVSTAdapter(&Callback, plugin, 0x5A547374);
            mEffect = mVst2->getAeffect();
            // Sample rate and block size are sent while the effect is still switched off;
            // effMainsChanged with 1 comes last and starts processing with both known.
            Call(Vst2::effOpen);
            Call(Vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
            Call(Vst2::effSetBlockSize, 0, maxBlock);
            Call(Vst2::effMainsChanged, 0, 1);
            return;
        }
        mVst3 = new ZpAudioPluginVST3Adapter(plugin);
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_EQ(mVst3->initialize(nullptr), Vst3::kResultOk);
        // VST 3 fixes the order: setupProcessing while inactive, then setActive, then
        // setProcessing.
        Vst3::Vst::ProcessSetup setup{Vst3::Vst::kRealtime, Vst3::Vst::kSample32, maxBlock, static_cast<double>(rate)};
        Vst3::Vst::IAudioProcessor* processor = mVst3;
        EXPECT_EQ(processor->setupProcessing(setup), Vst3::kResultOk);
        Vst3::Vst::IComponent* component = mVst3;
        component->setActive(true);
        processor->setProcessing(true);
    }
    ~ZpInterfaceHost()
    {
        // Just one of mEffect and mVst3 is set, depending on the interface chosen, so only one
        // branch runs.
        if (mEffect != nullptr)
        {
            Call(Vst2::effMainsChanged, 0, 0);
            // Neither mEffect nor mVst2 may be used after this: in the VST 2 SDK, closing also
            // destroys the effect object.
            Call(Vst2::effClose);
        }
        if (mVst3 != nullptr)
        {
            Vst3::Vst::IComponent* component = mVst3;
            component->setActive(false);
            component->terminate();
            // Gives up the reference held since the adapter was created with new.
            component->release();
        }
    }
    // A copy would close or release the same adapter a second time.
    ZpInterfaceHost(const ZpInterfaceHost&) = delete;
    ZpInterfaceHost& operator=(const ZpInterfaceHost&) = delete;

    ZpAudioPlugin& Plugin() const { return *mPlugin; }

    // The transport of the following blocks; without a position the host gives no time at all.
    void SetTransport(bool playing, double samplePosition, bool withPosition = true)
    {
        // One call is enough for a run of playing blocks, as Process advances the position;
        // calling it again makes the transport jump.
        mPlaying = playing;
        mPosition = samplePosition;
        mWithPosition = withPosition;
    }
    // A note for the next block.
    void AddNote(int32_t offset, int32_t note, int32_t velocity) { mNotes.push_back(Note{offset, note, velocity}); }
    // A parameter's automation (0 .. 1) for the next block: VST 2 gets its setParameter call now,
    // between blocks on the thread that processes them; VST 3 a point at offset 0 in the next
    // block's changes, which the plug-in reads on the audio thread, inside the block.
    void AutomateParameter(int32_t index, double value)
    {
        if (mKind == ZpInterface::kVst2)
        {
            // This runs outside a block, so sCurrent is null and a plug-in asking for the time
            // during the call gets none.
            mEffect->setParameter(mEffect, index, static_cast<float>(value));
            return;
        }
        // Every call adds a queue of its own, even for an index that already has one in this
        // block.
        mChanges.queues.emplace_back();
        mChanges.queues.back().id = static_cast<Vst3::Vst::ParamID>(index);
        mChanges.queues.back().value = value;
    }

    // One block; a playing transport moves on by n samples.
    void Process(float* inL, float* inR, float* outL, float* outR, int32_t n)
    {
        if (mKind == ZpInterface::kVst2)
            ProcessVst2(inL, inR, outL, outR, n);
        else
            ProcessVst3(inL, inR, outL, outR, n);
        // Cleared only after the block, since the VST 3 process data points into mChanges while it
        // runs.
        mNotes.clear();
        mChanges.queues.clear();
        // The position moves after the block, so the first block starts exactly where SetTransport
        // put it: from 0 with n = 512, the blocks see 0, 512, 1024.
        if (mPlaying)
            mPosition += n;
    }

private:
    // The VST 2 callback is a plain function without a pointer to this object, so the host whose
    // block is running is found here. It is set only during ProcessVst2, and being per thread it
    // lets hosts on different threads run at once.
    static inline thread_local ZpInterfaceHost* sCurrent = nullptr;

    static Vst2::VstIntPtr VSTCALLBACK Callback(Vst2::AEffect*, Vst2::VstInt32 opcode, Vst2::VstInt32, Vst2::VstIntPtr,
                                                void*, float)
    {
        switch (opcode)
        {
        case Vst2::audioMasterVersion:
            // Tells the plug-in that the host speaks VST 2.4.
            return 2400;
        case Vst2::audioMasterGetTime:
            // A null time pointer is how a VST 2 host says that it has no transport information.
            if (sCurrent == nullptr || !sCurrent->mWithPosition)
                return 0;
            return reinterpret_cast<Vst2::VstIntPtr>(&sCurrent->mTime);
        case Vst2::audioMasterIOChanged:
        case Vst2::audioMasterWantMidi:
        case Vst2::audioMasterUpdateDisplay:
        case Vst2::audioMasterAutomate:
            return 1;
        default:
            return 0;
        }
    }
    Vst2::VstIntPtr Call(Vst2::VstInt32 opcode, Vst2::VstInt32 index = 0, Vst2::VstIntPtr value = 0,
                         void* ptr = nullptr, float opt = 0.0f)
    {
        return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
    }

    void ProcessVst2(float* inL, float* inR, float* outL, float* outR, int32_t n)
    {
        // Set before the events are sent, so that a plug-in asking for the time while it receives
        // them is answered too.
        sCurrent = this;
        mTime.samplePos = mPosition;
        // Position in quarter notes: 24000 samples at 48000 Hz and 120 BPM give 0.5 x 120 / 60 =
        // 1.
        mTime.ppqPos = mPosition / mTime.sampleRate * mTime.tempo / 60.0;
        // A stopped transport still reports a valid tempo and position; only the playing flag
        // goes.
        mTime.flags = Vst2::kVstTempoValid | Vst2::kVstPpqPosValid | Vst2::kVstTimeSigValid |
                      (mPlaying ? Vst2::kVstTransportPlaying : 0);
        if (!mNotes.empty())
        {
            std::vector<Vst2::VstMidiEvent> events(mNotes.size());
            // Both vectors get their full size up front; growing events later would move its
            // elements and leave these pointers dangling.
            std::vector<Vst2::VstEvent*> pointers(mNotes.size());
            for (size_t i = 0; i < mNotes.size(); i++)
            {
                Vst2::VstMidiEvent& e = events[i];
                std::memset(&e, 0, sizeof(e));
                e.type = Vst2::kVstMidiType;
                e.byteSize = sizeof(Vst2::VstMidiEvent);
                e.deltaFrames = mNotes[i].offset;
                // Status bytes for channel 1: note 60 at velocity 100 is sent as 0x90 60 100, and
                // at velocity 0 as 0x80 60 0.
                e.midiData[0] = static_cast<char>(mNotes[i].velocity > 0 ? 0x90 : 0x80);
                e.midiData[1] = static_cast<char>(mNotes[i].note);
                e.midiData[2] = static_cast<char>(mNotes[i].velocity);
                pointers[i] = reinterpret_cast<Vst2::VstEvent*>(&e);
            }
            // The structure with room for every pointer, as hosts allocate it.
            std::vector<Vst2::VstIntPtr> block(2 + mNotes.size());
            // VstEvents declares an array of just two pointers, so longer lists need storage of
            // their own. Its count and reserved field fill two pointer-sized words and the
            // pointers follow: three notes take five words.
            auto* list = reinterpret_cast<Vst2::VstEvents*>(block.data());
            list->numEvents = static_cast<Vst2::VstInt32>(mNotes.size());
            std::memcpy(list->events, pointers.data(), pointers.size() * sizeof(Vst2::VstEvent*));
            // The events go out before the audio call, as their offsets refer to the block about
            // to be processed.
            Call(Vst2::effProcessEvents, 0, 0, list);
        }
        float* in[2] = {inL, inR};
        float* out[2] = {outL, outR};
        mEffect->processReplacing(mEffect, in, out, n);
        sCurrent = nullptr;
    }

    class Events : public ZpTestHostObject<Vst3::Vst::IEventList>
    {
    public:
        Vst3::int32 PLUGIN_API getEventCount() override { return static_cast<Vst3::int32>(events.size()); }
        Vst3::tresult PLUGIN_API getEvent(Vst3::int32 index, Vst3::Vst::Event& e) override
        {
            if (index < 0 || index >= getEventCount())
                return Vst3::kResultFalse;
            e = events[static_cast<size_t>(index)];
            return Vst3::kResultOk;
        }
        Vst3::tresult PLUGIN_API addEvent(Vst3::Vst::Event& e) override
        {
            events.push_back(e);
            return Vst3::kResultOk;
        }
        std::vector<Vst3::Vst::Event> events;
    };

    // One automation value as a queue with a single point at offset 0, so the parameter steps at
    // the start of the block and does not ramp.
    class Queue : public ZpTestHostObject<Vst3::Vst::IParamValueQueue>
    {
    public:
        Vst3::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        Vst3::int32 PLUGIN_API getPointCount() override { return 1; }
        Vst3::tresult PLUGIN_API getPoint(Vst3::int32 index, Vst3::int32& offset, Vst3::Vst::ParamValue& v) override
        {
            if (index != 0)
                return Vst3::kResultFalse;
            offset = 0;
            v = value;
            return Vst3::kResultOk;
        }
        Vst3::tresult PLUGIN_API addPoint(Vst3::int32, Vst3::Vst::ParamValue, Vst3::int32&) override
        {
            // The queue only carries input to the plug-in, so points added to it are refused.
            return Vst3::kResultFalse;
        }
        Vst3::Vst::ParamID id = 0;
        double value = 0.0;
    };

    class Changes : public ZpTestHostObject<Vst3::Vst::IParameterChanges>
    {
    public:
        Vst3::int32 PLUGIN_API getParameterCount() override { return static_cast<Vst3::int32>(queues.size()); }
        Vst3::Vst::IParamValueQueue* PLUGIN_API getParameterData(Vst3::int32 index) override
        {
            // The pointer leads into the vector and is good only until queues changes, which
            // Process does once the block is over.
            return index >= 0 && index < getParameterCount() ? &queues[static_cast<size_t>(index)] : nullptr;
        }
        Vst3::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst3::Vst::ParamID&, Vst3::int32&) override
        {
            return nullptr;
        }
        std::vector<Queue> queues;
    };

    // The events, context and bus structures live on this stack frame, so the plug-in must not
    // keep pointers to them beyond the process call.
    void ProcessVst3(float* inL, float* inR, float* outL, float* outR, int32_t n)
    {
        Events events;
        for (const Note& note : mNotes)
        {
            Vst3::Vst::Event e{};
            e.sampleOffset = note.offset;
            if (note.velocity > 0)
            {
                e.type = Vst3::Vst::Event::kNoteOnEvent;
                e.noteOn.pitch = static_cast<Vst3::int16>(note.note);
                // VST 3 velocities run from 0 to 1: 127 becomes 1.0 and 64 about 0.504.
                e.noteOn.velocity = note.velocity / 127.0f;
                // An id of -1 means that the host assigns none, so note-on and note-off are
                // matched by pitch.
                e.noteOn.noteId = -1;
            }
            else
            {
                e.type = Vst3::Vst::Event::kNoteOffEvent;
                e.noteOff.pitch = static_cast<Vst3::int16>(note.note);
                e.noteOff.noteId = -1;
            }
            events.events.push_back(e);
        }
        Vst3::Vst::ProcessContext context{};
        context.sampleRate = mTime.sampleRate;
        // The cast drops a fraction of a sample; the musical position below keeps it.
        context.projectTimeSamples = static_cast<Vst3::int64>(mPosition);
        context.tempo = mTime.tempo;
        context.projectTimeMusic = mPosition / mTime.sampleRate * mTime.tempo / 60.0;
        context.timeSigNumerator = context.timeSigDenominator = 4;
        context.state = Vst3::Vst::ProcessContext::kTempoValid | Vst3::Vst::ProcessContext::kProjectTimeMusicValid |
                        Vst3::Vst::ProcessContext::kTimeSigValid |
                        (mPlaying ? static_cast<Vst3::uint32>(Vst3::Vst::ProcessContext::kPlaying) : 0u);
        float* in[2] = {inL, inR};
        float* out[2] = {outL, outR};
        Vst3::Vst::AudioBusBuffers input{2, 0, {in}};
        Vst3::Vst::AudioBusBuffers output{2, 0, {out}};
        // Zero initialization also selects realtime mode and 32-bit samples, matching the setup
        // given in the constructor.
        Vst3::Vst::ProcessData data{};
        data.numSamples = n;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
        data.inputEvents = &events;
        // A block without automation passes null instead of an empty list, so the plug-in has to
        // accept a missing change list.
        data.inputParameterChanges = mChanges.queues.empty() ? nullptr : &mChanges;
        data.processContext = mWithPosition ? &context : nullptr;
        Vst3::Vst::IAudioProcessor* processor = mVst3;
        processor->process(data);
    }

    ZpInterface mKind;
    ZpAudioPlugin* mPlugin;
    Vst2::ZpAudioPluginVSTAdapter* mVst2 = nullptr;
    Vst2::AEffect* mEffect = nullptr;
    ZpAudioPluginVST3Adapter* mVst3 = nullptr;
    // Also the source of tempo and sample rate for the VST 3 context, so both interfaces report
    // the same transport.
    Vst2::VstTimeInfo mTime{};
    bool mPlaying = false;
    bool mWithPosition = true;
    double mPosition = 0.0;
    std::vector<Note> mNotes;
    Changes mChanges;
};

} // namespace zp_test
