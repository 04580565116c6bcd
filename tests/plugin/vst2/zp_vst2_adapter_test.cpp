/*
 * Drives the VST 2 adapter as a host would: through the AEffect, its dispatcher, its parameter
 * functions and processReplacing, with a recording callback on the other side. The callback finds
 * its recorder through the global sHost, so that pointer has to be set before an effect is made
 * and the recorder has to outlive the effect. The fixture opens an instance, sets rate and block
 * size and resumes it before a test, then closes it. Tests compare what the adapter answers, what
 * it told the host, and the state of the plug-in behind it.
 */
#include "plugin/framework/zp_plugin_module.h"
#include "plugin/vst2/zp_vst2_adapter.h"
#include "plugin/vst2/zp_vst2_entry.h"
#include "tests/plugin/test_product/zp_full_settings.h"
#include "tests/plugin/test_product/zp_test_product.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace Vst2;

namespace {

// A recording host.
struct Host
{
    // 2400 gets past the entry point, which refuses 0. The same answer decides how many channels
    // the adapter reports.
    VstInt32 version = 2400;
    // Pairs of parameter index and normalized value, in the order they were reported.
    std::vector<std::pair<VstInt32, float>> automated;
    // Each request is kept, also one the callback answers with 0. Tests search the list to show
    // that a call was made or was not, and clear it first when calls from the set-up would blur
    // the result.
    std::vector<VstInt32> opcodes;
    VstTimeInfo time{};
    // False makes the time request return a null pointer, like a host without time information.
    bool answerTime = true;
    int32_t sentEvents = 0;
    std::vector<VstMidiEvent> sent;
    // Called when the plug-in asks for the time, on the thread that runs the block.
    std::function<void()> onTime;
};
Host* sHost = nullptr;

VstIntPtr VSTCALLBACK HostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // Without a current host the callback answers 0 to everything, the version request included.
    if (sHost == nullptr)
        return 0;
    sHost->opcodes.push_back(opcode);
    switch (opcode)
    {
    case audioMasterVersion:
        return sHost->version;
    case audioMasterAutomate:
        sHost->automated.emplace_back(index, opt);
        return 1;
    case audioMasterGetTime:
        // The hook runs before the answer goes back, so whatever it does falls inside the block
        // that asked.
        if (sHost->onTime)
            sHost->onTime();
        // The adapter gets a pointer into the recorder itself, so a test changes the next answer
        // just by writing to host.time.
        return sHost->answerTime ? reinterpret_cast<VstIntPtr>(&sHost->time) : 0;
    case audioMasterProcessEvents:
    {
        const VstEvents* events = static_cast<VstEvents*>(ptr);
        sHost->sentEvents += events->numEvents;
        // Copied by value, so the tests can read the events after the callback has returned,
        // whatever becomes of the list.
        for (VstInt32 i = 0; i < events->numEvents; i++)
            sHost->sent.push_back(*reinterpret_cast<const VstMidiEvent*>(events->events[i]));
        return 1;
    }
    case audioMasterIOChanged:
    case audioMasterWantMidi:
    case audioMasterUpdateDisplay:
        return 1;
    // The begin and end of an edit land here too: answered 0, yet already recorded above, which is
    // enough to check their order.
    default:
        (void)value;
        return 0;
    }
}

class Vst2Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come first: VSTPluginMain asks for the version through the callback and refuses
        // an answer of 0.
        sHost = &host;
        host.time.tempo = 120.0;
        host.time.timeSigNumerator = host.time.timeSigDenominator = 4;
        host.time.flags = kVstTransportPlaying;
        effect = VSTPluginMain(&HostCallback);
        // A failure here skips the test body but still runs TearDown, hence the null check there.
        ASSERT_NE(effect, nullptr);
        Call(effOpen);
        Call(effSetSampleRate, 0, 0, nullptr, 44100.0f);
        Call(effSetBlockSize, 0, 512);
        Call(effMainsChanged, 0, 1);
    }
    void TearDown() override
    {
        // Closed while sHost is still set, so requests made during closing are recorded rather
        // than answered with 0.
        if (effect != nullptr)
            Call(effClose);
        sHost = nullptr;
    }
    VstIntPtr Call(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    std::vector<uint8_t> Chunk()
    {
        // The return value is the size and the bytes stay the plug-in's, so they are copied out
        // before another call can replace them. An empty vector stands for no chunk.
        void* data = nullptr;
        const VstIntPtr size = Call(effGetChunk, 0, 0, &data);
        if (size <= 0 || data == nullptr)
            return {};
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(bytes, bytes + size);
    }
    // Loads bytes as the chunk of a fresh instance; answers that instance's chunk afterwards
    // (empty when the load was refused) and its first parameter.
    std::vector<uint8_t> ReloadFresh(std::vector<uint8_t> bytes, float& first)
    {
        // This second instance reports to the same sHost as the fixture's. It gets neither effOpen
        // nor effMainsChanged, so a chunk has to load without either.
        AEffect* other = VSTPluginMain(&HostCallback);
        if (other == nullptr)
            return {};
        std::vector<uint8_t> result;
        // The dispatcher takes a non-const pointer, which is why the bytes arrive by value. Only
        // an answer of 1 counts as loaded; otherwise the result stays empty.
        if (other->dispatcher(other, effSetChunk, 0, static_cast<VstIntPtr>(bytes.size()), bytes.data(), 0.0f) == 1)
        {
            void* data = nullptr;
            const VstIntPtr size = other->dispatcher(other, effGetChunk, 0, 0, &data, 0.0f);
            if (size > 0 && data != nullptr)
                result.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        }
        // Read after a refused load as well. If no instance could be made, the caller's variable
        // keeps its value.
        first = other->getParameter(other, 0);
        other->dispatcher(other, effClose, 0, 0, nullptr, 0.0f);
        return result;
    }
    // Processes n samples of a constant on both channels and returns the left output.
    std::vector<float> Block(int32_t n, float value = 1.0f)
    {
        // At least one sample is allocated, so a block of 0 still passes real buffers and returns
        // a vector of one. The outputs start at -9, a value no test expects, so a sample the
        // plug-in did not write shows up.
        std::vector<float> l(static_cast<size_t>(std::max(n, 1)), value), r = l, ol(l.size(), -9.0f), orr = ol;
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {ol.data(), orr.data()};
        effect->processReplacing(effect, in, out, n);
        return ol;
    }
    Host host;
    AEffect* effect = nullptr;
};

} // namespace

