#include "products/common/zp_modulator.h"

#include "io/zp_xml_item.h"
#include "plugin/framework/zp_midi_processor.h"
#include "products/common/zp_modulator_fixture.h"
#include "support/zp_counting_hooks.h"
#include "support/zp_processing_lock_probes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

ZpHostTimeInfo NoHostTime()
{
    ZpHostTimeInfo t;
    t.mTempo = -1.0;
    t.mSongPosition = -1.0;
    return t;
}

// Channel pointers for one block: slots 0 .. 7 main, 8 .. 15 side chain.
struct Inputs
{
    explicit Inputs(int32_t count)
    {
        for (auto& c : channels)
            c.assign(static_cast<size_t>(count), 0.0f);
        for (int32_t i = 0; i < 16; ++i)
            pointers[i] = channels[i].data();
    }
    std::vector<float> channels[16];
    float* pointers[16];
};

TEST(ZpLFO, PhaseAdvancePerBlockAndTheShapeValue)
{
    ZpLFO lfo;
    lfo.InitProcessing(48000.0);
    const ZpHostTimeInfo t = NoHostTime();
    for (int32_t block = 0; block < 50; ++block)
    {
        const double before = lfo.phase;
        EXPECT_NEAR(before, std::fmod(block * 256 * 0.1 / 48000.0, 1.0), 1e-12);
        const double v = lfo.Process(&t, nullptr, 256, 2, false);
        // The default shape is a sine; the value is taken before the phase moves.
        EXPECT_NEAR(v, lfo.shape.GetValue(before), 1e-12);
        EXPECT_NEAR(v, std::sin(2.0 * kPi * before), 2e-3);
    }
    // HiSpeed multiplies the rate by 10; a tempo-synchronised LFO follows the host.
    lfo.phase = 0.0;
    lfo.HiSpeed = true;
    lfo.Process(&t, nullptr, 256, 2, false);
    EXPECT_NEAR(lfo.phase, 256 * 1.0 / 48000.0, 1e-12);
    lfo.sync.SetEnabled(true);
    ZpHostTimeInfo host;
    host.mTempo = 120.0;
    host.mSongPosition = 1.5;
    lfo.Process(&host, nullptr, 480, 2, false);
    EXPECT_NEAR(lfo.phase, std::fmod(1.5 * 4 * 0.25 + 0.25 + 480.0 / 24000.0, 1.0), 1e-12);
    // With MIDI reset the position never overwrites the phase; the tempo still sets the rate.
    lfo.midiReset.enabled = true;
    lfo.phase = 0.1;
    lfo.Process(&host, nullptr, 480, 2, false);
    EXPECT_NEAR(lfo.phase, 0.1 + 480.0 / 24000.0, 1e-12);
    lfo.Enabled.mBoolean.mValue = 1;
    lfo.midiReset.phase = 0.6;
    lfo.midiReset.channel = 3;
    lfo.ProcessNote(2, 60, 1.0, true);
    EXPECT_NEAR(lfo.phase, 0.12, 1e-12);
    lfo.ProcessNote(3, 60, 1.0, true);
    EXPECT_EQ(lfo.phase, 0.6);
}

TEST(ZpLFOParameter, RangeModes)
{
    // x = 0.5 (and inverted -0.5), Value 0.1, MaxValue 0.9, Range 0.4: closed forms by hand.
    struct Case
    {
        int32_t mode;
        double plain;
        double inverted;
    };
    const Case cases[] = {
        {kZpRangeUpAndDown, 0.1 + 0.5 * 0.1, 0.1 - 0.5 * 0.1},  {kZpRangeFullRange, 0.2 + 0.5 * 0.2, 0.2 - 0.5 * 0.2},
        {kZpRangeUpOnly, 0.1 + 0.75 * 0.4, 0.1 + 0.25 * 0.4},   {kZpRangeDownOnly, 0.1 - 0.75 * 0.1, 0.1 - 0.25 * 0.1},
        {kZpRangeInterval, 0.1 + 0.8 * 0.75, 0.1 + 0.8 * 0.25}, {7, 0.1, 0.1},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(ZpLFOParameter::MapRange(0.5, 0.1, 0.9, 0.4, c.mode, false), c.plain, 1e-15) << c.mode;
        EXPECT_NEAR(ZpLFOParameter::MapRange(0.5, 0.1, 0.9, 0.4, c.mode, true), c.inverted, 1e-15) << c.mode;
    }
}

