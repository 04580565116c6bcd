#pragma once

#include <cstdint>

#include "core/zp_list.h"
#include "core/zp_string.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"
#include "io/zp_zlib_stream.h"

// An archive of named resources behind an XML index: a 12-byte header (reserved 0, index length L,
// payload length P, little-endian), the index document (zlib-compressed or plain) and the payload.
// Every resource must lie inside the payload; an inconsistent archive is refused (code 256).
class ZpResourceLibrary : public ZpXmlItem
{
public:
    class Resource
    {
    public:
        Resource() = default;
        Resource(const Resource&) = delete;
        Resource& operator=(const Resource&) = delete;

        // The raw bytes, rewound; a compressed resource throws (code 0).
        ZpMemoryStream* GetStream();
        // The resource's own bytes: inflated for a compressed resource.
        ZpStream* OpenReadStream();
        const ZpString& GetName() const { return mName; }
        bool IsCompressed() const { return mCompressed; }
        int32_t GetStoredSize() const { return mStoredSize; }
        ZpXmlItem* GetElement() const { return mElement; }

    private:
        friend class ZpResourceLibrary;
        ZpString mName;
        ZpMemoryStream mMemory;
        ZpZLibStream mZLib{nullptr, false, 100};
        bool mCompressed = false;
        int32_t mStoredSize = 0;
        ZpXmlItem* mElement = nullptr;
    };

    ZpResourceLibrary();
    ~ZpResourceLibrary();
    ZpResourceLibrary(const ZpResourceLibrary&) = delete;
    ZpResourceLibrary& operator=(const ZpResourceLibrary&) = delete;

    void Clear();
    // Loads an archive in place: the payload stays in the source's memory, which must outlive the
    // library.
    void LoadFromMemory(ZpMemoryStream& source);
    // Loads a copy of the archive from any stream.
    void LoadFromStream(ZpStream& stream);
    void LoadFromFile(const ZpString& path);
    void SaveToStream(ZpStream& stream);

    // The first resource of that name (CompareNoCase), its stream rewound; throws when none.
    Resource* GetResource(const ZpString& name);
    bool HasResource(const ZpString& name) const;
    int32_t GetResourceCount() const { return mResources.GetCount(); }
    Resource* GetResourceAt(int32_t index) const { return mResources[index]; }
    const uint8_t* GetPayload() const { return mPayload; }
    int32_t GetPayloadSize() const { return mPayloadSize; }

private:
    void BuildResourceTable();
    Resource* Find(const ZpString& name) const;

    ZpList<Resource, 2> mResources;
    const uint8_t* mPayload = nullptr;
    int32_t mPayloadSize = 0;
    uint8_t mFlags = 0;
    ZpMemoryStream mOwnedPayload;
};
