#pragma once

#include <cstdint>

#include "core/zp_string.h"
#include "core/zp_utf8_internal.h"
#include "io/zp_stream.h"

// Bytes read from a stream for a text reader's codec.
struct ZpTextInputBuffer
{
    ZpStream* mSource = nullptr; // not owned
    uint8_t* mData = nullptr;    // owns
    int32_t mCapacity = 0;
    int32_t mFilled = 0;
    int32_t mPosition = 0;

    // Reads the next bytes when all are consumed; false at the end of the source. Failures of the
    // source propagate: a read error is never taken for the end of the text.
    bool Refill();
    // Keeps the unread bytes and makes at least n available when the source has them.
    bool EnsureAvailable(int32_t n);
};

// Bytes on their way from a text writer's codec to a stream.
struct ZpTextOutputBuffer
{
    ZpStream* mTarget = nullptr; // not owned
    uint8_t* mData = nullptr;    // owns
    int32_t mCapacity = 0;
    int32_t mLength = 0;

    void Put(uint8_t byte)
    {
        if (mLength >= mCapacity)
            FlushBytes();
        mData[mLength++] = byte;
    }
    // Room for n bytes (n <= capacity) without a flush in between.
    void MakeRoom(int32_t n)
    {
        if (mCapacity - mLength < n)
            FlushBytes();
    }
    void FlushBytes();
};

// The text codecs: text to bytes and back in a named encoding. Codec objects are static and live
// for the whole run; they keep no per-call state, so any number of threads may use one.
class ZpEncoding
{
public:
    class Codec
    {
    public:
        virtual ~Codec() = default;
        virtual ZpString GetName() const = 0;
        virtual ZpString Decode(const ZpMemoryBlock& bytes) const = 0;
        // With terminator a 0 byte (two for UTF-16) follows the text.
        virtual ZpMemoryBlock Encode(const ZpString& text, bool terminator) const = 0;
        virtual void ReadHeader(ZpStream& stream) const;
        virtual void WriteHeader(ZpStream& stream) const;
        // Decodes one line: characters 10 and 0 end it, 13 is dropped. False at the end of the data
        // when nothing was read.
        virtual bool ReadLine(ZpTextInputBuffer& input, ZpString& line) const = 0;
        virtual void Write(ZpTextOutputBuffer& output, const ZpString& text) const = 0;
        virtual void WriteLine(ZpTextOutputBuffer& output, const ZpString& text) const;
    };

    class ASCIICodec;
    class UTF8Codec;
    class UTF16Codec;
    class TableCodec;

    // "" gives ASCII; "utf8"/"utf-8" and "utf16"/"utf-16" the Unicode codecs; any other name one of
    // the 28 single-byte tables (case-insensitive). Unknown names throw (code 0).
    static const Codec& FindCodec(const ZpString& name);
};

namespace ZpLibraryInternals {

// ZpEncodeUTF8 (standard UTF-8 of a string; unpaired surrogates dropped) is shared with ZpString and
// lives in core/zp_utf8_internal.h.

// Decodes UTF-8 as the UTF-8 codec does.
ZpString ZpDecodeUTF8(const uint8_t* bytes, int32_t count);

} // namespace ZpLibraryInternals

// Reads text lines from a stream through a codec.
class ZpTextReader
{
public:
    // The codec's header is read from the stream (UTF-16: the mark FF FE).
    ZpTextReader(ZpStream& source, const ZpString& encoding, int32_t bufferSize);
    ~ZpTextReader();
    ZpTextReader(const ZpTextReader&) = delete;
    ZpTextReader& operator=(const ZpTextReader&) = delete;

    bool ReadLine(ZpString& line) { return mCodec->ReadLine(mInput, line); }
    const ZpEncoding::Codec& GetCodec() const { return *mCodec; }
    // Applies from the next line read on.
    void SetCodec(const ZpEncoding::Codec& codec) { mCodec = &codec; }

private:
    ZpTextInputBuffer mInput;
    const ZpEncoding::Codec* mCodec;
};

// Writes text to a stream through a codec and a 1024-byte buffer; bytes reach the stream when the
// buffer fills or at Close.
class ZpTextWriter
{
public:
    static constexpr int32_t kBufferSize = 1024;

    ZpTextWriter(ZpStream& target, const ZpString& encoding);
    ~ZpTextWriter();
    ZpTextWriter(const ZpTextWriter&) = delete;
    ZpTextWriter& operator=(const ZpTextWriter&) = delete;

    void Write(const ZpString& text) { mCodec->Write(mOutput, text); }
    void WriteLine(const ZpString& text) { mCodec->WriteLine(mOutput, text); }
    // Writes the buffered bytes and detaches from the stream.
    void Close();
    const ZpEncoding::Codec& GetCodec() const { return *mCodec; }

private:
    ZpTextOutputBuffer mOutput;
    const ZpEncoding::Codec* mCodec;
};