TEST(ZpLFO, TargetsWrittenThroughSetParameter)
{
    ZpModulatorTestPlugin plugin(6);
    ZpLFO lfo(&plugin);
    lfo.InitProcessing(48000.0);
    lfo.Enabled.mBoolean.mValue = 1;
    // Five targets, one per range mode, then one that borrows the first range but inverts.
    lfo.ChangeTargetParameter(0, 0);
    for (int32_t p = 1; p <= 5; ++p)
        lfo.AddTarget(p - 1, p);
    ASSERT_EQ(lfo.GetTargetCount(), 6);
    for (int32_t i = 0; i < 5; ++i)
    {
        ZpLFOParameter& t = lfo.GetTarget(i);
        t.mRangeMode = i;
        t.Value.mReal.mValue = 0.3;
        t.MaxValue.mReal.mValue = 0.8;
        t.Range.mReal.mValue = 0.5;
    }
    lfo.GetTarget(5).UseFirstRange = true;
    lfo.GetTarget(5).Invert = true;
    lfo.GetTarget(5).mRangeMode = kZpRangeInterval; // ignored: the first target's range counts
    lfo.phase = 0.25;                               // sine at its top: V = 1
    const ZpHostTimeInfo t = NoHostTime();
    const double v = lfo.Process(&t, nullptr, 1, 2, false);
    ASSERT_NEAR(v, 1.0, 1e-6);
    const std::vector<double>& p = plugin.mValues->mValues;
    EXPECT_NEAR(p[0], 0.3 + v * 0.25, 1e-6);
    EXPECT_NEAR(p[1], 0.3 + v * 0.25, 1e-6);
    EXPECT_NEAR(p[2], 0.3 + (v + 1) / 2 * 0.5, 1e-6);
    EXPECT_NEAR(p[3], 0.3 - (v + 1) / 2 * 0.3, 1e-6);
    EXPECT_NEAR(p[4], 0.3 + 0.5 * (v + 1) / 2, 1e-6);
    EXPECT_NEAR(p[5], 0.3 - v * 0.25, 1e-6); // up and down, inverted
    // A disabled target is not moved; a target whose key names no parameter is skipped.
    plugin.mValues->mWrites.clear();
    lfo.GetTarget(1).mEnabled = 0;
    lfo.GetTarget(2).mKey = "gone";
    lfo.ResolveTargets();
    EXPECT_EQ(lfo.GetTarget(2).mIndex, -1);
    lfo.Process(&t, nullptr, 1, 2, false);
    for (const auto& w : plugin.mValues->mWrites)
        EXPECT_TRUE(w.index != 1 && w.index != 2) << w.index;
    EXPECT_EQ(plugin.mValues->mWrites.size(), 4u);
}

TEST(ZpLFO, TargetListOperationsAndBackups)
{
    ZpModulatorTestPlugin plugin(4);
    ZpLFO lfo(&plugin);
    plugin.mValues->mValues = {0.1, 0.2, 0.3, 0.4};
    lfo.ChangeTargetParameter(0, 1);
    EXPECT_EQ(lfo.GetTarget(0).mKey, ZpString("p1"));
    EXPECT_EQ(lfo.GetTarget(0).ValueBackup, 0.2);
    EXPECT_EQ(lfo.AddTarget(0, 3), 1);
    EXPECT_FALSE(lfo.Enabled.mBoolean.mValue);
    // The only target stays.
    ZpLFO single(&plugin);
    EXPECT_FALSE(single.RemoveTarget(0));
    EXPECT_EQ(single.GetTargetCount(), 1);
    // Switched on, moved, switched off: each target gets its value back.
    lfo.SwitchEnabled(true);
    EXPECT_TRUE(lfo.Enabled.mBoolean.mValue);
    plugin.mValues->mValues[1] = 0.9;
    plugin.mValues->mValues[3] = 0.9;
    lfo.SwitchEnabled(false);
    EXPECT_EQ(plugin.mValues->mValues[1], 0.2);
    EXPECT_EQ(plugin.mValues->mValues[3], 0.4);
    // Removing the first target keeps the first target object with the second's contents.
    ZpLFOParameter* first = &lfo.GetTarget(0);
    EXPECT_TRUE(lfo.RemoveTarget(0));
    EXPECT_EQ(&lfo.GetTarget(0), first);
    EXPECT_EQ(lfo.GetTarget(0).mIndex, 3);
}

TEST(ZpLFO, Learning)
{
    ZpModulatorTestPlugin plugin(4);
    ZpLFO lfo(&plugin);
    lfo.ChangeTargetParameter(0, 0);
    lfo.StartLearning(false);
    lfo.LearnParameter(2, 0.4);
    lfo.LearnParameter(2, 0.2);
    lfo.LearnParameter(2, 0.7);
    lfo.EndLearning();
    ASSERT_EQ(lfo.GetTargetCount(), 2);
    const ZpLFOParameter& t = lfo.GetTarget(1);
    EXPECT_EQ(t.mIndex, 2);
    EXPECT_EQ(t.mRangeMode, kZpRangeInterval);
    EXPECT_DOUBLE_EQ(t.GetValue(), 0.2);
    EXPECT_DOUBLE_EQ(t.GetMaxValue(), 0.7);
    EXPECT_DOUBLE_EQ(t.GetRange(), 0.5);
    EXPECT_EQ(lfo.GetTarget(0).mIndex, 0); // never learned: stays

    // "Clear & Learn", two parameters moved: exactly those two.
    lfo.StartLearning(true);
    lfo.LearnParameter(1, 0.1);
    lfo.LearnParameter(1, 0.6);
    lfo.LearnParameter(3, 0.5);
    lfo.LearnParameter(3, 0.9);
    lfo.EndLearning();
    ASSERT_EQ(lfo.GetTargetCount(), 2);
    EXPECT_EQ(lfo.GetTarget(0).mIndex, 1);
    EXPECT_EQ(lfo.GetTarget(1).mIndex, 3);
    EXPECT_EQ(lfo.GetTarget(0).mEnabled, 1);

    // "Clear & Learn" and nothing moved: the old first target alone, disabled.
    lfo.StartLearning(true);
    lfo.EndLearning();
    ASSERT_EQ(lfo.GetTargetCount(), 1);
    EXPECT_EQ(lfo.GetTarget(0).mIndex, 1);
    EXPECT_EQ(lfo.GetTarget(0).mEnabled, 0);
    // Not learning: changes are not recorded.
    lfo.LearnParameter(2, 0.3);
    EXPECT_EQ(lfo.GetTargetCount(), 1);
}

