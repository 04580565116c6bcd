#include "io/zp_encoding.h"

#include <algorithm>
#include <cstring>

#include "core/zp_memory.h"
#include "core/zp_utf8_internal.h"
#include "io/zp_charset_tables_internal.h"
#include "io/zp_io_internal.h"

using namespace ZpLibraryInternals;

// ---------------------------------------------------------------- buffers

bool ZpTextInputBuffer::Refill()
{
    if (mPosition < mFilled)
        return true;
    mPosition = 0;
    mFilled = 0;
    if (mSource == nullptr)
        return false;
    const int32_t n = mSource->Read(mData, mCapacity);
    if (n <= 0)
        return false;
    mFilled = n;
    return true;
}

bool ZpTextInputBuffer::EnsureAvailable(int32_t n)
{
    int32_t left = mFilled - mPosition;
    if (left >= n)
        return true;
    if (left > 0 && mPosition > 0)
        memmove(mData, mData + mPosition, size_t(left));
    mFilled = left > 0 ? left : 0;
    mPosition = 0;
    while (mFilled < n && mSource != nullptr)
    {
        const int32_t got = mSource->Read(mData + mFilled, mCapacity - mFilled);
        if (got <= 0)
            break;
        mFilled += got;
    }
    return mFilled >= n;
}

void ZpTextOutputBuffer::FlushBytes()
{
    if (mLength > 0 && mTarget != nullptr)
        mTarget->Write(mData, mLength);
    mLength = 0;
}

// ---------------------------------------------------------------- shared codec parts

void ZpEncoding::Codec::ReadHeader(ZpStream&) const
{
}

void ZpEncoding::Codec::WriteHeader(ZpStream&) const
{
}

void ZpEncoding::Codec::WriteLine(ZpTextOutputBuffer& output, const ZpString& text) const
{
    Write(output, text);
    static const ZpString lineFeed = ZpString::FromChar(10);
    Write(output, lineFeed);
}

