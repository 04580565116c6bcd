/*
 * Computes a set of one-period waveforms once per process and hands them out as one contiguous
 * float array. Initialize guards the fill, and the table pointer is returned without any check, so
 * Initialize has to come before the first read; until then the array holds zeros. SplitShape turns
 * a fractional shape number into a table index and a blend weight towards the next table. The
 * linear resampler at the end is independent of this state.
 */
#include "dsp/kernels/zp_signal_shapes.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <numbers>

namespace {

constexpr int kN = ZpSignalGeneratorCatalogue::kTableSize;

const char* const kNames[ZpSignalGeneratorCatalogue::kShapeCount] = {
    "Exponencial",    "Triangle",     "Sine power 8",     "Sine power 4", "Sine square", "Sine", "Harmonics",
    "More harmonics", "Disharmonics", "Sine square root", "Sine 4-root",  "Rectangle",   "Saw",  "Full saw",
    "Noise",          "Mess"};

float sTables[ZpSignalGeneratorCatalogue::kShapeCount * kN];
std::atomic<bool> sInitialized{false};
std::once_flag sOnce;

// Quarter-wave q(i), i = 0 .. 2048, mirrored with odd half-wave symmetry.
template <class Q>
void FillQuarterWave(float* t, const Q& q)
{
    // The zero crossings at 0 and half a period are written once, outside the loop, because their
    // mirrored entries would coincide or fall on index 8192, past the table.
    t[0] = t[kN / 2] = static_cast<float>(q(0));
    for (int i = 1; i <= kN / 4; ++i)
    {
        // One value fills four places: i = 1 writes 1 and 4095 with v, 4097 and 8191 with -v. At i
        // = 2048 the pairs meet on the two peaks, 2048 and 6144.
        const float v = static_cast<float>(q(i));
        t[i] = v;
        t[kN / 2 - i] = v;
        t[kN / 2 + i] = -v;
        t[kN - i] = -v;
    }
}

double QuarterSine(int i)
{
    return std::sin(static_cast<double>(i) * 2.0 * std::numbers::pi / kN);
}

void Fill()
{
    float* t = sTables;
    auto table = [&](int k) { return t + k * kN; };
    FillQuarterWave(table(0), [](int i) { return std::pow(i / 2048.0, 4.0); });
    FillQuarterWave(table(1), [](int i) { return i / 2048.0; });
    // The power is applied to the positive quarter only and the sign comes from the mirroring; an
    // even power of a full sine would lose its negative half, and the fractional powers further
    // down have no real value for negative input.
    FillQuarterWave(table(2), [](int i) { return std::pow(QuarterSine(i), 8.0); });
    FillQuarterWave(table(3), [](int i) { return std::pow(QuarterSine(i), 4.0); });
    FillQuarterWave(table(4), [](int i) { return std::pow(QuarterSine(i), 2.0); });
    FillQuarterWave(table(5), [](int i) { return QuarterSine(i); });
    FillQuarterWave(table(9), [](int i) { return std::sqrt(QuarterSine(i)); });
    FillQuarterWave(table(10), [](int i) { return std::pow(QuarterSine(i), 0.2); });
    for (int n = 0; n < kN; ++n)
    {
        const double p = 2.0 * std::numbers::pi * n / kN;
        const float h = static_cast<float>(0.3 * std::sin(2.0 * p) + 0.5 * std::sin(p) + 0.1 * std::sin(4.0 * p));
        table(6)[n] = h;
        table(7)[n] = static_cast<float>(static_cast<double>(h) + 0.05 * std::sin(8.0 * p) + 0.02 * std::sin(16.0 * p));
        // The multiples 1.1 to 1.4 do not complete whole cycles in the table, so its end would not
        // meet its start. The fades below bring both ends to 0.
        table(8)[n] = static_cast<float>(0.2 * std::sin(1.1 * p) + 0.3 * std::sin(p) + 0.2 * std::sin(1.2 * p) +
                                         0.2 * std::sin(1.3 * p) + 0.1 * std::sin(1.4 * p));
    }
    for (int k = 0; k < 1024; ++k)
    {
        // The weight runs from 0 at the outermost samples to 1 at k = 1023, so the middle of the
        // table joins the faded parts without a step.
        const float fade = static_cast<float>(k / 1023.0);
        table(8)[k] *= fade;
        table(8)[kN - 1 - k] *= fade;
    }
    float* rect = table(11);
    for (int n = 0; n < kN; ++n)
        rect[n] = n < kN / 2 ? 1.0f : -1.0f;
    // Replaces each jump by ramps of 16 samples: entries 0 and 4095 become 0, entries 15 and 4080
    // stay 1, and the negative half mirrors this.
    for (int k = 0; k < 16; ++k)
    {
        const float e = static_cast<float>(k / 15.0);
        rect[k] = rect[kN / 2 - 1 - k] = e;
        rect[kN / 2 + k] = rect[kN - 1 - k] = -e;
    }
    for (int n = 0; n < kN; ++n)
    {
        // Table 12 falls from 1 to just above 0 and stays positive; table 13 falls twice as fast,
        // crosses 0 at n = 4096 and ends just above -1.
        table(12)[n] = static_cast<float>(1.0 - n / 8192.0);
        table(13)[n] = static_cast<float>(1.0 - n / 4096.0);
    }
    uint32_t state = 0;
    for (int n = 0; n < kN; ++n)
    {
        // The unsigned state wraps modulo 2^32 and starts at a fixed 0, so every run produces the
        // same table. The first state is 2531011, giving r = 38 and a sample of about 0.00116; the
        // range is 0 to 1, not centred on 0.
        state = state * 214013u + 2531011u;
        const uint32_t r = (state >> 16) & 0x7fffu;
        table(14)[n] = static_cast<float>(r * (1.0 / 32767.0));
    }
    uint32_t c = 0;
    for (int n = 0; n < kN; ++n)
    {
        // The remainder keeps values in 0 to 0.999999; with c = 0 the first one is 0.039906.
        table(15)[n] = static_cast<float>(((c ^ 0xccdd1122u) % 1000000u) * 1e-6);
        c += 0x4246859au;
    }
}

} // namespace

