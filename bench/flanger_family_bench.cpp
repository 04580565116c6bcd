// The flanger's and the vibrato's processing, stereo at 44.1 kHz in 256-sample blocks, in ns per
// sample: each product with the cubic and with the windowed-sinc read (the flanger also at its
// worst case: sinc, saturation, jet, feedback and a gliding range) beside a plain loop of the same
// read (a ring, the LFO by std::sin, Catmull-Rom written out, or the 37 taps interpolated from the
// kernel table one by one), and the product through the host-facing pipeline beside the product
// called directly (the framework's share).
#include "bench/zp_bench_pair.h"
#include "products/common/zp_delay_line.h"
#include "products/common/zp_flanger_family.h"
#include "products/zp_flanger/zp_flanger_effect.h"
#include "products/zp_vibrato/zp_vibrato_effect.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kBlock = 256;
constexpr int32_t kBlocks = 64;
constexpr int32_t kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
using Interface = intptr_t (*)(void*, int32_t, ZpPluginArguments*);
using Plugin = ZpFlangerFamilyPlugin;

// Builds a plug-in of the given product with the host's setup calls in order: names and channel
// counts, then rate and block size, and InitProcessing after them. The choice of read, windowed
// sinc or cubic, is made last. The caller owns the result.
std::unique_ptr<Plugin> MakePlugin(const char* name, Interface function, bool sinc)
{
    auto plugin = std::make_unique<Plugin>(name, function);
    plugin->Initialize("Zephane", 440, 100);
    plugin->SetChannelCounts(2, 2);
    plugin->SetSampleRate(kRate);
    plugin->SetMaxBlockSize(kBlock);
    plugin->InitProcessing();
    plugin->SetSinc(sinc);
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
            // The factor i % 977 makes a sweep that starts afresh every 977 samples, and adding c
            // makes the two channels differ. The peak stays at 0.3.
            for (size_t i = 0; i < mIn[c].size(); i++)
                mIn[c][i] = static_cast<float>(0.3 * std::sin(0.001 * i * (i % 977 + c + 1)));
        }
    }
};

// Sets the parameter at record number index to a value in its own unit. Two conversions are
// needed: from the record number to the number among exposed parameters, and from a real value to
// the 0..1 scale. The record named by index must itself be exposed, or the count would point at a
// different parameter.
void Set(Plugin& plugin, int32_t index, double value)
{
    auto& product = *plugin.GetProduct();
    int32_t exposed = 0;
    for (int32_t r = 0; r < index; r++)
    {
        const ZpEffectParameter* p = product.GetDescription().GetRecord(r);
        // Counts the exposed records that come before index. The kind test is a range check, so it
        // relies on the numeric order of the kinds from kZpParameterReal to kZpParameterBoolean.
        if ((p->mFlags & kZpParameterExposed) != 0 && p->mKind >= kZpParameterReal && p->mKind <= kZpParameterBoolean)
            exposed++;
    }
    const ZpEffectParameter& r = *product.GetDescription().GetRecord(index);
    double x = value;
    // A real value is mapped linearly: in a range of -1 to 1, the value 0.5 becomes (0.5 + 1) / 2
    // = 0.75. The range must not be empty, because its width is the divisor. Integers,
    // enumerations and booleans pass unscaled.
    if (r.mKind == kZpParameterReal)
        x = (value - r.mReal.mMinimum) / (r.mReal.mMaximum - r.mReal.mMinimum);
    else if (r.mKind == kZpParameterInteger || r.mKind == kZpParameterEnumeration)
        x = value;
    plugin.SetParameter(exposed, x);
}

// The plain side: one fractional read per sample from a ring at delay base + (1 - sin) depth,
// written out without tables of windows or phases.
struct PlainRead
{
    bool mSinc;
    // Base and depth are in samples, the rate in Hz. The delay swings from mBase to mBase + 2 *
    // mDepth, so 20 and 80 give 20 to 180 samples.
    double mBase, mDepth, mRate;

