// The framework's test product driven through the real binary interfaces by the host, as a DAW
// would: both interfaces, state round trips, bypass latency, extreme rates and block sizes.
#include "host/zp_host_test_util.h"
#include "host/zp_wav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#ifdef ZP_TEST_PRODUCT

namespace {

using zphosttest::DataPath;
using zphosttest::HostRun;
using zphosttest::ReadBytes;

// What a host of each interface loads: the plain file for VST 2, the bundle folder for VST 3.
std::string pluginFor(const std::string& iface)
{
    return iface == "vst3" ? ZP_TEST_PRODUCT_VST3 : ZP_TEST_PRODUCT;
}

// Forces the interface with an option placed first, so the host does not have to work it out from
// the file, and pairs it with the matching plug-in path.
HostRun run(const std::string& iface, std::vector<std::string> args)
{
    args.insert(args.begin(), "--" + iface);
    return zphosttest::RunHostOn(pluginFor(iface), std::move(args));
}

// Returns -1 when the line is missing, which callers can tell from a real latency of 0. The 18 is
// the length of the searched text, so parsing starts at the number: "latency at start: 32" gives
// 32.
int64_t reportedLatency(const std::string& out)
{
    const size_t at = out.find("latency at start: ");
    return at == std::string::npos ? -1 : std::atoll(out.c_str() + at + 18);
}

const char* const kInterfaces[] = {"vst2", "vst3"};

} // namespace

// Writes one reference state, then takes it through the four pairings of loading and saving
// interface. Each must give back the same bytes, so the state format may not depend on the
// interface.
TEST(ZpHostProduct, StateRoundTripsIdenticallyThroughBothInterfaces)
{
    const std::string first = "zp_product_state_0.bin";
    // Gain is moved to 0.8, away from its default of 0.5, so a load that did nothing would save
    // different bytes.
    ASSERT_EQ(run("vst2", {"--frames", "64", "--set", "0=0.8@0", "--set", "4=0.6@0", "--save-state", first}).code, 0);
    const std::vector<uint8_t> reference = ReadBytes(first);
    // Without this, empty files on both sides would compare as equal.
    ASSERT_FALSE(reference.empty());
    int n = 1;
    for (const char* load : kInterfaces)
    {
        for (const char* save : kInterfaces)
        {
            // Loaded through one interface into a fresh instance, saved through the other.
            const std::string loaded = "zp_product_state_" + std::to_string(n++) + ".bin";
            std::ostringstream out, err;
            zphost::HostOptions o =
                zphost::ParseHostOptions({pluginFor(load), std::string("--") + load, "--load-state", first});
            o.saveState = loaded;
            // One operand is a std::string, so this compares the text and not the two pointers.
            if (std::string(load) != save)
            {
                // Two runs: load and save through `load`, then load that through `save`.
                ASSERT_EQ(zphost::RunHost(o, out, err), 0) << err.str();
                // The second run reads the file the first one wrote and then overwrites it, so the
                // comparison below sees what the second interface saved.
                o = zphost::ParseHostOptions({pluginFor(save), std::string("--") + save, "--load-state", loaded});
                o.saveState = loaded;
            }
            ASSERT_EQ(zphost::RunHost(o, out, err), 0) << load << " " << save << " " << err.str();
            EXPECT_EQ(ReadBytes(loaded), reference) << load << " -> " << save;
            std::remove(loaded.c_str());
        }
    }
    std::remove(first.c_str());
}

TEST(ZpHostProduct, MalformedStateIsRefusedWithoutACrash)
{
    const std::string bad = "zp_product_bad_state.bin";
    const std::vector<std::string> payloads = {
        std::string(),
        std::string("garbage"),
        std::string("<settings"),
        std::string(4096, '\xff'),
        std::string("x\x9c\x01\x02\x03", 5), // a zlib header with broken data
    };
    // Both interfaces must turn down each payload with exit code 3. A crash, or a silent fallback
    // to defaults with code 0, fails the check.
    for (const char* iface : kInterfaces)
    {
        for (const std::string& p : payloads)
        {
            {
                // The inner block destroys the stream, which flushes and closes the file before
                // the host opens it.
                std::ofstream(bad, std::ios::binary) << p;
            }
            const HostRun r = run(iface, {"--load-state", bad, "--frames", "32"});
            EXPECT_EQ(r.code, 3) << iface << " accepted " << p.size() << " bytes";
        }
    }
    std::remove(bad.c_str());
}

