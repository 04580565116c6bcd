/*
 * Reads the Windows clock as local or UTC time into a SYSTEMTIME and copies it field by field into
 * a ZpDateTime.
 */
#include "core/zp_datetime.h"

#include <windows.h>

namespace {

ZpDateTime FromSystemTime(const SYSTEMTIME& time)
{
    ZpDateTime value;
    value.mYear = static_cast<int16_t>(time.wYear);
    value.mMonth = static_cast<uint8_t>(time.wMonth);
    value.mDay = static_cast<uint8_t>(time.wDay);
    value.mHour = static_cast<uint8_t>(time.wHour);
    value.mMinute = static_cast<uint8_t>(time.wMinute);
    value.mSecond = static_cast<uint8_t>(time.wSecond);
    // The clock counts whole milliseconds, so the result is a multiple of 1000: 250 becomes
    // 250000.
    value.mMicroseconds = static_cast<int32_t>(time.wMilliseconds) * 1000;
    return value;
}

} // namespace

ZpDateTime ZpDateTime::Now()
{
    SYSTEMTIME time;
    GetLocalTime(&time);
    return FromSystemTime(time);
}

ZpDateTime ZpDateTime::NowUTC()
{
    SYSTEMTIME time;
    GetSystemTime(&time);
    return FromSystemTime(time);
}
