// The modulation products' processing, stereo at 44.1 kHz in 256-sample blocks, in ns per sample:
// each product's block at its default and its worst-case settings beside a plain loop of the
// same formulas (the LFO by std::sin instead of the shape table), and the product through the
// host-facing pipeline beside the product called directly (the pipeline's share).
#include "bench/zp_bench_pair.h"
#include "plugin/framework/zp_effect_adapter.h"
#include "products/zp_autopan/zp_autopan_effect.h"
#include "products/zp_freq_shifter/zp_freq_shifter_effect.h"
#include "products/zp_phaser/zp_phaser_effect.h"
#include "products/zp_ring_modulator/zp_ring_modulator_effect.h"
#include "products/zp_tremolo/zp_tremolo_effect.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kBlock = 256;
constexpr int32_t kBlocks = 64;
// An integer here, so the time formulas below convert the sample index to double before dividing
// by it.
constexpr int32_t kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
using Interface = intptr_t (*)(void*, int32_t, ZpPluginArguments*);
using Plugin = ZpAudioEffectPluginToAudioPluginAdapter;

// Channel counts, rate and block size are set before InitProcessing; the cases change parameters
// afterwards, on the running plug-in.
std::unique_ptr<Plugin> MakePlugin(const char* name, Interface function)
{
    auto plugin = std::make_unique<Plugin>(name, function);
    plugin->Initialize();
    plugin->SetChannelCounts(2, 2);
    plugin->SetSampleRate(kRate);
    plugin->SetMaxBlockSize(kBlock);
    plugin->InitProcessing();
    return plugin;
}

struct Signal
{
    std::vector<float> mIn[2], mOut[2];
    Signal()
    {
        for (int c = 0; c < 2; c++)
        {
            mIn[c].resize(kBlock * kBlocks);
            mOut[c].resize(kBlock * kBlocks);
            // Both channels get a sine whose angle factor climbs for 977 samples and restarts; c +
            // 1 keeps left and right different, which the auto-pan's cross-mixing needs to be a
            // fair load.
            for (size_t i = 0; i < mIn[c].size(); i++)
                mIn[c][i] = static_cast<float>(0.3 * std::sin(0.001 * i * (i % 977 + c + 1)));
        }
    }
};

// The plain side: the whole signal, both channels, into out.
using PlainLoop = std::function<void(const Signal& s, Signal& out)>;

// A record set in product units (normalised for the host).
void Set(Plugin& plugin, int32_t index, double value)
{
    // index counts the product's records, while SetParameter counts the exposed value parameters,
    // so the records before index that qualify are counted. With record 1 hidden, record 2 becomes
    // host parameter 1. The record named by index must itself be exposed, or the value would land
    // on a later parameter.
    auto& product = *static_cast<ZpAudioEffectPlugin*>(plugin.GetProduct());
    int32_t exposed = 0;
    for (int32_t r = 0; r < index; r++)
    {
        const ZpEffectParameter* p = product.GetDescription().GetRecord(r);
        if ((p->mFlags & kZpParameterExposed) != 0 && p->mKind >= kZpParameterReal && p->mKind <= kZpParameterBoolean)
            exposed++;
    }
    const ZpEffectParameter& r = *product.GetDescription().GetRecord(index);
    // Real and integer records are scaled to 0..1 over their range: 5 in a range of 0 to 20
    // becomes 0.25. Other kinds, such as a boolean's 0 or 1, pass unchanged.
    double x = value;
    if (r.mKind == kZpParameterReal)
        x = (value - r.mReal.mMinimum) / (r.mReal.mMaximum - r.mReal.mMinimum);
    else if (r.mKind == kZpParameterInteger)
        x = (value - r.mInteger.mMinimum) / (r.mInteger.mMaximum - r.mInteger.mMinimum);
    plugin.SetParameter(exposed, x);
}