TEST(ZpHostProduct, BypassDelaysByExactlyTheReportedLatency)
{
    const zphost::WavData in = zphost::ReadWavFile(DataPath("pcm16_stereo.wav"));
    for (const char* iface : {"vst3"})
    {
        // The product reports a latency of 32 samples, so these blocks lie below it, fail to
        // divide it (7) or exceed it, which exercises a delay that spans several blocks as well as
        // one inside a single block.
        for (const char* block : {"1", "7", "16", "512"})
        {
            const std::string out = "zp_product_bypass.wav";
            // Float output avoids rounding to an integer sample format, which the exact comparison
            // below could not accept.
            const HostRun r = run(iface, {"--in", DataPath("pcm16_stereo.wav"), "--out", out, "--bypass", "--block",
                                          block, "--format", "float"});
            ASSERT_EQ(r.code, 0) << r.err;
            const int64_t latency = reportedLatency(r.out);
            ASSERT_GE(latency, 0);
            EXPECT_NE(r.out.find("latency at end: " + std::to_string(latency)), std::string::npos)
                << "latency changed while bypassed";
            const zphost::WavData res = zphost::ReadWavFile(out);
            // Must stop the test on failure, since the loop indexes both channels.
            ASSERT_EQ(res.channels.size(), 2u);
            for (size_t c = 0; c < 2; ++c)
                for (size_t i = 0; i < res.Frames(); ++i)
                {
                    // With a latency of 32, output samples 0 to 31 are silent and sample 32 is
                    // input sample 0. The signed comparison comes first, so the unsigned
                    // subtraction cannot wrap below zero.
                    const float expected =
                        static_cast<int64_t>(i) < latency ? 0.0f : in.channels[c][i - static_cast<size_t>(latency)];
                    ASSERT_EQ(res.channels[c][i], expected) << iface << " block " << block << " ch " << c << " @" << i;
                }
            std::remove(out.c_str());
        }
    }
}

TEST(ZpHostProduct, ExtremeRatesAndBlockSizesGiveFiniteOutput)
{
    struct Case
    {
        const char* rate;
        const char* block;
    };
    // 16384 is the largest block the option parser accepts, and 0 is accepted too. The rates
    // include a fractional one and one far above usual audio rates.
    const Case cases[] = {{"1000", "64"}, {"44100.5", "1"}, {"48000", "16384"}, {"1234567", "333"}, {"96000", "0"}};
    for (const char* iface : kInterfaces)
    {
        for (const Case& c : cases)
        {
            const HostRun r = run(iface, {"--in", DataPath("float_5ch.wav"), "--rate", c.rate, "--block", c.block,
                                          "--ramp", "0=0:1@0:30", "--midi", "3:90,40,7f"});
            // The ramp over samples 0 to 30 and the note at 3 fall inside one block in the larger
            // cases, but are spread over many at block size 1.
            ASSERT_EQ(r.code, 0) << iface << " " << c.rate << " " << c.block << r.err;
            EXPECT_EQ(r.out.find("NON-FINITE"), std::string::npos) << iface << " " << c.rate << " " << c.block;
        }
    }
}

// The VST 3 count follows from the VST 2 one: 40 parameters, then bypass at index 40, then 130
// controllers at 41 to 170, 171 in all. Adding a parameter to the product shifts these indices and
// both totals.
TEST(ZpHostProduct, DescribedAlikeThroughBothInterfaces)
{
    // The closing newline makes a match cover the whole value, so "latency: 32" is not found in a
    // line that says 320.
    const std::vector<std::string> common = {"name: ZpTestProduct\n",
                                             "vendor: Zephane\n",
                                             "product: ZpTestProduct\n",
                                             "inputs: 2\n",
                                             "outputs: 2\n",
                                             "latency: 32\n",
                                             "[0] id 0 \"Gain\" = 0.5 (0.00 dB)",
                                             "[2] id 2 \"Shape\" = 0 (Linear)"};
    const HostRun two = run("vst2", {"--info"});
    ASSERT_EQ(two.code, 0) << two.err;
    const HostRun three = run("vst3", {"--info"});
    ASSERT_EQ(three.code, 0) << three.err;
    for (const std::string& line : common)
    {
        EXPECT_NE(two.out.find(line), std::string::npos) << line << "\n" << two.out;
        EXPECT_NE(three.out.find(line), std::string::npos) << line << "\n" << three.out;
    }
    // The product's five records, its generator (4) and envelope (11), the four multi-parameters (20).
    for (const char* line : {"interface: VST 2.4\n", "parameters: 40\n"})
        EXPECT_NE(two.out.find(line), std::string::npos) << line << "\n" << two.out;
    // VST 3: the plug-in's parameters, one bypass and 130 controllers; the buses of a stereo effect
    // that receives MIDI.
    for (const char* line : {"interface: VST 3\n", "parameters: 171\n", "[40] id 32767 \"Bypass\" = 0 (Off) bypass\n",
                             "[41] id 10000 \"Controller 1\"", "[170] id 10129 \"Controller 130\"",
                             "bus: input audio 0: Stereo In, 2 channels\n", "bus: input event 0: Midi In, 1 channels\n",
                             "bus: output audio 0: Stereo Out, 2 channels\n"})
        EXPECT_NE(three.out.find(line), std::string::npos) << line << "\n" << three.out;
    // A plug-in that sends no MIDI must not offer hosts an event output, so the bus has to be
    // absent, not merely empty.
    EXPECT_EQ(three.out.find("bus: output event"), std::string::npos) << "sends no MIDI";
}

#endif
