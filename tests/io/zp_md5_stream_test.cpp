/*
 * Feeds known input through ZpMD5Stream and compares the hex digest with fixed values and, where
 * the md5sum command can be found, with its output. Each digest follows the same order: Write as
 * often as needed, then Finish, then read the result. Reset starts a new digest on a finished
 * stream.
 */
#include "io/zp_md5_stream.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/io/zp_io_test_util.h"

using namespace ZpIoTest;

namespace {

// With piece 7, a text of 26 letters is written as 7, 7, 7 and 5 bytes. Empty text with a nonzero
// piece makes no Write call, so Finish alone must give the digest of nothing.
std::string digestOf(const std::string& text, size_t piece = 0)
{
    ZpMD5Stream md5;
    if (piece == 0)
        md5.Write(text.data(), int32_t(text.size()));
    else
        for (size_t i = 0; i < text.size(); i += piece)
            md5.Write(text.data() + i, int32_t(std::min(piece, text.size() - i)));
    md5.Finish();
    return md5.GetDigestHex().ToUTF8String();
}

} // namespace

TEST(ZpMD5Stream, MatchesTheRFC1321TestSuite)
{
    const std::pair<const char*, const char*> vectors[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& [text, digest] : vectors)
    {
        EXPECT_EQ(digestOf(text), digest) << text;
        for (size_t piece : {1, 3, 7, 63, 64, 65})
            EXPECT_EQ(digestOf(text, piece), digest) << text << " in pieces of " << piece;
    }
}

TEST(ZpMD5Stream, PaddingLengthsAndResetAgreeWithMd5sum)
{
    std::string input;
    for (int i = 0; i < 200; ++i)
        input += char('A' + i % 26);
    const bool haveTool = !RunCommand("command -v md5sum").empty();
    // MD5 appends one marker byte and an 8-byte length, then fills 64-byte blocks. 55 bytes just
    // fit (55 + 1 + 8 = 64) and 56 need a second block; 119 and 120 are the same edge one block
    // later.
    for (size_t n : {55, 56, 63, 64, 65, 119, 120, 128, 200})
    {
        const std::string text = input.substr(0, n);
        const std::string digest = digestOf(text);
        ASSERT_EQ(digest.size(), 32u);
        if (haveTool)
        {
            const std::string path = TempPath("md5_input.bin");
            WriteFileBytes(path, Bytes(text));
            // md5sum prints 32 lower-case digits before the file name, while GetDigestHex gives
            // upper case.
            std::string reference = RunCommand("md5sum '" + path + "'").substr(0, 32);
            for (char& c : reference)
                c = char(toupper(c));
            EXPECT_EQ(digest, reference) << n;
        }
    }
    ZpMD5Stream md5;
    md5.Write("garbage", 7);
    md5.Finish();
    md5.Reset();
    md5.Write("abc", 3);
    md5.Finish();
    EXPECT_EQ(md5.GetDigestHex().ToUTF8String(), "900150983CD24FB0D6963F7D28E17F72");
    ZpMemoryStream digest;
    // WriteDigest emits the 16 raw bytes, not the 32 hex digits.
    md5.WriteDigest(digest);
    EXPECT_EQ(md5.GetDigestSize(), 16);
    EXPECT_EQ(digest.GetSize(), 16);
    EXPECT_EQ(Catch([&] { md5.GetPosition(); }).second, 1);
}

TEST(ZpMD5Stream, DigestOfDataFilesMatchesMd5sum)
{
    if (RunCommand("command -v md5sum").empty())
        GTEST_SKIP() << "md5sum not available";
    for (const char* name : {"zlib_python.raw", "codec_reference.txt", "pack_python.zprf"})
    {
        const std::vector<uint8_t> bytes = ReadFileBytes(DataPath(name));
        ZpMD5Stream md5;
        md5.Write(bytes.data(), int32_t(bytes.size()));
        md5.Finish();
        std::string reference = RunCommand("md5sum '" + DataPath(name) + "'").substr(0, 32);
        for (char& c : reference)
            c = char(toupper(c));
        EXPECT_EQ(md5.GetDigestHex().ToUTF8String(), reference) << name;
    }
}
