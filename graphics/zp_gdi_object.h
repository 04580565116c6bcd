#pragma once
// Shared handle records of GDI objects and device contexts, system bitmaps (32-bit top-down DIB
// sections) and reading a bitmap's pixels back.
//
// Handles cross this header as opaque pointer-sized values. The win32 build implements the
// platform calls on GDI32 (zp_gdi_object_win32.cpp); the native build has a plain-memory stand-in
// with the same declarations (zp_gdi_object_headless.cpp), so system bitmaps exist there too.
#include "core/zp_object.h"
#include "graphics/zp_color.h"
#include "graphics/zp_geometry.h"

#include <cstdint>

using ZpSystemHandle = void*;

// One record per handle, shared by every wrapper copied from the first; references is a plain
// count (wrappers are used on one thread at a time).
struct ZpGDIRecord
{
    ZpSystemHandle handle = nullptr;
    ZpSystemHandle previous = nullptr; // object selected before this one (device contexts)
    int32_t owned = 0;                 // nonzero: the handle is released with the last wrapper
    int32_t kind = 0;                  // device contexts: 1 = a window's own DC, 0 = any other
    ZpSystemHandle window = nullptr;   // kind 1: the window the DC goes back to
    int32_t references = 1;
};

class ZpGDIPreObject : public ZpObject
{
public:
    ZpGDIPreObject(ZpSystemHandle handle, bool owned);
    // Shares the other wrapper's record.
    ZpGDIPreObject(const ZpGDIPreObject& other);
    ZpGDIPreObject& operator=(const ZpGDIPreObject&) = delete;
    virtual ~ZpGDIPreObject();

    ZpSystemHandle GetHandle() const { return mRecord ? mRecord->handle : nullptr; }
    ZpGDIRecord* GetRecord() const { return mRecord; }

protected:
    using ReleaseFunction = void (*)(ZpGDIRecord& record);
    // Drops one reference; the last one releases an owned handle with release and frees the record.
    void DropRecord(ReleaseFunction release);

    ZpGDIRecord* mRecord = nullptr; // owns (shared by count)
};

// A GDI object (pen, brush, region, bitmap); the last owner deletes an owned handle (DeleteObject).
class ZpGDIObject : public ZpGDIPreObject
{
public:
    using ZpGDIPreObject::ZpGDIPreObject;
    ~ZpGDIObject() override;

    static void DeleteHandle(ZpGDIRecord& record);
};

// A 32-bit top-down DIB section: its memory is the pixel storage of a ZpBitmap. The clip rectangle
// is what a device context on the bitmap takes as its clip region; it may reach outside the bitmap.
class ZpSysBitmap : public ZpGDIObject
{
public:
    // Wraps a DIB section handle; reads width, height and bits from the system; clip = whole bitmap.
    ZpSysBitmap(ZpSystemHandle handle, bool owned);
    // An owning wrapper of a handle just created; when the wrapper cannot be allocated the handle
    // is deleted before the exception passes on, so that no handle is lost.
    static ZpSysBitmap* Adopt(ZpSystemHandle handle);

    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    void* GetBits() const { return mBits; }
    const ZpRect& GetClipRect() const { return mClip; }
    void SetClipRect(const ZpRect& clip) { mClip = clip; }
    void ResetClip() { mClip = ZpRect(0, 0, mWidth - 1, mHeight - 1); }

private:
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    ZpRect mClip;
    void* mBits = nullptr;
};

// A device context; the last owner releases an owned one: a window's DC (kind 1) with ReleaseDC,
// every other (memory DCs) with DeleteDC.
class ZpWin32DC : public ZpGDIPreObject
{
public:
    ZpWin32DC(ZpSystemHandle handle, bool owned)
        : ZpGDIPreObject(handle, owned)
    {
    }
    // A window's own device context, given back to the window when released.
    ZpWin32DC(ZpSystemHandle handle, ZpSystemHandle window)
        : ZpGDIPreObject(handle, true)
    {
        mRecord->kind = 1;
        mRecord->window = window;
    }
    ~ZpWin32DC() override;

    static void Release(ZpGDIRecord& record);
};

// A 32-bit top-down DIB section (40-byte header, height negated, 1 plane, 32 bits, BI_RGB), zeroed;
// bits receives its memory. Null (and bits null) when the system refuses or a size is not positive.
ZpSystemHandle ZpCreateDIBSection32(int32_t width, int32_t height, void** bits);
// As ZpCreateDIBSection32, then copies height rows of ((width * bytesPerPixel + 3) / 4) * 4 bytes.
ZpSystemHandle ZpCreateDIBSectionFrom(int32_t width, int32_t height, const void* pixels, int32_t bytesPerPixel);
// Reads a bitmap's width and height, then its pixels as top-down rows of bytesPerPixel (1 or 4)
// bytes per pixel, each row padded to stride = ((bytesPerPixel * width + 3) / 4) * 4. The buffer is
// the caller's (release with the Free hook); null when the read fails or the bitmap is empty.
uint8_t* ZpGetSystemBitmapBits(ZpSystemHandle bitmap, int32_t& width, int32_t& height, int32_t& stride,
                               int32_t bytesPerPixel);
// Width, height and bits of a DIB section; false for an invalid handle.
bool ZpGetSystemBitmapInfo(ZpSystemHandle bitmap, int32_t& width, int32_t& height, void*& bits);
// A memory device context compatible with the screen (CreateCompatibleDC), or null; wrap it in an
// owning ZpWin32DC of kind 0.
ZpSystemHandle ZpCreateMemoryDC();
// The screen's device context (GetDC of no window), or null; wrap it in ZpWin32DC(handle, nullptr)
// so that it goes back with ReleaseDC.
ZpSystemHandle ZpGetScreenDC();
// True while the handle names a live GDI object or device context.
bool ZpIsGDIHandleLive(ZpSystemHandle handle);
// The 256 colours of one palette over another's, in index order.
void ZpCopyPalette(ZpColor* destination, const ZpColor* source);
// GDI objects the process holds (GetGuiResources under win32, live stand-ins natively): a
// diagnostic for tests that check that handles are released.
int32_t ZpGetGDIObjectCount();
