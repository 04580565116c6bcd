/*
 * Reads and writes resource packs: three little-endian 32-bit integers, a compressed XML index,
 * then the payload. Loading clears the old contents, parses the index into this object's own XML
 * tree and adds one Resource per entry, each a window into the payload instead of a copy. The
 * payload is either borrowed from the caller's memory or held in mOwnedPayload, and must outlive
 * those windows.
 */
#include "io/zp_resource_library.h"

#include <memory>

#include "io/zp_io_internal.h"

using namespace ZpLibraryInternals;

namespace {

constexpr uint8_t kBorrowedPayload = 1;

int32_t readInt32(ZpStream& stream)
{
    uint8_t bytes[4];
    stream.ReadRequired(bytes, 4);
    // Assembled byte by byte, so the result does not depend on the machine's byte order; the casts
    // to uint32_t keep the shift by 24 out of a signed int.
    return int32_t(uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
                   (uint32_t(bytes[3]) << 24));
}

void writeInt32(ZpStream& stream, int32_t value)
{
    const uint32_t v = uint32_t(value);
    const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    stream.Write(bytes, 4);
}

// A decimal attribute that must be a whole non-negative number.
int64_t readCount(const ZpString& text, bool& valid)
{
    // The number must use up the whole trimmed text: "12a" uses two of three characters and is
    // invalid. Callers must check valid before they use the value.
    ZpString trimmed = text;
    trimmed.Trim();
    int32_t used = 0;
    const int64_t value = trimmed.ToInteger(10, &used);
    // At most 10 digits: anything longer is out of range anyway and could wrap.
    valid = used > 0 && used == trimmed.GetLength() && used <= 10 && value >= 0;
    return value;
}

} // namespace

ZpMemoryStream* ZpResourceLibrary::Resource::GetStream()
{
    // This stream would deliver the packed bytes of a compressed entry; OpenReadStream
    // decompresses them.
    if (mCompressed)
        ZpThrowIo(kZpErrorGeneral, "Attempt to attach compressed resource using memory-stream.");
    mMemory.Seek(0, kZpSeekBegin);
    return &mMemory;
}

ZpStream* ZpResourceLibrary::Resource::OpenReadStream()
{
    // Each entry has a single memory stream and a single decompressor, so opening it again rewinds
    // what an earlier caller is still reading.
    mMemory.Seek(0, kZpSeekBegin);
    if (!mCompressed)
        return &mMemory;
    mZLib.Initialize(&mMemory, false, 100);
    return &mZLib;
}

ZpResourceLibrary::ZpResourceLibrary() = default;

ZpResourceLibrary::~ZpResourceLibrary()
{
    Clear();
}

void ZpResourceLibrary::Clear()
{
    // The table goes first, because its entries point into the XML tree and the payload that are
    // dropped next.
    mResources.Clear(false);
    ClearContent();
    mPayload = nullptr;
    mPayloadSize = 0;
    mFlags = 0;
    mOwnedPayload.Clear();
}

void ZpResourceLibrary::LoadFromMemory(ZpMemoryStream& source)
{
    Clear();
    // The first integer is read and ignored; SaveToStream writes 0 there.
    readInt32(source);
    const int32_t indexLength = readInt32(source);
    const int32_t payloadLength = readInt32(source);
    const int64_t left = source.GetSize() - source.GetPosition();
    // The sum is formed in 64 bits: two lengths of 2,000,000,000 would overflow 32.
    if (indexLength < 0 || payloadLength < 0 || int64_t(indexLength) + payloadLength > left)
        ZpStream::ThrowReadError();
    {
        ZpMemoryStream index;
        index.AttachBuffer(source.GetCurrentData(), indexLength);
        LoadCompressed(index);
    }
    source.Seek(indexLength, kZpSeekCurrent);
    // The payload is used in place, so the memory behind source must stay valid for as long as the
    // resources are in use.
    mPayload = source.GetCurrentData();
    mPayloadSize = payloadLength;
    mFlags = kBorrowedPayload;
    BuildResourceTable();
}

