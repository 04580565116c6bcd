#pragma once

// Pairs of the project's code and a reference, measured honestly: both sides run in one process on
// the same data, interleaved round by round (the order alternates), so that load and frequency
// changes of the machine reach both alike. The ratio of the median round times is printed, and
// the pair fails when the two sides did not compute the same result. Without the benchmark library:
// the win32 timing programs use it under Wine as well.
#include <x86intrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace ZpBench {

// ZP_BENCH_SHORT=1: a few rounds only (CI runs every benchmark once this way so that none rots).
inline bool ShortMode()
{
    const char* value = std::getenv("ZP_BENCH_SHORT");
    return value != nullptr && value[0] != 0 && value[0] != '0';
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

// n floats uniform in [-1, 1) from the seed: the same input on both sides of a pair.
inline std::vector<float> Noise(std::size_t n, unsigned seed = 3)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v)
        x = dist(gen);
    return v;
}

// The q quantile of sorted round ratios (the spread around the median).
inline double RatioQuantile(const std::vector<double>& sorted, double q)
{
    return sorted.empty() ? 1.0 : sorted[static_cast<size_t>(q * static_cast<double>(sorted.size() - 1))];
}

// The time-stamp counter, counted in seconds: fine enough for rounds of a few blocks, where Wine's
// steady clock counts in steps of 100 ns. Calibrated once against the steady clock.
class TickClock
{
public:
    TickClock()
    {
        using Clock = std::chrono::steady_clock;
        const auto t0 = Clock::now();
        const uint64_t c0 = __rdtsc();
        while (Clock::now() - t0 < std::chrono::milliseconds(20))
        {
        }
        const uint64_t c1 = __rdtsc();
        mSecondsPerTick = std::chrono::duration<double>(Clock::now() - t0).count() / static_cast<double>(c1 - c0);
    }
    static uint64_t Now() { return __rdtsc(); }
    double Seconds(uint64_t ticks) const { return static_cast<double>(ticks) * mSecondsPerTick; }

private:
    double mSecondsPerTick = 0.0;
};

// Keeps the compiler from dropping work whose result nobody reads.
inline void Escape(const void* p)
{
    asm volatile("" : : "g"(p) : "memory");
}

} // namespace ZpBench
