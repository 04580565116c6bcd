#include "core/zp_formatter.h"

#include "core/zp_exception.h"
#include "core/zp_memory.h"
#include "core/zp_string_internal.h"
#include "core/zp_translation.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace {

constexpr uint8_t kFlagHex = 1;
constexpr uint8_t kFlagPlus = 2;

struct Placeholder
{
    int32_t mPosition = -1; // index in the text; -1 when the number does not occur
    uint8_t mFlags = 0;
    int8_t mWidth = 0;
    uint8_t mPad = ' ';
    int8_t mPrecision = 4;
    int32_t mOrder = 0; // registration sequence: breaks ties between placeholders at one position
};

// Reads as ZpString::ToInteger (radix 10) over at most maxChars characters from index.
int32_t readDecimal(const ZpString& pattern, int32_t index, int32_t maxChars, int32_t& used)
{
    const int32_t end = std::min(pattern.GetLength(), index + maxChars);
    int32_t i = index;
    bool negative = false;
    if (i < end && pattern.GetChar(i) == u'-')
    {
        negative = true;
        ++i;
    }
    int32_t value = 0;
    while (i < end && pattern.GetChar(i) >= u'0' && pattern.GetChar(i) <= u'9')
        value = value * 10 + (pattern.GetChar(i++) - u'0');
    used = i - index;
    return negative ? -value : value;
}

[[noreturn]] void throwUnfinished()
{
    ZpThrowUntranslated("Formatting string ends in an argument specification.");
}

} // namespace

struct ZpFormatter::Body
{
    std::atomic<int32_t> mCount{1};
    Placeholder mPlaceholders[kMaxPlaceholders];
    ZpString mText;
    int32_t mArguments = 0; // highest placeholder number + 1
    int32_t mCurrent = 0;   // number of the next argument
};

ZpFormatter::ZpFormatter(const ZpString& pattern)
{
    void* memory = ZpHookAllocate(sizeof(Body));
    mBody = new (memory) Body();
    try
    {
        Body& body = *mBody;
        const int32_t n = pattern.GetLength();
        // Literal characters are collected and appended in chunks.
        char16_t chunk[255];
        int32_t pending = 0;
        auto put = [&](char16_t c) {
            if (pending == static_cast<int32_t>(std::size(chunk)))
            {
                body.mText.AppendWide(chunk, pending);
                pending = 0;
            }
            chunk[pending++] = c;
        };
        auto flush = [&] {
            body.mText.AppendWide(chunk, pending);
            pending = 0;
        };
        // Room for the literal text and a few short arguments in one allocation.
        if (n > 0)
            body.mText.Reserve(n + 17);
        int32_t sequence = 0;
        int32_t i = 0;
        while (i < n)
        {
            const char16_t c = pattern.GetChar(i);
            if (c == u'}')
            {
                // A "}" is dropped and the next character taken as it is, so "}}" gives "}".
                if (i + 1 < n)
                    put(pattern.GetChar(i + 1));
                i += 2;
                continue;
            }
            if (c != u'{')
            {
                put(c);
                ++i;
                continue;
            }
            if (i + 1 >= n)
                throwUnfinished();
            if (pattern.GetChar(i + 1) == u'{')
            {
                put(u'{');
                i += 2;
                continue;
            }
            flush();
            int32_t used = 0;
            const int32_t number = readDecimal(pattern, i + 1, 3, used);
            i += 1 + used;
            if (number < 0 || number >= kMaxPlaceholders)
                ZpThrow("Invalid argument number in a formatting string.");
            body.mArguments = std::max(body.mArguments, number + 1);
            Placeholder& ph = body.mPlaceholders[number];
            // A later occurrence of a number replaces the earlier one, format included.
            ph = Placeholder();
            ph.mPosition = body.mText.GetLength();
            ph.mOrder = sequence++;
            for (;;)
            {
                if (i >= n)
                    throwUnfinished();
                const char16_t s = pattern.GetChar(i++);
                if (s == u'}')
                    break;
                switch (s)
                {
                case u'x':
                    ph.mFlags |= kFlagHex;
                    break;
                case u'+':
                    ph.mFlags |= kFlagPlus;
                    break;
                case u'0':
                case u' ':
                    ph.mPad = static_cast<uint8_t>(s);
                    ph.mWidth = static_cast<int8_t>(std::max(readDecimal(pattern, i, 2, used), 0));
                    i += used;
                    break;
                case u'.':
                    ph.mPrecision = static_cast<int8_t>(std::max(readDecimal(pattern, i, 2, used), 0));
                    i += used;
                    break;
                default: // separators and anything else
                    break;
                }
            }
        }
        flush();
    }
    catch (...)
    {
        mBody->~Body();
        ZpHookFree(mBody);
        throw;
    }
}

