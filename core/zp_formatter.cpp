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

// Trivial, so that a formatter's table is not initialised beyond the pattern's numbers.
struct Placeholder
{
    int32_t mPosition; // index in the text; -1 when the number does not occur
    uint8_t mFlags;
    int8_t mWidth;
    uint8_t mPad;
    int8_t mPrecision;
    int32_t mOrder; // registration sequence: breaks ties between placeholders at one position
};
constexpr Placeholder kNoPlaceholder{-1, 0, 0, ' ', 4, 0};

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

// Parsed short patterns, so that a pattern used again (the usual case: a literal formatted many
// times) is not parsed again. An entry holds copies of the pattern and of its literal text and is
// compared by content. Entries are written once: a writer claims an empty entry, fills it and then
// publishes it, and readers use only published entries, so no caller ever waits or locks. The
// table takes nothing from the allocator hooks.
struct CachedPattern
{
    static constexpr int32_t kMaxLength = 48;
    std::atomic<int32_t> mState{0}; // 0 empty, 1 being written, 2 published
    int32_t mLength = 0;
    char16_t mPattern[kMaxLength];
    int32_t mTextLength = 0;
    char16_t mText[kMaxLength]; // never longer than the pattern
    int32_t mArguments = 0;
    Placeholder mPlaceholders[ZpFormatter::kMaxPlaceholders];
};

constexpr int32_t kCachedPatterns = 64;
constexpr int32_t kProbes = 4;
CachedPattern gCachedPatterns[kCachedPatterns];

// The pattern's characters as UTF-16 in out (at most CachedPattern::kMaxLength); false when it is
// too long to be cached.
bool patternChars(const ZpString& pattern, char16_t* out, int32_t& length)
{
    length = pattern.GetLength();
    if (length > CachedPattern::kMaxLength)
        return false;
    if (const char16_t* wide = pattern.GetWideChars())
        std::copy(wide, wide + length, out);
    else
    {
        const char* narrow = pattern.GetLiteralText();
        for (int32_t i = 0; i < length; ++i)
            out[i] = char16_t(int16_t(int8_t(narrow[i]))); // widened as ZpString widens
    }
    return true;
}

int32_t cacheSlot(const char16_t* chars, int32_t length)
{
    uint32_t hash = uint32_t(length) * 2654435761u;
    if (length > 0)
        hash ^= (uint32_t(chars[0]) << 16) ^ (uint32_t(chars[length / 2]) << 8) ^ chars[length - 1];
    return int32_t((hash ^ (hash >> 13)) & (kCachedPatterns - 1));
}

const CachedPattern* findCached(const char16_t* chars, int32_t length)
{
    const int32_t slot = cacheSlot(chars, length);
    for (int32_t k = 0; k < kProbes; ++k)
    {
        const CachedPattern& entry = gCachedPatterns[(slot + k) & (kCachedPatterns - 1)];
        const int32_t state = entry.mState.load(std::memory_order_acquire);
        if (state == 0)
            return nullptr;
        if (state == 2 && entry.mLength == length && std::equal(chars, chars + length, entry.mPattern))
            return &entry;
    }
    return nullptr;
}

// Claims an empty entry for the pattern; null when its places are taken.
CachedPattern* claimCached(const char16_t* chars, int32_t length)
{
    const int32_t slot = cacheSlot(chars, length);
    for (int32_t k = 0; k < kProbes; ++k)
    {
        CachedPattern& entry = gCachedPatterns[(slot + k) & (kCachedPatterns - 1)];
        int32_t empty = 0;
        if (entry.mState.compare_exchange_strong(empty, 1, std::memory_order_acquire))
            return &entry;
        // Another thread may be storing this very pattern: one copy is enough.
        if (empty == 2 && entry.mLength == length && std::equal(chars, chars + length, entry.mPattern))
            return nullptr;
    }
    return nullptr;
}

} // namespace

struct ZpFormatter::Body
{
    std::atomic<int32_t> mCount{1};
    Placeholder mPlaceholders[kMaxPlaceholders]; // entries from mArguments on are never read
    ZpString mText;
    int32_t mArguments = 0; // highest placeholder number + 1
    int32_t mCurrent = 0;   // number of the next argument
};

ZpFormatter::ZpFormatter(const ZpString& pattern)
{
    static_assert(sizeof(Body) <= kInlineSize && alignof(Body) <= 8, "the inline body must fit");
    mBody = new (mInline) Body; // default-initialised: the placeholder table stays as it is
    char16_t chars[CachedPattern::kMaxLength];
    int32_t length = 0;
    const bool cacheable = patternChars(pattern, chars, length);
    if (const CachedPattern* cached = cacheable ? findCached(chars, length) : nullptr)
    {
        Body& body = *mBody;
        body.mArguments = cached->mArguments;
        std::copy(cached->mPlaceholders, cached->mPlaceholders + cached->mArguments, body.mPlaceholders);
        try
        {
            // Room for the literal text and a few short arguments in one allocation.
            if (length > 0)
                body.mText.Reserve(length + 17);
            if (cached->mTextLength > 0)
                body.mText.AppendWide(cached->mText, cached->mTextLength);
        }
        catch (...)
        {
            mBody->~Body();
            throw;
        }
        return;
    }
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
            // Numbers below this one not seen so far stand for nothing unless they come later.
            for (int32_t k = body.mArguments; k < number; ++k)
                body.mPlaceholders[k] = kNoPlaceholder;
            body.mArguments = std::max(body.mArguments, number + 1);
            Placeholder& ph = body.mPlaceholders[number];
            // A later occurrence of a number replaces the earlier one, format included.
            ph = kNoPlaceholder;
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
        throw;
    }
    if (CachedPattern* cached = cacheable ? claimCached(chars, length) : nullptr)
    {
        const Body& body = *mBody;
        cached->mLength = length;
        std::copy(chars, chars + length, cached->mPattern);
        cached->mTextLength = body.mText.GetLength();
        for (int32_t i = 0; i < cached->mTextLength; ++i)
            cached->mText[i] = body.mText.GetChar(i);
        cached->mArguments = body.mArguments;
        std::copy(body.mPlaceholders, body.mPlaceholders + body.mArguments, cached->mPlaceholders);
        cached->mState.store(2, std::memory_order_release);
    }
}

ZpFormatter::Body* ZpFormatter::Share() const
{
    if (!IsInline())
        return mBody;
    void* memory = ZpHookAllocate(sizeof(Body));
    Body* shared = new (memory) Body;
    shared->mText = std::move(mBody->mText);
    shared->mArguments = mBody->mArguments;
    shared->mCurrent = mBody->mCurrent;
    std::copy(mBody->mPlaceholders, mBody->mPlaceholders + mBody->mArguments, shared->mPlaceholders);
    mBody->~Body();
    mBody = shared;
    return shared;
}

ZpFormatter::ZpFormatter(const ZpFormatter& other)
    : mBody(other.Share())
{
    mBody->mCount.fetch_add(1, std::memory_order_relaxed);
}

ZpFormatter& ZpFormatter::operator=(const ZpFormatter& other)
{
    Body* shared = other.Share();
    shared->mCount.fetch_add(1, std::memory_order_relaxed);
    this->~ZpFormatter();
    mBody = shared;
    return *this;
}

ZpFormatter::~ZpFormatter()
{
    if (IsInline())
        mBody->~Body();
    // A sole owner frees without the interlocked decrement.
    else if (mBody->mCount.load(std::memory_order_acquire) == 1 ||
             mBody->mCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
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