// Measures two pairs: the direct product against the plain loop, then the whole adapter against
// the direct product. Each road has its own signal (a, b, c), and plugin and direct must be
// separate instances set alike, since each carries its processing state from run to run.
bool ReportCase(const char* name, Plugin& plugin, Plugin& direct, const PlainLoop& plain)
{
    auto& product = *static_cast<ZpAudioEffectPlugin*>(direct.GetProduct());
    Signal a, b, c;
    auto ours = [&]() {
        for (int32_t k = 0; k < kBlocks; k++)
        {
            // The entries beyond the two channels are null.
            float* in[8] = {a.mIn[0].data() + k * kBlock, a.mIn[1].data() + k * kBlock};
            float* out[8] = {a.mOut[0].data() + k * kBlock, a.mOut[1].data() + k * kBlock};
            product.ProcessAudio(nullptr, in, out, kBlock);
        }
    };
    // b is both source and target: the loops read mIn and write mOut, so the input stays the same
    // for the next run.
    auto reference = [&]() { plain(b, b); };
    const ZpBench::PairResult kernel = ZpBench::RunPair(ours, reference, 15, 4);
    const ZpBench::Unit unit = ZpBench::PerOperation(2.0 * kBlock * kBlocks);
    bool ok = ZpBench::ReportPair(name, "plain loop of the formulas", kernel, unit, true);
    auto pipeline = [&]() {
        for (int32_t k = 0; k < kBlocks; k++)
        {
            float* in[128] = {c.mIn[0].data() + k * kBlock, c.mIn[1].data() + k * kBlock};
            float* out[128] = {c.mOut[0].data() + k * kBlock, c.mOut[1].data() + k * kBlock};
            plugin.ProcessAudio(in, out, kBlock);
        }
    };
    // The direct product is measured anew here rather than taken from the first pair, so both
    // times of the share come from the same interleaved rounds.
    const ZpBench::PairResult share = ZpBench::RunPair(pipeline, ours, 15, 4);
    char label[96];
    std::snprintf(label, sizeof(label), "%s, pipeline", name);
    ok = ZpBench::ReportPair(label, "the product called directly", share, unit, true) && ok;
    // In this pair mOurs is the pipeline and mReference the direct call: 10 against 8 gives a
    // share of 20 %. Noise can make it negative, and a zero time prints 0.
    std::printf("%-36s pipeline share of the total %.1f%%\n", "",
                share.mOurs > 0 ? 100.0 * (share.mOurs - share.mReference) / share.mOurs : 0.0);
    return ok;
}

// Runs one product's case: both plug-ins configured alike.
bool Case(const char* name, const char* product, Interface function, const std::function<void(Plugin&)>& configure,
          const PlainLoop& plain)
{
    // Two instances keep the pipeline's runs from advancing the state of the product that is
    // called directly.
    auto plugin = MakePlugin(product, function);
    auto direct = MakePlugin(product, function);
    configure(*plugin);
    configure(*direct);
    return ReportCase(name, *plugin, *direct, plain);
}

// x times a sine at f (phase offset 0.1 per channel), or two oscillators one after the other.
PlainLoop RingLoop(bool both)
{
    return [both](const Signal& s, Signal& out) {
        for (int c = 0; c < 2; c++)
            for (size_t i = 0; i < s.mIn[c].size(); i++)
            {
                const double t = static_cast<double>(i) / kRate;
                // The tiny offset keeps silent input from producing denormal numbers, which are
                // slow on many processors; the loops below add it for the same reason.
                double x = s.mIn[c][i] + 1e-15;
                x *= std::sin(2.0 * kPi * (1000.0 * t + 0.1 * c));
                if (both)
                    x = (x + 1e-15) * std::sin(2.0 * kPi * (3000.0 * t + 0.1 * c));
                out.mOut[c][i] = static_cast<float>(x);
            }
    };
}

