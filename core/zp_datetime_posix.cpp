#include "core/zp_datetime.h"

#include <ctime>

#include <sys/time.h>

namespace {

ZpDateTime FromClock(bool local)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm parts{};
    if (local)
        localtime_r(&now.tv_sec, &parts);
    else
        gmtime_r(&now.tv_sec, &parts);
    ZpDateTime value;
    value.mYear = static_cast<int16_t>(parts.tm_year + 1900);
    value.mMonth = static_cast<uint8_t>(parts.tm_mon + 1);
    value.mDay = static_cast<uint8_t>(parts.tm_mday);
    value.mHour = static_cast<uint8_t>(parts.tm_hour);
    value.mMinute = static_cast<uint8_t>(parts.tm_min);
    // A leap second reads as 60 on some systems, as it can in the Windows clock.
    value.mSecond = static_cast<uint8_t>(parts.tm_sec);
    // Whole milliseconds, like the system time of Windows.
    value.mMicroseconds = static_cast<int32_t>(now.tv_nsec / 1000000) * 1000;
    return value;
}

} // namespace

ZpDateTime ZpDateTime::Now()
{
    return FromClock(true);
}

ZpDateTime ZpDateTime::NowUTC()
{
    return FromClock(false);
}
