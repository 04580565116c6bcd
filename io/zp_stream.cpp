/*
 * Provides a base stream whose unsupported operations throw, and streams over C files, the console
 * and growable memory. The base builds its line, text, hex and copy helpers on the virtual Read
 * and Write, so a subclass that supplies these two can use them. Read may deliver fewer bytes than
 * asked, and zero or less means that nothing more came. A safe file stream writes to a temporary
 * file that takes the target's place only in Commit. Memory streams may share or borrow their
 * block, and copy it before they change it.
 */
#include "io/zp_stream.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>

#include "io/zp_encoding.h"
#include "io/zp_file_platform_internal.h"
#include "io/zp_io_internal.h"

using namespace ZpLibraryInternals;

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

} // namespace

// ---------------------------------------------------------------- ZpStream

ZpStream::~ZpStream() = default;

// It does not return, which lets the value-returning stubs below end without a return statement.
void ZpStream::ThrowNotImplemented(const char* service)
{
    ZpThrowIo(kZpErrorNotImplemented, "Service \"{0}\" is not implemented.", ZpString(service));
}

ZpStream* ZpStream::GetSubStream()
{
    ThrowNotImplemented("return substream");
}

void ZpStream::Write(const void*, int32_t)
{
    ThrowNotImplemented("write to stream");
}

void ZpStream::WriteZeros(int32_t count)
{
    // The count is written in blocks of this size: 2500 gives 1024, 1024 and 452.
    uint8_t zeros[1024] = {};
    while (count > 0)
    {
        const int32_t n = count < 1024 ? count : 1024;
        Write(zeros, n);
        count -= n;
    }
}

int32_t ZpStream::Read(void*, int32_t)
{
    ThrowNotImplemented("read from stream");
}

// Reads byte by byte so that nothing after the line end is consumed. A zero byte ends a line just
// as a line feed does, and carriage returns are dropped wherever they stand. Text without a final
// line feed is still reported as a line; the stream counts as ended only when no character was
// stored.
int32_t ZpStream::ReadLine(char* buffer, int32_t size)
{
    int32_t result = kZpLineStreamEnded;
    int32_t stored = 0;
    // One place is kept for the terminator. With size 4 and the input "abc" plus line feed, the
    // first call returns "abc" as buffer full, and the next an empty text as line ended.
    while (stored < size - 1)
    {
        uint8_t byte = 0;
        if (Read(&byte, 1) < 1)
        {
            buffer[stored] = 0;
            return stored == 0 ? kZpLineStreamEnded : kZpLineEnded;
        }
        if (byte == 0 || byte == 10)
        {
            buffer[stored] = 0;
            return kZpLineEnded;
        }
        if (byte == 13)
            continue;
        buffer[stored++] = char(byte);
        result = kZpLineEnded;
    }
    (void)result;
    if (size >= 1)
        buffer[stored] = 0;
    return kZpLineBufferFull;
}

void ZpStream::WriteText(const ZpString& text)
{
    const ZpMemoryBlock utf8 = ZpEncodeUTF8(text, false);
    if (utf8.GetSize() > 0)
        Write(utf8.GetData(), utf8.GetSize());
}

void ZpStream::WriteTextLine(const ZpString& text)
{
    WriteText(text);
    const uint8_t lineFeed = 10;
    Write(&lineFeed, 1);
}

// Returns the size of the last block, not the total: a count of 10000 is read as 4096, 4096 and
// 1808 and returns 1808. When a read yields nothing, its zero or negative result is returned
// instead.
int32_t ZpStream::CopyBytes(ZpStream& source, ZpStream& target, int64_t count)
{
    constexpr int32_t kBlock = 4096;
    uint8_t buffer[kBlock];
    int32_t last = 0;
    while (count > 0)
    {
        const int32_t n = source.Read(buffer, static_cast<int32_t>(std::min<int64_t>(kBlock, count)));
        if (n <= 0)
            return n;
        target.Write(buffer, n);
        last = n;
        count -= n;
        if (n < kBlock)
            break;
    }
    return last;
}

