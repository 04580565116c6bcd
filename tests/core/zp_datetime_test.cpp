#include "core/zp_datetime.h"

#include "core/zp_exception.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reference tables written by tests/data/core/make_datetime_reference.py from Python's datetime.
std::vector<std::string> ReadReference(const char* name)
{
    const char* dir = std::getenv("ZP_TEST_DATA");
    std::string path = std::string(dir != nullptr ? dir : "tests/data") + "/core/" + name;
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    }
    return lines;
}

ZpDateTime Make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int micro = 0)
{
    ZpDateTime value;
    value.mYear = static_cast<int16_t>(year);
    value.mMonth = static_cast<uint8_t>(month);
    value.mDay = static_cast<uint8_t>(day);
    value.mHour = static_cast<uint8_t>(hour);
    value.mMinute = static_cast<uint8_t>(minute);
    value.mSecond = static_cast<uint8_t>(second);
    value.mMicroseconds = micro;
    return value;
}

const int kMonthLength[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                 {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

} // namespace

TEST(ZpDateTime, YearStartsMatchPythonOverWholeRange)
{
    std::vector<std::string> lines = ReadReference("datetime_years.txt");
    ASSERT_EQ(lines.size(), 9999u);
    for (const std::string& line : lines)
    {
        std::istringstream in(line);
        int year = 0;
        long long days = 0;
        int leap = 0;
        in >> year >> days >> leap;
        ASSERT_EQ(ZpDateTime::IsLeapYear(year), leap != 0) << year;
        ASSERT_EQ(Make(year, 1, 1).ToSeconds(), days * 86400) << year;
        // Every day of the year follows the previous one by 86400 seconds, and the last one is followed
        // by the next year's first (checked by the next line's anchor).
        int64_t expected = days * 86400;
        int32_t dayOfYear = 0;
        for (int month = 1; month <= 12; ++month)
        {
            for (int day = 1; day <= kMonthLength[leap][month - 1]; ++day)
            {
                ZpDateTime value = Make(year, month, day);
                ASSERT_EQ(value.DayOfYear(), dayOfYear) << year << "-" << month << "-" << day;
                ASSERT_EQ(value.ToSeconds(), expected) << year << "-" << month << "-" << day;
                expected += 86400;
                ++dayOfYear;
            }
        }
        ASSERT_EQ(dayOfYear, leap != 0 ? 366 : 365);
    }
}

TEST(ZpDateTime, SamplesMatchPython)
{
    std::vector<std::string> lines = ReadReference("datetime_samples.txt");
    ASSERT_GT(lines.size(), 1000u);
    for (const std::string& line : lines)
    {
        std::istringstream in(line);
        int year, month, day, hour, minute, second, micro, doy;
        long long seconds;
        std::string date, time, timeWithMicro;
        in >> year >> month >> day >> hour >> minute >> second >> micro >> seconds >> doy >> date >> time >>
            timeWithMicro;
        ZpDateTime value = Make(year, month, day, hour, minute, second, micro);
        ASSERT_EQ(value.ToSeconds(), seconds) << line;
        ASSERT_EQ(value.ToMicroseconds(), seconds * 1000000 + micro) << line;
        ASSERT_EQ(value.DayOfYear(), doy) << line;
        ASSERT_EQ(value.ToString().ToUTF8String(), date + " " + time) << line;
        ASSERT_EQ(value.TimeToString(true).ToUTF8String(), timeWithMicro) << line;

        ZpDateTime parsed;
        parsed.Parse(ZpString::FromUTF8(date + " " + timeWithMicro));
        ASSERT_EQ(parsed, value) << line;
    }
}

TEST(ZpDateTime, TextForms)
{
    ZpDateTime value;
    EXPECT_EQ(value.ToString(), ZpString("1980-01-01 00:00:00"));
    EXPECT_EQ(Make(2009, 3, 7, 8, 5, 9).ToString(), ZpString("2009-03-07 08:05:09"));
    EXPECT_EQ(Make(1, 1, 1, 7, 8, 9, 5000).TimeToString(true), ZpString("07:08:09.5000"));
    EXPECT_EQ(Make(1, 1, 1, 7, 8, 9, 5000).TimeToString(false), ZpString("07:08:09"));
    EXPECT_EQ(Make(12, 1, 2).DateToString(), ZpString("0012-01-02"));
    EXPECT_EQ(Make(1, 1, 1).ToSeconds(), 0);
    EXPECT_EQ(Make(2, 1, 1).ToSeconds(), 365 * 86400);
}

TEST(ZpDateTime, ParseKeepsStartValuesForMissingFields)
{
    struct Case
    {
        const char* text;
        ZpDateTime expected;
    };
    const Case cases[] = {
        {"2009-03-07 08:05:09", Make(2009, 3, 7, 8, 5, 9)},
        {"  2009-03-07 08:05:09.25  ", Make(2009, 3, 7, 8, 5, 9, 25)},
        {"2009-03-07 12:30", Make(2009, 3, 7, 12, 30)},
        {"2009 12", Make(2009, 1, 1, 12)},
        {"2009-13-40 25:61:99", Make(2009, 13, 40, 25, 61, 99)}, // stored as read, without limits
        {"x-03-07 08:05", Make(0, 1, 1, 8, 5)},                  // a field without digits ends the reading
        {"2009-03-07 -", Make(2009, 3, 7)},
    };
    for (const Case& c : cases)
    {
        ZpDateTime value = Make(1234, 5, 6, 7, 8, 9, 10);
        value.Parse(c.text);
        EXPECT_EQ(value, c.expected) << c.text << " gave " << value.ToString() << "." << value.mMicroseconds;
    }
    ZpDateTime time = Make(2000, 2, 3, 4, 5, 6, 7);
    time.ParseTime("12:30");
    EXPECT_EQ(time, Make(2000, 2, 3, 12, 30));
    time.ParseDate("1999");
    EXPECT_EQ(time, Make(1999, 1, 1, 12, 30));
}

TEST(ZpDateTime, ParseWithoutBlankThrows)
{
    for (const char* text : {"2009-03-07", "", "   ", "2009-03-07\t08:05:09"})
    {
        ZpDateTime value;
        try
        {
            value.Parse(text);
            ADD_FAILURE() << "no exception for '" << text << "'";
        }
        catch (const ZpException& e)
        {
            EXPECT_EQ(e.GetMessage().ToUTF8String(), "Invalid datetime format.");
            EXPECT_EQ(e.GetCode(), 0);
        }
    }
}

TEST(ZpDateTime, DayOfYearClampsMonth)
{
    EXPECT_EQ(Make(2001, 0, 1).DayOfYear(), 0);
    EXPECT_EQ(Make(2001, 13, 1).DayOfYear(), 334);
    EXPECT_EQ(Make(2000, 200, 31).DayOfYear(), 365);
    EXPECT_FALSE(ZpDateTime::IsLeapYear(0));
    EXPECT_FALSE(ZpDateTime::IsLeapYear(-4));
    EXPECT_FALSE(ZpDateTime::IsLeapYear(1900));
    EXPECT_TRUE(ZpDateTime::IsLeapYear(2000));
}

TEST(ZpDateTime, NowIsPlausible)
{
    ZpDateTime local = ZpDateTime::Now();
    ZpDateTime utc = ZpDateTime::NowUTC();
    EXPECT_GE(utc.mYear, 2020);
    EXPECT_GE(utc.mMonth, 1);
    EXPECT_LE(utc.mMonth, 12);
    EXPECT_EQ(utc.mMicroseconds % 1000, 0);
    EXPECT_LT(utc.mMicroseconds, 1000000);
    // Time zones lie within a day of UTC.
    int64_t difference = local.ToSeconds() - utc.ToSeconds();
    EXPECT_LE(difference < 0 ? -difference : difference, 26 * 3600);
}

TEST(ZpDateTime, FromSecondsInvertsPythonsSecondCounts)
{
    // Every 1 January from year 1 to 9999, and the day before it.
    std::vector<std::string> years = ReadReference("datetime_years.txt");
    ASSERT_EQ(years.size(), 9999u);
    for (const std::string& line : years)
    {
        std::istringstream in(line);
        int year = 0;
        long long days = 0;
        in >> year >> days;
        ZpDateTime value(days * 86400);
        ASSERT_EQ(value, Make(year, 1, 1)) << line;
        if (year > 1)
        {
            value.SetDateFromDayNumber(static_cast<int32_t>(days - 1));
            ASSERT_EQ(value, Make(year - 1, 12, 31)) << line;
        }
    }
    for (const std::string& line : ReadReference("datetime_samples.txt"))
    {
        std::istringstream in(line);
        int year, month, day, hour, minute, second, micro;
        long long seconds;
        in >> year >> month >> day >> hour >> minute >> second >> micro >> seconds;
        ASSERT_EQ(ZpDateTime(seconds), Make(year, month, day, hour, minute, second)) << line;
    }
    // Leap-year edges survive the round trip.
    for (const ZpDateTime& value : {Make(2012, 12, 31, 23, 59, 59), Make(2012, 2, 28), Make(2012, 2, 29),
                                    Make(2012, 3, 1), Make(2000, 1, 1), Make(1900, 3, 1), Make(1, 1, 1)})
        EXPECT_EQ(ZpDateTime(value.ToSeconds()), value) << value.ToString().ToUTF8String();
    EXPECT_EQ(ZpDateTime(0), Make(1, 1, 1));
    // Counts outside the years the value holds stop at its ends.
    EXPECT_EQ(ZpDateTime(-5), Make(1, 1, 1));
    EXPECT_EQ(ZpDateTime(INT64_MAX), Make(32767, 12, 31, 23, 59, 59));
}

TEST(ZpDateTime, DisplayTextsPutTheDayFirstWithoutLeadingZeros)
{
    EXPECT_EQ(FormatDisplayDate(2011, 3, 5).ToUTF8String(), "5.3.2011");
    EXPECT_EQ(FormatDisplayTime(9, 5, 7).ToUTF8String(), "9:05:07");
    EXPECT_EQ(Make(2011, 12, 31, 23, 59, 5).ToDisplayString().ToUTF8String(), "31.12.2011 23:59:05");
    EXPECT_EQ(ZpDateTime(Make(2000, 1, 1).ToSeconds()).ToDisplayString().ToUTF8String(), "1.1.2000 0:00:00");
}
