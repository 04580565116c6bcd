#pragma once

#include "io/zp_stream.h"

// A write-only stream that computes a digest over every byte written to it.
class ZpHashStream : public ZpStream
{
public:
    virtual void Reset() = 0;
    // Completes the digest after the last byte.
    virtual void Finish() = 0;
    virtual void WriteDigest(ZpStream& target) = 0;
    virtual int32_t GetDigestSize() = 0;
    virtual void ProcessBlock(const uint8_t* block) = 0;

    // The digest as upper-case hexadecimal text; call Finish first.
    ZpString GetDigestHex();
};

// MD5 (RFC 1321). After Finish the state is the digest, written A, B, C, D little-endian.
class ZpMD5Stream : public ZpHashStream
{
public:
    ZpMD5Stream();

    void Write(const void* data, int32_t count) override;
    void Reset() override;
    void Finish() override;
    void WriteDigest(ZpStream& target) override;
    int32_t GetDigestSize() override { return 16; }
    void ProcessBlock(const uint8_t* block) override;

    // The 16 digest bytes.
    void GetDigest(uint8_t digest[16]) const;

private:
    uint64_t mBitCount = 0;
    uint8_t mBuffer[64] = {};
    uint32_t mState[4] = {};
};