// Emulates seeking for streams that can only read: each origin is turned into a distance from the
// current position, and that many bytes are read and discarded. From position 100, seeking to 2500
// skips 1024, 1024 and 352 bytes. kZpSeekCurrent works without GetPosition and GetSize; the other
// origins need them.
void ZpStream::Seek(int64_t offset, int32_t origin)
{
    int64_t distance;
    switch (origin)
    {
    case kZpSeekBegin:
        distance = offset - GetPosition();
        break;
    case kZpSeekCurrent:
        distance = offset;
        break;
    case kZpSeekEnd:
        distance = GetSize() + offset - GetPosition();
        break;
    default:
        ZpThrowIoUntranslated(kZpErrorInvalidArgument, "Invalid seek origin.");
    }
    if (distance < 0)
        ThrowNotImplemented("backward seek in a stream");
    uint8_t buffer[1024];
    while (distance > 0)
    {
        const int32_t n = distance < 1024 ? int32_t(distance) : 1024;
        // Reaching the end of the stream early is not reported; the position then stays where
        // reading stopped.
        if (Read(buffer, n) < n)
            return;
        distance -= n;
    }
}

int64_t ZpStream::GetPosition()
{
    ThrowNotImplemented("get stream position");
}

void ZpStream::Flush()
{
    ThrowNotImplemented("flush stream");
}

bool ZpStream::IsEnd()
{
    ThrowNotImplemented("end of stream test");
}

void ZpStream::Truncate()
{
    ThrowNotImplemented("truncate stream");
}

int64_t ZpStream::GetSize()
{
    ThrowNotImplemented("stream size detection");
}

bool ZpStream::IsOpen()
{
    return true;
}

// Gives the number of bytes left, or -1 when the stream cannot tell its size or position. A
// position past the size gives 0.
int64_t ZpStream::GetReadBound()
{
    try
    {
        return std::max<int64_t>(GetSize() - GetPosition(), 0);
    }
    catch (const ZpException&)
    {
        return -1;
    }
}

bool ZpStream::ReadTextLine(ZpString& line)
{
    line.Clear();
    char buffer[256];
    int32_t result;
    // Lines longer than 255 bytes arrive in several pieces, and kZpLineBufferFull asks for the
    // next one.
    do
    {
        result = ReadLine(buffer, int32_t(sizeof(buffer)));
        line.Append(ZpString::FromText(buffer));
    } while (result == kZpLineBufferFull);
    // The end of the stream alone does not mean failure: a last line of exactly 255 bytes without
    // a line feed first fills the buffer and then meets the end, and still counts as a line.
    return !(result == kZpLineStreamEnded && line.GetLength() == 0);
}

ZpString ZpStream::ReadRequiredLine()
{
    ZpString line;
    if (!ReadTextLine(line))
        ZpThrowIo(kZpErrorStreamContent, "Could not load a line from stream.");
    return line;
}

void ZpStream::ThrowReadError()
{
    ZpThrowIo(kZpErrorStreamContent, "Could not read required data from stream.");
}

void ZpStream::ReadRequired(void* buffer, int32_t count)
{
    auto* out = static_cast<uint8_t*>(buffer);
    // Short reads, normal on a socket, are gathered until count is reached. If the stream ends
    // first, the exception leaves the buffer partly filled.
    while (count > 0)
    {
        const int32_t n = Read(out, count);
        if (n <= 0)
            ThrowReadError();
        out += n;
        count -= n;
    }
}

// Reads to the end of the stream and leaves it there; without fromStart only the bytes from the
// current position on are converted.
ZpString ZpStream::ToHexString(bool fromStart)
{
    if (fromStart)
        Seek(0, kZpSeekBegin);
    ZpString result;
    uint8_t chunk[128];
    char16_t text[256];
    for (;;)
    {
        const int32_t n = Read(chunk, int32_t(sizeof(chunk)));
        if (n <= 0)
            break;
        for (int32_t i = 0; i < n; ++i)
        {
            // The high half of the byte comes first, so 175 becomes "AF"; text has two places for
            // each byte of chunk.
            text[2 * i] = char16_t(kHexDigits[chunk[i] >> 4]);
            text[2 * i + 1] = char16_t(kHexDigits[chunk[i] & 15]);
        }
        result.AppendWide(text, 2 * n);
    }
    return result;
}

