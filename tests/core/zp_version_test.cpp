/*
 * Holds kZpLibraryVersion to one exact text, so changing it means changing this test.
 */
#include "core/zp_version.h"

#include <gtest/gtest.h>

#include <string_view>

TEST(ZpVersion, IsTheProductVersion)
{
    // Compared as string_view, so the characters count, not the pointers.
    EXPECT_EQ(std::string_view(kZpLibraryVersion), "5.03");
}
