/*
 * Feeds raw MIDI bytes to ZpMIDIProcessor and checks the typed calls that come out, with their
 * offsets, channels, scaled values and times in beats. Recorder stores the typed calls it
 * overrides as entries in a list, while Listener stands at the other end, attached to a processor
 * and filtered by a channel mask. The processor keeps state between messages, such as held notes,
 * deferred note-offs and the pedal, so the order of the messages is part of what the sustain and
 * all-notes-off tests check.
 */
#include "plugin/framework/zp_midi_processor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every typed call as a line of text.
class Recorder : public ZpMIDIProcessor
{
public:
    // Replaces the base method without calling it, yet the tests below still read right held and
    // deferred counts from a Recorder. The processor must therefore keep those counts outside this
    // method.
    void ProcessNote(int32_t delta, double, int32_t channel, int32_t note, double velocity, bool on) override
    {
        Log("note", delta, channel, note, velocity, on ? 1 : 0);
    }
    void ProcessAftertouch(int32_t delta, double, int32_t channel, int32_t note, double pressure) override
    {
        Log("touch", delta, channel, note, pressure, 0);
    }
    void ProcessProgramChange(int32_t delta, double, int32_t channel, int32_t program) override
    {
        Log("program", delta, channel, program, 0.0, 0);
    }
    void ProcessPitchBend(int32_t delta, double time, int32_t channel, double bend) override
    {
        // The base method runs first here, unlike in the other overrides, so its own handling of
        // the bend still takes place.
        ZpMIDIProcessor::ProcessPitchBend(delta, time, channel, bend);
        Log("bend", delta, channel, 0, bend, 0);
    }
    void ProcessMonoMode(int32_t delta, double, int32_t channel) override { Log("mono", delta, channel, 0, 0.0, 0); }

    struct Call
    {
        std::string kind;
        // The number is a note or a program, and 0 for calls that have neither. The flag is 1 for
        // a note-on and 0 for the rest.
        int32_t delta, channel, number;
        double value;
        int32_t flag;
    };
    void Log(const char* kind, int32_t delta, int32_t channel, int32_t number, double value, int32_t flag)
    {
        mCalls.push_back({kind, delta, channel, number, value, flag});
    }
    std::vector<Call> mCalls;
};

class Listener : public ZpMIDIProcessorBase
{
public:
    // Keeps the channel alone, so a note-on and a note-off look the same in the list.
    void ProcessNote(int32_t, double, int32_t channel, int32_t, double, bool) override { mNotes.push_back(channel); }
    void ProcessAllNotesOff(int32_t, double) override { mAllOff++; }
    std::vector<int32_t> mNotes;
    int32_t mAllOff = 0;
};

} // namespace