ZpFormatter::ZpFormatter(const ZpFormatter& other) noexcept
    : mBody(other.mBody)
{
    mBody->mCount.fetch_add(1, std::memory_order_relaxed);
}

ZpFormatter& ZpFormatter::operator=(const ZpFormatter& other) noexcept
{
    other.mBody->mCount.fetch_add(1, std::memory_order_relaxed);
    this->~ZpFormatter();
    mBody = other.mBody;
    return *this;
}

ZpFormatter::~ZpFormatter()
{
    if (mBody->mCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        mBody->~Body();
        ZpHookFree(mBody);
    }
}

int32_t ZpFormatter::Take() noexcept
{
    Body& body = *mBody;
    if (body.mCurrent >= body.mArguments)
        return -1; // more arguments than the pattern numbers
    // -1 as well for a number that the pattern skipped.
    return body.mPlaceholders[body.mCurrent++].mPosition;
}

void ZpFormatter::Shift(int32_t number, int32_t count) noexcept
{
    Body& body = *mBody;
    const Placeholder& ph = body.mPlaceholders[number];
    for (int32_t k = number + 1; k < body.mArguments; ++k)
    {
        Placeholder& other = body.mPlaceholders[k];
        if (other.mPosition > ph.mPosition || (other.mPosition == ph.mPosition && other.mOrder > ph.mOrder))
            other.mPosition += count;
    }
}

void ZpFormatter::Insert(const ZpString& rendered)
{
    const int32_t number = mBody->mCurrent;
    const int32_t position = Take();
    if (position < 0)
        return;
    mBody->mText.Insert(position, rendered);
    Shift(number, rendered.GetLength());
}

void ZpFormatter::InsertWide(const char16_t* characters, int32_t count)
{
    const int32_t number = mBody->mCurrent;
    const int32_t position = Take();
    if (position < 0)
        return;
    mBody->mText.InsertWide(position, characters, count);
    Shift(number, count);
}

ZpFormatter& ZpFormatter::AddText(const char* text)
{
    Insert(ZpString(text));
    return *this;
}

ZpFormatter& ZpFormatter::AddString(const ZpString& text)
{
    Insert(text);
    return *this;
}

ZpFormatter& ZpFormatter::AddInteger(int64_t value)
{
    if (mBody->mCurrent >= mBody->mArguments)
        return *this;
    const Placeholder& ph = mBody->mPlaceholders[mBody->mCurrent];
    char16_t buffer[1 + kZpMaxIntegerLength];
    int32_t n = 0;
    if ((ph.mFlags & kFlagPlus) && value > 0)
        buffer[n++] = u'+';
    const bool negative = value < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    n += ZpWriteMagnitude(buffer + n, magnitude, negative, (ph.mFlags & kFlagHex) ? 16 : 10, ph.mWidth, ph.mPad);
    InsertWide(buffer, n);
    return *this;
}

ZpFormatter& ZpFormatter::AddUnsigned(uint64_t value)
{
    if (mBody->mCurrent >= mBody->mArguments)
        return *this;
    const Placeholder& ph = mBody->mPlaceholders[mBody->mCurrent];
    char16_t buffer[1 + kZpMaxIntegerLength];
    int32_t n = 0;
    if ((ph.mFlags & kFlagPlus) && value != 0)
        buffer[n++] = u'+';
    n += ZpWriteMagnitude(buffer + n, value, false, (ph.mFlags & kFlagHex) ? 16 : 10, ph.mWidth, ph.mPad);
    InsertWide(buffer, n);
    return *this;
}

ZpFormatter& ZpFormatter::AddReal(double value)
{
    if (mBody->mCurrent >= mBody->mArguments)
        return *this;
    const Placeholder& ph = mBody->mPlaceholders[mBody->mCurrent];
    char16_t buffer[1 + kZpMaxFixedLength];
    int32_t n = 0;
    if ((ph.mFlags & kFlagPlus) && value > 1e-20)
        buffer[n++] = u'+';
    n += ZpWriteFixed(buffer + n, value, ph.mPrecision);
    InsertWide(buffer, n);
    return *this;
}

ZpString ZpFormatter::GetText() const
{
    return mBody->mText;
}

int32_t ZpFormatter::GetCount() const noexcept
{
    return mBody->mArguments;
}