TEST(ZpLFO, FollowerStepResponseAndOneBlockDelay)
{
    ZpLFO lfo;
    const double rate = 48000.0;
    lfo.mode = kZpLFOEnvelope;
    lfo.follower.FollowerMode = kZpFollowerLinear;
    lfo.follower.LevelMin.mReal.mValue = -120.0;
    lfo.follower.LevelMax.mReal.mValue = 0.0;
    lfo.InitProcessing(rate);
    const double ka = std::exp(-1.0 / (rate * 0.01)), kr = std::exp(-1.0 / (rate * 0.1));
    EXPECT_DOUBLE_EQ(lfo.follower.attackCoefficient, ka);
    EXPECT_DOUBLE_EQ(lfo.follower.releaseCoefficient, kr);
    Inputs in(256);
    for (float& s : in.channels[0])
        s = 1.0f;
    for (float& s : in.channels[1])
        s = 1.0f;
    const ZpHostTimeInfo t = NoHostTime();
    const double a = 1e-6, b = 1.0;
    // The value trails the audio by one block: the first loud block still reads silence.
    EXPECT_DOUBLE_EQ(lfo.Process(&t, in.pointers, 256, 2, false), -1.0);
    for (int32_t block = 1; block <= 8; ++block)
    {
        const double level = 1.0 - std::pow(ka, 256.0 * block); // mean square 1 over two channels
        EXPECT_NEAR(lfo.follower.level, level, 1e-9) << block;
        const double f = (level - a) / (b - a);
        EXPECT_NEAR(lfo.Process(&t, in.pointers, 256, 2, false), 2.0 * f - 1.0, 1e-9) << block;
    }
    // Silence: the release coefficient.
    const double top = lfo.follower.level;
    Inputs quiet(256);
    lfo.Process(&t, quiet.pointers, 256, 2, false);
    EXPECT_NEAR(lfo.follower.level, top * std::pow(kr, 256.0), 1e-6);

    // Maximize turns the follower into a gate on the channel sum (0.5^2 x 2 = 0.5 against 0.4).
    ZpLFO gate;
    gate.mode = kZpLFOEnvelope;
    gate.follower.Maximize = true;
    gate.follower.Threshold.mReal.mValue = 0.4;
    gate.follower.Attack.mReal.mValue = 0.0;
    gate.InitProcessing(rate);
    Inputs half(64);
    for (int32_t c = 0; c < 2; ++c)
        for (float& s : half.channels[c])
            s = 0.5f;
    gate.Process(&t, half.pointers, 64, 2, false);
    EXPECT_NEAR(gate.follower.level, std::sqrt(0.5), 1e-6); // s = 1, divided by 2 channels
    // LevelMax below LevelMin + 1 dB reads as LevelMin + 1 dB.
    gate.follower.FollowerMode = kZpFollowerLogarithmic;
    gate.follower.LevelMin.mReal.mValue = -4.0;
    gate.follower.LevelMax.mReal.mValue = -20.0;
    gate.Process(&t, half.pointers, 64, 2, false);
    const double db = 20.0 * std::log10(std::min(gate.follower.level, std::pow(10.0, -3.0 / 20.0)));
    EXPECT_NEAR(gate.followerOutput, std::clamp((db + 4.0) / 1.0, 0.0, 1.0), 1e-9);
}

