#include "gui/graphs/models/zp_adsr.h"

#include "io/zp_xml_item.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

void ExpectPoints(const ZpEnvelope& curve, const std::vector<std::pair<double, double>>& points)
{
    ASSERT_EQ(curve.GetCount(), static_cast<int32_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_NEAR(curve[static_cast<int32_t>(i)].x, points[i].first, 1e-12) << i;
        EXPECT_NEAR(curve[static_cast<int32_t>(i)].y, points[i].second, 1e-12) << i;
    }
}

TEST(ZpADSR, PointsFromTheSettings)
{
    ZpADSR a;
    a.settings[ZpADSR::kTimeScale] = 1.0;
    a.settings[ZpADSR::kAttack] = 0.5;
    a.settings[ZpADSR::kDecay] = 0.25;
    a.settings[ZpADSR::kSustain] = 0.5;
    a.settings[ZpADSR::kRelease] = 0.2;
    a.Update();
    ExpectPoints(a.curve, {{0, 0}, {0.5, 1}, {0.75, 0.5}, {0.8, 0.5}, {1.0, 0}});
    EXPECT_DOUBLE_EQ(a.curve.maxx, 1.0);
    EXPECT_EQ(a.curve[0].flags, 0);
    EXPECT_DOUBLE_EQ(a.computer.GetValue(0.25), ZpEnvelope(a.curve).GetValueAt(0.25));

    // Delay, hold and a time scale of 2; sustain at full level has no decay point.
    ZpADSR b;
    b.settings[ZpADSR::kDelay] = 0.05;
    b.settings[ZpADSR::kAttack] = 0.25;
    b.settings[ZpADSR::kHold] = 0.1;
    b.settings[ZpADSR::kDecay] = 0.2;
    b.settings[ZpADSR::kSustain] = 1.0;
    b.settings[ZpADSR::kRelease] = 0.5;
    b.settings[ZpADSR::kSmoothing] = 0.3;
    b.settings[ZpADSR::kAttackShape] = 0.4;
    b.settings[ZpADSR::kTimeScale] = 2.0;
    b.Update();
    ExpectPoints(b.curve, {{0, 0}, {0.1, 0}, {0.6, 1}, {0.8, 1}, {1.3, 1}, {2.3, 0}});
    EXPECT_EQ(b.curve[0].c, -0.4);
    EXPECT_EQ(b.curve[1].SmoothX1, 0.3);
    EXPECT_DOUBLE_EQ(b.times[ZpADSR::kDecayEnd], 1.2);
}

TEST(ZpADSR, CustomEnvelopes)
{
    ZpADSR a;
    a.settings[ZpADSR::kTimeScale] = 1.0;
    a.attackEnvelope.points.Clear();
    a.releaseEnvelope.points.Clear();
    a.custom = true;
    a.settings[ZpADSR::kAttack] = 0.5;
    a.settings[ZpADSR::kRelease] = 0.2;
    a.attackEnvelope.Reset(0.0, 0.8);
    a.releaseEnvelope.Reset(1.0, 0.0);
    a.releaseEnvelope.AddPoint(0.5, 0.25);
    a.releaseEnvelope.Normalize();
    a.Update();
    // The release is scaled to start at the attack's last level and fitted to its range.
    ExpectPoints(a.curve, {{0, 0}, {0.5, 0.8}, {0.55, 0.8}, {0.65, 0.2}, {0.75, 0}});
    EXPECT_DOUBLE_EQ(a.curve.maxx, 0.75);
}

TEST(ZpADSR, DefaultsAndStorage)
{
    ZpADSR a;
    EXPECT_EQ(a.settings[ZpADSR::kAttack], 0.01);
    EXPECT_EQ(a.settings[ZpADSR::kDecay], 0.01);
    EXPECT_EQ(a.settings[ZpADSR::kRelease], 0.05);
    EXPECT_EQ(a.settings[ZpADSR::kSustain], 0.5);
    EXPECT_EQ(a.settings[ZpADSR::kTimeScale], 44100.0);
    ExpectPoints(a.attackEnvelope, {{0, 0}, {0.5, 1}, {1, 0.5}});
    ExpectPoints(a.releaseEnvelope, {{0, 1}, {1, 0}});

    // Custom mode: attack, release and the drawn envelopes only.
    ZpADSR drawn;
    drawn.custom = true;
    drawn.settings[ZpADSR::kAttack] = 0.2;
    drawn.settings[ZpADSR::kRelease] = 0.3;
    drawn.settings[ZpADSR::kSustain] = 0.9;
    drawn.attackEnvelope.AddPoint(0.75, 0.25);
    drawn.attackEnvelope.Sort();
    ZpXmlItem item("MIDIEnvelope");
    drawn.Store(true, &item);
    EXPECT_EQ(item.GetAttribute("CustomShape", ""), ZpString("1"));
    EXPECT_FALSE(item.HasAttribute("Sustain"));
    EXPECT_TRUE(item.HasSubItem("EnvelopeAttack"));

    ZpADSR normal;
    normal.settings[ZpADSR::kSustain] = 0.3;
    normal.settings[ZpADSR::kDelay] = 0.4;
    normal.Store(false, &item);
    EXPECT_TRUE(normal.custom);
    EXPECT_DOUBLE_EQ(normal.settings[ZpADSR::kAttack], 0.2);
    EXPECT_DOUBLE_EQ(normal.settings[ZpADSR::kRelease], 0.3);
    EXPECT_EQ(normal.settings[ZpADSR::kSustain], 0.3);
    EXPECT_EQ(normal.settings[ZpADSR::kDelay], 0.4);
    ExpectPoints(normal.attackEnvelope, {{0, 0}, {0.5, 1}, {0.75, 0.25}, {1, 0.5}});

    // Without "CustomShape" normal mode; missing settings stay; out-of-range ones are held in range.
    ZpXmlItem plain("MIDIEnvelope");
    plain.SetAttribute("Attack", "250");
    plain.SetAttribute("Decay", "-1");
    plain.SetAttribute("AttackShape", "3");
    plain.SetAttribute("Smoothing", "nan");
    normal.Store(false, &plain);
    EXPECT_FALSE(normal.custom);
    EXPECT_EQ(normal.settings[ZpADSR::kAttack], 10.0);
    EXPECT_EQ(normal.settings[ZpADSR::kDecay], 0.0);
    EXPECT_EQ(normal.settings[ZpADSR::kAttackShape], 1.0);
    EXPECT_EQ(normal.settings[ZpADSR::kSmoothing], 0.0);
    EXPECT_EQ(normal.settings[ZpADSR::kSustain], 0.3);
}

