#!/usr/bin/env bash
# What the processor charges for a block's two switches of the SSE mode (flush-to-zero and
# denormals-are-zero set, then the caller's mode back) over placements of the code in physical
# memory, with none of the project's code. A host loop calls an entry, the entry a guard, the guard
# the product between the two writes, each on a page of its own; between measurements the program
# moves its code to new physical pages (it copies the code aside, drops the pages and writes them
# back in a shuffled order). Built twice: with an instruction for each write, and with the one
# instruction (on the guard's page) that the plug-in pipeline uses for both. For each it prints the
# median ticks a block over the placements and how many placements cost over twice that: on some
# machines the first shows a few, the second none.
# Usage: tools/mode-switch-placement.sh [placements (default 2000)] [processor to pin to (default 2)]
set -euo pipefail
placements=${1:-2000}
cpu=${2:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/switch.cpp" <<'EOF'
#include <sys/mman.h>
#include <x86intrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#define PAGE [[gnu::noinline, gnu::aligned(4096)]]
unsigned gLast = 0x1f80;
using Product = void (*)(float*);
float gOut[64];

extern "C" {
PAGE void Work(float* out)
{
    __asm__ volatile("" : : "r"(out) : "memory");
}
Product volatile gProduct = &Work;
#if ONE_WRITE
void Write(unsigned mode);
#else
inline void Write(unsigned mode)
{
    _mm_setcsr(mode);
}
#endif
PAGE void Guard(float* out)
{
    const unsigned saved = _mm_getcsr();
    if ((gLast & 0x8040) != 0x8040)
        Write(gLast | 0x8040);
    if (((saved ^ gLast) & ~0x3fu) != 0)
    {
        Write(saved | 0x8040);
        gLast = saved;
    }
    gProduct(out);
    Write(saved);
}
#if ONE_WRITE
[[gnu::noinline, gnu::aligned(64)]] void Write(unsigned mode)
{
    _mm_setcsr(mode);
}
#endif
PAGE void Entry(float* out)
{
    Guard(out);
}
PAGE uint64_t Blocks(int count)
{
    const uint64_t t0 = __rdtsc();
    for (int k = 0; k < count; k++)
        Entry(gOut);
    return __rdtsc() - t0;
}
}

// The mover lies on a page of its own, outside the moved ones, and calls only the kernel.
#define MOVER [[gnu::noinline, gnu::section(".mover"), gnu::aligned(4096)]]
MOVER long Call(long number, long a, long b, long c)
{
    long result;
    __asm__ volatile("syscall" : "=a"(result) : "a"(number), "D"(a), "S"(b), "d"(c) : "rcx", "r11", "memory");
    return result;
}
MOVER long Move(uintptr_t text, uintptr_t pages, volatile uint32_t* copy, volatile uint8_t* scratch, uint32_t seed)
{
    volatile uint32_t* code = reinterpret_cast<volatile uint32_t*>(text);
    for (uintptr_t i = 0; i < pages * 1024; i++)
        copy[i] = code[i];
    if (const long error = Call(10, long(text), long(pages * 4096), 3); error != 0) // mprotect
        return error;
    Call(28, long(text), long(pages * 4096), 4); // madvise, don't need
    Call(28, long(scratch), 64 * 4096, 4);
    seed = seed * 1103515245u + 12345u;
    for (uintptr_t k = 0; k < (seed >> 16) % 64; k++) // fresh pages take some of the freed ones
        scratch[k * 4096] = 1;
    seed = seed * 1103515245u + 12345u;
    uintptr_t page = (seed >> 8) % pages;
    for (uintptr_t j = 0; j < pages; j++, page = (page + pages - 1) % pages)
        for (uintptr_t i = page * 1024; i < page * 1024 + 1024; i++)
            code[i] = copy[i];
    return Call(10, long(text), long(pages * 4096), 5);
}

int main(int argc, char** argv)
{
    const int placements = argc > 1 ? atoi(argv[1]) : 2000;
    const uintptr_t text = uintptr_t(&Work) & ~uintptr_t(4095);
    const uintptr_t pages = ((uintptr_t(&Blocks) & ~uintptr_t(4095)) + 4096 - text) / 4096;
    auto* copy = static_cast<volatile uint32_t*>(malloc(pages * 4096));
    auto* scratch = static_cast<volatile uint8_t*>(
        mmap(nullptr, 64 * 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    _mm_setcsr(_mm_getcsr() & ~0x8040u); // the host's bits clear: every block switches twice
    std::vector<double> medians;
    uint32_t seed = 2024;
    for (int p = 0; p < placements; p++)
    {
        seed = seed * 1664525u + 1013904223u;
        if (Move(text, pages, copy, scratch, seed) != 0)
            return 1;
        Blocks(320);
        std::vector<double> ticks;
        for (int r = 0; r < 300; r++)
            ticks.push_back(double(Blocks(16)) / 16);
        std::nth_element(ticks.begin(), ticks.begin() + 150, ticks.end());
        medians.push_back(ticks[150]);
    }
    std::sort(medians.begin(), medians.end());
    const double median = medians[medians.size() / 2];
    const long over = std::count_if(medians.begin(), medians.end(), [&](double m) { return m > 2 * median; });
    std::printf("median %.0f ticks a block, %ld of %d placements over twice that (worst %.0f)\n", median, over,
                placements, medians.back());
}
EOF
for one in 0 1; do
    g++ -O2 -std=c++20 -fno-toplevel-reorder -DONE_WRITE=$one -o "$work/switch$one" "$work/switch.cpp"
done
echo "an instruction for each write: $(taskset -c "$cpu" "$work/switch0" "$placements")"
echo "one instruction for both:      $(taskset -c "$cpu" "$work/switch1" "$placements")"
