// The oscillator, stereo at 44.1 kHz in 256-sample blocks, in ns per sample: the product's block at
// its defaults and at its widest settings (width, dry mix, a pitch ramp), and the plug-in with both
// modulators in Pitch mode (each analysing the input and moving a parameter every sub-block), each
// beside a plain table-lookup loop of the same sine; and the host-facing pipeline beside the product
// called directly (the framework's share).
#include "bench/zp_bench_pair.h"
#include "products/common/zp_modulator_shell.h"
#include "products/zp_oscillator/zp_oscillator_effect.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Compares three ways of making the same sine: the product called directly, the product behind the
// whole plug-in, and a plain interpolated table. For each setting ReportAll builds two identical
// plug-ins, one for the pipeline and one whose product is called directly, and ReportCase checks
// the direct output against the table before timing the three in pairs. The signal is a fixed run
// of 64 blocks that the closures walk through in order. OscillatorBlock then measures single
// pipeline blocks under the benchmark library.
constexpr int32_t kBlock = 256;
constexpr int32_t kBlocks = 64;
constexpr int32_t kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
using Oscillator = ZpOscillatorAudioEffectPlugin;

// Channel counts, sample rate and block size are set before InitProcessing, so processing is
// initialised for the format the benchmark feeds.
std::unique_ptr<ZpModulatorShellPlugin> MakePlugin()
{
    auto plugin = std::make_unique<ZpModulatorShellPlugin>("ZpOscillator", &ZpOscillatorAudioEffectPluginInterface);
    plugin->Initialize("Zephane", 450, 100);
    plugin->SetChannelCounts(2, 2);
    plugin->SetSampleRate(kRate);
    plugin->SetMaxBlockSize(kBlock);
    plugin->InitProcessing();
    plugin->mMaxLFOBlockSize = 256;
    return plugin;
}

// The cast is unchecked. It holds because MakePlugin builds each shell with the oscillator's
// interface.
Oscillator& Product(ZpModulatorShellPlugin& plugin)
{
    return *static_cast<Oscillator*>(plugin.GetProduct());
}

struct Signal
{
    // Both channels hold 16,384 samples in one piece, so block k starts at k * 256.
    std::vector<float> mIn[2], mOut[2];
    Signal()
    {
        for (int c = 0; c < 2; c++)
        {
            mIn[c].resize(kBlock * kBlocks);
            mOut[c].resize(kBlock * kBlocks);
            for (size_t i = 0; i < mIn[c].size(); i++)
                mIn[c][i] = static_cast<float>(0.3 * std::sin(2.0 * kPi * 220.0 * static_cast<double>(i) / kRate));
        }
    }
};

// The same sine as a table of 8192 points read with linear interpolation, per channel at its own
// increment, with a constant wet gain and the dry input added.
struct PlainLoop
{
    std::vector<float> mTable;
    double mIncrement[2];
    float mWet;
    float mDry;
    // One entry beyond the 8192 points repeats the start of the cycle, so reading k + 1 at k =
    // 8191 stays inside the table and interpolates across the wrap.
    PlainLoop(double left, double right, double wet, double dry)
        : mTable(8193)
        , mIncrement{left, right}
        , mWet(static_cast<float>(wet))
        , mDry(static_cast<float>(dry))
    {
        for (int i = 0; i <= 8192; i++)
            mTable[static_cast<size_t>(i)] = static_cast<float>(std::sin(2.0 * kPi * i / 8192.0));
    }
    void operator()(Signal& s)
    {
        for (int c = 0; c < 2; c++)
        {
            // Phase restarts at 0 for each channel and on each call, so this loop produces the
            // same output every time it runs.
            double phase = 0.0;
            const float* in = s.mIn[c].data();
            float* out = s.mOut[c].data();
            for (size_t i = 0; i < s.mOut[c].size(); i++)
            {
                const double p = phase * 8192.0;
                const int64_t k = static_cast<int64_t>(p);
                const float f = static_cast<float>(p - static_cast<double>(k));
                // Linear interpolation over 8192 points errs by at most about 7e-8 of full scale,
                // far below the 1e-5 that ReportCase tolerates.
                const float v = mTable[static_cast<size_t>(k)] * (1.0f - f) + f * mTable[static_cast<size_t>(k + 1)];
                out[i] = v * mWet + in[i] * mDry;
                phase += mIncrement[c];
                // One subtraction is enough because the increments used here are well below one
                // cycle per sample. Phase stays under 1, which keeps k at 8191 or less.
                if (phase >= 1.0)
                    phase -= 1.0;
            }
        }
    }
};

