#pragma once

#include <cstddef>

// Allocator hooks: every allocation of the library (objects made with new, string blocks, container
// storage, font memory) goes through the module's one hook record, so that modules handing objects
// to each other can share an allocator by sharing the record.
struct ZpAllocatorHooks
{
    // Returns a block of at least size bytes; throws ZpException "Out of memory." on failure.
    void* (*Allocate)(size_t size);
    // Releases a block from Allocate or Reallocate; a null pointer is ignored.
    void (*Free)(void* pointer);
    // Size 0 frees and returns null; a null pointer allocates; otherwise resizes. On failure throws
    // "Out of memory." and the old block stays allocated.
    void* (*Reallocate)(void* pointer, size_t size);
    // Handed on between modules but never called by the library.
    void (*Reserved1)();
    void (*Reserved2)();
};

// The hook record of this module. Written during start-up (and by tests), read without locks.
extern ZpAllocatorHooks ZpHooks;

// The default entries: the C runtime heap.
void* ZpAllocate(size_t size);
void ZpFree(void* pointer);
void* ZpReallocate(void* pointer, size_t size);
// Does nothing; the default of the reserved entries.
void ZpIgnore();

// Like ZpFree, but a null pointer is reported: throws ZpException "NULL cannot be released." (code 0,
// untranslated). For callers that release a pointer they were explicitly handed.
void ZpFreeChecked(void* pointer);

// Throws the translated "Out of memory." exception (code 0).
[[noreturn]] void ZpThrowOutOfMemory();

// Shorthands that call the installed entries.
inline void* ZpHookAllocate(size_t size)
{
    return ZpHooks.Allocate(size);
}
inline void ZpHookFree(void* pointer)
{
    ZpHooks.Free(pointer);
}
inline void* ZpHookReallocate(void* pointer, size_t size)
{
    return ZpHooks.Reallocate(pointer, size);
}
