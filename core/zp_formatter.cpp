#include "core/zp_formatter.h"

#include "core/zp_exception.h"
#include "core/zp_memory.h"
#include "core/zp_string_internal.h"
#include "core/zp_translation.h"

#include <algorithm>
#include <atomic>
#include <cstring>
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
    // The pattern as 8-bit characters, when each of them widens back to its UTF-16 character: an
    // 8-bit pattern is compared with it in one pass over its bytes.
    bool mNarrowable = false;
    char mNarrow[kMaxLength];
    int32_t mTextLength = 0;
    char16_t mText[kMaxLength]; // never longer than the pattern
    int32_t mArguments = 0;
    Placeholder mPlaceholders[ZpFormatter::kMaxPlaceholders];
};

constexpr int32_t kCachedPatterns = 64;
constexpr int32_t kProbes = 4;
CachedPattern gCachedPatterns[kCachedPatterns];

// The pattern's characters as UTF-16 in out (at most CachedPattern::kMaxLength).
void patternChars(const ZpString& pattern, char16_t* out)
{
    const int32_t length = pattern.GetLength();
    if (const char16_t* wide = pattern.GetWideChars())
        std::copy(wide, wide + length, out);
    else
    {
        const char* narrow = pattern.GetLiteralText();
        for (int32_t i = 0; i < length; ++i)
            out[i] = char16_t(int16_t(int8_t(narrow[i]))); // widened as ZpString widens
    }
}

// Read from the pattern in place: a lookup copies nothing.
int32_t cacheSlot(const ZpString& pattern)
{
    const int32_t length = pattern.GetLength();
    uint32_t hash = uint32_t(length) * 2654435761u;
    if (length > 0)
        hash ^= (uint32_t(pattern.GetChar(0)) << 16) ^ (uint32_t(pattern.GetChar(length / 2)) << 8) ^
                pattern.GetChar(length - 1);
    return int32_t((hash ^ (hash >> 13)) & (kCachedPatterns - 1));
}

bool holds(const CachedPattern& entry, const ZpString& pattern)
{
    const int32_t length = pattern.GetLength();
    if (entry.mLength != length)
        return false;
    if (const char16_t* wide = pattern.GetWideChars())
        return std::equal(wide, wide + length, entry.mPattern);
    return entry.mNarrowable && std::memcmp(pattern.GetLiteralText(), entry.mNarrow, size_t(length)) == 0;
}

// Stores the pattern's characters in the entry (both forms).
void storePattern(CachedPattern& entry, const ZpString& pattern)
{
    const int32_t length = pattern.GetLength();
    entry.mLength = length;
    patternChars(pattern, entry.mPattern);
    entry.mNarrowable = true;
    for (int32_t i = 0; i < length; ++i)
    {
        const char c = char(entry.mPattern[i]);
        entry.mNarrow[i] = c;
        if (char16_t(int16_t(int8_t(c))) != entry.mPattern[i])
            entry.mNarrowable = false;
    }
}

const CachedPattern* findCached(const ZpString& pattern, int32_t slot)
{
    for (int32_t k = 0; k < kProbes; ++k)
    {
        const CachedPattern& entry = gCachedPatterns[(slot + k) & (kCachedPatterns - 1)];
        const int32_t state = entry.mState.load(std::memory_order_acquire);
        if (state == 0)
            return nullptr;
        if (state == 2 && holds(entry, pattern))
            return &entry;
    }
    return nullptr;
}

// Claims an empty entry for the pattern; null when its places are taken.
CachedPattern* claimCached(const ZpString& pattern, int32_t slot)
{
    for (int32_t k = 0; k < kProbes; ++k)
    {
        CachedPattern& entry = gCachedPatterns[(slot + k) & (kCachedPatterns - 1)];
        int32_t empty = 0;
        if (entry.mState.compare_exchange_strong(empty, 1, std::memory_order_acquire))
            return &entry;
        // Another thread may be storing this very pattern: one copy is enough.
        if (empty == 2 && holds(entry, pattern))
            return nullptr;
    }
    return nullptr;
}

} // namespace

struct ZpFormatter::Body
{
    // Short texts are built in place and become a string only in GetText, which then allocates
    // exactly one block that its caller owns alone; longer ones move to mText for good.
    static constexpr int32_t kSmallCapacity = 120;

    std::atomic<int32_t> mCount{1};
    Placeholder mPlaceholders[kMaxPlaceholders]; // entries from mArguments on are never read
    ZpString mText;                              // the text once it outgrew mSmall
    int32_t mSmallLength = 0;                    // -1: the text is mText
    int32_t mArguments = 0;                      // highest placeholder number + 1
    int32_t mCurrent = 0;                        // number of the next argument
    char16_t mSmall[kSmallCapacity];

    bool IsSmall() const noexcept { return mSmallLength >= 0; }
    int32_t GetLength() const noexcept { return IsSmall() ? mSmallLength : mText.GetLength(); }
    char16_t GetChar(int32_t index) const noexcept { return IsSmall() ? mSmall[index] : mText.GetChar(index); }

    // Makes mText the text, with room for extra more characters.
    void Spill(int32_t extra)
    {
        ZpString text;
        text.Reserve(mSmallLength + extra);
        text.AppendWide(mSmall, mSmallLength);
        mText = std::move(text);
        mSmallLength = -1;
    }

    void Append(const char16_t* characters, int32_t count)
    {
        if (count <= 0)
            return;
        if (IsSmall() && mSmallLength + count <= kSmallCapacity)
        {
            std::copy(characters, characters + count, mSmall + mSmallLength);
            mSmallLength += count;
            return;
        }
        if (IsSmall())
            Spill(count);
        mText.AppendWide(characters, count);
    }

