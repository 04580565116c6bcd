/*
 * Implements a shared, reference-counted byte block and a UTF-16 string with copy-on-write
 * storage. A string points at an 8-bit literal, at a counted heap block it may share, or at a held
 * block in memory it does not own. Editing methods go through Reserve, which turns each of these
 * into a counted block with one owner before anything is written. Readers branch on the storage
 * form or fetch single characters. Conversions build strings from numbers and UTF-8 and hand bytes
 * back as memory blocks, some of which only borrow the string's characters.
 */
#include "core/zp_string.h"

#include "core/zp_memory.h"
#include "core/zp_string_internal.h"
#include "core/zp_utf8_internal.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <ostream>

// ------------------------------------------------------------------------------------ ZpMemoryBlock

ZpMemoryBlock::ZpMemoryBlock(const ZpMemoryBlock& other) noexcept
    : mRecord(other.mRecord)
{
    // The source already holds a reference, so the count cannot fall to zero during this step and
    // relaxed ordering is enough.
    if (mRecord != nullptr)
        mRecord->mCount.fetch_add(1, std::memory_order_relaxed);
}

ZpMemoryBlock::ZpMemoryBlock(ZpMemoryBlock&& other) noexcept
    : mRecord(other.mRecord)
{
    other.mRecord = nullptr;
}

ZpMemoryBlock& ZpMemoryBlock::operator=(const ZpMemoryBlock& other) noexcept
{
    Assign(other);
    return *this;
}

ZpMemoryBlock& ZpMemoryBlock::operator=(ZpMemoryBlock&& other) noexcept
{
    // Without this test a self-move would release the record and then read a null pointer back
    // from itself, losing the data.
    if (this != &other)
    {
        Release();
        mRecord = other.mRecord;
        other.mRecord = nullptr;
    }
    return *this;
}

ZpMemoryBlock::~ZpMemoryBlock()
{
    Release();
}

// Allocates before releasing, so a throwing allocation leaves the block with its old record. The
// new record starts with a count of 1, no data and no flags.
void ZpMemoryBlock::CreateEmpty()
{
    void* memory = ZpHookAllocate(sizeof(Record));
    Release();
    mRecord = new (memory) Record{{1}, nullptr, 0, 0};
}

// The record is created on first need, so a block that was never filled costs no allocation.
// Methods that write data call this first.
ZpMemoryBlock::Record* ZpMemoryBlock::EnsureRecord()
{
    if (mRecord == nullptr)
        CreateEmpty();
    return mRecord;
}

// Takes the new reference before dropping the old one. If both blocks share one record, or other
// is this block, the count goes up and down again instead of reaching zero and freeing the record
// in between.
void ZpMemoryBlock::Assign(const ZpMemoryBlock& other) noexcept
{
    Record* record = other.mRecord;
    if (record != nullptr)
        record->mCount.fetch_add(1, std::memory_order_relaxed);
    Release();
    mRecord = record;
}

// Clears mRecord first, so the block is empty whatever the count turns out to be. The holder that
// takes the count from 1 to 0 frees the data and then the record; borrowed data is left to its
// owner. The acquire-release decrement makes writes by other holders visible before the memory is
// freed.
void ZpMemoryBlock::Release() noexcept
{
    Record* record = mRecord;
    mRecord = nullptr;
    if (record != nullptr && record->mCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        if ((record->mFlags & kBorrowed) == 0 && record->mData != nullptr)
            ZpHookFree(record->mData);
        record->~Record();
        ZpHookFree(record);
    }
}

// Empties the record but keeps it, with its count. Blocks that share the record therefore all see
// size 0 afterwards, and clearing mFlags means that data attached next counts as owned unless the
// caller sets kBorrowed.
void ZpMemoryBlock::FreeData() noexcept
{
    if (mRecord == nullptr)
        return;
    if ((mRecord->mFlags & kBorrowed) == 0 && mRecord->mData != nullptr)
        ZpHookFree(mRecord->mData);
    mRecord->mData = nullptr;
    mRecord->mSize = 0;
    mRecord->mFlags = 0;
}

// Gives zero-filled data, which callers use for a ready-made terminator. The new memory is
// obtained before the old is freed, so a throw keeps the old contents. A negative size counts as 0
// and leaves a null data pointer. The change is made in the record, so all blocks sharing it see
// it.
void ZpMemoryBlock::AllocateData(int32_t size)
{
    size = std::max(size, 0);
    Record* record = EnsureRecord();
    void* data = size > 0 ? ZpHookAllocate(static_cast<size_t>(size)) : nullptr;
    if (data != nullptr)
        std::memset(data, 0, static_cast<size_t>(size));
    FreeData();
    record->mData = static_cast<uint8_t*>(data);
    record->mSize = size;
}

// Keeps the leading bytes and zeroes what is added: going from 4 to 10 bytes preserves bytes 0 to
// 3 and clears 4 to 9. An unchanged size returns early, which also leaves borrowed data borrowed.
void ZpMemoryBlock::ResizeData(int32_t size)
{
    size = std::max(size, 0);
    Record* record = EnsureRecord();
    if (size == record->mSize)
        return;
    // Borrowed memory did not come from this block's allocation and must not be reallocated, so
    // its bytes move to a new owned buffer. The copy has to come before FreeData, which resets the
    // pointer and size being read.
    if ((record->mFlags & kBorrowed) != 0 || record->mData == nullptr)
    {
        uint8_t* data = size > 0 ? static_cast<uint8_t*>(ZpHookAllocate(static_cast<size_t>(size))) : nullptr;
        const int32_t kept = std::min(size, record->mSize);
        if (kept > 0)
            std::memcpy(data, record->mData, static_cast<size_t>(kept));
        if (size > kept)
            std::memset(data + kept, 0, static_cast<size_t>(size - kept));
        FreeData();
        record->mData = data;
        record->mSize = size;
        return;
    }
    const int32_t old = record->mSize;
    uint8_t* data = static_cast<uint8_t*>(ZpHookReallocate(record->mData, static_cast<size_t>(size)));
    if (size > old)
        std::memset(data + old, 0, static_cast<size_t>(size - old));
    record->mData = data;
    record->mSize = size;
}

// Stores the pointer without copying, so the data must outlive this block and those sharing its
// record. The flag is set last because FreeData clears it. The const is cast away only to fit the
// field.
void ZpMemoryBlock::AttachBorrowed(const void* data, int32_t size)
{
    Record* record = EnsureRecord();
    FreeData();
    record->mData = static_cast<uint8_t*>(const_cast<void*>(data));
    record->mSize = data != nullptr ? std::max(size, 0) : 0;
    record->mFlags = kBorrowed;
}

// The data is later given to ZpHookFree, so it must come from the matching allocation function.
// FreeData has already cleared kBorrowed, which marks the new data as owned. A null pointer gives
// size 0 whatever size was passed.
void ZpMemoryBlock::AttachOwned(void* data, int32_t size)
{
    Record* record = nullptr;
    try
    {
        record = EnsureRecord();
    }
    catch (...)
    {
        // The block owns the data from the call on, also when it cannot take it.
        if (data != nullptr)
            ZpHookFree(data);
        throw;
    }
    FreeData();
    record->mData = static_cast<uint8_t*>(data);
    record->mSize = data != nullptr ? std::max(size, 0) : 0;
}

void ZpMemoryBlock::CopyFrom(const ZpMemoryBlock& other)
{
    // With the same owned record there is nothing to copy. A shared borrowed record goes on, so
    // copying a block from itself turns borrowed data into an owned copy.
    if (other.mRecord == mRecord && mRecord != nullptr && !IsBorrowed())
        return;
    Record* record = EnsureRecord();
    const int32_t size = other.GetSize();
    uint8_t* data = size > 0 ? static_cast<uint8_t*>(ZpHookAllocate(static_cast<size_t>(size))) : nullptr;
    if (size > 0)
        std::memcpy(data, other.GetData(), static_cast<size_t>(size));
    // Only now may the old data go: when both blocks share the record, other's bytes were read
    // from this very buffer.
    FreeData();
    record->mData = data;
    record->mSize = size;
}

int32_t ZpMemoryBlock::GetReferenceCount() const noexcept
{
    return mRecord != nullptr ? mRecord->mCount.load(std::memory_order_relaxed) : 0;
}

