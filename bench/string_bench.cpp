// ZpString comparison, hashing and number formatting beside std::u16string and std::to_chars in the
// same run; the closing table prints each figure as a ratio to its reference.
#include "core/zp_formatter.h"
#include "core/zp_string.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

const std::u16string kAscii = u"ParameterNameForTheLowShelfFrequencyBand";
const std::u16string kAsciiUpper = u"PARAMETERNAMEFORTHELOWSHELFFREQUENCYBAND";
// Accented letters on one side, their bases on the other: every position goes through the folding.
const std::u16string kAccented = u"\u00C9l\u00E9gant\u00E0\u00E9t\u00E9\u00C7a\u00F1\u00F6\u00FC\u00E8\u00EA\u00E2";
const std::u16string kBases = u"Elegantaete\u0043anoueea";

void BM_StdCompare(benchmark::State& state)
{
    const std::u16string a = kAscii;
    const std::u16string b = kAscii;
    for (auto _ : state)
        benchmark::DoNotOptimize(a.compare(b));
}

void BM_ZpCompare(benchmark::State& state)
{
    const ZpString a = ZpString::FromU16(kAscii);
    const ZpString b = ZpString::FromU16(kAscii);
    for (auto _ : state)
        benchmark::DoNotOptimize(a.Compare(b));
}

void BM_ZpCompareNoCase(benchmark::State& state)
{
    const ZpString a = ZpString::FromU16(kAscii);
    const ZpString b = ZpString::FromU16(kAsciiUpper);
    for (auto _ : state)
        benchmark::DoNotOptimize(a.CompareNoCase(b));
}

void BM_StdCompareAccented(benchmark::State& state)
{
    const std::u16string a = kAccented;
    const std::u16string b = kAccented;
    for (auto _ : state)
        benchmark::DoNotOptimize(a.compare(b));
}

void BM_ZpCompareAccented(benchmark::State& state)
{
    const ZpString a = ZpString::FromU16(kAccented);
    const ZpString b = ZpString::FromU16(kBases);
    for (auto _ : state)
        benchmark::DoNotOptimize(a.Compare(b));
}

void BM_StdHash(benchmark::State& state)
{
    const std::u16string a = kAscii.substr(0, 12);
    const std::hash<std::u16string> hasher;
    for (auto _ : state)
        benchmark::DoNotOptimize(hasher(a));
}

void BM_ZpHash(benchmark::State& state)
{
    const ZpString a = ZpString::FromU16(kAscii.substr(0, 12));
    for (auto _ : state)
        benchmark::DoNotOptimize(a.Hash());
}

void BM_StdToChars(benchmark::State& state)
{
    char buffer[64];
    double value = 3.14159;
    for (auto _ : state)
    {
        auto r = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 2);
        benchmark::DoNotOptimize(r.ptr);
        value += 1e-6;
    }
}

void BM_ZpFormatterReal(benchmark::State& state)
{
    double value = 3.14159;
    for (auto _ : state)
    {
        ZpFormatter formatter(ZpString("{0;.2} dB"));
        formatter.AddReal(value);
        benchmark::DoNotOptimize(formatter.GetText());
        value += 1e-6;
    }
}

void BM_ZpFromDouble(benchmark::State& state)
{
    double value = 3.14159;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(ZpString::FromDouble(value, 2));
        value += 1e-6;
    }
}

BENCHMARK(BM_StdCompare);
BENCHMARK(BM_ZpCompare);
BENCHMARK(BM_ZpCompareNoCase);
BENCHMARK(BM_StdCompareAccented);
BENCHMARK(BM_ZpCompareAccented);
BENCHMARK(BM_StdHash);
BENCHMARK(BM_ZpHash);
BENCHMARK(BM_StdToChars);
BENCHMARK(BM_ZpFormatterReal);
BENCHMARK(BM_ZpFromDouble);

// Keeps the console output and remembers each benchmark's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            mTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> mTimes;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* pairs[][2] = {{"BM_ZpCompare", "BM_StdCompare"},
                              {"BM_ZpCompareNoCase", "BM_StdCompare"},
                              {"BM_ZpCompareAccented", "BM_StdCompareAccented"},
                              {"BM_ZpHash", "BM_StdHash"},
                              {"BM_ZpFormatterReal", "BM_StdToChars"},
                              {"BM_ZpFromDouble", "BM_StdToChars"}};
    std::printf("\nratio to reference (time, lower is better)\n");
    for (auto& pair : pairs)
    {
        const auto a = reporter.mTimes.find(pair[0]);
        const auto b = reporter.mTimes.find(pair[1]);
        if (a != reporter.mTimes.end() && b != reporter.mTimes.end() && b->second > 0)
            std::printf("%-22s / %-22s %8.2f\n", pair[0], pair[1], a->second / b->second);
    }
    benchmark::Shutdown();
    return 0;
}
