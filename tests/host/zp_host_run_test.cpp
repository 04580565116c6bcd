/*
 * Drives the host from parsed options to its exit code, printed report and output files, using
 * fixture plug-ins whose output can be worked out by hand. The transport tests first check the
 * position arithmetic alone, then send it through a plug-in that writes the time information it
 * receives into its audio channels. Exit code 0 means success, 2 that the plug-in could not be
 * loaded and 3 that it refused a state.
 */
#include "host/zp_host_test_util.h"
#include "host/zp_wav.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using zphosttest::DataPath;
using zphosttest::HostRun;
using zphosttest::ReadBytes;

// Names no interface, so the host has to find out by itself that the fixture is VST 2.
HostRun runHost(std::vector<std::string> args)
{
    return zphosttest::RunHostOn(ZP_FIXTURE_VST2, std::move(args));
}

} // namespace

TEST(ZpHostRun, DescribesTheFixture)
{
    const HostRun r = runHost({"--info"});
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* line : {"interface: VST 2.4\n", "name: Fixture\n", "vendor: Zephane tests\n", "latency: 3\n",
                             "tail: 7\n", "parameters: 2\n", "\"Gain\" = 0.5 (1.0 x)", "\"Offset\" = 0 (0.0)"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST(ZpHostRun, ProcessesAFileWithChangesRampsAndMidi)
{
    const std::string out = "zp_host_run_out.wav";
    // Gain 1 until sample 64, then 2x; a note-on at 100 adds 64/127 from that sample on.
    const HostRun r = runHost({"--in", DataPath("pcm24_mono.wav"), "--out", out, "--block", "16", "--format", "float",
                               "--set", "0=0.5@0", "--set", "0=1@20", "--midi", "30:90,3c,40"});
    ASSERT_EQ(r.code, 0) << r.err;
    const zphost::WavData in = zphost::ReadWavFile(DataPath("pcm24_mono.wav"));
    const zphost::WavData res = zphost::ReadWavFile(out);
    ASSERT_EQ(res.channels.size(), 2u);
    ASSERT_EQ(res.Frames(), in.Frames());
    for (size_t i = 0; i < in.Frames(); ++i)
    {
        // VST 2 has no sample-accurate automation: the change at 20 applies from the block at 16.
        const float gain = i < 16 ? 1.0f : 2.0f;
        // The velocity byte 40 is hexadecimal, so 64 of 127, about 0.504. Unlike the gain change,
        // the note takes effect at its own sample, 30, in the middle of the block from 16 to 31.
        const float offset = i < 30 ? 0.0f : 64.0f / 127.0f;
        // The comparison is exact, so the expected value has to be computed in float and in this
        // order; other rounding would make it fail.
        EXPECT_EQ(res.channels[0][i], in.channels[0][i] * gain + offset) << i;
        EXPECT_EQ(res.channels[1][i], offset) << i; // the file has one channel: the second input is silent
    }
    // The fixture reports 3 samples, yet output frame i is compared with input frame i above: the
    // reported figure is not expected to shift the file.
    EXPECT_NE(r.out.find("latency at start: 3"), std::string::npos);
    std::remove(out.c_str());
}

TEST(ZpHostRun, StateRoundTripsAndBadStateIsRefused)
{
    const std::string a = "zp_host_state_a.bin", b = "zp_host_state_b.bin", bad = "zp_host_state_bad.bin";
    ASSERT_EQ(runHost({"--frames", "10", "--set", "1=0.25@0", "--set", "0=0.75@0", "--save-state", a}).code, 0);
    // No parameter is set in this run, so whatever file b holds came from the loaded state.
    ASSERT_EQ(runHost({"--load-state", a, "--save-state", b}).code, 0);
    EXPECT_EQ(ReadBytes(a), ReadBytes(b));
    EXPECT_EQ(ReadBytes(a).size(), 8u);
    {
        // Nine bytes, one more than the 8 of a valid state. The inner block closes the file before
        // the host reads it.
        std::ofstream(bad, std::ios::binary) << "garbage!!";
    }
    const HostRun r = runHost({"--load-state", bad, "--info"});
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("refused the state"), std::string::npos);
    for (const std::string& f : {a, b, bad})
        std::remove(f.c_str());
}

TEST(ZpHostRun, ZeroBlocksAndBypass)
{
    EXPECT_EQ(runHost({"--frames", "100", "--block", "0"}).code, 0);
    const std::string out = "zp_host_bypass.wav";
    // Parameter 0 at 1 means a gain of 2, so if bypass did not take effect the samples would come
    // out doubled.
    const HostRun r = runHost({"--in", DataPath("pcm16_stereo.wav"), "--out", out, "--bypass", "--set", "0=1@0"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(zphost::ReadWavFile(out).channels, zphost::ReadWavFile(DataPath("pcm16_stereo.wav")).channels);
    std::remove(out.c_str());
}

TEST(ZpHostRun, ReportsLoadFailures)
{
    std::ostringstream out, err;
    zphost::HostOptions o = zphost::ParseHostOptions({"no-such-plugin.dll", "--info"});
    EXPECT_EQ(zphost::RunHost(o, out, err), 2);
    // The file exists but is a VST 2 plug-in, so forcing VST 3 must fail on the missing factory
    // export and name it in the error.
    o = zphost::ParseHostOptions({ZP_FIXTURE_VST2, "--vst3", "--info"});
    EXPECT_EQ(zphost::RunHost(o, out, err), 2);
    EXPECT_NE(err.str().find("GetPluginFactory"), std::string::npos);
}

// The transport the host describes: the expectations worked out by hand (a bar of N/D lasts
// 4 N / D quarter notes; a quarter lasts 60 / tempo seconds).
TEST(ZpHostTransport, PositionsBarsAndTheStoppedStretch)
{
    struct Case
    {
        const char* what;
        double tempo;
        int32_t numerator, denominator;
        double start;
        // The processed count includes the stopped samples. With 1000 stopped and 45100 processed,
        // 44100 samples have played: one second, or 2 quarters at 120, which takes quarter 10 to
        // 12.
        int64_t stopped, processed;
        // Playing begins exactly when the processed count reaches the stopped count: false at 500
        // of 1000, true at 1000.
        bool playing;
        // The bar start is the last multiple of the bar length at or before the position. Quarter
        // 10 in 4/4 lies in the bar from 8, and 7/8 has bars of 3.5 quarters, so 7 is itself a bar
        // line.
        double quarters, barStart, sample;
    } cases[] = {
        {"defaults, half a second", 120, 4, 4, 0, 0, 22050, true, 1.0, 0.0, 22050},
        {"3/4 at 90, two seconds: on a bar line", 90, 3, 4, 0, 0, 88200, true, 3.0, 3.0, 88200},
        {"6/8 at 140, a second", 140, 6, 8, 0, 0, 44100, true, 140.0 / 60.0, 0.0, 44100},
        {"7/8 from quarter 7: a bar line", 120, 7, 8, 7, 0, 0, true, 7.0, 7.0, 154350},
        {"stopped at quarter 10", 120, 4, 4, 10, 1000, 500, false, 10.0, 8.0, 220500},
        {"plays from the stopped stretch's end", 120, 4, 4, 10, 1000, 1000, true, 10.0, 8.0, 220500},
        {"a second later", 120, 4, 4, 10, 1000, 45100, true, 12.0, 12.0, 264600},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        zphost::HostTransport t;
        t.tempo = c.tempo;
        t.numerator = c.numerator;
        t.denominator = c.denominator;
        t.startQuarters = c.start;
        t.stoppedSamples = c.stopped;
        const zphost::TransportState s = zphost::TransportAt(t, c.processed, 44100.0);
        EXPECT_EQ(s.playing, c.playing);
        EXPECT_NEAR(s.quarters, c.quarters, 1e-12);
        EXPECT_NEAR(s.barStart, c.barStart, 1e-12);
        EXPECT_NEAR(s.samplePosition, c.sample, 1e-9);
    }
}

TEST(ZpHostTransport, OptionsAndTheirLimits)
{
    const zphost::HostOptions o = zphost::ParseHostOptions(
        {"p.dll", "--tempo", "97.5", "--time-signature", "5/8", "--position", "2.5", "--stopped", "300", "--time"});
    EXPECT_EQ(o.transport.tempo, 97.5);
    EXPECT_EQ(o.transport.numerator, 5);
    EXPECT_EQ(o.transport.denominator, 8);
    EXPECT_EQ(o.transport.startQuarters, 2.5);
    EXPECT_EQ(o.transport.stoppedSamples, 300);
    // A bare --time means 5 rounds, a number after it replaces that, and 0 stands for no timing
    // requested.
    EXPECT_EQ(o.timeRounds, 5);
    EXPECT_EQ(zphost::ParseHostOptions({"--time", "9", "p.dll"}).timeRounds, 9);
    EXPECT_EQ(zphost::ParseHostOptions({"p.dll"}).timeRounds, 0);
    for (std::vector<std::string> bad : {std::vector<std::string>{"--tempo", "0"},
                                         {"--tempo", "nan"},
                                         {"--time-signature", "3/5"},
                                         {"--time-signature", "0/4"},
                                         {"--time-signature", "4"},
                                         {"--position", "-1"},
                                         {"--stopped", "-1"},
                                         {"--time", "0"}})
    {
        // A valid plug-in name goes in front, so the refusal can come only from the option under
        // test and not from a missing plug-in.
        bad.insert(bad.begin(), "p.dll");
        EXPECT_THROW(zphost::ParseHostOptions(bad), zphost::UsageError) << bad[1] << " " << bad[2];
    }
}

// Through the interface: a plug-in that plays the time information back sees the tempo, time
// signature, position and the stopped stretch, with no block across the moment it plays.
TEST(ZpHostTransport, ReachesAVst2PlugInBlockByBlock)
{
    const std::string out = "zp_host_time.wav";
    std::ostringstream o, e;
    const int code =
        zphost::RunHost(zphost::ParseHostOptions({ZP_FIXTURE_TIME_VST2, "--vst2", "--frames", "1000", "--block", "64",
                                                  "--format", "float", "--out", out, "--tempo", "90",
                                                  "--time-signature", "3/4", "--position", "6", "--stopped", "100"}),
                        o, e);
    ASSERT_EQ(code, 0) << e.str();
    const zphost::WavData w = zphost::ReadWavFile(out);
    // The channels carry, in order, the position in quarters (-1 while stopped), the bar start,
    // the tempo divided by 1000, the time signature and the sample position divided by a million.
    ASSERT_EQ(w.channels.size(), 5u);
    ASSERT_EQ(w.Frames(), 1000u);
    // 100 is no multiple of the block size 64. Unless the host cuts the block that starts at 64,
    // the samples from 100 to 127 would still be marked as stopped.
    for (size_t i = 0; i < 100; ++i)
        ASSERT_EQ(w.channels[0][i], -1.0f) << i;
    // 90 beats a minute are 1.5 quarters a second, so each sample advances the position by 1.5 /
    // 44100, counted from the end of the stopped stretch.
    for (size_t i = 100; i < 1000; ++i)
        ASSERT_NEAR(w.channels[0][i], 6.0 + (i - 100) * 1.5 / 44100.0, 1e-5) << i;
    for (size_t i = 0; i < 1000; ++i)
    {
        ASSERT_EQ(w.channels[1][i], 6.0f) << i; // the bar of three quarters that quarter 6 opens
        ASSERT_NEAR(w.channels[2][i], 0.09, 1e-7) << i;
        // The signature is packed as numerator plus a hundredth of the denominator: 3/4 reads as 3
        // + 0.04.
        ASSERT_NEAR(w.channels[3][i], 3.04, 1e-6) << i;
        // Quarter 6 at 90 beats a minute is 4 s into the timeline.
        ASSERT_NEAR(w.channels[4][i], (176400.0 + (i < 100 ? 0.0 : double(i - 100))) / 1e6, 1e-7) << i;
    }
    std::remove(out.c_str());
}

TEST(ZpHostRun, TimesThePlugInOverRounds)
{
    const HostRun r = runHost({"--frames", "4096", "--block", "256", "--time", "3"});
    ASSERT_EQ(r.code, 0) << r.err;
    const size_t at = r.out.find("processing time: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    // Skips the 17 characters of the label to parse the number. The test asks for no more than a
    // positive time, because the actual figure depends on the machine.
    EXPECT_GT(std::atof(r.out.c_str() + at + 17), 0.0) << r.out;
    EXPECT_NE(r.out.find("ns per sample (median of 3 rounds of 4096 samples)"), std::string::npos) << r.out;
    // Once, not once a round: the statistics are of the first round's output.
    EXPECT_EQ(r.out.find("channel 0:"), r.out.rfind("channel 0:"));
}
