// The compressor's processing, stereo at 44.1 kHz in 256-sample blocks, in ns per sample: the
// product's block at its default settings and at the worst case (soft knee, unlinked, both
// side-chain filters, the custom shape) beside a plain loop of the same detector, side-chain
// sections and gain law, and the product through the host-facing pipeline beside the product
// called directly (the pipeline's share).
#include "bench/zp_bench_pair.h"
#include "plugin/framework/zp_effect_adapter.h"
#include "products/zp_compressor/zp_compressor_effect.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Measures the compressor three ways: the product called directly, a plain reimplementation of its
// formulas, and the product behind its adapter. Case builds two plug-ins from the same settings
// text, copies the resulting law, time constants and filter coefficients into Plain, and runs both
// from silence to compare outputs. It then times the direct product against Plain, and the adapter
// against the direct product. Detector and filter state carries over between calls, so the
// comparison has to come before any timing.
constexpr int32_t kBlock = 256;
// 64 blocks of 256 make 16384 samples per channel in one timed call, about 0.37 s of signal.
constexpr int32_t kBlocks = 64;
constexpr int32_t kRate = 44100;
using Plugin = ZpAudioEffectPluginToAudioPluginAdapter;
using Compressor = ZpCompressorAudioEffectPlugin;

std::unique_ptr<Plugin> MakePlugin(const std::string& xml)
{
    auto plugin = std::make_unique<Plugin>("ZpCompressor", &ZpCompressorAudioEffectPluginInterface);
    plugin->Initialize();
    plugin->SetChannelCounts(2, 2);
    plugin->SetSampleRate(kRate);
    plugin->SetMaxBlockSize(kBlock);
    plugin->InitProcessing();
    // The settings are stored after InitProcessing, so the sample rate and block size are already
    // in place when they arrive.
    ZpSettingsDocument document;
    document.ParseXml(xml.data(), xml.size());
    plugin->Store(document, false);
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
            // Repeated sweeps that differ between the channels, under a slow swell with a period
            // of about 9000 samples. The level rises and falls between 0 and 0.8, so attack and
            // release both take part.
            for (size_t i = 0; i < mIn[c].size(); i++)
                mIn[c][i] = static_cast<float>(0.8 * std::sin(0.001 * i * (i % 977 + c + 1)) *
                                               (0.5 + 0.5 * std::sin(0.0007 * i)));
        }
    }
};

// The shape's points for the plain side: straight segments between them.
struct Shape
{
    std::vector<double> x, y;
    // Needs at least two points with strictly rising x. For u = 0.5 on the custom points, k stops
    // at 3 and the result is 0.5 + 0.05 * 0.1 / 0.25 = 0.52. The search stops at the last segment,
    // so u = 1 gives the final y.
    double At(double u) const
    {
        size_t k = 1;
        while (k + 1 < x.size() && u >= x[k])
            k++;
        return y[k - 1] + (u - x[k - 1]) * (y[k] - y[k - 1]) / (x[k] - x[k - 1]);
    }
};

// One plain Direct Form I section in float, as the side chain's sections compute.
struct Section
{
    float c[5] = {};
    // Holds the input and output of two samples ago, then those of the previous sample. The
    // feedback terms are added, so their coefficients carry the sign already.
    float s[4] = {};
    float Run(float x)
    {
        // The small constant keeps the recursion from decaying into denormal numbers during
        // silence, which are slow on many processors.
        const float y = ((c[1] * s[0] + c[3] * s[2]) + (c[2] * s[1] + c[4] * s[3])) + c[0] * x + 1e-15f;
        // The older pair must be overwritten first, or the previous sample's values would be lost.
        s[0] = s[2], s[1] = s[3], s[2] = x, s[3] = y;
        return y;
    }
};

struct Plain
{
    ZpCompressorLaw law;
    double ca = 0, cr = 0, cm = 0;
    bool linked = true;
    bool sideChain = false;
    Section low[2], high[2];
    Shape shape;
    // Smoothed power and envelope per channel. Linked operation uses only index 0.
    double p[2] = {}, e[2] = {};

