#pragma once
// The catalogue of the sixteen base waveforms of the signal generators, one period of 8192 floats
// each, and the table helpers of the generators.

#include <cmath>
#include <cstdint>

class ZpSignalGeneratorCatalogue
{
public:
    static constexpr int kShapeCount = 16;
    static constexpr int kTableSize = 8192;
    static constexpr double kDefaultShape = 5.0; // "Sine"

    // Fills the tables on the first call (thread-safe); later calls return at once.
    static void Initialize();
    // The sixteen tables back to back: shape k + 1 follows shape k. Initialize first.
    static const float* GetTables();
    static const float* GetTable(int shape) { return GetTables() + shape * kTableSize; }
    // "Exponencial" .. "Mess", in catalogue order; null outside 0..15.
    static const char* GetName(int shape);
    // Index and blend fraction of a shape value: 15 and above give 14 and 1, below 0 (and NaN)
    // give 0 and 0, otherwise trunc(shape) and the rest.
    static double SplitShape(double shape, int* index);
};

// Value of a one-period table of 8192 + 1 floats (entry 8192 repeats entry 0) at a phase in
// periods: linear interpolation at phase * 8192, the index taken modulo 8192; negative phases wrap
// into the period. Inline: the modulation products read it for every sample.
inline float ZpSignalTableValue(const float* table, double phase)
{
    constexpr int64_t kN = ZpSignalGeneratorCatalogue::kTableSize;
    double p = phase * kN;
    if (!(std::abs(p) < 4e18)) // also NaN: no integer index exists
        return table[0];
    if (p < 0.0)
    {
        p = std::fmod(p, static_cast<double>(kN)) + kN;
        if (p >= kN)
            p -= kN;
    }
    // The usual phase takes a 32-bit index, converted in SSE registers (the 32-bit build converts a
    // 64-bit one through the x87 unit, switching its rounding mode twice). The same index either way.
    double whole;
    int64_t k;
    if (p < 2147483648.0)
    {
        const int32_t i = static_cast<int32_t>(p);
        whole = static_cast<double>(i);
        k = static_cast<uint32_t>(i) % static_cast<uint32_t>(kN);
    }
    else
    {
        const int64_t i = static_cast<int64_t>(p);
        whole = static_cast<double>(i);
        k = i % kN;
    }
    const float f = static_cast<float>(p - whole);
    return table[k] * (1.0f - f) + f * table[k + 1];
}

// Resamples src (srcCount points) to dst (dstCount points), end points kept, linear interpolation
// in between; counts of 0 or less write nothing.
void ResampleTableLinear(float* dst, int dstCount, const float* src, int srcCount);