// Converts byte by byte without decoding UTF-8. Zero bytes become line feeds, and of the control
// characters below 32 only tab and line feed remain: the bytes 65, 13, 10, 0 give "A" and two line
// feeds.
ZpString ZpStream::ReadAllText(bool fromStart)
{
    if (fromStart)
        Seek(0, kZpSeekBegin);
    ZpString result;
    uint8_t chunk[256];
    char16_t text[256];
    for (;;)
    {
        const int32_t n = Read(chunk, int32_t(sizeof(chunk)));
        if (n <= 0)
            break;
        int32_t kept = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            // Widened as 8-bit text is widened: sign extension.
            const char16_t c = chunk[i] == 0 ? char16_t(10) : char16_t(int16_t(int8_t(chunk[i])));
            // Bytes from 128 up were widened to 0xFF80 and above, so this test does not drop them.
            if ((c >= 1 && c <= 8) || (c >= 11 && c <= 31))
                continue;
            text[kept++] = c;
        }
        result.AppendWide(text, kept);
    }
    return result;
}

void ZpStream::WriteHexString(const ZpString& hex)
{
    // An odd last digit is ignored: "4F2" writes the single byte 79.
    const int32_t pairs = hex.GetLength() / 2;
    for (int32_t i = 0; i < pairs; ++i)
    {
        // An invalid digit throws from here, after the bytes of the earlier pairs have already
        // been written.
        const uint8_t byte = uint8_t(ZpHexDigitValue(hex[2 * i]) * 16 + ZpHexDigitValue(hex[2 * i + 1]));
        Write(&byte, 1);
    }
}

void ZpStream::CopyTo(ZpStream& target)
{
    uint8_t block[4096];
    for (;;)
    {
        const int32_t n = Read(block, int32_t(sizeof(block)));
        if (n > 0)
            target.Write(block, n);
        // A block that is not full is taken as the last one, which spares a further read at the
        // end of a file.
        if (n < int32_t(sizeof(block)))
            break;
    }
}

int ZpHexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    ZpThrowIo(kZpErrorGeneral, "Invalid character to be converted to a number.");
}

// ---------------------------------------------------------------- ZpStdFileStream

ZpStdFileStream::ZpStdFileStream() = default;

ZpStdFileStream::ZpStdFileStream(const ZpString& path, uint8_t mode)
{
    Open(path, mode);
}

ZpStdFileStream::~ZpStdFileStream()
{
    // Close of a file opened for writing may report a failure; a destructor cannot.
    try
    {
        ZpStdFileStream::Close();
    }
    catch (...)
    {
    }
}

// One handle is enough to count as open; the caller does not learn which one it is.
void ZpStdFileStream::CheckOpen() const
{
    if (mReadHandle == nullptr && mWriteHandle == nullptr)
        ZpThrowIo(kZpErrorUninitialized, "File stream is not initialized.");
}

// An empty path reopens the file named last. Writing also allows reading: kWrite with kCreate
// creates the file or empties it, while kWrite alone needs an existing file and keeps its content.
// Without kWrite the file is opened read-only, even when kCreate is set.
void ZpStdFileStream::Open(const ZpString& path, uint8_t mode)
{
    Close();
    if (path.GetLength() != 0)
        mPath = path;
    const bool create = (mode & kCreate) != 0;
    if (mPath.GetLength() != 0 && (mode & (kRead | kWrite)) != 0)
    {
        const char* cMode = (mode & kWrite) ? (create ? "w+b" : "r+b") : "rb";
        FILE* file = ZpOpenCFile(mPath, cMode);
        // Both handles refer to one FILE, so reading and writing share a single position.
        mReadHandle = file;
        mWriteHandle = file;
    }
    // A mode with neither kRead nor kWrite opens nothing and ends here as well.
    if (mReadHandle == nullptr)
    {
        if (create)
            ZpThrowIo(kZpErrorOpen,
                      "File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
                      mPath);
        ZpThrowIo(kZpErrorOpen, "File \"{0}\" could not be open. Make sure it exists.", mPath);
    }
    mSizeAtOpening = GetSize();
}

