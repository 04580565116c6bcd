/*
 * Exercises the stream classes: the defaults of ZpStream through a minimal subclass, then the
 * memory, file, safe-file and hex streams, and last the block copy. Most checks write into a
 * ZpMemoryStream, seek back and compare bytes, or catch a ZpException and compare its message and
 * code. The safe-file tests work on real files and follow one path: open a stream on the target,
 * write, then Commit to replace the target. The last of them runs savers in threads and then in
 * child processes of this same executable, while a reader watches the target.
 */
#include "io/zp_stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "io/zp_hexa_stream.h"
#include "tests/io/zp_io_test_util.h"

using namespace ZpIoTest;

namespace {

// A stream that only supports Read, so that the defaults of ZpStream are exercised.
class ReadOnlyStream : public ZpStream
{
public:
    explicit ReadOnlyStream(std::vector<uint8_t> bytes)
        : mBytes(std::move(bytes))
    {
    }
    int32_t Read(void* buffer, int32_t count) override
    {
        // Reading stops at the data's end: with 2 bytes left, a request for 5 returns 2 and the
        // next one returns 0.
        const int32_t n = std::min<int32_t>(count, int32_t(mBytes.size() - mPosition));
        memcpy(buffer, mBytes.data() + mPosition, size_t(n));
        mPosition += size_t(n);
        return n;
    }
    int64_t GetPosition() override { return int64_t(mPosition); }

private:
    std::vector<uint8_t> mBytes;
    size_t mPosition = 0;
};

// Collects each line with its result code, including the final entry that reports the end. The
// limit of 10 calls stops a stream that never reports it. Text is taken up to the first zero byte,
// so a line that contains one would appear cut here.
std::vector<std::pair<std::string, int32_t>> readLines(ZpStream& stream, int32_t size)
{
    std::vector<std::pair<std::string, int32_t>> lines;
    std::vector<char> buffer(size_t(std::max(size, 1)));
    for (int i = 0; i < 10; ++i)
    {
        const int32_t result = stream.ReadLine(buffer.data(), size);
        lines.emplace_back(std::string(buffer.data()), result);
        if (result == kZpLineStreamEnded)
            break;
    }
    return lines;
}

} // namespace

TEST(ZpStream, ReadLineSplitsLinesAndReportsTheEnd)
{
    using Lines = std::vector<std::pair<std::string, int32_t>>;
    // The carriage return is dropped along with the line feed. The last line has no line end but
    // is still returned as a complete line; only the call after it reports the end.
    ReadOnlyStream plain(Bytes("ab\r\ncd"));
    EXPECT_EQ(readLines(plain, 256), (Lines{{"ab", 0}, {"cd", 0}, {"", 2}}));
    // A size of 4 leaves room for 3 characters and the closing zero, so six letters come as two
    // full buffers.
    ReadOnlyStream small(Bytes("abcdef\n"));
    // A full buffer returns at once; the line end then comes as an empty line.
    EXPECT_EQ(readLines(small, 4), (Lines{{"abc", 1}, {"def", 1}, {"", 0}, {"", 2}}));
    // The default ends a line at a zero byte; the memory stream keeps it.
    ReadOnlyStream zero(Bytes(std::string("a\0b", 3)));
    EXPECT_EQ(readLines(zero, 256), (Lines{{"a", 0}, {"b", 0}, {"", 2}}));
    ZpMemoryStream memory;
    memory.Write("a\0b\n", 4);
    memory.Seek(0, kZpSeekBegin);
    char buffer[16];
    EXPECT_EQ(memory.ReadLine(buffer, 16), kZpLineEnded);
    // Four bytes are compared: a, the kept zero, b, and the terminator that stands where the line
    // feed was.
    EXPECT_EQ(memcmp(buffer, "a\0b", 4), 0);
}

