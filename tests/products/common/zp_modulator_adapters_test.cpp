#include "products/common/zp_modulator_adapters.h"

#include "products/common/zp_modulator.h"
#include "products/common/zp_modulator_fixture.h"
#include "support/zp_processing_lock_probes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <thread>

namespace {

struct Refreshes
{
    int32_t count[2] = {};
    static void Hook(void* data, int32_t lfo) { static_cast<Refreshes*>(data)->count[lfo]++; }
};

class ZpLFOAdapters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lfos[0] = &a;
        lfos[1] = &b;
        a.InitProcessing(48000.0);
        b.InitProcessing(48000.0);
        ZpLFOAdapterHooks hooks;
        hooks.refresh = &Refreshes::Hook;
        hooks.data = &refreshes;
        ZpCreateLFOParameterAdapters(plugin, lfos, 2, hooks);
    }
    // Global index of adapter k (0-based, in the table's order) of modulator m.
    int32_t IndexOf(int32_t m, int32_t k)
    {
        ZpAudioPlugin::AutomationAdapter* adapter = plugin.GetAdapter(1 + 39 * m + k);
        return adapter->mFirstIndex;
    }

    ZpModulatorTestPlugin plugin{3};
    ZpLFO a{&plugin}, b{&plugin};
    ZpLFO* lfos[2];
    Refreshes refreshes;
};

TEST_F(ZpLFOAdapters, ThirtyNineAdaptersPerModulatorInOrder)
{
    ASSERT_EQ(plugin.GetAdapterCount(), 1 + 2 * 39);
    // 37 scalar records, the shape's 4 values and the ADSR's 11, after the product's 3.
    EXPECT_EQ(plugin.GetTotalParameterCount(), 3 + 2 * (37 + 4 + 11));
    const char* names[39] = {"Enabled",
                             "Value",
                             "Maximal value",
                             "Depth",
                             "Frequency",
                             "Shape",
                             "Follower LFO modulation",
                             "Follower attack",
                             "Follower release",
                             "Follower phase",
                             "Follower interval size",
                             "Follower threshold",
                             "Follower level min",
                             "Follower level max",
                             "Follower bandpass min",
                             "Follower bandpass max",
                             "Follower bandpass Q",
                             "Envelope LFO modulation",
                             "Envelope threshold on",
                             "Envelope threshold off",
                             "Envelope RMS length",
                             "Envelope phase",
                             "Envelope interval size",
                             "Envelope delay",
                             "Randomizer LFO modulation",
                             "Randomizer speed",
                             "Randomizer smoothness",
                             "Randomizer phase",
                             "Randomizer interval size",
                             "Pitch LFO modulation",
                             "Shift octaves",
                             "Shift semitones",
                             "Shift cents",
                             "Pitch min frequency",
                             "Pitch max frequency",
                             "Pitch threshold",
                             "Pitch detection accuracy",
                             "Pitch auto-tune speed",
                             "Pitch auto-tune depth"};
    const int32_t groups[39] = {0, 0, 3, 0, 0,  5,  10, 5,  5,  5,  5,  5,  9,  9,  6,  6,  6,  10, 5, 5,
                                5, 5, 5, 5, 10, 10, 10, 10, 10, 50, 50, 50, 50, 50, 50, 51, 51, 50, 50};
    std::set<std::u16string> ids;
    for (int32_t m = 0; m < 2; ++m)
        for (int32_t k = 0; k < 39; ++k)
        {
            ZpAudioPlugin::AutomationAdapter* adapter = plugin.GetAdapter(1 + 39 * m + k);
            EXPECT_EQ(adapter->GetSection(0), ZpString("LFO ") + ZpString::FromInteger(m + 1));
            EXPECT_EQ(plugin.GetParameterNameWithoutSection(adapter->mFirstIndex), ZpString(names[k])) << k;
            if (auto* r = dynamic_cast<ZpLFORecordAdapter*>(adapter))
                EXPECT_EQ(r->mGroupCode, groups[k]) << k;
            else
            {
                auto* s = dynamic_cast<ZpLFOSpecialAdapter*>(adapter);
                ASSERT_NE(s, nullptr);
                EXPECT_EQ(s->mGroupCode, groups[k]);
                EXPECT_EQ(adapter->mParameterCount, k == 5 ? 4 : 11);
            }
        }
    // Every parameter has its own identifier, the random source's "Envelope phase" included.
    for (int32_t i = 0; i < plugin.GetTotalParameterCount(); ++i)
        ids.insert(plugin.GetParameterID(i).ToU16String());
    EXPECT_EQ(static_cast<int32_t>(ids.size()), plugin.GetTotalParameterCount());
}