bool ReportCase(const char* name, ZpModulatorShellPlugin& plugin, ZpModulatorShellPlugin& direct, PlainLoop plain)
{
    Oscillator& product = Product(direct);
    Signal a, b, c;
    auto ours = [&]() {
        for (int32_t k = 0; k < kBlocks; k++)
        {
            float* in[8] = {a.mIn[0].data() + k * kBlock, a.mIn[1].data() + k * kBlock};
            float* out[8] = {a.mOut[0].data() + k * kBlock, a.mOut[1].data() + k * kBlock};
            // Calls the product without going through the shell's ProcessAudio, so the difference
            // from the pipeline closure is the cost of the shell.
            product.ProcessAudio(nullptr, in, out, kBlock);
        }
    };
    auto reference = [&]() { plain(b); };
    // From phase 0 (and without ramps) both compute the same wave.
    direct.InitProcessing();
    // The outputs can be compared only on this first pass after InitProcessing. The plain loop
    // starts again from phase 0 on later calls, while the oscillator is not reset between them.
    ours();
    reference();
    bool same = true;
    for (int ch = 0; ch < 2; ch++)
        same = same && ZpBench::RelativeDifference(a.mOut[ch], b.mOut[ch], a.mOut[ch].size()) < 1e-5;
    const ZpBench::PairResult kernel = ZpBench::RunPair(ours, reference, 15, 4);
    // The unit counts samples of both channels: 2 * 256 * 64 = 32,768 per run.
    const ZpBench::Unit unit = ZpBench::PerOperation(2.0 * kBlock * kBlocks);
    bool ok = ZpBench::ReportPair(name, "plain table-lookup loop", kernel, unit, same);
    auto pipeline = [&]() {
        for (int32_t k = 0; k < kBlocks; k++)
        {
            float* in[128] = {c.mIn[0].data() + k * kBlock, c.mIn[1].data() + k * kBlock};
            float* out[128] = {c.mOut[0].data() + k * kBlock, c.mOut[1].data() + k * kBlock};
            // Uses the other plug-in, so the pipeline and the direct calls never advance each
            // other's state.
            plugin.ProcessAudio(in, out, kBlock);
        }
    };
    const ZpBench::PairResult share = ZpBench::RunPair(pipeline, ours, 15, 4);
    char label[96];
    std::snprintf(label, sizeof(label), "%s, pipeline", name);
    ok = ZpBench::ReportPair(label, "the product called directly", share, unit, true) && ok;
    // A pipeline at 5 ns beside 4 ns for the direct call gives a share of 20 %. The test on mOurs
    // avoids dividing by zero.
    std::printf("%-36s framework's share of the total (the modulators' included) %.1f%%\n", "",
                share.mOurs > 0 ? 100.0 * (share.mOurs - share.mReference) / share.mOurs : 0.0);
    // The pipeline against the plain loop as well, for the case with modulators.
    const ZpBench::PairResult whole = ZpBench::RunPair(pipeline, reference, 15, 4);
    std::snprintf(label, sizeof(label), "%s, whole plug-in", name);
    ok = ZpBench::ReportPair(label, "plain table-lookup loop", whole, unit, true) && ok;
    return ok;
}