bool ZpMemoryBlock::Equals(const ZpMemoryBlock& other) const noexcept
{
    const int32_t size = GetSize();
    if (size != other.GetSize())
        return false;
    return size == 0 || std::memcmp(GetData(), other.GetData(), static_cast<size_t>(size)) == 0;
}

// Orders by size first and looks at bytes only when sizes match, so the one-byte block {9} comes
// before {1, 2}. This is not dictionary order.
int32_t ZpMemoryBlock::Compare(const ZpMemoryBlock& other) const noexcept
{
    const int32_t size = GetSize();
    if (size != other.GetSize())
        return size - other.GetSize();
    const uint8_t* a = GetData();
    const uint8_t* b = other.GetData();
    for (int32_t i = 0; i < size; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

// ------------------------------------------------------------------------------------ helpers

namespace {

constexpr char kEmptyLiteral[] = "";

inline char16_t lowerAscii(char16_t c) noexcept
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

inline char16_t upperAscii(char16_t c) noexcept
{
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

inline bool isAsciiLetter(char16_t c) noexcept
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Sign-extends, so byte 0x41 gives U+0041 but 0xE9 gives 0xFFE9. The cast through signed char
// makes the result the same on platforms where plain char is unsigned.
inline char16_t widenByte(char c) noexcept
{
    return static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(c)));
}

inline char16_t widenChar(char c) noexcept
{
    return widenByte(c);
}

inline char16_t widenChar(char16_t c) noexcept
{
    return c;
}

// Characters plus terminator after adding added to length; lengths beyond what a block can hold
// are refused as out of memory rather than wrapping around.
int32_t grownSize(int32_t length, int32_t added)
{
    const int64_t n = static_cast<int64_t>(length) + added + 1;
    if (n > (1 << 29) - 4)
        ZpThrowOutOfMemory();
    return static_cast<int32_t>(n);
}

// Brings a 64-bit length into the range from 0 to kWhole, so that size_t lengths never turn
// negative when narrowed.
int32_t clampCount(int64_t value) noexcept
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, ZpString::kWhole));
}

// Characters of the UTF-16 text of a block that come before its size or its first 0.
template <class Char>
int32_t countUpToZero(const Char* data, int32_t limit) noexcept
{
    int32_t n = 0;
    while (n < limit && data[n] != 0)
        ++n;
    return n;
}

} // namespace

// ------------------------------------------------------------------------------------ blocks

int32_t ZpString::GetBlockSizeFor(int32_t n)
{
    // Strings are limited so that the rounded block size still fits an int32.
    constexpr int32_t kMaxCharacters = (1 << 29) - 4;
    // Here n counts characters including the terminator. The size is 2n + 8 bytes rounded up to a
    // power of two: n = 5 needs 18 bytes and gets 32. The largest n, 2^29 - 4, gives exactly 2^30,
    // which still fits.
    if (n < 1)
        n = 1;
    if (n > kMaxCharacters)
        ZpThrowOutOfMemory();
    return static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(2 * n + 8)));
}

// Returns a pointer to the characters just behind the header, with a count of 1. Neither
// characters nor terminator are set, so the caller must write both.
char16_t* ZpString::AllocateBlock(int32_t n)
{
    const int32_t size = GetBlockSizeFor(n);
    auto* header = static_cast<BlockHeader*>(ZpHookAllocate(static_cast<size_t>(size)));
    header->mSize = size;
    new (&header->mCount) std::atomic<int32_t>(1);
    return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(header) + sizeof(BlockHeader));
}

// Takes the character pointer and steps back to its header. It must not be called for literals or
// held blocks, whose memory is not counted; callers test IsCounted or an equivalent first.
void ZpString::ReleaseBlock(char16_t* chars) noexcept
{
    BlockHeader* header = HeaderOf(chars);
    // A sole owner frees without the interlocked decrement: no other holder can add a reference.
    if (header->mCount.load(std::memory_order_acquire) == 1 ||
        header->mCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        header->mCount.~atomic();
        ZpHookFree(header);
    }
}

void ZpString::SetLiteral(const char* literal, int32_t length) noexcept
{
    mLiteral = literal;
    mLength = length;
    mFlags = static_cast<uint8_t>((mFlags | kLiteral) & ~kHeld);
}

// Builds a string inside memory supplied by the caller, which needs room for the header and count
// + 1 characters. The count is set to 0 and the string is flagged kHeld, so it never frees the
// memory; the caller must keep it alive. The recorded size is exact, not a power of two.
ZpString ZpString::MakeHeld(void* memory, const char16_t* chars, int32_t count) noexcept
{
    auto* header = static_cast<BlockHeader*>(memory);
    header->mSize = static_cast<int32_t>(sizeof(BlockHeader)) + 2 * (count + 1);
    new (&header->mCount) std::atomic<int32_t>(0);
    auto* target = reinterpret_cast<char16_t*>(reinterpret_cast<char*>(header) + sizeof(BlockHeader));
    if (count > 0)
        std::memcpy(target, chars, static_cast<size_t>(count) * sizeof(char16_t));
    target[count] = 0;
    ZpString result;
    result.mChars = target;
    result.mLength = count;
    result.mFlags = kHeld;
    return result;
}

// Passes on the held pointer without the copy that the copy constructor would make. The result is
// usable only while the held memory lives. Other strings are simply copied, which for a counted
// block means one more reference.
ZpString ZpString::ShareHeld(const ZpString& held)
{
    if (!held.IsHeld())
        return held;
    ZpString result;
    result.mChars = held.mChars;
    result.mLength = held.mLength;
    result.mFlags = kHeld;
    return result;
}

void ZpString::CopyOut()
{
    // Called on a fresh string that took over a held block's pointer: nothing to release.
    char16_t* chars = AllocateBlock(mLength + 1);
    // The extra character takes the terminator along.
    std::memcpy(chars, mChars, static_cast<size_t>(mLength + 1) * sizeof(char16_t));
    mChars = chars;
    mFlags = static_cast<uint8_t>(mFlags & ~kHeld);
}

// The one place where both storage forms are read into 16-bit characters: literal bytes are
// widened one by one, others moved as a run. The caller must make sure that start and count lie
// inside the string; no terminator is written.
void ZpString::CopyCharsTo(char16_t* target, int32_t start, int32_t count) const noexcept
{
    if (count <= 0)
        return;
    if (IsLiteral())
    {
        const char* source = mLiteral + start;
        for (int32_t i = 0; i < count; ++i)
            target[i] = widenByte(source[i]);
    }
    else
        std::memmove(target, mChars + start, static_cast<size_t>(count) * sizeof(char16_t));
}

// Literals and held blocks report 0, as neither is counted. For a shared block the value may be
// outdated as soon as it is read.
int32_t ZpString::GetReferenceCount() const noexcept
{
    return IsCounted() ? GetHeader()->mCount.load(std::memory_order_relaxed) : 0;
}

int32_t ZpString::GetBlockSize() const noexcept
{
    return IsLiteral() ? 0 : GetHeader()->mSize;
}

// ------------------------------------------------------------------------------------ construction

ZpString::ZpString() noexcept
    : mLiteral(kEmptyLiteral)
    , mLength(0)
    , mFlags(kLiteral)
{
}

// Keeps the pointer and copies nothing, so the characters must outlive this string and its copies.
// For text in a temporary buffer use FromText, which copies. A null pointer gives the empty
// string.
ZpString::ZpString(const char* literal) noexcept
    : mLiteral(literal != nullptr ? literal : kEmptyLiteral)
    , mLength(literal != nullptr ? clampCount(static_cast<int64_t>(std::strlen(literal))) : 0)
    , mFlags(kLiteral)
{
}

ZpString::ZpString(const char16_t* text)
    : ZpString()
{
    AssignWideText(text);
}

// Copies exactly count characters, including any zeros among them, whereas the constructor without
// a count stops at the first zero.
ZpString::ZpString(const char16_t* text, int32_t count)
    : ZpString()
{
    if (text == nullptr || count <= 0)
        return;
    // One block of the exact size, written once.
    char16_t* chars = AllocateBlock(grownSize(0, count));
    std::memcpy(chars, text, static_cast<size_t>(count) * sizeof(char16_t));
    chars[count] = 0;
    mChars = chars;
    mLength = count;
    mFlags = static_cast<uint8_t>(mFlags & ~kLiteral);
}

