// Extraction of an installer archive with bzip2 entries (the bundle's, ZP_BENCH_SETUP_ARCHIVE,
// or one the archive tool builds from plug-in-like files) by the installer's engine, beside the
// bzip2 -dc command on the same entries; both sides must give the same bytes.
#include <benchmark/benchmark.h>

#include "bench/zp_bench_pair.h"
#include "bench/zp_io_bench_util.h"
#include "io/zp_md5_stream.h"
#include "setup/engine/zp_large_resource_library.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Times the installer engine against the bzip2 command on the same compressed entries. main takes
// the archive named by the environment or has BuildArchive make one, opens it in a
// ZpLargeResourceLibrary and lets Entries copy the compressed bytes of each entry to a scratch
// file. Two lambdas then unpack the entries in the same order, one through the library and one
// through the command, and each leaves an MD5 digest for the final comparison. The item pointers
// lead into the library's directory, so the library has to outlive the entries.
struct Entry
{
    const ZpXmlItem* item;
    std::string compressedPath; // the entry's compressed bytes alone, for the command
    int64_t size;
};

// Files like the bundle's plug-ins: code-like runs, tables and text, 2 MB each (24 MB in all, 8 MB
// in short mode).
std::string BuildArchive()
{
    const std::string folder = ZpIoBench::ScratchPath("setup_extract");
    // Emptying the folder first keeps files of an earlier run, perhaps one with more files, out of
    // this archive.
    std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
    std::string definition = "<install name=\"Bench\"><files destination=\"{x}\">";
    // State of a xorshift generator. It must not be zero, since zero would only produce zeros. The
    // fixed start gives the same files on each run, and as the state carries on from file to file,
    // their contents differ.
    uint32_t x = 2463534242u;
    const int files = ZpBench::ShortMode() ? 4 : 12;
    for (int file = 0; file < files; ++file)
    {
        std::vector<uint8_t> bytes(2u << 20);
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            // The content changes every 4096 bytes in a cycle of four blocks: noise, a ramp, then
            // two blocks of text letters. Byte 5000 lies in block 1, so in file 0 it is 5000 * 7
            // modulo 256, which is 184. The text has 17 characters, so x % 17 never picks its
            // terminating zero.
            const uint32_t region = uint32_t(i >> 12) % 4;
            bytes[i] = region == 0 ? uint8_t(x) : region == 1 ? uint8_t(i * 7 + file) : uint8_t("mov eax, [ebp+8]\n"[x % 17]);
        }
        const std::string name = "p" + std::to_string(file) + ".dll";
        ZpIoBench::WriteFile(folder + "/" + name, bytes.data(), bytes.size());
        definition += "<file name=\"" + name + "\" op=\"create\" src=\"" + name + "\"/>";
    }
    definition += "</files></install>";
    ZpIoBench::WriteFile(folder + "/definition.xml", definition.data(), definition.size());
    const std::string archive = folder + "/setup.dat";
    // The tool is given the definition, so that and the files it names must be on disk by now.
    ZpIoBench::Run("python3 '" ZP_SOURCE_DIR "/tools/zp_setup_archive.py' '" + folder + "/definition.xml' '" + archive +
                   "' --bzip2-command");
    return archive;
}

