#pragma once
// Test helpers of the rasteriser: a target bitmap with a canary border outside its clip rectangle,
// and an operator that records the coverage each pixel receives.
#include "graphics/zp_bitmap.h"
#include "graphics/zp_bitmap_raster.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

// A per-position pattern, so that any write outside the clip shows.
inline ZpColor ZpCanaryColor(int32_t x, int32_t y)
{
    uint32_t h = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u ^ 0x9E3779B9u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return ZpColor::FromARGB(h ^ (h >> 15));
}

// A bitmap of (width + 2 border) x (height + 2 border) pixels whose clip rectangle is the inner
// width x height; drawing coordinates are those of the bitmap.
class ZpCanaryBitmap : public ZpBitmap
{
public:
    ZpCanaryBitmap(int32_t width, int32_t height, int32_t border = 3)
    {
        Create(ZpSize{width + 2 * border, height + 2 * border}, false);
        for (int32_t y = 0; y < GetHeight(); ++y)
            for (int32_t x = 0; x < GetWidth(); ++x)
                PixelAt(x, y) = ZpCanaryColor(x, y);
        SetClipRect(ZpRect(border, border, border + width - 1, border + height - 1));
    }
    // Fills the inside of the clip with one colour.
    void FillInside(ZpColor c)
    {
        const ZpRect& r = GetClipRect();
        for (int32_t y = r.top; y <= r.bottom; ++y)
            for (int32_t x = r.left; x <= r.right; ++x)
                PixelAt(x, y) = c;
    }
    // True when no pixel outside the clip rectangle changed.
    ::testing::AssertionResult BorderIntact() const
    {
        const ZpRect& r = GetClipRect();
        for (int32_t y = 0; y < GetHeight(); ++y)
            for (int32_t x = 0; x < GetWidth(); ++x)
                if (!r.Contains(x, y) && !(GetPixel(x, y) == ZpCanaryColor(x, y)))
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") outside the clip changed";
        return ::testing::AssertionSuccess();
    }
};

// Records (x, y) -> list of coverages in order; writes nothing.
class ZpRecordingOperator
{
public:
    explicit ZpRecordingOperator(std::map<std::pair<int32_t, int32_t>, std::vector<uint32_t>>& log)
        : mLog(&log)
    {
    }
    void Apply(ZpColor&, int32_t x, int32_t y, uint32_t coverage) const { (*mLog)[{x, y}].push_back(coverage); }
    void ApplySpan(ZpColor*, int32_t x, int32_t y, int32_t count) const
    {
        for (int32_t i = 0; i < count; ++i)
            (*mLog)[{x + i, y}].push_back(255);
    }

private:
    std::map<std::pair<int32_t, int32_t>, std::vector<uint32_t>>* mLog;
};

using ZpCoverageLog = std::map<std::pair<int32_t, int32_t>, std::vector<uint32_t>>;
