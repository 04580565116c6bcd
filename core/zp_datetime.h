#pragma once

#include "core/zp_string.h"

#include <cstdint>

// Date and time of the proleptic Gregorian calendar, with microseconds. A new value is 00:00:00.0 on
// 1980-01-01. Fields are stored as given; only DayOfYear clamps the month for its table.
struct ZpDateTime
{
    uint8_t mHour = 0;
    uint8_t mMinute = 0;
    uint8_t mSecond = 0;
    int32_t mMicroseconds = 0;
    int16_t mYear = 1980;
    uint8_t mMonth = 1; // 1-12
    uint8_t mDay = 1;   // 1-31

    ZpDateTime() = default;
    // FromSeconds.
    explicit ZpDateTime(int64_t seconds) { FromSeconds(seconds); }

    // Local time and UTC of the system clock (microseconds = milliseconds x 1000).
    static ZpDateTime Now();
    static ZpDateTime NowUTC();

    // A year above 0 divisible by 4 and not by 100 unless by 400.
    static bool IsLeapYear(int32_t year) noexcept;
    // Day of the year from 0 (1 January is 0).
    int32_t DayOfYear() const noexcept;
    // Seconds since 0001-01-01 00:00:00.
    int64_t ToSeconds() const noexcept;
    // ToSeconds x 1000000 + microseconds.
    int64_t ToMicroseconds() const noexcept;

    // The inverse of ToSeconds: every field from a count of seconds since 0001-01-01 00:00:00
    // (microseconds 0). Counts outside years 1 .. 32767 give the nearest end of that range.
    void FromSeconds(int64_t seconds) noexcept;
    // Year, month and day of a day number (days since 0001-01-01, as ToSeconds counts them).
    void SetDateFromDayNumber(int32_t dayNumber) noexcept;
    // Month and day of a day of the value's year (0-based).
    void SetMonthAndDay(int32_t dayOfYear) noexcept;
    // "d.m.yyyy h:mm:ss": FormatDisplayDate, a blank, FormatDisplayTime.
    ZpString ToDisplayString() const;

    // "hh:mm:ss", or "hh:mm:ss.u" with the microseconds unpadded.
    ZpString TimeToString(bool withMicroseconds = false) const;
    // "yyyy-mm-dd".
    ZpString DateToString() const;
    // "yyyy-mm-dd hh:mm:ss".
    ZpString ToString() const;

    // Reads "yyyy-mm-dd" into the date, which starts as 1980-01-01; fields the text lacks keep that.
    void ParseDate(const ZpString& text);
    // Reads "hh:mm:ss.u" into the time, which starts as 00:00:00.0; fields the text lacks keep that.
    void ParseTime(const ZpString& text);
    // Reads "yyyy-mm-dd hh:mm:ss.u" (trimmed; date and time split at the first blank). Without a
    // blank throws "Invalid datetime format." (code 0, untranslated).
    void Parse(const ZpString& text);

    bool operator==(const ZpDateTime&) const = default;
};

// "5.3.2011": day, month and year without leading zeros.
ZpString FormatDisplayDate(int32_t year, int32_t month, int32_t day);
// "9:05:07": the hour without a leading zero, minutes and seconds with two digits.
ZpString FormatDisplayTime(int32_t hour, int32_t minute, int32_t second);
