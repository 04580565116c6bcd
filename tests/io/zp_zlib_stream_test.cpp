/*
 * Drives ZpZLibStream in both directions over a ZpMemoryStream and checks the results against the
 * zlib library and Python's zlib module. Two helpers carry most of the tests: one writes raw
 * bytes, finishes the stream and returns the packed bytes, the other reads packed bytes back until
 * a read comes up short. The remaining tests pin the quality mapping, the error codes, the output
 * limit, the read bound and the rule that a compressing stream is finished before it is closed.
 */
#include "io/zp_zlib_stream.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include "tests/io/zp_io_test_util.h"

using namespace ZpIoTest;

namespace {

// A piece of 0 sends everything in one Write. Otherwise the last piece is shortened to what is
// left: 2000 bytes with piece 777 go out as 777, 777 and 446.
std::vector<uint8_t> compress(const std::vector<uint8_t>& raw, int32_t quality, size_t piece = 0)
{
    ZpMemoryStream memory;
    ZpZLibStream zlib(&memory, true, quality);
    if (piece == 0)
        zlib.Write(raw.data(), int32_t(raw.size()));
    else
        for (size_t i = 0; i < raw.size(); i += piece)
            zlib.Write(raw.data() + i, int32_t(std::min(piece, raw.size() - i)));
    // The position counts raw bytes accepted, not packed bytes produced, and it must be right even
    // before Finish.
    EXPECT_EQ(zlib.GetPosition(), int64_t(raw.size()));
    // Deflate holds data back until it is told the input has ended, so copying the bytes before
    // this call would give a truncated stream.
    zlib.Finish();
    return StreamBytes(memory);
}

// A read shorter than chunk marks the end. When the raw size is an exact multiple, one extra read
// returning 0 ends the loop: 8192 bytes with chunk 4096 read as 4096, 4096, 0.
std::vector<uint8_t> inflateAll(const std::vector<uint8_t>& packed, int32_t chunk = 4096)
{
    ZpMemoryStream memory;
    memory.AttachBuffer(packed.data(), int32_t(packed.size()));
    ZpZLibStream zlib(&memory, false, 100);
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(static_cast<size_t>(chunk));
    for (;;)
    {
        const int32_t n = zlib.Read(buffer.data(), chunk);
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
        if (n < chunk)
            break;
    }
    return out;
}

} // namespace

TEST(ZpZLibStream, QualityMapsToDeflateLevels)
{
    // The expected levels fit (quality - 1) / 10 in integer division, with out-of-range values
    // clamped: 91 gives 9, 90 gives 8, 10 gives 0. The pairs sit on both sides of such steps.
    const std::pair<int32_t, int32_t> cases[] = {{100, 9}, {91, 9}, {90, 8}, {50, 4}, {11, 1},
                                                 {10, 0},  {1, 0},  {0, 0},  {-7, 0}, {500, 9}};
    for (const auto& [quality, level] : cases)
        EXPECT_EQ(ZpZLibStream::QualityToLevel(quality), level) << quality;
}

TEST(ZpZLibStream, InflatesWhatPythonDeflated)
{
    const std::vector<uint8_t> raw = ReadFileBytes(DataPath("zlib_python.raw"));
    const std::vector<uint8_t> packed = ReadFileBytes(DataPath("zlib_python.bin"));
    ASSERT_FALSE(raw.empty());
    for (int32_t chunk : {1, 100, 4096, 100000})
        EXPECT_EQ(inflateAll(packed, chunk), raw) << chunk;
}

TEST(ZpZLibStream, DeflatesWhatPythonInflates)
{
    const std::vector<uint8_t> raw = ReadFileBytes(DataPath("zlib_python.raw"));
    const std::vector<uint8_t> abc = compress(Bytes("abc"), 100);
    // Any zlib decoder reads it: here the library's own one-shot decoder ...
    std::vector<uint8_t> out(16);
    // uncompress takes the buffer capacity here and replaces it with the decoded size, so only the
    // first 3 of the 16 bytes are compared.
    uLongf outLength = 16;
    ASSERT_EQ(uncompress(out.data(), &outLength, abc.data(), uLong(abc.size())), Z_OK);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + long(outLength)), Bytes("abc"));
    // ... and a decompressing stream returns 3 bytes for a 100-byte request.
    std::vector<uint8_t> packed = abc;
    ZpMemoryStream memory;
    memory.AttachBuffer(packed.data(), int32_t(packed.size()));
    ZpZLibStream reader(&memory, false, 100);
    uint8_t buffer[100];
    EXPECT_EQ(reader.Read(buffer, 100), 3);
    EXPECT_EQ(reader.Read(buffer, 100), 0);

    for (int32_t quality : {0, 11, 50, 100})
        EXPECT_EQ(inflateAll(compress(raw, quality, 777)), raw) << quality;

    // The skip leaves the test at this point, so the checks above still run on machines without
    // Python.
    if (!HavePython())
        GTEST_SKIP() << "python3 not available";
    for (int32_t quality : {0, 50, 100})
    {
        const std::string packedPath = TempPath("zlib_ours.bin");
        const std::string rawPath = TempPath("zlib_inflated.raw");
        WriteFileBytes(packedPath, compress(raw, quality, 1000));
        RunCommand("python3 -c \"import sys,zlib; "
                   "open(sys.argv[2],'wb').write(zlib.decompress(open(sys.argv[1],'rb').read()))\" '" +
                   packedPath + "' '" + rawPath + "'");
        EXPECT_EQ(ReadFileBytes(rawPath), raw) << quality;
    }
}

