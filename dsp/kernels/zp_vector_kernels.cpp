/*
 * Routes elementwise float operations through a table of function pointers that holds either SSE
 * routines or plain loops. A static object picks the table at load from the processor's feature
 * bits; the front functions filter out empty counts and then call through the table. Gain ramps,
 * mid/side conversion and parameter smoothing follow, built partly on the front functions and
 * partly on IPP calls. The table pointer is the only shared mutable state, and it is not atomic,
 * so it must not be switched while another thread is in a front function.
 */
#include "dsp/kernels/zp_vector_kernels.h"

#include "platform/ipp/zp_ipp_core.h"
#include "platform/ipp/zp_ipp_vector.h"

#include <cmath>

namespace {

// Portable forms: four elements a step, then one by one; an expression of several operations is
// formed in double and rounded to float once when stored.
void AddScalarPortable(float* data, int count, float value)
{
    for (int i = 0; i < count; ++i)
        data[i] += value;
}

void MultiplyScalarPortable(float* dst, const float* src, int count, float factor)
{
    for (int i = 0; i < count; ++i)
        dst[i] = src[i] * factor;
}

void MultiplyAddScalarPortable(float* dst, const float* src, int count, float factor)
{
    // The product of two floats is exact in double, so only the addition and the final conversion
    // round.
    const double k = factor;
    for (int i = 0; i < count; ++i)
        dst[i] = static_cast<float>(static_cast<double>(dst[i]) + static_cast<double>(src[i]) * k);
}

void AddPortable(float* dst, const float* src, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] += src[i];
}

void SubtractPortable(float* dst, const float* src, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] -= src[i];
}

void MultiplyPortable(float* dst, const float* a, const float* b, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = a[i] * b[i];
}

void MixPortable(float* dst, const float* a, float ka, const float* b, float kb, int count)
{
    const double da = ka, db = kb;
    for (int i = 0; i < count; ++i)
        dst[i] = static_cast<float>(static_cast<double>(a[i]) * da + static_cast<double>(b[i]) * db);
}

void ClampPortable(float* data, int count, float low, float high)
{
    for (int i = 0; i < count; ++i)
    {
        // NaN fails the comparison and so becomes high, which keeps it out of the result when low
        // <= high.
        const float y = data[i] <= high ? data[i] : high;
        data[i] = y < low ? low : y;
    }
}

// Adds strictly from first to last; a different grouping of the additions can change the last bits
// of the result.
float SumPortable(const float* data, int count)
{
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        sum += data[i];
    return sum;
}

void ScalePortable(float* data, int count, float factor)
{
    for (int i = 0; i < count; ++i)
        data[i] *= factor;
}

// Adapts the SSE routine, which writes through a pointer, to the table's form that returns the
// sum.
float SumSSE(const float* data, int count)
{
    float out = 0.0f;
    VectorSumSSE(data, count, &out);
    return out;
}

// One entry per front function. Both tables are filled by position, and several entries share a
// signature (add and subtract, addScalar and scale), so a swapped order would compile and run the
// wrong operation.
struct Table
{
    void (*addScalar)(float*, int, float);
    void (*multiplyScalar)(float*, const float*, int, float);
    void (*multiplyAddScalar)(float*, const float*, int, float);
    void (*add)(float*, const float*, int);
    void (*subtract)(float*, const float*, int);
    void (*multiply)(float*, const float*, const float*, int);
    void (*mix)(float*, const float*, float, const float*, float, int);
    void (*clamp)(float*, int, float, float);
    float (*sum)(const float*, int);
    void (*scale)(float*, int, float);
};

constexpr Table kPortable = {AddScalarPortable, MultiplyScalarPortable, MultiplyAddScalarPortable,
                             AddPortable,       SubtractPortable,       MultiplyPortable,
                             MixPortable,       ClampPortable,          SumPortable,
                             ScalePortable};
constexpr Table kSSE = {VectorAddScalarSSE, VectorMultiplyScalarSSE, VectorMultiplyAddScalarSSE,
                        VectorAddSSE,       VectorSubtractSSE,       VectorMultiplySSE,
                        VectorMixSSE,       VectorClampSSE,          SumSSE,
                        VectorScaleSSE};

// Constant-initialised to the portable forms, so it is valid before any initialiser runs.
const Table* sTable = &kPortable;

// Its constructor runs the selection during static initialisation. Initialisers elsewhere that run
// earlier get the portable forms.
struct Selector
{
    Selector() { ZpVectorKernelsSelect(true); }
};
Selector sSelector;

} // namespace

uint32_t ReadCpuFeaturesECX()
{
    unsigned int ecx = 0, edx = 0;
    ZpIppReadCpuidLeaf1(&ecx, &edx);
    return ecx;
}

uint32_t ReadCpuFeaturesEDX()
{
    unsigned int ecx = 0, edx = 0;
    ZpIppReadCpuidLeaf1(&ecx, &edx);
    return edx;
}