    void operator()(const Signal& s, Signal& out) const
    {
        const double* h = ZpAudioFilters::SincTable();
        // The ring must be longer than the greatest delay plus the 18 taps behind it. The largest
        // setting here, 180 samples, leaves ample room.
        const int32_t n = 2048;
        for (int c = 0; c < 2; c++)
        {
            // Each channel of each pass starts from a silent ring, and the LFO phase comes from
            // the sample index, so repeated passes compute the same output.
            std::vector<float> ring(static_cast<size_t>(n), 0.0f);
            int32_t head = 0;
            for (size_t i = 0; i < s.mIn[c].size(); i++)
            {
                const double d = mBase + (1.0 - std::sin(2.0 * kPi * mRate * static_cast<double>(i) / kRate)) * mDepth;
                // Adding 2 * n keeps the position positive, so the cast rounds down and the modulo
                // gives a valid slot. With head 0 and a delay of 39.28, p is 4056.72, which gives
                // k = 4056, f = 0.72 and slot 4056 - 2048 = 2008.
                const double p = head - d + 2 * n;
                const int32_t k = static_cast<int32_t>(p);
                const double f = p - k;
                auto at = [&](int32_t j) { return static_cast<double>(ring[static_cast<size_t>((k + j) % n)]); };
                double y = 0.0;
                // The 37 taps reach 18 samples ahead of k. The delay must therefore stay above 18
                // samples, or the loop would read slots not yet written in this turn of the ring.
                if (mSinc)
                    for (int32_t j = -18; j <= 18; j++)
                    {
                        // The table has 128 steps per sample and is indexed by distance, so one
                        // half of the symmetric kernel serves both sides. For j = 0 and f = 0.3, x
                        // is 38.4, and the weight is 0.6 * h[38] + 0.4 * h[39].
                        const double x = std::abs(j - f) * 128.0;
                        const int32_t m = static_cast<int32_t>(x);
                        const double u = x - m;
                        y += at(j) * ((1.0 - u) * h[m] + u * (m + 1 < 2464 ? h[m + 1] : 0.0));
                    }
                else
                {
                    const double xm = at(-1), x0 = at(0), x1 = at(1), x2 = at(2);
                    // The cubic in Horner form over four neighbours. It passes through the samples
                    // themselves: f = 0 gives x0, and f towards 1 approaches x1. The tap x2
                    // requires a delay above 2 samples.
                    y = x0 + f * (0.5 * (x1 - xm) + f * (2.0 * x1 + xm - 0.5 * (5.0 * x0 + x2) +
                                                         f * 0.5 * (3.0 * (x0 - x1) - xm + x2)));
                }
                out.mOut[c][i] = static_cast<float>(y);
                // The input is stored after the read, so a delay of one sample means the previous
                // input.
                ring[static_cast<size_t>(head)] = s.mIn[c][i];
                head = (head + 1) % n;
            }
        }
    }
};

// Blocks of both plug-ins alike, then the product beside the plain read and the pipeline beside
// the product. before runs ahead of every pass (a glide restarted, for instance).
bool Case(const char* name, const char* productName, Interface function, bool sinc,
          const std::function<void(Plugin&)>& configure, const PlainRead& plain,
          const std::function<void(Plugin&)>& before = {})
{
    // Two instances with the same settings, one for the pipeline and one for direct calls, so that
    // neither run disturbs the delay lines or LFO of the other.
    auto plugin = MakePlugin(productName, function, sinc);
    auto direct = MakePlugin(productName, function, sinc);
    configure(*plugin);
    configure(*direct);
    auto& product = *direct->GetProduct();
    Signal a, b, c;
    auto ours = [&]() {
        if (before)
            before(*direct);
        for (int32_t k = 0; k < kBlocks; k++)
        {
            float* in[8] = {a.mIn[0].data() + k * kBlock, a.mIn[1].data() + k * kBlock};
            float* out[8] = {a.mOut[0].data() + k * kBlock, a.mOut[1].data() + k * kBlock};
            product.ProcessAudio(nullptr, in, out, kBlock);
        }
    };
    // Passing the same Signal twice works because the loop reads mIn and writes mOut.
    auto reference = [&]() { plain(b, b); };
    const ZpBench::PairResult kernel = ZpBench::RunPair(ours, reference, 15, 4);
    // One pass handles 2 * 256 * 64 = 32768 samples, so the printed figure is per sample of one
    // channel.
    const ZpBench::Unit unit = ZpBench::PerOperation(2.0 * kBlock * kBlocks);
    bool ok = ZpBench::ReportPair(name, plain.mSinc ? "plain sinc read loop" : "plain cubic read loop", kernel, unit,
                                  true);
    auto pipeline = [&]() {
        if (before)
            before(*plugin);
        for (int32_t k = 0; k < kBlocks; k++)
        {
            float* in[128] = {c.mIn[0].data() + k * kBlock, c.mIn[1].data() + k * kBlock};
            float* out[128] = {c.mOut[0].data() + k * kBlock, c.mOut[1].data() + k * kBlock};
            plugin->ProcessAudio(in, out, kBlock);
        }
    };
    // The direct product is timed again here, interleaved with the pipeline, so the share is taken
    // from figures of the same run rather than from the kernel comparison above.
    const ZpBench::PairResult share = ZpBench::RunPair(pipeline, ours, 15, 4);
    char label[96];
    std::snprintf(label, sizeof(label), "%s, pipeline", name);
    // The report stands before && ok, so it is printed even when the first one has failed.
    ok = ZpBench::ReportPair(label, "the product called directly", share, unit, true) && ok;
    // If the pipeline takes 10 ns and the product 8 ns, the share is 20 %. Timing noise can make
    // it negative.
    std::printf("%-36s framework share of the total %.1f%%\n", "",
                share.mOurs > 0 ? 100.0 * (share.mOurs - share.mReference) / share.mOurs : 0.0);
    return ok;
}

