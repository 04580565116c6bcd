/*
 * Builds the bitmap from a Windows icon in two passes. The colour image supplies the pixels, then
 * the mask image sets alpha to zero wherever it is nonzero. Both handles are deleted on every
 * return.
 */
#include "graphics/zp_bitmap.h"

#include "core/zp_memory.h"
#include "graphics/zp_gdi_object.h"
#include "graphics/zp_gdi_win32.h"

namespace {

// The two bitmaps GetIconInfo hands over; the caller owns them.
struct IconBitmaps
{
    ICONINFO info{};
    ~IconBitmaps()
    {
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        if (info.hbmMask)
            DeleteObject(info.hbmMask);
    }
};

} // namespace

bool ZpBitmap::LoadFromIcon(void* icon)
{
    Free();
    IconBitmaps bitmaps;
    // A monochrome icon has no colour bitmap and fails here, with the old content already freed.
    if (!icon || !GetIconInfo(static_cast<HICON>(icon), &bitmaps.info) || !bitmaps.info.hbmColor)
        return false;
    {
        const ZpSysBitmap colour(bitmaps.info.hbmColor, false);
        if (!FromSystemBitmap(colour) || !mPixels)
        {
            Free();
            return false;
        }
    }
    int32_t width = 0, height = 0, stride = 0;
    uint8_t* mask =
        bitmaps.info.hbmMask ? ZpGetSystemBitmapBits(bitmaps.info.hbmMask, width, height, stride, 1) : nullptr;
    // Without mask bits the alpha stays as converted and loading still succeeds.
    if (mask)
    {
        // Only the rows and columns both images have.
        const int32_t w = width < mWidth ? width : mWidth;
        const int32_t h = height < mHeight ? height : mHeight;
        // One mask byte per pixel: with stride 32, pixel (3, 2) is byte 67.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (mask[size_t(y) * size_t(stride) + size_t(x)] != 0)
                    PixelAt(x, y).a = 0;
        ZpHookFree(mask);
    }
    ResetClip();
    return true;
}
