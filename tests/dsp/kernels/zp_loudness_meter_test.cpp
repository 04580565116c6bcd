#include "dsp/kernels/zp_loudness_meter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<float> Sine(double hertz, double rate, size_t count, double amplitude)
{
    std::vector<float> x(count);
    for (size_t i = 0; i < count; i++)
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * hertz * static_cast<double>(i) / rate));
    return x;
}

// One channel of a 1 kHz sine at -20 dBFS, 4 s in blocks of 480; the short-term reading.
double ReadOnChannel(ZpLoudnessMeter& meter, int32_t channel)
{
    meter.Reset();
    const std::vector<float> x = Sine(1000.0, 48000.0, 4 * 48000, 0.1);
    for (size_t at = 0; at < x.size(); at += 480)
        meter.AddSamples(channel, x.data() + at, 480);
    return meter.GetLoudness(ZpLoudnessMeter::kShortTerm);
}

} // namespace

TEST(ZpLoudnessWindow, SlidesAndIsReplacedByLongBlocks)
{
    ZpLoudnessWindow w;
    EXPECT_EQ(w.GetLength(), 1);
    w.SetLength(4);
    const float a[3] = {1.0f, 2.0f, 3.0f};
    w.AddSquares(a, 3);
    EXPECT_DOUBLE_EQ(w.GetMeanSquare(), 14.0 / 4.0);
    w.AddSquares(a, 2); // 1 4 9 | 1 -> the oldest (1) replaced by 4
    EXPECT_DOUBLE_EQ(w.GetMeanSquare(), (4.0 + 9.0 + 1.0 + 4.0) / 4.0);
    w.AddSilence(3);
    EXPECT_DOUBLE_EQ(w.GetMeanSquare(), 4.0 / 4.0);
    w.AddSilence(4);
    EXPECT_EQ(w.GetMeanSquare(), 0.0);
    EXPECT_EQ(w.GetPosition(), 0);
}

TEST(ZpLoudnessMeter, WindowLengthsFollowTheRate)
{
    struct Case
    {
        double rate;
        int32_t momentary;
        int32_t shortTerm;
    };
    for (const Case& c : {Case{48000.0, 19200, 144000}, Case{44100.0, 17640, 132300}, Case{2.0, 1, 6}})
    {
        ZpLoudnessMeter meter;
        meter.SetSampleRate(c.rate);
        for (int32_t ch = 0; ch < ZpLoudnessMeter::kMaxChannels; ch++)
        {
            EXPECT_EQ(meter.GetWindow(ch, ZpLoudnessMeter::kMomentary).GetLength(), c.momentary) << c.rate;
            EXPECT_EQ(meter.GetWindow(ch, ZpLoudnessMeter::kShortTerm).GetLength(), c.shortTerm) << c.rate;
        }
    }
}

TEST(ZpLoudnessMeter, ABlockLongerThanTheWindowsLeavesItsLastSamples)
{
    ZpLoudnessMeter meter;
    meter.SetChannelCount(1);
    meter.SetSampleRate(48000.0);
    const std::vector<float> x = Sine(997.0, 48000.0, 200000, 0.5);
    meter.AddSamples(0, x.data(), 200000);
    // The same block sample by sample: the windows end up with the same mean squares.
    ZpLoudnessMeter slow;
    slow.SetChannelCount(1);
    slow.SetSampleRate(48000.0);
    for (size_t at = 0; at < x.size(); at += 1000)
        slow.AddSamples(0, x.data() + at, 1000);
    for (int32_t mode : {0, 1})
    {
        EXPECT_EQ(meter.GetWindow(0, mode).GetPosition(), 0);
        EXPECT_NEAR(meter.GetLoudness(mode), slow.GetLoudness(mode), 1e-6);
    }
    EXPECT_EQ(meter.GetIntegratedCount(0), 200000u);
}

// Channels added at an unchanged rate get windows of that rate: the meter reads them right.
TEST(ZpLoudnessMeter, ChannelsAddedAtTheSameRateReadRight)
{
    ZpLoudnessMeter reference;
    reference.SetChannelCount(1);
    reference.SetSampleRate(48000.0);
    const double first = ReadOnChannel(reference, 0);

    ZpLoudnessMeter meter;
    meter.SetChannelCount(2);
    meter.SetSampleRate(48000.0);
    meter.SetChannelCount(6);
    for (int32_t ch = 0; ch < 6; ch++)
    {
        EXPECT_EQ(meter.GetWindow(ch, ZpLoudnessMeter::kShortTerm).GetLength(), 144000) << ch;
        EXPECT_EQ(meter.GetWindow(ch, ZpLoudnessMeter::kMomentary).GetLength(), 19200) << ch;
    }
    EXPECT_NEAR(ReadOnChannel(meter, 2), first, 1e-9);
    EXPECT_NEAR(ReadOnChannel(meter, 5), first + 10.0 * std::log10(1.41), 1e-9);
}