TEST_F(ZpLFOAdapters, HostWritesReachTheModulators)
{
    // Enabled: both modulators' switches follow.
    plugin.SetParameter(IndexOf(1, 0), 1.0);
    EXPECT_TRUE(b.Enabled.mBoolean.mValue);
    EXPECT_TRUE(b.mEnabledSwitch);
    EXPECT_FALSE(a.mEnabledSwitch);
    // A floating record through its curve: attack is square-law over 0 .. 1 s.
    plugin.SetParameter(IndexOf(0, 7), 0.5);
    EXPECT_DOUBLE_EQ(a.follower.Attack.mReal.mValue, 0.25);
    EXPECT_DOUBLE_EQ(plugin.GetParameter(IndexOf(0, 7)), 0.5);
    // The band-pass Q has the fourth-power curve over 0.05 .. 10.
    plugin.SetParameter(IndexOf(0, 16), 0.5);
    EXPECT_DOUBLE_EQ(a.follower.BandPassQ.mReal.mValue, 0.05 + 0.0625 * 9.95);
    // Follower release re-initialises both modulators.
    b.follower.releaseCoefficient = 0.0;
    plugin.SetParameter(IndexOf(0, 8), std::sqrt(0.2));
    EXPECT_NEAR(a.follower.Release.mReal.mValue, 0.2, 1e-12);
    EXPECT_NEAR(a.follower.releaseCoefficient, std::exp(-1.0 / (48000.0 * 0.2)), 1e-12);
    EXPECT_NEAR(b.follower.releaseCoefficient, std::exp(-1.0 / (48000.0 * 0.1)), 1e-12);
    // The integer records step through their range.
    plugin.SetParameter(IndexOf(0, 31), 0.75);
    EXPECT_EQ(a.pitch.ShiftSemitones.mInteger.mValue, 12);
    // The first target's value.
    plugin.SetParameter(IndexOf(1, 1), 0.8);
    EXPECT_DOUBLE_EQ(b.GetTarget(0).GetValue(), 0.8);
    EXPECT_GT(refreshes.count[0], 0);
    EXPECT_GT(refreshes.count[1], 0);

    // Texts: display and typed values.
    EXPECT_EQ(plugin.GetParameterValueName(IndexOf(0, 7)), ZpString("250 ms"));
    EXPECT_DOUBLE_EQ(plugin.ParseParameterValueName(IndexOf(0, 7), "40 ms"), std::sqrt(0.04));
    EXPECT_DOUBLE_EQ(plugin.ParseParameterValueName(IndexOf(0, 33), "200 Hz"),
                     (std::log10(200.0) - std::log10(20.0)) / 3.0);
    EXPECT_DOUBLE_EQ(plugin.ParseParameterValueName(IndexOf(0, 33), "0 Hz"), 0.0); // leaves the value
}

TEST_F(ZpLFOAdapters, ShapeAndEnvelopeValues)
{
    const int32_t shape = IndexOf(0, 5);
    plugin.SetParameter(shape, 0.2);
    EXPECT_DOUBLE_EQ(a.shape.value, 3.0);
    plugin.SetParameter(shape + 3, 0.4);
    EXPECT_DOUBLE_EQ(a.shape.Smoothness, 0.4);
    EXPECT_EQ(plugin.GetParameterNameWithoutSection(shape + 3), ZpString("Shape smoothness"));

    const int32_t env = IndexOf(0, 23);
    plugin.SetParameter(env + 1, 0.5); // attack: 10 x 0.5^4 s
    EXPECT_DOUBLE_EQ(a.envelope.adsr.settings[ZpADSR::kAttack], 0.625);
    EXPECT_DOUBLE_EQ(plugin.GetParameter(env + 1), 0.5);
    EXPECT_DOUBLE_EQ(a.envelope.adsr.times[ZpADSR::kAttackEnd], 0.625 * 48000.0); // rebuilt
    plugin.SetParameter(env + 5, 0.3);
    EXPECT_DOUBLE_EQ(a.envelope.adsr.settings[ZpADSR::kSustain], 0.3);
    plugin.SetParameter(env + 8, 0.25); // decay shape: 2x - 1
    EXPECT_DOUBLE_EQ(a.envelope.adsr.settings[ZpADSR::kDecayShape], -0.5);
    EXPECT_EQ(plugin.GetParameterNameWithoutSection(env + 9), ZpString("Envelope release shape"));
    // The reserved value stays with the adapter: no change and no notification.
    const int32_t before = refreshes.count[0];
    double settings[11];
    std::copy(std::begin(a.envelope.adsr.settings), std::end(a.envelope.adsr.settings), settings);
    plugin.SetParameter(env + 10, 0.9);
    EXPECT_EQ(refreshes.count[0], before);
    EXPECT_DOUBLE_EQ(plugin.GetParameter(env + 10), 0.9);
    EXPECT_TRUE(std::equal(std::begin(settings), std::end(settings), std::begin(a.envelope.adsr.settings)));
}

