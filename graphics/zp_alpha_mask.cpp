/*
 * Stores 8-bit values in 16 by 16 tiles, where a tile is a single value until a differing write
 * gives it its own 256-byte array. Create sets the size, SetValue fills it in, and BuildRuns then
 * records the non-zero spans of each row. The runs are a snapshot, so after further writes they
 * must be rebuilt or dropped.
 */
#include "graphics/zp_alpha_mask.h"

#include <cstring>

ZpAlphaMask::~ZpAlphaMask()
{
    Clear();
}

void ZpAlphaMask::Clear()
{
    for (ZpAlphaTile& tile : mTiles)
        delete[] tile.data;
    mTiles.clear();
    mRuns.clear();
    mHasRuns = false;
    mTileColumns = mTileRows = 0;
    mWidth = mHeight = 0;
    mClip = ZpRect();
}

void ZpAlphaMask::Create(int32_t width, int32_t height)
{
    Clear();
    // Tile counts are 16-bit: at most 32767 tiles per side.
    if (width < 1 || height < 1 || width > 32767 * 16 || height > 32767 * 16)
        return;
    // Sizes round up to whole tiles: 40 by 17 needs 3 * 2 = 6.
    mTiles.resize(size_t((width + 15) >> 4) * size_t((height + 15) >> 4));
    mTileColumns = int16_t((width + 15) >> 4);
    mTileRows = int16_t((height + 15) >> 4);
    mWidth = width;
    mHeight = height;
    mClip = ZpRect(0, 0, width - 1, height - 1);
}

void ZpAlphaMask::SetValue(int32_t x, int32_t y, uint8_t value)
{
    ZpAlphaTile& tile = mTiles[size_t(y >> 4) * size_t(mTileColumns) + size_t(x >> 4)];
    if (!tile.data)
    {
        if (tile.value == value)
            return;
        tile.data = new uint8_t[256];
        // Keeps the other 255 pixels at the value the tile had.
        std::memset(tile.data, tile.value, 256);
    }
    tile.data[((y & 15) << 4) | (x & 15)] = value;
}

void ZpAlphaMask::BuildRuns()
{
    mRuns.clear();
    // Set even if no run follows, so a blank mask differs from one without runs.
    mHasRuns = true;
    for (int32_t y = 0; y < mHeight; ++y)
    {
        int32_t x = 0;
        while (x < mWidth)
        {
            if (GetValue(x, y) == 0)
            {
                ++x;
                continue;
            }
            int32_t first = x;
            while (x < mWidth && GetValue(x, y) != 0)
                ++x;
            mRuns.push_back(ZpAlphaRun{y, first, x - 1});
        }
    }
}

void ZpAlphaMask::DropRuns()
{
    mRuns.clear();
    mHasRuns = false;
}
