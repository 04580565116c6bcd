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
