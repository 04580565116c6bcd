#include "dsp/kernels/zp_meter_ballistics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

constexpr double kRate = 44100.0;

TEST(ZpMeterBallistics, LevelDecaysWithATimeConstantOfThreeTenthsOfASecond)
{
    ZpMeterBallistics m;
    EXPECT_DOUBLE_EQ(m.GetDecay(0), std::exp(-1.0 / 256.0));
    EXPECT_EQ(m.GetHoldLength(0), 256);
    m.SetRate(kRate);
    EXPECT_DOUBLE_EQ(m.GetDecay(3), std::exp(-1.0 / 13230.0));
    EXPECT_EQ(m.GetHoldLength(7), 88200);
    m.ProcessPeak(0, 1.0, 1);
    EXPECT_DOUBLE_EQ(m.GetLevel(0), 1.0 + 1e-15);
    // 0.3 s of silence in blocks of 441 samples: the level falls to 1/e.
    for (int b = 0; b < 30; ++b)
        m.ProcessPeak(0, 0.0, 441);
    EXPECT_NEAR(m.GetLevel(0), std::exp(-1.0), 1e-12);
    // A louder block lifts the level to its square at once.
    m.ProcessPeak(0, 0.9, 441);
    EXPECT_NEAR(m.GetLevel(0), 0.81, 1e-12);
    // Rate 0: no decay memory.
    ZpMeterBallistics z;
    z.SetRate(0.0);
    z.ProcessPeak(1, 0.5, 10);
    z.ProcessPeak(1, 0.0, 10);
    EXPECT_DOUBLE_EQ(z.GetLevel(1), 1e-15);
}

TEST(ZpMeterBallistics, PeaksAreHeldForTwoSeconds)
{
    ZpMeterBallistics m;
    m.SetRate(kRate);
    m.ProcessPeak(2, 0.5, 441);
    EXPECT_EQ(m.GetHeldPeak(2), 0.5);
    // 2 s less one block of silence: still held.
    for (int b = 0; b < 199; ++b)
        m.ProcessPeak(2, 0.0, 441);
    EXPECT_EQ(m.GetHeldPeak(2), 0.5);
    m.ProcessPeak(2, 0.25, 441); // the hold has passed: the peak drops to this block's value
    EXPECT_EQ(m.GetHeldPeak(2), 0.25);
    // A louder block restarts the hold; an equal one does not.
    m.ProcessPeak(2, 0.75, 441);
    for (int b = 0; b < 100; ++b)
        m.ProcessPeak(2, 0.0, 441);
    m.ProcessPeak(2, 0.75, 441);
    for (int b = 0; b < 99; ++b)
        m.ProcessPeak(2, 0.0, 441);
    EXPECT_EQ(m.GetHeldPeak(2), 0.0);
    EXPECT_EQ(m.GetMaximum(), 0.75);
}

TEST(ZpMeterBallistics, GainReductionAndReset)
{
    ZpMeterBallistics m;
    m.SetRate(kRate);
    m.ProcessGainReduction(0, 1.5, 64); // a gain above 1 is no reduction
    EXPECT_EQ(m.GetHeldPeak(0), 0.0);
    m.ProcessGainReduction(0, 0.5, 64);
    EXPECT_EQ(m.GetHeldPeak(0), 0.5);
    EXPECT_EQ(m.GetMaximum(), 0.5);
    m.Reset(false);
    EXPECT_EQ(m.GetLevel(0), 0.0);
    EXPECT_EQ(m.GetHeldPeak(0), 0.0);
    EXPECT_EQ(m.GetMaximum(), 0.5);
    m.Reset(true);
    EXPECT_EQ(m.GetMaximum(), 0.0);
    // Channels outside the record and non-finite values are ignored.
    m.ProcessPeak(8, 1.0, 1);
    m.ProcessPeak(-1, 1.0, 1);
    m.ProcessPeak(0, std::nan(""), 1);
    EXPECT_EQ(m.GetMaximum(), 0.0);
}

TEST(ZpMeterBallistics, ScalePositions)
{
    // An amplitude a is drawn at sqrt(a): -6 dB at 0.71, -20 dB at 0.32, -40 dB at 0.1.
    const double minus6 = std::pow(10.0, -6.0 / 20.0);
    EXPECT_NEAR(ZpMeterBallistics::LevelBarPosition(minus6 * minus6), 0.7079, 1e-4);
    EXPECT_NEAR(ZpMeterBallistics::PeakMarkerPosition(0.1), 0.3162, 1e-4);
    EXPECT_NEAR(ZpMeterBallistics::PeakMarkerPosition(0.01), 0.1, 1e-12);
    EXPECT_NEAR(ZpMeterBallistics::ReductionMarkerPosition(0.36), 0.8, 1e-12);
    // Floor -20 dB: a gain of 0.5 (-6 dB) hangs over the top 30 % of the height.
    EXPECT_NEAR(ZpMeterBallistics::ReductionMarkerPositionDB(0.5, -20.0), 0.699, 1e-3);
    EXPECT_NEAR(ZpMeterBallistics::ReductionBarPositionDB(0.25, -20.0), 0.699, 1e-3);
    EXPECT_EQ(ZpMeterBallistics::ReductionMarkerPositionDB(1.0, -20.0), 0.0);
    EXPECT_EQ(ZpMeterBallistics::ReductionMarkerPositionDB(0.0, -20.0), 1.0);
}

// The audio side writes numbers while the GUI side reads them, without a lock (the ThreadSanitizer
// build checks that this is race-free).
TEST(ZpMeterBallistics, FeedingAndReadingRunOnTwoThreads)
{
    ZpMeterBallistics m;
    m.SetRate(kRate);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int b = 0; b < 20000; ++b)
            for (int c = 0; c < 8; ++c)
                m.ProcessPeak(c, (b % 100) / 100.0, 64);
        done = true;
    });
    double seen = 0.0;
    while (!done)
        for (int c = 0; c < 8; ++c)
            seen =
                std::fmax(seen, ZpMeterBallistics::LevelBarPosition(m.GetLevel(c)) + m.GetHeldPeak(c) + m.GetMaximum());
    audio.join();
    EXPECT_LE(seen, 3.0);
    EXPECT_EQ(m.GetMaximum(), 0.99);
}

// The GUI side changes the rate and resets the meters while the audio side feeds them: the
// ballistics stay within their bounds, and the last rate set holds once feeding ends.
TEST(ZpMeterBallistics, RateAndResetFromTheGuiWhileFeeding)
{
    ZpMeterBallistics m;
    m.SetRate(kRate);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int b = 0; b < 20000; ++b)
            for (int c = 0; c < 8; ++c)
                m.ProcessPeak(c, (b % 100) / 100.0, 64);
        done = true;
    });
    for (int round = 0; !done; ++round)
    {
        m.SetRate(round % 2 == 0 ? 48000.0 : kRate);
        if (round % 8 == 0)
            m.Reset(round % 16 == 0);
        for (int c = 0; c < 8; ++c)
            EXPECT_LE(m.GetHeldPeak(c), 0.99);
    }
    audio.join();
    m.SetRate(48000.0);
    EXPECT_EQ(m.GetHoldLength(3), 96000);
    EXPECT_DOUBLE_EQ(m.GetDecay(3), std::exp(-1.0 / (0.3 * 48000.0)));
}

} // namespace
