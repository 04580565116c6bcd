#pragma once
// The part common to pixel containers (32-bit bitmaps and coverage masks): size and clip rectangle.
#include "core/zp_map.h"
#include "core/zp_object.h"
#include "graphics/zp_geometry.h"

#include <cstdint>

class ZpBaseBitmap : public ZpObject
{
public:
    ZpBaseBitmap() = default;
    ZpBaseBitmap(const ZpBaseBitmap&) = delete;
    ZpBaseBitmap& operator=(const ZpBaseBitmap&) = delete;
    virtual ~ZpBaseBitmap() = default;

    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    ZpSize GetSize() const { return ZpSize{mWidth, mHeight}; }
    bool IsEmpty() const { return mWidth <= 0 || mHeight <= 0; }
    // Inclusive and always inside the bitmap; (0, 0, -1, -1) when empty.
    const ZpRect& GetClipRect() const { return mClip; }

    // The clip step of every blit and mask paint: cuts the destination rectangle dst (inclusive) to
    // this bitmap's clip rectangle, moving the source position with its left and top edges; a
    // negative source position moves dst instead; cuts dst to the source's width and height.
    // Returns true when nothing remains. Only this clip and the source's size take part.
    bool ClipBlit(ZpRect& dst, int32_t sourceWidth, int32_t sourceHeight, ZpPoint& sourcePosition) const;

    // Up to eight objects attached under 32-bit tags; owned ones are deleted with the bitmap.
    ZpFixedHashMap<8>& GetHeldObjects() { return mHeldObjects; }
    const ZpFixedHashMap<8>& GetHeldObjects() const { return mHeldObjects; }

protected:
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    ZpRect mClip;
    ZpFixedHashMap<8> mHeldObjects;
};
