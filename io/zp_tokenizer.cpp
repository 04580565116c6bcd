#include "io/zp_tokenizer.h"

#include <cstring>
#include <string>

#include "io/zp_encoding.h"
#include "io/zp_io_internal.h"

using namespace ZpLibraryInternals;

ZpTokenizer::ZpTokenizer(const ZpString& text)
{
    SetCharClasses(nullptr, nullptr);
    SetLine(text);
}

ZpTokenizer::ZpTokenizer(ZpTextReader& reader)
    : mReader(&reader)
{
    SetCharClasses(nullptr, nullptr);
    SetLine(ZpString());
    mLineAvailable = false;
}

void ZpTokenizer::SetCharClasses(const char* separators, const char* delimiters)
{
    memset(mClasses, kWord, sizeof(mClasses));
    memset(mClasses, kSeparator, 33);
    if (separators != nullptr)
        for (const char* p = separators; *p != 0; ++p)
            mClasses[uint8_t(*p)] = kSeparator;
    if (delimiters != nullptr)
        for (const char* p = delimiters; *p != 0; ++p)
            mClasses[uint8_t(*p)] = kDelimiter;
}

void ZpTokenizer::SetLine(const ZpString& line)
{
    if (&line != &mLine)
        mLine = line;
    mChars = mLine.GetWideText();
    mLength = mLine.GetLength();
    mPosition = 0;
    mLineAvailable = true;
}

bool ZpTokenizer::FetchLine()
{
    for (;;)
    {
        if (mLineAvailable && mPosition <= mLength)
            return true;
        mLineAvailable = false;
        if (mReader == nullptr || mEnd)
        {
            mEnd = true;
            return false;
        }
        // The line is read into the tokenizer's own string, whose block is then reused.
        if (!mReader->ReadLine(mLine))
        {
            mLine.Clear();
            mEnd = true;
            return false;
        }
        SetLine(mLine);
    }
}

bool ZpTokenizer::HasData()
{
    if (mLineAvailable && mPosition < mLength)
        return true;
    if (mReader != nullptr && !mEnd)
    {
        ZpString line;
        if (mReader->ReadLine(line))
        {
            SetLine(line);
            return true;
        }
    }
    mLineAvailable = false;
    mEnd = true;
    return false;
}

void ZpTokenizer::ThrowNoEnd()
{
    mEnd = true;
    ZpThrowInvalidContents("No ending delimiter found.");
}

void ZpTokenizer::ThrowRunTooLong()
{
    ZpThrowDocumentTooLarge();
}

namespace {

// One-character literals for the ASCII delimiters: returning one costs no allocation.
constexpr char kAsciiLiterals[128][2] = {
#define ZP_CHAR_ROW(b)                                                                                                 \
    {char(b), 0}, {char(b + 1), 0}, {char(b + 2), 0}, {char(b + 3), 0}, {char(b + 4), 0}, {char(b + 5), 0},            \
        {char(b + 6), 0},                                                                                              \
    {                                                                                                                  \
        char(b + 7), 0                                                                                                 \
    }
    ZP_CHAR_ROW(0),  ZP_CHAR_ROW(8),   ZP_CHAR_ROW(16),  ZP_CHAR_ROW(24), ZP_CHAR_ROW(32), ZP_CHAR_ROW(40),
    ZP_CHAR_ROW(48), ZP_CHAR_ROW(56),  ZP_CHAR_ROW(64),  ZP_CHAR_ROW(72), ZP_CHAR_ROW(80), ZP_CHAR_ROW(88),
    ZP_CHAR_ROW(96), ZP_CHAR_ROW(104), ZP_CHAR_ROW(112), ZP_CHAR_ROW(120)
#undef ZP_CHAR_ROW
};

ZpString oneChar(char16_t c)
{
    if (c > 0 && c < 128)
        return ZpString(kAsciiLiterals[c]);
    return ZpString::FromChar(c);
}

} // namespace

