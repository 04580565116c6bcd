/*
 * Checks ZpDoubleArray's sort against std::sort on random lists, then its searches and snapping on
 * four sorted values.
 */
#include "gui/graphs/models/zp_double_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

TEST(ZpDoubleArray, SortOrdersAnyList)
{
    // The fixed seed repeats the same lists on every run, so a failing round can be reproduced.
    std::mt19937 gen(11);
    for (int round = 0; round < 500; ++round)
    {
        const int n = static_cast<int>(gen() % 60);
        ZpDoubleArray a;
        std::vector<double> expected;
        for (int i = 0; i < n; ++i)
        {
            const double v = static_cast<double>(gen() % 20) * 0.25 - 1.0; // many equal values
            a.Add(v);
            expected.push_back(v);
        }
        a.Sort();
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(a.GetCount(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(a[i], expected[static_cast<size_t>(i)]) << round << " " << i;
    }
}

TEST(ZpDoubleArray, SearchFindIntervalAndSnap)
{
    ZpDoubleArray a;
    for (double v : {0.0, 0.25, 0.5, 1.0})
        a.Add(v);
    struct Case
    {
        double x;
        int32_t lower, upper, interval;
        double snapped;
    };
    // Positions outside the array clamp to its ends, and 1.0 falls in interval 2 because no
    // interval starts at the last index. 0.125 is midway between 0 and 0.25 and snaps up; 0.7 is
    // nearer to 0.5 than to 1.0.
    const Case cases[] = {{-1.0, 0, 0, 0, 0.0},  {0.0, 0, 0, 0, 0.0}, {0.1, 0, 1, 0, 0.0}, {0.125, 0, 1, 0, 0.25},
                          {0.25, 1, 1, 1, 0.25}, {0.7, 2, 3, 2, 0.5}, {1.0, 3, 3, 2, 1.0}, {2.0, 3, 3, 2, 1.0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(a.Search(0, 3, c.x, false), c.lower) << c.x;
        EXPECT_EQ(a.Search(0, 3, c.x, true), c.upper) << c.x;
        EXPECT_EQ(a.FindInterval(0, 3, c.x), c.interval) << c.x;
        EXPECT_EQ(a.Snap(c.x), c.snapped) << c.x;
    }
    // Reversed bounds and a single point, which spans no interval, give -1; an empty array returns
    // the position unchanged.
    EXPECT_EQ(a.Search(2, 1, 0.5, false), -1);
    EXPECT_EQ(a.FindInterval(1, 1, 0.5), -1);
    EXPECT_EQ(ZpDoubleArray().Snap(0.3), 0.3);
}

} // namespace