TEST(ZpStream, ReadTextLineJoinsLongLines)
{
    // The stream holds 600 characters, a line feed and the 4 letters of the next line, hence size
    // + 5.
    const std::string line(600, 'x');
    ZpMemoryStream memory;
    memory.Write((line + "\nnext").data(), int32_t(line.size() + 5));
    memory.Seek(0, kZpSeekBegin);
    ZpString text;
    ASSERT_TRUE(memory.ReadTextLine(text));
    EXPECT_EQ(text.ToUTF8String(), line);
    // A last line without a line feed still satisfies ReadRequiredLine; the next call has nothing
    // left and throws.
    EXPECT_EQ(memory.ReadRequiredLine().ToUTF8String(), "next");
    EXPECT_EQ(Catch([&] { memory.ReadRequiredLine(); }),
              std::make_pair(std::string("Could not load a line from stream."), 256));
}

TEST(ZpStream, DefaultSeekMovesForwardOnly)
{
    ReadOnlyStream stream(Bytes("abcdef"));
    // Skipping 3 bytes passes over abc, so the next read gives d. The base class has only Read to
    // work with here, which is why going back is refused.
    stream.Seek(3, kZpSeekCurrent);
    char c = 0;
    stream.Read(&c, 1);
    EXPECT_EQ(c, 'd');
    EXPECT_EQ(Catch([&] { stream.Seek(-1, kZpSeekCurrent); }).second, 1);
    EXPECT_EQ(Catch([&] { stream.Seek(0, 7); }), std::make_pair(std::string("Invalid seek origin."), 2));
    stream.Seek(5, kZpSeekCurrent); // two bytes left: reads them and stops quietly
    EXPECT_EQ(stream.GetPosition(), 6);
    EXPECT_EQ(Catch([&] { stream.Flush(); }),
              std::make_pair(std::string("Service \"flush stream\" is not implemented."), 1));
}

TEST(ZpStream, HexTextAndAllText)
{
    ZpMemoryStream memory;
    const uint8_t bytes[] = {0x00, 0xAB};
    memory.Write(bytes, 2);
    // The position stands at the end after Write, yet the whole content is converted.
    EXPECT_EQ(memory.ToHexString(true).ToUTF8String(), "00AB");
    ZpMemoryStream target;
    // Lower-case digits are accepted, and the unpaired fifth digit is dropped without an error. A
    // character that is no hex digit throws instead.
    target.WriteHexString("00ab1");
    EXPECT_EQ(StreamBytes(target), (std::vector<uint8_t>{0x00, 0xAB}));
    EXPECT_EQ(Catch([&] { target.WriteHexString("0g"); }).second, 0);

    ZpMemoryStream text;
    text.Write("a\0b\x01\tc\x1f", 7);
    // The zero byte becomes a line feed, the control bytes 0x01 and 0x1F vanish, and the tab
    // stays.
    EXPECT_EQ(text.ReadAllText(true).ToUTF8String(), "a\nb\tc");
}

TEST(ZpStream, WriteTextIsUTF8)
{
    ZpMemoryStream memory;
    // The second character is a surrogate pair in UTF-16 and must become one four-byte sequence,
    // not two separate ones. The empty text line adds a single line feed on every platform.
    memory.WriteText(U16(u"\u00e9\U0001F600"));
    memory.WriteTextLine("");
    EXPECT_EQ(StreamBytes(memory), Bytes("\xC3\xA9\xF0\x9F\x98\x80\n"));
}

TEST(ZpMemoryStream, SeekClampsAndCapacityDoubles)
{
    ZpMemoryStream memory;
    std::vector<int32_t> capacities;
    for (int i = 0; i < 9; ++i)
    {
        memory.Write("x", 1);
        capacities.push_back(memory.GetCapacity());
    }
    // Growth happens only when a write no longer fits: the fifth byte takes the capacity from 4 to
    // 8, the ninth from 8 to 16. Compact then trims it to the 9 bytes in use.
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    memory.Compact();
    EXPECT_EQ(memory.GetCapacity(), 9);
    memory.Seek(2, kZpSeekBegin);
    // 2 - 5 would be -3 and is held at 0; 10 past the end would be 19 and is held at the size, 9.
    memory.Seek(-5, kZpSeekCurrent);
    EXPECT_EQ(memory.GetPosition(), 0);
    memory.Seek(10, kZpSeekEnd);
    EXPECT_EQ(memory.GetPosition(), 9);

    ZpMemoryStream ten;
    ten.Write("0123456789", 10);
    ten.Seek(7, kZpSeekBegin);
    const int32_t capacity = ten.GetCapacity();
    // Shrinking cuts the size to 2 and pulls the position back from 7 to 2, but the allocated
    // block keeps its capacity.
    ten.SetCapacity(2);
    EXPECT_EQ(ten.GetSize(), 2);
    EXPECT_EQ(ten.GetPosition(), 2);
    EXPECT_EQ(ten.GetCapacity(), capacity);
}