void ZpStdFileStream::Close()
{
    FILE* readHandle = mReadHandle;
    FILE* writeHandle = mWriteHandle;
    // The members are cleared before anything can throw, so the stream counts as closed even after
    // a failure, and a second Close does nothing.
    mReadHandle = nullptr;
    mWriteHandle = nullptr;
    bool failed = false;
    if (readHandle != nullptr)
        failed |= fclose(readHandle) != 0;
    // The two handles are usually the same FILE, which must be closed only once.
    if (writeHandle != nullptr && writeHandle != readHandle)
        failed |= fclose(writeHandle) != 0;
    // A failed close of a written file means buffered bytes were lost.
    if (failed && writeHandle != nullptr)
        ZpThrowIo(kZpErrorStreamContent, "Error writing to file \"{0}\". Probably disk full.", mPath);
}

void ZpStdFileStream::Write(const void* data, int32_t count)
{
    CheckOpen();
    auto* bytes = static_cast<const uint8_t*>(data);
    size_t remaining = count > 0 ? size_t(count) : 0;
    while (remaining > 0)
    {
        const size_t written = fwrite(bytes, 1, remaining, mWriteHandle);
        if (written == 0)
            ZpThrowIo(kZpErrorStreamContent, "Error writing to file \"{0}\". Probably disk full.", mPath);
        bytes += written;
        remaining -= written;
    }
}

int32_t ZpStdFileStream::Read(void* buffer, int32_t count)
{
    CheckOpen();
    if (count <= 0)
        return 0;
    const size_t n = fread(buffer, 1, size_t(count), mReadHandle);
    // Fewer bytes at the end of the file are a normal result; only a short read with an error and
    // no end-of-file mark throws.
    if (n < size_t(count) && ferror(mReadHandle) && !feof(mReadHandle))
        ZpThrowIo(kZpErrorStreamContent, "Error reading from file \"{0}\".", mPath);
    return int32_t(n);
}

