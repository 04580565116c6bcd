/*
 * Checks the text codecs and the reader and writer built on them. Codecs are looked up by name and
 * run in both directions, the single-byte ones against a reference file with Python's and iconv's
 * result for each byte, the Unicode ones against hand-written cases and seeded random text. The
 * reader and writer tests put a memory stream underneath, so buffering, line ends and byte order
 * marks can be seen in the raw bytes. A writer has to be closed or destroyed before its stream is
 * inspected, because it holds text back.
 */
#include "io/zp_encoding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "tests/io/zp_io_test_util.h"

using namespace ZpIoTest;
using ZpLibraryInternals::ZpDecodeUTF8;
using ZpLibraryInternals::ZpEncodeUTF8;

namespace {

// Copies the bytes into a block of exactly their size. An empty vector may have a null data
// pointer, so memcpy is skipped for it.
ZpMemoryBlock block(const std::vector<uint8_t>& bytes)
{
    ZpMemoryBlock b;
    b.AllocateData(int32_t(bytes.size()));
    if (!bytes.empty())
        memcpy(b.GetData(), bytes.data(), bytes.size());
    return b;
}

// Takes the whole block, so a terminating zero added by an encoder shows up in the comparison.
std::vector<uint8_t> bytesOf(const ZpMemoryBlock& b)
{
    return std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetSize());
}

// One row of the reference file: what each byte decodes to, by codec. Bytes Python leaves
// undefined are compared as 0xFFFD.
struct Reference
{
    std::string name;
    uint16_t python[256];
    int32_t iconv[256]; // -1: iconv rejects the byte
};

// Parses one codec per line: the name, a second tab-separated column that is skipped, then 256
// fields divided by blanks.
std::vector<Reference> loadReferences()
{
    std::vector<Reference> result;
    // The file is read twice in one expression, one temporary giving the pointer and the other the
    // size. Both live until the expression ends, by which time the string holds its own copy.
    std::istringstream in(
        std::string(reinterpret_cast<const char*>(ReadFileBytes(DataPath("codec_reference.txt")).data()),
                    ReadFileBytes(DataPath("codec_reference.txt")).size()));
    std::string line;
    while (std::getline(in, line))
    {
        const size_t tab1 = line.find('\t');
        const size_t tab2 = line.find('\t', tab1 + 1);
        Reference r;
        r.name = line.substr(0, tab1);
        std::istringstream fields(line.substr(tab2 + 1));
        std::string field;
        for (int b = 0; b < 256 && fields >> field; ++b)
        {
            // A field is four hex digits, one separator character, then iconv's value or four
            // dashes. A field beginning with 20AC and ending in dashes gives python 0x20AC and
            // iconv -1.
            r.python[b] = uint16_t(std::stoul(field.substr(0, 4), nullptr, 16));
            r.iconv[b] = field.substr(5) == "----" ? -1 : int32_t(std::stoul(field.substr(5), nullptr, 16));
        }
        result.push_back(r);
    }
    return result;
}

// Deliberate differences of the tables from Python's codecs: the 2003 additions of ISO 8859-7 are
// left out, ISO 8859-8 has the overline at 0xAF and no direction marks, and HP Roman-8 leaves the
// C1 range undefined.
const std::map<std::string, std::map<int, uint16_t>> kDeliberate = {
    {"ISO-8859-7", {{0xA4, 0xFFFD}, {0xA5, 0xFFFD}, {0xAA, 0xFFFD}}},
    {"ISO-8859-8", {{0xAF, 0x203E}, {0xFD, 0xFFFD}, {0xFE, 0xFFFD}}},
    {"roman8",
     {{0x80, 0xFFFD}, {0x81, 0xFFFD}, {0x82, 0xFFFD}, {0x83, 0xFFFD}, {0x84, 0xFFFD}, {0x85, 0xFFFD}, {0x86, 0xFFFD},
      {0x87, 0xFFFD}, {0x88, 0xFFFD}, {0x89, 0xFFFD}, {0x8A, 0xFFFD}, {0x8B, 0xFFFD}, {0x8C, 0xFFFD}, {0x8D, 0xFFFD},
      {0x8E, 0xFFFD}, {0x8F, 0xFFFD}, {0x90, 0xFFFD}, {0x91, 0xFFFD}, {0x92, 0xFFFD}, {0x93, 0xFFFD}, {0x94, 0xFFFD},
      {0x95, 0xFFFD}, {0x96, 0xFFFD}, {0x97, 0xFFFD}, {0x98, 0xFFFD}, {0x99, 0xFFFD}, {0x9A, 0xFFFD}, {0x9B, 0xFFFD},
      {0x9C, 0xFFFD}, {0x9D, 0xFFFD}, {0x9E, 0xFFFD}, {0x9F, 0xFFFD}}},
};