    // Turns an envelope level into the factor for the signal: each branch works out an output
    // level, and dividing by x makes it a gain.
    double Gain(double x) const
    {
        const ZpCompressorLaw& l = law;
        if (l.form == ZpCompressorLaw::kCustom)
        {
            // Avoids dividing by a level of zero. Written as a negation, it catches NaN as well.
            if (!(x > 1e-20))
                return l.R2;
            // The curve is read at the square root of the level and its result squared: x = 0.25
            // reads at 0.5, gives 0.52, and the gain is R2 * 0.2704 / 0.25. Levels above 1 use the
            // curve's end point.
            const double s = shape.At(std::min(std::sqrt(x), 1.0));
            return l.R2 * s * s / x;
        }
        // Inside the knee the output follows an arc of a circle centred on cx, cy. Outside it the
        // straight-line law below applies.
        if (l.form == ZpCompressorLaw::kSoftKnee && x > l.tLow && x < l.tHigh)
            return l.R2 * (l.cy + std::sqrt(l.r2 - (x - l.cx) * (x - l.cx))) / x;
        // Above T the output is a line. With J = 0.25, N = 0.15 and T = 0.2, a level of 0.6 gives
        // 0.3 / 0.6 = 0.5 times R2. The line meets the unchanged level at T, so the gain does not
        // jump.
        return x > l.T ? l.R2 * (l.J * x + l.N) / x : l.R2;
    }
    // Advances the detector by one sample, so it must be called exactly once per sample for each
    // index in use.
    double Detect(int c, double power)
    {
        p[c] = cm * p[c] + (1.0 - cm) * power + 1e-15;
        const double a = std::sqrt(p[c]);
        const double k = a > e[c] ? ca : cr;
        // A larger k moves more slowly. Rising from 0.4 towards 0.8 with k = 0.9 gives 0.08 + 0.36
        // = 0.44.
        e[c] = a * (1.0 - k) + e[c] * k + 1e-15;
        return Gain(e[c]);
    }
    // Both arguments may be the same Signal, because only mIn is read and only mOut is written.
    void Run(const Signal& s, Signal& out)
    {
        const double gi = law.gi;
        for (size_t i = 0; i < s.mIn[0].size(); i++)
        {
            float src[2];
            for (int c = 0; c < 2; c++)
                src[c] = sideChain ? high[c].Run(low[c].Run(s.mIn[c][i])) : s.mIn[c][i];
            if (linked)
            {
                // Linked channels share one gain taken from the mean of their powers: with gi = 1,
                // samples of 0.6 and 0 give 0.18. The gain multiplies the unfiltered input, since
                // src only drives the detector.
                const double g = Detect(0, ((src[0] * gi) * (src[0] * gi) + (src[1] * gi) * (src[1] * gi)) / 2.0);
                for (int c = 0; c < 2; c++)
                    out.mOut[c][i] = static_cast<float>(s.mIn[c][i] * g);
            }
            else
                for (int c = 0; c < 2; c++)
                    out.mOut[c][i] = static_cast<float>(s.mIn[c][i] * Detect(c, (src[c] * gi) * (src[c] * gi)));
        }
    }
};

