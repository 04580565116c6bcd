/*
 * Maps the library's bitmap and device context functions onto Windows GDI. Bitmaps are created as
 * 32-bit DIB sections whose pixels the caller can write directly, while reading pixels back goes
 * through GetDIBits into a separate buffer. The size query also serves as the validity check for
 * that read. Each handle must go back through the release path that fits how it was obtained.
 */
#include "graphics/zp_gdi_object.h"

#include "core/zp_memory.h"

#include "graphics/zp_gdi_win32.h"

#include <cstring>

void ZpGDIObject::DeleteHandle(ZpGDIRecord& record)
{
    DeleteObject(static_cast<HGDIOBJ>(record.handle));
}

void ZpWin32DC::Release(ZpGDIRecord& record)
{
    // A window's own DC goes back to its window; memory DCs are deleted (DeleteObject would leak them).
    if (record.kind == 1)
        ReleaseDC(static_cast<HWND>(record.window), static_cast<HDC>(record.handle));
    else
        DeleteDC(static_cast<HDC>(record.handle));
}

ZpSystemHandle ZpCreateDIBSection32(int32_t width, int32_t height, void** bits)
{
    if (bits)
        *bits = nullptr;
    if (width <= 0 || height <= 0 || !bits)
        return nullptr;
    BITMAPINFO info;
    std::memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height asks for top-down rows, so the first row in memory is the top one.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    HBITMAP handle = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    // A handle without pixel memory counts as failure too and is deleted here, since the caller
    // gets only null.
    if (!handle || !memory)
    {
        if (handle)
            DeleteObject(handle);
        return nullptr;
    }
    *bits = memory;
    return handle;
}

bool ZpGetSystemBitmapInfo(ZpSystemHandle bitmap, int32_t& width, int32_t& height, void*& bits)
{
    BITMAP info;
    std::memset(&info, 0, sizeof(info));
    if (!bitmap || GetObjectW(static_cast<HGDIOBJ>(bitmap), sizeof(info), &info) == 0)
        return false;
    width = info.bmWidth;
    // The sign of the height would only tell the row order; callers get the plain row count.
    height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    bits = info.bmBits;
    return true;
}

uint8_t* ZpGetSystemBitmapBits(ZpSystemHandle bitmap, int32_t& width, int32_t& height, int32_t& stride,
                               int32_t bytesPerPixel)
{
    width = height = stride = 0;
    void* bits = nullptr;
    if (!ZpGetSystemBitmapInfo(bitmap, width, height, bits))
        return nullptr;
    if (width <= 0 || height <= 0 || (bytesPerPixel != 1 && bytesPerPixel != 4))
        return nullptr;
    stride = ((bytesPerPixel * width + 3) / 4) * 4;
    // Belongs to the caller on success; the failure path below has to free it.
    auto* buffer = static_cast<uint8_t*>(ZpHookAllocate(size_t(stride) * size_t(height)));
    // Header and room for 256 colour entries.
    struct
    {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } info;
    // At 8 bits per pixel GetDIBits also writes a colour table behind the header, which is why the
    // struct has room for it.
    std::memset(&info, 0, sizeof(info));
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = -height;
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(8 * bytesPerPixel);
    info.header.biCompression = BI_RGB;
    info.header.biSizeImage = DWORD(stride) * DWORD(height);
    HDC screen = GetDC(nullptr);
    int rows = GetDIBits(screen, static_cast<HBITMAP>(bitmap), 0, UINT(height), buffer,
                         reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // No rows copied means failure. The sizes are already filled in by now, so only the null
    // result tells the caller.
    if (rows <= 0)
    {
        ZpHookFree(buffer);
        return nullptr;
    }
    return buffer;
}

// Counts the GDI objects of the whole process, including those made by other code in it.
int32_t ZpGetGDIObjectCount()
{
    return int32_t(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
}

ZpSystemHandle ZpCreateMemoryDC()
{
    return CreateCompatibleDC(nullptr);
}

ZpSystemHandle ZpGetScreenDC()
{
    // This DC must go back through ReleaseDC, the kind 1 branch of ZpWin32DC::Release, not through
    // DeleteDC.
    return GetDC(nullptr);
}

bool ZpIsGDIHandleLive(ZpSystemHandle handle)
{
    return handle && GetObjectType(static_cast<HGDIOBJ>(handle)) != 0;
}