void ZpStdFileStream::Seek(int64_t offset, int32_t origin)
{
    CheckOpen();
    if (origin < kZpSeekBegin || origin > kZpSeekEnd)
        ZpThrowIoUntranslated(kZpErrorInvalidArgument, "Invalid seek origin.");
    // The table is indexed by origin, so the kZpSeek constants must run from 0 to 2 in this order.
    static constexpr int kOrigins[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (!ZpSeekCFile(mReadHandle, offset, kOrigins[origin]))
        ZpThrowIo(kZpErrorStreamContent, "Could not perform file seek.");
}

int64_t ZpStdFileStream::GetPosition()
{
    CheckOpen();
    return ZpTellCFile(mReadHandle);
}

void ZpStdFileStream::Flush()
{
    CheckOpen();
    if (fflush(mWriteHandle) != 0)
        ZpThrowIo(kZpErrorStreamContent, "Error writing to file \"{0}\". Probably disk full.", mPath);
}

bool ZpStdFileStream::IsEnd()
{
    CheckOpen();
    // The end is measured against the size taken in Open, not the current one: in a file opened
    // with 100 bytes, position 100 is the end even after more was written.
    return GetPosition() >= mSizeAtOpening;
}

void ZpStdFileStream::Truncate()
{
    CheckOpen();
    // Buffered bytes must reach the file before it is cut at the current position.
    fflush(mWriteHandle);
    if (!ZpTruncateCFile(mWriteHandle, ZpTellCFile(mWriteHandle)))
        ZpThrowIo(kZpErrorStreamContent, "Error writing to file \"{0}\". Probably disk full.", mPath);
}

// Measures by moving to the end and back, so the position is the same afterwards, but the call
// does touch the shared file position.
int64_t ZpStdFileStream::GetSize()
{
    CheckOpen();
    const int64_t position = ZpTellCFile(mReadHandle);
    if (!ZpSeekCFile(mReadHandle, 0, SEEK_END))
        ZpThrowIo(kZpErrorStreamContent, "Could not perform file seek.");
    const int64_t size = ZpTellCFile(mReadHandle);
    ZpSeekCFile(mReadHandle, position, SEEK_SET);
    return size;
}

bool ZpStdFileStream::IsOpen()
{
    return mReadHandle != nullptr || mWriteHandle != nullptr;
}

// ---------------------------------------------------------------- ZpSafeFileStream

ZpSafeFileStream::ZpSafeFileStream(const ZpString& path)
    : mTarget(path)
{
    // A name of this save's own in the target's folder (the rename then stays on one volume):
    // saves of one file from several threads or processes never share a temporary file, so the
    // target is always one whole document.
    // The file is created new: a name already there (a file a crashed save left, or one put in its
    // way) is never opened, truncated or followed; the next name is taken.
    static std::atomic<uint32_t> sSaveCount{0};
    FILE* file = nullptr;
    for (int32_t attempt = 0; file == nullptr; ++attempt)
    {
        // The name joins the path, ".zptmp", the process number and a counter, both in
        // hexadecimal. For "a.xml", process 500 and the first save it is "a.xml.zptmp1f4-1".
        char suffix[40] = ".zptmp";
        char* end = suffix + 6;
        end = std::to_chars(end, suffix + sizeof(suffix), ZpCurrentProcessId(), 16).ptr;
        *end++ = '-';
        // The atomic increment gives two threads different numbers, and a retry gets a new one as
        // well.
        end = std::to_chars(end, suffix + sizeof(suffix), sSaveCount.fetch_add(1) + 1, 16).ptr;
        mPath = path.Concat(ZpString::FromText(suffix, int32_t(end - suffix)));
        bool exists = false;
        file = ZpCreateNewCFile(mPath, exists);
        // Only a name that is already taken leads to another attempt; any other failure, such as a
        // missing folder, throws at once. The limit keeps the loop from running on, and the
        // message names the target because the caller does not know the temporary name.
        if (file == nullptr && (!exists || attempt >= kMaxTemporaryNames))
            ZpThrowIo(kZpErrorOpen,
                      "File \"{0}\" could not be created. Make sure there is no write-protected file already existing.",
                      mTarget);
    }
    mReadHandle = file;
    mWriteHandle = file;
    mSizeAtOpening = 0;
}

ZpSafeFileStream::~ZpSafeFileStream()
{
    // Without a finished Commit the temporary file is closed and then removed, in this order
    // because some platforms refuse to delete an open file. A failed close does not matter here,
    // as the content is discarded.
    if (!mCommitted)
    {
        try
        {
            ZpStdFileStream::Close();
        }
        catch (...)
        {
        }
        ZpRemoveFile(mPath);
    }
}

void ZpSafeFileStream::Close()
{
    // Closing without Commit abandons the save.
    ZpStdFileStream::Close();
}

// The order protects the target: the C buffer is flushed, the file synced to disk and closed, and
// only then does it replace the target. Renaming earlier could leave an incomplete document under
// the target's name after a crash. A second call throws in CheckOpen, because the handles are
// gone.
void ZpSafeFileStream::Commit()
{
    CheckOpen();
    bool ok = fflush(mWriteHandle) == 0 && !ferror(mWriteHandle);
    // The call stands before "&& ok" so that it runs even after an earlier step failed; the same
    // holds for fclose below.
    ok = ZpSyncCFile(mWriteHandle) && ok;
    FILE* handle = mWriteHandle;
    // Cleared before fclose so that a later Close cannot close the same FILE again.
    mReadHandle = nullptr;
    mWriteHandle = nullptr;
    ok = fclose(handle) == 0 && ok;
    if (!ok || !ZpReplaceFile(mPath, mTarget))
    {
        ZpRemoveFile(mPath);
        // Set on failure too: the temporary file is already removed, and the destructor has
        // nothing left to undo.
        mCommitted = true;
        ZpThrowIo(kZpErrorStreamContent, "Error writing to file \"{0}\". Probably disk full.", mTarget);
    }
    mCommitted = true;
}

// ---------------------------------------------------------------- ZpConsoleStream

ZpConsoleStream::ZpConsoleStream()
{
    mReadHandle = stdin;
    mWriteHandle = stdout;
}

ZpConsoleStream::~ZpConsoleStream()
{
    // The base destructor calls its own Close, not the override here, and would fclose stdin and
    // stdout if the handles were still set.
    mReadHandle = nullptr;
    mWriteHandle = nullptr;
}

void ZpConsoleStream::Close()
{
    // The standard handles belong to the process.
}

void ZpConsoleStream::Write(const void* data, int32_t count)
{
    auto* bytes = static_cast<const uint8_t*>(data);
    for (int32_t i = 0; i < count; ++i)
        putchar(bytes[i]);
}

// Blocks until count bytes have come or the input ends; a line feed does not end it early.
int32_t ZpConsoleStream::Read(void* buffer, int32_t count)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    int32_t n = 0;
    while (n < count)
    {
        const int c = getchar();
        if (c == EOF)
            break;
        bytes[n++] = uint8_t(c);
    }
    return n;
}

