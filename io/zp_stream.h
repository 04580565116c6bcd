#pragma once

#include <cstdint>
#include <cstdio>

#include "core/zp_exception.h"
#include "core/zp_object.h"
#include "core/zp_string.h"

// Results of ZpStream::ReadLine.
inline constexpr int32_t kZpLineEnded = 0;
inline constexpr int32_t kZpLineBufferFull = 1;
inline constexpr int32_t kZpLineStreamEnded = 2;

// Seek origins.
inline constexpr int32_t kZpSeekBegin = 0;
inline constexpr int32_t kZpSeekCurrent = 1;
inline constexpr int32_t kZpSeekEnd = 2;

// The abstract byte stream. Operations a stream does not support throw the not-implemented
// exception (code 1). Not synchronised: one thread uses a stream at a time.
class ZpStream : public ZpObject
{
public:
    ~ZpStream() override;

    virtual ZpStream* GetSubStream();
    virtual void Write(const void* data, int32_t count);
    virtual void WriteZeros(int32_t count);
    // Returns the number of bytes read; 0 (or less) at the end of the stream.
    virtual int32_t Read(void* buffer, int32_t count);
    // Reads one line into buffer (terminated); returns kZpLineEnded, kZpLineBufferFull or
    // kZpLineStreamEnded. Bytes 13 are dropped.
    virtual int32_t ReadLine(char* buffer, int32_t size);
    // Writes the UTF-8 form of text (no terminator).
    virtual void WriteText(const ZpString& text);
    virtual void WriteTextLine(const ZpString& text);
    virtual void Seek(int64_t offset, int32_t origin);
    virtual int64_t GetPosition();
    virtual void Flush();
    virtual bool IsEnd();
    virtual void Truncate();
    virtual int64_t GetSize();
    virtual bool IsOpen();
    // The most bytes that reading can still give, or -1 when the stream cannot tell: the rest of a
    // stream that knows its size and position. A reader checks a declared length against it before
    // it allocates room for that length.
    virtual int64_t GetReadBound();

    bool ReadTextLine(ZpString& line);
    ZpString ReadRequiredLine();
    [[noreturn]] static void ThrowReadError();
    // Reads the rest of the stream (or all of it) as upper-case hexadecimal pairs.
    ZpString ToHexString(bool fromStart);
    ZpString ReadAllText(bool fromStart);
    void WriteHexString(const ZpString& hex);
    void CopyTo(ZpStream& target);
    // Reads exactly count bytes or throws the read error.
    void ReadRequired(void* buffer, int32_t count);
    // Copies at most count bytes in blocks of 4096, stopping after a read that returned less than
    // a block. Returns the size of the last write, or the last read's result when that was 0 or
    // less.
    static int32_t CopyBytes(ZpStream& source, ZpStream& target, int64_t count);

protected:
    [[noreturn]] static void ThrowNotImplemented(const char* service);
};

// "0"-"9", "A"-"F", "a"-"f" to 0-15; anything else throws (code 0).
int ZpHexDigitValue(char16_t c);

// A file through the C library's buffered files. Mode bits: 1 read, 2 write, 4 create.
class ZpStdFileStream : public ZpStream
{
public:
    static constexpr uint8_t kRead = 1;
    static constexpr uint8_t kWrite = 2;
    static constexpr uint8_t kCreate = 4;

    ZpStdFileStream(const ZpString& path, uint8_t mode);
    ~ZpStdFileStream() override;

    void Open(const ZpString& path, uint8_t mode);
    virtual void Close();

    void Write(const void* data, int32_t count) override;
    int32_t Read(void* buffer, int32_t count) override;
    void Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    void Flush() override;
    bool IsEnd() override;
    void Truncate() override;
    int64_t GetSize() override;
    bool IsOpen() override;

    const ZpString& GetPath() const { return mPath; }

protected:
    ZpStdFileStream();
    void CheckOpen() const;

    ZpString mPath;
    FILE* mReadHandle = nullptr;
    FILE* mWriteHandle = nullptr;
    int64_t mSizeAtOpening = 0;
};

// Writes a file safely: the bytes go to a temporary file in the target's folder, and Commit
// flushes, closes (checking the close) and then replaces the target. Without a successful Commit
// the temporary file is removed and the previous target stays intact.
class ZpSafeFileStream : public ZpStdFileStream
{
public:
    // Names tried for the temporary file before the save fails.
    static constexpr int32_t kMaxTemporaryNames = 1000;

    explicit ZpSafeFileStream(const ZpString& path);
    ~ZpSafeFileStream() override;

    // Throws (code 256) when the data could not be stored; the target is then unchanged.
    void Commit();
    void Close() override;

private:
    ZpString mTarget;
    bool mCommitted = false;
};

// The process's standard input and output; never closes them.
class ZpConsoleStream : public ZpStdFileStream
{
public:
    ZpConsoleStream();
    ~ZpConsoleStream() override;

    void Write(const void* data, int32_t count) override;
    int32_t Read(void* buffer, int32_t count) override;
    int32_t ReadLine(char* buffer, int32_t size) override;
    void WriteText(const ZpString& text) override;
    void WriteTextLine(const ZpString& text) override;
    void Close() override;
};

// A growable byte buffer in a shared, copy-on-write ZpMemoryBlock.
class ZpMemoryStream : public ZpStream
{
public:
    ZpMemoryStream();
    ~ZpMemoryStream() override;

    void Write(const void* data, int32_t count) override;
    int32_t Read(void* buffer, int32_t count) override;
    int32_t ReadLine(char* buffer, int32_t size) override;
    void Seek(int64_t offset, int32_t origin) override;
    int64_t GetPosition() override;
    void Flush() override;
    bool IsEnd() override;
    int64_t GetSize() override;

    // The bytes at the current position.
    virtual uint8_t* GetCurrentData();

    // A new reference to the block; later writes copy the block first.
    ZpMemoryBlock GetBlock() const;
    void SetBlock(const ZpMemoryBlock& block);
    // Reads length bytes at data without copying; the memory is never freed or reallocated by
    // the stream (a write copies it into an owned block first).
    void AttachBuffer(const void* data, int32_t length);
    void Clear();
    void SetCapacity(int32_t n);
    void Compact();

    int32_t GetCapacity() const;
    const uint8_t* GetData() const;

private:
    void MakeWritable();

    ZpMemoryBlock mBlock;
    int32_t mSize = 0;
    int32_t mPosition = 0;
};
