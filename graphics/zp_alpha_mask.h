#pragma once
// 8-bit coverage mask in 16 x 16 tiles, the form in which glyphs and masks are painted.
#include "graphics/zp_base_bitmap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ZpBitmap;
struct ZpColor;

// A tile is one constant value or a block of 256 values, 16 per row.
struct ZpAlphaTile
{
    uint8_t value = 0;
    uint8_t* data = nullptr; // owns: 256 bytes, or null for a constant tile
};

// A horizontal run of non-zero coverage in mask coordinates; both ends inclusive.
struct ZpAlphaRun
{
    int32_t row;
    int32_t first;
    int32_t last;
};

class ZpAlphaMask : public ZpBaseBitmap
{
public:
    ZpAlphaMask() = default;
    ~ZpAlphaMask() override;

    // Clears, then width x height of constant-0 tiles; clip = whole mask. A size below 1 stays empty.
    void Create(int32_t width, int32_t height);
    // Frees tiles and runs; size 0, clip (0, 0, -1, -1).
    void Clear();

    // Coverage at (x, y), inside the mask.
    uint8_t GetValue(int32_t x, int32_t y) const
    {
        const ZpAlphaTile& tile = mTiles[size_t(y >> 4) * size_t(mTileColumns) + size_t(x >> 4)];
        return tile.data ? tile.data[((y & 15) << 4) | (x & 15)] : tile.value;
    }
    // Writing a constant tile's own value changes nothing; any other value first turns the tile
    // into a data tile. Throws "Out of memory." when the block cannot be allocated.
    void SetValue(int32_t x, int32_t y, uint8_t value);

    // Rebuilds the run list: each maximal run of non-zero values of each row, top to bottom.
    void BuildRuns();
    // Drops the run list: painting then visits every pixel of the region.
    void DropRuns();
    bool HasRuns() const { return mHasRuns; }
    const std::vector<ZpAlphaRun>& GetRuns() const { return mRuns; }

    // The target becomes a system bitmap of the mask's size in the colour, each pixel's alpha
    // (coverage * (colour alpha + 1)) >> 8 (zp_bitmap_extra.cpp).
    void CreateColoredBitmap(ZpBitmap& target, ZpColor color) const;

    int32_t GetTileColumns() const { return mTileColumns; }
    int32_t GetTileRows() const { return mTileRows; }
    const ZpAlphaTile* GetTiles() const { return mTiles.data(); }

private:
    std::vector<ZpAlphaTile> mTiles;
    int16_t mTileColumns = 0;
    int16_t mTileRows = 0;
    std::vector<ZpAlphaRun> mRuns;
    bool mHasRuns = false;
};
