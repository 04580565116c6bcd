#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

// Shared byte buffer: a handle to a reference-counted record {count, data, size, flags}. Copies of a
// handle share one record (and its bytes: writes through one handle are seen by all). Borrowed data
// is not freed with the block. A default handle is an empty block without a record.
class ZpMemoryBlock
{
public:
    ZpMemoryBlock() noexcept = default;
    ZpMemoryBlock(const ZpMemoryBlock& other) noexcept;
    ZpMemoryBlock(ZpMemoryBlock&& other) noexcept;
    ZpMemoryBlock& operator=(const ZpMemoryBlock& other) noexcept;
    ZpMemoryBlock& operator=(ZpMemoryBlock&& other) noexcept;
    ~ZpMemoryBlock();

    // Releases this handle's block and points it at a new empty block {count 1, no data, size 0}.
    void CreateEmpty();
    // Shares other's block; the other block gains its reference first, so self-assignment is safe.
    void Assign(const ZpMemoryBlock& other) noexcept;
    // Drops this handle's reference (the last one frees owned data and the record); the handle
    // becomes empty.
    void Release() noexcept;
    // Frees the data unless borrowed; the block then has no data and size 0.
    void FreeData() noexcept;

    // Replaces the data by size new owned bytes (zeroed).
    void AllocateData(int32_t size);
    // Resizes the data to size bytes, keeping the bytes up to the smaller size (new bytes are zero);
    // borrowed data is first copied into an owned buffer.
    void ResizeData(int32_t size);
    // Replaces the data by borrowed bytes that this block never frees or writes.
    void AttachBorrowed(const void* data, int32_t size);
    // Replaces the data by bytes obtained through the Allocate hook; the block frees them (also when
    // this call fails).
    void AttachOwned(void* data, int32_t size);
    // Replaces the data by an owned copy of other's bytes.
    void CopyFrom(const ZpMemoryBlock& other);

    uint8_t* GetData() const noexcept { return mRecord != nullptr ? mRecord->mData : nullptr; }
    int32_t GetSize() const noexcept { return mRecord != nullptr ? mRecord->mSize : 0; }
    bool IsBorrowed() const noexcept { return mRecord != nullptr && (mRecord->mFlags & kBorrowed) != 0; }
    bool IsEmpty() const noexcept { return GetSize() == 0; }
    // 0 for a handle without a record.
    int32_t GetReferenceCount() const noexcept;
    // Same size and same bytes.
    bool Equals(const ZpMemoryBlock& other) const noexcept;
    // The size difference when the sizes differ; else -1 or 1 at the first differing byte
    // (unsigned), 0 when all are equal.
    int32_t Compare(const ZpMemoryBlock& other) const noexcept;

private:
    static constexpr uint8_t kBorrowed = 1;
    struct Record
    {
        std::atomic<int32_t> mCount;
        uint8_t* mData;
        int32_t mSize;
        uint8_t mFlags;
    };
    Record* EnsureRecord();

    Record* mRecord = nullptr;
};

// The library's text value: either a borrowed 8-bit literal (free to create and copy) or a shared,
// reference-counted UTF-16 block that is copied before a write when shared. Every operation
// accepts either form; text produced by an operation is UTF-16. 8-bit characters widen by sign
// extension (bytes 0x80-0xFF become U+FF80-U+FFFF); program literals are 7-bit ASCII.
//
// A block is one allocation through the hooks: int32 size in bytes, int32 reference count, then the
// characters and a terminating 0. Its size for n characters (terminator included) is 2n + 8 rounded
// up to a power of two. The character at index length is 0 in both forms.
//
// A value may be copied and read on several threads at once; one value is not modified by two
// threads at once.
//
// A container that frees its memory all at once (a loaded XML tree's arena) may hold its strings in
// blocks of its own memory (held blocks): its strings point at them without counting, releasing
// one frees nothing, and a copy of one (which may escape the container) gets a block of its own.
class ZpString
{
public:
    // Count meaning "to the end" / "the whole strings".
    static constexpr int32_t kWhole = INT32_MAX;

    // The empty literal.
    ZpString() noexcept;
    // Borrows a program literal, which must outlive every string sharing it (null gives the empty
    // literal). Text that is not a literal goes through FromText.
    ZpString(const char* literal) noexcept;
    // Copies zero-terminated UTF-16 text (null gives the empty literal).
    ZpString(const char16_t* text);
    // Copies count UTF-16 characters.
    ZpString(const char16_t* text, int32_t count);
    // A copy of a held string allocates a block of its own (and may throw "Out of memory.").
    ZpString(const ZpString& other);
    ZpString(ZpString&& other) noexcept;
    ~ZpString()
    {
        if (IsCounted())
            ReleaseBlock(mChars);
    }
    ZpString& operator=(const ZpString& other);
    ZpString& operator=(ZpString&& other) noexcept;
    // Borrows a literal.
    ZpString& operator=(const char* literal) noexcept;