TEST(ZpAudioPluginVSTAdapter, EntryRefusesHostWithoutVersion)
{
    Host quiet;
    quiet.version = 0;
    sHost = &quiet;
    // Compared as a difference, so the test does not depend on the count it starts from. A refused
    // entry must leave no instance behind.
    const int32_t before = ZpGetPluginInstanceCount();
    EXPECT_EQ(VSTPluginMain(&HostCallback), nullptr);
    EXPECT_EQ(VSTPluginMain(nullptr), nullptr);
    EXPECT_EQ(ZpGetPluginInstanceCount(), before);
    sHost = nullptr;
}

TEST_F(Vst2Fixture, DescribesThePlugin)
{
    EXPECT_EQ(effect->magic, kEffectMagic);
    // The same four characters as the code in the product information.
    EXPECT_EQ(effect->uniqueID, MakeFourCC('Z', 'T', 's', 't'));
    EXPECT_EQ(effect->numParams, 5 + 4 + 11 + 20); // records, generator, envelope, multi-parameters
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->flags & (effFlagsCanReplacing | effFlagsProgramChunks),
              effFlagsCanReplacing | effFlagsProgramChunks);
#if defined(_WIN32)
    EXPECT_NE(effect->flags & effFlagsHasEditor, 0) << "the parameters panel";
#else
    EXPECT_EQ(effect->flags & effFlagsHasEditor, 0) << "no window system a host's window could hold";
#endif
    EXPECT_EQ(effect->initialDelay, ZpTestProduct::kLatency);
    EXPECT_EQ(ZpGetPluginInstanceCount(), 1);
}

TEST_F(Vst2Fixture, TextsAreBoundedAndIndexesChecked)
{
    struct Case
    {
        VstInt32 opcode;
        VstInt32 index;
        const char* expected;
        // Index of the first byte that must stay untouched. A limit of 33 leaves room for 32
        // characters and the terminating zero.
        size_t limit;
    } cases[] = {{effGetParamName, 0, "Gain", 33},
                 {effGetParamDisplay, 0, "+6.00 dB", 25},
                 {effGetParamLabel, 0, "", 25},
                 {effGetParamDisplay, 2, "Linear", 25},
                 {effGetEffectName, 0, "ZpTestProduct", 32},
                 {effGetVendorString, 0, "Zephane", 64},
                 {effGetProductString, 0, "ZpTestProduct", 64}};
    // Hosts show parameter texts beyond the nominal 8 characters: "+6.00 dB" is never "+6.00 d".
    effect->setParameter(effect, 0, 0.625f);
    // The gain spans -24 to +24 dB, so the 0.625 set above is 0.625 * 48 - 24 = 6 dB, the text
    // expected in the table.
    for (const Case& c : cases)
    {
        char buffer[300];
        // A fill that is neither zero nor part of an expected text, so any write beyond the limit
        // is seen. The buffer is far longer than each limit, which keeps an overrun inside it.
        std::memset(buffer, 0x55, sizeof(buffer));
        Call(c.opcode, c.index, 0, buffer);
        EXPECT_STREQ(buffer, c.expected) << c.opcode;
        for (size_t i = c.limit; i < sizeof(buffer); i++)
            ASSERT_EQ(buffer[i], 0x55) << c.opcode << " wrote past " << c.limit;
    }
    char buffer[16];
    // Just below the range, just past its end, and far outside it.
    for (VstInt32 index : {-1, effect->numParams, 1 << 30})
    {
        std::memset(buffer, 0x55, sizeof(buffer));
        Call(effGetParamName, index, 0, buffer);
        // A bad index may yield an empty text or leave the buffer alone; both pass, but nothing
        // beyond the first byte may change.
        EXPECT_TRUE(buffer[0] == 0 || buffer[0] == 0x55);
        for (size_t i = 1; i < sizeof(buffer); i++)
            ASSERT_EQ(buffer[i], 0x55);
        // The write has to be ignored and the read has to answer 0 instead of reaching for a
        // parameter that does not exist.
        effect->setParameter(effect, index, 0.5f);
        EXPECT_EQ(effect->getParameter(effect, index), 0.0f);
    }
}

