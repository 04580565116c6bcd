#pragma once

#include <cstdint>

#include "core/zp_string.h"

class ZpTextReader;

// Cuts text into words, single-character delimiters and delimited runs. Reads one string held in
// memory, or a text reader line by line. Each line ends with a virtual character 0, a separator, so
// that a line break counts as a blank and a word never runs across lines.
class ZpTokenizer
{
public:
    static constexpr uint8_t kWord = 0;
    static constexpr uint8_t kSeparator = 1;
    static constexpr uint8_t kDelimiter = 2;

    explicit ZpTokenizer(const ZpString& text);
    explicit ZpTokenizer(ZpTextReader& reader); // the reader belongs to the caller
    ZpTokenizer(const ZpTokenizer&) = delete;
    ZpTokenizer& operator=(const ZpTokenizer&) = delete;

    // Codes 0-32 and the separator characters (may be null) become separators, the delimiter
    // characters delimiters, everything else (and every character above 255) word characters.
    void SetCharClasses(const char* separators, const char* delimiters);

    // True when the line has an unread character; otherwise reads the next line of a reader (true
    // even for an empty line). False at the end of the data (end flag set).
    bool HasData();
    bool IsEnd() const { return mEnd; }
    // Bounds the runs that ReadWordsUntil, ReadWordsUntilView, ReadUntilChar and ReadUntilText
    // gather (characters; 0 for none): a longer run throws "Invalid file contents. The document is
    // too large." (code 256) while it is read.
    void SetMaxRunLength(int32_t characters) { mMaxRunLength = characters; }
    // The text reader of the reader form, or null.
    ZpTextReader* GetReader() const { return mReader; }

    // Skips separators; a delimiter is returned as a one-character string and left in place;
    // otherwise the run of word characters (a separator ending it is consumed). "" at the end.
    ZpString ReadToken();
    // As ReadToken, but a word is given as a view into the current line, valid until the next read;
    // false at the end of the data or in front of a delimiter (left in place).
    bool ReadWordView(const char16_t*& chars, int32_t& length);
    // Skips separators and returns the next character without consuming it; 0 at the end.
    char16_t PeekNonSeparator();
    // Skips separators; a delimiter is consumed and returned; otherwise 0 and nothing consumed.
    char16_t ReadDelimiter()
    {
        // Inside markup the next character mostly decides at once.
        if (mLineAvailable && mPosition < mLength)
        {
            const char16_t c = mChars[mPosition];
            const uint8_t cls = ClassOf(c);
            if (cls == kDelimiter)
            {
                ++mPosition;
                return c;
            }
            if (cls == kWord)
                return 0;
        }
        return ReadDelimiterAfterSeparators();
    }
    // Skips codes up to 32 and consumes the next character, whatever its class; 0 at the end.
    char16_t ReadNonBlank();
    // The words (runs of characters above 32) up to stop, joined by single blanks; a blank run in
    // front of the first word or of stop leaves one blank. stop is consumed. No error at the end.
    ZpString ReadWordsUntil(char16_t stop);
    // The same as a string of the tokenizer's own, valid until the next read (its block is reused
    // when nobody else holds it), or as a literal when nothing or a lone blank comes before stop.
    const ZpString& ReadWordsUntilView(char16_t stop);
    // With collapse as ReadWordsUntil; without it the raw characters up to stop (line breaks
    // vanish). The end of the data before stop throws "No ending delimiter found." (code 256).
    ZpString ReadUntilChar(char16_t stop, bool collapse);
    // ReadUntilChar without collapse when stop is on the current line: the characters before it as
    // a view into the line (valid until the next read), stop consumed. False otherwise (nothing is
    // consumed but a finished line).
    bool ReadUntilCharView(char16_t stop, const char16_t*& chars, int32_t& length);
    // The words before the first occurrence of terminator (which holds no blanks), joined by single
    // blanks; the terminator is consumed, the rest of its word stays. The end of the data throws.
    ZpString ReadUntilText(const ZpString& terminator);

private:
    uint8_t ClassOf(char16_t c) const { return c > 255 ? kWord : mClasses[c]; }
    // Makes the character at the position available (the virtual 0 at the line's end included),
    // reading further lines; false at the end of the data.
    bool Fetch() { return (mLineAvailable && mPosition <= mLength) || FetchLine(); }
    bool FetchLine();
    char16_t ReadDelimiterAfterSeparators();
    void SetLine(const ZpString& line);
    [[noreturn]] void ThrowNoEnd();
    // Throws when a run of length characters is beyond the bound.
    void CheckRun(int32_t length) const
    {
        if (mMaxRunLength > 0 && length > mMaxRunLength)
            ThrowRunTooLong();
    }
    [[noreturn]] static void ThrowRunTooLong();
    ZpString TakeScratch();

    ZpTextReader* mReader = nullptr; // not owned
    uint8_t mClasses[256];
    ZpString mLine;
    ZpString mScratch;                // reused block for collapsed runs
    const char16_t* mChars = nullptr; // the line's characters, terminated
    int32_t mLength = 0;
    int32_t mPosition = 0;
    int32_t mMaxRunLength = 0;
    bool mEnd = false;
    bool mLineAvailable = false;
};