// Where iconv and Python disagree (Mac OS Roman 0xC6 and 0xF0) the table follows Python.
const std::set<std::pair<std::string, int>> kIconvDiffers = {{"Apple Roman", 0xC6}, {"Apple Roman", 0xF0}};

} // namespace

TEST(ZpEncoding, FindCodecByName)
{
    // An empty name selects the codec that calls itself "ascii", yet looking up "ascii" fails. The
    // other lookups show that case does not matter, that the hyphen is optional in the UTF names,
    // and that an alias may lead to a different table: iso-8859-1 gives windows-1252.
    EXPECT_EQ(ZpEncoding::FindCodec("").GetName().ToUTF8String(), "ascii");
    EXPECT_EQ(ZpEncoding::FindCodec("UTF-8").GetName().ToUTF8String(), "utf8");
    EXPECT_EQ(ZpEncoding::FindCodec("UTF16").GetName().ToUTF8String(), "utf16");
    EXPECT_EQ(ZpEncoding::FindCodec("latin2").GetName().ToUTF8String(), "ISO-8859-2");
    EXPECT_EQ(ZpEncoding::FindCodec("iso-8859-1").GetName().ToUTF8String(), "windows-1252");
    EXPECT_EQ(ZpEncoding::FindCodec("hp-ROMAN8").GetName().ToUTF8String(), "roman8");
    EXPECT_EQ(Catch([] { ZpEncoding::FindCodec("ascii"); }),
              std::make_pair(std::string("No codec found for encoding ascii."), 0));
}

TEST(ZpEncoding, TableCodecsMatchPythonAndIconvForEveryByte)
{
    const std::vector<Reference> references = loadReferences();
    // Pins the number of rows. Without it, a missing or truncated reference file would leave the
    // loop with little or nothing to check and the test would still pass.
    ASSERT_EQ(references.size(), 28u);
    for (const Reference& r : references)
    {
        const ZpEncoding::Codec& codec = ZpEncoding::FindCodec(ZpString::FromUTF8(r.name));
        ASSERT_EQ(codec.GetName().ToUTF8String(), r.name);
        const auto deliberate = kDeliberate.find(r.name);
        // Characters the table produced, so that the last check can tell whether U+4E00 really
        // lies outside the set.
        std::map<uint16_t, int> occurrences;
        uint16_t ours[256] = {};
        // Byte 0 is left out because decoding stops at a zero, so it yields no character to
        // compare.
        for (int b = 1; b < 256; ++b)
        {
            const ZpString decoded = codec.Decode(block({uint8_t(b)}));
            ASSERT_EQ(decoded.GetLength(), 1) << r.name << " byte " << b;
            ours[b] = decoded[0];
            uint16_t expected = r.python[b];
            if (deliberate != kDeliberate.end() && deliberate->second.count(b))
                expected = deliberate->second.at(b);
            EXPECT_EQ(ours[b], expected) << r.name << " byte " << b;
            // Iconv is consulted only where the table is meant to agree with it: neither a
            // deliberate difference from Python nor a byte on which iconv and Python disagree.
            const bool iconvMatters =
                !(deliberate != kDeliberate.end() && deliberate->second.count(b)) && !kIconvDiffers.count({r.name, b});
            if (iconvMatters)
            {
                // A byte iconv rejects has to decode to the replacement character.
                EXPECT_EQ(int32_t(ours[b]), r.iconv[b] < 0 ? 0xFFFD : r.iconv[b]) << r.name << " byte " << b;
            }
            ++occurrences[ours[b]];
        }
        // Every character the table defines encodes back to its byte.
        for (int b = 1; b < 256; ++b)
        {
            // Undefined bytes share the one replacement character, so there is no single byte for
            // it to encode back to.
            if (ours[b] == 0xFFFD)
                continue;
            EXPECT_EQ(bytesOf(codec.Encode(U16(std::u16string(1, char16_t(ours[b]))), false)),
                      std::vector<uint8_t>{uint8_t(b)})
                << r.name << " byte " << b;
        }
        // A character outside the set is dropped.
        if (!occurrences.count(0x4E00))
        {
            EXPECT_TRUE(bytesOf(codec.Encode(U16(u"a\u4E00b"), false)) == Bytes("ab")) << r.name;
        }
    }
}