TEST(ZpMIDIProcessor, DecodesRawMessages)
{
    struct Case
    {
        uint8_t bytes[3];
        // Offsets come out one lower but not below 0: 10 gives 9, 1 gives 0 and 0 stays 0.
        int32_t delta;
        // The result is not the same as "a call was made": the program change is delivered and
        // still gives false.
        bool result;
        const char* kind; // null: no call
        int32_t callDelta, channel, number;
        // Note velocities are lowered by one before the division, so 100 gives 99/127 and velocity
        // 1 gives 0.0 but is still a note-on; velocity 0 is a note-off. Pressures are not lowered:
        // 127 gives 1.0. Bends divide by 8192 below the centre and by 8191 above it, so both ends
        // are reached exactly: 127 + 128 x 127 = 16383 is 8191 above the centre and gives 1.0.
        double value;
        int32_t flag;
    } cases[] = {
        {{0x90, 60, 100}, 10, true, "note", 9, 0, 60, 99.0 / 127.0, 1},
        {{0x93, 61, 0}, 0, true, "note", 0, 3, 61, 0.0, 0},
        {{0x91, 62, 1}, 1, true, "note", 0, 1, 62, 0.0, 1},
        {{0x90, 63, 127}, 2, true, "note", 1, 0, 63, 126.0 / 127.0, 1},
        {{0x85, 64, 64}, 0, true, "note", 0, 5, 64, 63.0 / 127.0, 0},
        {{0xA2, 70, 127}, 0, true, "touch", 0, 2, 70, 1.0, 0},
        {{0xD4, 64, 0}, 0, true, "touch", 0, 4, -1, 64.0 / 127.0, 0},
        {{0xC7, 12, 0}, 0, false, "program", 0, 7, 12, 0.0, 0},
        // Pitch bend: 14-bit LSB + 128 x MSB, centre 8192 is 0.
        {{0xE0, 0x00, 0x40}, 0, true, "bend", 0, 0, 0, 0.0, 0},
        {{0xE0, 0x00, 0x00}, 0, true, "bend", 0, 0, 0, -1.0, 0},
        {{0xE0, 0x7F, 0x7F}, 0, true, "bend", 0, 0, 0, 1.0, 0},
        {{0xE0, 0x01, 0x40}, 0, true, "bend", 0, 0, 0, 1.0 / 8191.0, 0},
        {{0xE0, 0x7F, 0x3F}, 0, true, "bend", 0, 0, 0, -1.0 / 8192.0, 0},
        {{0xE0, 0x00, 0x20}, 0, true, "bend", 0, 0, 0, -0.5, 0},
        {{0xB0, 126, 0}, 0, true, "mono", 0, 0, 0, 0.0, 0},
        {{0xB0, 20, 5}, 0, false, nullptr, 0, 0, 0, 0.0, 0},
        {{0xF8, 0, 0}, 0, false, nullptr, 0, 0, 0, 0.0, 0},
        {{0xF0, 1, 2}, 0, false, nullptr, 0, 0, 0, 0.0, 0},
        {{0x40, 1, 2}, 0, false, nullptr, 0, 0, 0, 0.0, 0},
    };
    for (const Case& c : cases)
    {
        Recorder recorder;
        EXPECT_EQ(recorder.ProcessMIDIEvent(c.delta, c.bytes), c.result) << int(c.bytes[0]);
        if (c.kind == nullptr)
        {
            EXPECT_TRUE(recorder.mCalls.empty()) << int(c.bytes[0]);
            continue;
        }
        // An assertion that ends the test, since the next line reads the first call and an empty
        // list has none.
        ASSERT_EQ(recorder.mCalls.size(), 1u) << int(c.bytes[0]);
        const Recorder::Call& call = recorder.mCalls[0];
        EXPECT_EQ(call.kind, c.kind);
        EXPECT_EQ(call.delta, c.callDelta);
        EXPECT_EQ(call.channel, c.channel);
        EXPECT_EQ(call.number, c.number);
        EXPECT_NEAR(call.value, c.value, 1e-12) << int(c.bytes[0]) << " " << int(c.bytes[1]);
        EXPECT_EQ(call.flag, c.flag);
    }
}

TEST(ZpMIDIProcessor, ControllersVolumePanAndNullMessage)
{
    Recorder recorder;
    const uint8_t volume[3] = {0xB0, 7, 127};
    const uint8_t pan[3] = {0xB0, 10, 64};
    EXPECT_TRUE(recorder.ProcessMIDIEvent(0, volume));
    EXPECT_DOUBLE_EQ(recorder.GetVolume(), 1.0);
    EXPECT_TRUE(recorder.ProcessMIDIEvent(0, pan));
    // Position 64 is not quite the centre: 64 / 127 x 2 - 1 is about 0.0079.
    EXPECT_NEAR(recorder.GetPan(), 64.0 / 127.0 * 2.0 - 1.0, 1e-12);
    EXPECT_FALSE(recorder.ProcessMIDIEvent(0, nullptr));
}