// Runs the cases in turn. Each Case call stands to the left of && ok, so a failed case does not
// keep the later ones from running, yet the result stays false.
bool ReportAll()
{
    using Flanger = ZpFlangerAudioEffectPlugin;
    using Vibrato = ZpVibratoAudioEffectPlugin;
    // Flanger defaults: range 0.8 ms (35.28 samples), 0.2 Hz, behind 1 + 3 (cubic) or 1 + 20 samples.
    const PlainRead flangerCubic{false, 4.0, 0.0008 * kRate, 0.2}, flangerSinc{true, 21.0, 0.0008 * kRate, 0.2};
    bool ok = Case("flanger, default, cubic", "ZpFlanger", &ZpFlangerAudioEffectPluginInterface, false,
                   [](Plugin&) {}, flangerCubic);
    ok = Case("flanger, default, sinc", "ZpFlanger", &ZpFlangerAudioEffectPluginInterface, true, [](Plugin&) {},
              flangerSinc) && ok;
    bool wide = false;
    ok = Case("flanger, worst case, sinc", "ZpFlanger", &ZpFlangerAudioEffectPluginInterface, true,
              [](Plugin& p) {
                  // These stages are added to the product alone. The plain loop beside it remains
                  // the default sinc read, so the ratio includes their cost.
                  Set(p, Flanger::kSaturation, 0.7);
                  Set(p, Flanger::kJet, 0.6);
                  Set(p, Flanger::kFeedback, 0.8);
              },
              flangerSinc,
              [&wide](Plugin& p) {
                  // Every pass glides between 4 and 10 ms.
                  wide = !wide;
                  // Written straight into the record in seconds, not scaled to 0..1 as Set does:
                  // 0.01 is 10 ms.
                  p.GetProduct()->GetDescription().GetRecord(Flanger::kRange)->mReal.mValue = wide ? 0.01 : 0.004;
                  p.GetProduct()->Update();
              }) && ok;
    // Vibrato defaults: 80 samples at 4 Hz, behind 20 samples with either read.
    const PlainRead vibratoCubic{false, 20.0, 80.0, 4.0}, vibratoSinc{true, 20.0, 80.0, 4.0};
    ok = Case("vibrato, default, cubic", "ZpVibrato", &ZpVibratoAudioEffectPluginInterface, false, [](Plugin&) {},
              vibratoCubic) && ok;
    ok = Case("vibrato, default, sinc", "ZpVibrato", &ZpVibratoAudioEffectPluginInterface, true, [](Plugin&) {},
              vibratoSinc) && ok;
    ok = Case("vibrato, sinc, tremolo, realistic", "ZpVibrato", &ZpVibratoAudioEffectPluginInterface, true,
              [](Plugin& p) {
                  Set(p, Vibrato::kTremolo, 0.5);
                  Set(p, Vibrato::kRealistic, 1.0);
              },
              vibratoSinc) && ok;
    return ok;
}

void SincRead(benchmark::State& state)
{
    ZpAudioFilters::Delay<float> line;
    line.Resize(1024);
    // Fills the whole line first, so the read at 500 finds signal on both sides.
    for (int32_t i = 0; i < 1024; i++)
        line.Write(static_cast<float>(std::sin(0.01 * i)));
    double fraction = 0.0;
    for (auto _ : state)
    {
        // The step moves the fraction on each iteration, 0.37, 0.74, 0.11 and so on, so the reads
        // do not all use the same kernel phase.
        fraction += 0.37;
        fraction -= std::floor(fraction);
        benchmark::DoNotOptimize(line.ReadSinc(500, fraction));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SincRead);

} // namespace

int main(int argc, char** argv)
{
    return ZpBench::RunPairsAndBenchmarks(argc, argv, [] { return ReportAll(); });
}
