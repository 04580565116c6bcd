// Plain-memory stand-in for system bitmaps in the native build: a "DIB section" is a heap block
// with a small header, its handle the block's address.
#include "graphics/zp_gdi_object.h"

#include "core/zp_memory.h"

#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

namespace {

// Tag stored in each bitmap block when it is created; the registry, not this tag, decides whether
// a handle is valid.
constexpr uint32_t kDibMagic = 0x5A504442; // "ZPDB"

struct HeadlessDib
{
    uint32_t magic;
    int32_t width;
    int32_t height;
    void* bits;
};

// Live stand-ins, so that a released or foreign handle is recognised as invalid without reading it.
std::mutex& registryLock()
{
    // A function-local static is built on first use, so bitmaps and DCs can be created while other
    // globals are still being initialised.
    static std::mutex lock;
    return lock;
}
struct HeadlessDC
{
    uint32_t magic = 0x5A504443; // "ZPDC"
};

// Never entered in the registry, so it adds nothing to the object count and the liveness check has
// to test for it separately.
HeadlessDC sScreenDC;

std::unordered_set<void*>& registry()
{
    static std::unordered_set<void*> live;
    return live;
}

// Gives null for a null or unregistered handle. The lock is gone once this returns, so the caller
// must keep the bitmap from being deleted while it uses the pointer.
HeadlessDib* asDib(ZpSystemHandle handle)
{
    std::lock_guard<std::mutex> guard(registryLock());
    return handle && registry().count(handle) ? static_cast<HeadlessDib*>(handle) : nullptr;
}

} // namespace

// Erasing the handle is both the check and the claim: if two calls pass the same handle, only the
// one whose erase succeeds frees the memory. A null or unknown handle does nothing.
void ZpGDIObject::DeleteHandle(ZpGDIRecord& record)
{
    HeadlessDib* dib = nullptr;
    {
        std::lock_guard<std::mutex> guard(registryLock());
        if (registry().erase(record.handle))
            dib = static_cast<HeadlessDib*>(record.handle);
    }
    if (dib)
    {
        dib->magic = 0;
        ::operator delete(dib->bits);
        delete dib;
    }
}

void ZpWin32DC::Release(ZpGDIRecord& record)
{
    // Memory DCs are stand-ins in the registry; the screen's DC (kind 1) needs nothing back.
    if (record.kind == 1)
        return;
    HeadlessDC* dc = nullptr;
    {
        std::lock_guard<std::mutex> guard(registryLock());
        if (registry().erase(record.handle))
            dc = static_cast<HeadlessDC*>(record.handle);
    }
    delete dc;
}

ZpSystemHandle ZpCreateDIBSection32(int32_t width, int32_t height, void** bits)
{
    if (bits)
        *bits = nullptr;
    // The product is formed in 64 bits so that it cannot overflow. 16384 x 16384 is exactly 2^28
    // pixels and is refused; 16384 x 16383 passes.
    if (width <= 0 || height <= 0 || !bits || int64_t(width) * height >= (int64_t(1) << 28))
        return nullptr;
    // Below 2^30 after the limit above, so it also fits a 32-bit size_t.
    size_t bytes = size_t(width) * size_t(height) * 4;
    void* memory = ::operator new(bytes, std::nothrow);
    if (!memory)
        return nullptr;
    std::memset(memory, 0, bytes);
    auto* dib = new (std::nothrow) HeadlessDib{kDibMagic, width, height, memory};
    if (!dib)
    {
        ::operator delete(memory);
        return nullptr;
    }
    // The insertion can throw when memory runs out. Both blocks are then freed and the caller sees
    // null, with *bits still null because it is set only after registration.
    try
    {
        std::lock_guard<std::mutex> guard(registryLock());
        registry().insert(dib);
    }
    catch (...)
    {
        ::operator delete(memory);
        delete dib;
        return nullptr;
    }
    *bits = memory;
    return dib;
}

// Hands out the bitmap's own pixels, not a copy; they last until the handle is deleted. On failure
// the outputs keep their old values.
bool ZpGetSystemBitmapInfo(ZpSystemHandle bitmap, int32_t& width, int32_t& height, void*& bits)
{
    HeadlessDib* dib = asDib(bitmap);
    if (!dib)
        return false;
    width = dib->width;
    height = dib->height;
    bits = dib->bits;
    return true;
}

// Returns a new buffer from ZpHookAllocate that the caller owns. Sizes other than 1 and 4 bytes
// per pixel give null.
uint8_t* ZpGetSystemBitmapBits(ZpSystemHandle bitmap, int32_t& width, int32_t& height, int32_t& stride,
                               int32_t bytesPerPixel)
{
    width = height = stride = 0;
    HeadlessDib* dib = asDib(bitmap);
    if (!dib || (bytesPerPixel != 1 && bytesPerPixel != 4))
        return nullptr;
    width = dib->width;
    height = dib->height;
    // Rows are padded to a multiple of 4 bytes: a width of 5 gives 8 at one byte per pixel and 20
    // at four.
    stride = ((bytesPerPixel * width + 3) / 4) * 4;
    auto* buffer = static_cast<uint8_t*>(ZpHookAllocate(size_t(stride) * size_t(height)));
    const auto* src = static_cast<const ZpColor*>(dib->bits);
    for (int32_t y = 0; y < height; ++y)
    {
        uint8_t* row = buffer + size_t(y) * size_t(stride);
        const ZpColor* srcRow = src + size_t(y) * size_t(width);
        // The grey weights 77, 150 and 29 add up to 256, so white stays 255 and a grey pixel keeps
        // its value.
        if (bytesPerPixel == 4)
            std::memcpy(row, srcRow, size_t(width) * 4);
        else
        {
            // Grey level as the system's conversion to 8 bits would give for a grey palette.
            for (int32_t x = 0; x < width; ++x)
                row[x] = uint8_t((srcRow[x].r * 77u + srcRow[x].g * 150u + srcRow[x].b * 29u) >> 8);
            // Clears the 0 to 3 padding bytes, which would otherwise be uninitialised.
            std::memset(row + width, 0, size_t(stride - width));
        }
    }
    return buffer;
}

int32_t ZpGetGDIObjectCount()
{
    std::lock_guard<std::mutex> guard(registryLock());
    return int32_t(registry().size());
}

// Registered like a bitmap, so it counts as live until ZpWin32DC::Release erases it.
ZpSystemHandle ZpCreateMemoryDC()
{
    auto* dc = new (std::nothrow) HeadlessDC;
    if (!dc)
        return nullptr;
    try
    {
        std::lock_guard<std::mutex> guard(registryLock());
        registry().insert(dc);
    }
    catch (...)
    {
        delete dc;
        return nullptr;
    }
    return dc;
}

ZpSystemHandle ZpGetScreenDC()
{
    return &sScreenDC;
}

bool ZpIsGDIHandleLive(ZpSystemHandle handle)
{
    if (handle == &sScreenDC)
        return true;
    std::lock_guard<std::mutex> guard(registryLock());
    return handle && registry().count(handle) != 0;
}
