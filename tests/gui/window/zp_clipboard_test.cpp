/*
 * Checks the binary side of the clipboard: registered formats, blocks and streams written and read
 * back, missing and oversized data, and several threads at once. The clipboard is state shared by
 * the tests and by other programs, so the accesses go through WhileBusy, which repeats a call that
 * could not open it. Each test registers format names of its own, and those that depend on a clean
 * start call empty() first. failureOf turns an expected exception into its message, so that the
 * text can be compared.
 */
#include "gui/window/zp_clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/zp_exception.h"
#include "gui/window/zp_xml_clipboard.h"
#include "io/zp_stream.h"
#include "io/zp_xml_item.h"
#include "tests/gui/window/zp_clipboard_test_util.h"

using ZpClipboardTest::WhileBusy;

namespace {

// AllocateData has to come before the bytes are written, since it provides the memory GetData()
// points to. The size is an int32_t, which limits what can be passed in.
ZpMemoryBlock blockOf(const std::string& bytes)
{
    ZpMemoryBlock block;
    block.AllocateData(static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        block.GetData()[i] = static_cast<uint8_t>(bytes[i]);
    return block;
}

// Uses the block's size and not a terminator, so zero bytes inside the data survive the
// comparison.
std::string bytesOf(const ZpMemoryBlock& block)
{
    return std::string(reinterpret_cast<const char*>(block.GetData()), static_cast<size_t>(block.GetSize()));
}

// Throws ZpException when the format holds no data or too much. Only a busy clipboard is waited
// for.
std::string read(uint32_t format)
{
    ZpMemoryBlock block;
    WhileBusy([&] { ZpGetClipboardData(format, block); });
    return bytesOf(block);
}

void put(uint32_t format, const ZpMemoryBlock& block)
{
    WhileBusy([&] { ZpSetClipboardData(format, block); });
}

void empty()
{
    WhileBusy([] { ZpEmptyClipboard(); });
}

// The message of the ZpException that body throws, or "" when it throws none.
template <class Body>
std::string failureOf(Body&& body)
{
    try
    {
        body();
    }
    catch (const ZpException& e)
    {
        return e.GetMessage().ToUTF8String();
    }
    return std::string();
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    // compare cuts the range to the text's length, so a text shorter than the prefix is simply
    // unequal.
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

TEST(ZpClipboard, RegisteredFormatsFollowTheirNames)
{
    const uint32_t a = ZpRegisterClipboardFormat("Zephane Test Format A");
    const uint32_t b = ZpRegisterClipboardFormat("Zephane Test Format B");
    // Windows gives registered formats numbers from 0xC000 up, apart from the predefined ones.
    EXPECT_GE(a, 0xC000u);
    EXPECT_GE(b, 0xC000u);
    EXPECT_NE(a, b);
    EXPECT_EQ(ZpRegisterClipboardFormat("Zephane Test Format A"), a);
    EXPECT_EQ(ZpRegisterClipboardFormat("ZEPHANE test format a"), a) << "names compare ignoring case";
    // 0 means that no format was registered; reading format 0 fails in a later test.
    EXPECT_EQ(ZpRegisterClipboardFormat(""), 0u);
}

TEST(ZpClipboard, DataRoundTripsAndReplacesItsOwnFormatOnly)
{
    const uint32_t mine = ZpRegisterClipboardFormat("Zephane Test Data");
    const uint32_t other = ZpRegisterClipboardFormat("Zephane Test Other Data");
    empty();
    // The explicit length keeps the zero bytes: 4 bytes, then 6 for " bytes", then the closing
    // zero make 11.
    const std::string binary("\x00\x01\xFF\x80 bytes\x00", 11);
    put(mine, blockOf(binary));
    EXPECT_EQ(read(mine), binary);

    put(other, blockOf("other"));
    EXPECT_EQ(read(mine), binary) << "putting one format leaves the others";
    put(mine, blockOf("second"));
    EXPECT_EQ(read(mine), "second");
    EXPECT_EQ(read(other), "other");

    // Follows two successful writes, so a call that cleared the format or stored an empty block
    // would show in the next read.
    put(mine, ZpMemoryBlock());
    EXPECT_EQ(read(mine), "second") << "an empty block changes nothing";

    // The caller's block is replaced, not written through: another holder keeps its bytes.
    ZpMemoryBlock target = blockOf("previous content");
    // A copy taken before the read. If the read wrote into memory shared by both blocks, the
    // sharer would change with the target.
    const ZpMemoryBlock sharer = target;
    WhileBusy([&] { ZpGetClipboardData(mine, target); });
    EXPECT_EQ(bytesOf(target), "second");
    EXPECT_EQ(bytesOf(sharer), "previous content");
}

TEST(ZpClipboard, MissingDataIsAnErrorAndLeavesTheStream)
{
    const uint32_t format = ZpRegisterClipboardFormat("Zephane Test Missing");
    empty();
    ZpMemoryStream stream;
    stream.Write("kept", 4);
    // WhileBusy sits inside failureOf, so a busy clipboard is retried and only the final failure
    // supplies the message.
    const std::string message = failureOf([&] { WhileBusy([&] { ZpGetClipboardStream(format, stream); }); });
    EXPECT_TRUE(startsWith(message, "No data present in clipboard. ")) << message;
    EXPECT_GT(message.size(), std::string("No data present in clipboard. ").size()) << "the system's text follows";
    // The failure comes before the stream is touched: size and bytes are as they were written
    // above.
    EXPECT_EQ(stream.GetSize(), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.GetData()), 4), "kept");

    EXPECT_FALSE(failureOf([&] { read(0); }).empty()) << "format 0 holds nothing";
    // The clipboard was closed again: it can be used at once.
    put(format, blockOf("after"));
    EXPECT_EQ(read(format), "after");
}

TEST(ZpClipboard, DataBeyondTheCapAreRefusedBeforeAnyParsing)
{
    // Up to the cap the data come whole; one byte more is refused for every reader: the block,
    // the stream (left as it was), an XML document (before its text is parsed) and text.
    const uint32_t format = ZpRegisterClipboardFormat("Zephane Test Oversized");
    // Appends only: gcc 12 at -O3 warns falsely (-Wrestrict) on an insert into a text this long.
    auto document = [](size_t bytes) {
        // The two tags take 5 + 6 = 11 characters, so bytes - 11 fillers give a text of exactly
        // the requested size.
        std::string text = "<big>";
        text.append(bytes - 11, 'x');
        text.append("</big>");
        return text;
    };
    put(format, blockOf(document(size_t(kZpMaxClipboardBytes))));
    EXPECT_EQ(read(format).size(), size_t(kZpMaxClipboardBytes));

    // Writing beyond the cap goes through; the limit is applied when the data are read.
    put(format, blockOf(document(size_t(kZpMaxClipboardBytes) + 1)));
    const std::string tooLarge = "The clipboard data are too large.";
    ZpMemoryBlock block = blockOf("kept");
    EXPECT_EQ(failureOf([&] { WhileBusy([&] { ZpGetClipboardData(format, block); }); }), tooLarge);
    EXPECT_EQ(bytesOf(block), "kept");
    ZpMemoryStream stream;
    stream.Write("kept", 4);
    EXPECT_EQ(failureOf([&] { WhileBusy([&] { ZpGetClipboardStream(format, stream); }); }), tooLarge);
    EXPECT_EQ(stream.GetSize(), 4);
    // The name differs from the document's root tag "big", so a document loaded in spite of the
    // limit would be noticed.
    ZpXmlItem kept("kept");
    EXPECT_EQ(failureOf([&] { WhileBusy([&] { ZpLoadXmlFromClipboard(format, kept); }); }), tooLarge);
    EXPECT_EQ(kept.GetName().ToUTF8String(), "kept");
    // The clipboard was closed again.
    put(format, blockOf("after"));
    EXPECT_EQ(read(format), "after");
}

TEST(ZpClipboard, StreamsPutTheirBytesWithoutSlack)
{
    const uint32_t format = ZpRegisterClipboardFormat("Zephane Test Stream");
    ZpMemoryStream out;
    std::string written;
    // Writing byte by byte lets the buffer grow as needed, which may leave more capacity than the
    // 300 bytes used. The values wrap around at 256, so zero and high bytes occur too.
    for (int i = 0; i < 300; ++i)
    {
        const char byte = static_cast<char>(i * 7);
        out.Write(&byte, 1);
        written.push_back(byte);
    }
    // A position in the middle must not matter: the whole stream is put, not the part from byte 10
    // on.
    out.Seek(10, kZpSeekBegin);
    WhileBusy([&] { ZpSetClipboardStream(format, out); });
    EXPECT_EQ(out.GetCapacity(), 300) << "the stream is compacted";
    EXPECT_EQ(read(format), written);

    ZpMemoryStream in;
    // The stream starts with 32 bytes of its own and its position at their end. The read has to
    // replace them and return to 0, because the Read below does not seek.
    in.Write("old content, longer than nothing", 32);
    WhileBusy([&] { ZpGetClipboardStream(format, in); });
    EXPECT_EQ(in.GetSize(), 300);
    EXPECT_EQ(in.GetPosition(), 0);
    std::string back(300, '\0');
    EXPECT_EQ(in.Read(back.data(), 300), 300);
    EXPECT_EQ(back, written);
}

TEST(ZpClipboard, ThreadsExchangeWholeBlocks)
{
    // Each thread writes and reads its own format while the others hold the clipboard open now
    // and then; a call that finds it open elsewhere is retried. Whatever is read is the whole
    // block the thread wrote last (only this thread writes its format), and the last writes stay.
    constexpr int kThreads = 4;
    constexpr int kRounds = 40;
    std::vector<uint32_t> formats;
    for (int t = 0; t < kThreads; ++t)
        formats.push_back(ZpRegisterClipboardFormat(ZpString::FromUTF8("Zephane Test Thread " + std::to_string(t))));
    // Each thread writes only to its own element of torn and failures, so these need no lock. They
    // are read after the join.
    std::vector<int> torn(kThreads, 0);
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, t] {
            const uint32_t format = formats[static_cast<size_t>(t)];
            try
            {
                for (int round = 0; round < kRounds; ++round)
                {
                    // The length differs per round and the letter per thread, so an old block, a
                    // cut one or one of another thread compares unequal.
                    const std::string value(static_cast<size_t>(100 + round), static_cast<char>('a' + t));
                    put(format, blockOf(value));
                    if (read(format) != value)
                        ++torn[static_cast<size_t>(t)];
                }
            }
            catch (const ZpException& e)
            {
                // An exception that left the thread function would end the whole program, so the
                // message is kept and checked after the join.
                failures[static_cast<size_t>(t)] = e.GetMessage().ToUTF8String();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_EQ(failures[static_cast<size_t>(t)], "") << "thread " << t;
        EXPECT_EQ(torn[static_cast<size_t>(t)], 0) << "thread " << t;
        // The last round writes 100 + 39 = 139 characters; each thread's block must still be there
        // after the others have finished.
        EXPECT_EQ(read(formats[static_cast<size_t>(t)]),
                  std::string(static_cast<size_t>(100 + kRounds - 1), static_cast<char>('a' + t)));
    }
}
