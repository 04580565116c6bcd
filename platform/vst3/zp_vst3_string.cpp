#include "platform/vst3/zp_vst3_string.h"

namespace Vst3 {

namespace {

bool isHighSurrogate(char16 c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char16 c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Decodes one UTF-8 sequence at text; returns the code point and the number of bytes used (at
// least 1). A malformed sequence gives U+FFFD for its longest valid beginning, as the Unicode
// recommendation (and Python's "replace" handler) does.
char32_t decodeUtf8(const unsigned char* text, int32& used)
{
    unsigned char lead = text[0];
    used = 1;
    if (lead < 0x80)
        return lead;
    int32 count = 0;
    char32_t cp = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        count = 1;
        cp = lead & 0x1Fu;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        count = 2;
        cp = lead & 0x0Fu;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        count = 3;
        cp = lead & 0x07u;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    }
    else
    {
        return 0xFFFD;
    }
    for (int32 i = 1; i <= count; ++i)
    {
        // A zero terminator also stops here, as it is no continuation byte.
        unsigned char c = text[i];
        if (c < low || c > high)
        {
            used = i;
            return 0xFFFD;
        }
        low = 0x80;
        high = 0xBF;
        cp = (cp << 6) | (c & 0x3Fu);
    }
    used = count + 1;
    return cp;
}

} // namespace

int32 strnlen16(const char16* text, int32 maxCount)
{
    if (text == nullptr)
        return 0;
    int32 n = 0;
    while (n < maxCount && text[n] != 0)
        ++n;
    return n;
}

void copyString16(char16* dst, int32 dstCount, const char16* src)
{
    if (dst == nullptr || dstCount <= 0)
        return;
    int32 n = 0;
    if (src != nullptr)
    {
        while (n < dstCount - 1 && src[n] != 0)
        {
            dst[n] = src[n];
            ++n;
        }
        // Cut before a high surrogate whose partner does not fit.
        if (n > 0 && src[n] != 0 && isHighSurrogate(dst[n - 1]))
            --n;
    }
    for (int32 i = n; i < dstCount; ++i)
        dst[i] = 0;
}

void copyString8(char8* dst, int32 dstSize, const char8* src)
{
    if (dst == nullptr || dstSize <= 0)
        return;
    int32 n = 0;
    if (src != nullptr)
    {
        while (n < dstSize - 1 && src[n] != 0)
            ++n;
        // Truncated inside a multi-byte sequence: cut before its lead byte.
        if (src[n] != 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80)
        {
            while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80)
                --n;
        }
        for (int32 i = 0; i < n; ++i)
            dst[i] = src[i];
    }
    for (int32 i = n; i < dstSize; ++i)
        dst[i] = 0;
}

void utf8ToString16(char16* dst, int32 dstCount, const char8* src)
{
    if (dst == nullptr || dstCount <= 0)
        return;
    int32 n = 0;
    if (src != nullptr)
    {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(src);
        while (*p != 0)
        {
            int32 used = 1;
            char32_t cp = decodeUtf8(p, used);
            int32 units = cp >= 0x10000 ? 2 : 1;
            if (n + units > dstCount - 1)
                break;
            if (units == 2)
            {
                cp -= 0x10000;
                dst[n++] = static_cast<char16>(0xD800 + (cp >> 10));
                dst[n++] = static_cast<char16>(0xDC00 + (cp & 0x3FF));
            }
            else
            {
                dst[n++] = static_cast<char16>(cp);
            }
            p += used;
        }
    }
    for (int32 i = n; i < dstCount; ++i)
        dst[i] = 0;
}

void string16ToUtf8(char8* dst, int32 dstSize, const char16* src)
{
    if (dst == nullptr || dstSize <= 0)
        return;
    int32 n = 0;
    if (src != nullptr)
    {
        for (int32 i = 0; src[i] != 0;)
        {
            char32_t cp = src[i];
            int32 step = 1;
            if (isHighSurrogate(src[i]) && isLowSurrogate(src[i + 1]))
            {
                cp = 0x10000 + ((static_cast<char32_t>(src[i]) - 0xD800) << 10) + (src[i + 1] - 0xDC00);
                step = 2;
            }
            else if (isHighSurrogate(src[i]) || isLowSurrogate(src[i]))
            {
                cp = 0xFFFD;
            }
            unsigned char bytes[4];
            int32 count = 0;
            if (cp < 0x80)
            {
                bytes[count++] = static_cast<unsigned char>(cp);
            }
            else if (cp < 0x800)
            {
                bytes[count++] = static_cast<unsigned char>(0xC0 | (cp >> 6));
                bytes[count++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            }
            else if (cp < 0x10000)
            {
                bytes[count++] = static_cast<unsigned char>(0xE0 | (cp >> 12));
                bytes[count++] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
                bytes[count++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            }
            else
            {
                bytes[count++] = static_cast<unsigned char>(0xF0 | (cp >> 18));
                bytes[count++] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
                bytes[count++] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
                bytes[count++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            }
            if (n + count > dstSize - 1)
                break;
            for (int32 k = 0; k < count; ++k)
                dst[n++] = static_cast<char8>(bytes[k]);
            i += step;
        }
    }
    for (int32 i = n; i < dstSize; ++i)
        dst[i] = 0;
}

bool string16Equal(const char16* a, const char16* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    while (*a != 0 && *a == *b)
    {
        ++a;
        ++b;
    }
    return *a == *b;
}

} // namespace Vst3
