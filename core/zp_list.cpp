/*
 * Supplies the containers' shared index error and capacity rounding.
 */
#include "core/zp_list.h"

#include "core/zp_exception.h"

void ZpThrowIndexOutOfRange()
{
    ZpThrowUntranslated("Index out of range.");
}

int32_t ZpCapacityFor(int32_t count)
{
    if (count <= 2)
        return count < 0 ? 0 : count;
    if (count > (1 << 30))
        ZpThrowOutOfMemory();
    // Subtracting 1 keeps powers of two: 8 stays 8, while 5 gives 4, then 7, then 8.
    uint32_t n = static_cast<uint32_t>(count) - 1;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return static_cast<int32_t>(n + 1);
}