// BS.1770 order L R C LFE Ls Rs: the surrounds weigh 1.41, the LFE is left out.
TEST(ZpLoudnessMeter, ChannelWeightsFollowTheBS1770Order)
{
    ZpLoudnessMeter meter;
    meter.SetChannelCount(8);
    meter.SetSampleRate(48000.0);
    const double left = ReadOnChannel(meter, 0);
    EXPECT_NEAR(left, -20.0 + 23.0 - 3.0103, 0.1); // one channel of a -20 dBFS sine: 3 dB below stereo
    const double expected[8] = {0.0, 0.0, 0.0, 0.0, 1.4921, 1.4921, 1.4921, 1.4921};
    for (int32_t ch = 0; ch < 8; ch++)
    {
        const double reading = ReadOnChannel(meter, ch);
        if (ch == 3)
            EXPECT_LT(reading, -100.0) << "the LFE counts";
        else
            EXPECT_NEAR(reading - left, expected[ch], 1e-3) << ch;
    }
}

// The integration counts samples in 64 bits: hours of samples keep the mean right.
TEST(ZpLoudnessMeter, IntegrationCountsBeyondTwoToThe31)
{
    ZpLoudnessMeter meter;
    meter.SetChannelCount(2);
    meter.SetSampleRate(48000.0);
    const std::vector<float> x = Sine(1000.0, 48000.0, 48000, std::pow(10.0, -23.0 / 20.0));
    for (int32_t ch = 0; ch < 2; ch++)
        meter.AddSamples(ch, x.data(), 48000);
    const double oneSecond = meter.GetLoudness(ZpLoudnessMeter::kIntegrated);
    EXPECT_NEAR(oneSecond, 0.0, 0.2);
    // 2^32 samples of skipped silence (about 25 hours at 48 kHz) on both channels.
    for (int32_t k = 0; k < 4; k++)
        for (int32_t ch = 0; ch < 2; ch++)
            meter.AddSilence(ch, 1 << 30);
    EXPECT_EQ(meter.GetIntegratedCount(0), 48000u + (uint64_t(1) << 32));
    const double expected = oneSecond + 10.0 * std::log10(48000.0 / (48000.0 + 4294967296.0));
    EXPECT_NEAR(meter.GetLoudness(ZpLoudnessMeter::kIntegrated), expected, 1e-6);
}

TEST(ZpLoudnessMeter, ResetsAndSilenceReadAsTheFloor)
{
    ZpLoudnessMeter meter;
    meter.SetChannelCount(2);
    EXPECT_EQ(meter.GetPower(ZpLoudnessMeter::kIntegrated), 0.0) << "no rate yet";
    meter.SetSampleRate(44100.0);
    const std::vector<float> x = Sine(1000.0, 44100.0, 44100, 0.5);
    meter.AddSamples(0, x.data(), 44100);
    EXPECT_GT(meter.GetLoudness(ZpLoudnessMeter::kMomentary), -20.0);
    meter.ResetIntegration();
    EXPECT_LT(meter.GetLoudness(ZpLoudnessMeter::kIntegrated), -100.0);
    EXPECT_GT(meter.GetLoudness(ZpLoudnessMeter::kShortTerm), -20.0) << "the windows stay";
    meter.Reset();
    for (int32_t mode : {0, 1, 2})
        EXPECT_NEAR(meter.GetLoudness(mode), 10.0 * std::log10(1e-20) + 22.309, 1e-9) << mode;
    // Channels outside the count and empty blocks change nothing.
    meter.AddSamples(5, x.data(), 44100);
    meter.AddSamples(0, nullptr, 100);
    meter.AddSamples(0, x.data(), 0);
    EXPECT_EQ(meter.GetPower(ZpLoudnessMeter::kShortTerm), 0.0);
}