void ZpResourceLibrary::LoadFromStream(ZpStream& stream)
{
    Clear();
    readInt32(stream);
    const int32_t indexLength = readInt32(stream);
    const int32_t payloadLength = readInt32(stream);
    if (indexLength < 0 || payloadLength < 0)
        ZpStream::ThrowReadError();
    // Read in pieces: memory grows only as the announced bytes really arrive.
    auto readInto = [&](ZpMemoryStream& target, int32_t length) {
        uint8_t chunk[65536];
        int32_t remaining = length;
        while (remaining > 0)
        {
            const int32_t n =
                stream.Read(chunk, remaining < int32_t(sizeof(chunk)) ? remaining : int32_t(sizeof(chunk)));
            if (n <= 0)
                ZpStream::ThrowReadError();
            target.Write(chunk, n);
            remaining -= n;
        }
        target.Seek(0, kZpSeekBegin);
    };
    {
        ZpMemoryStream index;
        readInto(index, indexLength);
        LoadCompressed(index);
    }
    readInto(mOwnedPayload, payloadLength);
    // Taken only after the last write, since a growing memory stream may move its data.
    mPayload = mOwnedPayload.GetData();
    mPayloadSize = payloadLength;
    BuildResourceTable();
}

void ZpResourceLibrary::LoadFromFile(const ZpString& path)
{
    ZpStdFileStream file(path, ZpStdFileStream::kRead);
    LoadFromStream(file);
}

void ZpResourceLibrary::SaveToStream(ZpStream& stream)
{
    // The index is built in memory first, because its compressed size is written ahead of it.
    ZpMemoryStream index;
    SaveCompressed(index, "utf-8");
    writeInt32(stream, 0);
    writeInt32(stream, int32_t(index.GetSize()));
    writeInt32(stream, mPayloadSize);
    if (index.GetSize() > 0)
        stream.Write(index.GetData(), int32_t(index.GetSize()));
    if (mPayloadSize > 0)
        stream.Write(mPayload, mPayloadSize);
}

void ZpResourceLibrary::BuildResourceTable()
{
    ZpXmlItem* resources = GetOrAddSubItem("resources");
    ZpXmlItem::PrefixIterator it(resources, "resource");
    while (ZpXmlItem* element = it.Next())
    {
        // Frees the entry if a missing attribute or a bad range throws before the table takes it
        // over.
        std::unique_ptr<Resource> resource(new Resource());
        resource->mName = element->GetRequiredAttribute("id");
        // Only the low byte counts: "1" marks a compressed entry, "256" does not.
        resource->mCompressed = (element->GetAttribute("compressed", "0").ToInteger(10) & 0xFF) != 0;
        bool sizeValid = false;
        bool offsetValid = false;
        const int64_t size = readCount(element->GetRequiredAttribute("size"), sizeValid);
        const int64_t offset = readCount(element->GetRequiredAttribute("offset"), offsetValid);
        // Both values have at most 10 digits, so the sum cannot overflow 64 bits. An entry may end
        // exactly where the payload does: offset 90 with size 10 fits 100 bytes.
        if (!sizeValid || !offsetValid || offset + size > mPayloadSize)
            ZpThrowIo(kZpErrorStreamContent, "Resource ({0}) lies outside the pack data.", resource->mName);
        resource->mStoredSize = int32_t(size);
        resource->mMemory.AttachBuffer(mPayload + offset, int32_t(size));
        resource->mElement = element;
        mResources.Add(resource.release());
    }
}

ZpResourceLibrary::Resource* ZpResourceLibrary::Find(const ZpString& name) const
{
    const int32_t count = mResources.GetCount();
    // Names are compared without regard to case, and among duplicates the first one in the index
    // wins.
    for (int32_t i = 0; i < count; ++i)
        if (mResources[i]->mName.CompareNoCase(name) == 0)
            return mResources[i];
    return nullptr;
}

ZpResourceLibrary::Resource* ZpResourceLibrary::GetResource(const ZpString& name)
{
    Resource* resource = Find(name);
    if (resource == nullptr)
        ZpThrowIo(kZpErrorGeneral, "Cannot find requested resource ({0}).", name);
    resource->mMemory.Seek(0, kZpSeekBegin);
    return resource;
}

bool ZpResourceLibrary::HasResource(const ZpString& name) const
{
    return Find(name) != nullptr;
}
