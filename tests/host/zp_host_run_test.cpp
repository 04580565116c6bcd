#include "host/zp_wav.h"
#include "host/zp_host_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using zphosttest::DataPath;
using zphosttest::HostRun;
using zphosttest::ReadBytes;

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
        const float offset = i < 30 ? 0.0f : 64.0f / 127.0f;
        EXPECT_EQ(res.channels[0][i], in.channels[0][i] * gain + offset) << i;
        EXPECT_EQ(res.channels[1][i], offset) << i; // the file has one channel: the second input is silent
    }
    EXPECT_NE(r.out.find("latency at start: 3"), std::string::npos);
    std::remove(out.c_str());
}

TEST(ZpHostRun, StateRoundTripsAndBadStateIsRefused)
{
    const std::string a = "zp_host_state_a.bin", b = "zp_host_state_b.bin", bad = "zp_host_state_bad.bin";
    ASSERT_EQ(runHost({"--frames", "10", "--set", "1=0.25@0", "--set", "0=0.75@0", "--save-state", a}).code, 0);
    ASSERT_EQ(runHost({"--load-state", a, "--save-state", b}).code, 0);
    EXPECT_EQ(ReadBytes(a), ReadBytes(b));
    EXPECT_EQ(ReadBytes(a).size(), 8u);
    {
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
    o = zphost::ParseHostOptions({ZP_FIXTURE_VST2, "--vst3", "--info"});
    EXPECT_EQ(zphost::RunHost(o, out, err), 2);
    EXPECT_NE(err.str().find("GetPluginFactory"), std::string::npos);
}
