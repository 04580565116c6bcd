/*
 * Computes MD5 step by step: Write feeds 64-byte blocks to ZpMD5Transform and keeps the rest in
 * mBuffer, Finish pads the message, and the digest methods then read mState. Finish changes both
 * state and bit count, so it runs once per message and Reset must come before the next.
 */
#include "io/zp_md5_stream.h"

#include <cstring>

#include "io/zp_md5_core_internal.h"

using namespace ZpLibraryInternals;

ZpString ZpHashStream::GetDigestHex()
{
    ZpMemoryStream memory;
    WriteDigest(memory);
    return memory.ToHexString(true);
}

ZpMD5Stream::ZpMD5Stream()
{
    Reset();
}

void ZpMD5Stream::Reset()
{
    mBitCount = 0;
    mState[0] = 0x67452301;
    mState[1] = 0xefcdab89;
    mState[2] = 0x98badcfe;
    mState[3] = 0x10325476;
}

void ZpMD5Stream::ProcessBlock(const uint8_t*)
{
    // Blocks are processed inside Write.
}

void ZpMD5Stream::Write(const void* data, int32_t count)
{
    if (count <= 0)
        return;
    auto* bytes = static_cast<const uint8_t*>(data);
    // The bit count also tells how full mBuffer is: after 70 bytes it is 560, and 560 / 8 modulo
    // 64 gives 6 waiting bytes.
    size_t index = size_t((mBitCount >> 3) & 63);
    mBitCount += uint64_t(count) << 3;
    size_t remaining = size_t(count);
    if (index != 0)
    {
        const size_t fill = 64 - index;
        if (remaining < fill)
        {
            memcpy(mBuffer + index, bytes, remaining);
            return;
        }
        memcpy(mBuffer + index, bytes, fill);
        ZpMD5Transform(mState, mBuffer);
        bytes += fill;
        remaining -= fill;
    }
    // Whole blocks straight from the caller's data.
    while (remaining >= 64)
    {
        ZpMD5Transform(mState, bytes);
        bytes += 64;
        remaining -= 64;
    }
    if (remaining > 0)
        memcpy(mBuffer, bytes, remaining);
}

void ZpMD5Stream::Finish()
{
    // Saved first, because the padding goes through Write and raises mBitCount.
    const uint64_t bits = mBitCount;
    const size_t index = size_t((bits >> 3) & 63);
    uint8_t padding[128] = {0x80};
    // Padding stops at offset 56 to leave 8 bytes for the length: index 10 adds 46 bytes, index 60
    // adds 60 and runs into a further block.
    Write(padding, int32_t(index < 56 ? 56 - index : 120 - index));
    uint8_t length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = uint8_t(bits >> (8 * i));
    memcpy(mBuffer + 56, length, 8);
    ZpMD5Transform(mState, mBuffer);
}

void ZpMD5Stream::GetDigest(uint8_t digest[16]) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = uint8_t(mState[i] >> (8 * j));
}

void ZpMD5Stream::WriteDigest(ZpStream& target)
{
    uint8_t digest[16];
    GetDigest(digest);
    target.Write(digest, 16);
}