namespace {

// Collects decoded characters of a line and appends them in chunks.
// Bytes that are their own character and neither end a line nor are dropped there.
inline bool isPlainAscii(uint8_t b)
{
    return b < 0x80 && (b > 13 || b == 9);
}

// The end of the run of plain ASCII bytes from p (at most filled): eight bytes at a time where no
// byte of the eight is above 127 or below 14 (a byte below n shows in (w - n...n) & ~w & 80...80
// when no byte has its high bit), others one by one.
inline int32_t plainAsciiEnd(const uint8_t* data, int32_t p, int32_t filled)
{
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHigh = 0x8080808080808080u;
    for (;;)
    {
        while (filled - p >= 8)
        {
            uint64_t w;
            std::memcpy(&w, data + p, 8);
            if ((w & kHigh) != 0 || ((w - 14 * kOnes) & ~w & kHigh) != 0)
                break;
            p += 8;
        }
        // The eight bytes one by one (a tab among them is plain too).
        const int32_t end = std::min(p + 8, filled);
        while (p < end && isPlainAscii(data[p]))
            ++p;
        if (p < end || p == filled)
            return p;
    }
}

class LineCollector
{
public:
    explicit LineCollector(ZpString& line)
        : mLine(line)
    {
        // A block of the line's own is reused: reading a document line by line then allocates
        // only when a line is longer than all before it.
        if (mLine.GetReferenceCount() == 1)
            mLine.SetLength(0);
        else
            mLine.Clear();
    }
    // Returns true when the character ended the line.
    bool Add(char16_t c)
    {
        if (c == 10 || c == 0)
            return true;
        if (c == 13)
            return false;
        mChunk[mCount++] = c;
        if (mCount == kChunk)
            Flush();
        return false;
    }
    // Bytes 9 and 14-127: never a line end or a dropped character. They are widened straight into the
    // line's own block, which grows geometrically and is reused from line to line.
    void AddAscii(const uint8_t* bytes, int32_t n)
    {
        Flush();
        const int32_t length = mLine.GetLength();
        const int32_t needed = length + n + 1;
        // Blocks grow to the next power of two: asking for more would double the size once more.
        char16_t* out = mLine.GetBuffer(needed);
        for (int32_t i = 0; i < n; ++i)
            out[length + i] = char16_t(bytes[i]);
        mLine.SetLength(length + n);
    }
    void Flush()
    {
        if (mCount > 0)
            mLine.AppendWide(mChunk, mCount);
        mCount = 0;
    }
    bool End()
    {
        Flush();
        return mLine.GetLength() > 0;
    }

private:
    static constexpr int32_t kChunk = 256;
    ZpString& mLine;
    char16_t mChunk[kChunk];
    int32_t mCount = 0;
};

inline char16_t widenByte(uint8_t byte)
{
    return char16_t(int16_t(int8_t(byte)));
}

// Calls visit(character) for every character of text, literal bytes widened.
template <class Visit>
void forEachChar(const ZpString& text, Visit&& visit)
{
    const int32_t n = text.GetLength();
    if (const char16_t* wide = text.GetWideChars())
    {
        for (int32_t i = 0; i < n; ++i)
            visit(wide[i]);
    }
    else
    {
        const char* narrow = text.GetLiteralText();
        for (int32_t i = 0; i < n; ++i)
            visit(widenByte(uint8_t(narrow[i])));
    }
}

int32_t narrowLength(const ZpMemoryBlock& bytes)
{
    const uint8_t* data = bytes.GetData();
    const int32_t size = bytes.GetSize();
    if (data == nullptr)
        return 0;
    const void* zero = memchr(data, 0, size_t(size));
    return zero != nullptr ? int32_t(static_cast<const uint8_t*>(zero) - data) : size;
}

// Byte-at-a-time UTF-8 decoder shared by Decode and ReadLine.
class UTF8Decoder
{
public:
    bool Idle() const { return mPending == 0; }
    // Emits 0, 1 or 2 characters for the byte through emit; returns false when a byte 0 outside a
    // sequence asks to end the text.
    template <class Emit>
    bool Feed(uint8_t b, Emit&& emit)
    {
        if (mPending == 0)
        {
            if (b < 0x80)
            {
                if (b == 0)
                    return false;
                emit(char16_t(b));
            }
            else if (b >= 0xC0 && b <= 0xDF)
            {
                mValue = b & 0x1Fu;
                mPending = 1;
                mMinimum = 0x80;
            }
            else if (b >= 0xE0 && b <= 0xEF)
            {
                mValue = b & 0x0Fu;
                mPending = 2;
                mMinimum = 0x800;
            }
            else if (b >= 0xF0 && b <= 0xF7)
            {
                mValue = b & 0x07u;
                mPending = 3;
                mMinimum = 0x10000;
            }
            // Stray continuation bytes and 0xF8-0xFF are skipped.
            return true;
        }
        if (b >= 0x80 && b <= 0xBF)
        {
            mValue = mValue * 64 + (b & 0x3Fu);
            if (--mPending == 0)
            {
                // An overlong form (C0 BC for "<") is malformed like a broken sequence: one
                // U+0001, never the character it spells.
                if (mValue < mMinimum)
                    emit(char16_t(1));
                else if (mValue > 0xFFFF)
                {
                    // Values up to 0x1FFFFF fit the four-byte form; beyond U+10FFFF they cannot be
                    // paired and become U+FFFD.
                    if (mValue > 0x10FFFF)
                        emit(char16_t(0xFFFD));
                    else
                    {
                        emit(char16_t(0xD800 + ((mValue - 0x10000) >> 10)));
                        emit(char16_t(0xDC00 + ((mValue - 0x10000) & 0x3FF)));
                    }
                }
                else if (mValue != 0xFEFF)
                    emit(char16_t(mValue));
            }
            return true;
        }
        // A broken sequence gives U+0001; the byte that broke it is consumed with it.
        mPending = 0;
        emit(char16_t(1));
        return true;
    }

private:
    uint32_t mValue = 0;
    uint32_t mMinimum = 0; // the smallest value the sequence's length may carry
    int mPending = 0;
};

} // namespace

namespace ZpLibraryInternals {

ZpString ZpDecodeUTF8(const uint8_t* bytes, int32_t count)
{
    ZpString result;
    char16_t chunk[256];
    int32_t n = 0;
    UTF8Decoder decoder;
    auto emit = [&](char16_t c) {
        chunk[n++] = c;
        if (n == 256)
        {
            result.AppendWide(chunk, n);
            n = 0;
        }
    };
    for (int32_t i = 0; i < count; ++i)
        if (!decoder.Feed(bytes[i], emit))
            break;
    if (n > 0)
        result.AppendWide(chunk, n);
    return result;
}

} // namespace ZpLibraryInternals

// ---------------------------------------------------------------- ASCII

class ZpEncoding::ASCIICodec final : public ZpEncoding::Codec
{
public:
    ZpString GetName() const override { return "ascii"; }

    ZpString Decode(const ZpMemoryBlock& bytes) const override
    {
        return ZpString::FromText(reinterpret_cast<const char*>(bytes.GetData()), narrowLength(bytes));
    }

