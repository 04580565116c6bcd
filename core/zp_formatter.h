#pragma once

#include "core/zp_string.h"

#include <concepts>
#include <cstdint>

// Builds text from a pattern with numbered placeholders: "{0}", "{1;.2}", "{0x;02}", "{0:02}".
// Format letters after the number: "x" hexadecimal, "+" plus sign for positive numbers,
// "0" or a blank followed by up to two digits: pad character and width (integers), "." followed by
// up to two digits: decimals of reals (default 4); ";" and ":" are separators. "{{" gives "{" and
// "}}" gives "}". The pattern is parsed once; arguments are then supplied in number order (0, 1,
// ...) and each lands where its placeholder stood, whatever the order of the numbers ("{1} of {0}"
// with a and b gives "b of a").
//
// Errors: a pattern ending inside a placeholder throws "Formatting string ends in an argument
// specification."; a placeholder number outside 0-31 throws "Invalid argument number in a formatting
// string." (both code 0, at construction). Arguments beyond the pattern's numbers, or for numbers the
// pattern does not use, are ignored.
//
// A handle to a shared, reference-counted body; it belongs to the thread that created it. The body
// stays inside the formatter until the formatter is first copied; copies share one body on the heap.
class ZpFormatter
{
public:
    static constexpr int32_t kMaxPlaceholders = 32;

    explicit ZpFormatter(const ZpString& pattern);
    // Copies share the body; the first copy moves it to the heap (which may throw "Out of memory.").
    ZpFormatter(const ZpFormatter& other);
    ZpFormatter& operator=(const ZpFormatter& other);
    ~ZpFormatter();

    // Supply the next argument; each returns the formatter so that calls chain.
    ZpFormatter& AddText(const char* text);
    ZpFormatter& AddString(const ZpString& text);
    // "+" (flag) when above 0; decimal or upper-case hexadecimal digits, pad characters in front up to
    // the width, a minus sign in front of the pad characters.
    ZpFormatter& AddInteger(int64_t value);
    // "+" (flag) when not 0.
    ZpFormatter& AddUnsigned(uint64_t value);
    // "+" (flag) when above 1e-20; fixed-point with the placeholder's decimals (ZpString::FromDouble).
    ZpFormatter& AddReal(double value);

    // Overloads by argument type, for generic code.
    ZpFormatter& Add(const char* text) { return AddText(text); }
    ZpFormatter& Add(const ZpString& text) { return AddString(text); }
    ZpFormatter& Add(double value) { return AddReal(value); }
    ZpFormatter& Add(float value) { return AddReal(static_cast<double>(value)); }
    template <std::signed_integral T>
    ZpFormatter& Add(T value)
    {
        return AddInteger(static_cast<int64_t>(value));
    }
    template <std::unsigned_integral T>
    ZpFormatter& Add(T value)
    {
        return AddUnsigned(static_cast<uint64_t>(value));
    }

    // The text in its present state (numbers not supplied yet leave nothing at their place).
    ZpString GetText() const;
    // Highest placeholder number of the pattern + 1.
    int32_t GetCount() const noexcept;

private:
    struct Body;
    // Reads the pattern into the (new) body.
    void ParsePattern(const ZpString& pattern);
    // Position of the next argument's placeholder (-1: none), advancing to the following number.
    int32_t Take() noexcept;
    // Moves the later placeholders behind count characters inserted for number.
    void Shift(int32_t number, int32_t count) noexcept;
    void Insert(const ZpString& rendered);
    void InsertWide(const char16_t* characters, int32_t count);

    // The body on the heap, where copies can share it (moved there from the inline storage).
    Body* Share() const;
    bool IsInline() const noexcept { return mBody == reinterpret_cast<const Body*>(mInline); }

    static constexpr size_t kInlineSize = 688;
    mutable Body* mBody; // the inline body, or one reference to a shared one
    alignas(8) mutable unsigned char mInline[kInlineSize];
};

// Formats pattern (not translated) with the arguments in order: ZpFormat("{0;.2} dB", gain).
template <class... Args>
ZpString ZpFormat(const ZpString& pattern, const Args&... args)
{
    ZpFormatter formatter(pattern);
    (formatter.Add(args), ...);
    return formatter.GetText();
}