TEST(ZpMIDIProcessor, SustainDefersNoteOffsUntilPedalUp)
{
    Recorder recorder;
    const uint8_t down[3] = {0xB0, 64, 127}, up[3] = {0xB0, 64, 0};
    const uint8_t on[3] = {0x90, 60, 100}, off[3] = {0x80, 60, 0};
    recorder.ProcessMIDIEvent(0, down);
    recorder.ProcessMIDIEvent(0, on);
    recorder.ProcessMIDIEvent(0, off);
    // One call so far, the note-on; the note-off is counted as deferred instead of delivered.
    ASSERT_EQ(recorder.mCalls.size(), 1u);
    EXPECT_EQ(recorder.GetDeferredNoteOffs(0, 60), 1);
    recorder.ProcessMIDIEvent(0, up);
    ASSERT_EQ(recorder.mCalls.size(), 2u);
    EXPECT_EQ(recorder.mCalls[1].flag, 0);
    EXPECT_EQ(recorder.GetHeldNotes(0, 60), 0);
}

// The pedal is one flag but is released channel by channel: a note held on channel 1 while channel
// 0's pedal went down ends with channel 1's pedal-up, even though the flag is already up.
TEST(ZpMIDIProcessor, PedalUpReleasesTheNotesOfItsChannel)
{
    Recorder recorder;
    const uint8_t down0[3] = {0xB0, 64, 127}, up0[3] = {0xB0, 64, 0}, up1[3] = {0xB1, 64, 0};
    const uint8_t on1[3] = {0x91, 62, 100}, off1[3] = {0x81, 62, 0};
    // Channel 0's pedal sets the one flag, and that is enough to defer the note-off of channel 1,
    // whose own pedal never went down.
    recorder.ProcessMIDIEvent(0, down0);
    recorder.ProcessMIDIEvent(0, on1);
    recorder.ProcessMIDIEvent(0, off1);
    recorder.ProcessMIDIEvent(0, up0);
    EXPECT_FALSE(recorder.IsSustainDown());
    ASSERT_EQ(recorder.mCalls.size(), 1u); // channel 0's pedal-up leaves channel 1 alone
    // The released note-off takes the offset of the pedal message, lowered like the others: 5
    // gives 4.
    recorder.ProcessMIDIEvent(5, up1);
    ASSERT_EQ(recorder.mCalls.size(), 2u);
    EXPECT_EQ(recorder.mCalls[1].kind, "note");
    EXPECT_EQ(recorder.mCalls[1].channel, 1);
    EXPECT_EQ(recorder.mCalls[1].number, 62);
    EXPECT_EQ(recorder.mCalls[1].delta, 4);
    EXPECT_EQ(recorder.mCalls[1].flag, 0);
    EXPECT_EQ(recorder.GetHeldNotes(1, 62), 0);
    EXPECT_EQ(recorder.GetDeferredNoteOffs(1, 62), 0);
    // A further pedal-up has nothing left to release.
    recorder.ProcessMIDIEvent(0, up1);
    EXPECT_EQ(recorder.mCalls.size(), 2u);
}

// An event's time in beats: the lowered delta at the processing rate and tempo, from the song
// position of the block.
TEST(ZpMIDIProcessor, EventTimeInBeats)
{
    struct Timed : ZpMIDIProcessor
    {
        void ProcessNote(int32_t delta, double time, int32_t, int32_t, double, bool) override
        {
            mDelta = delta;
            mBeats = time;
        }
        int32_t mDelta = -1;
        double mBeats = -1.0;
    } timed;
    // Upsampled (scale above 1), host offsets become processing offsets and the time is unchanged.
    struct Case
    {
        // The rate is the processing rate, so it already contains the scale: 4 x 44100 with scale
        // 4 belongs to a host at 44100.
        int32_t rate, scale;
        double tempo, position;
        int32_t delta;
        int32_t processingDelta;
        // Host offset 11 at scale 4: lowered to 10, times 4 gives 40 processing samples. 40
        // samples at 176400 Hz last as long as 10 at 44100 Hz, so the beats match the unscaled
        // case. 96000 samples at 96000 Hz and tempo 60 are one second, one beat, and 7.5 becomes
        // 8.5.
        double beats;
    } cases[] = {{48000, 1, 120.0, 2.0, 11, 10, 2.0 + 10.0 * 120.0 / (48000.0 * 60.0)},
                 {44100, 1, 90.0, 0.0, 0, 0, 0.0},
                 {96000, 1, 60.0, 7.5, 96001, 96000, 7.5 + 1.0},
                 {4 * 44100, 4, 120.0, 1.0, 11, 40, 1.0 + 10.0 * 120.0 / (44100.0 * 60.0)},
                 {16 * 48000, 16, 60.0, 0.0, 48001, 16 * 48000, 1.0}};
    const uint8_t on[3] = {0x90, 60, 100};
    for (const Case& c : cases)
    {
        timed.mSampleRate = c.rate;
        timed.mDeltaScale = c.scale;
        timed.mTime.mTempo = c.tempo;
        timed.mTime.mSongPosition = c.position;
        timed.ProcessMIDIEvent(c.delta, on);
        EXPECT_EQ(timed.mDelta, c.processingDelta) << c.rate << " " << c.delta;
        EXPECT_NEAR(timed.mBeats, c.beats, 1e-12) << c.rate << " " << c.delta;
    }
}