TEST(ZpMemoryStream, SharedAndBorrowedBlocksAreCopiedBeforeWrites)
{
    ZpMemoryStream memory;
    memory.Write("abc", 3);
    // The handed-out block shares the stream's bytes until the next write. That write has to go to
    // a fresh copy, or the holder of the block would see Xbc.
    const ZpMemoryBlock handed = memory.GetBlock();
    memory.Seek(0, kZpSeekBegin);
    memory.Write("X", 1);
    EXPECT_EQ(memcmp(handed.GetData(), "abc", 3), 0);
    EXPECT_EQ(memcmp(memory.GetData(), "Xbc", 3), 0);

    const char source[] = "borrowed";
    ZpMemoryStream attached;
    // Only the 8 letters are attached, not the closing zero. Appending in place would overwrite
    // that zero, so the untouched source shows that the stream moved to a block of its own first.
    attached.AttachBuffer(source, 8);
    attached.Seek(0, kZpSeekEnd);
    attached.Write("!", 1);
    EXPECT_STREQ(source, "borrowed");
    EXPECT_EQ(StreamBytes(attached), Bytes("borrowed!"));
}

TEST(ZpStdFileStream, OpenFailuresNameThePath)
{
    const std::string missing = TempPath("missing_file.bin");
    // A file left by an earlier run would let the open succeed.
    std::remove(missing.c_str());
    const auto failure = Catch([&] { ZpStdFileStream file(ZpString::FromUTF8(missing), 1); });
    EXPECT_EQ(failure.second, 257);
    EXPECT_EQ(failure.first, "File \"" + missing + "\" could not be open. Make sure it exists.");
    // The path leads below a file that does not exist, so creation fails too. The code is the same
    // as for opening; only the message tells the two apart.
    const auto created = Catch([&] { ZpStdFileStream file(ZpString::FromUTF8(missing + "/no/such/dir"), 6); });
    EXPECT_EQ(created.second, 257);
    EXPECT_NE(created.first.find("could not be created"), std::string::npos);
}

TEST(ZpStdFileStream, WritesReadsAndMeasuresTheSizeAtOpening)
{
    const ZpString path = ZpString::FromUTF8(TempPath("file_stream.bin"));
    {
        ZpStdFileStream file(path, 6);
        file.Write("hello world", 11);
        file.Seek(5, kZpSeekBegin);
        // Truncate cuts at the current position, leaving hello. The inner scope closes the file
        // before it is opened again below.
        file.Truncate();
    }
    ZpStdFileStream file(path, 3);
    EXPECT_EQ(file.GetSize(), 5);
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 16), 5);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_TRUE(file.IsEnd());
    file.Write("!!", 2); // appended bytes do not move the end measured at opening
    // Position 3 lies before the end of 5 taken at opening, so IsEnd turns false again.
    file.Seek(3, kZpSeekBegin);
    EXPECT_FALSE(file.IsEnd());
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(Catch([&] { file.GetPosition(); }), std::make_pair(std::string("File stream is not initialized."), 258));
}