TEST_F(Vst2Fixture, CanDoTable)
{
    // 1 means yes, -1 no, and 0 that the text is unknown. The entry with a trailing space expects
    // 0, so texts have to match in full.
    struct Case
    {
        const char* text;
        VstIntPtr answer;
    } cases[] = {{"receiveVstMidiEvent", 1},  {"receiveVstEvents", 1}, {"sendVstMidiEvent", -1}, {"bypass", -1},
                 {"receiveVstMidiEvent ", 0}, {"plugAsSend", 1},       {"canMono", 1},           {"", 0},
                 {"receiveVstTimeInfo", 1}};
    for (const Case& c : cases)
    {
        // A writable copy, since the dispatcher takes a non-const pointer.
        std::string text = c.text;
        EXPECT_EQ(Call(effCanDo, 0, 0, text.data()), c.answer) << c.text;
    }
}

// Hosts list the plug-in with its version (the one of the VST 3 class information) and as an effect.
TEST_F(Vst2Fixture, VendorVersionAndCategory)
{
    // The number is the version text times 1000: 5.03 becomes 5030. A new version has to change
    // both expectations together.
    EXPECT_EQ(Call(effGetVendorVersion, 0, 0, nullptr), 5030);
    EXPECT_STREQ(kZpProductVersionText, "5.03");
    EXPECT_EQ(Call(effGetPlugCategory, 0, 0, nullptr), kPlugCategEffect);
}

TEST_F(Vst2Fixture, ProcessesWithLatencyAndMIDI)
{
    // A constant 1.0 goes in, so the zeros at the start can only be the delay the plug-in reports
    // as its latency.
    std::vector<float> first = Block(64);
    for (int32_t i = 0; i < ZpTestProduct::kLatency; i++)
        EXPECT_EQ(first[static_cast<size_t>(i)], 0.0f);
    // Sample 40 lies past the latency, where the input comes through unchanged at the default
    // settings.
    EXPECT_NEAR(first[40], 1.0f, 1e-6);
    // A 0-sample block and a block without outputs do nothing.
    effect->processReplacing(effect, nullptr, nullptr, 64);
    Block(0);
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof(VstMidiEvent);
    // Note on, first channel, key 60, velocity 64. The cast is needed because midiData holds char.
    note.midiData[0] = static_cast<char>(0x90);
    note.midiData[1] = 60;
    note.midiData[2] = 64;
    // Repeats the layout of VstEvents so the list can be filled in place. The count says two but
    // the second pointer is null: the adapter has to skip it and still deliver the note.
    struct
    {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[2];
    } events{2, 0, {reinterpret_cast<VstEvent*>(&note), nullptr}};
    EXPECT_EQ(Call(effProcessEvents, 0, 0, &events), 1);
    std::vector<float> out = Block(64);
    // While the note is held, its velocity sets the level: 64 gives 63/127, about 0.496, in place
    // of 1.0. The last sample is used because it lies well past the latency.
    EXPECT_NEAR(out[63], 63.0f / 127.0f, 1e-6);
}

