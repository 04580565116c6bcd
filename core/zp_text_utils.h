#pragma once

#include "core/zp_string.h"
#include "core/zp_string_list.h"

#include <cstdint>

// Character filters: which characters an edit field accepts. Filters are stateless; characters are
// compared as whole 16-bit values, so nothing outside the listed ASCII ranges passes a filter other
// than AllFilter.
namespace ZpCharFilter {

class Interface
{
public:
    virtual bool Accept(char16_t character) const = 0;
    // Kind code reported to the edit controls.
    virtual uint8_t GetKind() const = 0;

protected:
    Interface() = default;
    Interface(const Interface&) = default;
    Interface& operator=(const Interface&) = default;
    ~Interface() = default;
};

// a-z, A-Z; kind 1.
class LettersFilter final : public Interface
{
public:
    bool Accept(char16_t character) const override;
    uint8_t GetKind() const override { return 1; }
};

// 0-9, "-"; kind 2.
class IntegerFilter final : public Interface
{
public:
    bool Accept(char16_t character) const override;
    uint8_t GetKind() const override { return 2; }
};

// a-z, A-Z, 0-9; kind 3.
class AlphaStrictFilter final : public Interface
{
public:
    bool Accept(char16_t character) const override;
    uint8_t GetKind() const override { return 3; }
};

// 0-9, "-", "."; kind 6.
class FloatFilter final : public Interface
{
public:
    bool Accept(char16_t character) const override;
    uint8_t GetKind() const override { return 6; }
};

// a-z, A-Z, 0-9, "-", ".", blank; kind 7.
class AlphaFilter final : public Interface
{
public:
    bool Accept(char16_t character) const override;
    uint8_t GetKind() const override { return 7; }
};

// 0-9, a-f, A-F; kind 10.
class IntegerHexaFilter final : public Interface
{
public:
    bool Accept(char16_t character) const override;
    uint8_t GetKind() const override { return 10; }
};

// Every character; kind 23.
class AllFilter final : public Interface
{
public:
    bool Accept(char16_t) const override { return true; }
    uint8_t GetKind() const override { return 23; }
};

} // namespace ZpCharFilter

// Reads values back out of a text by a placeholder pattern, the inverse of ZpFormatter: "{0:02}:{1:02}"
// over "12:30" captures "12" and "30". Literal pattern characters must match; a blank or control
// character in the pattern matches a run of characters with codes 1-32; a placeholder captures up to
// the character that follows it in the pattern (up to the next character with code 32 or less when
// that is a blank, a control character or the end). Scanning stops quietly at the first mismatch or
// at the end of either text; GetCount tells how many fields were reached. Fields 0-31 exist; a
// placeholder number outside them captures nothing.
//
// A handle to a shared body; copies share it.
class ZpTextScanner
{
public:
    static constexpr int32_t kMaxFields = 32;

    // Scans text by pattern. A pattern ending inside a placeholder's format throws "Formatting
    // string ends in an argument specification." (code 0, untranslated).
    ZpTextScanner(const ZpString& pattern, const ZpString& text);
    ZpTextScanner(const ZpTextScanner& other) noexcept;
    ZpTextScanner& operator=(const ZpTextScanner& other) noexcept;
    ~ZpTextScanner();

    // The next field as an integer (radix 16 when its placeholder had "x"); nothing when every
    // reached field was read.
    ZpTextScanner& ReadInt64(int64_t& out);
    // The same truncated to the width; a field without digits gives 0 and ends the reading (the count
    // becomes the number of fields read before it).
    ZpTextScanner& ReadInt32(int32_t& out);
    ZpTextScanner& ReadInt16(int16_t& out);
    ZpTextScanner& ReadInt8(int8_t& out);
    // The next field's text (for readers of other value types); empty when nothing is left.
    ZpTextScanner& ReadString(ZpString& out);

    // Number of fields reached (reduced when an integer read found no digits).
    int32_t GetCount() const noexcept;
    // Number of the next field to read.
    int32_t GetNext() const noexcept;
    // Captured text of field (empty outside 0-31).
    ZpString GetField(int32_t field) const;
    // Placeholder flags of field: bit 0 "x", bit 1 "+".
    uint8_t GetFieldFlags(int32_t field) const noexcept;

private:
    struct Body;
    void Scan(const ZpString& pattern, const ZpString& text);
    // Reads the next field as an integer; false when there is none to read.
    bool ReadInteger(int64_t& value, int32_t& digits);
    template <class T>
    ZpTextScanner& ReadNarrow(T& out);

    Body* mBody; // owns one reference
};

// Colour text RRGGBBAA: eight upper-case hexadecimal digits (opaque orange gives FF8000FF).
ZpString ZpColorToHexString(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);

// "a,b": the text form of an integer pair (sizes).
ZpString ZpFormatIntPair(int32_t a, int32_t b);

// Replaces in text each name by the value of the same index (ReplaceAll, pair by pair in list
// order) and repeats whole passes until one replaces nothing, at most maxPasses of them (names that
// bring themselves back in end there). Returns the number of replacements.
int32_t ZpReplaceAllRepeatedly(ZpString& text, const ZpStringList& names, const ZpStringList& values,
                               int32_t maxPasses = 16);

// Note name with octave of a frequency in Hz, A4 = 440 Hz ("A4", "C#5", "A-1"); empty for 0,
// negative and non-finite frequencies and those below the name range.
ZpString ZpNoteNameOfFrequency(double frequency);
