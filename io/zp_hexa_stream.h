#pragma once

#include "io/zp_stream.h"

// Base of filter streams: holds an inner stream that it never owns.
class ZpDispatchStream : public ZpStream
{
public:
    explicit ZpDispatchStream(ZpStream* inner)
        : mInner(inner)
    {
    }

protected:
    ZpStream* mInner; // not owned
};

// Bytes as pairs of upper-case hexadecimal digits in the inner stream. Seek offsets count digits;
// GetPosition and GetSize count decoded bytes.
class ZpHexaStream : public ZpDispatchStream
{
public:
    explicit ZpHexaStream(ZpStream* inner);

    void Write(const void* data, int32_t count) override;
    int32_t Read(void* buffer, int32_t count) override;
    void Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    void Flush() override;
    bool IsEnd() override;
    int64_t GetSize() override;
    bool IsOpen() override;
};