    // Copies zero-terminated 8-bit text (not borrowed), widening each byte with sign extension.
    static ZpString FromText(const char* text);
    // The same for count bytes.
    static ZpString FromText(const char* text, int32_t count);
    static ZpString FromChar(char16_t character);
    // 8-bit text of a block, up to its size or its first 0 byte.
    static ZpString FromNarrowBlock(const ZpMemoryBlock& block);
    // UTF-16 text of a block (size / 2 characters), up to its size or its first 0 character.
    static ZpString FromWideBlock(const ZpMemoryBlock& block);
    // Decodes UTF-8 as the UTF-8 text codec does: a 0 byte ends the text, stray continuation bytes and
    // 0xF8-0xFF are skipped, a broken sequence gives U+0001, code points above 0xFFFF give surrogate
    // pairs, U+FEFF is dropped.
    static ZpString FromUTF8(std::string_view text);
    static ZpString FromU16(std::u16string_view text);

    // Shares other after releasing the current data (copies a held string).
    void Assign(const ZpString& other);
    // Borrows a literal (null gives the empty literal).
    void AssignLiteral(const char* literal) noexcept;
    // Copies zero-terminated 8-bit text (null gives the empty literal).
    void AssignText(const char* text);
    // Copies zero-terminated UTF-16 text (null gives the empty literal).
    void AssignWideText(const char16_t* text);
    // Drops this string's reference and leaves the empty literal (same as Clear).
    void Release() noexcept;
    void Clear() noexcept;

