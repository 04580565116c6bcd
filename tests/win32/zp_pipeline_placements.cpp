// The pipeline's cost per block over many placements of this program's code in physical memory,
// under Wine. Wine copies an image's code into private pages, so every process runs it from other
// physical pages; on some machines what a block costs depends on where those pages lie. Instead of
// starting a process for each placement, the program moves its own code to new physical pages
// between measurements (Linux system calls of the Wine process: the code is copied aside, dropped,
// and written back page by page in a shuffled order), then measures the test product and the
// near-empty product at 256-sample blocks, with the host's flush-to-zero set and clear, as
// zp_pipeline_overhead.exe does. Prints, for each, the median overhead over the placements, its
// 90th percentile, the worst one and how many missed the goal.
// The machine's own speed changes too: in a virtual machine its processor runs slower for
// stretches of seconds (other guests, the host's clock), and the pipeline's share grows in them.
// Before and after each placement a fixed loop of no plug-in code is timed; placements where it ran
// more than 15 % slower than its fastest either time are counted apart, so that a slow stretch is
// not taken for a slow placement.
// A placement over the goal is measured a second time where it lies. With "check", the program
// fails when more than 1 % of the placements at full speed are over the goal and over twice the
// median placement both times, with the placements measured just before and after each under the
// goal: a cost of the placement itself (not of a stretch where the machine ran slower), as the
// block's mode switches had in a few placements while each had an instruction of its own. It fails
// too when the median placement at full speed is over twice the goal: a build slow in every
// placement, as some layouts of the block's code make its mode switches.
// With "pages", a placement a fifth over the goal both times at full speed is searched for the code
// page whose placement makes it slow: the pages are moved one at a time, in order, until it is back
// near the median. While the products' blocks had pages of their own, on this machine that was
// the product's page or the pipeline's block's (in some 1 in 1,000 placements the near-empty
// product's share was 14-16 % instead of 8 %, the test product's 3.2-3.8 % instead of 1.9 %), and
// neither the stack's place nor the mode's writes; with them beside the block (ZP_BLOCK_CODE), no
// placement of 12,000 was.
// Arguments: the number of placements (default 400), the rounds measured at each (default 300)
// and "check" or "pages".
// Outside Wine it measures nothing and says so.
#include "bench/zp_pipeline_overhead.h"

#include <windows.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The mover runs while the code section is gone: it and everything it calls lie in a section of
// their own, and it uses no library routine (volatile copies keep the compiler from making calls).
#define ZP_OUTSIDE_TEXT [[gnu::section(".zpmove"), gnu::noinline]]

ZP_OUTSIDE_TEXT long LinuxCall(long number, long a, long b, long c)
{
    long result;
    __asm__ volatile("int $0x80" : "=a"(result) : "a"(number), "b"(a), "c"(b), "d"(c) : "memory");
    return result;
}

constexpr long kMprotect = 125;
constexpr long kMadvise = 219;
constexpr long kReadWrite = 3;
constexpr long kReadExecute = 5;
constexpr long kDontNeed = 4;
constexpr uintptr_t kPage = 4096;

struct Move
{
    uintptr_t text = 0;  // the code section, whole pages
    uintptr_t pages = 0; // its page count
    uint32_t* copy = nullptr;
    volatile uint8_t* scratch = nullptr; // pages that take freed ones first
    uintptr_t scratchPages = 0;
};

// Moves pages [first, first + count) of the code to new physical pages, with `scratch` fresh pages
// taken in between (the kernel hands freed pages back first), writing them back from page `start`
// of the range on in steps of `step`, which must be coprime with count; 0, or the failing call's
// error.
ZP_OUTSIDE_TEXT long MoveRange(const Move& move, uintptr_t first, uintptr_t count, uintptr_t scratch, uintptr_t start,
                               uintptr_t step)
{
    const uintptr_t words = count * kPage / 4;
    volatile uint32_t* text = reinterpret_cast<volatile uint32_t*>(move.text + first * kPage);
    volatile uint32_t* copy = move.copy;
    for (uintptr_t i = 0; i < words; i++)
        copy[i] = text[i];
    const long at = static_cast<long>(move.text + first * kPage);
    const long size = static_cast<long>(count * kPage);
    if (const long error = LinuxCall(kMprotect, at, size, kReadWrite); error != 0)
        return error;
    // Dropped pages come back empty when next written; should the drop fail, the pages keep their
    // places and the copy writes the same words again.
    const long error = LinuxCall(kMadvise, at, size, kDontNeed);
    const long scratchSize = static_cast<long>(move.scratchPages * kPage);
    LinuxCall(kMadvise, reinterpret_cast<long>(move.scratch), scratchSize, kDontNeed);
    for (uintptr_t k = 0; k < scratch; k++)
        move.scratch[k * kPage] = 1;
    uintptr_t page = start;
    for (uintptr_t j = 0; j < count; j++)
    {
        for (uintptr_t i = page * kPage / 4, end = i + kPage / 4; i < end; i++)
            text[i] = copy[i];
        page = (page + step) % count;
    }
    const long restored = LinuxCall(kMprotect, at, size, kReadExecute);
    return error != 0 ? error : restored;
}

