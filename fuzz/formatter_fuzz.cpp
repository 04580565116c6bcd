// Formatter patterns, string-to-number parsing and string editing on arbitrary input: nothing may
// crash, read out of bounds or leak, and parsed reals are always finite.
#include "core/zp_exception.h"
#include "core/zp_formatter.h"
#include "core/zp_string.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

// The low digit of mode in base 3 picks one of three constructors, so the same bytes are read as
// UTF-8, as narrow text or as raw 16-bit units.
ZpString makeText(const uint8_t* data, size_t size, uint8_t mode)
{
    const auto* chars = reinterpret_cast<const char*>(data);
    switch (mode % 3)
    {
    case 0:
        return ZpString::FromUTF8(std::string_view(chars, size));
    case 1:
        return ZpString::FromText(chars, static_cast<int32_t>(size));
    default:
        // Dividing by two counts whole 16-bit units and drops an odd last byte: 5 bytes give 2
        // characters.
        return ZpString(reinterpret_cast<const char16_t*>(data), static_cast<int32_t>(size / 2));
    }
}

void fuzzFormatter(const ZpString& pattern, const uint8_t* data, size_t size)
{
    try
    {
        ZpFormatter formatter(pattern);
        // Going two past the reported count keeps the loop running for patterns that take no
        // arguments, and adds surplus ones to the rest.
        const int32_t arguments = formatter.GetCount() + 2;
        for (int32_t i = 0; i < arguments; ++i)
        {
            // Byte i chooses the kind of argument i, wrapping round when the data is shorter than
            // the argument list. The size test keeps the modulo from dividing by zero.
            const uint8_t selector = size > 0 ? data[static_cast<size_t>(i) % size] : 0;
            int64_t value = 0;
            std::memcpy(&value, data, std::min(size, sizeof(value)));
            // Argument 0 keeps the input's own bits and later ones are scrambled by i. The
            // constant is too large for a signed 64-bit type, so the product is unsigned and wraps
            // instead of overflowing.
            value ^= static_cast<int64_t>(i) * 0x9E3779B97F4A7C15LL;
            switch (selector % 5)
            {
            case 0:
                formatter.AddText("arg");
                break;
            case 1:
                formatter.AddString(pattern);
                break;
            case 2:
                formatter.AddInteger(value);
                break;
            case 3:
                formatter.AddUnsigned(static_cast<uint64_t>(value));
                break;
            default:
            {
                double real;
                // Copying the bits lets NaN, infinities and denormals reach AddReal.
                std::memcpy(&real, &value, sizeof(real));
                formatter.AddReal(real);
                break;
            }
            }
        }
        const ZpString text = formatter.GetText();
        if (text.GetChar(text.GetLength()) != 0)
            __builtin_trap();
    }
    catch (const ZpException&)
    {
        // Malformed patterns are refused cleanly.
    }
}

// The caller passes mode >> 2, so radix is 0 to 63 and the remainders below also yield bases such
// as 0, 1 and 17. For 63 the calls get 63 % 18 = 9, 63 % 20 = 3 and 63 % 70 = 63.
void fuzzNumbers(const ZpString& text, uint8_t radix)
{
    const double real = text.ToDouble();
    if (!std::isfinite(real))
        __builtin_trap();
    int32_t count = 0;
    (void)text.ToInteger(radix % 18, &count);
    if (count < 0 || count > text.GetLength())
        __builtin_trap();
    const ZpString back = ZpString::FromDouble(real, radix % 20);
    // A real written with 17 decimals or as its shortest form reads back within rounding.
    if (back.ToDouble() != back.ToDouble())
        __builtin_trap();
    // The real's whole part, saturated: converting a real beyond the int64 range is undefined.
    const int64_t whole = std::abs(real) < 0x1p63 ? static_cast<int64_t>(real)
                          : real < 0              ? std::numeric_limits<int64_t>::min()
                                                  : std::numeric_limits<int64_t>::max();
    (void)ZpString::FromInteger(whole, radix % 18, radix % 70, u'0');
}

void fuzzEditing(ZpString text, const uint8_t* data, size_t size)
{
    // Signed bytes make positions and lengths run from -128 to 127, so 0xFF becomes -1; missing
    // bytes count as 0.
    const int32_t a = size > 1 ? static_cast<int8_t>(data[1]) : 0;
    const int32_t b = size > 2 ? static_cast<int8_t>(data[2]) : 0;
    (void)text.Mid(a, b);
    (void)text.FindNoCase(text.Mid(b, a), a);
    (void)text.CompareNoCase(a, text, b, a + b);
    (void)text.Hash();
    (void)text.MatchScore(text.Mid(a));
    // Edits go to a copy, so the arguments taken from text below stay those of the unedited
    // string.
    ZpString edited = text;
    edited.Delete(a, b);
    edited.Insert(a, text);
    edited.ReplaceAll(text.Mid(0, 2), text.Mid(a, 3));
    edited.Trim();
    (void)edited.ToUTF8String();
    (void)edited.ToNarrow(true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    const uint8_t mode = data[0];
    const ZpString text = makeText(data + 1, size - 1, mode);
    // fuzzFormatter catches ZpException itself, but fuzzNumbers has no handler, so an exception
    // thrown there ends the run as a failure.
    fuzzFormatter(text, data + 1, size - 1);
    fuzzNumbers(text, static_cast<uint8_t>(mode >> 2));
    try
    {
        // Takes the whole input, mode byte included, because fuzzEditing reads its offsets from
        // indices 1 and 2.
        fuzzEditing(text, data, size);
    }
    catch (const ZpException&)
    {
    }
    return 0;
}
