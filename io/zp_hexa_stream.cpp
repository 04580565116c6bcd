/*
 * Translates between raw bytes and hexadecimal text held by an inner stream, two digits per byte.
 * Write and Read go through a 256-character stack buffer, so each call on the inner stream covers
 * at most 128 bytes. Seeking, flushing and the end test are handed straight on, and IsOpen is the
 * one method that works without an inner stream.
 */
#include "io/zp_hexa_stream.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

} // namespace

ZpHexaStream::ZpHexaStream(ZpStream* inner)
    : ZpDispatchStream(inner)
{
}

void ZpHexaStream::Write(const void* data, int32_t count)
{
    auto* bytes = static_cast<const uint8_t*>(data);
    char text[256];
    while (count > 0)
    {
        const int32_t chunk = count < 128 ? count : 128;
        for (int32_t i = 0; i < chunk; ++i)
        {
            // The high nibble comes first: byte 0x3F becomes the characters "3" and "F".
            text[2 * i] = kHexDigits[bytes[i] >> 4];
            text[2 * i + 1] = kHexDigits[bytes[i] & 15];
        }
        mInner->Write(text, 2 * chunk);
        bytes += chunk;
        count -= chunk;
    }
}

int32_t ZpHexaStream::Read(void* buffer, int32_t count)
{
    if (count <= 0)
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    char text[256];
    int32_t decoded = 0;
    while (decoded < count)
    {
        const int32_t remaining = count - decoded;
        const int32_t chunk = remaining < 128 ? remaining : 128;
        const int32_t received = mInner->Read(text, 2 * chunk);
        const int32_t pairs = received > 0 ? received / 2 : 0;
        for (int32_t i = 0; i < pairs; ++i)
        {
            // Signed bytes: 0x80 and above widen to U+FF80.. and are never digits.
            const char16_t high = char16_t(int16_t(int8_t(text[2 * i])));
            const char16_t low = char16_t(int16_t(int8_t(text[2 * i + 1])));
            out[decoded++] = uint8_t(ZpHexDigitValue(high) * 16 + ZpHexDigitValue(low));
        }
        // Fewer pairs than asked for count as the end of the data, so the result can be smaller
        // than count.
        if (pairs < chunk)
            break;
    }
    return decoded;
}

void ZpHexaStream::Seek(int64_t offset, int32_t origin)
{
    // The offset is passed on unscaled: decoded byte 10 is reached from the start with offset 20.
    mInner->Seek(offset, origin);
}

int64_t ZpHexaStream::GetPosition()
{
    return mInner->GetPosition() / 2;
}

void ZpHexaStream::Flush()
{
    mInner->Flush();
}

bool ZpHexaStream::IsEnd()
{
    return mInner->IsEnd();
}

int64_t ZpHexaStream::GetSize()
{
    return mInner->GetSize() / 2;
}

bool ZpHexaStream::IsOpen()
{
    return mInner != nullptr;
}