// Moves the whole code to new physical pages: a few fresh scratch pages take some of the freed
// ones, and the code pages are written back in a shuffled order (a step coprime with the count).
ZP_OUTSIDE_TEXT long MoveCode(const Move& move, uint32_t seed)
{
    seed = seed * 1103515245u + 12345u;
    const uintptr_t scratch = (seed >> 16) % move.scratchPages;
    seed = seed * 1103515245u + 12345u;
    uintptr_t step = (seed >> 8) % move.pages | 1;
    for (;;)
    {
        uintptr_t a = step, b = move.pages;
        while (b != 0)
        {
            const uintptr_t t = a % b;
            a = b;
            b = t;
        }
        if (a == 1)
            break;
        step += 2;
    }
    seed = seed * 1103515245u + 12345u;
    return MoveRange(move, 0, move.pages, scratch, (seed >> 8) % move.pages, step);
}

// The module's code section, in whole pages.
bool FindCode(uintptr_t& start, uintptr_t& pages)
{
    const auto base = reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + static_cast<uintptr_t>(dos->e_lfanew));
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (unsigned k = 0; k < nt->FileHeader.NumberOfSections; k++, section++)
        if (std::equal(section->Name, section->Name + 6, reinterpret_cast<const BYTE*>(".text\0")))
        {
            start = base + section->VirtualAddress;
            pages = (section->Misc.VirtualSize + kPage - 1) / kPage;
            return start % kPage == 0 && pages > 0;
        }
    return false;
}

// A placement well over the goal both times, at full speed: moves one page at a time, in order,
// until a move alone brings it back to `normal` twice, and prints that page (i686-w64-mingw32-nm -C
// names what lies there). Of two pages whose placements meet, the lower one is found.
template <typename Share>
void FindPage(const Move& move, const Share& share, double normal, int placement, double first, double second)
{
    std::printf("%-35s placement %d: %.2f %% and %.2f %%;", "", placement, first, second);
    for (uintptr_t page = 0; page < move.pages; page++)
    {
        if (const long error = MoveRange(move, page, 1, 7, 0, 1); error != 0)
        {
            std::printf(" moving a page failed (%ld)\n", error);
            return;
        }
        const double a = share();
        if (a >= normal)
            continue;
        if (const double b = share(); b < normal)
        {
            std::printf(" with the page at %x moved alone: %.2f %% and %.2f %%\n",
                        static_cast<unsigned>(move.text + page * kPage), a, b);
            return;
        }
    }
    std::printf(" no page's move alone brought it back under %.2f %%\n", normal);
}

double Median(std::vector<double> values, double q = 0.5)
{
    std::sort(values.begin(), values.end());
    return ZpBench::RatioQuantile(values, q);
}

} // namespace

