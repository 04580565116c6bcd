// The flanger's and the vibrato's processing, stereo at 44.1 kHz in 256-sample blocks, in ns per
// sample, with the cubic and with the sinc read (the flanger's worst case adds saturation, the jet,
// feedback and a range glide), each beside a plain loop: a swept delay read by linear
// interpolation from a ring, the sweep looked up in the same LFO table.
#include "bench/zp_bench_pair.h"
#include "dsp/kernels/zp_signal_shapes.h"
#include "products/zp_flanger/zp_flanger_processor.h"
#include "products/zp_vibrato/zp_vibrato_processor.h"

#include <cmath>
#include <vector>

namespace {

// One run covers 256 * 64 = 16384 samples per channel, about 0.37 s of sound, so the ns figures
// divide by 32768 samples for the two channels.
constexpr int32_t kBlock = 256;
constexpr int32_t kBlocks = 64;
constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;

struct Signal
{
    // One sine period in 8192 points, and a closing point equal to the first (i % 8192), so that
    // interpolating past the last point needs no wrap.
    float mTable[8193];
    std::vector<float> mIn[2], mOut[2];
    Signal()
    {
        for (int32_t i = 0; i <= 8192; i++)
            mTable[i] = static_cast<float>(std::sin(2.0 * kPi * (i % 8192) / 8192.0));
        for (int c = 0; c < 2; c++)
        {
            mIn[c].resize(kBlock * kBlocks);
            mOut[c].resize(kBlock * kBlocks);
            // i % 977 makes the angle's factor climb and fall back every 977 samples, and c + 1
            // gives the two channels different signals.
            for (size_t i = 0; i < mIn[c].size(); i++)
                mIn[c][i] = static_cast<float>(0.3 * std::sin(0.001 * i * (i % 977 + c + 1)));
        }
    }
};

// The plain loop: ring of 1024 floats, delay 20 + 10 (1 - LFO) samples, linear interpolation.
class Plain
{
public:
    explicit Plain(const float* table) : mTable(table) {}
    // Call channel 0 and then channel 1 for the same block: both start from the stored phase,
    // which moves on after channel 1, so the two channels get the same sweep.
    void Process(const float* in, float* out, int32_t count, int channel)
    {
        float* ring = mRing[channel];
        double phase = mPhase;
        for (int32_t i = 0; i < count; i++)
        {
            // The table's sine runs from -1 to 1, so the delay lies between 40 and 20 samples; at
            // phase 0 it is 30.
            const double delay = 20.0 + 10.0 * (1.0 - ZpSignalTableValue(mTable, phase));
            phase += 0.2 / kRate;
            const double at = mHead[channel] - delay;
            // floor rounds down for negative positions too: the very first sample reads at -30,
            // and -30 & 1023 is 994, a ring entry that is still zero.
            const int32_t whole = static_cast<int32_t>(std::floor(at));
            const double u = at - whole;
            // With a delay of at least 20, whole + 1 lies 19 or more samples behind the head, so
            // both points were written before this sample is stored.
            const float a = ring[whole & 1023], b = ring[(whole + 1) & 1023];
            ring[mHead[channel] & 1023] = in[i];
            mHead[channel]++;
            out[i] = static_cast<float>(a + u * (b - a));
        }
        if (channel == 1)
            mPhase = std::fmod(phase, 1.0);
    }

private:
    const float* mTable;
    float mRing[2][1024] = {};
    int32_t mHead[2] = {0, 0};
    double mPhase = 0.0;
};

template <class Processor>
void RunBlocks(Processor& p, Signal& s)
{
    for (int32_t k = 0; k < kBlocks; k++)
    {
        const float* in[2] = {s.mIn[0].data() + k * kBlock, s.mIn[1].data() + k * kBlock};
        float* out[2] = {s.mOut[0].data() + k * kBlock, s.mOut[1].data() + k * kBlock};
        p.Process(in, out, kBlock);
    }
}

// Signal b gives the plain loop its own buffers and table. prepare is timed with the processor,
// once per run of 64 blocks, and both sides keep their state from run to run.
template <class Processor>
bool Report(const char* label, Processor& p, Signal& a, const std::function<void()>& prepare)
{
    Signal b;
    Plain plain(b.mTable);
    auto ours = [&]() {
        prepare();
        RunBlocks(p, a);
    };
    auto reference = [&]() {
        for (int32_t k = 0; k < kBlocks; k++)
            for (int c = 0; c < 2; c++)
                plain.Process(b.mIn[c].data() + k * kBlock, b.mOut[c].data() + k * kBlock, kBlock, c);
    };
    const ZpBench::PairResult result = ZpBench::RunPair(ours, reference, 15, 4);
    return ZpBench::ReportPair(label, "plain linear fractional delay", result,
                               ZpBench::PerOperation(2.0 * kBlock * kBlocks), true);
}

bool ReportFlanger(bool sinc, bool worst)
{
    Signal a;
    ZpFlangerProcessor p(a.mTable);
    p.Init(2, kRate);
    ZpFlangerSettings s;
    s.sinc = sinc;
    if (worst)
    {
        s.saturation = 0.5;
        s.jet = 0.6;
        s.feedback = 0.7;
        s.phaseDifference = 0.25;
    }
    p.Prepare(s);
    bool up = false;
    auto prepare = [&]() {
        if (!worst)
            return;
        // A range that keeps gliding: the target moves each run.
        s.range = up ? 0.009 : 0.001;
        // The first run aims at 0.001, the next at 0.009, and so on in turn.
        up = !up;
        p.Prepare(s);
    };
    // The worst case is labelled sinc whatever the flag says, so pass worst together with sinc.
    const char* label = worst ? "flanger sinc, every stage" : (sinc ? "flanger sinc" : "flanger cubic");
    return Report(label, p, a, prepare);
}

bool ReportVibrato(bool sinc)
{
    Signal a;
    ZpVibratoProcessor p(a.mTable);
    p.Init(2, kRate);
    ZpVibratoSettings s;
    s.sinc = sinc;
    s.tremolo = 0.3;
    p.Prepare(s);
    return Report(sinc ? "vibrato sinc + tremolo" : "vibrato cubic + tremolo", p, a, [] {});
}

void FlangerBlock(benchmark::State& state)
{
    Signal a;
    ZpFlangerProcessor p(a.mTable);
    p.Init(2, kRate);
    ZpFlangerSettings s;
    s.sinc = state.range(0) != 0;
    p.Prepare(s);
    for (auto _ : state)
        RunBlocks(p, a);
    // One iteration is a run of 64 blocks, not one block.
    state.SetItemsProcessed(state.iterations() * 2 * kBlock * kBlocks);
}
BENCHMARK(FlangerBlock)->Arg(0)->Arg(1);

} // namespace

int main(int argc, char** argv)
{
    return ZpBench::RunPairsAndBenchmarks(argc, argv, [] {
        bool ok = ReportFlanger(false, false);
        // The report stands before && ok so that it still runs after an earlier failure.
        ok = ReportFlanger(true, false) && ok;
        ok = ReportFlanger(true, true) && ok;
        ok = ReportVibrato(false) && ok;
        ok = ReportVibrato(true) && ok;
        return ok;
    });
}