// Takes a value in the parameter's own units and maps it linearly to 0..1, as SetParameter is
// given here: 12 in a range of 0 to 24 becomes 0.5. Other kinds of record pass through unchanged.
void Set(ZpModulatorShellPlugin& plugin, int32_t record, double value)
{
    const ZpEffectParameter& r = Product(plugin).GetRecord(record);
    double x = value;
    if (r.mKind == kZpParameterReal)
        x = (value - r.mReal.mMinimum) / (r.mReal.mMaximum - r.mReal.mMinimum);
    else if (r.mKind == kZpParameterInteger)
        x = (value - r.mInteger.mMinimum) / (r.mInteger.mMaximum - r.mInteger.mMinimum);
    plugin.SetParameter(record, x);
}

// Both modulators in Pitch mode at an accuracy (0.8 by default; 1 analyses a frame every 4 samples):
// one on Pitch, one on Cents.
void PitchModulators(ZpModulatorShellPlugin& plugin, double accuracy)
{
    const int32_t targets[2] = {Oscillator::kPitch, Oscillator::kCents};
    // Each modulator drives its own target through slot 0, and is enabled only once its mode,
    // accuracy and target are set.
    for (int32_t m = 0; m < 2; m++)
    {
        ZpLFO& lfo = plugin.GetModulator(m);
        lfo.mode = kZpLFOPitch;
        lfo.pitch.Accuracy.mReal.mValue = accuracy;
        lfo.ChangeTargetParameter(0, targets[m]);
        lfo.SwitchEnabled(true);
    }
}

bool ReportAll()
{
    // Cycles per sample: 523.25 / 44100 is about 0.01187.
    const double f72 = 523.2511306011972 / kRate;
    bool ok = true;
    {
        auto plugin = MakePlugin();
        auto direct = MakePlugin();
        // ReportCase stands before && ok so that a failed case does not stop the later ones from
        // running.
        ok = ReportCase("oscillator, default", *plugin, *direct, PlainLoop(f72, f72, 0.5, 0.0)) && ok;
    }
    {
        auto plugin = MakePlugin();
        auto direct = MakePlugin();
        // Both plug-ins need the same settings, or the measured share would include a difference
        // in the work of the product itself.
        for (ZpModulatorShellPlugin* p : {plugin.get(), direct.get()})
        {
            Set(*p, Oscillator::kWidth, 12.0);
            Set(*p, Oscillator::kDry, 1.0);
        }
        // A width of 12 is matched by moving the channels half an octave down and up: about 370 Hz
        // on the left and 740 Hz on the right. The dry gain of 1 adds the input unscaled.
        ok = ReportCase("oscillator, width 12 and dry", *plugin, *direct,
                        PlainLoop(f72 * std::pow(2.0, -0.5), f72 * std::pow(2.0, 0.5), 0.5, 1.0)) &&
             ok;
    }
    for (double accuracy : {0.8, 1.0})
    {
        auto plugin = MakePlugin();
        auto direct = MakePlugin();
        PitchModulators(*plugin, accuracy);
        PitchModulators(*direct, accuracy);
        char name[64];
        std::snprintf(name, sizeof(name), "oscillator, 2 Pitch modulators %.0f%%", accuracy * 100.0);
        ok = ReportCase(name, *plugin, *direct, PlainLoop(f72, f72, 0.5, 0.0)) && ok;
    }
    return ok;
}

void OscillatorBlock(benchmark::State& state)
{
    auto plugin = MakePlugin();
    if (state.range(0) != 0)
        PitchModulators(*plugin, 0.8);
    Signal s;
    for (auto _ : state)
    {
        // The first block of the signal is fed on each iteration; the remaining pointers in the
        // arrays are null.
        float* in[128] = {s.mIn[0].data(), s.mIn[1].data()};
        float* out[128] = {s.mOut[0].data(), s.mOut[1].data()};
        plugin->ProcessAudio(in, out, kBlock);
        benchmark::DoNotOptimize(s.mOut[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * kBlock * 2);
}
BENCHMARK(OscillatorBlock)->Arg(0)->Arg(1);

} // namespace

int main(int argc, char** argv)
{
    return ZpBench::RunPairsAndBenchmarks(argc, argv, [] { return ReportAll(); });
}