TEST(ZpLFO, FollowerBandPassAndSideChain)
{
    const ZpHostTimeInfo t = NoHostTime();
    // A 100 Hz tone through a 2 .. 4 kHz band-pass reads far quieter than without the band-pass.
    auto levelOf = [&](bool bandPass, bool sideChain, bool hasSideChain, int32_t slot) {
        ZpLFO lfo;
        lfo.mode = kZpLFOEnvelope;
        lfo.SideChain = sideChain;
        if (bandPass)
        {
            lfo.follower.BandPassMin.mReal.mValue = std::log10(2000.0);
            lfo.follower.BandPassMax.mReal.mValue = std::log10(4000.0);
        }
        lfo.InitProcessing(48000.0);
        Inputs in(480);
        for (int32_t i = 0; i < 480; ++i)
            in.channels[slot][static_cast<size_t>(i)] = static_cast<float>(std::sin(2.0 * kPi * 100.0 * i / 48000.0));
        for (int32_t b = 0; b < 20; ++b)
            lfo.Process(&t, in.pointers, 480, 1, hasSideChain);
        return lfo.follower.level;
    };
    const double plain = levelOf(false, false, false, 0);
    EXPECT_GT(plain, 0.3);
    EXPECT_LT(levelOf(true, false, false, 0), 0.02 * plain);
    // The side-chain flag reads slot 8 only when the plug-in has a side-chain group.
    EXPECT_NEAR(levelOf(false, true, true, 8), plain, 1e-9);
    EXPECT_LT(levelOf(false, true, true, 0), 1e-6);
    EXPECT_NEAR(levelOf(false, true, false, 0), plain, 1e-9);
    // Without side-chain buffers at all (null slots) nothing is read from them.
    ZpLFO lfo;
    lfo.mode = kZpLFOEnvelope;
    lfo.SideChain = true;
    lfo.InitProcessing(48000.0);
    float main[64] = {};
    float* pointers[16] = {main, main};
    EXPECT_EQ(lfo.Process(&t, pointers, 64, 2, false), -1.0);
}

TEST(ZpLFO, MIDIEnvelope)
{
    ZpLFO lfo;
    lfo.mode = kZpLFOMIDIEnvelope;
    lfo.envelope.Project = false;
    lfo.InitProcessing(48000.0); // attack 480 samples, decay 480 to 0.5, release 2400 samples
    const ZpHostTimeInfo t = NoHostTime();
    EXPECT_DOUBLE_EQ(lfo.Process(&t, nullptr, 32, 2, false), -1.0); // idle: 2 x 0 - 1
    lfo.ProcessNote(1, 60, 1.0, true);
    for (int32_t block = 0; block < 15; ++block)
    {
        const double v = lfo.Process(&t, nullptr, 32, 2, false);
        EXPECT_NEAR(lfo.envelopeOutput, 32.0 * block / 480.0, 1e-9) << block;
        EXPECT_NEAR(v, 2.0 * lfo.envelopeOutput - 1.0, 1e-12);
    }
    // A second note does not retrigger; the release waits for the last note-off.
    lfo.ProcessNote(1, 64, 1.0, true);
    EXPECT_EQ(lfo.envelope.held, 2);
    for (int32_t block = 0; block < 40; ++block)
        lfo.Process(&t, nullptr, 32, 2, false);
    EXPECT_NEAR(lfo.envelopeOutput, 0.5, 1e-9);
    lfo.ProcessNote(1, 60, 0.0, false);
    lfo.Process(&t, nullptr, 32, 2, false);
    lfo.Process(&t, nullptr, 32, 2, false);
    EXPECT_NEAR(lfo.envelopeOutput, 0.5, 1e-9);
    lfo.ProcessNote(1, 64, 0.0, false);
    lfo.Process(&t, nullptr, 32, 2, false);
    lfo.Process(&t, nullptr, 32, 2, false);
    EXPECT_NEAR(lfo.envelopeOutput, 0.5 * (1.0 - 32.0 / 2400.0), 1e-9);
}

TEST(ZpLFO, AudioGateStartsAndReleasesAtTheSample)
{
    ZpLFO lfo;
    lfo.mode = kZpLFOMIDIEnvelope;
    lfo.envelope.TriggerMode = kZpEnvelopeTriggerAudio;
    lfo.envelope.RMSLength.mReal.mValue = 0.0; // the mean square is the sample's square
    lfo.InitProcessing(48000.0);
    const ZpHostTimeInfo t = NoHostTime();
    Inputs in(256);
    for (size_t i = 100; i < 256; ++i)
        in.channels[0][i] = 1.0f;
    lfo.Process(&t, in.pointers, 256, 1, false);
    EXPECT_EQ(lfo.envelope.held, 1);
    EXPECT_DOUBLE_EQ(lfo.envelope.play.position, 256.0 - 100.0);
    for (auto& s : in.channels[0])
        s = 1.0f;
    for (int32_t b = 0; b < 10; ++b)
        lfo.Process(&t, in.pointers, 256, 1, false);
    // Closed 40 samples into a block (mean square below 0.25): 216 samples of release by its end.
    for (size_t i = 40; i < 256; ++i)
        in.channels[0][i] = 0.0f;
    lfo.Process(&t, in.pointers, 256, 1, false);
    EXPECT_EQ(lfo.envelope.held, 0);
    const double sustainEnd = lfo.envelope.adsr.times[ZpADSR::kSustainEnd];
    EXPECT_DOUBLE_EQ(lfo.envelope.play.position, sustainEnd + 216.0);
}

