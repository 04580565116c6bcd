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
// again, up to three times in all, and says so if it still was. Run it on a processor of its own
// with Wine's processes kept off it (ZP_WINE_CPU=N tools/wine-run.sh ...).
// Arguments: the number of rounds (default 2000; CI runs a few) and the blocks a side in a round
// (default 16).
#include "bench/zp_pipeline_overhead.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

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
            std::printf("  %s, %zu rounds at full speed, machine %s", agree ? "outputs equal" : "OUTPUTS DIFFER",
                        ratios.size(), slowed ? "SLOWED" : "at full speed");
            if (slowed)
                std::printf(" (up to %.0f %% slower)", (slowest / fastest - 1.0) * 100.0);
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
    return ok ? 0 : 1;
}
