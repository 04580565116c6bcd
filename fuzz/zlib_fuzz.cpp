// Inflating untrusted bytes through the zlib stream, with a small output limit.
#include <cstddef>
#include <cstdint>

#include "core/zp_exception.h"
#include "io/zp_zlib_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1 << 20))
        return 0;
    ZpMemoryStream input;
    input.AttachBuffer(data + 1, int32_t(size - 1));
    ZpZLibStream zlib(&input, false, 100);
    zlib.SetOutputLimit(4 << 20);
    // The first byte varies the read size, so that every refill path is reached.
    const int32_t chunk = 1 + data[0] * 37;
    uint8_t buffer[1 + 255 * 37];
    try
    {
        while (zlib.Read(buffer, chunk) == chunk)
        {
        }
    }
    catch (const ZpException&)
    {
    }
    return 0;
}