TEST(ZpSafeFileStream, FailedSaveKeepsThePreviousFile)
{
    const std::string target = TempPath("safe_target.txt");
    WriteFileBytes(target, Bytes("previous"));
    {
        ZpSafeFileStream file(ZpString::FromUTF8(target));
        file.Write("new content", 11);
        // Destroyed without Commit: the save is abandoned.
    }
    EXPECT_EQ(ReadFileBytes(target), Bytes("previous"));
    EXPECT_TRUE(ReadFileBytes(target + ".zptmp").empty());
    {
        ZpSafeFileStream file(ZpString::FromUTF8(target));
        file.Write("new content", 11);
        file.Commit();
    }
    EXPECT_EQ(ReadFileBytes(target), Bytes("new content"));
    // A target in a folder that does not exist cannot be saved, and says so.
    EXPECT_EQ(Catch([&] { ZpSafeFileStream file(ZpString::FromUTF8(target + ".d/x.txt")); }),
              std::make_pair("File \"" + target +
                                 ".d/x.txt\" could not be created. Make sure there is no write-protected file already "
                                 "existing.",
                             257));
}

// The temporary file is created new: names already taken (a file left behind, a link put in the
// way) are passed over untouched, and the next free name is used.
TEST(ZpSafeFileStream, TemporaryFileIsNewAndTakesTheNextFreeName)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(TempPath("safe_names"));
    // Leftovers of an aborted run would be mistaken for the temporary file looked up below.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path target = folder / "doc.xml";
    WriteFileBytes(target.string(), Bytes("previous"));
    // The name this process's saves use now: seen in the folder while a save is open.
    std::string open;
    {
        ZpSafeFileStream file(ZpString::FromUTF8(target.generic_string()));
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.path().filename() != "doc.xml")
                open = entry.path().filename().string();
    }
    // rfind with start 0 can match only at the beginning, so this is a prefix test.
    ASSERT_EQ(open.rfind("doc.xml.zptmp", 0), 0u) << open;
    const size_t dash = open.rfind('-');
    ASSERT_NE(dash, std::string::npos);
    // The digits after the last dash are a hexadecimal counter: a name ending in -1f gives 31, and
    // the next save would try -20.
    const unsigned long used = std::stoul(open.substr(dash + 1), nullptr, 16);
    // Rebuilds a name in the same form, lower-case hex without padding. In any other form the
    // files created below would not stand in the save's way.
    auto name = [&](unsigned long n) {
        char digits[16];
        std::snprintf(digits, sizeof(digits), "%lx", n);
        return folder / (open.substr(0, dash + 1) + digits);
    };
    // The next names are taken: files of others, and (where the system has them) a link to a
    // file outside that a save through it would overwrite.
    const fs::path outside = folder / "outside.txt";
    WriteFileBytes(outside.string(), Bytes("outside"));
    std::vector<fs::path> taken;
    // If the used number was 1f, files take 20 to 23 and the link, where there is one, takes 24,
    // so the save has to go on to 25.
    for (unsigned long n = used + 1; n <= used + 4; ++n)
    {
        taken.push_back(name(n));
        WriteFileBytes(taken.back().string(), Bytes("taken"));
    }
#if !defined(_WIN32)
    taken.push_back(name(used + 5));
    fs::create_symlink(outside, taken.back());
#endif
    {
        ZpSafeFileStream file(ZpString::FromUTF8(target.generic_string()));
        file.Write("new content", 11);
        file.Commit();
    }
    EXPECT_EQ(ReadFileBytes(target.string()), Bytes("new content"));
    for (const fs::path& path : taken)
    {
        // symlink_status looks at the link itself. Plain exists would follow it and report on the
        // outside file.
        EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;
        // Reading through the link would give the text of the outside file, which is compared
        // separately after the loop.
        if (!fs::is_symlink(path))
        {
            EXPECT_EQ(ReadFileBytes(path.string()), Bytes("taken")) << path;
        }
    }
    EXPECT_EQ(ReadFileBytes(outside.string()), Bytes("outside"));
    fs::remove_all(folder);
}

