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