    int32_t GetLength() const noexcept { return mLength; }
    bool IsEmpty() const noexcept { return mLength == 0; }
    bool IsLiteral() const noexcept { return (mFlags & kLiteral) != 0; }
    // Character at index, 0 at or beyond the length and below 0.
    char16_t GetChar(int32_t index) const noexcept
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(mLength))
            return 0;
        return IsLiteral() ? Widen(mLiteral[index]) : mChars[index];
    }
    char16_t operator[](int32_t index) const noexcept { return GetChar(index); }
    // The literal's bytes, or null for a UTF-16 block.
    const char* GetLiteralText() const noexcept { return IsLiteral() ? mLiteral : nullptr; }
    // The block's characters, or null for a literal.
    const char16_t* GetWideChars() const noexcept { return IsLiteral() ? nullptr : mChars; }
    // Zero-terminated UTF-16 characters; a literal is first widened into a block of its own.
    const char16_t* GetWideText();
    // Writable room for capacity characters (terminator included) in a block of this string's own;
    // finish with SetLength.
    char16_t* GetBuffer(int32_t capacity);
    // Sets the length after writing into GetBuffer (clipped to the block) and terminates.
    void SetLength(int32_t length);
    // Reference count of the block (0 for a literal); for tests and diagnostics.
    int32_t GetReferenceCount() const noexcept;
    // Size in bytes of the block (0 for a literal).
    int32_t GetBlockSize() const noexcept;
    // Block size for n characters, terminator included: 2n + 8 rounded up to a power of two.
    static int32_t GetBlockSizeFor(int32_t n);

    // Held blocks (see above). Bytes of a held block of count characters (header and terminator
    // included; the memory aligned as for a pointer).
    static size_t GetHeldBlockBytes(int32_t count) noexcept
    {
        return (sizeof(int32_t) * 2 + 2 * size_t(count) + 9) & ~size_t(7);
    }
    // A string over a held block made in memory of GetHeldBlockBytes(count) bytes from chars.
    static ZpString MakeHeld(void* memory, const char16_t* chars, int32_t count) noexcept;
    // Another string of the container over the same held block (no copy, nothing counted); a
    // string that is not held is copied as usual. Only for strings that stay inside the container.
    static ZpString ShareHeld(const ZpString& held);
    bool IsHeld() const noexcept { return (mFlags & kHeld) != 0; }

    // Makes room for n characters (terminator included) in a block of this string's own: a literal or
    // a shared block is replaced by a new block keeping min(length, n - 1) characters; an own block
    // grows through the Reallocate hook and never shrinks.
    void Reserve(int32_t n);

    void Append(const ZpString& other);
    // Zero-terminated 8-bit text (widened).
    void AppendText(const char* text);
    void AppendWide(const char16_t* characters, int32_t count);
    void AppendRepeated(char16_t character, int32_t count);
    void AppendChar(char16_t character);
    // The single character 10.
    void AppendNewLine();
    ZpString& operator+=(const ZpString& other)
    {
        Append(other);
        return *this;
    }
    // This string followed by other.
    ZpString Concat(const ZpString& other) const;

    // Inserts at position (clipped to 0..length).
    void Insert(int32_t position, const ZpString& text);
    void InsertChar(int32_t position, char16_t character);
    void InsertWide(int32_t position, const char16_t* characters, int32_t count);
    // Deletes count characters from start; a negative start or a count that clips to 0 or less does
    // nothing.
    void Delete(int32_t start, int32_t count);
    // count characters from start (clipped); empty for a negative start, a start past the end or a
    // negative count; the whole string is a shared copy (of a literal too).
    ZpString Mid(int32_t start, int32_t count = kWhole) const;

    // Copies in which only a-z become A-Z (A-Z become a-z).
    ZpString ToUpper() const;
    ZpString ToLower() const;
    // Remove leading / trailing / both characters with codes 0-32, in place; return this string.
    ZpString& TrimLeft();
    ZpString& TrimRight();
    ZpString& Trim();
    // Every character with a code of 32 or less becomes 32 (in place).
    void ControlToBlank();
    // Deletes the characters 1-8 and 11-31, keeping tab and line feed (in place).
    void RemoveControlChars();
    // Deletes every character with a code of 32 or less (in place).
    void RemoveBlanks();
    // Keeps only the characters that filter.Accept(character) accepts (in place).
    template <class CharFilter>
    void Filter(const CharFilter& filter)
    {
        FilterWith([](const void* f, char16_t c) { return static_cast<const CharFilter*>(f)->Accept(c); }, &filter);
    }

    // Index of the first character at or after start, or -1.
    int32_t Find(char16_t character, int32_t start = 0) const noexcept;
    // Index of the last character at or before start (past the end: from the last character), or -1.
    int32_t FindReverse(char16_t character, int32_t start = kWhole) const noexcept;
    // First index at or after start where text occurs, A-Z folded to a-z on both sides (no accent
    // folding); -1 when start > length, text is empty or nothing is found.
    int32_t FindNoCase(const ZpString& text, int32_t start = 0) const noexcept;
    // Replaces every occurrence of find (found by FindNoCase) by replacement; returns the count.
    int32_t ReplaceAll(const ZpString& find, const ZpString& replacement);
    // Replaces every occurrence of character by replacement; returns the count.
    int32_t ReplaceChar(char16_t character, const ZpString& replacement);
    // Appends the pieces between separators to list (list.Add(ZpString)): leading separators are
    // skipped, two adjacent separators give an empty piece, a trailing separator adds nothing.
    template <class StringList>
    void Split(char16_t separator, StringList& list) const
    {
        SplitWith(
            separator, [](void* l, const ZpString& piece) { static_cast<StringList*>(l)->Add(piece); }, &list);
    }
    // Appends the pieces between occurrences of separator (FindNoCase): a separator at the start gives
    // an empty piece first, a trailing separator adds nothing.
    template <class StringList>
    void SplitByText(const ZpString& separator, StringList& list) const
    {
        SplitByTextWith(
            separator, [](void* l, const ZpString& piece) { static_cast<StringList*>(l)->Add(piece); }, &list);
    }

    // Compares at most count characters from start and otherStart after accent folding; 0 when equal,
    // else the difference of the first unequal (folded) characters.
    int32_t Compare(const ZpString& other) const noexcept { return Compare(0, other, 0, kWhole); }
    int32_t Compare(int32_t start, const ZpString& other, int32_t otherStart, int32_t count) const noexcept;
    // The same with A-Z folded to a-z after accent folding.
    int32_t CompareNoCase(const ZpString& other) const noexcept { return CompareNoCase(0, other, 0, kWhole); }
    int32_t CompareNoCase(int32_t start, const ZpString& other, int32_t otherStart, int32_t count) const noexcept;
    // Case-insensitive hash of (a sample of) the characters; equal for texts equal under CompareNoCase
    // in ASCII letters.
    int32_t Hash() const noexcept;
    // Similarity for finding the closest name: for each run of ASCII letters of this string, the
    // longest prefix found anywhere in other (A-Z and a-z alike), summed.
    int32_t MatchScore(const ZpString& other) const noexcept;
    static int32_t GetSimilarity(const ZpString& key, const ZpString& text) noexcept { return key.MatchScore(text); }
    // Base character of a character whose canonical decomposition has two or more characters
    // (U+00E9 gives "e"), else the character itself.
    static char16_t FoldAccent(char16_t character) noexcept;

    // Reads an optional "-" and digits (radix 10: 0-9; other radixes: 0-9, A-F, a-f below the radix),
    // wrapping on overflow. count receives the characters used, sign included. Never fails: 0 when
    // nothing can be read.
    int64_t ToInteger(int32_t radix = 10, int32_t* count = nullptr) const noexcept;
    // Reads a decimal real after leading blanks (codes 9-13 and 32): optional sign, digits with an
    // optional "." and exponent, or "0x" and a hexadecimal real; reading stops at the first character
    // that does not fit; 0 when nothing fits. Independent of the C locale. Never produces a
    // non-finite value: "inf" and "nan" texts read as 0, values beyond the double range give the
    // largest finite value of their sign, values too small give 0.
    double ToDouble() const noexcept;
    // Digits "0123456789ABCDEF" (radix clipped to 2-16), pad characters in front up to width
    // characters (width clipped to 1000), a minus sign in front of the pad characters.
    static ZpString FromInteger(int64_t value, int32_t radix = 10, int32_t width = 0, char16_t pad = u' ');
    static ZpString FormatInteger(int64_t value, int32_t radix = 10, int32_t width = 0, char16_t pad = u' ')
    {
        return FromInteger(value, radix, width, pad);
    }
    static ZpString FromUnsigned(uint64_t value, int32_t radix = 10, int32_t width = 0, char16_t pad = u' ');
    // Eight upper-case hexadecimal digits of the 32-bit pattern (-1 gives FFFFFFFF).
    static ZpString FromHex8(int32_t value) { return FromUnsigned(static_cast<uint32_t>(value), 16, 8, u'0'); }
    // Fixed-point with decimals (clipped to 0-99) digits after the point, rounded to nearest, the
    // same on every platform. Non-finite values give "nan", "inf" and "-inf".
    static ZpString FromDouble(double value, int32_t decimals);

    // The text as 8-bit characters: a literal is wrapped without a copy (borrowed); UTF-16 characters
    // pass the accent folding and keep their low 8 bits. With terminator the size counts a 0 byte.
    ZpMemoryBlock ToNarrow(bool terminator = false) const;
    // The text as UTF-16: a block is wrapped without a copy (borrowed, valid while this string lives
    // unchanged); a literal is widened into an owned buffer.
    ZpMemoryBlock ToWide(bool terminator = false) const;
    // Standard UTF-8, the same bytes as the UTF-8 text codec writes: surrogate pairs combine into one
    // code point, unpaired surrogates are dropped.
    ZpMemoryBlock ToUTF8(bool terminator = false) const;
    std::string ToUTF8String() const;
    std::u16string ToU16String() const;

    // Exact character equality (no folding).
    bool operator==(const ZpString& other) const noexcept;
    bool operator!=(const ZpString& other) const noexcept { return !(*this == other); }

