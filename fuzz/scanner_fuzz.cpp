// Pattern scanner, date-time parsing and identifier lookup on arbitrary text. Input: the first byte
// picks an identifier set, then a pattern and a text separated by the first 0 byte (UTF-8 each).
#include "core/zp_datetime.h"
#include "core/zp_exception.h"
#include "core/zp_identifier_table.h"
#include "core/zp_text_utils.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The remainder keeps the set within 0 to kZpIdentifierSetCount - 1, so the casts below name
    // an existing set.
    const int32_t set = data[0] % kZpIdentifierSetCount;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t split = rest.find('\0');
    // The separating zero belongs to neither part, and later zeros stay in the text. Without one
    // the bytes are halved: "abcde" gives the pattern "ab" and the text "cde".
    std::string_view patternBytes =
        split == std::string_view::npos ? rest.substr(0, rest.size() / 2) : rest.substr(0, split);
    std::string_view textBytes =
        split == std::string_view::npos ? rest.substr(rest.size() / 2) : rest.substr(split + 1);
    ZpString pattern = ZpString::FromUTF8(patternBytes);
    ZpString text = ZpString::FromUTF8(textBytes);

    try
    {
        ZpTextScanner scanner(pattern, text);
        if (scanner.GetCount() < 0)
            __builtin_trap();
        int64_t wide = 0;
        int32_t value = 0;
        int16_t half = 0;
        int8_t small = 0;
        ZpString field;
        // The reads ignore what the pattern asks for, so mismatched types and reads beyond the
        // last field are covered.
        for (int32_t i = 0; i < 40; ++i)
            scanner.ReadInt32(value).ReadInt64(wide).ReadInt16(half).ReadInt8(small).ReadString(field);
    }
    catch (const ZpException&)
    {
    }

    try
    {
        ZpDateTime value;
        value.Parse(text);
        (void)value.ToSeconds();
        (void)value.DayOfYear();
        ZpString back = value.ToString();
        ZpDateTime again;
        again.Parse(back);
    }
    catch (const ZpException&)
    {
    }
    // These calls stand outside any try block: an exception from them ends the run as a finding,
    // unlike one from Parse above.
    ZpDateTime date;
    date.ParseDate(text);
    date.ParseTime(pattern);
    (void)date.TimeToString(true);

    try
    {
        // An unknown identifier may be refused by an exception, but a returned index must be
        // usable; -1 would trap.
        int32_t index = ZpParseIdentifier(static_cast<ZpIdentifierSet>(set), text);
        if (index < 0 || index >= ZpGetIdentifierCount(static_cast<ZpIdentifierSet>(set)))
            __builtin_trap();
    }
    catch (const ZpException&)
    {
    }
    // With fewer than 8 bytes of text the frequency stays 0; otherwise it can be any bit pattern,
    // NaN included. The bytes may be unaligned, hence memcpy.
    double frequency = 0;
    if (textBytes.size() >= sizeof(double))
        std::memcpy(&frequency, textBytes.data(), sizeof(double));
    (void)ZpNoteNameOfFrequency(frequency);
    return 0;
}
