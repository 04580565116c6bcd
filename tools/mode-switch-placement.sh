#!/usr/bin/env bash
# What the processor charges for a block's two switches of the SSE mode (flush-to-zero and
# denormals-are-zero set, then the caller's mode back) over placements of the code, without any of
# the project's code: a 256-sample gain loop is timed called directly and between the two writes,
# its three functions on pages of their own. Each copy of the binary is a new file, so its code lies
# in page-cache pages of its own. Prints the overhead of the median copy, the worst copies and how many
# ran more than 15 % slower than the direct loop. On some machines a few placements cost far more
# than the others: the pipeline's timing programs see the same when the host leaves the bits clear.
# Usage: tools/mode-switch-placement.sh [copies (default 200)] [processor to pin to (default 2)]
set -euo pipefail
copies=${1:-200}
cpu=${2:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/switch.cpp" <<'EOF'
#include <x86intrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

alignas(64) float gIn[2][256], gOut[2][256];

[[gnu::noinline, gnu::aligned(4096)]] double Start(double start, int n)
{
    return start + 1e-9 * n;
}

[[gnu::noinline, gnu::aligned(4096)]] void Work(float k, double start, double step)
{
    start = Start(start, 256);
    for (int c = 0; c < 2; c++)
        for (int i = 0; i < 256; i++)
            gOut[c][i] = gIn[c][i] * k * static_cast<float>(start + step * i);
}

[[gnu::noinline, gnu::aligned(4096)]] void Switched(float k)
{
    const unsigned int mode = _mm_getcsr();
    _mm_setcsr(mode | 0x8040u);
    Work(k, 1.0, 1e-4);
    _mm_setcsr(mode);
}

int main()
{
    for (int c = 0; c < 2; c++)
        for (int i = 0; i < 256; i++)
            gIn[c][i] = 0.5f * static_cast<float>(i % 7) - 1.0f;
    _mm_setcsr(_mm_getcsr() & ~0x8040u);
    std::vector<double> ratios;
    for (int round = 0; round < 4000; round++)
    {
        const uint64_t t0 = __rdtsc();
        for (int b = 0; b < 16; b++)
            Work(1.0f + static_cast<float>(b) * 1e-3f, 1.0, 1e-4);
        const uint64_t t1 = __rdtsc();
        for (int b = 0; b < 16; b++)
            Switched(1.0f + static_cast<float>(b) * 1e-3f);
        const uint64_t t2 = __rdtsc();
        if (round >= 400)
            ratios.push_back(static_cast<double>(t2 - t1) / static_cast<double>(t1 - t0));
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("%.2f\n", (ratios[ratios.size() / 2] - 1.0) * 100.0);
}
EOF
g++ -O2 -std=c++20 -o "$work/switch" "$work/switch.cpp"
# All copies first, kept to the end: a file made after another was removed takes its pages again.
for ((i = 0; i < copies; i++)); do
    cp "$work/switch" "$work/copy$i"
done
for ((i = 0; i < copies; i++)); do
    taskset -c "$cpu" "$work/copy$i" >> "$work/results"
done
sort -n "$work/results" > "$work/sorted"
echo "mode switches around a 256-sample loop, over $copies placements of the code:" \
    "median $(sed -n "$(((copies + 1) / 2))p" "$work/sorted") %," \
    "worst $(tail -n 3 "$work/sorted" | tr '\n' ' ')%;" \
    "$(awk '$1 > 15' "$work/sorted" | wc -l) above 15 %"