void ZpVectorKernelsSelect(bool useSSE)
{
    // Bit 25 of EDX in CPUID leaf 1 reports SSE. Asking for SSE on a processor without it selects
    // the portable table, so ZpVectorKernelsUseSSE reports the outcome, not the request.
    sTable = useSSE && (ReadCpuFeaturesEDX() & (1u << 25)) != 0 ? &kSSE : &kPortable;
}

bool ZpVectorKernelsUseSSE()
{
    return sTable == &kSSE;
}

void VectorAddScalar(float* data, int count, float value)
{
    // The count test sits in the front functions, so the portable loops and SSE routines behind
    // the table are entered from here only with at least one element.
    if (count > 0)
        sTable->addScalar(data, count, value);
}

void VectorMultiplyScalar(float* dst, const float* src, int count, float factor)
{
    if (count > 0)
        sTable->multiplyScalar(dst, src, count, factor);
}

void VectorMultiplyAddScalar(float* dst, const float* src, int count, float factor)
{
    if (count > 0)
        sTable->multiplyAddScalar(dst, src, count, factor);
}

void VectorAdd(float* dst, const float* src, int count)
{
    if (count > 0)
        sTable->add(dst, src, count);
}

void VectorSubtract(float* dst, const float* src, int count)
{
    if (count > 0)
        sTable->subtract(dst, src, count);
}

void VectorMultiply(float* dst, const float* a, const float* b, int count)
{
    if (count > 0)
        sTable->multiply(dst, a, b, count);
}

void VectorMix(float* dst, const float* a, float ka, const float* b, float kb, int count)
{
    if (count > 0)
        sTable->mix(dst, a, ka, b, kb, count);
}

void VectorClamp(float* data, int count, float low, float high)
{
    if (count > 0)
        sTable->clamp(data, count, low, high);
}

float VectorSum(const float* data, int count)
{
    // An empty run sums to 0 without entering the table.
    return count > 0 ? sTable->sum(data, count) : 0.0f;
}

void VectorScale(float* data, int count, float factor)
{
    if (count > 0)
        sTable->scale(data, count, factor);
}

void VectorMultiplyRamp(float* dst, const float* src, int count, float gain, float step)
{
    if (count <= 0)
        return;
    // A step this small is treated as a constant gain, which lets the whole run go through the
    // faster scalar multiplication.
    if (std::abs(step) < 1e-20f)
    {
        // Floats near 1 lie about 6e-8 apart, so this holds only for a gain of exactly 1. The
        // samples are then copied unchanged, or left alone when working in place.
        if (std::abs(gain - 1.0f) < 1e-20f)
        {
            if (dst != src)
                ippsCopy_32f(src, dst, count);
        }
        else
            VectorMultiplyScalar(dst, src, count, gain);
        return;
    }
    float g = gain;
    for (int i = 0; i < count; ++i)
    {
        // The gain is used before it is stepped: gain 0 and step 0.25 over 4 samples apply 0,
        // 0.25, 0.5 and 0.75. The end value 1 is left for the start of the next block.
        dst[i] = src[i] * g;
        g += step;
    }
}

void EncodeMidSide(float* mid, float* side, const float* left, const float* right, int count)
{
    if (count <= 0)
        return;
    // The vector form writes mid completely before side is computed, so mid must not overwrite an
    // input. side may be one, as it is written last.
    if (mid != left && mid != right)
    {
        // mid = left + right, side = left - right (the library's Sub is second minus first).
        ippsAdd_32f(left, right, mid, count);
        VectorScale(mid, count, 0.5f);
        ippsSub_32f(right, left, side, count);
        VectorScale(side, count, 0.5f);
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        // Both inputs are read before either output is stored, so this form works when mid is left
        // or right. For l = 0.8 and r = 0.2 it gives mid 0.5 and side 0.3.
        const float l = left[i], r = right[i];
        mid[i] = (l + r) * 0.5f;
        side[i] = (l - r) * 0.5f;
    }
}

void DecodeMidSide(float* left, float* right, const float* mid, const float* side, int count)
{
    if (count <= 0)
        return;
    // The same ordering rule as in EncodeMidSide: left is finished before right is computed from
    // mid and side.
    if (left != mid && left != side)
    {
        ippsAdd_32f(mid, side, left, count);
        ippsSub_32f(side, mid, right, count);
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        // No factor is needed because encoding already halved: 0.5 and 0.3 return to 0.8 and 0.2.
        const float m = mid[i], s = side[i];
        left[i] = m + s;
        right[i] = m - s;
    }
}

bool ZpComputeParameterRamp(double current, double& previous, int count, double* start, double* step)
{
    // previous is left untouched here, so an empty block does not use up a pending change; the
    // next block with samples still ramps from the old value.
    if (std::abs(current - previous) < 1e-50 || count <= 0)
    {
        *start = current;
        *step = 0.0;
        return false;
    }
    *start = previous;
    *step = (current - previous) / count;
    // Must follow the two assignments above, which need the old value. From 0 to 1 over 4 samples
    // start is 0 and step 0.25, and the next block begins at 1.
    previous = current;
    return true;
}