// The random source from its stated hash and Catmull-Rom curve, written out here.
double RandomAt(int64_t k)
{
    const uint64_t p = static_cast<uint64_t>(k) * 0x7f902c850237d73dull;
    const uint64_t q = p ^ (p >> 18);
    return static_cast<double>(((q >> 19) ^ p) & 0xffff) / 65535.0;
}

double RandomCurve(double x, double smoothness)
{
    const int64_t k = static_cast<int64_t>(x);
    const double f = x - static_cast<double>(k);
    const double y0 = RandomAt(k), y1 = RandomAt(k + 1), y2 = RandomAt(k + 2), y3 = RandomAt(k + 3);
    const double cubic = y1 + 0.5 * f * (y2 - y0 + f * (2 * y0 - 5 * y1 + 4 * y2 - y3 + f * (3 * (y1 - y2) + y3 - y0)));
    const double linear = y1 + f * (y2 - y1);
    return std::max(smoothness * cubic + (1 - smoothness) * linear, 0.0);
}

TEST(ZpLFO, RandomSource)
{
    EXPECT_EQ(ZpLFORandomAt(0), 0.0);
    ZpLFO lfo;
    lfo.mode = kZpLFORandom;
    lfo.random.Project = false;
    lfo.InitProcessing(44100.0);
    for (double smoothness : {1.0, 0.3})
        for (double speed : {0.0, 1.5, -2.0})
        {
            lfo.random.Smoothness.mReal.mValue = smoothness;
            lfo.random.Speed.mReal.mValue = speed;
            for (double position : {0.0, 0.37, 5.2, 1234.75})
            {
                ZpHostTimeInfo t;
                t.mTempo = 120.0;
                t.mSongPosition = position;
                const double r = RandomCurve(position * std::exp2(speed), smoothness);
                EXPECT_NEAR(lfo.Process(&t, nullptr, 64, 2, false), std::min(2 * r - 1, 1.0), 1e-12)
                    << position << " " << speed;
            }
        }
    // Host stopped: the clock runs two points per second at Speed 0.
    lfo.random.Speed.mReal.mValue = 0.0;
    lfo.random.Smoothness.mReal.mValue = 1.0;
    lfo.InitProcessing(44100.0);
    const ZpHostTimeInfo stopped = NoHostTime();
    for (int32_t b = 0; b < 10; ++b)
        lfo.Process(&stopped, nullptr, 2205, 2, false); // 0.05 s each
    EXPECT_NEAR(lfo.random.clock, 1.0, 1e-12);
    const double r = RandomCurve(1.0, 1.0);
    EXPECT_NEAR(lfo.Process(&stopped, nullptr, 2205, 2, false), 2 * r - 1, 1e-12);
}

std::vector<float> Sine(double f, double rate, int32_t count, int32_t start = 0)
{
    std::vector<float> s(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        s[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(2.0 * kPi * f * (start + i) / rate));
    return s;
}

TEST(ZpLFO, PitchSourceAtEveryAccuracy)
{
    const ZpHostTimeInfo t = NoHostTime();
    const double expected = 2.0 * (std::log10(440.0) - std::log10(20.0)) / 3.0 - 1.0;
    for (double accuracy : {0.0, 0.3, 0.8, 1.0})
    {
        ZpLFO lfo;
        lfo.mode = kZpLFOPitch;
        lfo.pitch.Accuracy.mReal.mValue = accuracy;
        lfo.InitProcessing(44100.0);
        int32_t at = 0;
        for (int32_t b = 0; b < 60; ++b, at += 256)
        {
            const std::vector<float> s = Sine(440.0, 44100.0, 256, at);
            float* in[16] = {const_cast<float*>(s.data())};
            lfo.Process(&t, in, 256, 1, false);
        }
        EXPECT_NEAR(lfo.pitch.detector.GetPitch(), 440.0, 0.01) << accuracy;
        EXPECT_NEAR(lfo.GetLastValue(), expected, 1e-4) << accuracy;
        const double inaccuracy = 1.0 - accuracy;
        EXPECT_DOUBLE_EQ(lfo.pitch.detector.GetOverlap(), 0.999 - 0.299 * inaccuracy * inaccuracy);
    }
    // Shifted by an octave and with a narrower range.
    ZpLFO lfo;
    lfo.mode = kZpLFOPitch;
    lfo.pitch.ShiftOctaves.mInteger.mValue = 1;
    lfo.pitch.MinFrequency.mReal.mValue = 2.0;
    lfo.pitch.MaxFrequency.mReal.mValue = 3.0;
    lfo.InitProcessing(44100.0);
    for (int32_t b = 0, at = 0; b < 60; ++b, at += 256)
    {
        const std::vector<float> s = Sine(440.0, 44100.0, 256, at);
        float* in[16] = {const_cast<float*>(s.data())};
        lfo.Process(&t, in, 256, 1, false);
    }
    EXPECT_NEAR(lfo.GetLastValue(), 2.0 * (std::log10(880.0) - 2.0) - 1.0, 1e-4);
    // No pitch (below 20 Hz) holds the last value.
    const double held = lfo.GetLastValue();
    lfo.pitch.detector.SetSampleRate(44100.0); // the pitch back to 0
    lfo.Process(&t, nullptr, 256, 1, false);
    EXPECT_EQ(lfo.GetLastValue(), held);
}

TEST(ZpLFO, PitchAutoTune)
{
    ZpPitchAutoTune a;
    // Note 60 is 440 x 2^(1/4) Hz; 440 Hz is note 57.
    a.sampleRate = 44100.0;
    a.speed = 1.0; // ramp increment 1
    a.depth = 1.0; // no smoothing
    a.Update();
    a.Feed(450.0, 256);
    EXPECT_EQ(a.target, 57);
    a.Feed(450.0, 256);
    EXPECT_NEAR(a.GetFrequency(), 440.0, 1e-9);
    // Allowed notes: the nearest allowed candidate, alternating around the note.
    for (bool& n : a.allowed)
        n = false;
    a.allowed[0] = true; // C only
    EXPECT_EQ(a.NearestNote(62.2), 60);
    EXPECT_EQ(a.NearestNote(70.0), 72);
    a.allowed[0] = false;
    EXPECT_EQ(a.NearestNote(62.2), -1);
    EXPECT_EQ(a.NearestNote(-3.0), -1);

    // Through the modulator: a 450 Hz tone with full auto-tune reads as 440 Hz.
    ZpLFO lfo;
    lfo.mode = kZpLFOPitch;
    lfo.pitch.AutoTuneEnable = true;
    lfo.pitch.AutoTuneSpeed.mReal.mValue = 1.0;
    lfo.pitch.AutoTuneDepth.mReal.mValue = 1.0;
    lfo.InitProcessing(44100.0);
    const ZpHostTimeInfo t = NoHostTime();
    for (int32_t b = 0, at = 0; b < 60; ++b, at += 256)
    {
        const std::vector<float> s = Sine(450.0, 44100.0, 256, at);
        float* in[16] = {const_cast<float*>(s.data())};
        lfo.Process(&t, in, 256, 1, false);
    }
    EXPECT_NEAR(lfo.GetLastValue(), 2.0 * (std::log10(440.0) - std::log10(20.0)) / 3.0 - 1.0, 1e-6);
}

} // namespace