PlainLoop TremoloLoop(double depth, double rate, double difference)
{
    return [=](const Signal& s, Signal& out) {
        for (int c = 0; c < 2; c++)
            for (size_t i = 0; i < s.mIn[c].size(); i++)
            {
                // Phases count in turns, so a difference of 0.25 puts the right channel a quarter
                // period ahead.
                const double p = rate * static_cast<double>(i) / kRate + c * difference;
                const double r = (std::sin(2.0 * kPi * p) + 1.0) * 0.5;
                // r runs from 0 to 1, so the gain swings between 1 - depth and 1: a depth of 0.4
                // gives 0.6 to 1.
                out.mOut[c][i] = static_cast<float>((1.0 - (1.0 - r) * depth) * s.mIn[c][i]);
            }
    };
}

PlainLoop AutopanLoop(double depth, double rate, double law)
{
    return [=](const Signal& s, Signal& out) {
        // The law in dB becomes the gain at full deflection: 6 gives 1, so h stays 1 throughout,
        // and 0 gives about 0.501.
        const double k = std::pow(10.0, (law - 6.0) * 0.05);
        for (size_t i = 0; i < s.mIn[0].size(); i++)
        {
            const double e = std::sin(2.0 * kPi * rate * static_cast<double>(i) / kRate) * depth;
            const double m = std::abs(e);
            const double h = k * m + (1.0 - m);
            const double a = s.mIn[0][i] + 1e-15, b = s.mIn[1][i] + 1e-15;
            // A positive e pans right: the left channel fades by 1 - e and the same share of it is
            // added to the right. A negative e does the mirror image. At e = 1 the left is silent
            // and the right carries (a + b) * h.
            out.mOut[0][i] = static_cast<float>(e >= 0.0 ? a * (1.0 - e) * h : (a + b * m) * h);
            out.mOut[1][i] = static_cast<float>(e >= 0.0 ? (b + a * e) * h : b * (1.0 - m) * h);
        }
    };
}

PlainLoop PhaserLoop(int stages, double feedback)
{
    return [=](const Signal& s, Signal& out) {
        // The sweep's ends, 400 and 1600 Hz, as fractions of half the sample rate: about 0.018 and
        // 0.073.
        const double l = 2.0 * 400.0 / kRate, h = 2.0 * 1600.0 / kRate;
        for (int c = 0; c < 2; c++)
        {
            // One state per stage, so stages may be at most 10; Mode 10 uses them all.
            double state[10] = {};
            double y = 0.0;
            for (size_t i = 0; i < s.mIn[c].size(); i++)
            {
                const double x = s.mIn[c][i] + 1e-15;
                // 1.5 turns amount to half a turn, so the right channel sweeps opposite to the
                // left.
                const double t = std::sin(2.0 * kPi * (2.0 * static_cast<double>(i) / kRate + 1.5 * c));
                const double w = l + (t + 1.0) * 0.5 * (h - l);
                // The coefficient follows the sweep sample by sample, from about 0.964 at the low
                // end to 0.865 at the high end.
                const double a = (1.0 - w) / (1.0 + w);
                // y is still the cascade's output of the previous sample, so the feedback has a
                // delay of one sample.
                double u = x + feedback * y;
                for (int k = 0; k < stages; k++)
                {
                    // A first-order all-pass with a single state: it turns the phase and leaves
                    // the level alone. The notches arise from the mix with x below.
                    const double v = state[k] - a * u;
                    state[k] = u + a * v;
                    u = v;
                }
                y = u;
                out.mOut[c][i] = static_cast<float>(x * 0.6 + u * 0.4);
            }
        }
    };
}