// A host's write of an envelope value off the audio thread builds the envelope before its edit
// takes the processing lock: under the lock nothing is allocated or freed. What it swaps in plays
// exactly as an envelope built in place from the same settings, at the modulator's rate, and the
// drawn envelopes of the custom mode stay as they were.
TEST_F(ZpLFOAdapters, AHostsEnvelopeWriteIsBuiltBeforeTheProcessingLock)
{
    a.envelope.adsr.attackEnvelope.AddPoint(0.25, 0.75);
    const int32_t drawn = a.envelope.adsr.attackEnvelope.GetCount();
    const int32_t env = IndexOf(0, 23);
    struct Write
    {
        int32_t index;
        double value;
    };
    for (const Write w : {Write{ZpADSR::kAttack, 0.5}, Write{ZpADSR::kDelay, 0.2}, Write{ZpADSR::kSustain, 0.3},
                          Write{ZpADSR::kRelease, 0.4}, Write{ZpADSR::kDecayShape, 0.25},
                          Write{ZpADSR::kSmoothing, 0.6}, Write{ZpADSR::kHold, 0.3}, Write{ZpADSR::kAttackShape, 0.9}})
    {
        SCOPED_TRACE(w.index);
        int64_t allocated = -1, freed = -1;
        {
            ZpAllocationsUnderLock underLock(plugin.GetProcessingLock());
            plugin.SetParameter(env + w.index, w.value);
            allocated = underLock.GetCount();
            freed = underLock.GetFrees();
        }
        EXPECT_EQ(allocated, 0);
        EXPECT_EQ(freed, 0);
        EXPECT_DOUBLE_EQ(plugin.GetParameter(env + w.index), w.value);
        ZpADSR reference;
        for (int32_t i = 0; i <= ZpADSR::kTimeScale; i++)
            reference.settings[i] = static_cast<double>(a.envelope.adsr.settings[i]);
        reference.Update();
        EXPECT_EQ(a.envelope.adsr.settings[ZpADSR::kTimeScale], 48000.0);
        for (int32_t t = 0; t < 6; t++)
            EXPECT_EQ(a.envelope.adsr.times[t], reference.times[t]) << t;
        ZpADSRPlayState played, expected;
        a.envelope.adsr.NoteOn(played, 0);
        reference.NoteOn(expected, 0);
        for (int32_t block = 0; block < 2000; block++)
        {
            if (block == 1200)
            {
                a.envelope.adsr.NoteOff(played, 7);
                reference.NoteOff(expected, 7);
            }
            ASSERT_EQ(a.envelope.adsr.Advance(played, 64), reference.Advance(expected, 64)) << block;
        }
        EXPECT_EQ(a.envelope.adsr.attackEnvelope.GetCount(), drawn);
    }
}

// A host's thread that moves a modulator's shape renders it without the processing lock: while
// the render waits (here for the shape's lock, as it would take its time), blocks can run; the
// table it publishes is the one of the new value.
TEST_F(ZpLFOAdapters, AShapeMoveOffTheAudioThreadRendersWithoutTheProcessingLock)
{
    const int32_t shape = IndexOf(0, 5);
    ZpExpectTheShapeRendersWithoutTheProcessingLock(plugin, a.shape, shape);
}

} // namespace