namespace {

// Every source at rates from 8 to 384 kHz and block sizes from 1 to 4096: finite values in range,
// and no allocation through the library after the first block.
TEST(ZpLFO, EverySourceFiniteWithoutAllocation)
{
    ZpModulatorTestPlugin plugin(2);
    for (double rate : {8000.0, 44100.0, 384000.0})
        for (int32_t mode = kZpLFONormal; mode <= kZpLFOPitch; ++mode)
        {
            ZpLFO lfo(&plugin);
            lfo.mode = mode;
            lfo.follower.BandPassMin.mReal.mValue = 2.0;
            lfo.envelope.TriggerMode = kZpEnvelopeTriggerAudio;
            lfo.Enabled.mBoolean.mValue = 1;
            lfo.AddTarget(0, 1);
            lfo.GetTarget(1).ShapeEnabled = true;
            lfo.InitProcessing(rate);
            std::vector<float> signal(4096);
            for (size_t i = 0; i < signal.size(); ++i)
                signal[i] = static_cast<float>(std::sin(0.05 * static_cast<double>(i)) * (i % 700 < 350 ? 1.0 : 0.0));
            float* in[16] = {signal.data(), signal.data()};
            ZpHostTimeInfo t;
            lfo.Process(&t, in, 64, 2, false);
            ZpCountingHooks hooks;
            for (int32_t block : {1, 7, 64, 256, 1000, 4096})
            {
                const double v = lfo.Process(&t, in, block, 2, false);
                EXPECT_TRUE(std::isfinite(v) && v >= -1.0 && v <= 1.0) << rate << " " << mode << " " << block;
            }
            lfo.ProcessNote(1, 60, 1.0, true);
            lfo.ProcessNote(1, 60, 0.0, false);
            EXPECT_EQ(hooks.GetAllocations(), 0) << rate << " mode " << mode;
        }
}

} // namespace

namespace {

// An enabled LFO of a test plug-in whose blocks run on a thread of their own from construction
// on, each under the processing lock as the framework takes it, until Stop.
struct ZpRunningLFO
{
    ZpRunningLFO()
    {
        lfo.InitProcessing(44100.0);
        lfo.Enabled.mBoolean.mValue = 1;
        audio = std::thread([this]() {
            ZpHostTimeInfo t;
            while (!stop.load())
            {
                ZpProcessingLock& lock = plugin.GetProcessingLock();
                ZpProcessingLock::Ticket ticket;
                if (!lock.EnterBlock(ticket))
                {
                    std::this_thread::yield();
                    continue;
                }
                const double v = lfo.Process(&t, nullptr, 32, 2, false);
                lock.LeaveBlock(ticket);
                EXPECT_TRUE(std::isfinite(v));
                blocks++;
            }
        });
    }
    // After ten blocks at least.
    void Stop()
    {
        while (blocks.load() < 10)
            std::this_thread::yield();
        stop = true;
        audio.join();
    }

