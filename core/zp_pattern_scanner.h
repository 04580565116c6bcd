#pragma once

#include "core/zp_string.h"

#include <cstdint>

// Reads the fields of a text that was written with a formatter pattern ("{0;.2} dB", "{0},{1}").
// Pattern and text are walked together: a literal pattern character must equal the text character,
// a run of blanks in the pattern matches a run of blanks in the text (an empty run too), "{{" and
// "}}" match single braces, and a placeholder captures the text up to the next literal pattern
// character, or up to the next blank when the pattern continues with a blank or ends. Scanning stops
// at the first mismatch or at the end of either text; the field count is the highest placeholder
// number reached + 1. A pattern ending inside a placeholder throws "Formatting string ends in an
// argument specification.".
class ZpPatternScanner
{
public:
    static constexpr int32_t kMaxFields = 32;

    ZpPatternScanner(const ZpString& pattern, const ZpString& text);

    int32_t GetFieldCount() const noexcept { return mCount; }
    ZpString GetField(int32_t number) const;
    bool IsHexField(int32_t number) const noexcept;

    // Readers take the fields in number order. ReadReal: ZpString::ToDouble of the field.
    double ReadReal();
    // ZpString::ToInteger of the field, radix 16 for a hexadecimal placeholder ("x"), else 10.
    int64_t ReadInt64();
    // As ReadInt64, but a field of which no character can be read cuts the field count to the
    // number of fields read before it, so that a check of the count fails.
    int32_t ReadInt32();
    int16_t ReadInt16();

private:
    struct Field
    {
        ZpString mText;
        bool mHex = false;
        bool mSet = false;
    };
    int64_t ReadChecked();

    Field mFields[kMaxFields];
    int32_t mCount = 0;
    int32_t mNext = 0;
};
