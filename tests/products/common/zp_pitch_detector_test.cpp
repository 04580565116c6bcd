#include "products/common/zp_pitch_detector.h"
#include "products/common/zp_pitch_detector_sse2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Sum of harmonics h = 1, 2, ... of f with the given amplitudes, count samples at rate.
std::vector<float> Tone(double f, std::vector<double> amplitudes, double rate, int32_t count)
{
    std::vector<float> out(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        double v = 0.0;
        for (size_t h = 0; h < amplitudes.size(); ++h)
            v += amplitudes[h] * std::sin(2.0 * kPi * f * static_cast<double>(h + 1) * i / rate);
        out[static_cast<size_t>(i)] = static_cast<float>(v);
    }
    return out;
}

// Feeds the signal in blocks and records the pitch after every frame.
std::vector<double> PitchPerFrame(ZpPitchDetectorFFT& detector, const std::vector<float>& signal, int32_t block)
{
    std::vector<double> pitches;
    const int32_t hop = detector.GetHop();
    int32_t next = detector.GetFrameSize();
    for (size_t i = 0; i < signal.size(); i += static_cast<size_t>(block))
    {
        const int32_t n = std::min<int32_t>(block, static_cast<int32_t>(signal.size() - i));
        detector.AddSamples(signal.data() + i, n);
        while (static_cast<int32_t>(i) + n >= next)
        {
            pitches.push_back(detector.GetPitch());
            next += hop;
        }
    }
    return pitches;
}

TEST(ZpPitchDetectorFFT, BinRangeFromTheRate)
{
    ZpPitchDetectorFFT d;
    d.SetSampleRate(44100);
    EXPECT_EQ(d.GetMinimumBin(), 4);
    EXPECT_EQ(d.GetMaximumBin(), 185);
    EXPECT_NEAR(d.GetBinWidth(), 10.7666, 1e-4);
    EXPECT_DOUBLE_EQ(d.GetOverlapFactor(), 2.0);
    EXPECT_EQ(d.GetHop(), 2048);
    // Above 204.8 kHz the minimum bin stays 1: bin 0's pair in the packed spectrum is no bin.
    for (double rate : {204800.0, 250000.0, 384000.0, 768000.0})
    {
        d.SetSampleRate(rate);
        EXPECT_GE(d.GetMinimumBin(), 1) << rate;
    }
}

// 440 Hz at every hop the modulators' accuracy setting gives (overlap 0.7 .. 0.999) and the
// detector's own 0.5: the first frame has no phase history, every later one reads 440 Hz.
TEST(ZpPitchDetectorFFT, SineReadsItsFrequencyAtEveryHop)
{
    for (double overlap : {0.5, 0.7, 0.8, 0.9, 0.97, 0.999})
        for (double rate : {44100.0, 48000.0, 96000.0})
        {
            ZpPitchDetectorFFT d;
            d.SetOverlap(overlap);
            d.SetSampleRate(rate);
            const int32_t hop = d.GetHop();
            EXPECT_EQ(hop, 4096 - static_cast<int32_t>(4096 * overlap));
            const std::vector<float> sine = Tone(440.0, {0.5}, rate, 4096 + 12 * hop);
            const std::vector<double> p = PitchPerFrame(d, sine, 1000);
            ASSERT_GE(p.size(), 10u);
            for (size_t i = 1; i < p.size(); ++i)
                EXPECT_NEAR(p[i], 440.0, 0.01) << "overlap " << overlap << " rate " << rate << " frame " << i;
        }
}