// mLiteral and mChars share storage, so copying mLiteral carries over whichever pointer is in use.
// A counted block gains a reference, a literal needs nothing, and a held block is copied out at
// once because its memory may go before the copy does.
ZpString::ZpString(const ZpString& other)
    : mLiteral(other.mLiteral)
    , mLength(other.mLength)
    , mFlags(other.mFlags)
{
    if (IsCounted())
        GetHeader()->mCount.fetch_add(1, std::memory_order_relaxed);
    else if (IsHeld())
        CopyOut();
}

// Takes over the pointer and flags, a held block staying held, with no change to the count. The
// source must become an empty literal, or both destructors would drop the same reference.
ZpString::ZpString(ZpString&& other) noexcept
    : mLiteral(other.mLiteral)
    , mLength(other.mLength)
    , mFlags(other.mFlags)
{
    other.mLiteral = kEmptyLiteral;
    other.mLength = 0;
    other.mFlags = static_cast<uint8_t>((other.mFlags | kLiteral) & ~kHeld);
}

ZpString& ZpString::operator=(const ZpString& other)
{
    Assign(other);
    return *this;
}

ZpString& ZpString::operator=(ZpString&& other) noexcept
{
    if (this != &other)
    {
        Release();
        mLiteral = other.mLiteral;
        mLength = other.mLength;
        // Only the two storage flags come from the source; other bits of mFlags stay as this
        // string had them.
        mFlags = static_cast<uint8_t>((mFlags & ~(kLiteral | kHeld)) | (other.mFlags & (kLiteral | kHeld)));
        other.mLiteral = kEmptyLiteral;
        other.mLength = 0;
        other.mFlags = static_cast<uint8_t>((other.mFlags | kLiteral) & ~kHeld);
    }
    return *this;
}

ZpString& ZpString::operator=(const char* literal) noexcept
{
    AssignLiteral(literal);
    return *this;
}

ZpString ZpString::FromText(const char* text)
{
    if (text == nullptr)
        return ZpString();
    return FromText(text, clampCount(static_cast<int64_t>(std::strlen(text))));
}

// Widens into a counted block, so the text may vanish after the call. Zeros within count are kept,
// and bytes from 0x80 up become 0xFF80 to 0xFFFF as in widenByte.
ZpString ZpString::FromText(const char* text, int32_t count)
{
    ZpString result;
    if (text == nullptr || count <= 0)
        return result;
    char16_t* chars = AllocateBlock(count + 1);
    for (int32_t i = 0; i < count; ++i)
        chars[i] = widenByte(text[i]);
    chars[count] = 0;
    result.mChars = chars;
    result.mLength = count;
    result.mFlags = 0;
    return result;
}

ZpString ZpString::FromChar(char16_t character)
{
    ZpString result;
    result.AppendChar(character);
    return result;
}

// Takes the bytes up to the first zero or the end of the block, so a terminator is optional. The
// characters are copied and the block may change afterwards.
ZpString ZpString::FromNarrowBlock(const ZpMemoryBlock& block)
{
    const auto* data = reinterpret_cast<const char*>(block.GetData());
    if (data == nullptr)
        return ZpString();
    return FromText(data, countUpToZero(data, block.GetSize()));
}

ZpString ZpString::FromWideBlock(const ZpMemoryBlock& block)
{
    const auto* data = reinterpret_cast<const char16_t*>(block.GetData());
    if (data == nullptr)
        return ZpString();
    // Halving the size drops an odd last byte: 7 bytes are read as at most 3 characters.
    return ZpString(data, countUpToZero(data, block.GetSize() / 2));
}

ZpString ZpString::FromU16(std::u16string_view text)
{
    return ZpString(text.data(), clampCount(static_cast<int64_t>(text.size())));
}

// Decodes byte by byte with a small state: value gathers the bits and pending counts the
// continuation bytes still due. E2 82 AC starts with 2, becomes 130, then 8364, which is U+20AC.
// Decoding ends at a zero byte, and a sequence cut off by the end of the text adds nothing.
ZpString ZpString::FromUTF8(std::string_view text)
{
    ZpString result;
    const int32_t size = clampCount(static_cast<int64_t>(text.size()));
    if (size == 0)
        return result;
    // One unit per input byte is always enough: a four-byte sequence gives two units, shorter ones
    // give one, and a broken one uses up at least two bytes for its single unit.
    char16_t* out = result.GetBuffer(size + 1);
    int32_t n = 0;
    uint32_t value = 0;
    int pending = 0;
    for (int32_t i = 0; i < size; ++i)
    {
        const auto b = static_cast<uint8_t>(text[static_cast<size_t>(i)]);
        if (pending > 0)
        {
            if (b >= 0x80 && b <= 0xBF)
            {
                value = value * 64 + (b & 0x3F);
                if (--pending == 0)
                {
                    // Values beyond 16 bits become a surrogate pair: F0 9F 98 80 gives 0x1F600,
                    // less 0x10000 is 0xF600, whose upper and lower ten bits give D83D and DE00.
                    // The byte order mark U+FEFF is dropped wherever it occurs.
                    if (value > 0xFFFF)
                    {
                        out[n++] = static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
                        out[n++] = static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
                    }
                    else if (value != 0xFEFF)
                        out[n++] = static_cast<char16_t>(value);
                }
            }
            else
            {
                // A broken sequence gives U+0001 and swallows the offending byte.
                pending = 0;
                out[n++] = 1;
            }
            continue;
        }
        if (b == 0)
            break;
        if (b < 0x80)
            out[n++] = b;
        else if (b >= 0xC0 && b <= 0xDF)
            value = b & 0x1F, pending = 1;
        else if (b >= 0xE0 && b <= 0xEF)
            value = b & 0x0F, pending = 2;
        else if (b >= 0xF0 && b <= 0xF7)
            value = b & 0x07, pending = 3;
        // 0x80-0xBF without a sequence and 0xF8-0xFF are skipped.
    }
    // The loop wrote through the raw pointer, so the length and terminator are still those from
    // GetBuffer until this call sets them.
    result.SetLength(n);
    return result;
}

void ZpString::Assign(const ZpString& other)
{
    if (other.IsHeld())
    {
        // Copying first gives an owned block, which the move then takes over. A held string
        // assigned to itself is left as it is.
        if (&other != this)
            *this = ZpString(other);
        return;
    }
    // The reference is added before the old block is released, so assigning a string to itself, or
    // to another user of the same block, never frees the block in between.
    if (!other.IsLiteral())
        other.GetHeader()->mCount.fetch_add(1, std::memory_order_relaxed);
    if (IsCounted())
        ReleaseBlock(mChars);
    mLiteral = other.mLiteral;
    mLength = other.mLength;
    mFlags = static_cast<uint8_t>((mFlags & ~(kLiteral | kHeld)) | (other.mFlags & kLiteral));
}

// Keeps only the pointer, with the same lifetime rule as the constructor from a literal. A null
// pointer leaves the string empty.
void ZpString::AssignLiteral(const char* literal) noexcept
{
    Release();
    if (literal != nullptr)
        SetLiteral(literal, clampCount(static_cast<int64_t>(std::strlen(literal))));
}

void ZpString::AssignText(const char* text)
{
    // The copy is finished before the old block is released, so a throwing allocation leaves this
    // string unchanged.
    ZpString copy = FromText(text);
    *this = std::move(copy);
}

void ZpString::AssignWideText(const char16_t* text)
{
    ZpString copy;
    if (text != nullptr)
        copy.AppendWide(text, countUpToZero(text, kWhole));
    *this = std::move(copy);
}

// Gives up the reference, if there is one, and always ends as the empty literal. Held memory is
// just forgotten. Nothing is allocated, so this cannot fail.
void ZpString::Release() noexcept
{
    if (IsCounted())
        ReleaseBlock(mChars);
    SetLiteral(kEmptyLiteral, 0);
}

void ZpString::Clear() noexcept
{
    Release();
}

// A literal has no 16-bit characters to point at, so it is first converted to a counted block.
// Blocks already in use are returned as they are, even when shared, hence the pointer is for
// reading only.
const char16_t* ZpString::GetWideText()
{
    if (IsLiteral())
        Reserve(mLength + 1);
    return mChars;
}

