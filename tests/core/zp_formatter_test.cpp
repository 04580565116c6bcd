#include "core/zp_formatter.h"

#include "core/zp_exception.h"

#include <gtest/gtest.h>

TEST(ZpFormatter, FillsPlaceholdersInPatternOrder)
{
    EXPECT_EQ(ZpFormat("{1} of {0}", "a", "b").ToUTF8String(), "b of a");
    EXPECT_EQ(ZpFormat("{0;.2} dB", 3.14159).ToUTF8String(), "3.14 dB");
    EXPECT_EQ(ZpFormat("{0x;02}", 10u).ToUTF8String(), "0A");
}

TEST(ZpFormatter, UnfinishedPlaceholderThrows)
{
    EXPECT_THROW(ZpFormatter("{0;+"), ZpException);
}