// The owner changes the overlap while samples flow: the analysis follows the real hop at once.
TEST(ZpPitchDetectorFFT, OverlapChangedWhileRunning)
{
    ZpPitchDetectorFFT d;
    d.SetSampleRate(44100);
    const std::vector<float> sine = Tone(440.0, {0.5}, 44100, 44100);
    size_t at = 0;
    const double overlaps[] = {0.5, 0.9, 0.7, 0.999, 0.85};
    for (int32_t round = 0; round < 20; ++round)
    {
        d.SetOverlap(overlaps[round % 5]);
        d.AddSamples(sine.data() + at, 1500);
        at += 1500;
        if (at > 8192)
        {
            EXPECT_NEAR(d.GetPitch(), 440.0, 0.01) << round;
        }
    }
}

TEST(ZpPitchDetectorFFT, HarmonicTonesReportTheFundamental)
{
    struct Case
    {
        double f;
        std::vector<double> amplitudes;
    };
    const Case cases[] = {{200.0, {0.3, 0.6, 0.2}}, {110.0, {0.1, 0.6, 0.5, 0.4}}};
    for (const Case& c : cases)
        for (double overlap : {0.5, 0.8, 0.95})
        {
            ZpPitchDetectorFFT d;
            d.SetOverlap(overlap);
            d.SetSampleRate(44100);
            const std::vector<double> p = PitchPerFrame(d, Tone(c.f, c.amplitudes, 44100, 4096 + 8 * d.GetHop()), 512);
            ASSERT_GE(p.size(), 5u);
            for (size_t i = 1; i < p.size(); ++i)
                EXPECT_NEAR(p[i], c.f, 0.5) << c.f << " overlap " << overlap << " frame " << i;
        }
}

TEST(ZpPitchDetectorFFT, FramesFromBlocksAndHeldPitch)
{
    ZpPitchDetectorFFT d;
    d.SetSampleRate(44100);
    const std::vector<float> sine = Tone(440.0, {0.5}, 44100, 20000);
    // 1000 samples a call: the first frame completes in the fifth call, then one every 2048.
    for (int32_t call = 0; call < 4; ++call)
        d.AddSamples(sine.data() + call * 1000, 1000);
    EXPECT_EQ(d.GetPitch(), 0.0);
    d.AddSamples(sine.data() + 4000, 1000);
    EXPECT_NEAR(d.GetPitch(), 445.0, 10.0); // no phase history yet
    d.AddSamples(sine.data() + 5000, 2000);
    EXPECT_NEAR(d.GetPitch(), 440.0, 0.01);
    const double held = d.GetPitch();

    // Frames of silence (largest magnitude below 1) keep the pitch.
    const std::vector<float> silence(4096, 0.0f);
    d.ClearFrame();
    d.AddSamples(silence.data(), 4096);
    d.AddSamples(silence.data(), 4096);
    EXPECT_EQ(d.GetPitch(), held);
    // A frame whose estimate is below 50 Hz keeps it too: a 30 Hz tone peaks below the range.
    ZpPitchDetectorFFT low;
    low.SetSampleRate(44100);
    const std::vector<float> deep = Tone(30.0, {0.9}, 44100, 4096 + 4 * 2048);
    low.AddSamples(deep.data(), static_cast<int32_t>(deep.size()));
    EXPECT_TRUE(low.GetPitch() == 0.0 || low.GetPitch() >= 50.0) << low.GetPitch();
}

TEST(ZpPitchDetectorFFT, ThresholdGatesQuietFrames)
{
    // N = 4096 and threshold 0.01: a frame counts once its largest magnitude reaches 20.48. A Hann
    // windowed sine of amplitude a peaks near a x N / 4.
    for (double amplitude : {0.015, 0.03})
    {
        ZpPitchDetectorFFT d;
        d.SetSampleRate(44100);
        d.threshold = 0.01;
        const std::vector<float> sine = Tone(440.0, {amplitude}, 44100, 4096 + 4 * 2048);
        d.AddSamples(sine.data(), static_cast<int32_t>(sine.size()));
        const float peak = *std::max_element(d.GetMagnitudes(), d.GetMagnitudes() + 2048);
        if (peak < 20.48f)
        {
            EXPECT_EQ(d.GetPitch(), 0.0) << amplitude;
        }
        else
        {
            EXPECT_NEAR(d.GetPitch(), 440.0, 0.01) << amplitude;
        }
    }
}

} // namespace