// Here capacity counts the terminator. Taking at least mLength + 1 keeps the present text, since
// Reserve shortens a literal or shared string that does not fit. After writing through the
// pointer, call SetLength to record the new length.
char16_t* ZpString::GetBuffer(int32_t capacity)
{
    Reserve(std::max(capacity, mLength + 1));
    return mChars;
}

// Clamps the length to what the block can hold beside its terminator: a 32-byte block with an
// 8-byte header takes 11 characters. The terminator is written straight into the block without
// unsharing it, so the string should be its only user, as it is after GetBuffer.
void ZpString::SetLength(int32_t length)
{
    if (IsLiteral())
        Reserve(mLength + 1);
    const int32_t capacity = (GetHeader()->mSize - static_cast<int32_t>(sizeof(BlockHeader))) / 2 - 1;
    mLength = std::clamp(length, 0, capacity);
    mChars[mLength] = 0;
}

// ------------------------------------------------------------------------------------ editing

void ZpString::Reserve(int32_t n)
{
    if (n < 1)
        n = 1;
    if (IsLiteral())
    {
        const int32_t kept = std::min(mLength, n - 1);
        char16_t* chars = AllocateBlock(n);
        CopyCharsTo(chars, 0, kept);
        chars[kept] = 0;
        mChars = chars;
        mLength = kept;
        mFlags = static_cast<uint8_t>(mFlags & ~kLiteral);
        return;
    }
    BlockHeader* header = GetHeader();
    // A plain read: a block with one owner cannot gain a reference while this string is written.
    // A held block is never resized: it is copied like a shared one.
    if (!IsHeld() && header->mCount.load(std::memory_order_acquire) < 2)
    {
        // Counted blocks have power-of-two sizes: one that holds 2n + 8 bytes is large enough.
        if (static_cast<int64_t>(header->mSize) >= 2 * static_cast<int64_t>(n) + 8)
            return;
        const int32_t size = GetBlockSizeFor(n);
        if (header->mSize < size)
        {
            // Reallocation carries header, count and text along but may move them, so mChars is
            // derived anew. If it throws, neither mChars nor the recorded size has been changed.
            auto* grown = static_cast<BlockHeader*>(ZpHookReallocate(header, static_cast<size_t>(size)));
            grown->mSize = size;
            mChars = reinterpret_cast<char16_t*>(reinterpret_cast<char*>(grown) + sizeof(BlockHeader));
        }
        return;
    }
    const int32_t kept = std::min(mLength, n - 1);
    char16_t* chars = AllocateBlock(n);
    std::memcpy(chars, mChars, static_cast<size_t>(kept) * sizeof(char16_t));
    chars[kept] = 0;
    // A held block only loses its flag, as this string has no reference to give back. For a shared
    // block one reference is dropped, after the characters have been copied from it.
    if (IsHeld())
        mFlags = static_cast<uint8_t>(mFlags & ~kHeld);
    else
        ReleaseBlock(mChars);
    mChars = chars;
    mLength = kept;
}

void ZpString::Append(const ZpString& other)
{
    if (other.mLength == 0)
        return;
    const ZpString source(other); // keeps the characters alive when other is this string
    const int32_t added = source.mLength;
    Reserve(grownSize(mLength, added));
    // The source is read after Reserve. When other is this string, the extra reference has forced
    // Reserve to copy, and source still points at the old, unchanged block.
    source.CopyCharsTo(mChars + mLength, 0, added);
    mLength += added;
    mChars[mLength] = 0;
}

void ZpString::AppendText(const char* text)
{
    if (text == nullptr || *text == 0)
        return;
    // The temporary only wraps the pointer as a literal, so the bytes are widened straight into
    // the target without a copy in between.
    Append(ZpString(text));
}

void ZpString::AppendWide(const char16_t* characters, int32_t count)
{
    if (characters == nullptr || count <= 0)
        return;
    // The function objects give a total order even for pointers into unrelated memory, which the
    // built-in operators do not promise. For the string's own characters the count is cut at its
    // end: starting at index 3 of 5 characters, a count of 10 appends 2.
    if (!IsLiteral() && std::greater_equal<const char16_t*>()(characters, mChars) &&
        std::less_equal<const char16_t*>()(characters, mChars + mLength))
    {
        // The characters are this string's own: copy them before the block may move.
        Append(ZpString(characters, std::min<int32_t>(count, static_cast<int32_t>(mChars + mLength - characters))));
        return;
    }
    Reserve(grownSize(mLength, count));
    std::memcpy(mChars + mLength, characters, static_cast<size_t>(count) * sizeof(char16_t));
    mLength += count;
    mChars[mLength] = 0;
}

void ZpString::AppendRepeated(char16_t character, int32_t count)
{
    if (count <= 0)
        return;
    Reserve(grownSize(mLength, count));
    std::fill(mChars + mLength, mChars + mLength + count, character);
    mLength += count;
    mChars[mLength] = 0;
}

// Since block sizes are powers of two, appending one at a time seldom reallocates: once a block is
// full the next one is twice as large, so the copying stays proportional to the final length.
void ZpString::AppendChar(char16_t character)
{
    Reserve(grownSize(mLength, 1));
    mChars[mLength++] = character;
    mChars[mLength] = 0;
}

void ZpString::AppendNewLine()
{
    AppendChar(10);
}

// Sizes the result once and copies both parts into it. With nothing to add, it returns a copy of
// this string, which shares the block if that is counted.
ZpString ZpString::Concat(const ZpString& other) const
{
    if (other.mLength == 0)
        return *this;
    ZpString result;
    result.Reserve(grownSize(mLength, other.mLength));
    CopyCharsTo(result.mChars, 0, mLength);
    other.CopyCharsTo(result.mChars + mLength, 0, other.mLength);
    result.mLength = mLength + other.mLength;
    result.mChars[result.mLength] = 0;
    return result;
}

ZpString ZpConcat(const char* literal, const ZpString& text)
{
    return ZpString(literal).Concat(text);
}

// Positions outside the text are clamped to its ends, so a large one appends. The private copy of
// text keeps the inserted characters intact when text is this string.
void ZpString::Insert(int32_t position, const ZpString& text)
{
    if (text.mLength == 0)
        return;
    const ZpString source(text);
    const int32_t added = source.mLength;
    position = std::clamp(position, 0, mLength);
    Reserve(grownSize(mLength, added));
    // The extra character moves the terminator too. Inserting two characters at 1 in "abcd" moves
    // "bcd" and its zero from index 1 to index 3. The ranges overlap, hence memmove.
    std::memmove(mChars + position + added, mChars + position,
                 static_cast<size_t>(mLength - position + 1) * sizeof(char16_t));
    source.CopyCharsTo(mChars + position, 0, added);
    mLength += added;
}

void ZpString::InsertWide(int32_t position, const char16_t* characters, int32_t count)
{
    if (characters == nullptr || count <= 0)
        return;
    if (!IsLiteral() && std::greater_equal<const char16_t*>()(characters, mChars) &&
        std::less_equal<const char16_t*>()(characters, mChars + mLength))
    {
        // The characters are this string's own: copy them before the block may move.
        Insert(position,
               ZpString(characters, std::min<int32_t>(count, static_cast<int32_t>(mChars + mLength - characters))));
        return;
    }
    position = std::clamp(position, 0, mLength);
    Reserve(grownSize(mLength, count));
    std::memmove(mChars + position + count, mChars + position,
                 static_cast<size_t>(mLength - position + 1) * sizeof(char16_t));
    std::memcpy(mChars + position, characters, static_cast<size_t>(count) * sizeof(char16_t));
    mLength += count;
}

void ZpString::InsertChar(int32_t position, char16_t character)
{
    position = std::clamp(position, 0, mLength);
    Reserve(grownSize(mLength, 1));
    std::memmove(mChars + position + 1, mChars + position,
                 static_cast<size_t>(mLength - position + 1) * sizeof(char16_t));
    mChars[position] = character;
    ++mLength;
}

