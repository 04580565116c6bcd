/*
 * Stores an interface id as 16 raw bytes and converts it to and from four 32-bit words and hex
 * text. The text functions work on the words from getLong1 to getLong4, not on the bytes, so the
 * same id prints alike under both byte layouts. Comparison and copying work on the raw bytes.
 */
#include "platform/vst3/zp_funknown.h"

#include <cstring>

namespace Vst3 {

namespace {

[[maybe_unused]] uint32 readBig(const char8* p)
{
    // Read as unsigned: where char is signed, a byte such as 0xC0 would widen to 0xFFFFFFC0 and
    // spoil the higher bits.
    const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
    return (uint32(b[0]) << 24) | (uint32(b[1]) << 16) | (uint32(b[2]) << 8) | uint32(b[3]);
}

[[maybe_unused]] uint32 readLittle16(const char8* p)
{
    const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
    return uint32(b[0]) | (uint32(b[1]) << 8);
}

int hexValue(char8 c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

void putHex(char8* text, uint32 value, int digits)
{
    static const char8 kDigits[] = "0123456789ABCDEF";
    for (int i = 0; i < digits; ++i)
        text[i] = kDigits[(value >> (4 * (digits - 1 - i))) & 0xFu];
}

} // namespace

bool iidEqual(const void* a, const void* b)
{
    // A null id equals nothing, not even another null.
    if (a == nullptr || b == nullptr)
        return false;
    return std::memcmp(a, b, sizeof(TUID)) == 0;
}

FUID FUID::fromTUID(const char8* tuid)
{
    FUID result;
    if (tuid != nullptr)
        std::memcpy(result.mData, tuid, sizeof(TUID));
    return result;
}

uint32 FUID::getLong1() const
{
#if ZP_VST3_COM_COMPATIBLE
    const unsigned char* b = reinterpret_cast<const unsigned char*>(mData);
    return uint32(b[0]) | (uint32(b[1]) << 8) | (uint32(b[2]) << 16) | (uint32(b[3]) << 24);
#else
    return readBig(mData);
#endif
}

uint32 FUID::getLong2() const
{
#if ZP_VST3_COM_COMPATIBLE
    // Undoes the constructor's split: l2 0x11223344 is stored as 22 11 44 33 and read back as
    // 0x1122 and 0x3344.
    return (readLittle16(mData + 4) << 16) | readLittle16(mData + 6);
#else
    return readBig(mData + 4);
#endif
}

uint32 FUID::getLong3() const
{
    return readBig(mData + 8);
}

uint32 FUID::getLong4() const
{
    return readBig(mData + 12);
}

bool FUID::isValid() const
{
    for (char8 c : mData)
    {
        if (c != 0)
            return true;
    }
    return false;
}

void FUID::toTUID(TUID result) const
{
    std::memcpy(result, mData, sizeof(TUID));
}

void FUID::toString(char8* text) const
{
    if (text == nullptr)
        return;
    putHex(text, getLong1(), 8);
    putHex(text + 8, getLong2(), 8);
    putHex(text + 16, getLong3(), 8);
    putHex(text + 24, getLong4(), 8);
    text[32] = 0;
}

void FUID::toRegistryString(char8* text) const
{
    if (text == nullptr)
        return;
    uint32 l2 = getLong2();
    uint32 l3 = getLong3();
    text[0] = '{';
    putHex(text + 1, getLong1(), 8);
    text[9] = '-';
    // The middle groups cut across the words: FUnknown's id gives
    // {00000000-0000-0000-C000-000000000046}, with C000 from the upper half of l3.
    putHex(text + 10, l2 >> 16, 4);
    text[14] = '-';
    putHex(text + 15, l2 & 0xFFFFu, 4);
    text[19] = '-';
    putHex(text + 20, l3 >> 16, 4);
    text[24] = '-';
    putHex(text + 25, l3 & 0xFFFFu, 4);
    putHex(text + 29, getLong4(), 8);
    text[37] = '}';
    text[38] = 0;
}

bool FUID::fromString(const char8* text)
{
    if (text == nullptr)
        return false;
    uint32 words[4] = {};
    for (int i = 0; i < 32; ++i)
    {
        int v = hexValue(text[i]);
        // A terminating zero is no hex digit either, so a short text ends the loop before anything
        // past its end is read.
        if (v < 0)
            return false;
        words[i / 8] = (words[i / 8] << 4) | uint32(v);
    }
    // Longer texts are refused; the id is assigned only after this last check.
    if (text[32] != 0)
        return false;
    *this = FUID(words[0], words[1], words[2], words[3]);
    return true;
}

} // namespace Vst3
