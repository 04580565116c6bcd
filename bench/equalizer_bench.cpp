// The equalizer's processing, stereo at 44.1 kHz in 256-sample blocks, in ns per sample: the
// product's block (cascade, gain and saturation) beside the same sections run by a plain
// transposed direct form II loop in double with the same gain and saturation; and the product
// through the host-facing pipeline beside the product called directly (the pipeline's share).
#include "bench/zp_bench_pair.h"
#include "plugin/framework/zp_effect_adapter.h"
#include "products/zp_equalizer/zp_equalizer_effect.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kBlock = 256;
constexpr int32_t kBlocks = 64;
constexpr double kPi = 3.14159265358979323846;

std::unique_ptr<ZpAudioEffectPluginToAudioPluginAdapter> MakePlugin()
{
    auto plugin = std::make_unique<ZpAudioEffectPluginToAudioPluginAdapter>("ZpEqualizer",
                                                                            &ZpEqualizerAudioEffectPluginInterface);
    plugin->Initialize();
    plugin->SetChannelCounts(2, 2);
    plugin->SetSampleRate(44100);
    plugin->SetMaxBlockSize(kBlock);
    return plugin;
}

// The settings measured: six peak bands (the worst case adds ten harmonics to each and makes it
// 66 sections), +3 dB output gain and half saturation.
void Configure(ZpAudioEffectPluginToAudioPluginAdapter& plugin, bool worst)
{
    for (int32_t band = 0; band < 6; band++)
    {
        const int32_t first = 3 + band * 7;
        plugin.SetParameter(first, 1.0);
        plugin.SetParameter(first + 1, worst ? 0.02 + 0.01 * band : 0.15 + 0.14 * band);
        plugin.SetParameter(first + 2, band % 2 == 0 ? 0.65 : 0.35);
        plugin.SetParameter(first + 5, worst ? 1.0 : 0.5);
        plugin.SetParameter(first + 6, worst ? 1.0 / 47.0 : 11.0 / 47.0);
    }
    plugin.SetParameter(1, 27.0 / 48.0);
    plugin.SetParameter(2, 0.5);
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
            for (size_t i = 0; i < mIn[c].size(); i++)
                mIn[c][i] = static_cast<float>(0.3 * std::sin(0.001 * i * (i % 977 + c + 1)));
        }
    }
};

// The plain reference: the product's sections as b0, b1, b2, a1, a2 in transposed direct form II,
// double throughout, then the same gain and saturation per sample.
class Reference
{
public:
    explicit Reference(const ZpEqualizerBands& bands, double gainDb, double saturation)
        : mGain(std::pow(10.0, gainDb / 20.0))
        , mSaturation(saturation)
    {
        for (int32_t i = 0; i < bands.GetActiveSectionCount(); i++)
        {
            const double* c = bands.GetSections()[i].GetCoefficients();
            mSections.push_back({c[0], c[3], c[1], -c[4], -c[2]});
        }
        for (auto& s : mState)
            s.assign(mSections.size() * 2, 0.0);
    }
    void Process(const float* in, float* out, int32_t count, int channel)
    {
        double* z = mState[channel].data();
        const size_t n = mSections.size();
        for (int32_t i = 0; i < count; i++)
        {
            double x = in[i];
            for (size_t k = 0; k < n; k++)
            {
                const Section& s = mSections[k];
                const double y = s.b0 * x + z[2 * k];
                z[2 * k] = s.b1 * x - s.a1 * y + z[2 * k + 1];
                z[2 * k + 1] = s.b2 * x - s.a2 * y;
                x = y;
            }
            x = static_cast<float>(x) * mGain;
            const double held = x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x);
            const double sine = std::abs(x) < 1.0 ? std::sin(kPi * x / 2.0) : (x < 0.0 ? -1.0 : 1.0);
            const double d = sine - held;
            out[i] = static_cast<float>((sine + d * d) * mSaturation + x * (1.0 - mSaturation));
        }
    }

