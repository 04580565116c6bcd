/*
 * Loads resource packs from files, streams and memory, and checks what the library exposes or
 * which error it raises. Small packs are assembled byte by byte from an XML index and a payload,
 * so that single fields can be made wrong. For a pack read from disk, the resources are boiled
 * down to a text table that is compared with a stored listing, and compared again after a save and
 * reload.
 */
#include "io/zp_resource_library.h"

#include <gtest/gtest.h>

#include "io/zp_md5_stream.h"
#include "tests/io/zp_io_test_util.h"

using namespace ZpIoTest;

namespace {

// CopyTo pushes the stream's content through the digest. The result is lowered because
// GetDigestHex returns upper case and the listing is compared as plain text.
std::string md5Lower(ZpStream& stream)
{
    ZpMD5Stream md5;
    stream.CopyTo(md5);
    md5.Finish();
    std::string hex = md5.GetDigestHex().ToUTF8String();
    for (char& c : hex)
        c = char(tolower(c));
    return hex;
}

// "name offset size compressed md5" per resource, as tests/data/io/pack_python.txt lists them.
std::string table(ZpResourceLibrary& pack)
{
    std::string out;
    for (int32_t i = 0; i < pack.GetResourceCount(); ++i)
    {
        ZpResourceLibrary::Resource* r = pack.GetResourceAt(i);
        // The offset is taken from the index element's attribute, so the table also shows whether
        // saving keeps the positions recorded in the XML.
        const int64_t offset = r->GetElement()->GetAttribute("offset", "").ToInteger();
        out += r->GetName().ToUTF8String() + " " + std::to_string(offset) + " " + std::to_string(r->GetStoredSize()) +
               " " + (r->IsCompressed() ? "1" : "0") + " " + md5Lower(*r->OpenReadStream()) + "\n";
    }
    return out;
}

// Builds a pack as a 12-byte header, the index and the payload. Bytes 0 to 3 stay zero, bytes 4 to
// 7 hold the stored index length and bytes 8 to 11 the payload length. With compressIndex the
// stored length is that of the compressed index.
std::vector<uint8_t> packBytes(const std::string& index, const std::string& payload, bool compressIndex)
{
    ZpMemoryStream indexStream;
    if (compressIndex)
    {
        ZpZLibStream zlib(&indexStream, true, 100);
        zlib.Write(index.data(), int32_t(index.size()));
        // Finish has to run before the size is taken below, since zlib holds back output until the
        // stream is ended.
        zlib.Finish();
    }
    else
        indexStream.Write(index.data(), int32_t(index.size()));
    std::vector<uint8_t> out(12, 0);
    const uint32_t l = uint32_t(indexStream.GetSize());
    const uint32_t p = uint32_t(payload.size());
    for (int i = 0; i < 4; ++i)
    {
        // Low byte first: a length of 300 (0x012C) is stored as 2C 01 00 00.
        out[4 + i] = uint8_t(l >> (8 * i));
        out[8 + i] = uint8_t(p >> (8 * i));
    }
    const std::vector<uint8_t> indexBytes = StreamBytes(indexStream);
    out.insert(out.end(), indexBytes.begin(), indexBytes.end());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::string resourcesIndex(const std::string& elements)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<solution><resources>" + elements + "</resources></solution>\n";
}

} // namespace

TEST(ZpResourceLibrary, LoadsAPackBuiltByPython)
{
    const std::vector<uint8_t> reference = ReadFileBytes(DataPath("pack_python.txt"));
    const std::string expected(reference.begin(), reference.end());
    ZpResourceLibrary fromFile;
    fromFile.LoadFromFile(ZpString::FromUTF8(DataPath("pack_python.zprf")));
    EXPECT_EQ(table(fromFile), expected);
    EXPECT_EQ(fromFile.GetResourceCount(), 5); // the xresource element is no resource

    // This buffer has to outlive the library: the payload pointer checked below lies inside it,
    // which shows that loading from memory does not copy the payload.
    std::vector<uint8_t> bytes = ReadFileBytes(DataPath("pack_python.zprf"));
    ZpMemoryStream memory;
    memory.AttachBuffer(bytes.data(), int32_t(bytes.size()));
    ZpResourceLibrary inPlace;
    inPlace.LoadFromMemory(memory);
    EXPECT_EQ(table(inPlace), expected);
    EXPECT_GE(inPlace.GetPayload(), bytes.data());
    EXPECT_LT(inPlace.GetPayload(), bytes.data() + bytes.size());

    // Lookup ignores case, and both spellings give the same object.
    EXPECT_EQ(inPlace.GetResource("LOGO"), inPlace.GetResource("logo"));
    EXPECT_TRUE(inPlace.HasResource("eq"));
    EXPECT_EQ(Catch([&] { inPlace.GetResource("nothing"); }),
              std::make_pair(std::string("Cannot find requested resource (nothing)."), 0));
    // A compressed resource has no plain bytes in the pack to attach to, so GetStream refuses it.
    // The table above reads such resources through OpenReadStream instead.
    EXPECT_EQ(Catch([&] { inPlace.GetResource("style")->GetStream(); }),
              std::make_pair(std::string("Attempt to attach compressed resource using memory-stream."), 0));
    EXPECT_EQ(inPlace.GetResource("logo")->GetStream()->GetSize(), 350);

    // Saving writes the same table (the index compressed), which loads back.
    ZpMemoryStream saved;
    inPlace.SaveToStream(saved);
    // Writing leaves the position at the end, and loading reads from the current position.
    saved.Seek(0, kZpSeekBegin);
    ZpResourceLibrary reloaded;
    reloaded.LoadFromStream(saved);
    EXPECT_EQ(table(reloaded), expected);
    inPlace.Clear();
    EXPECT_EQ(inPlace.GetResourceCount(), 0);
}

