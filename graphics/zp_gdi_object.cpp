/*
 * Wrappers of one handle share a counted record, and the last one to go releases the handle if it
 * is owned. Derived destructors pass DropRecord their own release function, since the base
 * destructor has none to give. System bitmaps also keep the size and bits read from their handle.
 */
#include "graphics/zp_gdi_object.h"

#include <cstring>
#include <new>

ZpGDIPreObject::ZpGDIPreObject(ZpSystemHandle handle, bool owned)
    : mRecord(new ZpGDIRecord)
{
    mRecord->handle = handle;
    mRecord->owned = owned ? 1 : 0;
}

ZpGDIPreObject::ZpGDIPreObject(const ZpGDIPreObject& other)
    : ZpObject()
    , mRecord(other.mRecord)
{
    if (mRecord)
        ++mRecord->references;
}

ZpGDIPreObject::~ZpGDIPreObject()
{
    // A derived wrapper has dropped its record already; a bare pre-object only forgets it.
    DropRecord(nullptr);
}

void ZpGDIPreObject::DropRecord(ReleaseFunction release)
{
    if (!mRecord)
        return;
    if (--mRecord->references < 1)
    {
        if (mRecord->handle && mRecord->owned && release)
            release(*mRecord);
        mRecord->handle = nullptr;
        delete mRecord;
    }
    // Makes the base destructor's later call return early instead of lowering the count twice.
    mRecord = nullptr;
}

ZpGDIObject::~ZpGDIObject()
{
    DropRecord(&ZpGDIObject::DeleteHandle);
}

ZpWin32DC::~ZpWin32DC()
{
    DropRecord(&ZpWin32DC::Release);
}

ZpSysBitmap::ZpSysBitmap(ZpSystemHandle handle, bool owned)
    : ZpGDIObject(handle, owned)
{
    if (!ZpGetSystemBitmapInfo(handle, mWidth, mHeight, mBits))
    {
        // ResetClip then yields the rectangle 0, 0, -1, -1.
        mWidth = mHeight = 0;
        mBits = nullptr;
    }
    ResetClip();
}

ZpSysBitmap* ZpSysBitmap::Adopt(ZpSystemHandle handle)
{
    try
    {
        return new ZpSysBitmap(handle, true);
    }
    catch (...)
    {
        // A failed allocation leaves no wrapper to own the handle, so a stack record carries it to
        // DeleteHandle.
        ZpGDIRecord record;
        record.handle = handle;
        record.owned = 1;
        DeleteHandle(record);
        throw;
    }
}

ZpSystemHandle ZpCreateDIBSectionFrom(int32_t width, int32_t height, const void* pixels, int32_t bytesPerPixel)
{
    if (bytesPerPixel < 1 || bytesPerPixel > 4)
        return nullptr;
    void* bits = nullptr;
    ZpSystemHandle handle = ZpCreateDIBSection32(width, height, &bits);
    if (handle && pixels)
    {
        // Width 5 at 3 bytes per pixel gives 15, padded to 16; the limit of 4 bytes keeps the copy
        // within the 32-bit section.
        size_t stride = ((size_t(width) * size_t(bytesPerPixel) + 3) / 4) * 4;
        std::memcpy(bits, pixels, stride * size_t(height));
    }
    return handle;
}

void ZpCopyPalette(ZpColor* destination, const ZpColor* source)
{
    std::memcpy(destination, source, 256 * sizeof(ZpColor));
}