// MIDI events as hosts fill them: read by their type and the fixed layout, whatever byteSize says.
TEST_F(Vst2Fixture, MidiEventLayoutsOfDifferentHosts)
{
    // Each row varies only the fields hosts disagree on. The rows differ in byteSize from -7 to 32
    // and are still heard; only the type decides whether the note counts.
    struct Case
    {
        const char* host;
        VstInt32 type;
        VstInt32 byteSize;
        VstInt32 flags;
        VstInt32 noteLength;
        char fourthByte;
        bool heard;
    } cases[] = {
        {"2.4 host: the whole structure", kVstMidiType, 32, 0, 0, 0, true},
        {"size without type and byteSize (24)", kVstMidiType, 24, 0, 0, 0, true},
        {"live input, realtime flag", kVstMidiType, 32, kVstMidiEventIsRealtime, 0, 0, true},
        {"byteSize left zero", kVstMidiType, 0, 0, 0, 0, true},
        {"byteSize garbage", kVstMidiType, -7, 0, 0, 0, true},
        {"sequencer: note length and a fourth byte", kVstMidiType, 32, 0, 4410, 0x7F, true},
        {"header size only (8)", kVstMidiType, 8, 0, 0, 0, true},
        {"deprecated audio event", 2, 32, 0, 0, 0, false},
        {"deprecated parameter event", 4, 32, 0, 0, 0, false},
        {"unknown type", 99, 32, 0, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.host);
        VstMidiEvent note{};
        note.type = c.type;
        note.byteSize = c.byteSize;
        // Ten samples into the block, so the note is in effect long before sample 63 is checked.
        note.deltaFrames = 10;
        note.flags = c.flags;
        note.noteLength = c.noteLength;
        note.midiData[0] = static_cast<char>(0x90);
        note.midiData[1] = 60;
        note.midiData[2] = 64;
        note.midiData[3] = c.fourthByte;
        // A system-exclusive event of the host's beside it leaves the notes alone.
        char dump[] = {static_cast<char>(0xF0), 0x7E, 0x7F, 0x09, 0x01, static_cast<char>(0xF7)};
        VstMidiSysexEvent sysex{};
        sysex.type = kVstSysExType;
        sysex.byteSize = sizeof(VstMidiSysexEvent);
        sysex.dumpBytes = sizeof(dump);
        sysex.sysexDump = dump;
        // The system-exclusive event comes first, so the adapter has to step over it to reach the
        // note.
        struct
        {
            VstInt32 numEvents;
            VstIntPtr reserved;
            VstEvent* events[2];
        } events{2, 0, {reinterpret_cast<VstEvent*>(&sysex), reinterpret_cast<VstEvent*>(&note)}};
        EXPECT_EQ(Call(effProcessEvents, 0, 0, &events), 1);
        const std::vector<float> out = Block(64);
        // An ignored event leaves the input at 1.0.
        EXPECT_NEAR(out[63], c.heard ? 63.0f / 127.0f : 1.0f, 1e-6); // the framework's velocity scale
        // Release the note for the next case.
        VstMidiEvent off = note;
        // The type is set again because the case may have used one the adapter ignores, and the
        // release must get through. The odd byteSize is kept.
        off.type = kVstMidiType;
        off.midiData[0] = static_cast<char>(0x80);
        off.midiData[2] = 0;
        // The list is reused with a count of one; the second pointer still refers to the note and
        // must not be read.
        events.numEvents = 1;
        events.events[0] = reinterpret_cast<VstEvent*>(&off);
        Call(effProcessEvents, 0, 0, &events);
        // Back at 1.0, the note is released and the next case starts from the same state.
        EXPECT_NEAR(Block(64)[63], 1.0f, 1e-6);
    }
}

TEST_F(Vst2Fixture, SetParameterAndAutomationBracketed)
{
    effect->setParameter(effect, 0, 0.75f);
    EXPECT_NEAR(effect->getParameter(effect, 0), 0.75f, 1e-6);
    // The AEffect's object field holds the adapter itself, which lets the tests call methods a
    // host cannot reach.
    auto* adapter = reinterpret_cast<ZpAudioPluginVSTAdapter*>(effect->object);
    // The kit's call back into setParameter while reporting leaves the plug-in's value alone.
    const float pan = effect->getParameter(effect, 1);
    adapter->SendAutomation(1, 0.25);
    // Reporting tells the host about a value without storing it: 0.25 went out, and the parameter
    // still reads as before.
    EXPECT_EQ(effect->getParameter(effect, 1), pan);
    ASSERT_EQ(host.automated.size(), 1u);
    EXPECT_EQ(host.automated[0].second, 0.25f);
    EXPECT_EQ(host.automated[0].first, 1);
    // All three searches run over the same list, so their iterators can be compared to prove the
    // order begin, automate, end.
    auto begin = std::find(host.opcodes.begin(), host.opcodes.end(), audioMasterBeginEdit);
    auto automate = std::find(host.opcodes.begin(), host.opcodes.end(), audioMasterAutomate);
    auto end = std::find(host.opcodes.begin(), host.opcodes.end(), audioMasterEndEdit);
    EXPECT_TRUE(begin < automate && automate < end);
    // Neither index belongs to one of the 40 parameters, so nothing may reach the host and the
    // count stays at one.
    adapter->SendAutomation(99, 0.5);
    adapter->SendAutomation(-1, 0.5);
    EXPECT_EQ(host.automated.size(), 1u);
}

TEST_F(Vst2Fixture, ChunkRoundTripIntoAFreshInstance)
{
    effect->setParameter(effect, 0, 0.3f);
    effect->setParameter(effect, 2, 1.0f);
    const std::vector<uint8_t> saved = Chunk();
    ASSERT_FALSE(saved.empty());
    float first = 0.0f;
    // Equal bytes show that loading lost nothing the chunk holds and that saving the same state
    // twice gives the same result. The gain check adds that the value really moved to the new
    // instance.
    EXPECT_EQ(ReloadFresh(saved, first), saved);
    EXPECT_NEAR(first, 0.3f, 1e-6);
}