bool Case(const char* name, const std::string& xml, const Shape& shape)
{
    auto plugin = MakePlugin(xml);
    // A separate instance for direct calls, so its detector history does not mix with the one run
    // through the adapter.
    auto direct = MakePlugin(xml);
    auto& product = *static_cast<Compressor*>(direct->GetProduct());
    Plain plain;
    plain.law = product.GetLaw();
    // One-pole coefficient for a time in seconds: 0.01 s at 44100 Hz gives exp(-1 / 441), about
    // 0.9977. A time of 0 gives 0, which follows the input at once.
    plain.ca = std::exp(-1.0 / (product.GetRecord(Compressor::kAttack).mReal.mValue * kRate));
    plain.cr = std::exp(-1.0 / (product.GetRecord(Compressor::kRelease).mReal.mValue * kRate));
    plain.cm = std::exp(-1.0 / (product.GetRecord(Compressor::kRMSLength).mReal.mValue * kRate));
    plain.linked = product.GetRecord(Compressor::kLinkChannels).mBoolean.mValue != 0;
    // Plain runs both filters or neither, so a settings text used here has to enable them
    // together.
    plain.sideChain = product.IsLowPassActive() && product.IsHighPassActive();
    for (int c = 0; c < 2; c++)
        for (int k = 0; k < 5; k++)
        {
            plain.low[c].c[k] = product.GetLowPass().GetCoefficients()[k];
            plain.high[c].c[k] = product.GetHighPass().GetCoefficients()[k];
        }
    plain.shape = shape;

    Signal a, b, c;
    // The first runs of both sides start from the same (silent) state: their results compare.
    Plain first = plain;
    for (int32_t k = 0; k < kBlocks; k++)
    {
        float* in[8] = {a.mIn[0].data() + k * kBlock, a.mIn[1].data() + k * kBlock};
        float* out[8] = {a.mOut[0].data() + k * kBlock, a.mOut[1].data() + k * kBlock};
        product.ProcessAudio(nullptr, in, out, kBlock);
    }
    first.Run(b, b);
    const double difference = std::max(ZpBench::RelativeDifference(a.mOut[0], b.mOut[0], a.mOut[0].size()),
                                       ZpBench::RelativeDifference(a.mOut[1], b.mOut[1], a.mOut[1].size()));
    auto ours = [&]() {
        for (int32_t k = 0; k < kBlocks; k++)
        {
            float* in[8] = {a.mIn[0].data() + k * kBlock, a.mIn[1].data() + k * kBlock};
            float* out[8] = {a.mOut[0].data() + k * kBlock, a.mOut[1].data() + k * kBlock};
            product.ProcessAudio(nullptr, in, out, kBlock);
        }
    };
    auto reference = [&]() { plain.Run(b, b); };
    const ZpBench::PairResult kernel = ZpBench::RunPair(ours, reference, 15, 4);
    // 2 channels of 16384 samples make 32768 operations per call, so the figures are per sample of
    // one channel.
    const ZpBench::Unit unit = ZpBench::PerOperation(2.0 * kBlock * kBlocks);
    bool ok = ZpBench::ReportPair(name, "plain loop of the formulas", kernel, unit, difference < 1e-4);
    // The negated test also prints when the difference is NaN.
    if (!(difference < 1e-4))
        std::printf("  largest difference %.3g\n", difference);
    auto pipeline = [&]() {
        for (int32_t k = 0; k < kBlocks; k++)
        {
            float* in[128] = {c.mIn[0].data() + k * kBlock, c.mIn[1].data() + k * kBlock};
            float* out[128] = {c.mOut[0].data() + k * kBlock, c.mOut[1].data() + k * kBlock};
            plugin->ProcessAudio(in, out, kBlock);
        }
    };
    const ZpBench::PairResult share = ZpBench::RunPair(pipeline, ours, 15, 4);
    char label[96];
    std::snprintf(label, sizeof(label), "%s, pipeline", name);
    // The report stands before the && so that it is printed even when an earlier check failed.
    ok = ZpBench::ReportPair(label, "the product called directly", share, unit, true) && ok;
    // The adapter's extra time as a part of its total: 5 ns against 4 ns is 20%.
    std::printf("%-36s pipeline share of the total %.1f%%\n", "",
                share.mOurs > 0 ? 100.0 * (share.mOurs - share.mReference) / share.mOurs : 0.0);
    return ok;
}

// Ends in a space because more attributes are appended directly after it.
const char* const kSideChain = "SideChainEnable=\"1\" SideChainMinFrequency=\"300\" SideChainMaxFrequency=\"3000\" ";

bool ReportAll()
{
    const Shape custom{{0.0, 0.2, 0.45, 0.7, 1.0}, {0.0, 0.25, 0.5, 0.6, 0.7}};
    std::string graph = "<graph>";
    // The same points go into the settings and to Plain, so both sides follow one curve. The text
    // keeps six decimals, enough for these values.
    for (size_t k = 0; k < custom.x.size(); k++)
        graph += "<Point x=\"" + std::to_string(custom.x[k]) + "\" y=\"" + std::to_string(custom.y[k]) + "\"/>";
    graph += "</graph>";
    // Left open on purpose: each case adds its attributes and closes the tag, either at once or
    // after the graph element.
    const std::string head = "<settings halfgain=\"0\" amplituderatio=\"0\" ";
    bool ok = Case("compressor, default", head + "/>", custom);
    ok = Case("compressor, soft, unlinked, side chain",
              head + kSideChain + "parameterkneemodeEnum=\"Soft\" parameterlinkchannels=\"0\"/>", custom) &&
         ok;
    ok = Case("compressor, worst case (custom shape)",
              head + kSideChain +
                  "parameterkneemodeEnum=\"Soft\" parameterlinkchannels=\"0\" parametercustomshape=\"1\">" + graph +
                  "</settings>",
              custom) &&
         ok;
    return ok;
}

// Feeds the same first block each time while the detector state carries on, so it settles into a
// repeating pattern instead of covering the whole swell.
void CompressorBlock(benchmark::State& state)
{
    auto plugin = MakePlugin("<settings halfgain=\"0\" amplituderatio=\"0\"/>");
    auto& product = *static_cast<ZpAudioEffectPlugin*>(plugin->GetProduct());
    Signal s;
    for (auto _ : state)
    {
        float* in[8] = {s.mIn[0].data(), s.mIn[1].data()};
        float* out[8] = {s.mOut[0].data(), s.mOut[1].data()};
        product.ProcessAudio(nullptr, in, out, kBlock);
        benchmark::DoNotOptimize(s.mOut[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * kBlock * 2);
}
BENCHMARK(CompressorBlock);

} // namespace

int main(int argc, char** argv)
{
    return ZpBench::RunPairsAndBenchmarks(argc, argv, [] { return ReportAll(); });
}