TEST(ZpZLibStream, BrokenInputIsAnError)
{
    std::vector<uint8_t> packed = compress(std::vector<uint8_t>(10000, 'q'), 100);
    // Half a stream starts with a valid header but runs out of input, which is reported with code
    // 0, unlike the 256 expected for a damaged header.
    std::vector<uint8_t> cut(packed.begin(), packed.begin() + long(packed.size() / 2));
    EXPECT_EQ(Catch([&] { inflateAll(cut); }),
              std::make_pair(std::string("Source compressed stream has invalid content."), 0));
    std::vector<uint8_t> corrupt = packed;
    // The low four bits of the first byte name the method, 8 for deflate. Flipping with 0x55 turns
    // them into 13, so the header is rejected.
    corrupt[0] ^= 0x55;
    EXPECT_EQ(Catch([&] { inflateAll(corrupt); }).second, 256);

    // A small input that expands beyond the limit stops with an error.
    const std::vector<uint8_t> bomb = compress(std::vector<uint8_t>(1 << 20, 0), 100);
    ZpMemoryStream memory;
    memory.AttachBuffer(bomb.data(), int32_t(bomb.size()));
    ZpZLibStream zlib(&memory, false, 100);
    // The limit is smaller than a single 4096-byte request and far below the 1048576 bytes packed.
    zlib.SetOutputLimit(1000);
    uint8_t buffer[4096];
    EXPECT_EQ(Catch([&] {
                  while (zlib.Read(buffer, 4096) > 0)
                  {
                  }
              }),
              std::make_pair(std::string("Decompressed data exceed the size limit."), 256));
}

// The bound a reader checks a declared length against never falls below what is still to come, and
// follows the input: a small input cannot promise the whole output limit.
TEST(ZpZLibStream, ReadBoundCoversTheRest)
{
    std::vector<uint8_t> noise(65536);
    // A fixed seed gives the same noise on each run. The top byte is taken because the low bits of
    // such a generator repeat after short periods.
    uint32_t seed = 12345;
    for (uint8_t& b : noise)
        b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> raw;
        std::vector<uint8_t> packed;
    };
    const Case cases[] = {
        {"a megabyte of zeros", std::vector<uint8_t>(1 << 20, 0), compress(std::vector<uint8_t>(1 << 20, 0), 100)},
        {"noise", noise, compress(noise, 100)},
        {"python's file", ReadFileBytes(DataPath("zlib_python.raw")), ReadFileBytes(DataPath("zlib_python.bin"))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZpMemoryStream memory;
        memory.AttachBuffer(c.packed.data(), int32_t(c.packed.size()));
        EXPECT_EQ(memory.GetReadBound(), int64_t(c.packed.size()));
        ZpZLibStream zlib(&memory, false, 100);
        const int64_t first = zlib.GetReadBound();
        // The first bound is capped by the packed size: 100 packed bytes could promise at most 100
        // * 1032 + 65536 = 168736.
        EXPECT_LE(first, int64_t(c.packed.size()) * 1032 + 65536);
        std::vector<uint8_t> buffer(4096);
        int64_t done = 0;
        for (;;)
        {
            const int64_t bound = zlib.GetReadBound();
            // Checked before each read: after one full read of the 65536 noise bytes, the bound
            // must still be at least 61440.
            EXPECT_GE(bound, int64_t(c.raw.size()) - done);
            EXPECT_LE(bound, ZpZLibStream::kDefaultOutputLimit - done);
            const int32_t n = zlib.Read(buffer.data(), int32_t(buffer.size()));
            done += n;
            if (n < int32_t(buffer.size()))
                break;
        }
        EXPECT_EQ(done, int64_t(c.raw.size()));
        EXPECT_EQ(zlib.GetReadBound(), 0);
    }
    // A compressing stream cannot be read: it tells no bound.
    ZpMemoryStream empty;
    ZpZLibStream writer(&empty, true, 100);
    EXPECT_EQ(writer.GetReadBound(), -1);
    // A stream that cannot tell its size cannot tell a bound.
    class Unsized : public ZpStream
    {
    };
    Unsized unsized;
    EXPECT_EQ(unsized.GetReadBound(), -1);
}

TEST(ZpZLibStream, CloseRequiresFinish)
{
    ZpMemoryStream memory;
    ZpZLibStream zlib(&memory, true, 100);
    zlib.Write("abc", 3);
    // A refused Close or Initialize must leave the stream usable, since Finish and a second Close
    // then succeed on the same object.
    EXPECT_EQ(Catch([&] { zlib.Close(); }), std::make_pair(std::string("ZLIB stream has not been terminated."), 256));
    EXPECT_EQ(Catch([&] { zlib.Initialize(&memory, true, 100); }).second, 256);
    zlib.Finish();
    zlib.Close();
    EXPECT_EQ(zlib.GetSubStream(), nullptr);

    ZpZLibStream unattached(nullptr, false, 100);
    EXPECT_EQ(unattached.GetSubStream(), nullptr);
    unattached.Close();
}
