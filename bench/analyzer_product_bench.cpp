// The analyzer product, stereo at 48 kHz in 256-sample blocks, in ns per sample: its block with
// the editor closed (the copy and the lock), with the meters and the analyzer fed (an editor's
// panel built, the analyzer's display present), each beside the copy alone (memcpy of both
// channels), and the product through the host-facing pipeline beside the product called directly
// (the pipeline's share). Called directly, outside a block of the pipeline, the product's own
// lock takes its slower road: the pipeline's figures are what a host sees.
#include "bench/zp_bench_pair.h"
#include "gui/window/zp_control.h"
#include "products/common/zp_reduced_shell.h"
#include "products/zp_analyzer/zp_analyzer_effect.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kBlock = 256;
constexpr int32_t kBlocks = 64;
constexpr int32_t kRate = 48000;

std::unique_ptr<ZpReducedShellPlugin> MakePlugin()
{
    auto plugin = std::make_unique<ZpReducedShellPlugin>("ZpAnalyzer", &ZpAnalyzerAudioEffectPluginInterface);
    plugin->Initialize("Zephane", 700, 560);
    plugin->SetChannelCounts(2, 2);
    plugin->SetSampleRate(kRate);
    plugin->SetMaxBlockSize(kBlock);
    plugin->InitProcessing();
    return plugin;
}

ZpAnalyzerAudioEffectPlugin& Product(ZpReducedShellPlugin& plugin)
{
    return *static_cast<ZpAnalyzerAudioEffectPlugin*>(plugin.GetProduct());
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
                mIn[c][i] = static_cast<float>(0.3 * std::sin(0.001 * static_cast<double>(i * (i % 977 + c + 1))));
        }
    }
};

bool ReportCase(const char* name, ZpReducedShellPlugin& plugin, ZpReducedShellPlugin& direct)
{
    ZpAnalyzerAudioEffectPlugin& product = Product(direct);
    Signal a, b, c;
    auto ours = [&]() {
        for (int32_t k = 0; k < kBlocks; k++)
        {
            float* in[8] = {a.mIn[0].data() + k * kBlock, a.mIn[1].data() + k * kBlock};
            float* out[8] = {a.mOut[0].data() + k * kBlock, a.mOut[1].data() + k * kBlock};
            product.ProcessAudio(nullptr, in, out, kBlock);
        }
    };
    auto copy = [&]() {
        for (int32_t k = 0; k < kBlocks; k++)
            for (int ch = 0; ch < 2; ch++)
                std::memcpy(b.mOut[ch].data() + k * kBlock, b.mIn[ch].data() + k * kBlock, sizeof(float) * kBlock);
    };
    const ZpBench::Unit unit = ZpBench::PerOperation(2.0 * kBlock * kBlocks);
    const ZpBench::PairResult kernel = ZpBench::RunPair(ours, copy, 15, 4);
    bool ok = ZpBench::ReportPair(name, "the copy alone", kernel, unit, true);
    auto pipeline = [&]() {
        for (int32_t k = 0; k < kBlocks; k++)
        {
            float* in[128] = {c.mIn[0].data() + k * kBlock, c.mIn[1].data() + k * kBlock};
            float* out[128] = {c.mOut[0].data() + k * kBlock, c.mOut[1].data() + k * kBlock};
            plugin.ProcessAudio(in, out, kBlock);
        }
    };
    const ZpBench::PairResult share = ZpBench::RunPair(pipeline, ours, 15, 4);
    char label[96];
    std::snprintf(label, sizeof(label), "%s, pipeline", name);
    ok = ZpBench::ReportPair(label, "the product called directly", share, unit, true) && ok;
    std::printf("%-36s pipeline share of the total %.1f%%\n", "",
                share.mOurs > 0 ? 100.0 * (share.mOurs - share.mReference) / share.mOurs : 0.0);
    return ok;
}

bool ReportAll()
{
    bool ok = true;
    {
        auto plugin = MakePlugin();
        auto direct = MakePlugin();
        ok = ReportCase("analyzer, editor closed", *plugin, *direct) && ok;
    }
    {
        auto plugin = MakePlugin();
        auto direct = MakePlugin();
        // The editor's panel with the meters attached and the analyzer's display present, on
        // both plug-ins; the controls are never shown.
        ZpControl panels[2] = {ZpControl(nullptr, ZpString("panel")), ZpControl(nullptr, ZpString("panel"))};
        ZpReducedShellPlugin* both[2] = {plugin.get(), direct.get()};
        for (int i = 0; i < 2; i++)
        {
            ZpAnalyzerAudioEffectPlugin& product = Product(*both[i]);
            product.CreateEditor(&panels[i]);
            product.GetAnalyzer().SetDisplayPresent(true);
        }
        ok = ReportCase("analyzer, meters and analyzer fed", *plugin, *direct) && ok;
        for (int i = 0; i < 2; i++)
            Product(*both[i]).EditorClosed(&panels[i]);
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    return ZpBench::RunPairsAndBenchmarks(argc, argv, [] { return ReportAll(); });
}
