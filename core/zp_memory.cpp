#include "core/zp_memory.h"

#include "core/zp_exception.h"
#include "core/zp_translation.h"

#include <cstdlib>
#include <new>

ZpAllocatorHooks ZpHooks = {ZpAllocate, ZpFree, ZpReallocate, ZpIgnore, ZpIgnore};

void ZpThrowOutOfMemory()
{
    throw ZpException(ZpString(), ZpTranslate("Out of memory."), 0);
}

void* ZpAllocate(size_t size)
{
    // malloc(0) may legally return null; a zero-byte request still gets a unique block.
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr)
        ZpThrowOutOfMemory();
    return p;
}

void ZpFree(void* pointer)
{
    // Releasing null is a no-op: destructors and Clear run this path and must never throw.
    std::free(pointer);
}

void ZpFreeChecked(void* pointer)
{
    if (pointer == nullptr)
        throw ZpException(ZpString(), ZpString("NULL cannot be released."), 0);
    ZpHooks.Free(pointer);
}

void* ZpReallocate(void* pointer, size_t size)
{
    if (size == 0)
    {
        if (pointer != nullptr)
            ZpHooks.Free(pointer);
        return nullptr;
    }
    if (pointer == nullptr)
        return ZpHooks.Allocate(size);
    void* p = std::realloc(pointer, size);
    if (p == nullptr)
        ZpThrowOutOfMemory();
    return p;
}

void ZpIgnore()
{
}

// The library's global allocation functions: every new and delete of the program goes through the
// hooks. A failing Allocate throws ZpException out of new, so no partly built object remains.
void* operator new(size_t size)
{
    return ZpHooks.Allocate(size);
}

void* operator new[](size_t size)
{
    return ZpHooks.Allocate(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return ZpHooks.Allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return ZpHooks.Allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}

void operator delete(void* pointer) noexcept
{
    if (pointer != nullptr)
        ZpHooks.Free(pointer);
}

void operator delete[](void* pointer) noexcept
{
    if (pointer != nullptr)
        ZpHooks.Free(pointer);
}

void operator delete(void* pointer, size_t) noexcept
{
    if (pointer != nullptr)
        ZpHooks.Free(pointer);
}

void operator delete[](void* pointer, size_t) noexcept
{
    if (pointer != nullptr)
        ZpHooks.Free(pointer);
}

void operator delete(void* pointer, const std::nothrow_t&) noexcept
{
    if (pointer != nullptr)
        ZpHooks.Free(pointer);
}

void operator delete[](void* pointer, const std::nothrow_t&) noexcept
{
    if (pointer != nullptr)
        ZpHooks.Free(pointer);
}