    ZpMemoryBlock Encode(const ZpString& text, bool terminator) const override { return text.ToNarrow(terminator); }

    bool ReadLine(ZpTextInputBuffer& input, ZpString& line) const override
    {
        LineCollector collector(line);
        for (;;)
        {
            if (input.mPosition >= input.mFilled && !input.Refill())
                return collector.End();
            if (collector.Add(widenByte(input.mData[input.mPosition++])))
            {
                collector.Flush();
                return true;
            }
        }
    }

    void Write(ZpTextOutputBuffer& output, const ZpString& text) const override
    {
        forEachChar(text, [&](char16_t c) { output.Put(uint8_t(c)); });
    }
};

// ---------------------------------------------------------------- UTF-8

class ZpEncoding::UTF8Codec final : public ZpEncoding::Codec
{
public:
    ZpString GetName() const override { return "utf8"; }

    ZpString Decode(const ZpMemoryBlock& bytes) const override
    {
        return ZpDecodeUTF8(bytes.GetData(), bytes.GetSize());
    }

    ZpMemoryBlock Encode(const ZpString& text, bool terminator) const override
    {
        return ZpEncodeUTF8(text, terminator);
    }

    bool ReadLine(ZpTextInputBuffer& input, ZpString& line) const override
    {
        LineCollector collector(line);
        UTF8Decoder decoder;
        bool ended = false;
        auto emit = [&](char16_t c) {
            if (!ended && collector.Add(c))
                ended = true;
        };
        for (;;)
        {
            if (input.mPosition >= input.mFilled && !input.Refill())
                return collector.End();
            // Plain ASCII runs go straight through.
            const uint8_t* data = input.mData;
            int32_t p = input.mPosition;
            const int32_t filled = input.mFilled;
            while (p < filled)
            {
                const uint8_t b = data[p];
                // Plain ASCII outside a sequence (printable, and tabs) goes straight into the line.
                if (isPlainAscii(b) && decoder.Idle())
                {
                    const int32_t q = plainAsciiEnd(data, p + 1, filled);
                    collector.AddAscii(data + p, q - p);
                    p = q;
                    continue;
                }
                ++p;
                if (!decoder.Feed(b, emit))
                    ended = true;
                if (ended)
                    break;
            }
            input.mPosition = p;
            if (ended)
            {
                collector.Flush();
                return true;
            }
        }
    }

    void Write(ZpTextOutputBuffer& output, const ZpString& text) const override
    {
        ZpSurrogateJoiner joiner;
        forEachChar(text, [&](char16_t c) {
            // ASCII passes the joiner too: it drops a held high surrogate, as Encode does.
            if (c < 0x80)
            {
                joiner.Feed(c, [&](uint32_t) { output.Put(uint8_t(c)); });
                return;
            }
            joiner.Feed(c, [&](uint32_t cp) {
                output.MakeRoom(4);
                output.mLength += ZpEncodeCodePointUTF8(cp, output.mData + output.mLength);
            });
        });
    }
};

// ---------------------------------------------------------------- UTF-16

class ZpEncoding::UTF16Codec final : public ZpEncoding::Codec
{
public:
    ZpString GetName() const override { return "utf16"; }

    void ReadHeader(ZpStream& stream) const override
    {
        uint8_t mark[2];
        if (stream.Read(&mark[0], 1) < 1 || stream.Read(&mark[1], 1) < 1)
            ZpStream::ThrowReadError();
        if (mark[0] != 0xFF || mark[1] != 0xFE)
            ZpThrowIoUntranslated(kZpErrorGeneral, "Invalid UTF8 header.");
    }

    void WriteHeader(ZpStream& stream) const override
    {
        const uint8_t mark[2] = {0xFF, 0xFE};
        stream.Write(&mark[0], 1);
        stream.Write(&mark[1], 1);
    }

    ZpString Decode(const ZpMemoryBlock& bytes) const override
    {
        const uint8_t* data = bytes.GetData();
        const int32_t units = bytes.GetSize() / 2;
        ZpString result;
        char16_t* out = result.GetBuffer(units + 1);
        int32_t n = 0;
        while (n < units)
        {
            const char16_t c = char16_t(data[2 * n] | (data[2 * n + 1] << 8));
            if (c == 0)
                break;
            out[n++] = c;
        }
        result.SetLength(n);
        return result;
    }

