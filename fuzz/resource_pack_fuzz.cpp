// Resource packs from untrusted bytes: load in place and read every resource.
#include <cstddef>
#include <cstdint>

#include "core/zp_exception.h"
#include "io/zp_resource_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    ZpMemoryStream input;
    input.AttachBuffer(data, int32_t(size));
    ZpResourceLibrary pack;
    try
    {
        pack.LoadFromMemory(input);
    }
    catch (const ZpException&)
    {
        return 0;
    }
    uint8_t buffer[4096];
    for (int32_t i = 0; i < pack.GetResourceCount(); ++i)
    {
        try
        {
            ZpStream* stream = pack.GetResourceAt(i)->OpenReadStream();
            int64_t total = 0;
            int32_t n;
            while ((n = stream->Read(buffer, int32_t(sizeof(buffer)))) > 0 && total < (8 << 20))
                total += n;
        }
        catch (const ZpException&)
        {
        }
    }
    // An index without a root name cannot be saved; that is an error, not a crash.
    try
    {
        ZpMemoryStream saved;
        pack.SaveToStream(saved);
    }
    catch (const ZpException&)
    {
    }
    return 0;
}
