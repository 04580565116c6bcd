#include "core/zp_string.h"

#include "core/zp_exception.h"
#include "support/zp_counting_hooks.h"

#include <gtest/gtest.h>

TEST(ZpString, LiteralIsBorrowed)
{
    const char* text = "abc";
    ZpString s(text);
    EXPECT_TRUE(s.IsLiteral());
    EXPECT_EQ(s.GetLiteralText(), text);
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_EQ(s.GetChar(3), 0);
}

TEST(ZpString, WriteDetachesSharedBlock)
{
    ZpString a = ZpString::FromU16(u"hello");
    ZpString b = a;
    EXPECT_EQ(a.GetReferenceCount(), 2);
    b.AppendText("!");
    EXPECT_EQ(a.ToUTF8String(), "hello");
    EXPECT_EQ(b.ToUTF8String(), "hello!");
    EXPECT_EQ(a.GetReferenceCount(), 1);
}

TEST(ZpString, Utf8RoundTrip)
{
    const std::string text = "\xC3\x89lan \xE2\x82\xAC \xF0\x9F\x8E\xB5";
    ZpString s = ZpString::FromUTF8(text);
    EXPECT_EQ(s.GetLength(), 9);
    EXPECT_EQ(s.ToUTF8String(), text);
}

TEST(ZpString, NumbersRoundTrip)
{
    EXPECT_EQ(ZpString::FromInteger(-5).ToUTF8String(), "-5");
    EXPECT_EQ(ZpString::FromDouble(3.14159, 2).ToUTF8String(), "3.14");
    EXPECT_EQ(ZpString("  -12.5e1x").ToDouble(), -125.0);
    EXPECT_EQ(ZpString("-12x").ToInteger(), -12);
}

TEST(ZpString, NoLeaks)
{
    EXPECT_EQ(ZpCountLeaks([] {
                  ZpString s("abc");
                  s.Append(ZpString::FromU16(u"def"));
                  ZpString t = s.Mid(1, 3);
              }),
              0);
}
