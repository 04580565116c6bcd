/*
 * Tests single characters against ASCII sets, reads values out of a text by a placeholder pattern,
 * and builds or rewrites small texts. The scanner does its matching in the constructor: Scan
 * stores captures by placeholder number in a shared Body, and the Read methods then walk the
 * fields upward from number 0, whatever their order in the pattern. Copies share the read
 * position, so reading through one moves the others on.
 */
#include "core/zp_text_utils.h"

#include "core/zp_exception.h"
#include "core/zp_formatter.h"

#include <algorithm>
#include <atomic>
#include <cmath>

// ---------------------------------------------------------------- character filters

namespace {

bool IsLetter(char16_t c) noexcept
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsDigit(char16_t c) noexcept
{
    return c >= u'0' && c <= u'9';
}

} // namespace

bool ZpCharFilter::LettersFilter::Accept(char16_t character) const
{
    return IsLetter(character);
}

bool ZpCharFilter::IntegerFilter::Accept(char16_t character) const
{
    return IsDigit(character) || character == u'-';
}

bool ZpCharFilter::AlphaStrictFilter::Accept(char16_t character) const
{
    return IsLetter(character) || IsDigit(character);
}

bool ZpCharFilter::FloatFilter::Accept(char16_t character) const
{
    // Judges the character alone, not its place in the text, so each character of "1-2.3" passes.
    return IsDigit(character) || character == u'-' || character == u'.';
}

bool ZpCharFilter::AlphaFilter::Accept(char16_t character) const
{
    return IsLetter(character) || IsDigit(character) || character == u'-' || character == u'.' || character == u' ';
}

bool ZpCharFilter::IntegerHexaFilter::Accept(char16_t character) const
{
    return IsDigit(character) || (character >= u'a' && character <= u'f') || (character >= u'A' && character <= u'F');
}

// ---------------------------------------------------------------- text scanner

struct ZpTextScanner::Body
{
    // Starts at 1 for the handle that creates the body. Only this counter is atomic; mCount and
    // mNext are plain integers.
    std::atomic<int32_t> mReferences{1};
    struct Field
    {
        ZpString mText;
        uint8_t mFlags = 0;
    };
    Field mFields[kMaxFields];
    ZpString mText;
    // Placeholders reached, including those whose number repeats or lies outside 0-31, so it can
    // exceed the number of fields filled.
    int32_t mCount = 0;
    int32_t mNext = 0;
};

namespace {

constexpr uint8_t kFlagHex = 1;
constexpr uint8_t kFlagPlus = 2;

// Reads a decimal number from at most maxDigits characters of pattern at position; advances position
// past the characters used.
int64_t ReadPatternNumber(const ZpString& pattern, int32_t& position, int32_t maxCharacters)
{
    int32_t used = 0;
    int64_t value = pattern.Mid(position, maxCharacters).ToInteger(10, &used);
    position += used;
    return value;
}

} // namespace

ZpTextScanner::ZpTextScanner(const ZpString& pattern, const ZpString& text)
    : mBody(new Body)
{
    try
    {
        mBody->mText = text;
        Scan(pattern, text);
    }
    catch (...)
    {
        // The destructor does not run for an object whose constructor throws, so the body is freed
        // here.
        delete mBody;
        throw;
    }
}

ZpTextScanner::ZpTextScanner(const ZpTextScanner& other) noexcept
    : mBody(other.mBody)
{
    mBody->mReferences.fetch_add(1, std::memory_order_relaxed);
}