TEST(ZpMIDIProcessor, AllNotesOffReleasesEveryHeldNote)
{
    Recorder recorder;
    // The message comes on channel 0 while the notes are held on channel 2, so the sweep has to
    // cover more than its own channel. The note was started twice and needs two note-offs.
    const uint8_t on[3] = {0x92, 60, 100}, allOff[3] = {0xB0, 123, 0};
    recorder.ProcessMIDIEvent(0, on);
    recorder.ProcessMIDIEvent(0, on);
    recorder.ProcessMIDIEvent(0, allOff);
    int offs = 0;
    for (const Recorder::Call& call : recorder.mCalls)
        if (call.kind == "note" && call.flag == 0 && call.channel == 2 && call.number == 60)
            offs++;
    EXPECT_EQ(offs, 2);
}

TEST(ZpMIDIProcessor, ListenersFilteredByChannelMask)
{
    ZpMIDIProcessor processor;
    Listener listener;
    // Bit 0 of the mask stands for channel 0. The listener is added twice below but counted once,
    // so it gets each event a single time.
    listener.mChannelMask = 0x0001;
    processor.AddListener(&listener);
    processor.AddListener(&listener);
    EXPECT_EQ(processor.GetListenerCount(), 1);
    const uint8_t on0[3] = {0x90, 60, 100}, on1[3] = {0x91, 60, 100}, allOff[3] = {0xB5, 123, 0};
    processor.ProcessMIDIEvent(0, on0);
    processor.ProcessMIDIEvent(0, on1);
    processor.ProcessMIDIEvent(0, allOff);
    // Channel 0's note on, then the sweep's note off for it; channel 1 never reaches the listener.
    EXPECT_EQ(listener.mNotes, (std::vector<int32_t>{0, 0}));
    // All-notes-off came on channel 5, which the mask leaves out, and still reaches the listener.
    EXPECT_EQ(listener.mAllOff, 1);
}

TEST(ZpMIDIProcessor, GenerateNoteEventBuildsBytes)
{
    struct Sink : ZpMIDIProcessor
    {
        void GenerateMIDIEvent(int32_t delta, const uint8_t* bytes) override
        {
            mDelta = delta;
            // Copies four bytes, so the caller must pass an array of at least four.
            for (int i = 0; i < 4; i++)
                mBytes[i] = bytes[i];
        }
        int32_t mDelta = -1;
        uint8_t mBytes[4] = {};
    } sink;
    // 0.5 x 127 = 63.5 is cut to 63, and the velocity 2.0 below is limited to 127. The channel
    // goes into the low four bits of the status: 0x90 with channel 3 is 0x93.
    sink.GenerateNoteEvent(5, 3, 64, 0.5, true);
    EXPECT_EQ(sink.mDelta, 5);
    EXPECT_EQ(sink.mBytes[0], 0x93);
    EXPECT_EQ(sink.mBytes[1], 64);
    EXPECT_EQ(sink.mBytes[2], 63);
    sink.GenerateNoteEvent(0, 0, 1, 2.0, false);
    EXPECT_EQ(sink.mBytes[0], 0x80);
    EXPECT_EQ(sink.mBytes[2], 127);
}