int32_t ZpConsoleStream::ReadLine(char* buffer, int32_t size)
{
    CheckOpen();
    // There is no room for a character, so nothing is read from the console; a buffer of one byte
    // still gets its terminator.
    if (size <= 1)
    {
        if (size == 1)
            buffer[0] = 0;
        return kZpLineBufferFull;
    }
    if (fgets(buffer, size, mReadHandle) == nullptr)
    {
        buffer[0] = 0;
        return kZpLineStreamEnded;
    }
    // For a line ending in carriage return and line feed, the cut at the carriage return already
    // drops both, and the next search finds nothing.
    if (char* cr = strrchr(buffer, 13))
        *cr = 0;
    if (char* lf = strrchr(buffer, 10))
        *lf = 0;
    return kZpLineEnded;
}

void ZpConsoleStream::WriteText(const ZpString& text)
{
    ZpWriteConsoleText(text);
}

void ZpConsoleStream::WriteTextLine(const ZpString& text)
{
    ZpWriteConsoleText(text);
    fputs("\n", stdout);
}

// ---------------------------------------------------------------- ZpMemoryStream

ZpMemoryStream::ZpMemoryStream() = default;

ZpMemoryStream::~ZpMemoryStream() = default;

int32_t ZpMemoryStream::GetCapacity() const
{
    return mBlock.GetSize();
}

const uint8_t* ZpMemoryStream::GetData() const
{
    return static_cast<const uint8_t*>(mBlock.GetData());
}

// The pointer is valid only until the block is resized or replaced, as a growing Write does.
uint8_t* ZpMemoryStream::GetCurrentData()
{
    return static_cast<uint8_t*>(mBlock.GetData()) + mPosition;
}

void ZpMemoryStream::MakeWritable()
{
    // Shared or borrowed memory is copied into a block of our own before it changes.
    if (mBlock.GetReferenceCount() > 1 || mBlock.IsBorrowed())
    {
        ZpMemoryBlock copy;
        copy.CopyFrom(mBlock);
        mBlock = copy;
    }
}

// Sets the room and cuts the content to n bytes. An empty block gets exactly n; otherwise the
// capacity doubles until it suffices: from 100, a request for 250 gives 400. A smaller n does not
// shrink the block, which Compact does instead.
void ZpMemoryStream::SetCapacity(int32_t n)
{
    int32_t capacity = mBlock.GetSize();
    if (n < 0)
        n = 0;
    if (n != capacity)
    {
        int32_t newCapacity;
        if (capacity == 0)
            newCapacity = n;
        else
        {
            // Doubling in 64 bits so that a huge request cannot wrap around.
            int64_t c = capacity;
            while (c < n)
                c *= 2;
            newCapacity = c > INT32_MAX ? INT32_MAX : int32_t(c);
        }
        // The block must be this stream's own before it is resized, or other holders would see the
        // change.
        MakeWritable();
        if (newCapacity != mBlock.GetSize())
            mBlock.ResizeData(newCapacity);
    }
    // With a capacity of 100 and n = 40 the block stays at 100 bytes, but size and position are
    // cut to 40.
    if (mSize > n)
        mSize = n;
    if (mPosition > n)
        mPosition = n;
}

void ZpMemoryStream::Write(const void* data, int32_t count)
{
    if (count <= 0)
        return;
    MakeWritable();
    // The sum is formed in 64 bits, so a stream near 2 GB is refused here instead of wrapping to a
    // negative end.
    const int64_t end = int64_t(mPosition) + count;
    if (end > INT32_MAX)
        ZpThrowIo(kZpErrorStreamContent, "Out of memory.");
    const int32_t needed = mSize > int32_t(end) ? mSize : int32_t(end);
    // Growth by doubling keeps many small writes cheap: 10 bytes into an empty stream give a
    // capacity of 10, and one more byte raises it to 20.
    if (needed > mBlock.GetSize())
        SetCapacity(needed);
    memmove(static_cast<uint8_t*>(mBlock.GetData()) + mPosition, data, size_t(count));
    mPosition += count;
    // Overwriting in the middle leaves the size alone; only a write past the old end extends it.
    if (mSize < mPosition)
        mSize = mPosition;
}

