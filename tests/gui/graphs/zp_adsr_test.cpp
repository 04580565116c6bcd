#include "gui/graphs/models/zp_adsr.h"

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

} // namespace
