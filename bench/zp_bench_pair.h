#pragma once

#include "bench/zp_bench_rounds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

// Pairs inside the benchmark library's programs (zp_bench_rounds.h has the rounds themselves).
namespace ZpBench {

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

} // namespace ZpBench