    ZpModulatorTestPlugin plugin{4};
    ZpLFO lfo{&plugin};
    std::atomic<bool> stop{false};
    std::atomic<int32_t> blocks{0};
    std::thread audio;
};

// The editor changes the target list while the audio thread runs blocks: the block takes the
// processing lock as the framework does, the list changes under both locks, the block's target
// loop only tries the modulator lock.
TEST(ZpLFO, TargetListChangesWhileBlocksRun)
{
    ZpRunningLFO running;
    ZpLFO& lfo = running.lfo;
    for (int32_t i = 0; i < 300; ++i)
    {
        const int32_t at = lfo.AddTarget(0, i % 4);
        lfo.ChangeTargetParameter(at, (i + 1) % 4);
        if (lfo.GetTargetCount() > 3)
            lfo.RemoveTarget(0);
    }
    running.Stop();
    EXPECT_GE(lfo.GetTargetCount(), 1);
    EXPECT_LE(lfo.GetTargetCount(), 4);
}

// The modulators window renders the LFO's shape on the GUI thread while the audio thread runs
// blocks that read it: the table is published under the owner's processing lock, which the
// blocks hold (under ThreadSanitizer a table rewritten during a block is a reported race).
TEST(ZpLFO, ShapeEditsWhileBlocksRun)
{
    ZpRunningLFO running;
    ZpSignalGenerator& shape = running.lfo.shape;
    for (int32_t i = 0; i < 200 || running.blocks.load() < 10; ++i)
    {
        // What the shape editor does with a moved slider.
        shape.value = (i % 16) * 0.9;
        shape.Update();
    }
    running.Stop();
}

// Another modulator's settings copied into one whose blocks run (the copy operator on a host's
// thread): the shape's table and settings are put in place under the owner's processing lock and
// the shape's lock, as a paste does (under ThreadSanitizer the copy into the table a block reads
// is a reported race), and the copy holds the source's shape.
TEST(ZpLFO, CopyIntoAModulatorWhoseBlocksRun)
{
    ZpRunningLFO running;
    ZpModulatorTestPlugin other(4);
    ZpLFO first(&other), second(&other);
    first.shape.value = 2.5;
    first.shape.operations.Skew = 0.5;
    first.shape.Update();
    second.shape.value = 9.0;
    second.shape.StepDepth = 0.5;
    second.shape.Update();
    const ZpLFO* sources[2] = {&first, &second};
    for (int32_t i = 0; i < 40 || running.blocks.load() < 10; ++i)
    {
        running.lfo = *sources[i % 2];
        // The audio thread's render of a moved setting reads the copied settings.
        running.lfo.shape.Smoothness = (i % 3) * 0.1;
        ZpLockGuard processing(running.plugin.GetProcessingLock(), -1);
        running.lfo.shape.RenderPrepared();
    }
    running.Stop();
    running.lfo = second;
    EXPECT_EQ(running.lfo.shape.StepDepth, 0.5);
    for (int32_t k = 0; k <= ZpSignalGenerator::kTableSize; k += 61)
        ASSERT_EQ(running.lfo.shape.GetTable()[k], second.shape.GetTable()[k]) << k;
}

// A modulator copied into one of a running plug-in (the copy operator on a host's thread, as a
// paste reads the clipboard into its own copy): the targets, the shape and the envelope are made
// aside, so that every allocation of the copy is made while a block holds the processing lock,
// and only the exchange waits for it. The envelope keeps this modulator's rate.
TEST(ZpLFO, CopyAllocatesNothingUnderTheProcessingLock)
{
    ZpModulatorTestPlugin plugin(4), other(4);
    ZpLFO lfo(&plugin), source(&other);
    lfo.InitProcessing(48000.0);
    ZpADSR& from = source.envelope.adsr;
    from.settings[ZpADSR::kDelay] = 0.1;
    from.settings[ZpADSR::kAttack] = 0.2;
    from.settings[ZpADSR::kDecay] = 0.3;
    from.settings[ZpADSR::kSustain] = 0.25;
    from.attackEnvelope.AddPoint(0.75, 0.9);
    from.Update();
    source.AddTarget(0, 2);
    int64_t copy = 0;
    {
        ZpCountingHooks hooks;
        lfo = source;
        copy = hooks.GetAllocations();
    }
    ASSERT_GT(copy, 0);
    EXPECT_GE(ZpAllocationsWhileBlocksHoldTheLock(plugin, copy, [&] { lfo = source; }), copy)
        << "the copy allocated under the processing lock";
    const ZpADSR& to = lfo.envelope.adsr;
    EXPECT_EQ(to.settings[ZpADSR::kTimeScale], 48000.0);
    EXPECT_EQ(to.settings[ZpADSR::kSustain], 0.25);
    EXPECT_NEAR(to.times[ZpADSR::kAttackEnd], 48000.0 * 0.3, 1e-9);
    EXPECT_NEAR(to.times[ZpADSR::kDecayEnd], 48000.0 * 0.6, 1e-9);
    EXPECT_EQ(to.attackEnvelope.GetCount(), from.attackEnvelope.GetCount());
    EXPECT_EQ(lfo.GetTargetCount(), 2);
}

// Automation of a shape setting renders under the processing lock (processing lock, then the
// generator's) while the editor renders on the GUI thread (the generator's lock, then the
// publication under the processing lock): neither waits for the other for ever.
TEST(ZpLFO, ShapeAutomationBesideTheEditorNeverDeadlocks)
{
    ZpModulatorTestPlugin plugin(4);
    ZpLFO lfo(&plugin);
    std::thread host([&]() {
        for (int32_t i = 0; i < 100; ++i)
        {
            ZpLockGuard processing(plugin.GetProcessingLock(), -1);
            lfo.shape.StepDepth = (i % 4) * 0.25;
            lfo.shape.Update();
        }
    });
    for (int32_t i = 0; i < 100; ++i)
    {
        lfo.shape.value = (i % 16) * 0.9;
        lfo.shape.Update();
    }
    host.join();
    EXPECT_EQ(lfo.shape.GetTable()[0], lfo.shape.GetTable()[ZpSignalGenerator::kTableSize]);
}

// The auto-pitch editor's piano toggles the scale's notes on the GUI thread while the audio thread
// looks for the nearest allowed note (under ThreadSanitizer a plain access of either is a race).
TEST(ZpPitchAutoTune, ScaleChangesWhileNotesAreFound)
{
    ZpPitchAutoTune tune;
    std::atomic<bool> stop{false};
    std::atomic<int32_t> found{0};
    std::thread audio([&]() {
        while (!stop.load())
        {
            const int32_t note = tune.NearestNote(61.3);
            EXPECT_GE(note, 49);
            EXPECT_LE(note, 73);
            found++;
        }
    });
    for (int32_t i = 0; i < 1000 || found.load() < 10; ++i)
    {
        // Never all off: the search then finds a note within an octave.
        bool* flag = &tune.allowed[1 + i % 11];
        std::atomic_ref<bool>(*flag).store(!ZpRelaxedLoad(flag), std::memory_order_relaxed);
    }
    stop = true;
    audio.join();
}

} // namespace