    ZpMemoryBlock Encode(const ZpString& text, bool terminator) const override
    {
        const int32_t n = text.GetLength();
        ZpMemoryBlock block;
        block.AllocateData(2 * n + (terminator ? 2 : 0));
        uint8_t* out = block.GetData();
        int32_t i = 0;
        forEachChar(text, [&](char16_t c) {
            out[2 * i] = uint8_t(c);
            out[2 * i + 1] = uint8_t(c >> 8);
            ++i;
        });
        return block;
    }

    bool ReadLine(ZpTextInputBuffer& input, ZpString& line) const override
    {
        LineCollector collector(line);
        for (;;)
        {
            // An odd last byte has no partner and is dropped.
            if (!input.EnsureAvailable(2))
            {
                input.mPosition = input.mFilled;
                return collector.End();
            }
            const uint8_t* p = input.mData + input.mPosition;
            input.mPosition += 2;
            if (collector.Add(char16_t(p[0] | (p[1] << 8))))
            {
                collector.Flush();
                return true;
            }
        }
    }

    void Write(ZpTextOutputBuffer& output, const ZpString& text) const override
    {
        forEachChar(text, [&](char16_t c) {
            output.MakeRoom(2);
            output.mData[output.mLength++] = uint8_t(c);
            output.mData[output.mLength++] = uint8_t(c >> 8);
        });
    }
};

// ---------------------------------------------------------------- single-byte tables

namespace {

struct ReverseEntry
{
    char16_t mCharacter;
    uint8_t mByte;
};

// Reverse maps of all tables, sorted by character; built once, on first use, by whichever thread
// comes first (a function-local static is initialised exactly once).
struct ReverseMaps
{
    ReverseEntry mEntries[kZpCharsetTableCount][128];

    ReverseMaps()
    {
        for (int t = 0; t < kZpCharsetTableCount; ++t)
        {
            ReverseEntry* entries = mEntries[t];
            for (int i = 0; i < 128; ++i)
                entries[i] = {kZpCharsetTables[t].mUpper[i], uint8_t(0x80 + i)};
            // Stable: of several bytes with the same character (U+FFFD), the first one wins.
            std::stable_sort(entries, entries + 128,
                             [](const ReverseEntry& a, const ReverseEntry& b) { return a.mCharacter < b.mCharacter; });
        }
    }

    // The byte of c, or -1 when the table has none.
    int Find(int table, char16_t c) const
    {
        const ReverseEntry* entries = mEntries[table];
        const ReverseEntry* hit = std::lower_bound(entries, entries + 128, c,
                                                   [](const ReverseEntry& e, char16_t x) { return e.mCharacter < x; });
        return hit != entries + 128 && hit->mCharacter == c ? hit->mByte : -1;
    }
};

const ReverseMaps& getReverseMaps()
{
    static const ReverseMaps maps;
    return maps;
}

} // namespace

class ZpEncoding::TableCodec final : public ZpEncoding::Codec
{
public:
    explicit TableCodec(int table)
        : mTable(table)
    {
    }

    ZpString GetName() const override { return kZpCharsetTables[mTable].mNames[0]; }

    char16_t Map(uint8_t b) const { return b < 0x80 ? char16_t(b) : kZpCharsetTables[mTable].mUpper[b - 0x80]; }

    ZpString Decode(const ZpMemoryBlock& bytes) const override
    {
        const uint8_t* data = bytes.GetData();
        const int32_t n = narrowLength(bytes);
        ZpString result;
        char16_t* out = result.GetBuffer(n + 1);
        for (int32_t i = 0; i < n; ++i)
            out[i] = Map(data[i]);
        result.SetLength(n);
        return result;
    }

    ZpMemoryBlock Encode(const ZpString& text, bool terminator) const override
    {
        const ReverseMaps& maps = getReverseMaps();
        ZpMemoryBlock block;
        block.AllocateData(text.GetLength() + 1);
        uint8_t* out = block.GetData();
        int32_t used = 0;
        forEachChar(text, [&](char16_t c) {
            const int b = c < 0x80 ? int(c) : maps.Find(mTable, c);
            if (b >= 0)
                out[used++] = uint8_t(b);
        });
        if (terminator)
            out[used++] = 0;
        block.ResizeData(used);
        return block;
    }

    bool ReadLine(ZpTextInputBuffer& input, ZpString& line) const override
    {
        LineCollector collector(line);
        for (;;)
        {
            if (input.mPosition >= input.mFilled && !input.Refill())
                return collector.End();
            if (collector.Add(Map(input.mData[input.mPosition++])))
            {
                collector.Flush();
                return true;
            }
        }
    }