std::vector<Entry> Entries(ZpLargeResourceLibrary& library, const std::string& archive)
{
    std::vector<ZpXmlItem*> files;
    library.GetDirectory().FindAllSubItems(ZpString("file"), files);
    std::vector<std::pair<int64_t, ZpXmlItem*>> starts;
    // Items without a start offset have no range of bytes to cut out and are left out on both
    // sides.
    for (ZpXmlItem* file : files)
        if (file->HasAttribute(ZpString("filestart")))
            starts.emplace_back(file->GetAttribute(ZpString("filestart"), ZpString()).ToInteger(10), file);
    // The order matters: the loop below takes the start of the next entry as the end of the
    // current one.
    std::sort(starts.begin(), starts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Entry> entries;
    std::ifstream in(archive, std::ios::binary);
    for (size_t i = 0; i < starts.size(); ++i)
    {
        // The last entry ends where the directory begins. With starts 100 and 400 and the
        // directory at 900, the entries are 300 and 500 bytes long.
        const int64_t end = i + 1 < starts.size() ? starts[i + 1].first : library.GetDirectoryStart();
        std::vector<char> bytes(size_t(end - starts[i].first));
        in.seekg(starts[i].first);
        in.read(bytes.data(), std::streamsize(bytes.size()));
        const std::string path = ZpIoBench::ScratchPath("setup_entry" + std::to_string(i) + ".bz2");
        ZpIoBench::WriteFile(path, bytes.data(), bytes.size());
        entries.push_back({starts[i].second, path,
                           starts[i].second->GetAttribute(ZpString("filesize"), ZpString()).ToInteger(10)});
    }
    return entries;
}

} // namespace

int main(int argc, char** argv)
{
    return ZpBench::RunPairsAndBenchmarks(argc, argv, [] {
        const char* given = std::getenv("ZP_BENCH_SETUP_ARCHIVE");
        const std::string archive = given != nullptr ? given : BuildArchive();
        ZpLargeResourceLibrary library;
        library.OpenFile(ZpString::FromUTF8(archive));
        // The command can only decode bzip2 data, so an archive stored in another way has no
        // reference to compare with.
        if (!library.IsBZip2() || !library.AreEntriesCompressed())
        {
            std::printf("%s: not an archive of bzip2 entries\n", archive.c_str());
            return false;
        }
        const std::vector<Entry> entries = Entries(library, archive);
        double megabytes = 0;
        for (const Entry& e : entries)
            megabytes += double(e.size) / 1048576.0;
        std::vector<char> buffer(1 << 20);
        // Each run overwrites its digest, so the comparison at the end sees the last run of each
        // side.
        std::string oursDigest, referenceDigest;
        auto ours = [&] {
            ZpMD5Stream md5;
            for (const Entry& e : entries)
            {
                std::unique_ptr<ZpStream> stream(library.OpenEntry(*e.item, false));
                // Read gives the number of bytes put into the buffer; zero or a negative value
                // ends the entry.
                int32_t n;
                while ((n = stream->Read(buffer.data(), int32_t(buffer.size()))) > 0)
                    md5.Write(buffer.data(), n);
            }
            md5.Finish();
            oursDigest = md5.GetDigestHex().ToUTF8String();
        };
        auto reference = [&] {
            ZpMD5Stream md5;
            for (const Entry& e : entries)
            {
                // The time of this side includes starting the command once per entry. The length
                // is passed on as int32_t, so one unpacked entry must stay below 2 GB.
                const std::string bytes = ZpIoBench::Run("bzip2 -dc '" + e.compressedPath + "'");
                md5.Write(bytes.data(), int32_t(bytes.size()));
            }
            md5.Finish();
            referenceDigest = md5.GetDigestHex().ToUTF8String();
        };
        const ZpBench::PairResult result = ZpBench::RunPair(ours, reference, 5, 1);
        // The reference reads these files again on each run, so they can go only after RunPair has
        // returned.
        for (const Entry& e : entries)
            std::remove(e.compressedPath.c_str());
        // Only the folder made by BuildArchive is deleted; an archive given by the environment
        // stays.
        if (given == nullptr)
            std::system(("rm -rf '" + ZpIoBench::ScratchPath("setup_extract") + "'").c_str());
        std::printf("%zu entries, %.1f MB: engine %.1f MB/s, bzip2 -dc %.1f MB/s\n", entries.size(), megabytes,
                    megabytes / result.mOurs, megabytes / result.mReference);
        return ZpBench::ReportPair("archive entries (engine)", "bzip2 -dc per entry", result,
                                   ZpBench::PerMegabyte(megabytes), oursDigest == referenceDigest);
    });
}