char16_t ZpTokenizer::PeekNonSeparator()
{
    while (Fetch() && ClassOf(mChars[mPosition]) == kSeparator)
        ++mPosition;
    return mEnd ? char16_t(0) : mChars[mPosition];
}

bool ZpTokenizer::ReadWordView(const char16_t*& chars, int32_t& length)
{
    while (Fetch() && ClassOf(mChars[mPosition]) == kSeparator)
        ++mPosition;
    if (mEnd || ClassOf(mChars[mPosition]) == kDelimiter)
        return false;
    const int32_t start = mPosition;
    uint8_t cls;
    while ((cls = ClassOf(mChars[mPosition])) == kWord)
        ++mPosition;
    chars = mChars + start;
    length = mPosition - start;
    if (cls == kSeparator)
        ++mPosition;
    return true;
}

ZpString ZpTokenizer::ReadToken()
{
    while (Fetch() && ClassOf(mChars[mPosition]) == kSeparator)
        ++mPosition;
    if (mEnd)
        return ZpString();
    const char16_t first = mChars[mPosition];
    if (ClassOf(first) == kDelimiter)
        return oneChar(first);
    const int32_t start = mPosition;
    // The virtual 0 at the line's end is a separator, so the scan stops at the latest there.
    uint8_t cls;
    while ((cls = ClassOf(mChars[mPosition])) == kWord)
        ++mPosition;
    ZpString token(mChars + start, mPosition - start);
    if (cls == kSeparator)
        ++mPosition;
    return token;
}

char16_t ZpTokenizer::ReadDelimiterAfterSeparators()
{
    while (Fetch() && ClassOf(mChars[mPosition]) == kSeparator)
        ++mPosition;
    if (mEnd)
        return 0;
    const char16_t c = mChars[mPosition];
    if (ClassOf(c) != kDelimiter)
        return 0;
    ++mPosition;
    return c;
}

char16_t ZpTokenizer::ReadNonBlank()
{
    while (Fetch() && mChars[mPosition] <= 32)
        ++mPosition;
    if (mEnd)
        return 0;
    return mChars[mPosition++];
}

ZpString ZpTokenizer::TakeScratch()
{
    // One allocation of the exact size; the scratch block stays for the next run.
    const int32_t n = mScratch.GetLength();
    if (n == 0)
        return ZpString();
    if (n == 1 && mScratch[0] == u' ')
        return ZpString(" ");
    return ZpString(mScratch.GetWideChars(), n);
}

ZpString ZpTokenizer::ReadWordsUntil(char16_t stop)
{
    const ZpString& words = ReadWordsUntilView(stop);
    return &words == &mScratch ? TakeScratch() : words;
}

const ZpString& ZpTokenizer::ReadWordsUntilView(char16_t stop)
{
    static const ZpString kNothing, kBlank(" ");
    bool skipped = false;
    while (Fetch() && mChars[mPosition] <= 32)
    {
        ++mPosition;
        skipped = true;
    }
    // Mostly nothing or a blank run comes before stop (markup between tags): answered with a
    // literal, the scratch untouched.
    if (mEnd)
        return kNothing;
    if (mChars[mPosition] == stop)
    {
        ++mPosition;
        return skipped ? kBlank : kNothing;
    }
    ZpString& result = mScratch;
    if (result.GetReferenceCount() == 1)
        result.SetLength(0);
    else
        result.Clear();
    for (;;)
    {
        if (skipped || result.GetLength() != 0)
            result.AppendChar(u' ');
        const int32_t start = mPosition++;
        while (mPosition < mLength && mChars[mPosition] > 32 && mChars[mPosition] != stop)
            ++mPosition;
        result.AppendWide(mChars + start, mPosition - start);
        CheckRun(result.GetLength());
        if (mPosition < mLength && mChars[mPosition] == stop)
        {
            ++mPosition;
            return result;
        }
        skipped = false;
        while (Fetch() && mChars[mPosition] <= 32)
        {
            ++mPosition;
            skipped = true;
        }
        if (mEnd)
            return result;
        if (mChars[mPosition] == stop)
        {
            ++mPosition;
            if (skipped)
                result.AppendChar(u' ');
            return result;
        }
    }
}

