#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// Pairs of the project's code and a reference, measured honestly: both sides run in one process on
// the same data, interleaved round by round (the order alternates), so that load and frequency
// changes of the machine reach both alike. The ratio of the median round times is printed, and
// the pair fails when the two sides did not compute the same result.
namespace ZpBench {

// ZP_BENCH_SHORT=1: a few rounds only (CI runs every benchmark once this way so that none rots).
inline bool ShortMode()
{
    const char* value = std::getenv("ZP_BENCH_SHORT");
    return value != nullptr && value[0] != 0 && value[0] != '0';
}

// The body of a pairs benchmark's main: the pairs (skipped when ZP_BENCH_NO_REFERENCE is set, for
// profiling the Google Benchmark entries), then the Google Benchmark entries (not in short mode).
// 0 when every pair held, else 1.
inline int RunPairsAndBenchmarks(int argc, char** argv, const std::function<bool()>& reportPairs)
{
    bool ok = true;
    if (std::getenv("ZP_BENCH_NO_REFERENCE") == nullptr)
        ok = reportPairs();
    benchmark::Initialize(&argc, argv);
    if (!ShortMode())
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return ok ? 0 : 1;
}

struct PairResult
{
    double mOurs = 0;      // median seconds of one round
    double mReference = 0; // likewise
    double Ratio() const { return mReference > 0 ? mOurs / mReference : 0; }
};

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Each side runs `repeat` times per round; rounds alternate which side goes first.
inline PairResult RunPair(const std::function<void()>& ours, const std::function<void()>& reference, int rounds,
                          int repeat)
{
    if (ShortMode())
        rounds = std::min(rounds, 3);
    auto timed = [repeat](const std::function<void()>& side) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < repeat; ++i)
            side();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeat;
    };
    // One warm-up round of each, untimed.
    ours();
    reference();
    std::vector<double> a;
    std::vector<double> b;
    for (int round = 0; round < rounds; ++round)
    {
        if (round % 2 == 0)
        {
            a.push_back(timed(ours));
            b.push_back(timed(reference));
        }
        else
        {
            b.push_back(timed(reference));
            a.push_back(timed(ours));
        }
    }
    return {Median(a), Median(b)};
}

// Units of the printed times: nanoseconds per operation, or milliseconds per megabyte.
struct Unit
{
    double mOperations; // operations (or megabytes) in one run of a side
    double mScale;      // seconds to the printed unit
    const char* mName;
};
inline Unit PerOperation(double operations)
{
    return {operations, 1e9, "ns"};
}
inline Unit PerMegabyte(double megabytes)
{
    return {megabytes, 1e3, "ms/MB"};
}

// Prints one line: the pair, both medians in the unit and the ratio (lower is better), with the
// goal when there is one. Returns false (and says so) when the results differ.
inline bool ReportPair(const char* ours, const char* reference, const PairResult& result, const Unit& unit,
                       bool sameResult, double goal = 0)
{
    std::printf("%-36s %9.2f %-5s | %-26s %9.2f %-5s | ratio %5.2f", ours,
                result.mOurs * unit.mScale / unit.mOperations, unit.mName, reference,
                result.mReference * unit.mScale / unit.mOperations, unit.mName, result.Ratio());
    if (goal > 0)
        std::printf("  (goal <= %.2f%s)", goal, result.Ratio() <= goal ? "" : ", MISSED");
    if (!sameResult)
        std::printf("  RESULTS DIFFER");
    std::printf("\n");
    std::fflush(stdout);
    return sameResult;
}


// Inside Google Benchmark: TimePair alternates batches of the two sides in every iteration and
// reports the median of the per-iteration ratios (ours / reference) and each side's best time per
// call.


template <typename F>
double TimeBatch(F& f, int batch)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < batch; ++i)
        f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Calls per batch so that one batch takes about `seconds` (at least one call).
template <typename F>
int BatchFor(F& f, double seconds = 2e-5)
{
    f(); // warm the caches and the branch predictors
    int batch = 1;
    while (batch < (1 << 20) && TimeBatch(f, batch) < seconds)
        batch *= 2;
    return batch;
}

struct NoSetup
{
    void operator()() const {}
};

// setupOurs and setupReference run before each batch of their side, untimed (a kernel selection).
template <typename Ours, typename Reference, typename SetupOurs = NoSetup, typename SetupReference = NoSetup>
void TimePair(benchmark::State& state, Ours&& ours, Reference&& reference, SetupOurs setupOurs = {},
              SetupReference setupReference = {})
{
    setupOurs();
    const int batchOurs = BatchFor(ours);
    setupReference();
    const int batch = std::max(batchOurs, BatchFor(reference));
    std::vector<double> ratios;
    double bestOurs = 1e30, bestReference = 1e30;
    bool oursFirst = true;
    for (auto _ : state)
    {
        double a, b;
        if (oursFirst)
        {
            setupOurs();
            a = TimeBatch(ours, batch);
            setupReference();
            b = TimeBatch(reference, batch);
        }
        else
        {
            setupReference();
            b = TimeBatch(reference, batch);
            setupOurs();
            a = TimeBatch(ours, batch);
        }
        oursFirst = !oursFirst;
        ratios.push_back(a / b);
        bestOurs = std::min(bestOurs, a);
        bestReference = std::min(bestReference, b);
    }
    if (ratios.empty())
        return;
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<long>(ratios.size() / 2), ratios.end());
    state.counters["ratio"] = ratios[ratios.size() / 2];
    state.counters["ns_ours"] = bestOurs / batch * 1e9;
    state.counters["ns_reference"] = bestReference / batch * 1e9;
}

// Largest difference of two sequences relative to the largest magnitude of the second.
template <typename A, typename B>
double RelativeDifference(const A& a, const B& b, std::size_t n)
{
    double peak = 0, error = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        peak = std::max(peak, std::abs(static_cast<double>(b[i])));
        error = std::max(error, std::abs(static_cast<double>(a[i]) - static_cast<double>(b[i])));
    }
    return peak > 0 ? error / peak : error;
}

} // namespace ZpBench
