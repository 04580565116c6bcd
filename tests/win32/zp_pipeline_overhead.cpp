// The plug-in pipeline's cost per block in the win32 build, run under Wine: the test product, the
// near-empty product and a product that does nothing (the pipeline's own time) at 256-sample
// blocks, with the host's flush-to-zero set and clear. Prints the median overhead of the rounds
// with its quartiles; fails when the pipeline's output differs from the product's. It first runs a
// fixed loop of no plug-in code until the machine's speed settles, and times it again before,
// during and after each configuration: one measured while the machine ran more than 15 % slower is
// measured again, up to three times in all, and says so if it still was. Run it on a processor of
// its own with Wine's processes kept off it (ZP_WINE_CPU=N tools/wine-run.sh ...).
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
    bool ok = true;
    const unsigned int mode = _mm_getcsr();
    // The machine at full speed first, the speed each configuration is held to.
    const ZpBench::TickClock clock;
    const double fastest = ZpBench::WarmUp(clock);
    const int warmUp = std::max(4, rounds / 10);
    for (const ZpBench::Product product :
         {ZpBench::Product::kTest, ZpBench::Product::kNearEmpty, ZpBench::Product::kNull})
        for (const bool hostFlush : {true, false})
        {
            // The loop is timed before the rounds, every 250 rounds and after them; a configuration
            // measured while the machine ran slower is measured again, up to three times, and says
            // so.
            std::vector<double> ratios;
            double pipeline = 0.0, direct = 0.0, ticks = 0.0;
            bool slowed = false, agree = true;
            int attempts = 0;
            std::unique_ptr<ZpBench::PipelineOverhead> measure;
            do
            {
                attempts++;
                // The last one gone first: each attempt's instances lie where the first one's did.
                measure.reset();
                ticks = ZpBench::ReferenceTicks();
                _mm_setcsr(hostFlush ? (mode | 0x8040u) : (mode & ~0x8040u));
                measure = std::make_unique<ZpBench::PipelineOverhead>(product, n, perRound);
                ratios.clear();
                pipeline = direct = 0.0;
                // Warm-up rounds first, then the counted ones.
                for (int r = 0; r < warmUp + rounds; r++)
                {
                    const double ratio = measure->Round(pipeline, direct);
                    if (r >= warmUp)
                        ratios.push_back(ratio);
                    if (r % 250 == 249)
                        ticks = std::max(ticks, ZpBench::ReferenceTicks());
                }
                _mm_setcsr(mode);
                agree = agree && measure->Agree();
                ticks = std::max(ticks, ZpBench::ReferenceTicks());
                slowed = ZpBench::Slowed(ticks, fastest);
            } while (slowed && attempts < 3);
            std::sort(ratios.begin(), ratios.end());
            const double blocks = static_cast<double>(rounds + warmUp) * measure->GetRound();
            std::printf("%-18s %-16s n=%d  direct %7.1f ns a block, overhead %6.1f ns", ZpBench::ProductName(product),
                        hostFlush ? "host FTZ/DAZ" : "FTZ/DAZ clear", n, direct * 1e9 / blocks,
                        (pipeline - direct) * 1e9 / blocks);
            if (product != ZpBench::Product::kNull)
            {
                const double median = (ZpBench::RatioQuantile(ratios, 0.5) - 1.0) * 100.0;
                const double goal = ZpBench::OverheadGoal(product);
                std::printf(" = %6.2f %%  (quartiles %.2f .. %.2f %%; goal < %.1f %%%s)", median,
                            (ZpBench::RatioQuantile(ratios, 0.25) - 1.0) * 100.0,
                            (ZpBench::RatioQuantile(ratios, 0.75) - 1.0) * 100.0, goal,
                            median < goal ? "" : ", MISSED");
            }
            std::printf("  %s, machine %s", agree ? "outputs equal" : "OUTPUTS DIFFER",
                        slowed ? "SLOWED" : "at full speed");
            if (slowed)
                std::printf(" (%.0f %% slower)", (ticks / fastest - 1.0) * 100.0);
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
