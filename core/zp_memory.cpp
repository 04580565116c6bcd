#include "core/zp_memory.h"

#include "core/zp_exception.h"
#include "core/zp_translation.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
//
// The hooks promise no alignment (the 32-bit C runtime's heap gives 8 bytes), while the compiler
// assumes __STDCPP_DEFAULT_NEW_ALIGNMENT__ (16) for what new returns. Each block therefore carries
// a small header: the hook's block is over-allocated, the object starts at the next aligned
// address that leaves room for the header, and the header holds the distance back to the hook's
// block for delete. The same layout in every build.
namespace {

using Offset = uint32_t;
constexpr size_t kDefaultNewAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
static_assert(kDefaultNewAlignment >= 16 && kDefaultNewAlignment >= alignof(std::max_align_t));

void* allocateAligned(size_t size, size_t alignment)
{
    if (alignment < kDefaultNewAlignment)
        alignment = kDefaultNewAlignment;
    const size_t extra = alignment - 1 + sizeof(Offset);
    if (size > SIZE_MAX - extra)
        ZpThrowOutOfMemory();
    auto* block = static_cast<unsigned char*>(ZpHooks.Allocate(size + extra));
    const uintptr_t start = reinterpret_cast<uintptr_t>(block) + sizeof(Offset);
    const uintptr_t aligned = (start + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
    unsigned char* object = block + (aligned - reinterpret_cast<uintptr_t>(block));
    const auto offset = static_cast<Offset>(object - block);
    std::memcpy(object - sizeof(Offset), &offset, sizeof offset);
    return object;
}

void* allocateAlignedNoThrow(size_t size, size_t alignment) noexcept
{
    try
    {
        return allocateAligned(size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

void freeAligned(void* pointer) noexcept
{
    if (pointer == nullptr)
        return;
    auto* object = static_cast<unsigned char*>(pointer);
    Offset offset;
    std::memcpy(&offset, object - sizeof(Offset), sizeof offset);
    ZpHooks.Free(object - offset);
}

} // namespace

void* operator new(size_t size)
{
    return allocateAligned(size, kDefaultNewAlignment);
}

void* operator new[](size_t size)
{
    return allocateAligned(size, kDefaultNewAlignment);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return allocateAlignedNoThrow(size, kDefaultNewAlignment);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return allocateAlignedNoThrow(size, kDefaultNewAlignment);
}

void* operator new(size_t size, std::align_val_t alignment)
{
    return allocateAligned(size, static_cast<size_t>(alignment));
}

void* operator new[](size_t size, std::align_val_t alignment)
{
    return allocateAligned(size, static_cast<size_t>(alignment));
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAlignedNoThrow(size, static_cast<size_t>(alignment));
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAlignedNoThrow(size, static_cast<size_t>(alignment));
}

void operator delete(void* pointer) noexcept
{
    freeAligned(pointer);
}

void operator delete[](void* pointer) noexcept
{
    freeAligned(pointer);
}

void operator delete(void* pointer, size_t) noexcept
{
    freeAligned(pointer);
}

void operator delete[](void* pointer, size_t) noexcept
{
    freeAligned(pointer);
}

void operator delete(void* pointer, const std::nothrow_t&) noexcept
{
    freeAligned(pointer);
}

void operator delete[](void* pointer, const std::nothrow_t&) noexcept
{
    freeAligned(pointer);
}

void operator delete(void* pointer, std::align_val_t) noexcept
{
    freeAligned(pointer);
}

void operator delete[](void* pointer, std::align_val_t) noexcept
{
    freeAligned(pointer);
}

void operator delete(void* pointer, size_t, std::align_val_t) noexcept
{
    freeAligned(pointer);
}

void operator delete[](void* pointer, size_t, std::align_val_t) noexcept
{
    freeAligned(pointer);
}

void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    freeAligned(pointer);
}

void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    freeAligned(pointer);
}