TEST(ZpEncoding, TableCodecCases)
{
    const ZpEncoding::Codec& cp1252 = ZpEncoding::FindCodec("windows-1252");
    // The second argument of Encode asks for a terminating zero, hence two bytes for one
    // character.
    EXPECT_EQ(bytesOf(cp1252.Encode(U16(u"\u20ac"), true)), (std::vector<uint8_t>{0x80, 0x00}));
    EXPECT_TRUE(bytesOf(ZpEncoding::FindCodec("ISO-8859-2").Encode(U16(u"\u20ac"), false)).empty());
    EXPECT_EQ(Std(cp1252.Decode(block({0x81}))), u"\ufffd");
    // A zero byte ends the text even though the block goes on.
    EXPECT_EQ(Std(cp1252.Decode(block({'a', 0, 'b'}))), u"a");
}

TEST(ZpEncoding, ASCIICodecWidensBySignExtension)
{
    const ZpEncoding::Codec& ascii = ZpEncoding::FindCodec("");
    // As a signed char 0xE9 is -23, and -23 in 16 bits is 0xFFE9.
    EXPECT_EQ(Std(ascii.Decode(block({0xE9}))), u"\uffe9");
    // Encoding does not mirror decoding here: U+00E9 loses its accent and becomes a plain "e".
    EXPECT_EQ(bytesOf(ascii.Encode(U16(u"\u00e9"), false)), Bytes("e"));
    ZpMemoryStream memory;
    {
        // The inner scope destroys the writer, which hands its buffered byte to the stream before
        // the check below. The writer keeps the low byte of U+FFE9, undoing the sign extension.
        ZpTextWriter writer(memory, "");
        writer.Write(U16(u"\uffe9"));
    }
    EXPECT_EQ(StreamBytes(memory), (std::vector<uint8_t>{0xE9}));
}

