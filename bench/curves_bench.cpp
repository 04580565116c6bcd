// Envelope computer filling 8192 points per segment type, plain and SSE2 segments, and a 256-sample
// signal-generator block at 44.1 kHz. Each row reports ns per point and, as "ratio", its time over
// a plain linear-interpolation loop reading the same curve from a table of 8192 points at the same
// positions; both sides are timed interleaved on the same data and their results are compared.
#include "dsp/kernels/zp_envelope_segments.h"
#include "gui/graphs/models/zp_envelope.h"
#include "gui/graphs/models/zp_envelope_computer.h"
#include "gui/graphs/models/zp_signal_generator.h"
#include "platform/ipp/zp_ipp_core.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kPoints = 8192;

// Best seconds per call of ours and of the reference, measured in alternating runs.
template <class A, class B>
void TimeInterleaved(A&& ours, B&& reference, double* oursSeconds, double* referenceSeconds)
{
    double best[2] = {1e30, 1e30};
    for (int run = 0; run < 10; ++run)
        for (int side = 0; side < 2; ++side)
        {
            int reps = 0;
            const auto start = std::chrono::steady_clock::now();
            std::chrono::duration<double> elapsed{};
            do
            {
                for (int i = 0; i < 8; ++i)
                    side == 0 ? ours() : reference();
                reps += 8;
                elapsed = std::chrono::steady_clock::now() - start;
            } while (elapsed.count() < 0.005);
            best[side] = std::min(best[side], elapsed.count() / reps);
        }
    *oursSeconds = best[0];
    *referenceSeconds = best[1];
}

// The reference: linear interpolation in a table of kPoints + 1 values over one period.
template <class T>
void InterpolateTable(T* out, const float* table, double x0, double dx, int n)
{
    double x = x0 * kPoints;
    const double step = dx * kPoints;
    for (int i = 0; i < n; ++i, x += step)
    {
        const int k = static_cast<int>(x);
        const float f = static_cast<float>(x - k);
        const int j = k & (kPoints - 1);
        out[i] = static_cast<T>(table[j] * (1.0f - f) + f * table[j + 1]);
    }
}

void Fail(const char* what, double a, double b)
{
    std::fprintf(stderr, "curves bench: results differ (%s): %.17g %.17g\n", what, a, b);
    std::abort();
}

ZpEnvelope SegmentEnvelope(int type)
{
    ZpEnvelope e(0.0, 1.0, -1.0, 1.0);
    ZpEnvelopePoint& a = e.AddPoint(0.0, -0.8);
    a.Type = type;
    a.c = type == kZpEnvelopeStairs || type == kZpEnvelopePulses ? 0.5 : -0.45;
    a.cx = 0.3;
    if (type == kZpEnvelopeSmooth1 || type == kZpEnvelopeSmooth2)
    {
        // A short curved lead-in gives the smooth segment a slope to join.
        a.Type = kZpEnvelopeMode2;
        a.c = 0.3;
        e.AddPoint(0.01, -0.7).Type = type;
    }
    e.AddPoint(1.0, 0.9);
    return e;
}

const char* const kTypeRows[] = {"Mode1_quadratic", "Mode2_fourth",  "Mode3_exponential",
                                 "Free1_bezier",    "Smooth1_cubic", "Smooth2_cubic",
                                 "Stairs",          "Pulses"};

void BM_EnvelopeFill(benchmark::State& state)
{
    const int type = static_cast<int>(state.range(0));
    const bool sse = state.range(1) != 0;
    if (sse && !ZpIppCpuHasSSE2())
    {
        state.SkipWithError("no SSE2");
        return;
    }
    ZpEnvelopeSegmentsSelect(sse);
    state.SetLabel(kTypeRows[type]);
    const ZpEnvelope e = SegmentEnvelope(type);
    ZpEnvelopeComputer computer(e);
    std::vector<double> out(kPoints), check(kPoints);
    std::vector<float> table(kPoints + 1);
    ZpEnvelopeComputer(e).FillFloat(table.data(), 0.0, 1.0 / kPoints, kPoints);
    table[kPoints] = table[0];
    const double dx = 1.0 / kPoints;
    auto ours = [&] {
        computer.Rewind(0.0);
        computer.FillDouble(out.data(), 0.0, dx, kPoints);
        benchmark::DoNotOptimize(out.data());
    };
    auto reference = [&] {
        InterpolateTable(check.data(), table.data(), 0.0, dx, kPoints);
        benchmark::DoNotOptimize(check.data());
    };
    for (auto _ : state)
        ours();
    double mine = 0, theirs = 0;
    TimeInterleaved(ours, reference, &mine, &theirs);
    // Both read the same curve at the same positions: the table holds its float samples.
    ours();
    reference();
    for (int i = 0; i < kPoints; ++i)
        if (std::abs(out[static_cast<size_t>(i)] - check[static_cast<size_t>(i)]) > 1e-6)
            Fail(kTypeRows[type], out[static_cast<size_t>(i)], check[static_cast<size_t>(i)]);
    // Plain and SSE2 segments agree.
    ZpEnvelopeSegmentsSelect(!sse);
    std::vector<double> other(kPoints);
    ZpEnvelopeComputer(e).FillDouble(other.data(), 0.0, dx, kPoints);
    for (int i = 0; i < kPoints; ++i)
        if (std::abs(out[static_cast<size_t>(i)] - other[static_cast<size_t>(i)]) > 1e-12)
            Fail("plain against SSE2", out[static_cast<size_t>(i)], other[static_cast<size_t>(i)]);
    ZpEnvelopeSegmentsSelect(true);
    state.counters["ns_per_point"] = mine * 1e9 / kPoints;
    state.counters["ns_per_point_table"] = theirs * 1e9 / kPoints;
    state.counters["ratio"] = mine / theirs;
}

// 256 samples of a 440 Hz generator (a table position step of 440 / 44100 periods).
void BM_SignalGeneratorBlock(benchmark::State& state)
{
    ZpSignalGenerator generator;
    generator.value = 7.3;
    generator.operations.Harmonic[1] = 0.3;
    generator.Update();
    constexpr int kBlock = 256;
    const double step = 440.0 / 44100.0;
    float out[kBlock], check[kBlock];
    double phase = 0.0, referencePhase = 0.0;
    auto ours = [&] {
        for (int i = 0; i < kBlock; ++i)
            out[i] = generator.GetValue(phase + i * step);
        phase = std::fmod(phase + kBlock * step, 1.0);
        benchmark::DoNotOptimize(out);
    };
    auto reference = [&] {
        InterpolateTable(check, generator.GetTable(), referencePhase, step, kBlock);
        referencePhase = std::fmod(referencePhase + kBlock * step, 1.0);
        benchmark::DoNotOptimize(check);
    };
    for (auto _ : state)
        ours();
    double mine = 0, theirs = 0;
    TimeInterleaved(ours, reference, &mine, &theirs);
    phase = referencePhase = 0.0;
    ours();
    reference();
    for (int i = 0; i < kBlock; ++i)
        if (std::abs(out[i] - check[i]) > 1e-6f)
            Fail("signal generator", out[i], check[i]);
    state.counters["ns_per_sample"] = mine * 1e9 / kBlock;
    state.counters["ns_per_sample_table"] = theirs * 1e9 / kBlock;
    state.counters["ratio"] = mine / theirs;
}

} // namespace

BENCHMARK(BM_EnvelopeFill)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1}})->ArgNames({"type", "sse2"});
BENCHMARK(BM_SignalGeneratorBlock);

BENCHMARK_MAIN();