    void Insert(int32_t position, const char16_t* characters, int32_t count)
    {
        if (count <= 0)
            return;
        if (IsSmall() && mSmallLength + count <= kSmallCapacity)
        {
            std::copy_backward(mSmall + position, mSmall + mSmallLength, mSmall + mSmallLength + count);
            std::copy(characters, characters + count, mSmall + position);
            mSmallLength += count;
            return;
        }
        if (IsSmall())
            Spill(count);
        mText.InsertWide(position, characters, count);
    }

    // ASCII characters, widened in place.
    void InsertNarrow(int32_t position, const char* characters, int32_t count)
    {
        if (IsSmall() && mSmallLength + count <= kSmallCapacity)
        {
            std::copy_backward(mSmall + position, mSmall + mSmallLength, mSmall + mSmallLength + count);
            for (int32_t i = 0; i < count; ++i)
                mSmall[position + i] = char16_t(characters[i]);
            mSmallLength += count;
            return;
        }
        char16_t wide[1 + kZpMaxFixedLength];
        for (int32_t i = 0; i < count; ++i)
            wide[i] = char16_t(characters[i]);
        Insert(position, wide, count);
    }

    void Insert(int32_t position, const ZpString& text)
    {
        const int32_t count = text.GetLength();
        if (IsSmall() && mSmallLength + count <= kSmallCapacity)
        {
            if (const char16_t* wide = text.GetWideChars())
                Insert(position, wide, count);
            else
            {
                char16_t widened[kSmallCapacity];
                for (int32_t i = 0; i < count; ++i)
                    widened[i] = text.GetChar(i);
                Insert(position, widened, count);
            }
            return;
        }
        if (IsSmall())
            Spill(count);
        mText.Insert(position, text);
    }

    ZpString GetText() const { return IsSmall() ? ZpString(mSmall, mSmallLength) : mText; }
};

void ZpFormatter::ParsePattern(const ZpString& pattern)
{
    Body& body = *mBody;
    const int32_t n = pattern.GetLength();
    // Literal characters are collected and appended in chunks.
    char16_t chunk[255];
    int32_t pending = 0;
    auto put = [&](char16_t c) {
        if (pending == static_cast<int32_t>(std::size(chunk)))
        {
            body.Append(chunk, pending);
            pending = 0;
        }
        chunk[pending++] = c;
    };
    auto flush = [&] {
        body.Append(chunk, pending);
        pending = 0;
    };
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
        ph.mPosition = body.GetLength();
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

ZpFormatter::ZpFormatter(const ZpString& pattern)
{
    static_assert(sizeof(Body) <= kInlineSize && alignof(Body) <= 8, "the inline body must fit");
    mBody = new (mInline) Body; // default-initialised: the placeholder table stays as it is
    const bool cacheable = pattern.GetLength() <= CachedPattern::kMaxLength;
    const int32_t slot = cacheable ? cacheSlot(pattern) : 0;
    if (const CachedPattern* cached = cacheable ? findCached(pattern, slot) : nullptr)
    {
        Body& body = *mBody;
        body.mArguments = cached->mArguments;
        // Copies of a fixed size where they fit: a few moves instead of calls.
        constexpr int32_t kFew = 4;
        if (cached->mArguments <= kFew)
            std::memcpy(body.mPlaceholders, cached->mPlaceholders, kFew * sizeof(Placeholder));
        else
            std::copy(cached->mPlaceholders, cached->mPlaceholders + cached->mArguments, body.mPlaceholders);
        // A cached text is never longer than the small text.
        static_assert(CachedPattern::kMaxLength <= Body::kSmallCapacity);
        std::memcpy(body.mSmall, cached->mText, sizeof(cached->mText));
        body.mSmallLength = cached->mTextLength;
        return;
    }
    // Apart from the lookup, so that a pattern found there costs no more than the lookup.
    try
    {
        ParsePattern(pattern);
    }
    catch (...)
    {
        mBody->~Body();
        throw;
    }
    if (CachedPattern* cached = cacheable ? claimCached(pattern, slot) : nullptr)
    {
        const Body& body = *mBody;
        storePattern(*cached, pattern);
        cached->mTextLength = body.GetLength();
        for (int32_t i = 0; i < cached->mTextLength; ++i)
            cached->mText[i] = body.GetChar(i);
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
    shared->mSmallLength = mBody->mSmallLength;
    if (mBody->IsSmall())
        std::copy(mBody->mSmall, mBody->mSmall + mBody->mSmallLength, shared->mSmall);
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
    mBody->Insert(position, rendered);
    Shift(number, rendered.GetLength());
}

void ZpFormatter::InsertWide(const char16_t* characters, int32_t count)
{
    const int32_t number = mBody->mCurrent;
    const int32_t position = Take();
    if (position < 0)
        return;
    mBody->Insert(position, characters, count);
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
    char buffer[1 + kZpMaxFixedLength];
    int32_t n = 0;
    if ((ph.mFlags & kFlagPlus) && value > 1e-20)
        buffer[n++] = '+';
    n += ZpWriteFixedNarrow(buffer + n, value, ph.mPrecision);
    const int32_t number = mBody->mCurrent;
    const int32_t position = Take();
    if (position < 0)
        return *this;
    mBody->InsertNarrow(position, buffer, n);
    Shift(number, n);
    return *this;
}

ZpString ZpFormatter::GetText() const
{
    return mBody->GetText();
}

int32_t ZpFormatter::GetCount() const noexcept
{
    return mBody->mArguments;
}