TEST(ZpEncoding, UTF8DecodeCases)
{
    // Three outcomes for bad input: stray continuation bytes, impossible lead bytes and a sequence
    // cut off by the end vanish; a malformed sequence becomes U+0001 and swallows its bytes, so C3
    // 41 yields no "A"; a value above the Unicode range becomes U+FFFD. A leading byte order mark
    // is dropped. E0 9F BF and F0 8F BF BF are the highest overlong forms of their length, and the
    // last row holds the lowest valid character of two, three and four bytes.
    const std::pair<std::vector<uint8_t>, std::u16string> cases[] = {
        {{0xC3, 0xA9}, u"\u00e9"},
        {{0xF0, 0x9F, 0x98, 0x80}, u"\U0001F600"},
        {{0xEF, 0xBB, 0xBF, 0x41}, u"A"},
        {{0xC3, 0x41}, u"\u0001"},
        {{0x41, 0x00, 0x42}, u"A"},
        {{0x80, 0xBF, 0xF8, 0xFF, 0x41}, u"A"},
        {{0xE2, 0x82}, u""},
        {{0xF4, 0x90, 0x80, 0x80}, u"\ufffd"}, // beyond U+10FFFF: no valid pair exists
        // Overlong forms are malformed: C0 BC must not read as "<".
        {{0xC0, 0xBC, 0x41}, u"\u0001A"},
        {{0xC1, 0xBF}, u"\u0001"},
        {{0xE0, 0x80, 0xBC}, u"\u0001"},
        {{0xE0, 0x9F, 0xBF}, u"\u0001"},
        {{0xF0, 0x8F, 0xBF, 0xBF}, u"\u0001"},
        {{0xC2, 0x80, 0xE0, 0xA0, 0x80, 0xF0, 0x90, 0x80, 0x80}, u"\u0080\u0800\U00010000"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(Std(ZpEncoding::FindCodec("utf-8").Decode(block(bytes))), text);
}

TEST(ZpEncoding, UTF8EncodeIsStandardUTF8)
{
    // Lone surrogates disappear from the output. The third and fourth rows make sure that a high
    // surrogate is not remembered across an ordinary character and joined with a later low one.
    const std::pair<std::u16string, std::vector<uint8_t>> cases[] = {
        {u"\U0001F600A", {0xF0, 0x9F, 0x98, 0x80, 0x41}},
        {std::u16string(1, char16_t(0xD800)) + u"A", {0x41}},
        {std::u16string(1, char16_t(0xDC00)) + u"A", {0x41}},
        // A high surrogate, ASCII, then a low surrogate: both surrogates are lone.
        {std::u16string(1, char16_t(0xD800)) + u"A" + std::u16string(1, char16_t(0xDC00)), {0x41}},
        {std::u16string(1, char16_t(0xDBFF)) + u"\n" + std::u16string(1, char16_t(0xDFFF)) + u"\u00e9", {0x0A, 0xC3, 0xA9}},
        // U+10FE41 is an ordinary code point: four bytes, never a raw byte.
        {u"\U0010FE41", {0xF4, 0x8F, 0xB9, 0x81}},
        {u"\u07ff\u0800\uffff", {0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF}},
    };
    for (const auto& [text, bytes] : cases)
    {
        // The codec and the text writer have to give the same bytes, so each case goes through
        // both.
        EXPECT_EQ(bytesOf(ZpEncoding::FindCodec("utf8").Encode(U16(text), false)), bytes);
        ZpMemoryStream memory;
        ZpTextWriter writer(memory, "utf-8");
        writer.Write(U16(text));
        writer.Close();
        EXPECT_EQ(StreamBytes(memory), bytes);
    }
    EXPECT_EQ(bytesOf(ZpEncodeUTF8("A", true)), (std::vector<uint8_t>{0x41, 0x00}));
}

TEST(ZpEncoding, UnicodeRoundTripsOfRandomText)
{
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(42);
    for (int round = 0; round < 200; ++round)
    {
        std::u16string text;
        const int n = int(random() % 300);
        for (int i = 0; i < n; ++i)
        {
            const uint32_t kind = random() % 4;
            // One range per UTF-8 length: 1 to 0x7F, 0x80 to 0x7FF, 0x800 to 0xFFFF and 0x10000 to
            // 0x10FFFF. Zero is left out because it would end the decoded text early.
            char32_t cp = kind == 0   ? 1 + random() % 0x7F
                          : kind == 1 ? 0x80 + random() % 0x780
                          : kind == 2 ? 0x800 + random() % 0xF800
                                      : 0x10000 + random() % 0x100000;
            // A surrogate is no character by itself, and U+FEFF at the start would be taken for a
            // byte order mark, so neither could come back unchanged.
            if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFEFF)
                cp = 0x41;
            if (cp >= 0x10000)
            {
                // Splits the code point into a surrogate pair. U+1F600 leaves 0xF600 after the
                // subtraction; its upper bits 0x3D give D83D and its lower ten bits 0x200 give
                // DE00.
                text += char16_t(0xD800 + ((cp - 0x10000) >> 10));
                text += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
            }
            else
                text += char16_t(cp);
        }
        const ZpString original = U16(text);
        const ZpMemoryBlock utf8 = ZpEncodeUTF8(original, false);
        EXPECT_EQ(Std(ZpDecodeUTF8(utf8.GetData(), utf8.GetSize())), text);
        const ZpEncoding::Codec& utf16 = ZpEncoding::FindCodec("utf-16");
        // The terminator requested here must not reappear in the decoded text.
        EXPECT_EQ(Std(utf16.Decode(utf16.Encode(original, true))), text);
    }
}

TEST(ZpTextReader, ReadsLinesInEveryCodec)
{
    // The lines cover a character whose byte count depends on the codec, an empty line that must
    // not be mistaken for the end, and a line far longer than the reader's buffer.
    const std::u16string lines[] = {u"first \u00e9 line", u"", std::u16string(200, u'x'), u"last"};
    for (const char* encoding : {"utf-8", "utf-16", "windows-1252"})
    {
        ZpMemoryStream memory;
        {
            ZpTextWriter writer(memory, encoding);
            for (const std::u16string& line : lines)
                writer.WriteLine(U16(line));
        }
        for (bool finalBreak : {true, false})
        {
            ZpMemoryStream copy;
            std::vector<uint8_t> bytes = StreamBytes(memory);
            // Cuts off the final line feed, which is two bytes in UTF-16 and one in the other
            // codecs. The last line has to be found either way.
            if (!finalBreak)
                bytes.resize(bytes.size() - (std::string(encoding) == "utf-16" ? 2 : 1));
            copy.Write(bytes.data(), int32_t(bytes.size()));
            copy.Seek(0, kZpSeekBegin);
            // A buffer of 7 bytes forces many refills, and being odd it can split a two-byte unit.
            ZpTextReader reader(copy, encoding, 7);
            ZpString line;
            for (const std::u16string& expected : lines)
            {
                ASSERT_TRUE(reader.ReadLine(line)) << encoding;
                EXPECT_EQ(Std(line), expected) << encoding;
            }
            // A final line break does not produce an additional empty line.
            EXPECT_FALSE(reader.ReadLine(line)) << encoding;
        }
    }
}

// UTF-8 lines of every kind of character, against the code points they were written from: long
// runs of plain ASCII, tabs and other control characters inside them (carriage returns vanish),
// two- to four-byte sequences at every offset, through buffers that end anywhere.
TEST(ZpTextReader, UTF8LinesMatchTheirCodePoints)
{
    std::mt19937 random(1227);
    // Tab is listed three times to make it more frequent. Line feed is absent because it would
    // split the line and upset the expected list.
    const char32_t controls[] = {1, 7, 8, 9, 9, 9, 11, 12, 13, 14, 27, 31};
    std::vector<std::u16string> lines;
    std::string bytes;
    for (int32_t l = 0; l < 300; ++l)
    {
        std::u16string line;
        const int32_t length = int32_t(random() % 90);
        for (int32_t i = 0; i < length; ++i)
        {
            const uint32_t kind = random() % 10;
            // Six in ten characters are printable ASCII, which makes long plain runs. The
            // three-byte range stops at 0xD7FF, just below the surrogates.
            char32_t c = kind < 6 ? char32_t(32 + random() % 95)
                         : kind == 6 ? controls[random() % std::size(controls)]
                         : kind == 7 ? char32_t(0x80 + random() % 0x780)
                         : kind == 8 ? char32_t(0x800 + random() % 0xD000)
                                     : char32_t(0x10000 + random() % 0xFFFFF);
            // The UTF-8 is put together by hand, so the reader is not tested against the library's
            // own encoder. For 0xE9 the upper bits 3 give C3 and the lower six bits 0x29 give A9.
            if (c < 0x80)
                bytes += char(c);
            else if (c < 0x800)
                bytes += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
            else if (c < 0x10000)
                bytes += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
            else
                bytes += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
                          char(0x80 | (c & 0x3F))};
            // The carriage return is already in the bytes but is kept out of the expected line,
            // since the reader drops it.
            if (c == 13)
                continue;
            if (c < 0x10000)
                line += char16_t(c);
            else
                line += {char16_t(0xD800 + ((c - 0x10000) >> 10)), char16_t(0xDC00 + ((c - 0x10000) & 0x3FF))};
        }
        bytes += '\n';
        lines.push_back(line);
    }
    for (int32_t bufferSize : {7, 64, 1024})
    {
        ZpMemoryStream memory;
        memory.Write(bytes.data(), int32_t(bytes.size()));
        memory.Seek(0, kZpSeekBegin);
        ZpTextReader reader(memory, "utf-8", bufferSize);
        ZpString line;
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            // Stops at the first bad line, because once the reader is out of step the later lines
            // would fail as well.
            ASSERT_TRUE(reader.ReadLine(line)) << bufferSize << " " << i;
            ASSERT_EQ(Std(line), lines[i]) << bufferSize << " " << i;
        }
        EXPECT_FALSE(reader.ReadLine(line));
    }
}