private:
    static constexpr uint8_t kLiteral = 1;
    static constexpr uint8_t kHeld = 2;
    // A counted block: neither a literal nor held.
    bool IsCounted() const noexcept { return (mFlags & (kLiteral | kHeld)) == 0; }
    // The same characters in a counted block of this string's own.
    void CopyOut();
    struct BlockHeader
    {
        int32_t mSize;
        std::atomic<int32_t> mCount;
    };
    static_assert(sizeof(BlockHeader) == 8, "the block header is two int32 values");

    static char16_t Widen(char c) noexcept
    {
        return static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(c)));
    }
    // Integer arithmetic: the header lies before the characters of the same allocation.
    static BlockHeader* HeaderOf(char16_t* chars) noexcept
    {
        return reinterpret_cast<BlockHeader*>(reinterpret_cast<uintptr_t>(chars) - sizeof(BlockHeader));
    }
    BlockHeader* GetHeader() const noexcept { return HeaderOf(mChars); }
    static char16_t* AllocateBlock(int32_t n);
    static void ReleaseBlock(char16_t* chars) noexcept;
    void SetLiteral(const char* literal, int32_t length) noexcept;
    void CopyCharsTo(char16_t* target, int32_t start, int32_t count) const noexcept;
    void FilterWith(bool (*accept)(const void*, char16_t), const void* filter);
    void SplitWith(char16_t separator, void (*add)(void*, const ZpString&), void* list) const;
    void SplitByTextWith(const ZpString& separator, void (*add)(void*, const ZpString&), void* list) const;
    template <bool NoCase>
    int32_t CompareImpl(int32_t start, const ZpString& other, int32_t otherStart, int32_t count) const noexcept;

    union
    {
        const char* mLiteral; // bit 0 of mFlags set
        char16_t* mChars;     // otherwise
    };
    int32_t mLength;
    uint8_t mFlags;
};

// The literal followed by the string.
ZpString ZpConcat(const char* literal, const ZpString& text);
inline ZpString operator+(const ZpString& a, const ZpString& b)
{
    return a.Concat(b);
}

// Writes the text as UTF-8 (for test output and diagnostics).
std::ostream& operator<<(std::ostream& stream, const ZpString& text);
