// The oscillator's shell with modulators: modulators drive the product's parameters sub-block by
// sub-block, hear the notes, are stored with the state, and the Random action keeps one undo.
#include "tests/products/zp_oscillator/zp_oscillator_fixture.h"

#include "core/zp_library.h"
#include "io/zp_xml_item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace zp_test;

struct TargetView
{
    int32_t count;
    int32_t index;
    std::string key;
    bool operator==(const TargetView&) const = default;
};

TargetView Targets(ZpLFO& lfo)
{
    const ZpLFOParameter& t = lfo.GetTarget(0);
    return {lfo.GetTargetCount(), t.mIndex, t.mKey.ToUTF8String()};
}

} // namespace

TEST(ZpModulatorShellPlugin, HostTimeAndSwitches)
{
    auto plugin = MakeOscillator();
    EXPECT_TRUE(plugin->mUsesHostTime);
    EXPECT_TRUE(plugin->mNeedsSeparateInputs);
    EXPECT_EQ(plugin->GetModulator(0).GetOwner(), plugin.get());
    // After the product's 8 parameters and its shape's 4, modulator 1's Enabled.
    EXPECT_NE(plugin->GetParameterName(12).ToUTF8String().find("Enabled"), std::string::npos);
}

// Modulator 1 in Normal mode (a sine at 0.3 Hz, times 10 by HiSpeed) drives Dry around its middle, Up and down with
// range 1: per sub-block k of 256 samples the host value is 0.5 + 0.5 sin(2 pi 3 x 256 k / rate), written before the
// product runs. With a DC input and Wet 0 the output is Dry's gain (value^4), ramped over each sub-block, though the
// host gives blocks of 1024.
TEST(ZpModulatorShellPlugin, ModulatorDrivesAProductParameterPerSubBlock)
{
    for (int32_t rate : {44100, 48000})
    {
        auto plugin = MakeOscillator(rate);
        plugin->mMaxLFOBlockSize = 256;
        SetRecord(*plugin, Oscillator::kWet, 0.0);
        ZpLFO& lfo = plugin->GetModulator(0);
        lfo.Frequency.mReal.mValue = 0.3;
        lfo.HiSpeed = true;
        lfo.ChangeTargetParameter(0, Oscillator::kDry);
        lfo.GetTarget(0).Value.mReal.mValue = 0.5;
        lfo.GetTarget(0).Range.mReal.mValue = 1.0;
        lfo.GetTarget(0).mRangeMode = kZpRangeUpAndDown;
        lfo.SwitchEnabled(true);
        const int32_t blocks = 40;
        std::vector<float> left(static_cast<size_t>(1024 * blocks), 1.0f), right = left;
        std::vector<double> trace;
        for (int32_t b = 0; b < blocks; b++)
        {
            float* in[128] = {left.data() + 1024 * b, right.data() + 1024 * b};
            plugin->ProcessAudio(in, in, 1024);
            trace.push_back(plugin->GetParameter(Oscillator::kDry));
        }
        auto host = [&](int32_t k) { return 0.5 + 0.5 * std::sin(2.0 * kPi * 3.0 * 256.0 * k / rate); };
        auto gain = [&](int32_t k) { return std::pow(host(k), 4.0); };
        for (int32_t b = 0; b < blocks; b++)
            ASSERT_NEAR(trace[static_cast<size_t>(b)], host(4 * b + 3), 1e-6) << rate << " block " << b;
        for (int32_t k = 1; k < 4 * blocks; k++)
        {
            const double last = gain(k - 1) + (gain(k) - gain(k - 1)) * 255.0 / 256.0;
            // The ramp's gain is summed in single precision, sample by sample.
            ASSERT_NEAR(left[static_cast<size_t>(256 * k + 255)], last, 3e-5) << rate << " sub-block " << k;
        }
        // Switched off, Dry gets the value it had before the modulator started.
        lfo.SwitchEnabled(false);
        EXPECT_DOUBLE_EQ(plugin->GetParameter(Oscillator::kDry), 0.0);
    }
}

// Every note event reaches both modulators: an envelope in MIDI trigger mode opens on the note-on
// and starts its release on the note-off.
TEST(ZpModulatorShellPlugin, NotesReachTheModulators)
{
    auto plugin = MakeOscillator();
    for (int32_t m = 0; m < 2; m++)
        plugin->GetModulator(m).mode = kZpLFOMIDIEnvelope;
    const uint8_t on[3] = {0x95, 60, 100};
    const uint8_t off[3] = {0x85, 60, 0};
    plugin->HostMIDIEvent(0, on);
    EXPECT_EQ(plugin->GetModulator(0).envelope.held, 1);
    EXPECT_EQ(plugin->GetModulator(1).envelope.held, 1);
    EXPECT_EQ(Product(*plugin).GetNoteIndex(), 60);
    plugin->HostMIDIEvent(0, off);
    EXPECT_EQ(plugin->GetModulator(0).envelope.held, 0);
    EXPECT_EQ(plugin->GetModulator(1).envelope.held, 0);
}