TEST(ZpTextReader, UTF16NeedsItsMark)
{
    ZpMemoryStream wrong;
    // These two bytes are the big-endian mark. The constructor checks the mark, so the error comes
    // before any line is read.
    wrong.Write("\xFE\xFF", 2);
    wrong.Seek(0, kZpSeekBegin);
    EXPECT_EQ(Catch([&] { ZpTextReader reader(wrong, "utf-16", 16); }),
              std::make_pair(std::string("Invalid UTF8 header."), 0));
    ZpMemoryStream cut;
    cut.Write("\xFF", 1);
    cut.Seek(0, kZpSeekBegin);
    // One byte is too short for a mark, and that counts as a read error, code 256.
    EXPECT_EQ(Catch([&] { ZpTextReader reader(cut, "utf-16", 16); }).second, 256);
    // An odd last byte is dropped.
    ZpMemoryStream odd;
    // The length is passed explicitly because the data contains a zero byte.
    odd.Write("\xFF\xFE\x41\x00\x42", 5);
    odd.Seek(0, kZpSeekBegin);
    ZpTextReader reader(odd, "utf-16", 16);
    ZpString line;
    EXPECT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(Std(line), u"A");
    EXPECT_FALSE(reader.ReadLine(line));
}

TEST(ZpTextReader, ReadErrorsAreNotTheEndOfTheText)
{
    // A stream that fails after its first bytes: the failure must reach the caller.
    class FailingStream : public ZpStream
    {
    public:
        int32_t Read(void* buffer, int32_t count) override
        {
            // The first call delivers "abc" without a line feed, so the reader has to ask again to
            // finish the line and then meets the error.
            if (mCalls++ > 0)
                ZpThrow("Error reading from file \"x\".", 256);
            memcpy(buffer, "abc", size_t(std::min(count, 3)));
            return std::min(count, 3);
        }
        int mCalls = 0;
    } failing;
    ZpTextReader reader(failing, "utf-8", 64);
    ZpString line;
    // Returning "abc" as a last line would hide the failure from the caller.
    EXPECT_EQ(Catch([&] { reader.ReadLine(line); }).second, 256);
}