// A start outside the text changes nothing, unlike in Insert, where it is clamped. A count past
// the end is cut, so a very large count deletes the rest.
void ZpString::Delete(int32_t start, int32_t count)
{
    if (start < 0 || start > mLength)
        return;
    count = std::min(count, mLength - start);
    if (count <= 0)
        return;
    // Asks for no more room than the text has; the call is needed to leave a literal, shared or
    // held block before the characters are moved in place.
    Reserve(mLength + 1);
    std::memmove(mChars + start, mChars + start + count,
                 static_cast<size_t>(mLength - start - count + 1) * sizeof(char16_t));
    mLength -= count;
}

// A start outside the text or a negative count gives an empty string, and a count past the end is
// cut. Asking for the whole text returns a copy of this string, so a counted block is shared and
// not duplicated.
ZpString ZpString::Mid(int32_t start, int32_t count) const
{
    if (start < 0 || start > mLength || count < 0)
        return ZpString();
    count = std::min(count, mLength - start);
    if (count == 0)
        return ZpString();
    if (start == 0 && count == mLength)
        return *this;
    ZpString result;
    result.Reserve(count + 1);
    CopyCharsTo(result.mChars, start, count);
    result.mLength = count;
    result.mChars[count] = 0;
    return result;
}

// Changes only a to z; accented and other letters pass through unchanged. The result is a new
// string even when nothing differs.
ZpString ZpString::ToUpper() const
{
    ZpString result;
    if (mLength == 0)
        return result;
    result.Reserve(mLength + 1);
    for (int32_t i = 0; i < mLength; ++i)
        result.mChars[i] = upperAscii(GetChar(i));
    result.mLength = mLength;
    result.mChars[mLength] = 0;
    return result;
}

ZpString ZpString::ToLower() const
{
    ZpString result;
    if (mLength == 0)
        return result;
    result.Reserve(mLength + 1);
    for (int32_t i = 0; i < mLength; ++i)
        result.mChars[i] = lowerAscii(GetChar(i));
    result.mLength = mLength;
    result.mChars[mLength] = 0;
    return result;
}

ZpString& ZpString::TrimLeft()
{
    int32_t first = 0;
    // Characters up to 32 count as blank, so tabs, line breaks and other control characters are
    // trimmed as well, a zero included.
    while (first < mLength && GetChar(first) <= 32)
        ++first;
    if (first > 0)
        *this = Mid(first);
    return *this;
}

ZpString& ZpString::TrimRight()
{
    int32_t end = mLength;
    while (end > 0 && GetChar(end - 1) <= 32)
        --end;
    if (end < mLength)
        *this = Mid(0, end);
    return *this;
}

ZpString& ZpString::Trim()
{
    TrimRight();
    return TrimLeft();
}

void ZpString::ControlToBlank()
{
    // This scan only reads, so a text without control characters is neither copied nor unshared.
    // Writing starts after Reserve, from the first character that needs it.
    int32_t i = 0;
    while (i < mLength && GetChar(i) >= 32)
        ++i;
    if (i == mLength)
        return;
    Reserve(mLength + 1);
    for (; i < mLength; ++i)
        if (mChars[i] < 32)
            mChars[i] = 32;
}

// Keeps the accepted characters in order, moving them down in place; out never passes i, so no
// unread character is overwritten. A text that is accepted whole is left untouched. The first
// refused character is put to accept twice, so the answer should depend on the character alone.
void ZpString::FilterWith(bool (*accept)(const void*, char16_t), const void* filter)
{
    int32_t i = 0;
    while (i < mLength && accept(filter, GetChar(i)))
        ++i;
    if (i == mLength)
        return;
    Reserve(mLength + 1);
    int32_t out = i;
    for (; i < mLength; ++i)
        if (accept(filter, mChars[i]))
            mChars[out++] = mChars[i];
    mLength = out;
    mChars[out] = 0;
}

void ZpString::RemoveControlChars()
{
    struct Keep
    {
        // Tab (9) and line feed (10) are kept, while carriage return (13) is removed, so CR LF
        // line ends become plain LF. A zero is kept too.
        bool Accept(char16_t c) const { return !((c >= 1 && c <= 8) || (c >= 11 && c <= 31)); }
    };
    Filter(Keep());
}

void ZpString::RemoveBlanks()
{
    struct Keep
    {
        bool Accept(char16_t c) const { return c > 32; }
    };
    Filter(Keep());
}

// ------------------------------------------------------------------------------------ searching

int32_t ZpString::Find(char16_t character, int32_t start) const noexcept
{
    for (int32_t i = std::max(start, 0); i < mLength; ++i)
        if (GetChar(i) == character)
            return i;
    return -1;
}

// Searches backwards from start. Too large a start begins at the last character, but a negative
// one finds nothing. In an empty string the loop begins at -1 and does not run.
int32_t ZpString::FindReverse(char16_t character, int32_t start) const noexcept
{
    if (start < 0)
        return -1;
    for (int32_t i = std::min(start, mLength - 1); i >= 0; --i)
        if (GetChar(i) == character)
            return i;
    return -1;
}

// Ignores case for A to Z only. Empty text is never found, which ReplaceAll and SplitByTextWith
// rely on. The first character is folded once and tested before the rest is compared.
int32_t ZpString::FindNoCase(const ZpString& text, int32_t start) const noexcept
{
    start = std::max(start, 0);
    const int32_t n = text.mLength;
    if (start > mLength || n == 0)
        return -1;
    const char16_t first = lowerAscii(text.GetChar(0));
    for (int32_t i = start; i + n <= mLength; ++i)
    {
        if (lowerAscii(GetChar(i)) != first)
            continue;
        int32_t j = 1;
        while (j < n && lowerAscii(GetChar(i + j)) == lowerAscii(text.GetChar(j)))
            ++j;
        if (j == n)
            return i;
    }
    return -1;
}

int32_t ZpString::ReplaceAll(const ZpString& find, const ZpString& replacement)
{
    // Either argument may be this string, which is edited in the loop, so both are kept as
    // separate copies.
    const ZpString pattern(find);
    const ZpString with(replacement);
    int32_t count = 0;
    int32_t position = 0;
    while ((position = FindNoCase(pattern, position)) >= 0)
    {
        Delete(position, pattern.mLength);
        Insert(position, with);
        // Continues behind the inserted text, so a replacement that contains the pattern is not
        // replaced again: turning "a" into "aa" ends after one step for each original match. An
        // empty pattern matches nowhere and gives 0.
        position += with.mLength;
        ++count;
    }
    return count;
}

// Unlike ReplaceAll, this matches the character exactly, including its case. It too goes on behind
// each replacement.
int32_t ZpString::ReplaceChar(char16_t character, const ZpString& replacement)
{
    const ZpString with(replacement);
    int32_t count = 0;
    int32_t position = Find(character, 0);
    while (position >= 0)
    {
        Delete(position, 1);
        Insert(position, with);
        ++count;
        position = Find(character, position + with.mLength);
    }
    return count;
}

// Separators at the start are skipped, and one at the end adds no empty piece, but neighbouring
// ones inside do: ",a,,b," split at the comma gives "a", "" and "b". An empty text, or one made of
// separators only, gives no pieces.
void ZpString::SplitWith(char16_t separator, void (*add)(void*, const ZpString&), void* list) const
{
    int32_t i = 0;
    while (i < mLength && GetChar(i) == separator)
        ++i;
    while (i < mLength)
    {
        int32_t j = Find(separator, i);
        if (j < 0)
            j = mLength;
        add(list, Mid(i, j - i));
        i = j + 1;
    }
}

// Here a leading separator does give an empty first piece, unlike in SplitWith, and case is
// ignored when looking for it. An empty separator passes the whole text on as one piece and leaves
// the loop, as i would otherwise never advance.
void ZpString::SplitByTextWith(const ZpString& separator, void (*add)(void*, const ZpString&), void* list) const
{
    const int32_t step = separator.mLength;
    int32_t i = 0;
    while (i < mLength)
    {
        int32_t j = step > 0 ? FindNoCase(separator, i) : -1;
        if (j < 0)
            j = mLength;
        add(list, Mid(i, j - i));
        i = j + step;
        if (step == 0)
            break;
    }
}

// ------------------------------------------------------------------------------------ comparing

