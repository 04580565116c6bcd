#pragma once
// The installer's payload: entries stored back to back, each one complete compressed stream (or
// plain bytes), then the directory (the setup definition, an XML document) and a trailer of 28
// bytes: the MD5 of the uncompressed directory, its stored length (int64) and flags (uint32; 1 the
// entries are compressed, 2 the directory is compressed, 4 bzip2 rather than zlib). Appended to the
// setup program, the archive is followed by "ZSFXZSFX" and its length (int64); alone it is
// "setup.dat". Every number of a trailer and a directory is checked against the file before use.

#include "io/zp_xml_item.h"
#include "setup/engine/zp_size_stream.h"

#include <memory>

// The archive appended to a program file.
class ZpSfx : public ZpSizeStream
{
public:
    static constexpr char kMagic[9] = "ZSFXZSFX";

    // Opens the running program's own file.
    ZpSfx();
    explicit ZpSfx(const ZpString& path);
    ~ZpSfx() override;

    // Stays closed (IsOpen false) when the file carries no archive; throws when the trailer names
    // an archive that does not fit in the file.
    void Open(const ZpString& path);
    // A new stream (the caller's) over the program without its archive: the whole file when the
    // program carries none.
    ZpStream* GetProgramStream();

private:
    std::unique_ptr<ZpStdFileStream> mFile;
};

class ZpLargeResourceLibraryStream;

class ZpLargeResourceLibrary
{
public:
    static constexpr int64_t kMaxDirectoryLength = 2097152;
    // The directory's bytes once decompressed.
    static constexpr int64_t kMaxDirectorySize = int64_t(16) << 20;
    static constexpr int32_t kTrailerSize = 28;
    static constexpr uint32_t kEntriesCompressed = 1;
    static constexpr uint32_t kDirectoryCompressed = 2;
    static constexpr uint32_t kBZip2 = 4;

    ZpLargeResourceLibrary() = default;
    ZpLargeResourceLibrary(const ZpLargeResourceLibrary&) = delete;
    ZpLargeResourceLibrary& operator=(const ZpLargeResourceLibrary&) = delete;

    // Reads the trailer and the directory from the end of stream (not owned), which then serves the
    // entries. Replaces a previous directory; on failure the library is closed.
    void Open(ZpStream& stream);
    // The library's own file, which entries can duplicate their read handle on.
    void OpenFile(const ZpString& path);
    // A new stream (the caller's) yielding the entry's "filesize" bytes. Without duplicate it
    // reads through the library's stream, one entry at a time.
    ZpLargeResourceLibraryStream* OpenEntry(const ZpXmlItem& entry, bool duplicate);

    ZpXmlItem& GetDirectory() { return mDirectory; }
    bool IsOpen() const { return mStream != nullptr; }
    bool AreEntriesCompressed() const { return mEntriesCompressed; }
    bool IsBZip2() const { return mBZip2; }
    // Where the directory begins: every entry lies before it.
    int64_t GetDirectoryStart() const { return mDirectoryStart; }

private:
    ZpXmlItem mDirectory;
    std::unique_ptr<ZpStdFileStream> mFile;
    ZpStream* mStream = nullptr; // not owned
    bool mEntriesCompressed = false;
    bool mBZip2 = false;
    int64_t mDirectoryStart = 0;
};

// One entry of the library. Reading past a compressed entry's end is an error: an entry that
// yields fewer bytes than its size throws instead of ending early.
class ZpLargeResourceLibraryStream : public ZpSizeStream
{
public:
    // inner: the decompressor (owned) or the source itself; duplicate: an own file handle (owned)
    // or null.
    ZpLargeResourceLibraryStream(ZpStream* inner, bool ownsInner, int64_t start, int64_t length,
                                 ZpStream* duplicate);
    ~ZpLargeResourceLibraryStream() override;

    int32_t Read(void* buffer, int32_t count) override;

private:
    std::unique_ptr<ZpStream> mDuplicate;
};