// A state save on a host's thread stores the targets (every attribute an allocation) while blocks
// write them: the save keeps the other threads' list lock, not the modulator lock that the block's
// target loop waits for, so that none of its allocations waits for a block and no block waits
// for them.
TEST(ZpLFO, StoringTargetsAllocatesNothingUnderTheModulatorLock)
{
    ZpModulatorTestPlugin plugin(8);
    ZpLFO lfo(&plugin);
    lfo.InitProcessing(48000.0);
    for (int32_t p = 1; p < 8; ++p)
        lfo.AddTarget(p - 1, p);
    int64_t store = 0;
    {
        ZpCountingHooks hooks;
        ZpXmlItem item("LFO");
        lfo.Store(&item, true);
        store = hooks.GetAllocations();
    }
    ASSERT_GT(store, 0);
    EXPECT_GE(ZpAllocationsWhileAnotherThreadHolds(lfo.GetModulatorLock(), store,
                                                   [&] {
                                                       ZpXmlItem item("LFO");
                                                       lfo.Store(&item, true);
                                                   }),
              store)
        << "the save allocated under the modulator lock";
}

// An edit of a target's shape in the modulators window makes the target's curve again (which
// allocates) aside, and only puts it in place under the modulator lock that the blocks' target
// loop waits for: here held by another thread, which the curve's allocations need not wait for.
// The new curve is the one the blocks use.
TEST(ZpLFO, ATargetShapeEditPreparesItsCurveOutsideTheModulatorLock)
{
    ZpModulatorTestPlugin plugin(2);
    ZpLFO lfo(&plugin);
    lfo.InitProcessing(48000.0);
    lfo.Enabled.mBoolean.mValue = 1;
    ZpLFOParameter& t = lfo.GetTarget(0);
    t.ShapeEnabled = true;
    for (int32_t k = 1; k < 12; ++k)
        t.Shape.AddPoint(k / 12.0, (k % 3) / 2.0);
    int64_t prepare = 0;
    {
        ZpCountingHooks hooks;
        lfo.UpdateTargetShape(t);
        prepare = hooks.GetAllocations();
    }
    ASSERT_GT(prepare, 0);
    EXPECT_GE(ZpAllocationsWhileAnotherThreadHolds(lfo.GetModulatorLock(), prepare, [&] { lfo.UpdateTargetShape(t); }),
              prepare)
        << "the curve was made under the modulator lock";
    ZpEnvelopeComputer expected(t.Shape);
    for (double at = 0.0; at <= 1.0; at += 0.0625)
    {
        t.mShapeComputer.Rewind(at);
        expected.Rewind(at);
        ASSERT_EQ(t.mShapeComputer.GetValue(at), expected.GetValue(at)) << at;
    }
}