TEST(ZpPitchDetectorFFT, TrueFrequencyLanesHaveTheScalarBits)
{
    // The SSE2 phase-vocoder step against the plain loop it replaces (64-bit turns, branches):
    // phases over the whole circle and its edges, non-finite ones, previous phases from any bin,
    // the overlap factors the products use, odd starts and lengths (the scalar tail).
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> phase;
    for (int i = 0; i < 4000; ++i)
        phase.push_back(static_cast<float>(std::sin(i * 0.731) * kPi));
    phase[7] = inf;
    phase[10] = std::numeric_limits<float>::quiet_NaN();
    phase[11] = -inf;
    phase[20] = static_cast<float>(kPi);
    phase[21] = -static_cast<float>(kPi);
    phase[22] = 0.0f;
    phase[23] = -0.0f;
    for (const double overlap : {1.0, 2.0, 4.0, 8.0, 1024.0 / 37.0})
        for (const int start : {0, 1, 5})
            for (const int stop : {start, start + 1, start + 2, 2047, 2048})
            {
                const double step = 2.0 * kPi / overlap, width = 48000.0 / 4096.0;
                std::vector<double> previous(2048), frequency(2048, 5.0), wantPrevious, wantFrequency;
                for (size_t k = 0; k < previous.size(); ++k)
                    previous[k] = std::cos(static_cast<double>(k) * 1.37) * kPi;
                wantPrevious = previous;
                wantFrequency = frequency;
                for (int k = start; k < stop; ++k)
                {
                    const size_t i = static_cast<size_t>(k);
                    if (!std::isfinite(phase[i]))
                    {
                        wantPrevious[i] = wantFrequency[i] = 0.0;
                        continue;
                    }
                    double d = phase[i] - wantPrevious[i] - k * step;
                    wantPrevious[i] = phase[i];
                    if (d > 0.0)
                        d -= 2.0 * kPi * static_cast<double>((1 - static_cast<int64_t>(-d / kPi)) / 2);
                    else
                        d += 2.0 * kPi * static_cast<double>((1 - static_cast<int64_t>(d / kPi)) / 2);
                    wantFrequency[i] = (k + d * overlap / (2.0 * kPi)) * width;
                }
                int k = ZpTrueFrequenciesSSE2(phase.data(), previous.data(), frequency.data(), start, stop, step,
                                              overlap, width);
                EXPECT_GE(k, stop - 1);
                EXPECT_LE(k, stop);
                if (k < stop) // the scalar tail's bin: the expected values
                {
                    previous[static_cast<size_t>(k)] = wantPrevious[static_cast<size_t>(k)];
                    frequency[static_cast<size_t>(k)] = wantFrequency[static_cast<size_t>(k)];
                }
                for (size_t i = 0; i < previous.size(); ++i)
                {
                    ASSERT_EQ(std::memcmp(&previous[i], &wantPrevious[i], sizeof(double)), 0) << overlap << " " << i;
                    ASSERT_EQ(std::memcmp(&frequency[i], &wantFrequency[i], sizeof(double)), 0) << overlap << " " << i;
                }
            }
}

