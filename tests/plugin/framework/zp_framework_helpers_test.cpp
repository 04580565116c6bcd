#include "plugin/framework/zp_framework_helpers.h"

#include "core/zp_exception.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(ZpFrameworkHelpers, PeakOfEverySize)
{
    const float three[3] = {-0.5f, 0.25f, 0.1f};
    EXPECT_EQ(GetPeakAbs(three, 3), 0.5f);
    EXPECT_EQ(GetPeakAbs(three, 0), 0.0f);
    EXPECT_EQ(GetPeakAbs(nullptr, 5), 0.0f);
    for (int n : {4, 5, 17, 1023})
    {
        std::vector<float> data(static_cast<size_t>(n), 0.125f);
        data[static_cast<size_t>(n - 1)] = -0.75f;
        EXPECT_EQ(GetPeakAbs(data.data(), n), 0.75f) << n;
    }
}

TEST(ZpMessageLoopGuard, CheckOnlyThrowsOnlyForAnotherThread)
{
    ZpMessageLoopCounter counter;
    {
        ZpMessageLoopGuard loop(counter, false);
        EXPECT_EQ(counter.mCount, 1);
        EXPECT_NO_THROW(ZpMessageLoopGuard(counter, true));
        bool thrown = false;
        std::thread other([&]() {
            try
            {
                ZpMessageLoopGuard check(counter, true);
            }
            catch (const ZpException& e)
            {
                thrown = e.GetMessage().ToUTF8String() == "MessageLoopCounter not available.";
            }
        });
        other.join();
        EXPECT_TRUE(thrown);
    }
    EXPECT_EQ(counter.mCount, 0);
    std::thread free([&]() { EXPECT_NO_THROW(ZpMessageLoopGuard(counter, true)); });
    free.join();
}

TEST(ZpFrameworkHelpers, LevelMeterDataResets)
{
    static bool deleted = false;
    class Owned : public ZpObject
    {
    public:
        ~Owned() override { deleted = true; }
    };
    {
        ZpLevelMeterData data;
        for (int32_t i = 0; i < ZpLevelMeterData::kGains; i++)
            EXPECT_EQ(data.mGains[i], 1.0);
        for (const auto& entry : data.mEntries)
        {
            EXPECT_FALSE(entry.mFlag);
            EXPECT_EQ(entry.mCount, 0);
            EXPECT_EQ(entry.mLimit, 0);
            EXPECT_EQ(entry.mPrevious, 0.0);
            EXPECT_EQ(entry.mCurrent, 0.0);
        }
        // {count, limit} -> flag after the reset: cleared only while the count stayed below the limit.
        const int32_t table[4][3] = {{2, 5, 0}, {5, 5, 1}, {7, 5, 1}, {0, 0, 1}};
        for (int32_t i = 0; i < 4; i++)
        {
            data.mEntries[i] = {true, table[i][0], table[i][1], 0.1, 0.25 * (i + 1)};
        }
        data.mGains[3] = 0.5;
        data.ResetEntries();
        for (int32_t i = 0; i < 4; i++)
        {
            EXPECT_EQ(data.mEntries[i].mFlag, table[i][2] != 0) << i;
            EXPECT_EQ(data.mEntries[i].mCount, 0);
            EXPECT_EQ(data.mEntries[i].mLimit, table[i][1]);
            EXPECT_EQ(data.mEntries[i].mPrevious, 0.25 * (i + 1));
            EXPECT_EQ(data.mEntries[i].mCurrent, 0.25 * (i + 1));
        }
        EXPECT_EQ(data.mGains[3], 0.5);
        data.ResetGains();
        EXPECT_EQ(data.mGains[3], 1.0);
        data.mObject.reset(new Owned());
    }
    EXPECT_TRUE(deleted);
}
