// TGA decoding of arbitrary bytes: a clean error or a bitmap, never a fault.
#include "graphics/zp_bitmap.h"
#include "io/zp_stream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // Declared sizes beyond 16 million pixels only measure the allocator.
    if (size >= 18 && uint64_t(data[12] | data[13] << 8) * uint64_t(data[14] | data[15] << 8) > (1u << 24))
        return 0;
    ZpMemoryStream stream;
    stream.AttachBuffer(data, int32_t(size));
    ZpBitmap bitmap;
    try
    {
        bitmap.LoadTGA(stream, size & 1);
        if (!bitmap.IsEmpty() && !bitmap.IsPalette())
        {
            // Touch every pixel: the storage must match the size.
            uint32_t sum = 0;
            for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
                for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
                    sum += bitmap.GetPixel(x, y).a;
            (void)sum;
        }
    }
    catch (const ZpException&)
    {
    }
    return 0;
}
