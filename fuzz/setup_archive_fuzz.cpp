// The installer's payload from outside: trailer, directory and entries of an archive. Every
// entry the directory names is opened and read to its end; nothing is written anywhere.
#include "core/zp_exception.h"
#include "setup/engine/zp_large_resource_library.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

void Collect(ZpXmlItem& item, std::vector<ZpXmlItem*>& entries, int depth)
{
    if (depth > 64 || entries.size() > 64)
        return;
    if (!item.GetAttribute(ZpString("filestart"), ZpString()).IsEmpty())
        entries.push_back(&item);
    for (int32_t i = 0; i < item.GetSubItemCount(); ++i)
        Collect(*item.GetSubItem(i), entries, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    ZpMemoryStream stream;
    stream.AttachBuffer(data, static_cast<int32_t>(size));
    ZpLargeResourceLibrary library;
    try
    {
        library.Open(stream);
    }
    catch (const ZpException&)
    {
        return 0;
    }
    std::vector<ZpXmlItem*> entries;
    Collect(library.GetDirectory(), entries, 0);
    uint8_t buffer[4096];
    for (ZpXmlItem* entry : entries)
    {
        try
        {
            std::unique_ptr<ZpStream> s(library.OpenEntry(*entry, false));
            // An entry yields at most what its size says; hostile sizes are read only so far.
            int64_t total = 0;
            int32_t n;
            while (total < (int64_t(8) << 20) && (n = s->Read(buffer, sizeof(buffer))) > 0)
                total += n;
        }
        catch (const ZpException&)
        {
        }
    }
    return 0;
}