namespace {

constexpr char16_t kDirectFoldEnd = 0x0300; // Latin-1 Supplement and Latin Extended-A/B

// Binary search, so the table must be sorted by mCharacter in ascending order. A character without
// an entry is returned unchanged.
char16_t searchFoldTable(char16_t character) noexcept
{
    int lo = 0;
    int hi = kZpAccentFoldCount - 1;
    while (lo <= hi)
    {
        const int mid = (lo + hi) / 2;
        const uint16_t c = kZpAccentFoldTable[mid].mCharacter;
        if (c == character)
            return static_cast<char16_t>(kZpAccentFoldTable[mid].mBase);
        if (c < character)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return character;
}

// Direct lookup for the Latin range, where most folded text lies; built once on first use (a
// function-local static, so concurrent first calls are safe).
struct DirectFold
{
    // Holds one entry for each character from 0xC0 to 0x2FF, 576 in all, indexed by the character
    // less 0xC0.
    char16_t mBase[kDirectFoldEnd - 0xC0];
    DirectFold() noexcept
    {
        for (char16_t c = 0xC0; c < kDirectFoldEnd; ++c)
            mBase[c - 0xC0] = searchFoldTable(c);
    }
};

const DirectFold& directFold() noexcept
{
    static const DirectFold sTable;
    return sTable;
}

inline char16_t foldAccent(char16_t c) noexcept
{
    if (c < 0xC0)
        return c;
    if (c < kDirectFoldEnd)
        return directFold().mBase[c - 0xC0];
    // The table is sorted, so characters above its last entry need no search.
    if (c > kZpAccentFoldTable[kZpAccentFoldCount - 1].mCharacter)
        return c;
    return searchFoldTable(c);
}

// Compares from two zero-terminated character runs; both stop at their terminators.
template <bool NoCase, class A, class B>
int32_t compareRuns(const A* a, const B* b, int32_t count) noexcept
{
    for (int32_t i = 0; i < count; ++i)
    {
        char16_t x = widenChar(a[i]);
        char16_t y = widenChar(b[i]);
        // Folding is needed only when the characters differ, so equal text passes without a table
        // lookup. A difference that remains decides the order by the folded values. With NoCase
        // the accent goes first, so that a base letter it leaves behind is lowered as well.
        if (x != y)
        {
            x = foldAccent(x);
            y = foldAccent(y);
            if constexpr (NoCase)
            {
                x = lowerAscii(x);
                y = lowerAscii(y);
            }
            if (x != y)
                return static_cast<int32_t>(x) - static_cast<int32_t>(y);
        }
        // Equal after folding: a terminator on one side means one on the other (no character folds
        // to 0), so neither run is read past its end.
        if (x == 0)
            return 0;
    }
    return 0;
}

} // namespace

char16_t ZpString::FoldAccent(char16_t character) noexcept
{
    return foldAccent(character);
}

template <bool NoCase>
int32_t ZpString::CompareImpl(int32_t start, const ZpString& other, int32_t otherStart, int32_t count) const noexcept
{
    // Clamping keeps each start at or before the terminator, so the run compared is at worst
    // empty. The count may reach past either end, because compareRuns stops at the zero.
    start = std::clamp(start, 0, mLength);
    otherStart = std::clamp(otherStart, 0, other.mLength);
    if (IsLiteral())
    {
        if (other.IsLiteral())
            return compareRuns<NoCase>(mLiteral + start, other.mLiteral + otherStart, count);
        return compareRuns<NoCase>(mLiteral + start, other.mChars + otherStart, count);
    }
    if (other.IsLiteral())
        return compareRuns<NoCase>(mChars + start, other.mLiteral + otherStart, count);
    return compareRuns<NoCase>(mChars + start, other.mChars + otherStart, count);
}

int32_t ZpString::Compare(int32_t start, const ZpString& other, int32_t otherStart, int32_t count) const noexcept
{
    return CompareImpl<false>(start, other, otherStart, count);
}

int32_t ZpString::CompareNoCase(int32_t start, const ZpString& other, int32_t otherStart, int32_t count) const noexcept
{
    return CompareImpl<true>(start, other, otherStart, count);
}

// Exact equality: unlike Compare, it folds neither accents nor case. Two strings sharing a block
// are equal without a look at their characters. A literal and a block with the same text are equal
// too, so the mixed case is compared through GetChar.
bool ZpString::operator==(const ZpString& other) const noexcept
{
    if (mLength != other.mLength)
        return false;
    if (!IsLiteral() && !other.IsLiteral())
        return mChars == other.mChars ||
               std::memcmp(mChars, other.mChars, static_cast<size_t>(mLength) * sizeof(char16_t)) == 0;
    if (IsLiteral() && other.IsLiteral())
        return mLiteral == other.mLiteral || std::memcmp(mLiteral, other.mLiteral, static_cast<size_t>(mLength)) == 0;
    for (int32_t i = 0; i < mLength; ++i)
        if (GetChar(i) != other.GetChar(i))
            return false;
    return true;
}

namespace {

// Letters A to Z are lowered, so "ab" and "AB" both give 97 ^ (98 << 1) = 165. Literals and blocks
// with the same text hash alike, which operator== needs. Long texts that share the few characters
// sampled collide, so a table using this must still compare.
template <class Char>
uint32_t hashRun(const Char* chars, int32_t length) noexcept
{
    uint32_t hash = 0;
    auto mix = [&](int32_t i) {
        char16_t c = widenChar(chars[i]);
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
        // The low byte, sign-extended, shifted by the index.
        const auto low = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c & 0xFF)));
        hash ^= low << (i % 32);
    };
    if (length < 16)
    {
        for (int32_t i = 0; i < length; ++i)
            mix(i);
    }
    else
    {
        // Long texts: only indexes 0 and, from 20 characters on, 4.
        const int32_t m = std::min(length / 4, 8);
        for (int32_t i = 0; i < m; i += 4)
            mix(i);
    }
    return hash;
}

} // namespace

int32_t ZpString::Hash() const noexcept
{
    return static_cast<int32_t>(IsLiteral() ? hashRun(mLiteral, mLength) : hashRun(mChars, mLength));
}

// For each run of ASCII letters in this string, finds the longest beginning of it that occurs
// anywhere in other, ignoring case, and adds up those lengths. "red car" against "Redo cat" scores
// 3 for "red" and 2 for "ca", 5 in all. Swapping the two strings can change the score.
int32_t ZpString::MatchScore(const ZpString& other) const noexcept
{
    int32_t score = 0;
    int32_t i = 0;
    while (i < mLength)
    {
        while (i < mLength && !isAsciiLetter(GetChar(i)))
            ++i;
        const int32_t wordStart = i;
        while (i < mLength && isAsciiLetter(GetChar(i)))
            ++i;
        const int32_t wordLength = i - wordStart;
        if (wordLength == 0)
            break;
        int32_t best = 0;
        for (int32_t p = 0; p < other.mLength && best < wordLength; ++p)
        {
            int32_t k = 0;
            while (k < wordLength && p + k < other.mLength &&
                   upperAscii(GetChar(wordStart + k)) == upperAscii(other.GetChar(p + k)))
                ++k;
            best = std::max(best, k);
        }
        score += best;
    }
    return score;
}

// ------------------------------------------------------------------------------------ numbers