ZpString ZpTokenizer::ReadUntilChar(char16_t stop, bool collapse)
{
    if (collapse)
    {
        // As ReadWordsUntil, but the end of the data is an error.
        ZpString result;
        for (;;)
        {
            bool skipped = false;
            while (Fetch() && mChars[mPosition] <= 32)
            {
                ++mPosition;
                skipped = true;
            }
            if (mEnd)
                ThrowNoEnd();
            const int32_t start = mPosition++;
            if (mChars[start] == stop)
            {
                if (skipped)
                    result.AppendChar(u' ');
                return result;
            }
            if (skipped || result.GetLength() != 0)
                result.AppendChar(u' ');
            while (mPosition < mLength && mChars[mPosition] > 32 && mChars[mPosition] != stop)
                ++mPosition;
            result.AppendWide(mChars + start, mPosition - start);
            CheckRun(result.GetLength());
            if (mPosition < mLength && mChars[mPosition] == stop)
            {
                ++mPosition;
                return result;
            }
        }
    }
    // A run that ends on its own line becomes a string of its exact size.
    if (Fetch())
    {
        const char16_t* end = std::char_traits<char16_t>::find(mChars + mPosition, size_t(mLength - mPosition), stop);
        if (end != nullptr)
        {
            const int32_t start = mPosition;
            mPosition = int32_t(end - mChars) + 1;
            return start + 1 == mPosition ? ZpString() : ZpString(mChars + start, mPosition - 1 - start);
        }
    }
    ZpString result;
    for (;;)
    {
        if (!Fetch())
            ThrowNoEnd();
        const int32_t start = mPosition;
        while (mPosition < mLength && mChars[mPosition] != stop)
            ++mPosition;
        if (mPosition > start)
            result.AppendWide(mChars + start, mPosition - start);
        CheckRun(result.GetLength());
        if (mPosition < mLength)
        {
            ++mPosition;
            return result;
        }
        // The line break inside the run vanishes.
        mPosition = mLength + 1;
    }
}

bool ZpTokenizer::ReadUntilCharView(char16_t stop, const char16_t*& chars, int32_t& length)
{
    if (!Fetch())
        return false;
    const char16_t* end = std::char_traits<char16_t>::find(mChars + mPosition, size_t(mLength - mPosition), stop);
    if (end == nullptr)
        return false;
    chars = mChars + mPosition;
    length = int32_t(end - chars);
    mPosition = int32_t(end - mChars) + 1;
    return true;
}

ZpString ZpTokenizer::ReadUntilText(const ZpString& terminator)
{
    ZpString term = terminator;
    const char16_t* t = term.GetWideText();
    const int32_t termLength = term.GetLength();
    ZpString result;
    for (;;)
    {
        while (Fetch() && mChars[mPosition] < 33)
            ++mPosition;
        if (mEnd)
            ThrowNoEnd();
        // The word is scanned only up to the terminator: the rest of the line stays unread, so
        // many comments in one long word cost linear time.
        const int32_t start = mPosition;
        int32_t found = -1;
        while (mPosition < mLength && mChars[mPosition] >= 33)
        {
            if (termLength > 0 && mChars[mPosition] == t[0] && mPosition + termLength <= mLength &&
                memcmp(mChars + mPosition, t, size_t(termLength) * sizeof(char16_t)) == 0)
            {
                found = mPosition - start;
                break;
            }
            ++mPosition;
        }
        const int32_t wordLength = mPosition - start;
        const int32_t keep = found >= 0 ? found : wordLength;
        if (keep > 0)
        {
            if (result.GetLength() != 0)
                result.AppendChar(u' ');
            result.AppendWide(mChars + start, keep);
            CheckRun(result.GetLength());
        }
        if (found >= 0)
        {
            mPosition = start + found + termLength;
            return result;
        }
    }
}