// Random draws new settings (modulators included) after saving the old ones; undo brings back
// exactly those, once, even after blocks in which the new modulators moved their targets.
TEST(ZpModulatorShellPlugin, RandomAndItsUndo)
{
    auto plugin = MakeOscillator();
    SetRecord(*plugin, Oscillator::kWidth, 3.0);
    plugin->GetModulator(1).Frequency.mReal.mValue = 0.7;
    const std::vector<uint8_t> before = SaveState(*plugin);

    // Undo before any randomisation changes nothing.
    EXPECT_FALSE(plugin->CanUndoRandom());
    plugin->OnRandom(true, false);
    EXPECT_EQ(SaveState(*plugin), before);

    ZpRandomSeed = 12345;
    plugin->OnRandom(false, false);
    EXPECT_TRUE(plugin->CanUndoRandom());
    const std::vector<uint8_t> random = SaveState(*plugin);
    EXPECT_NE(random, before);
    const bool anyOn = plugin->GetModulator(0).IsRunning() || plugin->GetModulator(1).IsRunning();
    EXPECT_TRUE(anyOn);
    for (int32_t m = 0; m < 2; m++)
    {
        ZpLFO& lfo = plugin->GetModulator(m);
        EXPECT_EQ(lfo.mEnabledSwitch, lfo.Enabled.mBoolean.mValue != 0);
        if (!lfo.IsRunning())
            continue;
        EXPECT_EQ(lfo.GetTargetCount(), 1);
        EXPECT_GE(lfo.GetTarget(0).mIndex, 0);
        EXPECT_EQ(lfo.GetTarget(0).mKey, plugin->GetParameterID(lfo.GetTarget(0).mIndex));
        EXPECT_DOUBLE_EQ(lfo.GetTarget(0).ValueBackup, lfo.GetTarget(0).GetValue());
        EXPECT_GE(lfo.Frequency.mReal.mValue, 0.001);
        EXPECT_LE(lfo.Frequency.mReal.mValue, 1.0);
    }
    std::vector<float> left(8192, 0.1f), right = left;
    RunBlocks(*plugin, left, right, 512);

    plugin->OnRandom(true, false);
    EXPECT_FALSE(plugin->CanUndoRandom());
    EXPECT_EQ(SaveState(*plugin), before);
    EXPECT_FALSE(plugin->GetModulator(0).IsRunning());
    EXPECT_FALSE(plugin->GetModulator(1).IsRunning());
    EXPECT_EQ(plugin->GetModulator(1).Frequency.mReal.mValue, 0.7);
    // Only one step: a second undo changes nothing.
    plugin->OnRandom(true, false);
    EXPECT_EQ(SaveState(*plugin), before);

    // A slight variation (Ctrl) leaves the modulators' target lists alone (their first target's
    // values move with all automatable parameters); its undo works the same.
    plugin->GetModulator(0).ChangeTargetParameter(0, Oscillator::kPitch);
    plugin->GetModulator(0).AddTarget(0, Oscillator::kCents);
    const TargetView first = Targets(plugin->GetModulator(0));
    const TargetView second = Targets(plugin->GetModulator(1));
    const std::vector<uint8_t> targeted = SaveState(*plugin);
    plugin->OnRandom(false, true);
    EXPECT_EQ(Targets(plugin->GetModulator(0)), first);
    EXPECT_EQ(Targets(plugin->GetModulator(1)), second);
    plugin->OnRandom(true, false);
    EXPECT_EQ(SaveState(*plugin), targeted);
}

// Two randomisations: the undo goes back to the settings of the first result, not the original.
TEST(ZpModulatorShellPlugin, RandomUndoKeepsOnlyTheLastStep)
{
    auto plugin = MakeOscillator();
    ZpRandomSeed = 99;
    plugin->OnRandom(false, false);
    const std::vector<uint8_t> once = SaveState(*plugin);
    plugin->OnRandom(false, false);
    EXPECT_NE(SaveState(*plugin), once);
    plugin->OnRandom(true, false);
    EXPECT_EQ(SaveState(*plugin), once);
}