int64_t ZpString::ToInteger(int32_t radix, int32_t* count) const noexcept
{
    int32_t i = 0;
    bool negative = false;
    if (mLength > 0 && GetChar(0) == u'-')
    {
        negative = true;
        i = 1;
    }
    uint64_t value = 0;
    const auto base = static_cast<uint64_t>(std::max(radix, 0));
    for (; i < mLength; ++i)
    {
        const char16_t c = GetChar(i);
        uint64_t digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (radix != 10 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10u;
        else if (radix != 10 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10u;
        else
            break;
        if (digit >= base)
            break;
        value = value * base + digit; // wraps on overflow
    }
    if (count != nullptr)
        *count = i;
    // Negating as unsigned is defined for every value, so the most negative 64-bit number, with
    // magnitude 2^63, is read correctly.
    return static_cast<int64_t>(negative ? 0 - value : value);
}

namespace {

// Decimal exponent of the leading digit of a decimal number text, to tell overflow from underflow.
int64_t estimateDecimalExponent(const char* first, const char* last) noexcept
{
    int64_t integerDigits = 0;
    int64_t leadingFractionZeros = 0;
    bool seenNonZero = false;
    const char* p = first;
    for (; p < last && *p >= '0' && *p <= '9'; ++p)
        if (seenNonZero || *p != '0')
        {
            seenNonZero = true;
            ++integerDigits;
        }
    if (p < last && *p == '.')
        for (++p; p < last && *p >= '0' && *p <= '9'; ++p)
        {
            if (*p != '0')
                seenNonZero = true;
            if (!seenNonZero)
                ++leadingFractionZeros;
        }
    int64_t exponent = 0;
    if (p < last && (*p == 'e' || *p == 'E'))
    {
        ++p;
        bool negative = false;
        if (p < last && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        // The cap keeps an absurdly long exponent from overflowing while preserving its sign and
        // size class.
        for (; p < last && *p >= '0' && *p <= '9'; ++p)
            exponent = std::min<int64_t>(exponent * 10 + (*p - '0'), 1000000000);
        if (negative)
            exponent = -exponent;
    }
    return (integerDigits > 0 ? integerDigits : -leadingFractionZeros) + exponent;
}

inline bool isHexDigit(char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

// Skips leading blanks, gathers the characters that could belong to a number and parses as many of
// them as make sense, so "12abc" reads as 12. Text without a number gives 0. Values too large
// become the largest finite double with their sign, and values too small become 0, so the result
// is always finite.
double ZpString::ToDouble() const noexcept
{
    int32_t i = 0;
    while (i < mLength && (GetChar(i) == 32 || (GetChar(i) >= 9 && GetChar(i) <= 13)))
        ++i;
    // Only ASCII takes part in a number; copy the candidate characters to an 8-bit buffer.
    char local[128];
    std::string heap;
    int32_t n = 0;
    while (i + n < mLength)
    {
        const char16_t c = GetChar(i + n);
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'.' ||
              c == u'+' || c == u'-'))
            break;
        ++n;
    }
    const char* text = local;
    if (n <= static_cast<int32_t>(sizeof(local)))
    {
        for (int32_t k = 0; k < n; ++k)
            local[k] = static_cast<char>(GetChar(i + k));
    }
    else
    {
        // Candidates longer than the local buffer go to the heap. This method is noexcept, so a
        // failed allocation must be caught here and reads as 0.
        try
        {
            heap.resize(static_cast<size_t>(n));
        }
        catch (...)
        {
            return 0.0;
        }
        for (int32_t k = 0; k < n; ++k)
            heap[static_cast<size_t>(k)] = static_cast<char>(GetChar(i + k));
        text = heap.data();
    }
    const char* p = text;
    const char* last = text + n;
    bool negative = false;
    if (p < last && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    // from_chars would accept "inf" and "nan"; they read as nothing here.
    if (p == last || !((*p >= '0' && *p <= '9') || *p == '.'))
        return 0.0;
    double value = 0.0;
    std::from_chars_result r;
    if (last - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && (isHexDigit(p[2]) || p[2] == '.'))
    {
        // from_chars does not accept the "0x" prefix, so it starts behind it. The range error does
        // not tell overflow from underflow; a minus after the p decides.
        r = std::from_chars(p + 2, last, value, std::chars_format::hex);
        if (r.ec == std::errc::result_out_of_range)
        {
            const char* exponent = std::find_if(p + 2, last, [](char c) { return c == 'p' || c == 'P'; });
            const bool tiny = exponent + 1 < last && exponent[1] == '-';
            value = tiny ? 0.0 : std::numeric_limits<double>::max();
        }
        else if (r.ec != std::errc())
            value = 0.0; // "0x." alone: the leading 0
    }
    else
    {
        r = std::from_chars(p, last, value, std::chars_format::general);
        if (r.ec == std::errc::result_out_of_range)
            value = estimateDecimalExponent(p, last) > 0 ? std::numeric_limits<double>::max() : 0.0;
        else if (r.ec != std::errc())
            value = 0.0;
    }
    if (!std::isfinite(value))
        value = std::numeric_limits<double>::max();
    return negative ? -value : value;
}

int32_t ZpWriteMagnitude(char16_t* out, uint64_t magnitude, bool negative, int32_t radix, int32_t width,
                         char16_t pad) noexcept
{
    // Base 2 is the longest case, with 64 digits for a 64-bit value. The radix is clamped to 2 to
    // 16, which also keeps the division from hitting zero and the digit lookup within its 16
    // characters.
    char16_t digits[64];
    const auto base = static_cast<uint64_t>(std::clamp(radix, 2, 16));
    int32_t n = 0;
    do
    {
        digits[n++] = static_cast<char16_t>("0123456789ABCDEF"[magnitude % base]);
        magnitude /= base;
    } while (magnitude != 0);
    // The width counts digits and padding but not the sign, which goes in front: -255 in radix 16,
    // width 4 and pad 0 gives "-00FF". Limiting the width bounds what is written to out. No
    // terminator is added; the return value is the length.
    const int32_t pads = std::max(std::clamp(width, 0, kZpMaxNumberWidth) - n, 0);
    int32_t k = 0;
    if (negative)
        out[k++] = u'-';
    for (int32_t j = 0; j < pads; ++j)
        out[k++] = pad;
    while (n > 0)
        out[k++] = digits[--n];
    return k;
}

namespace {

// 64 x 64 -> 128-bit product as (high, low), in 32-bit halves (no 128-bit type on every target).
inline void multiplyWide(uint64_t a, uint64_t b, uint64_t& high, uint64_t& low) noexcept
{
    const uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    // Three terms below 2^32 cannot overflow 64 bits. What exceeds 32 bits here is the carry into
    // the high half.
    const uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    low = (middle << 32) | (p00 & 0xFFFFFFFFu);
    high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

constexpr uint64_t kPowersOfTen[20] = {1u,
                                       10u,
                                       100u,
                                       1000u,
                                       10000u,
                                       100000u,
                                       1000000u,
                                       10000000u,
                                       100000000u,
                                       1000000000u,
                                       10000000000u,
                                       100000000000u,
                                       1000000000000u,
                                       10000000000000u,
                                       100000000000000u,
                                       1000000000000000u,
                                       10000000000000000u,
                                       100000000000000000u,
                                       1000000000000000000u,
                                       10000000000000000000u};

// The fixed-point text of a finite value whose digits fit in 64 bits, exactly as std::to_chars
// writes it (the binary value rounded to decimals, a tie to the even last digit, "-" for any value
// with the sign bit): the value is m * 2^e, so value * 10^decimals is m * 10^decimals / 2^-e,
// divided exactly in integers. 0 when the value is outside that range (to_chars does it then).
int32_t writeFixedExactly(char* out, double value, int32_t decimals) noexcept
{
    // 10^19 is the largest power of ten that fits in 64 bits and the last one in the table. The
    // caller must pass decimals of at least 0, since they index it.
    if (decimals > 19)
        return 0;
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    const int32_t biased = int32_t((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
    // Normal numbers have an implied leading bit that is not stored; numbers with a zero exponent
    // field do not and use the fixed exponent -1074.
    const uint64_t m = biased == 0 ? fraction : fraction | (uint64_t(1) << 52);
    const int32_t e = biased == 0 ? -1074 : biased - 1075;
    const uint64_t scale = kPowersOfTen[decimals];
    uint64_t scaled = 0; // value * 10^decimals, rounded
    if (m != 0 && e >= 0)
    {
        // As m is below 2^53, a shift by up to 10 stays within 64 bits.
        if (e > 10)
            return 0;
        uint64_t high = 0;
        multiplyWide(m << e, scale, high, scaled);
        if (high != 0)
            return 0;
    }
    else if (m != 0)
    {
        uint64_t high = 0, low = 0;
        // The exact product is divided by 2^k through shifts. For 0.125 with 2 decimals, m is 2^52
        // and k is 55: 100 * 2^52 shifted gives 12 with a remainder of exactly half, so the tie
        // goes to the even 12 and the text is "0.12".
        multiplyWide(m, scale, high, low);
        const int32_t k = -e;
        // The product is below 2^117: from k = 118 on it is below half of 2^k and rounds to 0.
        if (k < 118)
        {
            uint64_t quotient, remainderHigh, remainderLow, halfHigh = 0, halfLow = 0;
            if (k < 64)
            {
                if ((high >> k) != 0)
                    return 0;
                quotient = (low >> k) | (k == 0 ? 0 : high << (64 - k));
                remainderHigh = 0;
                remainderLow = k == 0 ? 0 : low & ((uint64_t(1) << k) - 1);
                halfLow = k == 0 ? 0 : uint64_t(1) << (k - 1);
            }
            else
            {
                // From k = 64 on the quotient lies wholly in the high word, and the remainder
                // spans both words. Half of 2^k is the top bit of the low word for k = 64, and bit
                // k - 65 of the high word beyond that.
                quotient = k == 64 ? high : high >> (k - 64);
                remainderHigh = k == 64 ? 0 : high & ((uint64_t(1) << (k - 64)) - 1);
                remainderLow = low;
                if (k == 64)
                    halfLow = uint64_t(1) << 63;
                else
                    halfHigh = uint64_t(1) << (k - 65);
            }
            const bool above = remainderHigh != halfHigh ? remainderHigh > halfHigh : remainderLow > halfLow;
            const bool tie = remainderHigh == halfHigh && remainderLow == halfLow && k > 0;
            if (above || (tie && (quotient & 1) != 0))
            {
                // Rounding up would wrap to 0 here, so the value is left to to_chars.
                if (quotient == ~uint64_t(0))
                    return 0;
                ++quotient;
            }
            scaled = quotient;
        }
    }
    int32_t n = 0;
    if ((bits >> 63) != 0)
        out[n++] = '-';
    // Twenty digits hold the largest 64-bit value, which occurs in full when decimals is 0.
    char digits[20];
    int32_t count = 0;
    uint64_t whole = scaled / scale;
    do
    {
        digits[count++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    while (count > 0)
        out[n++] = digits[--count];
    if (decimals > 0)
    {
        out[n++] = '.';
        uint64_t part = scaled % scale;
        // Fills the decimals from the right, so zeros right behind the point are kept: 105
        // hundredths split into 1 and 5 and give "1.05".
        for (int32_t i = decimals; i > 0; --i)
        {
            out[n + i - 1] = char('0' + part % 10);
            part /= 10;
        }
        n += decimals;
    }
    return n;
}

} // namespace

// Writes no terminator and returns the length. Special values are handled first because the
// integer method expects finite ones, and the clamp must come before it because decimals index its
// table. A length of 0 from it means not handled, as success writes at least one digit; to_chars
// then takes over.
int32_t ZpWriteFixedNarrow(char* out, double value, int32_t decimals) noexcept
{
    const char* special = nullptr;
    if (std::isnan(value))
        special = "nan";
    else if (std::isinf(value))
        special = value < 0 ? "-inf" : "inf";
    if (special != nullptr)
    {
        int32_t k = 0;
        while (special[k] != 0)
        {
            out[k] = special[k];
            ++k;
        }
        return k;
    }
    decimals = std::clamp(decimals, 0, 99);
    if (const int32_t n = writeFixedExactly(out, value, decimals); n > 0)
        return n;
    const auto r = std::to_chars(out, out + kZpMaxFixedLength, value, std::chars_format::fixed, decimals);
    return r.ec != std::errc() ? 0 : static_cast<int32_t>(r.ptr - out);
}

int32_t ZpWriteFixed(char16_t* out, double value, int32_t decimals) noexcept
{
    char buffer[kZpMaxFixedLength];
    const int32_t n = ZpWriteFixedNarrow(buffer, value, decimals);
    for (int32_t k = 0; k < n; ++k)
        out[k] = static_cast<char16_t>(buffer[k]);
    return n;
}

ZpString ZpString::FromInteger(int64_t value, int32_t radix, int32_t width, char16_t pad)
{
    const bool negative = value < 0;
    // Subtracting from 0 as unsigned also works for the most negative value, whose magnitude 2^63
    // has no signed counterpart.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char16_t buffer[kZpMaxIntegerLength];
    return ZpString(buffer, ZpWriteMagnitude(buffer, magnitude, negative, radix, width, pad));
}

ZpString ZpString::FromUnsigned(uint64_t value, int32_t radix, int32_t width, char16_t pad)
{
    char16_t buffer[kZpMaxIntegerLength];
    return ZpString(buffer, ZpWriteMagnitude(buffer, value, false, radix, width, pad));
}

ZpString ZpString::FromDouble(double value, int32_t decimals)
{
    char16_t buffer[kZpMaxFixedLength];
    return ZpString(buffer, ZpWriteFixed(buffer, value, decimals));
}

// ------------------------------------------------------------------------------------ conversions

ZpMemoryBlock ZpString::ToNarrow(bool terminator) const
{
    ZpMemoryBlock block;
    const int32_t size = mLength + (terminator ? 1 : 0);
    if (IsLiteral())
    {
        // Literal bytes are already narrow, so the block only refers to them, and the zero behind
        // the literal serves as terminator. The bytes are not folded and must not be written to.
        block.AttachBorrowed(mLiteral, size);
        return block;
    }
    // The block comes zeroed, so the terminator is in place once the characters are written.
    // Accents are folded to their base character first; whatever still exceeds a byte keeps only
    // its low 8 bits.
    block.AllocateData(size);
    uint8_t* out = block.GetData();
    for (int32_t i = 0; i < mLength; ++i)
        out[i] = static_cast<uint8_t>(FoldAccent(mChars[i]) & 0xFF);
    return block;
}

ZpMemoryBlock ZpString::ToWide(bool terminator) const
{
    ZpMemoryBlock block;
    const int32_t size = (mLength + (terminator ? 1 : 0)) * 2;
    if (!IsLiteral())
    {
        // Refers to the string's own characters without taking a reference. The block is usable
        // only while that memory lives, so the string must not be released or edited in the
        // meantime. A literal gets a separate widened copy instead.
        block.AttachBorrowed(mChars, size);
        return block;
    }
    block.AllocateData(size);
    CopyCharsTo(reinterpret_cast<char16_t*>(block.GetData()), 0, mLength);
    return block;
}

namespace ZpLibraryInternals {

ZpMemoryBlock ZpEncodeUTF8(const ZpString& text, bool terminator)
{
    const int32_t n = text.GetLength();
    ZpMemoryBlock block;
    // A UTF-16 unit gives at most three bytes; a pair gives four for its two units.
    block.AllocateData(3 * n + 1);
    uint8_t* out = block.GetData();
    int32_t used = 0;
    ZpSurrogateJoiner joiner;
    if (const char16_t* wide = text.GetWideChars())
    {
        // Units go through the joiner, which hands on whole code points, so that a surrogate pair
        // is encoded as one four-byte sequence and not as two of three bytes.
        for (int32_t i = 0; i < n; ++i)
            joiner.Feed(wide[i], [&](uint32_t cp) { used += ZpEncodeCodePointUTF8(cp, out + used); });
    }
    else
    {
        // No joiner is needed: a character widened from 8 bits lies below 0x100 or from 0xFF80 up,
        // never among the surrogates.
        for (int32_t i = 0; i < n; ++i)
            used += ZpEncodeCodePointUTF8(text.GetChar(i), out + used);
    }
    if (terminator)
        out[used++] = 0;
    // Cuts the worst-case allocation down to the bytes written, so the block's size is the length
    // of the encoded text, with the terminator if one was asked for.
    block.ResizeData(used);
    return block;
}

} // namespace ZpLibraryInternals

ZpMemoryBlock ZpString::ToUTF8(bool terminator) const
{
    return ZpLibraryInternals::ZpEncodeUTF8(*this, terminator);
}

std::string ZpString::ToUTF8String() const
{
    std::string result;
    // One byte per character is exact for ASCII text; for other text the string grows as needed.
    result.reserve(static_cast<size_t>(mLength));
    ZpLibraryInternals::ZpForEachUTF8Byte(*this, [&](uint8_t b) { result.push_back(static_cast<char>(b)); });
    return result;
}

std::u16string ZpString::ToU16String() const
{
    std::u16string result(static_cast<size_t>(mLength), u'\0');
    CopyCharsTo(result.data(), 0, mLength);
    return result;
}

std::ostream& operator<<(std::ostream& stream, const ZpString& text)
{
    return stream << text.ToUTF8String();
}