ZpTextScanner& ZpTextScanner::operator=(const ZpTextScanner& other) noexcept
{
    // Taking the new reference first keeps the body alive on self-assignment: a count of 1 goes to
    // 2 and back, never through 0.
    other.mBody->mReferences.fetch_add(1, std::memory_order_relaxed);
    if (mBody->mReferences.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete mBody;
    mBody = other.mBody;
    return *this;
}

ZpTextScanner::~ZpTextScanner()
{
    if (mBody->mReferences.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete mBody;
}

// Walks the pattern with i and the text with j. An early return keeps the fields captured so far.
// A placeholder counts only if text is left when it is reached: "{0},{1}" over "5," gives a count
// of 1.
void ZpTextScanner::Scan(const ZpString& pattern, const ZpString& text)
{
    const int32_t patternLength = pattern.GetLength();
    const int32_t textLength = text.GetLength();
    int32_t i = 0;
    int32_t j = 0;
    auto isRunCharacter = [](char16_t c) { return c >= 1 && c <= 32; };
    while (i < patternLength && j < textLength)
    {
        char16_t c = pattern.GetChar(i);
        if (c == u'{' && i + 1 < patternLength && pattern.GetChar(i + 1) == u'{')
        {
            if (text.GetChar(j) != u'{')
                return;
            i += 2;
            ++j;
            continue;
        }
        if (c == u'{')
        {
            ++i;
            // In "{0:02}" this reads 0; the loop below then passes over the colon, takes the next
            // 0 as a format mark, drops the 2 and ends at the brace.
            int64_t number = ReadPatternNumber(pattern, i, 3);
            ++mBody->mCount;
            uint8_t flags = 0;
            for (;;)
            {
                if (i >= patternLength)
                    ZpThrowUntranslated("Formatting string ends in an argument specification.");
                char16_t s = pattern.GetChar(i++);
                if (s == u'}')
                    break;
                if (s == u'x')
                    flags |= kFlagHex;
                else if (s == u'+')
                    flags |= kFlagPlus;
                else if (s == u'0' || s == u' ' || s == u'.')
                    ReadPatternNumber(pattern, i, 2);
            }
            // Capture up to the pattern character that follows, or up to a blank or control character
            // when that is itself one or the pattern ends.
            char16_t delimiter = i < patternLength ? pattern.GetChar(i) : 0;
            int32_t start = j;
            // The delimiter is left for the next turn to match. If the text lacks it, the capture
            // runs to the end of the text and scanning ends.
            if (delimiter <= 32)
            {
                while (j < textLength && text.GetChar(j) > 32)
                    ++j;
            }
            else
            {
                while (j < textLength && text.GetChar(j) != delimiter)
                    ++j;
            }
            // The text has been passed over even when the number has no field, so later
            // placeholders still line up.
            if (number >= 0 && number < kMaxFields)
            {
                Body::Field& field = mBody->mFields[number];
                field.mText = text.Mid(start, j - start);
                field.mFlags = flags;
            }
            continue;
        }
        if (c == u'}')
        {
            // The character after it is the literal to match ("}}" matches "}").
            if (i + 1 >= patternLength || text.GetChar(j) != pattern.GetChar(i + 1))
                return;
            i += 2;
            ++j;
            continue;
        }
        if (c <= 32)
        {
            if (!isRunCharacter(text.GetChar(j)))
                return;
            // The first character is stepped over outright because it may have code 0, which the
            // run test excludes.
            ++i;
            while (i < patternLength && isRunCharacter(pattern.GetChar(i)))
                ++i;
            while (j < textLength && isRunCharacter(text.GetChar(j)))
                ++j;
            continue;
        }
        if (c != text.GetChar(j))
            return;
        ++i;
        ++j;
    }
}

bool ZpTextScanner::ReadInteger(int64_t& value, int32_t& digits)
{
    // The position is left alone here; the callers advance it, as they treat a field without
    // digits differently.
    if (mBody->mNext >= mBody->mCount)
        return false;
    int32_t next = mBody->mNext;
    if (next >= 0 && next < kMaxFields)
    {
        const Body::Field& field = mBody->mFields[next];
        value = field.mText.ToInteger((field.mFlags & kFlagHex) != 0 ? 16 : 10, &digits);
    }
    else
    {
        value = 0;
        digits = 0;
    }
    return true;
}

ZpTextScanner& ZpTextScanner::ReadInt64(int64_t& out)
{
    int64_t value = 0;
    int32_t digits = 0;
    if (ReadInteger(value, digits))
    {
        out = value;
        ++mBody->mNext;
    }
    return *this;
}

template <class T>
ZpTextScanner& ZpTextScanner::ReadNarrow(T& out)
{
    int64_t value = 0;
    int32_t digits = 0;
    if (ReadInteger(value, digits))
    {
        // Keeps the low bits: 300 read into an int8_t gives 44.
        out = static_cast<T>(value);
        // Lowering the count makes later integer reads leave their output alone. With "{0}:{1}"
        // over "12:x", two reads give 12 and 0, and the count drops from 2 to 1.
        if (digits == 0)
            mBody->mCount = mBody->mNext;
        else
            ++mBody->mNext;
    }
    return *this;
}

ZpTextScanner& ZpTextScanner::ReadInt32(int32_t& out)
{
    return ReadNarrow(out);
}

ZpTextScanner& ZpTextScanner::ReadInt16(int16_t& out)
{
    return ReadNarrow(out);
}

ZpTextScanner& ZpTextScanner::ReadInt8(int8_t& out)
{
    return ReadNarrow(out);
}

ZpTextScanner& ZpTextScanner::ReadString(ZpString& out)
{
    if (mBody->mNext < mBody->mCount)
    {
        out = GetField(mBody->mNext);
        ++mBody->mNext;
    }
    else
    {
        // Differs from the integer reads, which leave the output untouched when no field is left.
        out.Clear();
    }
    return *this;
}

int32_t ZpTextScanner::GetCount() const noexcept
{
    return mBody->mCount;
}

int32_t ZpTextScanner::GetNext() const noexcept
{
    return mBody->mNext;
}

ZpString ZpTextScanner::GetField(int32_t field) const
{
    if (field < 0 || field >= kMaxFields)
        return ZpString();
    return mBody->mFields[field].mText;
}

uint8_t ZpTextScanner::GetFieldFlags(int32_t field) const noexcept
{
    if (field < 0 || field >= kMaxFields)
        return 0;
    return mBody->mFields[field].mFlags;
}

// ---------------------------------------------------------------- other texts

ZpString ZpColorToHexString(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    // Zero padding keeps each channel at its fixed place: a red of 10 gives 0A.
    return ZpFormat("{0x;02}{1x;02}{2x;02}{3x;02}", static_cast<uint32_t>(red), static_cast<uint32_t>(green),
                    static_cast<uint32_t>(blue), static_cast<uint32_t>(alpha));
}

ZpString ZpFormatIntPair(int32_t a, int32_t b)
{
    return ZpFormat("{0.6},{1.6}", a, b);
}

namespace {

// C5: 440 x 2^(1/4) Hz.
const double kNoteReferenceFrequency = 440.0 * std::pow(2.0, 0.25);

const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

} // namespace

ZpString ZpNoteNameOfFrequency(double frequency)
{
    // log2 of 0 or a negative value is not finite, and neither are the results for non-finite input:
    // all of them name no note.
    double x = 12.0 * std::log2(frequency / kNoteReferenceFrequency) + 60.0;
    // Must come before the cast below, since converting a non-finite double to an integer is
    // undefined.
    if (!std::isfinite(x))
        return ZpString();
    // Rounds to the nearest semitone, halves upward; floor keeps this right for negative x too.
    double whole = std::floor(x);
    int64_t n = static_cast<int64_t>(whole);
    if (x - whole >= 0.5)
        ++n;
    if (n + 1200 < 0)
        return ZpString();
    // The offset of 100 octaves keeps the index non-negative, so % and / also work for negative
    // octaves. 440 Hz gives n = 57 and index 1257: 1257 % 12 = 9 is "A" and 1257 / 12 - 100 = 4
    // the octave.
    int64_t index = n + 1200;
    ZpString name(kNoteNames[index % 12]);
    name.Append(ZpString::FromInteger(index / 12 - 100));
    return name;
}

int32_t ZpReplaceAllRepeatedly(ZpString& text, const ZpStringList& names, const ZpStringList& values,
                               int32_t maxPasses)
{
    // Surplus entries of the longer list are ignored.
    const int32_t pairs = std::min(names.GetCount(), values.GetCount());
    int32_t total = 0;
    for (int32_t pass = 0; pass < maxPasses; ++pass)
    {
        int32_t replaced = 0;
        // Each pair works on the text left by the pairs before it. With a to b listed before b to
        // c, "a" becomes "c" in one pass; listed the other way round, it takes two.
        for (int32_t i = 0; i < pairs; ++i)
            if (!names[i].IsEmpty())
                replaced += text.ReplaceAll(names[i], values[i]);
        total += replaced;
        if (replaced == 0)
            break;
    }
    return total;
}
