/*
 * Checks how command-line words become a HostOptions value and how the parsed parameter moves are
 * evaluated over time. Nothing is loaded or played: the plug-in names are plain strings to the
 * parser. Bad input must surface as a UsageError, and the schedule test feeds parsed moves
 * straight into ScheduleValueAt.
 */
#include "host/zp_host_options.h"

#include <gtest/gtest.h>

using zphost::HostOptions;
using zphost::ParseHostOptions;
using zphost::UsageError;

TEST(ZpHostOptions, ParsesAFullCommandLine)
{
    const HostOptions o = ParseHostOptions({"p.dll", "--vst2", "--in", "a.wav", "--out", "b.wav", "--block", "0",
                                            "--rate", "48000.5", "--set", "3=0.25@100", "--ramp", "1=0:1@0:64",
                                            "--midi", "20:90,3c,7f", "--midi", "10:e0,00,40", "--format", "pcm24"});
    EXPECT_EQ(o.plugin, "p.dll");
    EXPECT_EQ(o.interface, zphost::Interface::kVst2);
    EXPECT_EQ(o.blockSize, 0);
    EXPECT_EQ(o.sampleRate, 48000.5);
    ASSERT_EQ(o.moves.size(), 2u);
    // Moves keep the order of the command line, with --set and --ramp in one list: the set is
    // entry 0, the ramp entry 1.
    EXPECT_EQ(o.moves[0].index, 3);
    EXPECT_EQ(o.moves[0].to, 0.25);
    EXPECT_EQ(o.moves[0].start, 100);
    EXPECT_EQ(o.moves[1].end, 64);
    ASSERT_EQ(o.midi.size(), 2u); // sorted by position
    EXPECT_EQ(o.midi[0].sample, 10);
    // MIDI bytes are read as hexadecimal without a prefix, so "e0" is 0xE0 and "3c" is 0x3C.
    EXPECT_EQ(o.midi[0].bytes[0], 0xE0);
    EXPECT_EQ(o.midi[1].bytes[1], 0x3C);
    EXPECT_EQ(o.outputFormat, "pcm24");
    EXPECT_FALSE(o.editorProcess);
    EXPECT_TRUE(ParseHostOptions({"p.dll", "--editor", "100", "--editor-process"}).editorProcess);
    // A signal to play implies processing while the editor shows.
    const HostOptions played = ParseHostOptions({"p.dll", "--editor", "100", "--editor-signal", "tone.wav"});
    EXPECT_TRUE(played.editorProcess);
    EXPECT_EQ(played.editorSignal, "tone.wav");
    EXPECT_TRUE(o.editorSignal.empty());
    EXPECT_EQ(ParseHostOptions({"p.dll", "--editor", "100", "--editor-until", "Z:/t/done"}).editorUntil, "Z:/t/done");
    EXPECT_TRUE(o.editorUntil.empty());
}

TEST(ZpHostOptions, RefusesBadArguments)
{
    // Several entries sit just past a limit: block size 16385, a ramp that ends at 5 after
    // starting at 10, and the MIDI byte "100", which is 0x100 and too large for a byte.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--info"},
        {"p", "--block"},
        {"p", "--editor-signal"},
        {"p", "--editor-until"},
        {"p", "--block", "16385"},
        {"p", "--block", "-1"},
        {"p", "--rate", "0"},
        {"p", "--rate", "nan"},
        {"p", "--rate", "44100x"},
        {"p", "--set", "1=0.5"},
        {"p", "--set", "1=0.5@-3"},
        {"p", "--ramp", "1=0:1@10:5"},
        {"p", "--midi", "0:90"},
        {"p", "--midi", "0:90,100,1"},
        {"p", "--midi", "0:90,1,2,3"},
        {"p", "--format", "pcm8"},
        {"p", "--unknown"},
        {"p", "q"},
    };
    for (const auto& args : bad)
    {
        std::string joined;
        for (const auto& a : args)
            joined += a + " ";
        EXPECT_THROW(ParseHostOptions(args), UsageError) << joined;
    }
}

TEST(ZpHostOptions, ScheduleGivesTheLatestMoveLinearly)
{
    const HostOptions o = ParseHostOptions({"p", "--ramp", "0=0:1@100:200", "--set", "0=0.75@150", "--set", "1=0.1@0"});
    double v = -1;
    // Before a parameter's first move there is no value to give, so the result is false, as it is
    // for index 2 below, which has no moves.
    EXPECT_FALSE(zphost::ScheduleValueAt(o.moves, 0, 99, v));
    struct Case
    {
        int64_t sample;
        double value;
    };
    // The ramp covers 100 samples, so sample 149 gives 49/100 = 0.49. At 150 the later set takes
    // over although the ramp would run to 200, and its 0.75 still holds at 1000.
    for (const Case c : {Case{100, 0.0}, Case{125, 0.25}, Case{149, 0.49}, Case{150, 0.75}, Case{1000, 0.75}})
    {
        ASSERT_TRUE(zphost::ScheduleValueAt(o.moves, 0, c.sample, v));
        EXPECT_DOUBLE_EQ(v, c.value) << c.sample;
    }
    ASSERT_TRUE(zphost::ScheduleValueAt(o.moves, 1, 0, v));
    EXPECT_EQ(v, 0.1);
    EXPECT_FALSE(zphost::ScheduleValueAt(o.moves, 2, 1000, v));
}
