/*
 * Checks the archive reader against fixture files and against archives assembled in memory. Good
 * archives are opened, each directory item with a start offset is opened as a stream, and the MD5
 * of its bytes is compared with the line recorded for its source. Bad archives go through
 * OpenError, which turns the outcome into text so that tables can compare exact messages. The
 * later tests exercise the streams beneath the reader on their own: bzip2 compression and the
 * window that limits a stream to a range. The fixtures must be in place first, in the folder
 * ArchiveDir names.
 */
#include "setup/engine/zp_bzip_stream.h"
#include "setup/engine/zp_large_resource_library.h"

#include "core/zp_exception.h"
#include "io/zp_md5_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

std::string ArchiveDir()
{
    // Without the variable the fixtures are looked for in a folder relative to the working
    // directory.
    const char* dir = std::getenv("ZP_SETUP_ARCHIVES");
    return dir != nullptr ? dir : "test-archives";
}

ZpString Path(const std::string& name)
{
    return ZpString::FromUTF8(ArchiveDir() + "/" + name);
}

std::vector<uint8_t> ReadBytes(const std::string& name)
{
    std::ifstream in(ArchiveDir() + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "digest  name" lines written by md5sum over the sources.
std::map<std::string, std::string> SourceDigests()
{
    // If the file cannot be opened the loop never runs and the map is empty. ExpectAllEntries then
    // stops at its check for four digests, before any lookup.
    std::ifstream in(ArchiveDir() + "/sources.md5");
    std::map<std::string, std::string> digests;
    std::string digest, name;
    while (in >> digest >> name)
        digests[name] = digest;
    return digests;
}

std::string Lower(const ZpString& text)
{
    std::string s = text.ToUTF8String();
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Walks the tree depth first, a parent before its children, so indexes into the result follow
// document order. The pointers refer to items inside the library's directory and are usable only
// while that directory exists.
void CollectEntries(ZpXmlItem& item, std::vector<ZpXmlItem*>& entries)
{
    // A non-empty start offset is what marks an item as an entry. Folders and other items have
    // none and are only passed through.
    if (!item.GetAttribute(ZpString("filestart"), ZpString()).IsEmpty())
        entries.push_back(&item);
    for (int32_t i = 0; i < item.GetSubItemCount(); ++i)
        CollectEntries(*item.GetSubItem(i), entries);
}

// Reads the whole entry in uneven pieces; its MD5 as md5sum prints it.
std::string ReadEntryDigest(ZpStream& entry, int64_t expectedSize)
{
    ZpMD5Stream md5;
    // The odd buffer size makes reads straddle the block boundaries of the decompressors, so state
    // carried from one call to the next is exercised too.
    std::vector<uint8_t> buffer(7777);
    int64_t total = 0;
    int32_t n;
    while ((n = entry.Read(buffer.data(), int32_t(buffer.size()))) > 0)
    {
        md5.Write(buffer.data(), n);
        total += n;
    }
    EXPECT_EQ(total, expectedSize);
    // After the last byte the stream must also say that it is at its end, not merely return zero
    // from Read.
    EXPECT_TRUE(entry.IsEnd());
    md5.Finish();
    return Lower(md5.GetDigestHex());
}

std::string Basename(const ZpString& src)
{
    std::string s = src.ToUTF8String();
    // For a name without a slash rfind gives npos, and adding 1 wraps to 0, so the whole text is
    // returned.
    return s.substr(s.rfind('/') + 1);
}

void ExpectAllEntries(ZpLargeResourceLibrary& library, bool duplicate)
{
    const auto digests = SourceDigests();
    // A fatal assertion in a helper leaves only the helper, and the calling test goes on.
    ASSERT_EQ(digests.size(), 4u);
    std::vector<ZpXmlItem*> entries;
    CollectEntries(library.GetDirectory(), entries);
    // Five entries over four digests means that at least two entries share a source name, so the
    // map is looked up by name and not matched one to one. A name missing from it makes at()
    // throw.
    ASSERT_EQ(entries.size(), 5u);
    for (ZpXmlItem* entry : entries)
    {
        const std::string source = Basename(entry->GetAttribute(ZpString("src"), ZpString()));
        SCOPED_TRACE(source);
        // The caller owns the stream that OpenEntry returns. Here it is destroyed at the end of
        // each round, before the next entry is opened.
        std::unique_ptr<ZpStream> stream(library.OpenEntry(*entry, duplicate));
        const int64_t size = entry->GetAttribute(ZpString("filesize"), ZpString()).ToInteger();
        EXPECT_EQ(ReadEntryDigest(*stream, size), digests.at(source));
    }
}

// The bytes of a library with stored (uncompressed) entries and directory, trailer computed here.
std::vector<uint8_t> StoredArchive(const std::string& entries, const std::string& directory, uint32_t flags = 0)
{
    // The layout is entries, directory, then a 28-byte trailer: 16 bytes of MD5 over the stored
    // directory, 8 bytes of directory length and 4 bytes of flags. Keep this in step with the
    // offsets used in RefusesDamagedTrailersAndDirectories.
    std::vector<uint8_t> bytes(entries.begin(), entries.end());
    bytes.insert(bytes.end(), directory.begin(), directory.end());
    ZpMD5Stream md5;
    md5.Write(directory.data(), int32_t(directory.size()));
    md5.Finish();
    uint8_t digest[16];
    md5.GetDigest(digest);
    bytes.insert(bytes.end(), digest, digest + 16);
    const uint64_t length = directory.size();
    // Lowest byte first: a length of 258 is written as 2, 1 and six zeros.
    for (int i = 0; i < 8; ++i)
        bytes.push_back(uint8_t(length >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(flags >> (8 * i)));
    return bytes;
}

// Overwrites eight bytes in place, lowest first, so at + 8 must not exceed the size. The value is
// shifted as unsigned, which turns -1 into eight bytes of 0xFF.
void SetInt64(std::vector<uint8_t>& bytes, size_t at, int64_t value)
{
    for (int i = 0; i < 8; ++i)
        bytes[at + size_t(i)] = uint8_t(uint64_t(value) >> (8 * i));
}

std::string OpenError(const std::vector<uint8_t>& bytes)
{
    ZpMemoryStream stream;
    stream.AttachBuffer(bytes.data(), int32_t(bytes.size()));
    ZpLargeResourceLibrary library;
    try
    {
        library.Open(stream);
    }
    catch (const ZpException& e)
    {
        // A failed Open must leave the library closed, not half open with the directory it was
        // refusing.
        EXPECT_FALSE(library.IsOpen());
        return e.GetMessage().ToUTF8String();
    }
    // Stands for success in the tables, where it is compared in the same way as an error message.
    return "opened";
}

} // namespace

TEST(ZpLargeResourceLibrary, ReadsEveryEntryOfEveryVariantOfTheArchiveTool)
{
    struct Variant
    {
        const char* file;
        bool compressed, bzip2;
    } variants[] = {{"setup.dat", true, true},
                    {"command.dat", true, true},
                    {"zlib.dat", true, false},
                    {"store.dat", false, false}};
    for (const Variant& v : variants)
    {
        SCOPED_TRACE(v.file);
        ZpLargeResourceLibrary library;
        library.OpenFile(Path(v.file));
        ASSERT_TRUE(library.IsOpen());
        EXPECT_EQ(library.AreEntriesCompressed(), v.compressed);
        EXPECT_EQ(library.IsBZip2(), v.bzip2);
        EXPECT_EQ(Lower(library.GetDirectory().GetName()), "install");
        // The first pass reads through the library's own stream, the second through a duplicated
        // handle for each entry. Duplicating works here because the library was opened from a
        // file; the ZpSfx test covers the refusal for other streams.
        ExpectAllEntries(library, false);
        ExpectAllEntries(library, true);
    }
}

TEST(ZpSfx, FindsTheArchiveAppendedToTheProgramAndTheProgramBeforeIt)
{
    ZpSfx sfx(Path("sfx.exe"));
    ASSERT_TRUE(sfx.IsOpen());
    // The stream's size is that of the archive alone, so offsets inside the archive need no
    // correction for the program in front of it.
    EXPECT_EQ(sfx.GetSize(), int64_t(ReadBytes("setup.dat").size()));
    ZpLargeResourceLibrary library;
    library.Open(sfx);
    ExpectAllEntries(library, false);
    // Entries of a library on the program's archive cannot have handles of their own.
    std::vector<ZpXmlItem*> entries;
    CollectEntries(library.GetDirectory(), entries);
    try
    {
        // If the call returned a stream after all, delete would free it before the failure is
        // recorded.
        delete library.OpenEntry(*entries[0], true);
        ADD_FAILURE() << "duplicated a non-file stream";
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8String(), "Cannot duplicate nonfile stream.");
    }

    const std::vector<uint8_t> program = ReadBytes("program.exe");
    std::unique_ptr<ZpStream> stream(sfx.GetProgramStream());
    // The 100 spare bytes let a program stream that runs on into the archive show itself: the
    // result would be longer than the program and the comparison would fail.
    std::vector<uint8_t> read(program.size() + 100);
    int32_t total = 0, n;
    while ((n = stream->Read(read.data() + total, int32_t(read.size()) - total)) > 0)
        total += n;
    read.resize(size_t(total));
    EXPECT_EQ(read, program);

    // A program without an archive: closed, and its program stream is the whole file.
    ZpSfx plain(Path("program.exe"));
    EXPECT_FALSE(plain.IsOpen());
    std::unique_ptr<ZpStream> whole(plain.GetProgramStream());
    EXPECT_EQ(whole->GetSize(), int64_t(program.size()));
}

TEST(ZpLargeResourceLibrary, RefusesDamagedTrailersAndDirectories)
{
    const std::vector<uint8_t> good = ReadBytes("setup.dat");
    ASSERT_GT(good.size(), 1000u);
    // The digest starts here, the directory length at trailer + 16 and the flags at trailer + 24.
    const size_t trailer = good.size() - 28;
    const char* format = "Invalid large resource library format.";
    const char* corrupt = "Resource library file is corrupt.";
    const char* content = "Source compressed stream has invalid content.";

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string message;
    };
    std::vector<Case> cases;
    // Each case gets its own copy of the good archive, so no damage carries over to the next case.
    auto with = [&](auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        return b;
    };
    // 2097153 is 2 MiB plus one byte, the smallest length that must be refused.
    cases.push_back({"directory longer than 2 MiB", with([&](auto& b) { SetInt64(b, trailer + 16, 2097153); }), format});
    cases.push_back({"negative directory length", with([&](auto& b) { SetInt64(b, trailer + 16, -1); }), format});
    cases.push_back({"directory beyond the file", with([&](auto& b) { SetInt64(b, trailer + 16, int64_t(b.size())); }),
                     format});
    // One flipped bit in the stored digest leaves the directory itself readable, so only the
    // comparison of digests can notice it.
    cases.push_back({"digest changed", with([&](auto& b) { b[trailer] ^= 1; }), corrupt});
    // This byte lies inside the compressed directory, 40 bytes before the trailer. The expected
    // message is the decompressor's, not the one for a digest that differs.
    cases.push_back({"directory bytes damaged", with([&](auto& b) { b[trailer - 40] ^= 0x55; }), content});
    // With 20 bytes there is no room for the 28-byte trailer, so there is nothing to read a length
    // from.
    cases.push_back({"shorter than a trailer", std::vector<uint8_t>(good.begin(), good.begin() + 20), format});
    // Only the directory's first half: the bzip2 stream ends early.
    cases.push_back({"directory cut short", with([&](auto& b) {
                         // Only the two low bytes of the length are read, which is the full value
                         // as long as the fixture's directory is shorter than 65536 bytes.
                         const int64_t length = int64_t(b[trailer + 16]) | int64_t(b[trailer + 17]) << 8;
                         // Removes the bytes just before the trailer: of a directory of 101 bytes
                         // the last 50 go and 51 stay. The trailer moves forward, so the length
                         // field is then found from the end, 12 bytes back (8 of length, 4 of
                         // flags). The new length must match what is left, or the format check
                         // would refuse the archive first.
                         b.erase(b.begin() + std::ptrdiff_t(trailer - size_t(length / 2)), b.begin() + std::ptrdiff_t(trailer));
                         SetInt64(b, b.size() - 12, length - length / 2);
                     }),
                     content});
    for (const Case& c : cases)
        EXPECT_EQ(OpenError(c.bytes), c.message) << c.name;

    // Exactly 2 MiB of (stored) directory is accepted, one byte more is not.
    const std::string head = "<install name=\"x\">", tail = "</install>";
    // Spaces between the tags pad the text to exactly 2097152 bytes while it stays well-formed
    // XML.
    std::string directory = head + std::string(2097152 - head.size() - tail.size(), ' ') + tail;
    EXPECT_EQ(OpenError(StoredArchive("", directory)), "opened");
    directory.insert(head.size(), " ");
    EXPECT_EQ(OpenError(StoredArchive("", directory)), format);

    // A small compressed directory that grows beyond 16 MiB is refused while it is decompressed.
    for (const char* kind : {"bzip2", "zlib"})
    {
        EXPECT_EQ(OpenError(ReadBytes(std::string("directory-beyond-") + kind + ".dat")),
                  "Decompressed data exceed the size limit.")
            << kind;
    }
}

TEST(ZpLargeResourceLibrary, ChecksEveryEntryRangeAndFailsOnEntriesThatEndEarly)
{
    // The entry area is the five bytes of "hello", so start plus size may be at most 5. An empty
    // entry at 5 is still inside, 3 + 3 = 6 is not, and 6 is outside even with size 0. The rest
    // are negative, not decimal, too large for 64 bits, or lack a size.
    struct Case
    {
        const char* file;
        bool ok;
    } cases[] = {{"<r><file filestart=\"0\" filesize=\"5\"/></r>", true},
                 {"<r><file filestart=\"5\" filesize=\"0\"/></r>", true},
                 {"<r><file filestart=\"3\" filesize=\"3\"/></r>", false},
                 {"<r><file filestart=\"6\" filesize=\"0\"/></r>", false},
                 {"<r><file filestart=\"-1\" filesize=\"1\"/></r>", false},
                 {"<r><file filestart=\"0\" filesize=\"-1\"/></r>", false},
                 {"<r><file filestart=\"0x1\" filesize=\"1\"/></r>", false},
                 {"<r><file filestart=\"99999999999999999999\" filesize=\"1\"/></r>", false},
                 {"<r><file filestart=\"0\"/></r>", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = StoredArchive("hello", c.file);
        ZpMemoryStream stream;
        stream.AttachBuffer(bytes.data(), int32_t(bytes.size()));
        ZpLargeResourceLibrary library;
        // Opening succeeds for every row, bad ranges included; the range of an entry is checked
        // only when OpenEntry is called for it.
        library.Open(stream);
        ZpXmlItem* entry = library.GetDirectory().GetSubItem(0);
        bool opened = false;
        try
        {
            std::unique_ptr<ZpStream> s(library.OpenEntry(*entry, false));
            opened = true;
        }
        catch (const ZpException&)
        {
        }
        EXPECT_EQ(opened, c.ok);
    }

    // A compressed entry whose stream is damaged, or that yields fewer bytes than its size, throws
    // instead of ending early.
    std::vector<uint8_t> bytes = ReadBytes("setup.dat");
    ZpMemoryStream stream;
    stream.AttachBuffer(bytes.data(), int32_t(bytes.size()));
    ZpLargeResourceLibrary library;
    library.Open(stream);
    std::vector<ZpXmlItem*> entries;
    CollectEntries(library.GetDirectory(), entries);
    ZpXmlItem* readme = entries[1];
    // Guards the fixed index above: the sizes used below hold for this source only.
    ASSERT_EQ(Basename(readme->GetAttribute(ZpString("src"), ZpString())), "readme.txt");
    // The content is 26 bytes long, so 27 promises one byte that never comes.
    readme->SetAttribute(ZpString("filesize"), ZpString("27"));
    std::unique_ptr<ZpStream> longer(library.OpenEntry(*readme, false));
    uint8_t buffer[64];
    EXPECT_EQ(longer->Read(buffer, sizeof(buffer)), 26);
    // The first read delivers what exists; the next must throw, because a return of 0 would look
    // like a normal end to the caller.
    EXPECT_THROW(longer->Read(buffer, sizeof(buffer)), ZpException);
}

TEST(ZpBZIPStream, RoundTripsEndsAtItsMarkerAndNeverLoopsOnTruncatedData)
{
    std::string text;
    // The numbers repeat with a period of 1000 and a newline follows every 13th item, so the text
    // compresses well but is not one constant run. The largest product, 19999 * 7919, still fits
    // in 32 bits.
    for (int i = 0; i < 20000; ++i)
        text += std::to_string(i * 7919 % 1000) + (i % 13 == 0 ? "\n" : " ");
    ZpMemoryStream packed;
    {
        ZpBZIPStream writer(&packed, true, 100);
        writer.Write(text.data(), int32_t(text.size()));
        // Finish writes the end of the compressed stream and has to come before Close; the last
        // part of this test shows what Close does without it.
        writer.Finish();
        writer.Close();
    }
    ASSERT_GT(packed.GetSize(), 10);
    const uint8_t* data = packed.GetData();
    // A bzip2 stream starts with "BZh" and a block size digit from 1 to 9. Quality 100 gives 9 and
    // quality 1 gives 1, where plain division by ten would give 10 and 0.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 4), "BZh9");
    EXPECT_EQ(ZpBZIPStream::QualityToBlockSize(1), 1);
    EXPECT_EQ(ZpBZIPStream::QualityToBlockSize(55), 5);

    // Followed by other bytes: the reader stops at the stream's end marker.
    std::vector<uint8_t> joined(data, data + packed.GetSize());
    joined.insert(joined.end(), {'n', 'e', 'x', 't'});
    ZpMemoryStream in;
    in.AttachBuffer(joined.data(), int32_t(joined.size()));
    ZpBZIPStream reader(&in, false, 100);
    std::string out(text.size() + 10, '\0');
    int32_t total = 0, n;
    while ((n = reader.Read(out.data() + total, 1000)) > 0)
        total += n;
    out.resize(size_t(total));
    EXPECT_EQ(out, text);
    EXPECT_TRUE(reader.IsEnd());

    // Cut anywhere: an error, not an endless wait for data that never comes.
    for (size_t cut : {size_t(0), size_t(4), size_t(packed.GetSize() / 2), size_t(packed.GetSize() - 1)})
    {
        ZpMemoryStream part;
        part.AttachBuffer(data, int32_t(cut));
        ZpBZIPStream broken(&part, false, 100);
        EXPECT_THROW(
            {
                while (broken.Read(out.data(), 1000) > 0)
                {
                }
            },
            ZpException)
            << "cut at " << cut;
    }

    // A compression that was not finished is reported when closed.
    ZpMemoryStream sink;
    ZpBZIPStream unfinished(&sink, true, 100);
    unfinished.Write("abc", 3);
    EXPECT_THROW(unfinished.Close(), ZpException);
}

TEST(ZpSizeStream, ClampsReadsWritesAndSeeksToItsWindow)
{
    ZpMemoryStream inner;
    inner.Write("0123456789", 10);
    // Puts the inner stream at offset 2, where the window starts. With a size of 5 the window
    // covers inner offsets 2 to 6, the characters "23456".
    inner.Seek(2, kZpSeekBegin);
    ZpSizeStream window(&inner, false, true, 2, 5);
    char buffer[16] = {};
    EXPECT_EQ(window.Read(buffer, 16), 5);
    EXPECT_EQ(std::string(buffer, 5), "23456");
    EXPECT_TRUE(window.IsEnd());
    EXPECT_EQ(window.Read(buffer, 16), 0);
    // The rows run in order on one stream, and the relative ones start from where the row before
    // ended: 3 + 1 gives 4, then 4 - 10 is held at 0. Reordering them changes the expected
    // positions.
    struct Seek
    {
        int64_t offset;
        int32_t origin;
        int64_t position;
    } seeks[] = {{-3, kZpSeekBegin, 0}, {9, kZpSeekBegin, 5}, {-2, kZpSeekEnd, 3}, {1, kZpSeekCurrent, 4},
                 {-10, kZpSeekCurrent, 0}};
    for (const Seek& s : seeks)
    {
        window.Seek(s.offset, s.origin);
        EXPECT_EQ(window.GetPosition(), s.position);
        EXPECT_EQ(inner.GetPosition(), 2 + s.position);
    }
    EXPECT_THROW(window.Seek(0, 7), ZpException);

    // From position 3 only two bytes of the window are left.
    window.Seek(3, kZpSeekBegin);
    try
    {
        window.Write("abcd", 4);
        ADD_FAILURE() << "wrote beyond the window";
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8String(), "The stream cannot be written, because its size is out of range.");
    }
    // The part that fits, "ab", has been written at inner offsets 5 and 6 before the exception,
    // and the "789" behind the window is untouched.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(inner.GetData()), 10), "01234ab789");

    // The third argument decides whether seeking is allowed; here even a target inside the window
    // is refused.
    ZpSizeStream forward(&inner, false, false, 0, 10);
    try
    {
        forward.Seek(1, kZpSeekBegin);
        ADD_FAILURE() << "sought a window that is not seekable";
    }
    catch (const ZpException& e)
    {
        EXPECT_EQ(e.GetMessage().ToUTF8String(), "Seeking operation is forbidden for the size-stream.");
    }
}