TEST(ZpTextWriter, BuffersUntilFullOrClosed)
{
    ZpMemoryStream memory;
    ZpTextWriter writer(memory, "utf-8");
    // 1000 bytes fit into the 1024-byte buffer, so nothing reaches the stream. The next 100 fill
    // it: one block of 1024 goes out and 76 bytes wait for Close.
    writer.Write(ZpString::FromUTF8(std::string(1000, 'a')));
    EXPECT_EQ(memory.GetSize(), 0);
    writer.Write(ZpString::FromUTF8(std::string(100, 'b')));
    EXPECT_EQ(memory.GetSize(), 1024);
    writer.Close();
    EXPECT_EQ(memory.GetSize(), 1100);

    ZpMemoryStream utf16;
    ZpTextWriter marked(utf16, "utf-16");
    // The byte order mark does not wait in the buffer: it is in the stream as soon as the writer
    // exists.
    EXPECT_EQ(StreamBytes(utf16), (std::vector<uint8_t>{0xFF, 0xFE}));
}

TEST(ZpEncoding, ConcurrentFirstUseOfTheTables)
{
    // The name index and the reverse maps are built once, whichever thread comes first.
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    // Eight threads share four names, so threads t and t + 4 ask for the same codec and may
    // compete to build its maps.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&good, t] {
            const char* names[] = {"KOI8-R", "latin5", "cp1258", "hp-roman8"};
            const ZpEncoding::Codec& codec = ZpEncoding::FindCodec(names[t % 4]);
            // Decoding and encoding again uses the table in both directions. The threads only
            // count successes; the check runs after they have been joined.
            const ZpMemoryBlock bytes =
                codec.Encode(codec.Decode(ZpLibraryInternals::ZpEncodeUTF8("abc", false)), false);
            if (bytes.GetSize() == 3)
                ++good;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(good.load(), 8);
}
