// Kept apart from the contract header: the module header of the core declares a type of the same
// name as the contract's argument block.
#include "plugin/framework/zp_framework_random.h"

#include "core/zp_library.h"

int32_t ZpFrameworkRandom()
{
    return ZpRandom();
}

uint32_t ZpFrameworkRandomState()
{
    return ZpRandomSeed;
}
