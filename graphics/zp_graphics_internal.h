#pragma once
// Helpers shared by the graphics sources.
#include <cmath>
#include <cstdint>

// Truncation toward zero of a real that may be huge or not finite: saturates at the int32 range
// and gives 0 for NaN, where a plain conversion would be undefined.
inline int64_t ZpTruncSaturated(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483648LL;
    return int64_t(v);
}
