#pragma once
// Host-side VST 3 objects for tests and fuzz targets: a base that answers queryInterface for one
// interface with fixed counts (the objects live on the stack), and a memory stream that can read in
// short pieces as some hosts do.

#include "platform/vst3/zp_vst3_interfaces.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

template <class I>
class ZpTestHostObject : public I
{
public:
    virtual ~ZpTestHostObject() = default;
    Vst3::tresult PLUGIN_API queryInterface(const Vst3::TUID queryIid, void** obj) override
    {
        if (Vst3::queryInterfaceAs<I>(this, queryIid, obj) ||
            Vst3::queryInterfaceAs<Vst3::FUnknown>(static_cast<I*>(this), queryIid, obj))
            return Vst3::kResultOk;
        *obj = nullptr;
        return Vst3::kNoInterface;
    }
    Vst3::uint32 PLUGIN_API addRef() override { return 2; }
    Vst3::uint32 PLUGIN_API release() override { return 1; }
};

// Reads at most shortReads bytes a call when that is above 0.
class ZpTestMemoryStream : public ZpTestHostObject<Vst3::IBStream>
{
public:
    Vst3::tresult PLUGIN_API read(void* buffer, Vst3::int32 numBytes, Vst3::int32* numBytesRead) override
    {
        Vst3::int32 n = std::min<Vst3::int32>(numBytes, static_cast<Vst3::int32>(data.size() - position));
        if (shortReads > 0)
            n = std::min(n, shortReads);
        n = std::max<Vst3::int32>(n, 0);
        if (n > 0)
            std::memcpy(buffer, data.data() + position, static_cast<size_t>(n));
        position += static_cast<size_t>(n);
        if (numBytesRead != nullptr)
            *numBytesRead = n;
        return Vst3::kResultOk;
    }
    Vst3::tresult PLUGIN_API write(void* buffer, Vst3::int32 numBytes, Vst3::int32* numBytesWritten) override
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
        data.insert(data.end(), bytes, bytes + numBytes);
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return Vst3::kResultOk;
    }
    Vst3::tresult PLUGIN_API seek(Vst3::int64 pos, Vst3::int32, Vst3::int64* result) override
    {
        position = static_cast<size_t>(std::clamp<Vst3::int64>(pos, 0, static_cast<Vst3::int64>(data.size())));
        if (result != nullptr)
            *result = static_cast<Vst3::int64>(position);
        return Vst3::kResultOk;
    }
    Vst3::tresult PLUGIN_API tell(Vst3::int64* pos) override
    {
        *pos = static_cast<Vst3::int64>(position);
        return Vst3::kResultOk;
    }
    std::vector<uint8_t> data;
    size_t position = 0;
    Vst3::int32 shortReads = 0;
};