TEST_F(Vst2Fixture, FullSettingsDocumentRoundTripsByteForByte)
{
    const std::string text = kZpFullSettingsDocument;
    // The document goes in as plain text; the chunk that comes back is compressed, so it is
    // inflated before the search.
    ASSERT_EQ(Call(effSetChunk, 0, static_cast<VstIntPtr>(text.size()), const_cast<char*>(text.data())), 1);
    const std::vector<uint8_t> saved = Chunk();
    const std::string xml = ZpInflateText(saved);
    for (const char* mark : kZpFullSettingsMarks)
        EXPECT_NE(xml.find(mark), std::string::npos) << mark << "\n" << xml;
    float first = 0.0f;
    EXPECT_EQ(ReloadFresh(saved, first), saved);
    // The document's gain is 6.5 dB; on the range from -24 to +24 that is 30.5 / 48, about 0.635.
    EXPECT_NEAR(first, (6.5 + 24.0) / 48.0, 1e-6);
}

TEST_F(Vst2Fixture, MalformedChunksAreRefusedAndStateKept)
{
    effect->setParameter(effect, 0, 0.8f);
    const std::vector<uint8_t> before = Chunk();
    // A single zero byte, three arbitrary bytes, and a genuine chunk cut off after ten bytes.
    std::vector<std::vector<uint8_t>> bad = {{0}, {1, 2, 3}, std::vector<uint8_t>(before.begin(), before.begin() + 10)};
    // Well-formed XML with a root element other than settings: being readable is not enough.
    std::string text = "<notsettings/>";
    bad.emplace_back(text.begin(), text.end());
    for (auto& bytes : bad)
        EXPECT_EQ(Call(effSetChunk, 0, static_cast<VstIntPtr>(bytes.size()), bytes.data()), 0);
    // Sizes of zero and below are refused even though the pointer is good.
    EXPECT_EQ(Call(effSetChunk, 0, 0, bad[0].data()), 0);
    EXPECT_EQ(Call(effSetChunk, 0, -5, bad[0].data()), 0);
    // Compared byte for byte, so a refused chunk must not have changed a part of the state on its
    // way to the error.
    EXPECT_EQ(Chunk(), before);
}

TEST_F(Vst2Fixture, LatencyChangeIsSignalled)
{
    // Drops the requests made during set-up, so one found below can only come from this chunk.
    host.opcodes.clear();
    std::string text = "<settings upsampling=\"4\" hqupsampling=\"1\"/>";
    EXPECT_EQ(Call(effSetChunk, 0, static_cast<VstIntPtr>(text.size()), text.data()), 1);
    // The product's own latency is divided by the upsampling factor of 4, and 384 samples are
    // added. The new delay has to be in the AEffect as well as signalled.
    EXPECT_EQ(effect->initialDelay, ZpTestProduct::kLatency / 4 + 384);
    EXPECT_NE(std::find(host.opcodes.begin(), host.opcodes.end(), audioMasterIOChanged), host.opcodes.end());
    // Bypass does not change the latency.
    std::string bypass = "<settings upsampling=\"4\" Bypass=\"1\"/>";
    host.opcodes.clear();
    EXPECT_EQ(Call(effSetChunk, 0, static_cast<VstIntPtr>(bypass.size()), bypass.data()), 1);
    EXPECT_EQ(effect->initialDelay, ZpTestProduct::kLatency / 4 + 384);
    // The delay is the same as before, so the host must not be told to read it again.
    EXPECT_EQ(std::find(host.opcodes.begin(), host.opcodes.end(), audioMasterIOChanged), host.opcodes.end());
}

TEST_F(Vst2Fixture, AnyRateAndBlockSizeGivesFiniteOutput)
{
    for (float rate : {1000.0f, 22050.5f, 44100.0f, 192000.0f, 1234567.5f})
        for (int32_t n : {0, 1, 7, 256, 16384})
        {
            // Rate and block size change while the effect is resumed; nothing switches it off in
            // between.
            Call(effSetSampleRate, 0, 0, nullptr, rate);
            Call(effSetBlockSize, 0, n);
            std::vector<float> out = Block(n, 0.5f);
            // For a block of 0 nothing is compared; that the calls return is the test.
            for (int32_t i = 0; i < n; i++)
                ASSERT_TRUE(std::isfinite(out[static_cast<size_t>(i)])) << rate << " " << n;
        }
}