// A NaN or infinite sample counts as silence in the window, in the sliding path and in a block
// that replaces the window, and leaves nothing behind once it has slid out.
TEST(ZpLoudnessWindow, NonFiniteSamplesCountAsSilence)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf})
    {
        ZpLoudnessWindow w;
        w.SetLength(4);
        const float a[3] = {1.0f, bad, 3.0f};
        w.AddSquares(a, 3);
        EXPECT_DOUBLE_EQ(w.GetMeanSquare(), 10.0 / 4.0) << bad;
        const float b[4] = {2.0f, 2.0f, 2.0f, 2.0f};
        w.AddSquares(b, 4);
        EXPECT_DOUBLE_EQ(w.GetMeanSquare(), 4.0) << bad;
        const float c[5] = {bad, 1.0f, 1.0f, 1.0f, 1.0f};
        w.AddSquares(c, 5); // the window holds the block's last four
        EXPECT_DOUBLE_EQ(w.GetMeanSquare(), 1.0) << bad;
        const float d[4] = {1.0f, bad, 1.0f, 1.0f};
        w.AddSquares(d, 4);
        EXPECT_DOUBLE_EQ(w.GetMeanSquare(), 3.0 / 4.0) << bad;
        w.AddSquares(b, 2);
        w.AddSquares(b, 2);
        EXPECT_DOUBLE_EQ(w.GetMeanSquare(), 4.0) << bad;
    }
}

// After a burst of 16 NaN samples in a 1 kHz tone every reading is finite, and 3 s later the
// short-term loudness is the tone's again (the weighting filters do not keep the burst).
TEST(ZpLoudnessMeter, RecoversAfterANaNBurst)
{
    ZpLoudnessMeter clean, spoilt;
    for (ZpLoudnessMeter* m : {&clean, &spoilt})
    {
        m->SetSampleRate(48000.0);
        m->SetChannelCount(1);
    }
    std::vector<float> x = Sine(1000.0, 48000.0, 5 * 48000, 0.1);
    std::vector<float> y = x;
    std::fill(y.begin() + 4800, y.begin() + 4816, std::numeric_limits<float>::quiet_NaN());
    for (size_t at = 0; at < x.size(); at += 480)
    {
        clean.AddSamples(0, x.data() + at, 480);
        spoilt.AddSamples(0, y.data() + at, 480);
        for (int32_t mode : {ZpLoudnessMeter::kMomentary, ZpLoudnessMeter::kShortTerm, ZpLoudnessMeter::kIntegrated})
            ASSERT_TRUE(std::isfinite(spoilt.GetLoudness(mode))) << at << " " << mode;
    }
    EXPECT_NEAR(spoilt.GetLoudness(ZpLoudnessMeter::kShortTerm), clean.GetLoudness(ZpLoudnessMeter::kShortTerm), 1e-3);
    EXPECT_NEAR(spoilt.GetLoudness(ZpLoudnessMeter::kMomentary), clean.GetLoudness(ZpLoudnessMeter::kMomentary), 1e-3);
    EXPECT_NEAR(spoilt.GetLoudness(ZpLoudnessMeter::kIntegrated), clean.GetLoudness(ZpLoudnessMeter::kIntegrated), 0.01);
}

// The meter's box reads the measurements on the GUI thread while the audio thread adds samples:
// every reading is a finite power within the signal's range (a sine of amplitude 0.5 has a mean
// square of 0.125 per channel, which the K-weighting's shelf lifts by 4 dB at most, 2.51 times).
TEST(ZpLoudnessMeter, ReadWhileTheAudioThreadAdds)
{
    ZpLoudnessMeter meter;
    meter.SetSampleRate(48000.0);
    meter.SetChannelCount(2);
    std::vector<float> block(480);
    for (size_t i = 0; i < block.size(); i++)
        block[i] = static_cast<float>(0.5 * std::sin(0.2 * static_cast<double>(i)));
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int b = 0; b < 3000; ++b)
            for (int32_t c = 0; c < 2; ++c)
                meter.AddSamples(c, block.data(), static_cast<int32_t>(block.size()));
        done = true;
    });
    double highest = 0.0;
    while (!done)
        for (int32_t mode : {ZpLoudnessMeter::kMomentary, ZpLoudnessMeter::kShortTerm, ZpLoudnessMeter::kIntegrated})
        {
            const double power = meter.GetPower(mode);
            ASSERT_TRUE(std::isfinite(power) && power >= 0.0) << power;
            highest = std::max(highest, power);
        }
    audio.join();
    EXPECT_LT(highest, 2.0 * 0.125 * 2.52);
}

