// The plug-in pipeline's cost per block in the win32 build, run under Wine: the test product and
// the near-empty product at 256-sample blocks, with the host's flush-to-zero set and clear. Prints
// the median overhead of the rounds with its quartiles; fails when the pipeline's output differs
// from the product's. Argument: the number of rounds (default 40; CI runs a few).
#include "bench/zp_pipeline_overhead.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 40;
    const int32_t n = 256;
    bool ok = true;
    const unsigned int mode = _mm_getcsr();
    for (const bool nearEmpty : {false, true})
        for (const bool hostFlush : {true, false})
        {
            _mm_setcsr(hostFlush ? (mode | 0x8040u) : (mode & ~0x8040u));
            // 256 blocks a round: Wine's clock counts in steps of 100 ns.
            ZpBench::PipelineOverhead measure(nearEmpty, n, 256);
            std::vector<double> ratios;
            double pipeline = 0.0, direct = 0.0;
            // Warm-up rounds first, then the counted ones.
            for (int r = 0; r < 4 + rounds; r++)
            {
                const double ratio = measure.Round(pipeline, direct);
                if (r >= 4)
                    ratios.push_back(ratio);
            }
            _mm_setcsr(mode);
            std::sort(ratios.begin(), ratios.end());
            const double blocks = static_cast<double>(rounds + 4) * measure.GetRound();
            std::printf("%-18s %-16s n=%d  direct %7.1f ns a block, overhead %6.1f ns = %6.2f %%  (quartiles %.2f .. "
                        "%.2f %%)  %s\n",
                        nearEmpty ? "near-empty product" : "test product", hostFlush ? "host FTZ/DAZ" : "FTZ/DAZ clear",
                        n, direct * 1e9 / blocks, (pipeline - direct) * 1e9 / blocks,
                        (ZpBench::RatioQuantile(ratios, 0.5) - 1.0) * 100.0,
                        (ZpBench::RatioQuantile(ratios, 0.25) - 1.0) * 100.0,
                        (ZpBench::RatioQuantile(ratios, 0.75) - 1.0) * 100.0,
                        measure.Agree() ? "outputs equal" : "OUTPUTS DIFFER");
            ok = ok && measure.Agree();
        }
    return ok ? 0 : 1;
}
