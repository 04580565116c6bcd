// XML loading from untrusted bytes: the first byte picks plain or compressed loading; whatever
// loads must save and load again.
#include <cstddef>
#include <cstdint>

#include "core/zp_exception.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1 << 20))
        return 0;
    ZpMemoryStream input;
    input.AttachBuffer(data + 1, int32_t(size - 1));
    ZpXmlItem item;
    bool loaded = false;
    try
    {
        if (data[0] & 1)
        {
            item.LoadCompressed(input);
            loaded = item.GetName().GetLength() != 0;
        }
        else
            loaded = item.LoadFromStream(input);
    }
    catch (const ZpException&)
    {
        return 0;
    }
    if (!loaded)
        return 0;
    ZpMemoryStream saved;
    item.SaveToStream(saved, (data[0] & 2) != 0, "utf-8");
    saved.Seek(0, kZpSeekBegin);
    ZpXmlItem again;
    again.LoadFromStream(saved); // must not throw: our own output is well-formed
    return 0;
}
