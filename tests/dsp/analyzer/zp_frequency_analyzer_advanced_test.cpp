/*
 * Drives the advanced analyzer engine through its public calls and judges it by the spectrum it
 * would display. Settings are written first, InitProcessing then applies them, samples or silence
 * follow, and Peak turns an analysis into the index of its loudest display point, or -1 for
 * silence. The tests cover which channel reaches which analysis, the conditions that stop feeding,
 * allocations while feeding, and the curve that undoes a filter envelope.
 */
#include "dsp/analyzer/zp_frequency_analyzer_advanced.h"

#include "support/zp_counting_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Half-amplitude sine at 48 kHz, the rate the tests pass to InitProcessing.
std::vector<float> Tone(double frequency, int count)
{
    std::vector<float> x(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        x[static_cast<std::size_t>(i)] = static_cast<float>(0.5 * std::sin(2 * kPi * frequency * i / 48000.0));
    return x;
}

// Gives -1 when no point reaches 1e-3, since the maximum of a silent spectrum would otherwise look
// like a valid index. It allocates its buffer, so it must stay out of any scope that counts
// allocations.
int Peak(ZpSpectralAnalyzerAdvancedEngine& a, ZpSpectralAnalyzer::Analysis& analysis)
{
    std::vector<float> out(ZpSpectralAnalyzer::kPoints);
    a.GetSpectrum(analysis, out.data(), 0, 0.0);
    if (*std::max_element(out.begin(), out.end()) < 1e-3f)
        return -1;
    return static_cast<int>(std::max_element(out.begin(), out.end()) - out.begin());
}

} // namespace

TEST(ZpSpectralAnalyzerAdvancedTest, ChannelModesFeedTheirAnalyses)
{
    const std::vector<float> left = Tone(1000.0, 48000);
    const std::vector<float> right = Tone(8000.0, 48000);
    const float* stereo[2] = {left.data(), right.data()};
    struct Case
    {
        // A secondTone of -1 means that the second analysis must stay silent. The last case asks
        // for the right channel of a mono input and expects 1000, the tone in channel 0.
        int mode;
        int channels;
        double mainTone; // 0: both tones
        double secondTone;
    } cases[] = {{kZpAnalyzerLeft, 2, 1000, -1},   {kZpAnalyzerRight, 2, 8000, -1},
                 {kZpAnalyzerMix, 2, 0, -1},        {kZpAnalyzerLeftAndRight, 2, 1000, 8000},
                 {kZpAnalyzerRight, 1, 1000, -1}};
    for (const auto& c : cases)
    {
        ZpSpectralAnalyzerAdvancedEngine a;
        ZpLock owner;
        a.SetOwnerLock(&owner);
        // The mode is set before InitProcessing, and the display is marked present before any
        // samples arrive; without a display the engine would analyse nothing.
        a.settings.channelMode = c.mode;
        a.SetDisplayPresent(true);
        a.InitProcessing(48000.0, true);
        // One hundred blocks of 480 make one second of signal. Both channel pointers are advanced
        // together, even in the mono case, where the channel count keeps the second from being
        // used.
        for (int at = 0; at < 48000; at += 480)
        {
            const float* block[2] = {stereo[0] + at, stereo[1] + at};
            a.AddSamples(block, 480, c.channels);
        }
        const auto& map = a.GetMainMap();
        // Distance is taken on the logarithm of the frequency ratio, because the display points
        // are spaced logarithmically; a distance in Hz would favour the lower neighbour.
        auto nearest = [&](double f) {
            int best = 0;
            for (int k = 0; k < ZpSpectralAnalyzer::kPoints; ++k)
                if (std::abs(std::log(map.frequency[k] / f)) < std::abs(std::log(map.frequency[best] / f)))
                    best = k;
            return best;
        };
        SCOPED_TRACE(c.mode);
        if (c.mainTone > 0)
        {
            EXPECT_NEAR(Peak(a, a.mainAnalysis), nearest(c.mainTone), 1);
        }
        else
        {
            // With two tones of equal strength either could be the maximum, so Peak cannot decide
            // this case. Each tone's own point is checked against a threshold instead.
            std::vector<float> out(ZpSpectralAnalyzer::kPoints);
            a.GetSpectrum(a.mainAnalysis, out.data(), 0, 0.0);
            EXPECT_GT(out[static_cast<std::size_t>(nearest(1000.0))], 0.1f);
            EXPECT_GT(out[static_cast<std::size_t>(nearest(8000.0))], 0.1f);
        }
        if (c.secondTone > 0)
        {
            EXPECT_NEAR(Peak(a, a.secondAnalysis), nearest(c.secondTone), 1);
        }
        else
        {
            EXPECT_EQ(Peak(a, a.secondAnalysis), -1);
        }
    }
}

