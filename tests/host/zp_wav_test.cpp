/*
 * Checks the host's WAV reader and writer. Known files are decoded and compared sample by sample
 * with text files of expected values, while other tests feed the serializer's output back into the
 * parser. The refusal cases are built by patching a few header bytes of one good fixture. Fixtures
 * are found through ZP_TEST_DATA or, if it is unset, relative to the working directory.
 */
#include "host/zp_wav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using zphost::WavData;
using zphost::WavFormat;

namespace {

std::string dataPath(const std::string& name)
{
    const char* dir = std::getenv("ZP_TEST_DATA");
    return std::string(dir != nullptr ? dir : "tests/data") + "/host/" + name;
}

// One number per line, channels interleaved. A file that cannot be opened gives an empty vector,
// which the caller's size check turns into a failure.
std::vector<double> readExpected(const std::string& name)
{
    std::ifstream in(dataPath(name));
    std::vector<double> values;
    std::string line;
    while (std::getline(in, line))
        values.push_back(std::strtod(line.c_str(), nullptr));
    return values;
}

} // namespace

TEST(ZpWav, ReadsFilesWrittenByPython)
{
    struct Case
    {
        const char* file;
        const char* expected;
        WavFormat format;
        size_t channels;
        uint32_t rate;
    };
    const Case cases[] = {
        {"pcm16_stereo.wav", "pcm16_stereo.txt", WavFormat::kPcm16, 2, 48000},
        {"pcm24_mono.wav", "pcm24_mono.txt", WavFormat::kPcm24, 1, 48000},
        {"float_5ch.wav", "float_5ch.txt", WavFormat::kFloat32, 5, 96000},
        {"float_ext_3ch.wav", "float_ext_3ch.txt", WavFormat::kFloat32, 3, 96000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const WavData wav = zphost::ReadWavFile(dataPath(c.file));
        const std::vector<double> expected = readExpected(c.expected);
        ASSERT_EQ(wav.format, c.format);
        ASSERT_EQ(wav.channels.size(), c.channels);
        ASSERT_EQ(wav.sampleRate, c.rate);
        ASSERT_EQ(wav.Frames() * c.channels, expected.size());
        // Frame i, channel ch sits at i * channels + ch: frame 2, channel 1 of a stereo file is
        // value 5. Exact comparison works because float to double loses nothing.
        for (size_t i = 0; i < wav.Frames(); ++i)
            for (size_t ch = 0; ch < c.channels; ++ch)
                ASSERT_EQ(static_cast<double>(wav.channels[ch][i]), expected[i * c.channels + ch]) << i;
    }
}

TEST(ZpWav, RoundTripsEveryFormatExactly)
{
    for (const char* file : {"pcm16_stereo.wav", "pcm24_mono.wav", "float_5ch.wav"})
    {
        SCOPED_TRACE(file);
        std::ifstream in(dataPath(file), std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::vector<uint8_t> original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const WavData wav = zphost::ParseWav(original);
        const WavData again = zphost::ParseWav(zphost::SerializeWav(wav));
        EXPECT_EQ(again.channels, wav.channels);
        EXPECT_EQ(again.format, wav.format);
    }
}

TEST(ZpWav, PcmWritingClipsAndRoundsToNearest)
{
    WavData wav;
    wav.format = WavFormat::kPcm16;
    // Clipping gives 32767/32768 and -1. The halves show ties going to the even step: 0.5 becomes
    // 0, 1.5 becomes 2. NaN is written as 0.
    wav.channels = {{2.0f, -2.0f, 0.5f / 32768.0f, 1.5f / 32768.0f, NAN, -32767 / 32768.0f}};
    const WavData back = zphost::ParseWav(zphost::SerializeWav(wav));
    const std::vector<float> expected = {32767 / 32768.0f, -1.0f, 0.0f, 2 / 32768.0f, 0.0f, -32767 / 32768.0f};
    EXPECT_EQ(back.channels[0], expected);
}

TEST(ZpWav, RefusesMalformedFiles)
{
    std::ifstream in(dataPath("pcm16_stereo.wav"), std::ios::binary);
    const std::vector<uint8_t> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Starts from a fresh copy on each call, so a case carries one defect. There is no bounds
    // check: offset plus bytes must lie inside the fixture.
    auto patched = [&](size_t offset, std::initializer_list<uint8_t> bytes) {
        std::vector<uint8_t> b = good;
        size_t i = offset;
        for (uint8_t v : bytes)
            b[i++] = v;
        return b;
    };
    // The offsets hold for a header with fmt as its first chunk. Block alignment 3 contradicts
    // 16-bit stereo, which needs 2 * 2 = 4 bytes per frame.
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        std::vector<uint8_t>(good.begin(), good.begin() + 20), // cut inside fmt
        patched(0, {'R', 'I', 'F', 'X'}),
        patched(22, {0, 0}),       // no channels
        patched(34, {8, 0}),       // 8-bit
        patched(20, {2, 0}),       // ADPCM
        patched(32, {3, 0}),       // block alignment
        patched(24, {0, 0, 0, 0}), // zero rate
        patched(16, {0xFF, 0xFF, 0xFF, 0xFF}), // fmt larger than the file
    };
    for (size_t i = 0; i < bad.size(); ++i)
        EXPECT_THROW(zphost::ParseWav(bad[i]), zphost::WavError) << i;

    // A data chunk that claims more than the file holds yields the frames that are there.
    std::vector<uint8_t> streamed = patched(40, {0xFF, 0xFF, 0xFF, 0x7F});
    EXPECT_EQ(zphost::ParseWav(streamed).Frames(), 37u);
}

TEST(ZpWav, FailedWriteKeepsThePreviousFile)
{
    const std::string path = "zp_wav_test_out.wav";
    WavData wav;
    wav.channels = {{0.25f, -0.25f}};
    zphost::WriteWavFile(path, wav);
    EXPECT_EQ(zphost::ReadWavFile(path).channels, wav.channels);

    WavData invalid; // no channels: refused before anything is written
    EXPECT_THROW(zphost::WriteWavFile(path, invalid), zphost::WavError);
    EXPECT_EQ(zphost::ReadWavFile(path).channels, wav.channels);

    // Two channels of one frame, where the first write had one channel of two frames: the sample
    // count is the same, so a mixed-up layout would show.
    wav.channels = {{0.5f}, {0.75f}};
    zphost::WriteWavFile(path, wav); // replaces the existing file
    EXPECT_EQ(zphost::ReadWavFile(path).channels, wav.channels);
    std::remove(path.c_str());
}