namespace {

// Document i of the concurrent saves: sizes differ, so that an interleaving of two saves shows.
std::vector<uint8_t> savedDocument(int i)
{
    std::string text = "<doc writer=\"" + std::to_string(i) + "\">";
    // Document 0 has 3000 letters a and document 1 has 10000 letters b, so a short, overlong or
    // mixed file equals neither.
    text.append(size_t(3000 + 7000 * i), char('a' + i));
    text.append("</doc>\n");
    return Bytes(text);
}

// Every round opens a new stream and replaces the target once. A ZpException is left to the
// caller: the saver threads count it, and in a child process it fails the test and so the exit
// status.
void saveRepeatedly(const std::string& target, int i, int rounds)
{
    const std::vector<uint8_t> bytes = savedDocument(i);
    for (int round = 0; round < rounds; ++round)
    {
        ZpSafeFileStream file(ZpString::FromUTF8(target));
        file.Write(bytes.data(), int32_t(bytes.size()));
        file.Commit();
    }
}

// The argument "--zp-save-child=TARGET|INDEX" of a child process started by the test below.
std::string childArgument()
{
    for (const std::string& argument : testing::internal::GetArgvs())
        if (argument.rfind("--zp-save-child=", 0) == 0)
            return argument.substr(16);
    return std::string();
}

bool isWholeDocument(const std::vector<uint8_t>& bytes)
{
    return bytes == savedDocument(0) || bytes == savedDocument(1);
}

} // namespace

// The body of a child process of ConcurrentSavesLeaveOneWholeDocument; skipped when run normally.
TEST(ZpSafeFileStream, ChildSaver)
{
    const std::string argument = childArgument();
    if (argument.empty())
        GTEST_SKIP() << "runs as a child process only";
    // The last bar is the separator, so a bar within the path does no harm: out.xml|1 gives
    // out.xml and 1.
    const size_t bar = argument.rfind('|');
    saveRepeatedly(argument.substr(0, bar), std::stoi(argument.substr(bar + 1)), 60);
}