int32_t ZpMemoryStream::Read(void* buffer, int32_t count)
{
    // The request is cut to what is left, so reading at the end returns 0 and does not touch the
    // block.
    if (count > mSize - mPosition)
        count = mSize - mPosition;
    if (count <= 0)
        return 0;
    memcpy(buffer, static_cast<const uint8_t*>(mBlock.GetData()) + mPosition, size_t(count));
    mPosition += count;
    return count;
}

// Unlike the base version, a zero byte is stored as content and does not end the line, so the
// buffer can hold text after its first zero.
int32_t ZpMemoryStream::ReadLine(char* buffer, int32_t size)
{
    if (size <= 0)
        return kZpLineBufferFull;
    if (mPosition >= mSize)
    {
        buffer[0] = 0;
        return kZpLineStreamEnded;
    }
    const auto* data = static_cast<const uint8_t*>(mBlock.GetData());
    int32_t stored = 0;
    while (mPosition < mSize)
    {
        // Tested before the next byte is taken, so that byte stays unread for the next call.
        if (stored >= size - 1)
        {
            buffer[stored] = 0;
            return kZpLineBufferFull;
        }
        const uint8_t byte = data[mPosition++];
        if (byte == 10)
        {
            buffer[stored] = 0;
            return kZpLineEnded;
        }
        if (byte == 13)
            continue;
        buffer[stored++] = char(byte);
    }
    buffer[stored] = 0;
    return kZpLineEnded;
}

void ZpMemoryStream::Seek(int64_t offset, int32_t origin)
{
    // Only the low 32 bits of the offset count, read as a signed number.
    const int32_t low = int32_t(uint32_t(uint64_t(offset)));
    int64_t position;
    switch (origin)
    {
    case kZpSeekBegin:
        position = low;
        break;
    case kZpSeekCurrent:
        position = int64_t(mPosition) + low;
        break;
    case kZpSeekEnd:
        position = int64_t(mSize) + low;
        break;
    default:
        ZpThrowIoUntranslated(kZpErrorInvalidArgument, "Invalid seek origin.");
    }
    // The position is held between 0 and mSize, so a later Write cannot leave a gap. With size 10
    // and position 4, moving by -6 gives 0, and the end plus 3 gives 10.
    if (position < 0)
        position = 0;
    if (position > mSize)
        position = mSize;
    mPosition = int32_t(position);
}

int64_t ZpMemoryStream::GetPosition()
{
    return mPosition;
}

// There is nothing to flush, but without this override the base version would throw.
void ZpMemoryStream::Flush()
{
}

bool ZpMemoryStream::IsEnd()
{
    return mPosition >= mSize;
}

int64_t ZpMemoryStream::GetSize()
{
    return mSize;
}

// The block covers the whole capacity and can be longer than the content; after Compact the two
// lengths agree.
ZpMemoryBlock ZpMemoryStream::GetBlock() const
{
    return mBlock;
}

// The whole block counts as content. It is not copied here; the first Write does that when the
// block is shared or borrowed.
void ZpMemoryStream::SetBlock(const ZpMemoryBlock& block)
{
    mBlock = block;
    mSize = mBlock.GetSize();
    mPosition = 0;
}

// Reads work directly on the caller's memory, which must remain valid until the stream changes its
// content and so makes its own copy. A negative length gives an empty stream.
void ZpMemoryStream::AttachBuffer(const void* data, int32_t length)
{
    ZpMemoryBlock block;
    block.AttachBorrowed(data, length < 0 ? 0 : length);
    mBlock = block;
    mSize = mBlock.GetSize();
    mPosition = 0;
}

// Lets go of the block without changing it, so borrowed memory and other holders of the block are
// not affected.
void ZpMemoryStream::Clear()
{
    mBlock = ZpMemoryBlock();
    mSize = 0;
    mPosition = 0;
}

// Trims the block to the content: with a capacity of 400 and a size of 250 it is cut to 250. An
// empty stream gives up its block, and an exact fit returns before MakeWritable could make a
// needless copy.
void ZpMemoryStream::Compact()
{
    if (mSize == 0)
    {
        Clear();
        return;
    }
    if (mBlock.GetSize() == mSize)
        return;
    MakeWritable();
    mBlock.ResizeData(mSize);
}