// 1000 samples per second: attack 0 .. 100, decay to 200, sustain 0.5 held, the release of 200
// samples from 250 (the held stretch) to 450.
class ZpADSRPlayback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        adsr.settings[ZpADSR::kTimeScale] = 1000.0;
        adsr.settings[ZpADSR::kAttack] = 0.1;
        adsr.settings[ZpADSR::kDecay] = 0.1;
        adsr.settings[ZpADSR::kRelease] = 0.2;
        adsr.settings[ZpADSR::kSustain] = 0.5;
        adsr.Update();
    }
    ZpADSR adsr;
    ZpADSRPlayState state;
};

TEST_F(ZpADSRPlayback, ReleaseStartsAtTheSampleOfTheGateChange)
{
    EXPECT_EQ(adsr.Advance(state, 32), 0.0); // idle
    adsr.NoteOn(state, 0);
    EXPECT_EQ(state.position, 0.0);
    for (int32_t i = 0; i < 10; ++i) // 320 samples: held at the sustain since 200
        adsr.Advance(state, 32);
    EXPECT_DOUBLE_EQ(adsr.Advance(state, 32), 0.5);
    // Released 10 samples into a 32-sample block: 22 samples of release by its end.
    adsr.NoteOff(state, 10);
    EXPECT_DOUBLE_EQ(adsr.Advance(state, 32), 0.5);
    EXPECT_DOUBLE_EQ(state.position, 250.0 + 22.0);
    EXPECT_NEAR(adsr.Advance(state, 32), 0.5 * (1.0 - 22.0 / 200.0), 1e-9);
    // Larger blocks than the countdown and a countdown longer than several blocks.
    ZpADSRPlayState s2;
    adsr.NoteOn(s2, 0);
    adsr.Advance(s2, 256); // 256: in the sustain
    adsr.NoteOff(s2, 700);
    adsr.Advance(s2, 256); // 444 of 700 left
    adsr.Advance(s2, 256); // 188 left
    EXPECT_DOUBLE_EQ(s2.countdown, 188.0);
    adsr.Advance(s2, 256);
    EXPECT_DOUBLE_EQ(s2.position, 250.0 + 68.0);
}

TEST_F(ZpADSRPlayback, EarlyReleaseAndRetrigger)
{
    // Released during the attack: the release follows the decay at once.
    adsr.NoteOn(state, 0);
    adsr.Advance(state, 50);
    adsr.NoteOff(state, 0); // 150 samples before the decay ends
    EXPECT_DOUBLE_EQ(state.countdown, -150.0);
    adsr.Advance(state, 100); // to 150
    adsr.Advance(state, 100); // 50 to the decay end, then the release
    EXPECT_DOUBLE_EQ(state.position, 300.0);
    // A note during the release moves back into the (straight) attack at the current level.
    const double level = adsr.Advance(state, 0);
    adsr.NoteOn(state, 0);
    EXPECT_NEAR(state.position, level * 100.0, 1e-9);
    EXPECT_EQ(state.countdown, 1e50);
    // From the end of the release a note starts the attack at its offset in the block.
    ZpADSRPlayState done;
    done.position = 500.0;
    adsr.NoteOn(done, 12);
    adsr.Advance(done, 32);
    EXPECT_DOUBLE_EQ(done.position, 20.0);
    // A shaped attack is searched by bisection.
    adsr.settings[ZpADSR::kAttackShape] = 0.5;
    adsr.Update();
    ZpADSRPlayState shaped;
    shaped.position = 300.0;
    const double v = adsr.Advance(shaped, 0);
    adsr.NoteOn(shaped, 0);
    EXPECT_NEAR(adsr.Advance(shaped, 0), v, 1e-4);
}

} // namespace