private:
    struct Section
    {
        double b0, b1, b2, a1, a2;
    };
    std::vector<Section> mSections;
    std::vector<double> mState[2];
    double mGain;
    double mSaturation;
};

bool ReportCase(const char* name, bool worst)
{
    auto plugin = MakePlugin();
    Configure(*plugin, worst);
    auto& product = *static_cast<ZpEqualizerAudioEffectPlugin*>(plugin->GetProduct());
    auto direct = MakePlugin();
    Configure(*direct, worst);
    auto& directProduct = *static_cast<ZpEqualizerAudioEffectPlugin*>(direct->GetProduct());
    Signal a, b, c;
    Reference reference(product.GetProcessor(), 3.0, 0.5);
    const int32_t sections = product.GetProcessor().GetActiveSectionCount();

    // The product's block beside the reference loop.
    auto ours = [&]() {
        for (int32_t k = 0; k < kBlocks; k++)
        {
            float* in[2] = {a.mIn[0].data() + k * kBlock, a.mIn[1].data() + k * kBlock};
            float* out[2] = {a.mOut[0].data() + k * kBlock, a.mOut[1].data() + k * kBlock};
            directProduct.ProcessAudio(nullptr, in, out, kBlock);
        }
    };
    auto plain = [&]() {
        for (int32_t k = 0; k < kBlocks; k++)
            for (int ch = 0; ch < 2; ch++)
                reference.Process(b.mIn[ch].data() + k * kBlock, b.mOut[ch].data() + k * kBlock, kBlock, ch);
    };
    const ZpBench::PairResult kernel = ZpBench::RunPair(ours, plain, 15, 4);
    // Different histories after the timed rounds: compare one fresh pass of each.
    const double difference = ZpBench::RelativeDifference(a.mOut[0], b.mOut[0], a.mOut[0].size());
    char label[96];
    std::snprintf(label, sizeof(label), "%s, %d sections", name, sections);
    const ZpBench::Unit unit = ZpBench::PerOperation(2.0 * kBlock * kBlocks);
    bool ok = ZpBench::ReportPair(label, "TDF-II biquads in double", kernel, unit, difference < 1e-3, 1.0);

    // The whole pipeline beside the product called directly.
    auto pipeline = [&]() {
        for (int32_t k = 0; k < kBlocks; k++)
        {
            float* in[128] = {c.mIn[0].data() + k * kBlock, c.mIn[1].data() + k * kBlock};
            float* out[128] = {c.mOut[0].data() + k * kBlock, c.mOut[1].data() + k * kBlock};
            plugin->ProcessAudio(in, out, kBlock);
        }
    };
    const ZpBench::PairResult share = ZpBench::RunPair(pipeline, ours, 15, 4);
    std::snprintf(label, sizeof(label), "%s through the pipeline", name);
    ok = ZpBench::ReportPair(label, "the product called directly", share, unit, true) && ok;
    std::printf("%-36s pipeline share of the total %.1f%%\n", "",
                share.mOurs > 0 ? 100.0 * (share.mOurs - share.mReference) / share.mOurs : 0.0);
    return ok;
}

void EqualizerBlock(benchmark::State& state)
{
    auto plugin = MakePlugin();
    Configure(*plugin, state.range(0) != 0);
    auto& product = *static_cast<ZpEqualizerAudioEffectPlugin*>(plugin->GetProduct());
    Signal s;
    for (auto _ : state)
    {
        float* in[2] = {s.mIn[0].data(), s.mIn[1].data()};
        float* out[2] = {s.mOut[0].data(), s.mOut[1].data()};
        product.ProcessAudio(nullptr, in, out, kBlock);
        benchmark::DoNotOptimize(s.mOut[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * kBlock * 2);
}
BENCHMARK(EqualizerBlock)->Arg(0)->Arg(1);

} // namespace

int main(int argc, char** argv)
{
    return ZpBench::RunPairsAndBenchmarks(argc, argv, [] {
        bool ok = ReportCase("six peak bands", false);
        ok = ReportCase("six bands with ten harmonics", true) && ok;
        return ok;
    });
}
