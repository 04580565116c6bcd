#pragma once

#include "core/zp_memory.h"

// Root of the library's polymorphic classes. Its memory comes from the allocator hooks through the
// library's global operator new and returns through the Free hook.
class ZpObject
{
public:
    ZpObject() = default;
    ZpObject(const ZpObject&) = default;
    ZpObject& operator=(const ZpObject&) = default;
    virtual ~ZpObject() = default;
};