TEST(ZpAudioPluginVSTAdapter, InstanceCountReleasesTheModuleOnce)
{
    Host h;
    sHost = &h;
    // A running count for the whole process, so only the difference is meaningful.
    const int32_t releases = ZpGetPluginModuleReleases();
    AEffect* a = VSTPluginMain(&HostCallback);
    AEffect* b = VSTPluginMain(&HostCallback);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_EQ(ZpGetPluginInstanceCount(), 2);
    a->dispatcher(a, effClose, 0, 0, nullptr, 0.0f);
    // One instance is still alive, so closing the first must not release the module.
    EXPECT_EQ(ZpGetPluginModuleReleases(), releases);
    b->dispatcher(b, effClose, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(ZpGetPluginInstanceCount(), 0);
    EXPECT_EQ(ZpGetPluginModuleReleases(), releases + 1);
    // Closing the effects has destroyed the product objects too, not just the adapters.
    EXPECT_EQ(ZpTestProduct::sLive, 0);
    sHost = nullptr;
}

TEST_F(Vst2Fixture, AutomationStateAnsweredWithoutTheHost)
{
    auto* adapter = reinterpret_cast<ZpAudioPluginVSTAdapter*>(effect->object);
    host.opcodes.clear();
    // The answer is fixed, and the search below shows that the host was not asked for it.
    EXPECT_EQ(adapter->getAutomationState(), kVstAutomationReadWrite);
    EXPECT_EQ(std::find(host.opcodes.begin(), host.opcodes.end(), audioMasterGetAutomationState), host.opcodes.end());
}

// Channel counts as hosts of each version see them, for plug-ins of several shapes.
TEST(ZpAudioPluginVSTAdapter, ChannelCountsFollowTheHostVersion)
{
    struct Case
    {
        VstInt32 version;
        int32_t inputs, outputs;
        bool midi;
        // What the AEffect has to show, which may differ from the plug-in's own shape. A mono
        // plug-in on a version 1 host reports 2 inputs but 1 output.
        VstInt32 reportedInputs, reportedOutputs;
        bool synth;
    } cases[] = {
        {0, 1, 1, false, 2, 1, false}, // an answer of 0 counts as version 1
        {0, 0, 2, true, 2, 2, true},   // no input that receives MIDI: an instrument
        {2400, 0, 2, true, 0, 2, true},   {2400, 0, 2, false, 0, 2, false},
        {2400, 4, 4, false, 4, 4, false}, // full counts from version 2300
        {2200, 4, 4, false, 2, 2, false}, // older hosts see one stereo group
    };
    for (const Case& c : cases)
    {
        Host h;
        h.version = c.version;
        sHost = &h;
        // Goes around VSTPluginMain for two reasons: the plug-in's shape must be changed before
        // the adapter reads it, and version 0 would be refused there.
        ZpAudioPlugin* plugin = CreateProductPlugin();
        ASSERT_NE(plugin, nullptr);
        // The lengths of the name lists are the channel counts; the names themselves do not matter
        // here.
        plugin->mInputNames.assign(static_cast<size_t>(c.inputs), ZpString("In"));
        plugin->mOutputNames.assign(static_cast<size_t>(c.outputs), ZpString("Out"));
        plugin->mReceivesMIDI = c.midi;
        // There is no delete in this loop: effClose at the end of each pass is what ends the
        // adapter and its plug-in.
        auto* adapter = new ZpAudioPluginVSTAdapter(&HostCallback, plugin, MakeFourCC('Z', 'T', 's', 't'));
        AEffect* e = adapter->getAeffect();
        EXPECT_EQ(e->numInputs, c.reportedInputs) << c.version << " " << c.inputs;
        EXPECT_EQ(e->numOutputs, c.reportedOutputs) << c.version << " " << c.inputs;
        EXPECT_EQ((e->flags & effFlagsIsSynth) != 0, c.synth) << c.version << " " << c.inputs;
        // The instrument asks the host for MIDI when resumed.
        EXPECT_EQ(std::find(h.opcodes.begin(), h.opcodes.end(), audioMasterWantMidi) != h.opcodes.end(), c.midi);
        // The first group is processed, also for a single channel on an older host.
        const int32_t n = 256;
        // One input buffer is made even when no inputs are reported, so the pointer array is not
        // empty.
        std::vector<std::vector<float>> in(static_cast<size_t>(std::max(e->numInputs, 1)));
        std::vector<std::vector<float>> out(static_cast<size_t>(e->numOutputs), std::vector<float>(n, -9.0f));
        std::vector<float*> inPointers, outPointers;
        for (size_t k = 0; k < in.size(); k++)
        {
            // A different constant per channel, 0.125, 0.25 and so on, so swapped or doubled
            // channels would show.
            in[k].assign(n, 0.125f * static_cast<float>(k + 1));
            inPointers.push_back(in[k].data());
        }
        for (auto& o : out)
            outPointers.push_back(o.data());
        e->processReplacing(e, inPointers.data(), outPointers.data(), n);
        for (size_t k = 0; k < out.size() && static_cast<int32_t>(k) < plugin->mChannelsPerGroup; k++)
        {
            // An output without a matching input of the plug-in has to be silent. With no inputs
            // and two outputs, both are expected at 0.
            const float expected = static_cast<int32_t>(k) < plugin->GetInputChannelCount() ? in[k][0] : 0.0f;
            EXPECT_NEAR(out[k][n - 1], expected, 1e-6) << c.version << " " << c.inputs << " channel " << k;
        }
        e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
        // Cleared before h goes out of scope, so the global does not point to a dead recorder.
        sHost = nullptr;
    }
}

TEST_F(Vst2Fixture, HostTimeAndTransportFollowEachBlock)
{
    ZpAudioPlugin* plugin = reinterpret_cast<ZpAudioPluginVSTAdapter*>(effect->object)->GetPlugin();
    host.time.flags = kVstTransportPlaying;
    host.time.ppqPos = 0.5;
    host.time.tempo = 90.0;
    host.time.timeSigNumerator = 3;
    host.time.timeSigDenominator = 8;
    host.time.barStartPos = 3.3; // eighths: rounded to the nearest half beat
    host.time.cycleStartPos = 4.0;
    host.time.cycleEndPos = 8.0;
    Block(16);
    EXPECT_EQ(plugin->mTime.mSongPosition, 0.5);
    EXPECT_EQ(plugin->mTime.mTempo, 90.0);
    EXPECT_EQ(plugin->mTime.mNumerator, 3);
    EXPECT_EQ(plugin->mTime.mDenominator, 8);
    // In eighths the grid is half a quarter note: 3.3 * 2 = 6.6 rounds to 7, and 7 / 2 = 3.5.
    EXPECT_EQ(plugin->mTime.mBarStart, 3.5);
    EXPECT_EQ(plugin->mCycleStart, 4.0);
    EXPECT_EQ(plugin->mCycleEnd, 8.0);
    EXPECT_TRUE(plugin->mTransport.mPlaying);
    EXPECT_FALSE(plugin->mTransport.mPositionJumped);
    // The steps run in order and each builds on the state the one before it left. From 0.5 to 10.0
    // is a jump of 9.5 beats; from 10.0 to 11.5 is still within two. After the jump to 30.0 the
    // playing flag is held back for one block and follows at 31.0.
    struct Step
    {
        double position;
        VstInt32 flags;
        bool playing, jumped, changed;
    } steps[] = {
        {10.0, kVstTransportPlaying, true, true, false},  // a jump leaves playing as it was
        {11.5, kVstTransportPlaying, true, false, false}, // within two beats of the last block
        {11.5, 0, false, false, true},                    // stopped
        {30.0, kVstTransportPlaying, false, true, false}, // a jump while stopped keeps it stopped
        {31.0, kVstTransportPlaying, true, false, true},
    };
    for (const Step& s : steps)
    {
        host.time.ppqPos = s.position;
        host.time.flags = s.flags;
        Block(16);
        EXPECT_EQ(plugin->mTransport.mPlaying, s.playing) << s.position;
        EXPECT_EQ(plugin->mTransport.mPositionJumped, s.jumped) << s.position;
        EXPECT_EQ(plugin->mTransport.mPlayingChanged, s.changed) << s.position;
    }
    // No cycle when its end is not after its start; a host without an answer changes nothing.
    host.time.cycleEndPos = host.time.cycleStartPos;
    Block(16);
    // -1 in both fields stands for no cycle.
    EXPECT_EQ(plugin->mCycleStart, -1.0);
    EXPECT_EQ(plugin->mCycleEnd, -1.0);
    host.answerTime = false;
    host.time.ppqPos = 99.0;
    Block(16);
    // Still the position of the last step; the 99.0 was not offered to the plug-in.
    EXPECT_EQ(plugin->mTime.mSongPosition, 31.0);
    // MIDI input reads the position and signature but leaves the transport alone.
    host.answerTime = true;
    host.time.ppqPos = 40.0;
    host.time.timeSigDenominator = 4;
    host.time.barStartPos = 39.6;
    const bool playing = plugin->mTransport.mPlaying;
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof(VstMidiEvent);
    // A note off for a key that is not held: it makes the adapter read the time without starting a
    // sound.
    note.midiData[0] = static_cast<char>(0x80);
    note.midiData[1] = 60;
    struct
    {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[1];
    } events{1, 0, {reinterpret_cast<VstEvent*>(&note)}};
    EXPECT_EQ(Call(effProcessEvents, 0, 0, &events), 1);
    EXPECT_EQ(plugin->mTime.mSongPosition, 40.0);
    // With a denominator of 4 the grid is a whole beat, so 39.6 rounds to 40.
    EXPECT_EQ(plugin->mTime.mBarStart, 40.0);
    EXPECT_EQ(plugin->mTime.mDenominator, 4);
    EXPECT_EQ(plugin->mTransport.mPlaying, playing);
}

TEST_F(Vst2Fixture, ChunkIsZlibAtLevelNineAndPlainXmlLoadsTheSame)
{
    effect->setParameter(effect, 0, 0.3f);
    effect->setParameter(effect, 2, 1.0f);
    const std::vector<uint8_t> saved = Chunk();
    ASSERT_GT(saved.size(), 2u);
    // zlib header: deflate with a 32 KB window, best compression.
    EXPECT_EQ(saved[0], 0x78);
    // The top two bits, both set, mark the highest compression level. The two header bytes read as
    // one number, 0x78DA = 30938, divide by 31 as zlib demands.
    EXPECT_EQ(saved[1], 0xDA);
    // One megabyte is the room offered. uncompress takes it through size and puts the real length
    // there, to which the buffer is then cut.
    std::vector<uint8_t> xml(1 << 20);
    uLongf size = static_cast<uLongf>(xml.size());
    ASSERT_EQ(uncompress(xml.data(), &size, saved.data(), static_cast<uLong>(saved.size())), Z_OK);
    xml.resize(size);
    const std::string text(xml.begin(), xml.end());
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. No line break may stand between the declaration and the root element.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?><settings ", 0), 0u) << text;
    // The plain text loads into a fresh instance, which then saves the same compressed bytes.
    float first = 0.0f;
    EXPECT_EQ(ReloadFresh(xml, first), saved);
    EXPECT_NEAR(first, 0.3f, 1e-6);
}

TEST_F(Vst2Fixture, GeneratedMIDIGoesToTheHostAfterTheNextBlock)
{
    auto* adapter = reinterpret_cast<ZpAudioPluginVSTAdapter*>(effect->object);
    // A note on for the first channel and a pitch bend for the second.
    const uint8_t on[4] = {0x90, 64, 100, 0}, bend[4] = {0xE1, 0, 64, 0};
    adapter->GenerateMIDIEvent(3, on);
    adapter->GenerateMIDIEvent(7, bend);
    // Blocks without samples or outputs send nothing.
    Block(0);
    effect->processReplacing(effect, nullptr, nullptr, 32);
    // The two events have to wait in the queue: an empty block may neither send nor drop them.
    EXPECT_EQ(host.sentEvents, 0);
    Block(32);
    ASSERT_EQ(host.sent.size(), 2u);
    const VstMidiEvent& first = host.sent[0];
    EXPECT_EQ(first.type, kVstMidiType);
    EXPECT_EQ(first.byteSize, 32);
    EXPECT_EQ(first.deltaFrames, 3);
    EXPECT_EQ(first.flags, 0);
    EXPECT_EQ(first.noteLength, 0);
    EXPECT_EQ(first.noteOffset, 0);
    // midiData holds char, which may be signed; without the cast 0x90 would compare as a negative
    // number.
    EXPECT_EQ(static_cast<uint8_t>(first.midiData[0]), 0x90);
    EXPECT_EQ(first.midiData[1], 64);
    EXPECT_EQ(first.midiData[2], 100);
    EXPECT_EQ(first.detune, 0);
    EXPECT_EQ(host.sent[1].deltaFrames, 7);
    EXPECT_EQ(static_cast<uint8_t>(host.sent[1].midiData[0]), 0xE1);
    // Sent once.
    Block(32);
    EXPECT_EQ(host.sent.size(), 2u);
}

// Events the block's own thread generates during the block go out at its end, merged with those of
// other threads in ascending offsets; another thread generating at the same time loses nothing of
// the block's events (run under ThreadSanitizer too).
TEST_F(Vst2Fixture, GeneratedMIDIDuringABlockAndFromOtherThreads)
{
    auto* adapter = reinterpret_cast<ZpAudioPluginVSTAdapter*>(effect->object);
    const uint8_t on[4] = {0x90, 64, 100, 0}, off[4] = {0x80, 64, 0, 0}, cc[4] = {0xB0, 7, 99, 0};
    // Queued before the block with offset 5, between the two offsets the hook uses.
    adapter->GenerateMIDIEvent(5, cc); // from outside any block
    host.onTime = [&] {
        // Generated in the wrong order, 9 before 2, so the ascending 2, 5, 9 below has to come
        // from sorting and merging.
        adapter->GenerateMIDIEvent(9, off);
        adapter->GenerateMIDIEvent(2, on);
    };
    Block(16);
    ASSERT_EQ(host.sent.size(), 3u);
    EXPECT_EQ(host.sent[0].deltaFrames, 2);
    EXPECT_EQ(host.sent[1].deltaFrames, 5);
    EXPECT_EQ(host.sent[2].deltaFrames, 9);
    EXPECT_EQ(static_cast<uint8_t>(host.sent[1].midiData[0]), 0xB0);

    // The first part's events are dropped, so the counts below cover the race alone. The hook
    // stays set and adds two notes to each block.
    host.sent.clear();
    std::atomic<bool> stop{false};
    std::atomic<int32_t> fromOther{0};
    std::thread other([&] {
        while (!stop.load())
        {
            adapter->GenerateMIDIEvent(0, cc);
            fromOther++;
            std::this_thread::yield();
        }
    });
    // Blocks run until the other thread has been at work for a while.
    int32_t blocks = 0;
    // At least 200 blocks, then on until the other thread has made 1000 events. The upper bound
    // ends the loop even if that thread hardly gets to run.
    while (blocks < 200 || (fromOther.load() < 1000 && blocks < 1000000))
    {
        Block(16);
        blocks++;
    }
    stop = true;
    // After the join the count of the other thread's events is final and can be compared.
    other.join();
    // Without the hook the last block adds no notes, so it does not disturb the expected two per
    // block.
    host.onTime = nullptr;
    Block(16); // whatever the other thread left queued
    int32_t notes = 0, controllers = 0;
    for (const VstMidiEvent& e : host.sent)
        (static_cast<uint8_t>(e.midiData[0]) == 0xB0 ? controllers : notes)++;
    EXPECT_EQ(notes, 2 * blocks);
    // Events of the other thread may be missing but not doubled, hence an upper bound here and an
    // exact count for the block's own.
    EXPECT_LE(controllers, fromOther.load());
    EXPECT_GT(controllers, 0);
}
