// MD5 and zlib throughput beside md5sum and Python's zlib on the same data in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/zp_io_bench_util.h"
#include "io/zp_md5_stream.h"
#include "io/zp_stream.h"
#include "io/zp_zlib_stream.h"

namespace {

// 64 MiB, or 67108864 bytes. The size is cast to int32_t at each Write, so it must stay below 2
// GiB.
constexpr size_t kSize = 64u << 20;

// Settings-like bytes: compressible but not trivial.
const std::vector<uint8_t>& data()
{
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> v(kSize);
        uint32_t x = 12345;
        for (size_t i = 0; i < v.size(); ++i)
        {
            // A linear congruential generator that wraps at 32 bits. With a fixed seed, each run
            // gets the same bytes.
            x = x * 1103515245 + 12345;
            // The index uses the upper half of x, because the low bits of such a generator repeat
            // after short periods. The 36 counts the literal's 35 characters and its closing zero.
            // The first x is 3554416254, which shifted is 54236, and modulo 36 gives 20, the first
            // double quote.
            v[i] = uint8_t("abcdefgh <preset id=\"0123456789\"/>\n"[(x >> 16) % 36]);
        }
        return v;
    }();
    return bytes;
}

const std::vector<uint8_t>& compressed()
{
    static const std::vector<uint8_t> bytes = [] {
        ZpMemoryStream memory;
        ZpZLibStream zlib(&memory, true, 100);
        zlib.Write(data().data(), int32_t(data().size()));
        // Must come before the memory is read: deflate holds data back until it is told that the
        // input has ended.
        zlib.Finish();
        return std::vector<uint8_t>(memory.GetData(), memory.GetData() + memory.GetSize());
    }();
    return bytes;
}

void BM_MD5(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Each pass needs a new object, since Finish closes the digest.
        ZpMD5Stream md5;
        md5.Write(data().data(), int32_t(data().size()));
        md5.Finish();
        benchmark::DoNotOptimize(md5);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(BM_MD5)->Unit(benchmark::kMillisecond);

void BM_ZLibDeflate(benchmark::State& state)
{
    for (auto _ : state)
    {
        ZpMemoryStream memory;
        ZpZLibStream zlib(&memory, true, int32_t(state.range(0)));
        zlib.Write(data().data(), int32_t(data().size()));
        zlib.Finish();
        benchmark::DoNotOptimize(memory.GetSize());
    }
    // Throughput is counted in uncompressed bytes, here as for inflate, so the two figures share
    // one scale and do not depend on the compression ratio.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(BM_ZLibDeflate)->Arg(100)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_ZLibInflate(benchmark::State& state)
{
    std::vector<uint8_t> out(1 << 16);
    for (auto _ : state)
    {
        ZpMemoryStream memory;
        memory.AttachBuffer(compressed().data(), int32_t(compressed().size()));
        ZpZLibStream zlib(&memory, false, 100);
        // A full buffer means more may follow, and a short read ends the loop. The data is exactly
        // 1024 buffers of 64 KiB, so one further read is needed to see the end.
        while (zlib.Read(out.data(), int32_t(out.size())) == int32_t(out.size()))
        {
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(BM_ZLibInflate)->Unit(benchmark::kMillisecond);

// Prints our figures beside those of the outside tools. The raw and packed bytes are written to
// scratch files first, so the tools work on the same data as the in-process calls.
void reportReferences()
{
    using namespace ZpIoBench;
    const std::string raw = ScratchPath("bulk.raw");
    const std::string packed = ScratchPath("bulk.z");
    WriteFile(raw, data().data(), data().size());
    WriteFile(packed, compressed().data(), compressed().size());
    // Decimal megabytes, about 67.1, not the 64 of the binary unit.
    const double mb = double(kSize) / 1e6;
    auto time = [](auto&& op) {
        double best = -1;
        for (int i = 0; i < 3; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            op();
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // Keeps the fastest of three runs, which is the one least disturbed by other load. The
            // starting value of -1 marks that no time has been taken yet.
            best = best < 0 || s < best ? s : best;
        }
        return best;
    };
    Report("ZpMD5Stream", mb, time([] {
               ZpMD5Stream md5;
               md5.Write(data().data(), int32_t(data().size()));
               md5.Finish();
           }));
    // This time includes starting the process and reading the file, which our own figure above
    // does not.
    Report("md5sum (whole process)", mb, TimeCommand("md5sum '" + raw + "'"));
    Report("ZpZLibStream deflate, quality 100 (level 9)", mb, time([] {
               ZpMemoryStream memory;
               ZpZLibStream zlib(&memory, true, 100);
               zlib.Write(data().data(), int32_t(data().size()));
               zlib.Finish();
           }));
    Report("Python zlib.compress level 9", mb,
           TimePython("import zlib\ndata = open('" + raw + "', 'rb').read()", "zlib.compress(data, 9)"));
    Report("ZpZLibStream inflate", mb, time([] {
               std::vector<uint8_t> out(1 << 16);
               ZpMemoryStream memory;
               memory.AttachBuffer(compressed().data(), int32_t(compressed().size()));
               ZpZLibStream zlib(&memory, false, 100);
               while (zlib.Read(out.data(), int32_t(out.size())) == int32_t(out.size()))
               {
               }
           }));
    Report("Python zlib.decompress", mb,
           TimePython("import zlib\ndata = open('" + packed + "', 'rb').read()", "zlib.decompress(data)"));
}

} // namespace

int main(int argc, char** argv)
{
    // ZP_BENCH_NO_REFERENCE skips the reference figures (for profiling).
    if (std::getenv("ZP_BENCH_NO_REFERENCE") == nullptr)
        reportReferences();
    // Takes the library's own options out of argv. The reference figures have been printed by
    // then, so a benchmark filter does not affect them.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
