/*
 * Finds an archive appended to a program and gives out its entries as streams. ZpSfx looks for a
 * trailer at the end of the file and shows the archive before it as a window;
 * ZpLargeResourceLibrary reads such a stream from its end, unpacks and verifies the directory, and
 * keeps it in mDirectory. OpenEntry then turns an entry's offsets into a stream that either reads
 * stored bytes directly or runs them through a decompressor. Open must have succeeded before
 * OpenEntry, and the stream given to Open must stay alive as long as entries are read from it.
 */
#include "setup/engine/zp_large_resource_library.h"

#include "core/zp_exception.h"
#include "core/zp_library.h"
#include "core/zp_module.h"
#include "io/zp_md5_stream.h"
#include "io/zp_zlib_stream.h"
#include "setup/engine/zp_bzip_stream.h"

#include <cstring>
#include <vector>

namespace
{

// Low byte first. A value with its top bit set comes back negative, so callers must check the
// range: ZpSfx::Open rejects it as too short, and ZpLargeResourceLibrary::Open as a huge unsigned
// number.
int64_t ReadInt64(ZpStream& stream)
{
    uint8_t bytes[8];
    stream.ReadRequired(bytes, 8);
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return static_cast<int64_t>(value);
}

uint32_t ReadUInt32(ZpStream& stream)
{
    uint8_t bytes[4];
    stream.ReadRequired(bytes, 4);
    // Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would not
    // fit when shifted by 24.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

[[noreturn]] void ThrowFormat()
{
    ZpThrowUntranslated("Invalid large resource library format.");
}

// A decimal attribute of 0 .. 10^18 written with digits only; anything else is a damaged archive.
int64_t ReadOffset(const ZpXmlItem& entry, const char* name)
{
    const ZpString text = entry.GetRequiredAttribute(ZpString(name));
    const int32_t length = text.GetLength();
    // Eighteen digits stay below the int64_t maximum of about 9.2 * 10^18, so the sum below cannot
    // overflow.
    if (length == 0 || length > 18)
        ThrowFormat();
    int64_t value = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t c = text.GetChar(i);
        if (c < u'0' || c > u'9')
            ThrowFormat();
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

// ---------------------------------------------------------------- ZpSfx

ZpSfx::ZpSfx()
{
    ZpModule* module = ZpGetCurrentModule();
    if (module != nullptr && !module->GetPath().IsEmpty())
        Open(module->GetPath());
}

ZpSfx::ZpSfx(const ZpString& path)
{
    Open(path);
}

ZpSfx::~ZpSfx()
{
    // The window only borrows mFile, so it lets go before the file is closed.
    ReleaseInner();
    mFile.reset();
}

void ZpSfx::Open(const ZpString& path)
{
    // The window may still point into the old mFile, which the next line destroys. It also stays
    // closed when the new file turns out to carry no archive.
    SetWindow(nullptr, false, false, 0, 0);
    mFile = std::make_unique<ZpStdFileStream>(path, ZpStdFileStream::kRead);
    const int64_t size = mFile->GetSize();
    if (size < 16)
        return;
    mFile->Seek(-16, kZpSeekEnd);
    char magic[8];
    // A missing magic just means a program without an archive and is no error; a magic followed by
    // an impossible length is one.
    if (mFile->Read(magic, 8) != 8 || std::memcmp(magic, kMagic, 8) != 0)
        return;
    const int64_t length = ReadInt64(*mFile);
    if (length < ZpLargeResourceLibrary::kTrailerSize || length > size - 16)
        ThrowFormat();
    // In a file of 1000000 bytes with an archive of 400000, the archive starts at 1000000 - 16 -
    // 400000 = 599984, and everything before it is the program.
    const int64_t start = size - 16 - length;
    mFile->Seek(start, kZpSeekBegin);
    SetWindow(mFile.get(), false, true, start, length);
}

// Opens the file a second time, so reading the program does not move the archive's position. With
// an archive the result ends at mStart, otherwise it is the whole file. The caller owns the
// returned stream.
ZpStream* ZpSfx::GetProgramStream()
{
    auto file = std::make_unique<ZpStdFileStream>(mFile != nullptr ? mFile->GetPath() : ZpString(),
                                                  ZpStdFileStream::kRead);
    if (!IsOpen())
        return file.release();
    return new ZpSizeStream(file.release(), true, false, 0, mStart);
}

// ---------------------------------------------------------------- ZpLargeResourceLibrary

void ZpLargeResourceLibrary::OpenFile(const ZpString& path)
{
    // mStream may point to the old mFile, which is about to be replaced.
    mStream = nullptr;
    mFile = std::make_unique<ZpStdFileStream>(path, ZpStdFileStream::kRead);
    Open(*mFile);
}

void ZpLargeResourceLibrary::Open(ZpStream& stream)
{
    // Cleared first and set again only in the last line, so after a failure at any point between
    // them OpenEntry throws instead of using a half-read directory.
    mStream = nullptr;
    mDirectory.ClearContent();
    const int64_t size = stream.GetSize();
    if (size < kTrailerSize)
        ThrowFormat();
    stream.Seek(-kTrailerSize, kZpSeekEnd);
    uint8_t digest[16];
    stream.ReadRequired(digest, 16);
    const int64_t length = ReadInt64(stream);
    const uint32_t flags = ReadUInt32(stream);
    // The unsigned comparison catches negative lengths too, and by bounding length first it keeps
    // the addition after it from overflowing.
    if (static_cast<uint64_t>(length) > static_cast<uint64_t>(kMaxDirectoryLength) || length + kTrailerSize > size)
        ThrowFormat();
    const bool entriesCompressed = (flags & kEntriesCompressed) != 0;
    const bool bzip2 = (flags & kBZip2) != 0;

    const int64_t directoryStart = size - kTrailerSize - length;
    stream.Seek(directoryStart, kZpSeekBegin);
    std::vector<uint8_t> stored(static_cast<size_t>(length));
    if (length > 0)
        stream.ReadRequired(stored.data(), static_cast<int32_t>(length));

    ZpMemoryStream bytes;
    if ((flags & kDirectoryCompressed) != 0)
    {
        ZpMemoryStream packed;
        packed.AttachBuffer(stored.data(), static_cast<int32_t>(length));
        uint8_t buffer[16384];
        auto inflate = [&](auto& filter) {
            // Bounds what a small packed directory may grow to in memory.
            filter.SetOutputLimit(kMaxDirectorySize);
            int32_t n;
            while ((n = filter.Read(buffer, sizeof(buffer))) > 0)
                bytes.Write(buffer, n);
        };
        if (bzip2)
        {
            ZpBZIPStream filter(&packed, false, 100);
            inflate(filter);
        }
        else
        {
            ZpZLibStream filter(&packed, false, 100);
            inflate(filter);
        }
    }
    else if (length > 0)
        bytes.Write(stored.data(), static_cast<int32_t>(length));

    // The digest is taken over the unpacked directory, so it also catches errors in unpacking. An
    // empty directory is checked as well, against the digest of no data.
    ZpMD5Stream md5;
    if (bytes.GetSize() > 0)
        md5.Write(bytes.GetData(), static_cast<int32_t>(bytes.GetSize()));
    md5.Finish();
    uint8_t computed[16];
    md5.GetDigest(computed);
    if (std::memcmp(computed, digest, 16) != 0)
        ZpThrow("Resource library file is corrupt.");

    bytes.Seek(0, kZpSeekBegin);
    mDirectory.LoadFromStream(bytes);
    mEntriesCompressed = entriesCompressed;
    mBZip2 = bzip2;
    mDirectoryStart = directoryStart;
    mStream = &stream;
}

// The caller owns the returned stream, which in turn owns its decompressor and duplicate. Without
// duplicate it reads through the library's own stream, so the library's source must outlive it.
ZpLargeResourceLibraryStream* ZpLargeResourceLibrary::OpenEntry(const ZpXmlItem& entry, bool duplicate)
{
    if (mStream == nullptr)
        ZpThrow("Invalid large resource library format.");
    const int64_t start = ReadOffset(entry, "filestart");
    // For compressed entries this counts unpacked bytes, so it may exceed the room before the
    // directory. With the directory at 5000, an entry at 4000 with size 1200 is refused when
    // stored but accepted when compressed.
    const int64_t size = ReadOffset(entry, "filesize");
    // Entries lie before the directory; a stored entry ends before it too.
    if (start > mDirectoryStart || (!mEntriesCompressed && size > mDirectoryStart - start))
        ThrowFormat();

    ZpStream* source = mStream;
    std::unique_ptr<ZpStdFileStream> copy;
    if (duplicate)
    {
        // A duplicate is made by opening the path again, which is known only for a library opened
        // with OpenFile.
        if (mFile == nullptr || mStream != mFile.get())
            ZpThrow("Cannot duplicate nonfile stream.");
        copy = std::make_unique<ZpStdFileStream>(mFile->GetPath(), ZpStdFileStream::kRead);
        source = copy.get();
    }
    // The decompressors are given no offset and read on from where the source stands, so the seek
    // comes before they are created.
    source->Seek(start, kZpSeekBegin);
    if (!mEntriesCompressed)
        return new ZpLargeResourceLibraryStream(source, false, start, size, copy.release());
    std::unique_ptr<ZpStream> decompressor;
    if (mBZip2)
        decompressor = std::make_unique<ZpBZIPStream>(source, false, 100);
    else
    {
        auto zlib = std::make_unique<ZpZLibStream>(source, false, 100);
        // Lifts the filter's own limit; the window of size bytes around it decides where the entry
        // ends.
        zlib->SetOutputLimit(INT64_MAX);
        decompressor = std::move(zlib);
    }
    return new ZpLargeResourceLibraryStream(decompressor.release(), true, 0, size, copy.release());
}

// ---------------------------------------------------------------- ZpLargeResourceLibraryStream

ZpLargeResourceLibraryStream::ZpLargeResourceLibraryStream(ZpStream* inner, bool ownsInner, int64_t start,
                                                           int64_t length, ZpStream* duplicate)
    : ZpSizeStream(inner, ownsInner, true, start, length)
    , mDuplicate(duplicate)
{
}

ZpLargeResourceLibraryStream::~ZpLargeResourceLibraryStream()
{
    // The decompressor reads from the duplicate: it goes first.
    ReleaseInner();
    mDuplicate.reset();
}

int32_t ZpLargeResourceLibraryStream::Read(void* buffer, int32_t count)
{
    const int32_t n = ZpSizeStream::Read(buffer, count);
    // Running dry before mLength is an error and not an ordinary end. If an entry announces 1000
    // bytes and its source ends after 700, the read after those 700 throws, so a truncated entry
    // is not taken for a complete one. A request for 0 bytes passes.
    if (n <= 0 && count > 0 && mPosition < mLength)
        ZpThrow("Source compressed stream has invalid content.", kZpErrorStreamContent);
    return n;
}