namespace {

// Peak isolation as the plain scan with its walks.
void PlainIsolatePeaks(std::vector<float>& w, float lowest)
{
    const int32_t count = static_cast<int32_t>(w.size());
    int32_t i = 1;
    while (i < count - 1)
    {
        const size_t at = static_cast<size_t>(i);
        if (!(w[at - 1] < w[at] && w[at] > w[at + 1]))
        {
            ++i;
            continue;
        }
        float last = w[at];
        for (size_t j = at - 1; j >= 1 && w[j] < last; --j)
        {
            last = w[j];
            w[j] = lowest;
        }
        last = w[at];
        size_t j = at + 1;
        for (; j < w.size() && w[j] < last; ++j)
        {
            last = w[j];
            w[j] = lowest;
        }
        i = static_cast<int32_t>(j);
    }
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

} // namespace

TEST(ZpPitchFFTBase, PeakIsolationWorkedCases)
{
    // Falling flanks on both sides drop to the lowest value; bin 0 and the maxima keep theirs; a
    // plateau is no maximum, nor a maximum beside NaN; the scan goes on where a right flank ended
    // (bin 4 of the second case: its left neighbour is lowest by then, so it is a maximum although
    // the value it had is equal); a left flank stops at a right flank before it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        std::vector<float> w, want;
    };
    const Case cases[] = {
        {{5, 1, 3, 9, 4, 2, 6}, {5, 1, 1, 9, 1, 1, 6}},
        {{0, 3, 9, 2, 2, 1}, {0, 0, 9, 0, 2, 0}},
        {{1, 2, 2, 1, 1}, {1, 2, 2, 1, 1}},
        {{1, 5, nan, 3, 1}, {1, 5, nan, 3, 1}},
        {{0, 4, 8, 3, 1, 2, 7, 6}, {0, 0, 8, 0, 0, 0, 7, 0}},
        {{7, 3}, {7, 3}},
    };
    for (const Case& c : cases)
    {
        const float lowest = *std::min_element(c.w.begin(), c.w.end());
        std::vector<float> w = c.w, plain = c.w;
        std::vector<uint8_t> flags(w.size());
        ZpPitchFFTBase<4096>::IsolatePeaks(w.data(), static_cast<int32_t>(w.size()), lowest, flags.data());
        PlainIsolatePeaks(plain, lowest);
        EXPECT_TRUE(SameBits(w, c.want)) << c.w.size();
        EXPECT_TRUE(SameBits(plain, c.want)) << c.w.size();
    }
}

TEST(ZpPitchFFTBase, PeakIsolationAndExtremesHaveThePlainBits)
{
    // Noise with many ties (a few levels) and NaN, every length up to 40 and a frame's 512 and
    // 2048 bins; lowest the minimum or NaN (the minimum of a frame that starts with NaN). The
    // extremes against std::min_element and std::max_element: NaN only from the first value, the
    // first of equal values (+0 before -0).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::mt19937 random(7);
    for (const uint32_t levels : {2u, 5u, 100000u})
        for (int32_t count = 1; count <= 2048; count = count < 40 ? count + 1 : (count < 512 ? 512 : count * 4))
            for (int round = 0; round < 30; ++round)
            {
                std::vector<float> w(static_cast<size_t>(count));
                for (float& v : w)
                    v = random() % 30 == 0 ? nan : static_cast<float>(random() % levels);
                if (round % 5 == 0)
                    w[0] = nan;
                if (round % 7 == 1)
                    for (float& v : w)
                        v = v == 0.0f && random() % 2 == 0 ? -0.0f : v;
                float lowest = 1.0f, highest = 1.0f;
                ZpPitchMinMaxSSE2(w.data(), count, &lowest, &highest);
                const float wantLowest = *std::min_element(w.begin(), w.end());
                const float wantHighest = *std::max_element(w.begin(), w.end());
                ASSERT_EQ(std::memcmp(&lowest, &wantLowest, sizeof(float)), 0) << count << " " << round;
                ASSERT_EQ(std::memcmp(&highest, &wantHighest, sizeof(float)), 0) << count << " " << round;
                std::vector<float> plain = w;
                std::vector<uint8_t> flags(w.size());
                ZpPitchFFTBase<4096>::IsolatePeaks(w.data(), count, lowest, flags.data());
                PlainIsolatePeaks(plain, lowest);
                ASSERT_TRUE(SameBits(w, plain)) << count << " " << levels << " " << round;
            }
}