void ZpSignalGeneratorCatalogue::Initialize()
{
    // The acquire load pairs with the release store after Fill: a thread that sees true also sees
    // the finished tables. Threads that arrive during the fill wait inside call_once.
    if (sInitialized.load(std::memory_order_acquire))
        return;
    std::call_once(sOnce, [] {
        Fill();
        sInitialized.store(true, std::memory_order_release);
    });
}

const float* ZpSignalGeneratorCatalogue::GetTables()
{
    return sTables;
}

const char* ZpSignalGeneratorCatalogue::GetName(int shape)
{
    return shape >= 0 && shape < kShapeCount ? kNames[shape] : nullptr;
}

double ZpSignalGeneratorCatalogue::SplitShape(double shape, int* index)
{
    // Index 14 with weight 1 selects the last table while index + 1 still names a valid one. A
    // shape of 5.25 gives index 5 and weight 0.25.
    if (shape >= 15.0)
    {
        *index = 14;
        return 1.0;
    }
    // The negated comparison also catches NaN, which must not reach the integer conversion.
    if (!(shape >= 0.0))
    {
        *index = 0;
        return 0.0;
    }
    *index = static_cast<int>(shape);
    return shape - *index;
}

void ResampleTableLinear(float* dst, int dstCount, const float* src, int srcCount)
{
    if (dstCount <= 0 || srcCount <= 0)
        return;
    // A single point on either side leaves no interval: step would divide by zero, or src[k + 1]
    // would lie past the source.
    if (srcCount == 1 || dstCount == 1)
    {
        for (int i = 0; i < dstCount; ++i)
            dst[i] = src[0];
        return;
    }
    if (srcCount == dstCount)
    {
        for (int i = 0; i < dstCount; ++i)
            dst[i] = src[i];
        return;
    }
    dst[0] = src[0];
    // Maps first to first and last to last: 3 source points to 5 gives step 0.5, so dst[1] is the
    // mean of src[0] and src[1].
    const double step = static_cast<double>(srcCount - 1) / (dstCount - 1);
    double position = step;
    for (int i = 1; i < dstCount - 1; ++i)
    {
        // Rounding gathers in position as steps are added; limiting k keeps src[k + 1] inside the
        // source.
        int k = static_cast<int>(position);
        if (k > srcCount - 2)
            k = srcCount - 2;
        const double f = position - k;
        dst[i] = static_cast<float>((1.0 - f) * static_cast<double>(src[k]) + f * static_cast<double>(src[k + 1]));
        position += step;
    }
    dst[dstCount - 1] = src[srcCount - 1];
}