TEST(ZpSpectralAnalyzerAdvancedTest, FeedingConditionsSilenceAndNoAllocation)
{
    const std::vector<float> left = Tone(1000.0, 4800);
    // Both channels share one buffer, so in left-and-right mode both analyses should react alike.
    const float* stereo[2] = {left.data(), left.data()};
    ZpSpectralAnalyzerAdvancedEngine a;
    a.settings.channelMode = kZpAnalyzerLeftAndRight;
    a.settings.overlap = 1;
    a.InitProcessing(48000.0, true);
    // No display: nothing is analysed.
    a.AddSamples(stereo, 4800, 2);
    EXPECT_EQ(Peak(a, a.mainAnalysis), -1);
    a.SetDisplayPresent(true);
    // The display is present by now, so freeze alone has to hold the samples back.
    a.settings.freeze = true;
    a.AddSamples(stereo, 4800, 2);
    EXPECT_EQ(Peak(a, a.mainAnalysis), -1);
    a.settings.freeze = false;
    {
        // The inner scope confines the count to the AddSamples calls; the Peak calls that follow
        // allocate.
        ZpCountingHooks hooks;
        for (int i = 0; i < 10; ++i)
            a.AddSamples(stereo, 4800, 2);
        EXPECT_EQ(hooks.GetAllocations(), 0);
    }
    // Any valid index will do: this shows that the ten blocks counted above really were analysed
    // and not skipped.
    EXPECT_GE(Peak(a, a.mainAnalysis), 0);
    EXPECT_GE(Peak(a, a.secondAnalysis), 0);
    // Silence advances both analyses: after enough of it the average forgets the tone.
    a.AddSilence(48000);
    EXPECT_EQ(Peak(a, a.mainAnalysis), -1);
    EXPECT_EQ(Peak(a, a.secondAnalysis), -1);
    // Only the sonogram on: type 0 is analysed, no type is active for the graphs.
    a.settings.enabled = false;
    a.settings.sonogramEnabled = true;
    a.InitProcessing(48000.0, true);
    // IsActive answers for the graphs and HasProcessor for the analysis itself. The sonogram needs
    // type 0 computed even when no graph shows it.
    EXPECT_FALSE(a.IsActive(0));
    EXPECT_TRUE(a.mainAnalysis.HasProcessor(0, 0));
    // Super-resolution forces 2048 whatever the FFT size.
    a.settings.superResolution = true;
    a.settings.fftSizeIndex = 4;
    a.InitProcessing(48000.0, true);
    EXPECT_EQ(a.GetSize(), 2048);
}

namespace {

// Supplies a step envelope: 0 dB up to x = 3 and 20 dB beyond it. The flatness query must return
// false as well, since the engine leaves the prefilter off for a flat envelope.
class Tilted : public ZpSpectralAnalyzerAdvancedEngine
{
protected:
    double PrefilterEnvelopeDb(double x) const override { return x > 3.0 ? 20.0 : 0.0; }
    bool PrefilterEnvelopeIsFlat() const override { return false; }
};

} // namespace

TEST(ZpSpectralAnalyzerAdvancedTest, PrefilterUndoesTheEnvelope)
{
    Tilted a;
    // The depth has to be set before InitProcessing, which is called again below after the depth
    // changes.
    a.settings.prefilterDepth = 1.0;
    a.InitProcessing(48000.0, false);
    ASSERT_TRUE(a.IsPrefilterActive());
    // Applying the curve to ones exposes the curve itself. The first point lies in the 0 dB part
    // and stays at 1; the last lies in the 20 dB part, a factor of 10, so undoing it gives 0.1.
    std::vector<float> d(ZpSpectralAnalyzer::kPoints, 1.0f);
    a.ApplyPrefilter(d.data());
    EXPECT_NEAR(d[0], 1.0f, 1e-6f);
    EXPECT_NEAR(d[1023], 0.1f, 1e-6f);
    // Depth 0: a curve of ones.
    a.settings.prefilterDepth = 0.0;
    a.InitProcessing(48000.0, false);
    // ApplyPrefilter works in place, so the buffer needs fresh ones before the next curve is read
    // from it.
    std::fill(d.begin(), d.end(), 1.0f);
    a.ApplyPrefilter(d.data());
    EXPECT_NEAR(d[1023], 1.0f, 1e-6f);
    // A flat envelope leaves the prefilter off.
    ZpSpectralAnalyzerAdvancedEngine flat;
    flat.InitProcessing(48000.0, false);
    EXPECT_FALSE(flat.IsPrefilterActive());
}