// The shifter's sections and prefilter in direct form, the oscillator by std::sin and std::cos,
// a feedback ring of the product's length.
PlainLoop ShifterLoop(const ZpFrequencyShifterAudioEffectPlugin& product, double feedback)
{
    // product is captured by reference and read at each run, so it must outlive the loop, and
    // settings made before the run take effect here too.
    return [&product, feedback](const Signal& s, Signal& out) {
        const int32_t length = product.GetDelayLength();
        for (int c = 0; c < 2; c++)
        {
            // The ring and all filter states start from silence in every run, and the ring's
            // allocation is part of the measured time.
            std::vector<float> ring(static_cast<size_t>(length), 0.0f);
            size_t position = 0;
            double sections[8][4] = {}, prefilter[4][4] = {};
            const double* f = product.GetPrefilter(c);
            const bool filtered = product.NeedsPrefilter(c);
            const double hertz = product.GetShift(c);
            // z holds the last two inputs, then the last two outputs. k[0], k[3] and k[1] weigh
            // the input now, one and two samples back; k[4] and k[2] weigh the outputs one and two
            // back and are added, so their signs are already turned.
            auto run = [](const double* k, double* z, double x) {
                const double y = k[0] * x + k[3] * z[0] + k[1] * z[1] + k[4] * z[2] + k[2] * z[3] + 1e-15;
                // The older slot is filled first; the other way round, both would hold the newest
                // value.
                z[1] = z[0];
                z[0] = x;
                z[3] = z[2];
                z[2] = y;
                return y;
            };
            for (size_t i = 0; i < s.mIn[c].size(); i++)
            {
                const double x = s.mIn[c][i];
                // The slot at position is overwritten at the end of this sample, so here it still
                // holds the output from length samples ago.
                double u = x + feedback * ring[position];
                if (filtered)
                    for (auto& z : prefilter)
                        u = run(f, z, u);
                // Both branches start from the same u: sections 0 to 3 feed the cosine, sections 4
                // to 7 the sine.
                double b = u, a = u;
                for (int k = 0; k < 4; k++)
                    b = run(product.GetSection(k), sections[k], b);
                for (int k = 4; k < 8; k++)
                    a = run(product.GetSection(k), sections[k], a);
                // The angle comes from the sample index rather than a running sum, so no rounding
                // error builds up; it restarts at 0 in every run.
                const double phi = 2.0 * kPi * hertz * static_cast<double>(i) / kRate;
                // When the branches are a quarter turn apart, this sum keeps one sideband and
                // cancels the other. At a shift of 0 Hz the sine is 0 and the cosine 1, so just b
                // passes.
                const double y = a * std::sin(phi) + b * std::cos(phi) + 1e-15;
                out.mOut[c][i] = static_cast<float>(y);
                ring[position] = static_cast<float>(y);
                position = (position + 1) % static_cast<size_t>(length);
            }
        }
    };
}