    void Write(ZpTextOutputBuffer& output, const ZpString& text) const override
    {
        const ReverseMaps& maps = getReverseMaps();
        forEachChar(text, [&](char16_t c) {
            const int b = c < 0x80 ? int(c) : maps.Find(mTable, c);
            if (b >= 0)
                output.Put(uint8_t(b));
        });
    }

private:
    int mTable;
};

// ---------------------------------------------------------------- lookup

namespace {

const ZpEncoding::ASCIICodec sASCIICodec;
const ZpEncoding::UTF8Codec sUTF8Codec;
const ZpEncoding::UTF16Codec sUTF16Codec;

struct NameEntry
{
    const char* mName;
    int mTable;
};

// All table names sorted case-insensitively; built once on first use (thread-safe static).
struct NameIndex
{
    NameEntry mEntries[kZpCharsetTableCount * kZpCharsetMaxNames];
    int mCount = 0;

    NameIndex()
    {
        for (int t = 0; t < kZpCharsetTableCount; ++t)
            for (const char* name : kZpCharsetTables[t].mNames)
                if (name != nullptr)
                    mEntries[mCount++] = {name, t};
        std::sort(mEntries, mEntries + mCount, [](const NameEntry& a, const NameEntry& b) {
            return ZpString(a.mName).CompareNoCase(ZpString(b.mName)) < 0;
        });
    }

    int Find(const ZpString& name) const
    {
        int low = 0, high = mCount - 1;
        while (low <= high)
        {
            const int mid = (low + high) / 2;
            const int32_t c = ZpString(mEntries[mid].mName).CompareNoCase(name);
            if (c == 0)
                return mEntries[mid].mTable;
            if (c < 0)
                low = mid + 1;
            else
                high = mid - 1;
        }
        return -1;
    }
};

} // namespace

const ZpEncoding::Codec& ZpEncoding::FindCodec(const ZpString& name)
{
    if (name.GetLength() == 0)
        return sASCIICodec;
    if (name.CompareNoCase("utf8") == 0 || name.CompareNoCase("utf-8") == 0)
        return sUTF8Codec;
    if (name.CompareNoCase("utf16") == 0 || name.CompareNoCase("utf-16") == 0)
        return sUTF16Codec;
    static const NameIndex index;
    static const TableCodec tables[kZpCharsetTableCount] = {
        TableCodec(0),  TableCodec(1),  TableCodec(2),  TableCodec(3),  TableCodec(4),  TableCodec(5),  TableCodec(6),
        TableCodec(7),  TableCodec(8),  TableCodec(9),  TableCodec(10), TableCodec(11), TableCodec(12), TableCodec(13),
        TableCodec(14), TableCodec(15), TableCodec(16), TableCodec(17), TableCodec(18), TableCodec(19), TableCodec(20),
        TableCodec(21), TableCodec(22), TableCodec(23), TableCodec(24), TableCodec(25), TableCodec(26), TableCodec(27)};
    const int table = index.Find(name);
    if (table < 0)
        ZpThrowIoUntranslated(kZpErrorGeneral, "No codec found for encoding {0}.", name);
    return tables[table];
}

// ---------------------------------------------------------------- reader and writer

ZpTextReader::ZpTextReader(ZpStream& source, const ZpString& encoding, int32_t bufferSize)
    : mCodec(&ZpEncoding::FindCodec(encoding))
{
    mCodec->ReadHeader(source);
    mInput.mSource = &source;
    mInput.mCapacity = bufferSize > 0 ? bufferSize : 1;
    mInput.mData = static_cast<uint8_t*>(ZpHookAllocate(size_t(mInput.mCapacity)));
}

ZpTextReader::~ZpTextReader()
{
    ZpHookFree(mInput.mData);
}

ZpTextWriter::ZpTextWriter(ZpStream& target, const ZpString& encoding)
    : mCodec(&ZpEncoding::FindCodec(encoding))
{
    mCodec->WriteHeader(target);
    mOutput.mTarget = &target;
    mOutput.mCapacity = kBufferSize;
    mOutput.mData = static_cast<uint8_t*>(ZpHookAllocate(kBufferSize));
}

ZpTextWriter::~ZpTextWriter()
{
    // Close reports a failure of the stream; a destructor cannot.
    try
    {
        Close();
    }
    catch (...)
    {
    }
    ZpHookFree(mOutput.mData);
}

void ZpTextWriter::Close()
{
    if (mOutput.mTarget == nullptr)
        return;
    ZpStream* target = mOutput.mTarget;
    const int32_t length = mOutput.mLength;
    mOutput.mTarget = nullptr;
    mOutput.mLength = 0;
    if (length > 0)
        target->Write(mOutput.mData, length);
}
