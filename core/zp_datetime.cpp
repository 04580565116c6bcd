/*
 * Converts calendar dates and times to and from a count of seconds since 0001-01-01, and to and
 * from text. Both directions rest on one table of month starts and the same leap-year rule, so a
 * valid date survives the round trip. Going back, the seconds are split into a day number and a
 * time of day, then the day number into a year and a day of that year, and that day into month and
 * day. Parsing resets the fields first and then overwrites those the text supplies.
 */
#include "core/zp_datetime.h"

#include "core/zp_exception.h"
#include "core/zp_formatter.h"
#include "core/zp_text_utils.h"

#include <algorithm>

namespace {

// Row 0 serves common years and row 1 leap years; the column is the month less one.
constexpr int32_t kDaysBeforeMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

} // namespace

bool ZpDateTime::IsLeapYear(int32_t year) noexcept
{
    return year > 0 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int32_t ZpDateTime::DayOfYear() const noexcept
{
    int32_t month = mMonth < 1 ? 1 : (mMonth > 12 ? 12 : mMonth);
    // The day is not clamped: 30 February 1980 gives 60, the same as 1 March.
    return mDay - 1 + kDaysBeforeMonth[IsLeapYear(mYear) ? 1 : 0][month - 1];
}

int64_t ZpDateTime::ToSeconds() const noexcept
{
    int64_t y = mYear;
    // Leap days are counted over the completed years, y - 1; the final -365 takes out the current
    // year, so 0001-01-01 gives 0.
    int64_t days = DayOfYear() + 365 * y + (y - 1) / 400 + (y - 1) / 4 - (y - 1) / 100 - 365;
    return days * 86400 + mHour * 3600 + mMinute * 60 + mSecond;
}

namespace
{

// Days from 0001-01-01 to 1 January of the year.
int64_t DayNumberOfNewYear(int64_t year)
{
    const int64_t y = year - 1;
    return 365 * y + y / 4 - y / 100 + y / 400;
}

// The last year is the largest that the int16_t mYear can hold.
constexpr int64_t kLastDayNumber = 11967899; // 32767-12-31

} // namespace

void ZpDateTime::FromSeconds(int64_t seconds) noexcept
{
    // Rounds towards minus infinity, so rest stays within 0 to 86399: -1 second gives day -1,
    // which the clamp below turns into the very start of year 1.
    int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    int64_t rest = seconds - days * 86400;
    if (days < 0)
    {
        days = 0;
        rest = 0;
    }
    else if (days > kLastDayNumber)
    {
        days = kLastDayNumber;
        rest = 86399;
    }
    mSecond = static_cast<uint8_t>(rest % 60);
    mMinute = static_cast<uint8_t>(rest / 60 % 60);
    mHour = static_cast<uint8_t>(rest / 3600);
    mMicroseconds = 0;
    SetDateFromDayNumber(static_cast<int32_t>(days));
}

void ZpDateTime::SetDateFromDayNumber(int32_t dayNumber) noexcept
{
    const int64_t n = std::clamp<int64_t>(dayNumber, 0, kLastDayNumber);
    const int64_t b = n / 365 - 1;
    // For 0004-12-31, n is 1460 and the estimate is year 5, whose new year is day 1461; day
    // becomes -1, and stepping back gives year 4, day 365.
    int64_t year = (n + b / 100 - b / 400 - b / 4) / 365 + 1;
    int64_t day = n - DayNumberOfNewYear(year);
    // The estimate can be one year off either way (3016-01-01 estimates 3015).
    if (day < 0)
    {
        --year;
        day = n - DayNumberOfNewYear(year);
    }
    else if (day >= (IsLeapYear(static_cast<int32_t>(year)) ? 366 : 365))
    {
        ++year;
        day = n - DayNumberOfNewYear(year);
    }
    mYear = static_cast<int16_t>(year);
    // Needs mYear already stored, since it picks the table row by it.
    SetMonthAndDay(static_cast<int32_t>(day));
}

void ZpDateTime::SetMonthAndDay(int32_t dayOfYear) noexcept
{
    const int32_t* before = kDaysBeforeMonth[IsLeapYear(mYear) ? 1 : 0];
    // No month exceeds 31 days, so this guess is never too late and the loop only moves forward.
    // Day 59 starts at month 2: a common year advances to 1 March, a leap year stays at 29
    // February.
    int32_t month = std::max(dayOfYear / 31 + 1, 1);
    while (month < 12 && dayOfYear >= before[month])
        ++month;
    month = std::min(month, 12);
    mMonth = static_cast<uint8_t>(month);
    mDay = static_cast<uint8_t>(dayOfYear - before[month - 1] + 1);
}

ZpString ZpDateTime::ToDisplayString() const
{
    return FormatDisplayDate(mYear, mMonth, mDay) + ZpString(" ") + FormatDisplayTime(mHour, mMinute, mSecond);
}

ZpString FormatDisplayDate(int32_t year, int32_t month, int32_t day)
{
    return ZpFormat("{2}.{1}.{0}", year, month, day);
}

ZpString FormatDisplayTime(int32_t hour, int32_t minute, int32_t second)
{
    return ZpFormat("{0}:{1:02}:{2:02}", hour, minute, second);
}

int64_t ZpDateTime::ToMicroseconds() const noexcept
{
    return ToSeconds() * 1000000 + mMicroseconds;
}

ZpString ZpDateTime::TimeToString(bool withMicroseconds) const
{
    if (withMicroseconds)
        return ZpFormat("{0:02}:{1:02}:{2:02}.{3}", mHour, mMinute, mSecond, mMicroseconds);
    return ZpFormat("{0:02}:{1:02}:{2:02}", mHour, mMinute, mSecond);
}

ZpString ZpDateTime::DateToString() const
{
    return ZpFormat("{0:04}-{1:02}-{2:02}", mYear, mMonth, mDay);
}

ZpString ZpDateTime::ToString() const
{
    ZpString text = DateToString();
    text.AppendChar(u' ');
    text.Append(TimeToString(false));
    return text;
}

void ZpDateTime::ParseDate(const ZpString& text)
{
    mYear = 1980;
    mMonth = 1;
    mDay = 1;
    // Signed copies for ReadInt8, preloaded with the defaults so that a field the text lacks keeps
    // its value.
    int8_t month = static_cast<int8_t>(mMonth);
    int8_t day = static_cast<int8_t>(mDay);
    ZpTextScanner(ZpString("{0:04}-{1:02}-{2:02}"), text).ReadInt16(mYear).ReadInt8(month).ReadInt8(day);
    mMonth = static_cast<uint8_t>(month);
    mDay = static_cast<uint8_t>(day);
}

void ZpDateTime::ParseTime(const ZpString& text)
{
    int8_t hour = 0;
    int8_t minute = 0;
    int8_t second = 0;
    mMicroseconds = 0;
    ZpTextScanner(ZpString("{0:02}:{1:02}:{2:02}.{3}"), text)
        .ReadInt8(hour)
        .ReadInt8(minute)
        .ReadInt8(second)
        .ReadInt32(mMicroseconds);
    mHour = static_cast<uint8_t>(hour);
    mMinute = static_cast<uint8_t>(minute);
    mSecond = static_cast<uint8_t>(second);
}

void ZpDateTime::Parse(const ZpString& text)
{
    *this = ZpDateTime();
    ZpString trimmed = text;
    // Trimming comes first, as a leading blank would otherwise be taken for the separator.
    trimmed.Trim();
    int32_t blank = trimmed.Find(u' ');
    if (blank < 0)
        ZpThrowUntranslated("Invalid datetime format.");
    ParseDate(trimmed.Mid(0, blank));
    ParseTime(trimmed.Mid(blank + 1));
}
