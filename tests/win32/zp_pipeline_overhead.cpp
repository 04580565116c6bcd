// The plug-in pipeline's cost per block in the win32 build, run under Wine: the test product, the
// near-empty product and a product that does nothing (the pipeline's own time) at 256-sample
// blocks, with the host's flush-to-zero set and clear. Prints the median overhead of the rounds
// with its quartiles; fails when the pipeline's output differs from the product's. It first runs a
// fixed loop of no plug-in code until the machine's speed settles. In a virtual machine the
// processor runs slower for stretches of seconds, and the pipeline's branchy code loses more in them
// than the products' loops do, so the loop is timed again briefly every 16 rounds: the rounds
// between two such probes count only when both found the machine within 15 % of its fastest
// probe, and the round just after a probe (which meets the caches and predictors as the probe left
// them) not at all. A configuration with fewer than half its rounds at full speed is measured
// again, up to three times in all, and says so if it still was. A configuration measured while
// the machine had run slower since the process began, which the process's own probes cannot tell,
// shows against the fastest probe of earlier runs on this processor model, kept beside the
// program ("zp_pipeline_overhead.exe.speed"): it says "machine SLOWED throughout". Run it on a
// processor of its own with Wine's processes kept off it (ZP_WINE_CPU=N tools/wine-run.sh ...).
// Arguments: the number of rounds (default 2000; CI runs a few) and the blocks a side in a round
// (default 16).
#include "bench/zp_pipeline_overhead.h"
#include "io/zp_stream.h"

#include <cpuid.h>
#include <windows.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The processor's name, family and model (a virtual machine may name only the maker's line).
std::string ProcessorModel()
{
    unsigned int words[12] = {};
    for (unsigned int leaf = 0; leaf < 3; leaf++)
        if (__get_cpuid(0x80000002u + leaf, &words[4 * leaf], &words[4 * leaf + 1], &words[4 * leaf + 2],
                        &words[4 * leaf + 3]) == 0)
            return "unknown processor";
    char name[49] = {};
    std::memcpy(name, words, 48);
    std::string model = name;
    model.erase(0, model.find_first_not_of(' '));
    unsigned int a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) != 0)
    {
        const unsigned int family = ((a >> 8) & 0xF) + ((a >> 20) & 0xFF);
        const unsigned int number = ((a >> 4) & 0xF) | ((a >> 12) & 0xF0);
        model += ", family " + std::to_string(family) + " model " + std::to_string(number);
    }
    return model;
}