bool ReportAll()
{
    using Ring = ZpRingModulatorAudioEffectPlugin;
    using Tremolo = ZpTremoloAudioEffectPlugin;
    using Autopan = ZpAutopanAudioEffectPlugin;
    using Phaser = ZpPhaserAudioEffectPlugin;
    using Shifter = ZpFrequencyShifterAudioEffectPlugin;
    // The numbers given to each plain loop repeat the product's settings by hand, so a changed Set
    // call or product default needs the same change in the loop. Each later case is called before
    // && ok, so a failure does not skip it.
    bool ok = Case("ring modulator, default", "ZpRingModulator", &ZpRingModulatorAudioEffectPluginInterface,
                   [](Plugin&) {}, RingLoop(false));
    ok = Case("ring modulator, both oscillators", "ZpRingModulator", &ZpRingModulatorAudioEffectPluginInterface,
              [](Plugin& p) {
                  Set(p, Ring::kEnable1, 1.0);
                  // The frequency record holds a base-10 logarithm: 3000 Hz is about 3.477. The
                  // tremolo's rate below is set the same way.
                  Set(p, Ring::kFrequency1, std::log10(3000.0));
              },
              RingLoop(true)) && ok;
    ok = Case("tremolo, default", "ZpTremolo", &ZpTremoloAudioEffectPluginInterface, [](Plugin&) {},
              TremoloLoop(0.4, 4.0, 0.0)) && ok;
    ok = Case("tremolo, 20 Hz and phase difference", "ZpTremolo", &ZpTremoloAudioEffectPluginInterface,
              [](Plugin& p) {
                  Set(p, Tremolo::kRate, std::log10(20.0));
                  Set(p, Tremolo::kPhaseDifference, 0.25);
                  Set(p, Tremolo::kDepth, 1.0);
              },
              TremoloLoop(1.0, 20.0, 0.25)) && ok;
    ok = Case("auto-pan, default", "ZpAutopan", &ZpAutopanAudioEffectPluginInterface, [](Plugin&) {},
              AutopanLoop(0.4, 4.0, 6.0)) && ok;
    ok = Case("auto-pan, depth 1 and 0 dB law", "ZpAutopan", &ZpAutopanAudioEffectPluginInterface,
              [](Plugin& p) {
                  Set(p, Autopan::kDepth, 1.0);
                  Set(p, Autopan::kPanLaw, 0.0);
              },
              AutopanLoop(1.0, 4.0, 0.0)) && ok;
    ok = Case("phaser, default (Mode 6)", "ZpPhaser", &ZpPhaserAudioEffectPluginInterface, [](Plugin&) {},
              PhaserLoop(6, 0.49)) && ok;
    // The feedback is not touched here, so the loop keeps the 0.49 of the default case and differs
    // in its stage count alone.
    ok = Case("phaser, Mode 10", "ZpPhaser", &ZpPhaserAudioEffectPluginInterface,
              [](Plugin& p) { Set(p, Phaser::kMode, 10); }, PhaserLoop(10, 0.49)) && ok;
    {
        // Built here and not through Case, because the plain loop needs the product of the direct
        // instance. Both live until the end of the block, after the last run that reads them.
        auto shifter = MakePlugin("ZpFreqShifter", &ZpFrequencyShifterAudioEffectPluginInterface);
        auto direct = MakePlugin("ZpFreqShifter", &ZpFrequencyShifterAudioEffectPluginInterface);
        ok = ReportCase("frequency shifter, default", *shifter, *direct,
                        ShifterLoop(*static_cast<Shifter*>(direct->GetProduct()), 0.0)) && ok;
    }
    {
        auto shifter = MakePlugin("ZpFreqShifter", &ZpFrequencyShifterAudioEffectPluginInterface);
        auto direct = MakePlugin("ZpFreqShifter", &ZpFrequencyShifterAudioEffectPluginInterface);
        // Both instances get the same settings. The plain loop reads the resulting shift and
        // prefilter from the product, but its feedback of 0.5 is passed separately and must match.
        for (Plugin* p : {shifter.get(), direct.get()})
        {
            Set(*p, Shifter::kShift, 0.4);
            Set(*p, Shifter::kFeedback, 0.5);
        }
        ok = ReportCase("frequency shifter, feedback, prefilter", *shifter, *direct,
                        ShifterLoop(*static_cast<Shifter*>(direct->GetProduct()), 0.5)) && ok;
    }
    return ok;
}

void TremoloBlock(benchmark::State& state)
{
    auto plugin = MakePlugin("ZpTremolo", &ZpTremoloAudioEffectPluginInterface);
    auto& product = *static_cast<ZpAudioEffectPlugin*>(plugin->GetProduct());
    Signal s;
    for (auto _ : state)
    {
        // Each iteration processes the first 256 samples of the signal again, while the product's
        // own state runs on.
        float* in[8] = {s.mIn[0].data(), s.mIn[1].data()};
        float* out[8] = {s.mOut[0].data(), s.mOut[1].data()};
        product.ProcessAudio(nullptr, in, out, kBlock);
        benchmark::DoNotOptimize(s.mOut[0][0]);
    }
    // One block of two channels per iteration: 512 samples.
    state.SetItemsProcessed(state.iterations() * kBlock * 2);
}
BENCHMARK(TremoloBlock);

} // namespace

int main(int argc, char** argv)
{
    return ZpBench::RunPairsAndBenchmarks(argc, argv, [] { return ReportAll(); });
}
