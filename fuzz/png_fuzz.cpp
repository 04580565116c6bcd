// PNG decoding of arbitrary bytes: a clean error or a bitmap, never a fault. A decoded image is
// written back and read again.
#include "graphics/zp_bitmap.h"
#include "io/zp_stream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // Declared sizes beyond 16 million pixels only measure the allocator.
    if (size >= 24)
    {
        const uint64_t w = uint64_t(data[16]) << 24 | uint64_t(data[17]) << 16 | uint64_t(data[18]) << 8 | data[19];
        const uint64_t h = uint64_t(data[20]) << 24 | uint64_t(data[21]) << 16 | uint64_t(data[22]) << 8 | data[23];
        if (w * h > (1u << 24))
            return 0;
    }
    ZpMemoryStream stream;
    stream.AttachBuffer(data, int32_t(size));
    ZpBitmap bitmap;
    try
    {
        bitmap.LoadPNG(stream);
        ZpMemoryStream out;
        bitmap.SavePNG(out);
        out.Seek(0, kZpSeekBegin);
        ZpBitmap again;
        again.LoadPNG(out);
    }
    catch (const ZpException&)
    {
    }
    return 0;
}