// The fastest reference probe of earlier runs, a line for each processor model ("ticks model"),
// saved through a temporary file so that a run stopped halfway, or one beside it, leaves a whole
// file. A missing or unreadable file only means no comparison.
class SpeedRecord
{
public:
    SpeedRecord()
        : mModel(ProcessorModel())
    {
        char program[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
        mPath = ZpString::FromUTF8(length > 0 && length < MAX_PATH ? program : "zp_pipeline_overhead.exe") +
                ZpString(".speed");
        try
        {
            ZpStdFileStream file(mPath, ZpStdFileStream::kRead);
            for (ZpString line; file.ReadTextLine(line);)
            {
                const std::string text = line.ToUTF8String();
                const size_t space = text.find(' ');
                const double ticks = space == std::string::npos ? 0.0 : std::atof(text.substr(0, space).c_str());
                if (!(ticks > 0.0))
                    continue; // not a line of this file: dropped
                if (text.substr(space + 1) == mModel)
                    mFastest = mFastest > 0.0 ? std::min(mFastest, ticks) : ticks;
                else
                    mOthers += text + "\n";
            }
        }
        catch (const ZpException&)
        {
        }
    }

    // 0 when no earlier run on this model was recorded.
    double Fastest() const { return mFastest; }

    // Keeps ticks when faster than the record.
    void Keep(double ticks)
    {
        if (!(ticks > 0.0) || (mFastest > 0.0 && ticks >= mFastest))
            return;
        mFastest = ticks;
        char own[64];
        std::snprintf(own, sizeof own, "%.1f ", ticks);
        const std::string text = mOthers + own + mModel + "\n";
        try
        {
            ZpSafeFileStream file(mPath);
            file.Write(text.data(), static_cast<int32_t>(text.size()));
            file.Commit();
        }
        catch (const ZpException&)
        {
        }
    }

private:
    ZpString mPath;
    std::string mModel, mOthers;
    double mFastest = 0.0;
};

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 2000;
    const int perRound = argc > 2 ? std::max(std::atoi(argv[2]), 1) : 16;
    const int32_t n = 256;
    constexpr int kProbeEvery = 16;
    bool ok = true;
    const unsigned int mode = _mm_getcsr();
    // The machine at full speed first; the fastest probe is the speed each round is held to.
    const ZpBench::TickClock clock;
    ZpBench::WarmUp(clock);
    auto probe = []() { return ZpBench::ReferenceTicks(5, 8); };
    double fastest = probe();
    for (int k = 0; k < 50; k++)
        fastest = std::min(fastest, probe());
    SpeedRecord record;
    const int warmUp = std::max(4, rounds / 10);
    for (const ZpBench::Product product :
         {ZpBench::Product::kTest, ZpBench::Product::kNearEmpty, ZpBench::Product::kNull})
        for (const bool hostFlush : {true, false})
        {
            std::vector<double> ratios;
            double pipeline = 0.0, direct = 0.0, slowest = 0.0;
            bool slowed = false, agree = true;
            int attempts = 0;
            std::unique_ptr<ZpBench::PipelineOverhead> measure;
            do
            {
                attempts++;
                // The last one gone first: each attempt's instances lie where the first one's did.
                measure.reset();
                _mm_setcsr(hostFlush ? (mode | 0x8040u) : (mode & ~0x8040u));
                measure = std::make_unique<ZpBench::PipelineOverhead>(product, n, perRound);
                ratios.clear();
                pipeline = direct = slowest = 0.0;
                // The rounds between two probes, and what they add up to; counted once the attempt
                // is over, against the fastest probe by then.
                struct Group
                {
                    std::vector<double> ratios;
                    double pipeline = 0.0, direct = 0.0;
                    double before = 0.0, after = 0.0; // the probes' ticks
                };
                std::vector<Group> groups(1);
                groups.back().before = probe();
                for (int r = 0, sinceProbe = 0; r < warmUp + rounds; r++, sinceProbe++)
                {
                    double p = 0.0, d = 0.0;
                    const double ratio = measure->Round(p, d);
                    Group& group = groups.back();
                    if (r >= warmUp && sinceProbe > 0)
                    {
                        group.ratios.push_back(ratio);
                        group.pipeline += p;
                        group.direct += d;
                    }
                    if (sinceProbe + 1 < kProbeEvery && r + 1 < warmUp + rounds)
                        continue;
                    group.after = probe();
                    groups.push_back({});
                    groups.back().before = group.after;
                    sinceProbe = -1;
                }
                groups.pop_back();
                for (const Group& group : groups)
                    fastest = std::min(fastest, group.after);
                for (const Group& group : groups)
                {
                    slowest = std::max(slowest, group.after);
                    if (ZpBench::Slowed(group.before, fastest) || ZpBench::Slowed(group.after, fastest))
                        continue;
                    ratios.insert(ratios.end(), group.ratios.begin(), group.ratios.end());
                    pipeline += group.pipeline;
                    direct += group.direct;
                }
                _mm_setcsr(mode);
                agree = agree && measure->Agree();
                slowed = 2 * ratios.size() < static_cast<size_t>(rounds);
            } while (slowed && attempts < 3);
            std::sort(ratios.begin(), ratios.end());
            const double blocks = static_cast<double>(std::max<size_t>(ratios.size(), 1)) * measure->GetRound();
            std::printf("%-18s %-16s n=%d  direct %7.1f ns a block, overhead %6.1f ns", ZpBench::ProductName(product),
                        hostFlush ? "host FTZ/DAZ" : "FTZ/DAZ clear", n, direct * 1e9 / blocks,
                        (pipeline - direct) * 1e9 / blocks);
            if (product != ZpBench::Product::kNull && ratios.empty())
                std::printf(" = no round at full speed");
            else if (product != ZpBench::Product::kNull)
            {
                const double median = (ZpBench::RatioQuantile(ratios, 0.5) - 1.0) * 100.0;
                const double goal = ZpBench::OverheadGoal(product);
                std::printf(" = %6.2f %%  (quartiles %.2f .. %.2f %%; goal < %.1f %%%s)", median,
                            (ZpBench::RatioQuantile(ratios, 0.25) - 1.0) * 100.0,
                            (ZpBench::RatioQuantile(ratios, 0.75) - 1.0) * 100.0, goal,
                            median < goal ? "" : ", MISSED");
            }
            // The fastest probe so far against earlier runs' fastest.
            const bool throughout = record.Fastest() > 0.0 && ZpBench::Slowed(fastest, record.Fastest());
            std::printf("  %s, %zu rounds at full speed, machine %s", agree ? "outputs equal" : "OUTPUTS DIFFER",
                        ratios.size(), slowed || throughout ? "SLOWED" : "at full speed");
            if (slowed)
                std::printf(" (up to %.0f %% slower)", (slowest / fastest - 1.0) * 100.0);
            if (throughout)
                std::printf(" throughout (fastest probe %.0f ticks, %.0f %% over the %.0f recorded for this model)",
                            fastest, (fastest / record.Fastest() - 1.0) * 100.0, record.Fastest());
            if (attempts > 1)
                std::printf(" (measured %d times)", attempts);
            uintptr_t in = 0, out = 0, pipelineFrame = 0, directFrame = 0, plugin = 0, productAt = 0;
            measure->Placement(in, out, pipelineFrame, directFrame, plugin, productAt);
            if (pipelineFrame != 0)
                std::printf("  [in %x out %x, frame %x / %x, plug-in %x, product %x]", static_cast<unsigned>(in),
                            static_cast<unsigned>(out), static_cast<unsigned>(pipelineFrame),
                            static_cast<unsigned>(directFrame), static_cast<unsigned>(plugin),
                            static_cast<unsigned>(productAt));
            std::printf("\n");
            ok = ok && agree;
        }
    record.Keep(fastest);
    return ok ? 0 : 1;
}