TEST(ZpSafeFileStream, ConcurrentSavesLeaveOneWholeDocument)
{
    const std::string target = TempPath("safe_concurrent.xml");
    // The target must exist before the reader starts, or its first failed open would count as a
    // gap.
    WriteFileBytes(target, savedDocument(0));
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> unreadable{0};
    // A reader sees either document at every moment, never a mixture. (Windows refuses to replace
    // a file while it is open, so the reader pauses between reads.)
    std::thread reader([&] {
        while (!done)
        {
            std::ifstream in(target, std::ios::binary);
            if (!in)
                ++unreadable;
            else if (!isWholeDocument(std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                                           std::istreambuf_iterator<char>())))
                ++torn;
            in.close();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::atomic<int> failures{0};
    {
        std::vector<std::thread> savers;
        for (int i = 0; i < 2; ++i)
            savers.emplace_back([&, i] {
                try
                {
                    saveRepeatedly(target, i, 100);
                }
                catch (const ZpException&)
                {
                    ++failures;
                }
            });
        for (std::thread& t : savers)
            t.join();
    }
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(isWholeDocument(ReadFileBytes(target)));

#ifdef _WIN32
    // Windows refuses the replacement while another process holds the file open, and a reader
    // in a tight loop can hold it for longer than a save waits: the processes save unobserved.
    done = true;
    reader.join();
#endif
    // Two processes: this executable again, each running ChildSaver.
    const std::string self = testing::internal::GetArgvs()[0];
    // Each thread writes only its own element, so no lock is needed. -1 marks a child whose status
    // never arrived.
    std::vector<int> results(2, -1);
    {
        std::vector<std::thread> children;
        for (int i = 0; i < 2; ++i)
            children.emplace_back([&, i] {
                // The quotes keep spaces in the paths together and stop the shell from reading the
                // bar as a pipe. The filter limits the child to ChildSaver, so it does not start
                // children itself.
                const std::string command = "\"" + self +
                                            "\" --gtest_filter=ZpSafeFileStream.ChildSaver \"--zp-save-child=" +
                                            target + "|" + std::to_string(i) + "\"";
                // RunStatus blocks until the child ends; giving each its own thread lets the two
                // processes save at the same time.
                results[size_t(i)] = RunStatus(command);
            });
        for (std::thread& t : children)
            t.join();
    }
#ifndef _WIN32
    // The reader watches the children too, so it is stopped only now. Joining it also makes its
    // counters final before they are compared.
    done = true;
    reader.join();
#endif
    EXPECT_EQ(results, (std::vector<int>{0, 0}));
    EXPECT_EQ(torn, 0);
#ifndef _WIN32
    // A rename over the target leaves no moment without a file.
    EXPECT_EQ(unreadable, 0);
#endif
    EXPECT_TRUE(isWholeDocument(ReadFileBytes(target)));
    // No temporary file is left behind.
    const std::filesystem::path path(target);
    // The search covers any name that starts from the target's name plus .zptmp, so leftovers of
    // the threads and of both children are found whatever their suffix.
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(path.filename().string() + ".zptmp"), std::string::npos)
            << entry.path();
}

TEST(ZpHexaStream, WritesAndReadsDigitPairs)
{
    ZpMemoryStream memory;
    ZpHexaStream hexa(&memory);
    const uint8_t bytes[] = {0x00, 0x7F, 0xFF};
    hexa.Write(bytes, 3);
    EXPECT_EQ(StreamBytes(memory), Bytes("007FFF"));

    struct Case
    {
        const char* text;
        std::vector<uint8_t> bytes;
        int32_t code;
    };
    // Code -1 means that nothing was thrown. An odd last digit is ignored, while a character
    // outside the hex digits, including the non-ASCII byte 0xC0, throws with code 0.
    const Case cases[] = {
        {"0a1B", {0x0A, 0x1B}, -1}, {"0a1B2", {0x0A, 0x1B}, -1}, {"0g", {}, 0}, {"\xC0\x30", {}, 0}, {"", {}, -1}};
    for (const Case& c : cases)
    {
        ZpMemoryStream inner;
        inner.Write(c.text, int32_t(strlen(c.text)));
        inner.Seek(0, kZpSeekBegin);
        ZpHexaStream reader(&inner);
        uint8_t out[8] = {};
        int32_t n = 0;
        EXPECT_EQ(Catch([&] { n = reader.Read(out, 8); }).second, c.code) << c.text;
        if (c.code < 0)
        {
            EXPECT_EQ(std::vector<uint8_t>(out, out + n), c.bytes) << c.text;
        }
    }
    ZpMemoryStream nine;
    nine.Write("123456789", 9);
    nine.Seek(7, kZpSeekBegin);
    ZpHexaStream over(&nine);
    // Positions and sizes count pairs of digits: inner position 7 gives 3 and inner size 9 gives
    // 4, both rounded down.
    EXPECT_EQ(over.GetPosition(), 3);
    EXPECT_EQ(over.GetSize(), 4);
}

TEST(ZpStreamCopyBytes, CopiesInBlocksAndStopsAfterAShortRead)
{
    std::string data(10000, 'x');
    // The alphabet repeats every 26 bytes, which does not divide 4096, so a block copied twice or
    // left out shifts the letters and shows in the comparison.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char('a' + i % 26);
    struct Case
    {
        int64_t count;
        int32_t result;
        size_t copied;
    } cases[] = {{10000, 10000 - 8192, 10000}, {20000, 10000 - 8192, 10000}, {4096, 4096, 4096},
                 {5000, 904, 5000}, {0, 0, 0}};
    for (const Case& c : cases)
    {
        ZpMemoryStream source, target;
        source.Write(data.data(), int32_t(data.size()));
        source.Seek(0, kZpSeekBegin);
        EXPECT_EQ(ZpStream::CopyBytes(source, target, c.count), c.result) << c.count;
        ASSERT_EQ(size_t(target.GetSize()), c.copied) << c.count;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(target.GetData()), c.copied), data.substr(0, c.copied));
    }
    // An exhausted source: the read's result, nothing written.
    ZpMemoryStream empty, target;
    EXPECT_EQ(ZpStream::CopyBytes(empty, target, 100), 0);
    EXPECT_EQ(target.GetSize(), 0);
}