int main(int argc, char** argv)
{
    const int placements = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 400;
    const int rounds = argc > 2 ? std::max(std::atoi(argv[2]), 4) : 300;
    const bool check = argc > 3 && std::strcmp(argv[3], "check") == 0;
    const bool pages = argc > 3 && std::strcmp(argv[3], "pages") == 0;
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr)
    {
        std::printf("the code is moved through Wine's system calls: nothing measured outside Wine\n");
        return 0;
    }
    Move move;
    if (!FindCode(move.text, move.pages))
    {
        std::printf("no code section found\n");
        return 1;
    }
    move.copy =
        static_cast<uint32_t*>(VirtualAlloc(nullptr, move.pages * kPage, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    move.scratchPages = 64;
    move.scratch = static_cast<volatile uint8_t*>(
        VirtualAlloc(nullptr, move.scratchPages * kPage, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (move.copy == nullptr || move.scratch == nullptr)
    {
        std::printf("no memory for the copy\n");
        return 1;
    }
    const int32_t n = 256;
    ZpBench::WarmUp(ZpBench::TickClock());
    const unsigned int mode = _mm_getcsr();
    bool ok = true;
    uint32_t seed = 2024;
    for (const ZpBench::Product product : {ZpBench::Product::kTest, ZpBench::Product::kNearEmpty})
        for (const bool hostFlush : {true, false})
        {
            _mm_setcsr(hostFlush ? (mode | 0x8040u) : (mode & ~0x8040u));
            ZpBench::PipelineOverhead measure(product, n);
            double pipeline = 0.0, direct = 0.0;
            for (int r = 0; r < rounds; r++)
                measure.Round(pipeline, direct);
            // again: a placement over the goal is measured once more where it lies (what it costs
            // itself shows again, a passing disturbance does not); 0 for the others.
            std::vector<double> medians, speeds, again;
            double fastestSoFar = ZpBench::ReferenceTicks();
            for (int p = 0; p < placements; p++)
            {
                seed = seed * 1664525u + 1013904223u;
                if (const long error = MoveCode(move, seed); error != 0)
                {
                    _mm_setcsr(mode);
                    std::printf("moving the code failed (%ld)\n", error);
                    return 1;
                }
                const auto share = [&]() {
                    for (int r = 0; r < 4; r++)
                        measure.Round(pipeline, direct);
                    std::vector<double> ratios;
                    for (int r = 0; r < rounds; r++)
                        ratios.push_back(measure.Round(pipeline, direct));
                    return (Median(ratios) - 1.0) * 100.0;
                };
                // The machine's speed before and after: the slower of the two.
                const double before = ZpBench::ReferenceTicks();
                medians.push_back(share());
                speeds.push_back(std::max(before, ZpBench::ReferenceTicks()));
                again.push_back(medians.back() >= ZpBench::OverheadGoal(product) ? share() : 0.0);
                // A fifth over the goal both times: clear of the measurement's spread.
                if (pages && std::min(medians.back(), again.back()) >= 1.2 * ZpBench::OverheadGoal(product) &&
                    !ZpBench::Slowed(speeds.back(), fastestSoFar))
                    FindPage(move, share, 1.1 * Median(medians), p, medians.back(), again.back());
                fastestSoFar = std::min(fastestSoFar, speeds.back());
            }
            _mm_setcsr(mode);
            const double goal = ZpBench::OverheadGoal(product);
            const double fastest = *std::min_element(speeds.begin(), speeds.end());
            std::vector<double> full, slowed;
            // At full speed: over the goal both times; over the goal and twice the median both times
            // while the placements measured just before and after it were under the goal (in a
            // stretch where the machine slows the pipeline more than the reference loop, its
            // neighbours are over the goal too).
            const double outlier = std::max(goal, 2.0 * Median(medians));
            long repeats = 0, doubled = 0;
            for (size_t p = 0; p < medians.size(); p++)
            {
                const bool fullSpeed = !ZpBench::Slowed(speeds[p], fastest);
                (fullSpeed ? full : slowed).push_back(medians[p]);
                // again is 0 below the goal: it alone says whether both measures were over.
                repeats += fullSpeed && again[p] >= goal ? 1 : 0;
                if (!fullSpeed || std::min(medians[p], again[p]) < outlier)
                    continue;
                const double before = p > 0 ? medians[p - 1] : 0.0;
                const double after = p + 1 < medians.size() ? medians[p + 1] : 0.0;
                const bool alone = before < goal && after < goal;
                doubled += alone ? 1 : 0;
                std::printf("%-35s placement %zu: %.2f %% and %.2f %%, its neighbours %.2f %% and %.2f %%%s\n", "", p,
                            medians[p], again[p], before, after, alone ? "" : " (a slow stretch)");
            }
            // More than 1 %: while the product's block had a page of its own, one placement in a
            // thousand or two cost the test product's block some 18 ns more on this machine, with
            // the host's mode set or clear; the mode switches with an instruction each had some 3 %
            // of them.
            const bool tooMany = static_cast<double>(doubled) > 0.01 * static_cast<double>(full.size());
            const auto over = [&](const std::vector<double>& v) {
                return static_cast<long>(std::count_if(v.begin(), v.end(), [&](double m) { return m >= goal; }));
            };
            std::printf("%-18s %-16s over %zu placements of the code: median %6.2f %%, 90 %% below %6.2f %%, "
                        "worst %6.2f %%; %ld at or over the goal of %.1f %%  %s\n",
                        ZpBench::ProductName(product), hostFlush ? "host FTZ/DAZ" : "FTZ/DAZ clear", medians.size(),
                        Median(medians), Median(medians, 0.9), *std::max_element(medians.begin(), medians.end()),
                        over(medians), goal, measure.Agree() ? "outputs equal" : "OUTPUTS DIFFER");
            std::printf("%-35s at full speed %zu: median %6.2f %%, worst %6.2f %%, %ld over;"
                        " slowed %zu: median %6.2f %%, %ld over\n",
                        "", full.size(), full.empty() ? 0.0 : Median(full),
                        full.empty() ? 0.0 : *std::max_element(full.begin(), full.end()), over(full), slowed.size(),
                        slowed.empty() ? 0.0 : Median(slowed), over(slowed));
            std::printf("%-35s measured once more at full speed: %ld over the goal again, %ld also over twice the "
                        "median both times%s\n",
                        "", repeats, doubled, check && tooMany ? ", FAILED" : "");
            // A build whose every placement is slow: the median placement at full speed over
            // twice the goal (a layout of the block's code can have every mode switch cost some
            // 15 ns more).
            const bool slowBuild = !full.empty() && Median(full) >= 2.0 * goal;
            if (slowBuild)
                std::printf("%-35s the median placement at full speed is over twice the goal%s\n", "",
                            check ? ", FAILED" : "");
            ok = ok && measure.Agree() && !(check && (tooMany || slowBuild));
        }
    return ok ? 0 : 1;
}