TEST(ZpResourceLibrary, PlainIndexAndCompressedFlag)
{
    // Resource a takes payload bytes 0 to 2 (abc) and b bytes 3 and 4 (de). GetStream refuses
    // compressed resources, so its success on a shows that the flag value 256 does not count as
    // compressed. A resourceMultiBand element is listed like a resource.
    const std::vector<uint8_t> bytes =
        packBytes(resourcesIndex("<resource id=\"a\" offset=\"0\" size=\"3\" compressed=\"256\"/>"
                                 "<resourceMultiBand id=\"b\" offset=\"3\" size=\"2\"/>"),
                  "abcde", false);
    ZpMemoryStream memory;
    memory.AttachBuffer(bytes.data(), int32_t(bytes.size()));
    ZpResourceLibrary pack;
    pack.LoadFromMemory(memory);
    ASSERT_EQ(pack.GetResourceCount(), 2);
    ZpMemoryStream* a = pack.GetResource("a")->GetStream();
    char text[8] = {};
    EXPECT_EQ(a->Read(text, 8), 3);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(pack.GetResource("b")->GetStream()->GetSize(), 2);
}

TEST(ZpResourceLibrary, InconsistentPacksAreRefused)
{
    const std::string outside = "Resource (x) lies outside the pack data.";
    // The payload has 5 bytes, so offset 3 with size 3 ends one byte too far. 4294967296 would
    // become 0 if cut to 32 bits, and 1 plus 9223372036854775807 would overflow a 64-bit sum; both
    // must still be refused. An offset that is not a pure number gets the same message.
    const std::pair<std::string, std::string> cases[] = {
        {"<resource id=\"x\" offset=\"3\" size=\"3\"/>", outside},
        {"<resource id=\"x\" offset=\"-1\" size=\"2\"/>", outside},
        {"<resource id=\"x\" offset=\"0\" size=\"-2\"/>", outside},
        {"<resource id=\"x\" offset=\"4294967296\" size=\"1\"/>", outside},
        {"<resource id=\"x\" offset=\"1\" size=\"9223372036854775807\"/>", outside},
        {"<resource id=\"x\" offset=\"1x\" size=\"1\"/>", outside},
        {"<resource id=\"x\" size=\"1\"/>", "Could not find required attribute (offset)."},
        {"<resource offset=\"0\" size=\"1\"/>", "Could not find required attribute (id)."},
    };
    for (const auto& [element, message] : cases)
    {
        const std::vector<uint8_t> bytes = packBytes(resourcesIndex(element), "abcde", true);
        ZpMemoryStream memory;
        memory.AttachBuffer(bytes.data(), int32_t(bytes.size()));
        ZpResourceLibrary pack;
        EXPECT_EQ(Catch([&] { pack.LoadFromMemory(memory); }).first, message) << element;
        // The second load needs the stream back at the header, wherever the failed one left it.
        memory.Seek(0, kZpSeekBegin);
        ZpResourceLibrary copy;
        EXPECT_EQ(Catch([&] { copy.LoadFromStream(memory); }).first, message) << element;
    }

    // Headers and lengths that the data does not hold are read errors.
    const std::string readError = "Could not read required data from stream.";
    std::vector<uint8_t> good = packBytes(resourcesIndex(""), "abcde", true);
    std::vector<std::vector<uint8_t>> broken = {
        std::vector<uint8_t>(good.begin(), good.begin() + 7), // short header
        std::vector<uint8_t>(good.begin(), good.end() - 1),   // payload cut short
    };
    std::vector<uint8_t> hugeIndex = good;
    // Byte 7 is the top byte of the index length, so the header now claims more than two billion
    // bytes.
    hugeIndex[7] = 0x7F;
    broken.push_back(hugeIndex);
    std::vector<uint8_t> negativePayload = good;
    // Byte 11 is the top byte of the payload length. 0x80 turns the stored 5 into 0x80000005,
    // which is negative as a signed 32-bit number.
    negativePayload[11] = 0x80;
    broken.push_back(negativePayload);
    for (const std::vector<uint8_t>& bytes : broken)
    {
        ZpMemoryStream memory;
        memory.AttachBuffer(bytes.data(), int32_t(bytes.size()));
        ZpResourceLibrary pack;
        EXPECT_EQ(Catch([&] { pack.LoadFromMemory(memory); }), std::make_pair(readError, 256));
        memory.Seek(0, kZpSeekBegin);
        // This load reuses the library whose first load has just failed, and must report the same
        // error.
        EXPECT_EQ(Catch([&] { pack.LoadFromStream(memory); }), std::make_pair(readError, 256));
    }
}
