// SSE forms of the vector kernels. Each element-wise routine steps one element at a time until its
// first output is 16-byte aligned, then checks once whether the other arrays are aligned too and
// uses aligned or unaligned loads for all of them; 16 floats a step, then 4, then one by one.
#include "dsp/kernels/zp_vector_kernels.h"

#include <xmmintrin.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace {

// Aligned SSE loads and stores fault unless the low four address bits are zero, so a pointer has
// to pass this test before the aligned forms may be used on it.
bool IsAligned(const void* p)
{
    return (reinterpret_cast<std::uintptr_t>(p) & 15) == 0;
}

// Elements before p is 16-byte aligned (all of them when it never will be).
int HeadCount(const float* p, int count)
{
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(p);
    // Whole floats move the address four bytes at a time, so a pointer off a 4-byte boundary can
    // never reach a multiple of 16. Returning count hands the entire array to the caller's scalar
    // loop and leaves the vector loops nothing to do.
    if ((address & 3) != 0)
        return count;
    // An address ending in 4 gives (16 - 4) & 15 = 12 bytes, so 3 floats go first. The outer & 15
    // turns the 16 of an already aligned address into 0. The last line caps the result so that
    // short arrays are not overrun.
    const int head = static_cast<int>(((16 - (address & 15)) & 15) / 4);
    return head < count ? head : count;
}

// The choice is made at compile time, so the loops carry no alignment branch. With kAligned true,
// p must be 16-byte aligned.
template <bool kAligned>
__m128 Load(const float* p)
{
    if constexpr (kAligned)
        return _mm_load_ps(p);
    else
        return _mm_loadu_ps(p);
}

template <bool kAligned>
void Store(float* p, __m128 v)
{
    if constexpr (kAligned)
        _mm_store_ps(p, v);
    else
        _mm_storeu_ps(p, v);
}

// out[0..NOut) from in[0..NIn) element by element. The first output decides the alignment phase;
// the second output (if any) is stored unaligned when it is not aligned. Vector and scalar forms of
// the operation get arrays of values.
template <int NIn, int NOut, bool kAligned, bool kSecondAligned, typename V>
int VectorPhase(float* const* out, const float* const* in, int start, int count, V vop)
{
    // Returns the first index not processed, leaving at most three elements to the caller. With
    // start 3 and count 40, the wide loop covers 3 to 34, one step of four covers 35 to 38, and 39
    // is returned.
    int i = start;
    // A zero-length array is not valid C++, hence the minimum size of one.
    __m128 x[NIn > 0 ? NIn : 1];
    __m128 y[NOut];
    // One step of four elements. Every input is loaded before any output is stored, which lets an
    // output be the same array as an input, as the in-place routines below rely on. At most two
    // outputs are stored, so an operation with three would need another store here.
    auto one = [&](int k) {
        for (int j = 0; j < NIn; ++j)
            x[j] = Load<kAligned>(in[j] + k);
        vop(x, y);
        // Safe as an aligned store only because start comes from the head count of out[0] and k
        // then moves in steps of 16 bytes.
        Store<true>(out[0] + k, y[0]);
        if constexpr (NOut > 1)
            Store<kSecondAligned>(out[1] + k, y[1]);
    };
    for (; i + 16 <= count; i += 16)
    {
        one(i);
        one(i + 4);
        one(i + 8);
        one(i + 12);
    }
    for (; i + 4 <= count; i += 4)
        one(i);
    return i;
}

// Runs one operation over whole arrays: scalar head, vector middle, scalar tail. vop and sop must
// compute the same formula, because which elements go through which form depends on the address of
// out[0]. A count of zero or less touches nothing.
template <int NIn, int NOut, typename V, typename S>
void Map(float* const (&out)[NOut], const float* const (&in)[NIn], int count, V vop, S sop)
{
    if (count <= 0)
        return;
    float x[NIn > 0 ? NIn : 1];
    float y[NOut];
    // Reads all inputs of element k before writing any output, the same order as the vector step,
    // so in-place use behaves alike in both forms.
    auto scalar = [&](int k) {
        for (int j = 0; j < NIn; ++j)
            x[j] = in[j][k];
        sop(x, y);
        for (int j = 0; j < NOut; ++j)
            out[j][k] = y[j];
    };
    const int head = HeadCount(out[0], count);
    for (int k = 0; k < head; ++k)
        scalar(k);
    // One check at head is enough, since later steps move every pointer by multiples of 16 bytes.
    // A single unaligned input switches all inputs to unaligned loads.
    bool aligned = true;
    for (int j = 0; j < NIn; ++j)
        aligned = aligned && IsAligned(in[j] + head);
    // With one output there is no second store to worry about, so the flag is simply true.
    bool second = NOut < 2 || IsAligned(out[NOut - 1] + head);
    int i = head;
    if (aligned && second)
        i = VectorPhase<NIn, NOut, true, true>(out, in, head, count, vop);
    else if (aligned)
        i = VectorPhase<NIn, NOut, true, false>(out, in, head, count, vop);
    else if (second)
        i = VectorPhase<NIn, NOut, false, true>(out, in, head, count, vop);
    else
        i = VectorPhase<NIn, NOut, false, false>(out, in, head, count, vop);
    // Finishes the elements that VectorPhase left over. When head equals count, the vector loops
    // did not run and this loop is empty too.
    for (; i < count; ++i)
        scalar(i);
}

// For lanes 1, 2, 3, 4 the first addition gives 1 + 3 = 4 and 2 + 4 = 6 in the low two lanes, and
// the second adds those to 10. The upper lanes of the intermediate values are ignored.
float HorizontalSum(__m128 v)
{
    // (lane 0 + lane 2) + (lane 1 + lane 3)
    const __m128 pairs = _mm_add_ps(v, _mm_movehl_ps(v, v));
    const __m128 total = _mm_add_ss(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 1, 1, 1)));
    return _mm_cvtss_f32(total);
}

// Sum of f(a[i], b[i]) with four lane accumulators, aligned on the last input.
template <typename V, typename S>
float Reduce(const float* a, const float* b, int count, V vop, S sop)
{
    if (count <= 0)
        return 0.0f;
    // b may be null for sums over one array; vop and sop then receive zero as their second
    // argument and are expected to ignore it. With two arrays the head is chosen for b, and a is
    // only tested afterwards.
    const float* key = b != nullptr ? b : a;
    const int head = HeadCount(key, count);
    float headSum = 0.0f;
    for (int k = 0; k < head; ++k)
        headSum += sop(a[k], b != nullptr ? b[k] : 0.0f);
    // Head, lanes and tail are summed separately and joined at the end. Float addition is not
    // associative, so the same data at another address can give a result that differs in the last
    // bits.
    __m128 acc = _mm_setzero_ps();
    const bool aligned = IsAligned(a + head) && (b == nullptr || IsAligned(b + head));
    int i = head;
    // The tag's type carries the alignment as a compile-time constant, so one generic lambda
    // yields both versions of the loops. It advances the captured i and acc, which the tail and
    // the final sum then use.
    auto body = [&](auto alignedTag) {
        constexpr bool kA = decltype(alignedTag)::value;
        const __m128 zero = _mm_setzero_ps();
        for (; i + 16 <= count; i += 16)
            for (int j = 0; j < 16; j += 4)
                acc = _mm_add_ps(acc, vop(Load<kA>(a + i + j), b != nullptr ? Load<kA>(b + i + j) : zero));
        for (; i + 4 <= count; i += 4)
            acc = _mm_add_ps(acc, vop(Load<kA>(a + i), b != nullptr ? Load<kA>(b + i) : zero));
    };
    if (aligned)
        body(std::true_type{});
    else
        body(std::false_type{});
    float tail = 0.0f;
    for (; i < count; ++i)
        tail += sop(a[i], b != nullptr ? b[i] : 0.0f);
    return headSum + HorizontalSum(acc) + tail;
}

// Extremes start from the first four elements; below four a plain loop.
template <typename V, typename S>
float Extreme(const float* data, int count, V vop, S sop)
{
    // count must be at least 1, because data[0] is read unconditionally; the public callers test
    // for that. Below four elements the initial vector load would read past the end.
    if (count < 4)
    {
        float best = sop(data[0], data[0]);
        for (int i = 1; i < count; ++i)
            best = sop(best, data[i]);
        return best;
    }
    __m128 acc = _mm_loadu_ps(data);
    int i = 4;
    for (; i + 4 <= count; i += 4)
        acc = vop(acc, _mm_loadu_ps(data + i));
    // Lanes combined as (0 with 2) with (1 with 3).
    acc = vop(acc, _mm_movehl_ps(acc, acc));
    // For a maximum over lanes 1, 7, 3, 5 the previous step leaves 3 and 7 in the low lanes, and
    // this one compares them, so lane 0 ends as 7.
    acc = vop(acc, _mm_shuffle_ps(acc, acc, _MM_SHUFFLE(1, 1, 1, 1)));
    float best = _mm_cvtss_f32(acc);
    for (; i < count; ++i)
        best = sop(best, data[i]);
    return best;
}

// All bits set except the sign bit, so a bitwise AND yields the absolute value. Read as a float
// the pattern is a NaN, so it must be used only in bitwise operations, never in arithmetic.
__m128 AbsMask()
{
    return _mm_set1_ps(std::bit_cast<float>(0x7fffffffu));
}

float MaxScalar(float a, float b)
{
    return b > a ? b : a;
}

float MinScalar(float a, float b)
{
    return b < a ? b : a;
}

} // namespace

// An empty input leaves *out as it was, unlike the sum routines, which write 0.
void VectorMaximumSSE(const float* data, int count, float* out)
{
    if (count > 0)
        *out = Extreme(
            data, count, [](__m128 a, __m128 b) { return _mm_max_ps(a, b); }, MaxScalar);
}

void VectorMinimumSSE(const float* data, int count, float* out)
{
    if (count > 0)
        *out = Extreme(
            data, count, [](__m128 a, __m128 b) { return _mm_min_ps(a, b); }, MinScalar);
}

// Makes two passes over the data. The minimum is written before the second pass reads, so outMin
// must not point into data.
void VectorMinMaxSSE(const float* data, int count, float* outMin, float* outMax)
{
    if (count <= 0)
        return;
    VectorMinimumSSE(data, count, outMin);
    VectorMaximumSSE(data, count, outMax);
}

// Extreme loads its first four values as they are, so this routine has its own loop that clears
// the sign bits before every comparison. For -5, 2, 1, 3 the result is 5. An empty input leaves
// *out unchanged.
void VectorMaximumMagnitudeSSE(const float* data, int count, float* out)
{
    if (count <= 0)
        return;
    if (count < 4)
    {
        float best = std::abs(data[0]);
        for (int i = 1; i < count; ++i)
            best = MaxScalar(best, std::abs(data[i]));
        *out = best;
        return;
    }
    const __m128 mask = AbsMask();
    __m128 acc = _mm_and_ps(_mm_loadu_ps(data), mask);
    int i = 4;
    for (; i + 4 <= count; i += 4)
        acc = _mm_max_ps(acc, _mm_and_ps(_mm_loadu_ps(data + i), mask));
    acc = _mm_max_ps(acc, _mm_movehl_ps(acc, acc));
    acc = _mm_max_ps(acc, _mm_shuffle_ps(acc, acc, _MM_SHUFFLE(1, 1, 1, 1)));
    float best = _mm_cvtss_f32(acc);
    for (; i < count; ++i)
        best = MaxScalar(best, std::abs(data[i]));
    *out = best;
}

void VectorSumSSE(const float* data, int count, float* out)
{
    *out = Reduce(
        data, nullptr, count, [](__m128 a, __m128) { return a; }, [](float a, float) { return a; });
}

void VectorSumMagnitudeSSE(const float* data, int count, float* out)
{
    const __m128 mask = AbsMask();
    *out = Reduce(
        data, nullptr, count, [mask](__m128 a, __m128) { return _mm_and_ps(a, mask); },
        [](float a, float) { return std::abs(a); });
}

// Reduce aligns on b here, so aligned loads are used only when a reaches a 16-byte boundary after
// the same number of elements.
void VectorDotProductSSE(const float* a, const float* b, int count, float* out)
{
    *out = Reduce(
        a, b, count, [](__m128 x, __m128 y) { return _mm_mul_ps(x, y); }, [](float x, float y) { return x * y; });
}

void VectorSumSquaresSSE(const float* data, int count, float* out)
{
    *out = Reduce(
        data, nullptr, count, [](__m128 a, __m128) { return _mm_mul_ps(a, a); }, [](float a, float) { return a * a; });
}

void VectorAddScalarSSE(float* data, int count, float value)
{
    const __m128 v = _mm_set1_ps(value);
    Map<1, 1>(
        {data}, {data}, count, [v](const __m128* x, __m128* y) { y[0] = _mm_add_ps(x[0], v); },
        [value](const float* x, float* y) { y[0] = x[0] + value; });
}

// dst is both the output and the first input. Because the head is taken from dst, that input is
// aligned whenever the vector loops run, and only src can force unaligned loads.
void VectorAddSSE(float* dst, const float* src, int count)
{
    Map<2, 1>(
        {dst}, {dst, src}, count, [](const __m128* x, __m128* y) { y[0] = _mm_add_ps(x[0], x[1]); },
        [](const float* x, float* y) { y[0] = x[0] + x[1]; });
}

void VectorSubtractSSE(float* dst, const float* src, int count)
{
    Map<2, 1>(
        {dst}, {dst, src}, count, [](const __m128* x, __m128* y) { y[0] = _mm_sub_ps(x[0], x[1]); },
        [](const float* x, float* y) { y[0] = x[0] - x[1]; });
}

void VectorScaleSSE(float* data, int count, float factor)
{
    VectorMultiplyScalarSSE(data, data, count, factor);
}

// The lower limit is applied first, so if low exceeds high every element becomes high. A NaN
// element becomes low before the second comparison: maxps returns its second operand when either
// is NaN, and the scalar comparison is false and picks low as well.
void VectorClampSSE(float* data, int count, float low, float high)
{
    const __m128 lo = _mm_set1_ps(low), hi = _mm_set1_ps(high);
    Map<1, 1>(
        {data}, {data}, count, [lo, hi](const __m128* x, __m128* y) { y[0] = _mm_min_ps(_mm_max_ps(x[0], lo), hi); },
        [low, high](const float* x, float* y) {
            // The same operations as the vector form: maxss, then minss.
            const float m = x[0] > low ? x[0] : low;
            y[0] = m < high ? m : high;
        });
}

// src may equal dst, which is how VectorScaleSSE scales in place.
void VectorMultiplyScalarSSE(float* dst, const float* src, int count, float factor)
{
    const __m128 k = _mm_set1_ps(factor);
    Map<1, 1>(
        {dst}, {src}, count, [k](const __m128* x, __m128* y) { y[0] = _mm_mul_ps(x[0], k); },
        [factor](const float* x, float* y) { y[0] = x[0] * factor; });
}

// Writes the same product to two arrays with one load of src. The head is chosen for dst1; if dst2
// has a different alignment phase, only its stores become unaligned.
void VectorMultiplyScalar2SSE(float* dst1, float* dst2, const float* src, int count, float factor)
{
    const __m128 k = _mm_set1_ps(factor);
    Map<1, 2>(
        {dst1, dst2}, {src}, count, [k](const __m128* x, __m128* y) { y[0] = y[1] = _mm_mul_ps(x[0], k); },
        [factor](const float* x, float* y) { y[0] = y[1] = x[0] * factor; });
}

void VectorMultiplyAddScalarSSE(float* dst, const float* src, int count, float factor)
{
    const __m128 k = _mm_set1_ps(factor);
    Map<2, 1>(
        {dst}, {dst, src}, count, [k](const __m128* x, __m128* y) { y[0] = _mm_add_ps(x[0], _mm_mul_ps(x[1], k)); },
        [factor](const float* x, float* y) { y[0] = x[0] + x[1] * factor; });
}

// Both outputs are also inputs, listed before src, so x[0] and x[1] are the old contents and x[2]
// is the source. The product is formed once and added to each.
void VectorMultiplyAddScalar2SSE(float* dst1, float* dst2, const float* src, int count, float factor)
{
    const __m128 k = _mm_set1_ps(factor);
    Map<3, 2>(
        {dst1, dst2}, {dst1, dst2, src}, count,
        [k](const __m128* x, __m128* y) {
            const __m128 p = _mm_mul_ps(x[2], k);
            y[0] = _mm_add_ps(x[0], p);
            y[1] = _mm_add_ps(x[1], p);
        },
        [factor](const float* x, float* y) {
            const float p = x[2] * factor;
            y[0] = x[0] + p;
            y[1] = x[1] + p;
        });
}

void VectorMultiplySSE(float* dst, const float* a, const float* b, int count)
{
    Map<2, 1>(
        {dst}, {a, b}, count, [](const __m128* x, __m128* y) { y[0] = _mm_mul_ps(x[0], x[1]); },
        [](const float* x, float* y) { y[0] = x[0] * x[1]; });
}

// The product of a and b is formed before the factor is applied, in both forms, so rounding
// follows the same order. A product beyond float range becomes infinite even if the factor would
// have brought it back: 1e30 * 1e30 * 1e-30 gives infinity.
void VectorMultiplyScaledSSE(float* dst, const float* a, const float* b, int count, float factor)
{
    const __m128 k = _mm_set1_ps(factor);
    Map<2, 1>(
        {dst}, {a, b}, count, [k](const __m128* x, __m128* y) { y[0] = _mm_mul_ps(_mm_mul_ps(x[0], x[1]), k); },
        [factor](const float* x, float* y) { y[0] = (x[0] * x[1]) * factor; });
}

void VectorMultiplyScaled2SSE(float* dst1, float* dst2, const float* a, const float* b, int count, float factor)
{
    const __m128 k = _mm_set1_ps(factor);
    Map<2, 2>(
        {dst1, dst2}, {a, b}, count,
        [k](const __m128* x, __m128* y) { y[0] = y[1] = _mm_mul_ps(_mm_mul_ps(x[0], x[1]), k); },
        [factor](const float* x, float* y) { y[0] = y[1] = (x[0] * x[1]) * factor; });
}

// Weighted sum of two arrays: 2 and 4 with weights 0.25 and 0.75 give 0.5 + 3 = 3.5. dst may be a
// or b itself, since both are read before the store.
void VectorMixSSE(float* dst, const float* a, float ka, const float* b, float kb, int count)
{
    const __m128 va = _mm_set1_ps(ka), vb = _mm_set1_ps(kb);
    Map<2, 1>(
        {dst}, {a, b}, count,
        [va, vb](const __m128* x, __m128* y) { y[0] = _mm_add_ps(_mm_mul_ps(x[0], va), _mm_mul_ps(x[1], vb)); },
        [ka, kb](const float* x, float* y) { y[0] = x[0] * ka + x[1] * kb; });
}

// Adds to what dst already holds, so dst must be initialized before the first call.
void VectorMultiplyAccumulateSSE(float* dst, const float* a, const float* b, int count)
{
    Map<3, 1>(
        {dst}, {dst, a, b}, count, [](const __m128* x, __m128* y) { y[0] = _mm_add_ps(x[0], _mm_mul_ps(x[1], x[2])); },
        [](const float* x, float* y) { y[0] = x[0] + x[1] * x[2]; });
}

void VectorMultiplyScaledAccumulateSSE(float* dst, const float* a, const float* b, int count, float factor)
{
    const __m128 k = _mm_set1_ps(factor);
    Map<3, 1>(
        {dst}, {dst, a, b}, count,
        [k](const __m128* x, __m128* y) { y[0] = _mm_add_ps(x[0], _mm_mul_ps(_mm_mul_ps(x[1], x[2]), k)); },
        [factor](const float* x, float* y) { y[0] = x[0] + (x[1] * x[2]) * factor; });
}

// Four inputs take part in the alignment test: both old outputs, then a and b. The scaled product
// is shared, so the two outputs receive the same increment and differ only by what they held
// before.
void VectorMultiplyScaledAccumulate2SSE(float* dst1, float* dst2, const float* a, const float* b, int count,
                                        float factor)
{
    const __m128 k = _mm_set1_ps(factor);
    Map<4, 2>(
        {dst1, dst2}, {dst1, dst2, a, b}, count,
        [k](const __m128* x, __m128* y) {
            const __m128 p = _mm_mul_ps(_mm_mul_ps(x[2], x[3]), k);
            y[0] = _mm_add_ps(x[0], p);
            y[1] = _mm_add_ps(x[1], p);
        },
        [factor](const float* x, float* y) {
            const float p = (x[2] * x[3]) * factor;
            y[0] = x[0] + p;
            y[1] = x[1] + p;
        });
}

namespace {

// Four pairs from interleaved storage into real and imaginary vectors, and back.
void Deinterleave(const float* p, __m128& re, __m128& im)
{
    const __m128 v0 = _mm_loadu_ps(p), v1 = _mm_loadu_ps(p + 4);
    // From r0 i0 r1 i1 and r2 i2 r3 i3, lanes 0 and 2 of each register give r0 r1 r2 r3, and lanes
    // 1 and 3 give the imaginary parts in the same order.
    re = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0));
    im = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1));
}

void Interleave(float* p, __m128 re, __m128 im)
{
    const __m128 lo = _mm_unpacklo_ps(re, im), hi = _mm_unpackhi_ps(re, im);
    // Testing p covers p + 4 as well, since it lies exactly 16 bytes further.
    if (IsAligned(p))
    {
        _mm_store_ps(p, lo);
        _mm_store_ps(p + 4, hi);
    }
    else
    {
        _mm_storeu_ps(p, lo);
        _mm_storeu_ps(p + 4, hi);
    }
}

// count is in complex pairs, so each array holds 2 * count floats. Each step reads its operands
// into locals before it writes, so dst may be the same array as a or b.
template <bool kAccumulate>
void ComplexProduct(float* dst, const float* a, const float* b, int count)
{
    int i = 0;
    // Single pairs until the rest is a multiple of four.
    for (; i < count && (count - i) % 4 != 0; ++i)
    {
        // For 1 + 2i times 3 + 4i: re = 3 - 8 = -5 and im = 4 + 6 = 10.
        const float ar = a[2 * i], ai = a[2 * i + 1], br = b[2 * i], bi = b[2 * i + 1];
        const float re = ar * br - ai * bi, im = ar * bi + ai * br;
        if constexpr (kAccumulate)
        {
            dst[2 * i] += re;
            dst[2 * i + 1] += im;
        }
        else
        {
            dst[2 * i] = re;
            dst[2 * i + 1] = im;
        }
    }
    // The loop above left a multiple of four, so no bound of i + 4 is needed. With count 6, pairs
    // 0 and 1 are done singly and one vector step handles 2 to 5.
    for (; i < count; i += 4)
    {
        __m128 ar, ai, br, bi;
        Deinterleave(a + 2 * i, ar, ai);
        Deinterleave(b + 2 * i, br, bi);
        __m128 re = _mm_sub_ps(_mm_mul_ps(ar, br), _mm_mul_ps(ai, bi));
        __m128 im = _mm_add_ps(_mm_mul_ps(ar, bi), _mm_mul_ps(ai, br));
        if constexpr (kAccumulate)
        {
            __m128 dr, di;
            Deinterleave(dst + 2 * i, dr, di);
            re = _mm_add_ps(dr, re);
            im = _mm_add_ps(di, im);
        }
        Interleave(dst + 2 * i, re, im);
    }
}

} // namespace

void ComplexMultiplySSE(float* dst, const float* a, const float* b, int count)
{
    ComplexProduct<false>(dst, a, b, count);
}

void ComplexMultiplyAccumulateSSE(float* dst, const float* a, const float* b, int count)
{
    ComplexProduct<true>(dst, a, b, count);
}

void ComplexMagnitudeSSE(float* dst, const float* src, int count)
{
    for (int i = 0; i + 4 <= count; i += 4)
    {
        __m128 re, im;
        Deinterleave(src + 2 * i, re, im);
        // A pair 3, 4 gives 5. The squares are formed in float, so a part larger than about 1.8e19
        // overflows to infinity although its magnitude would fit.
        const __m128 m = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im)));
        if (IsAligned(dst + i))
            _mm_store_ps(dst + i, m);
        else
            _mm_storeu_ps(dst + i, m);
    }
}

// dst carries the held level from one call to the next: each old value is multiplied by factor,
// offset is added, and the result is replaced by src where src is larger. With old value 1, factor
// 0.5 and offset 0, an input of 0.25 gives 0.5 and an input of 0.8 gives 0.8.
void PeakDecaySSE(float* dst, const float* src, int count, float factor, float offset)
{
    const __m128 k = _mm_set1_ps(factor), o = _mm_set1_ps(offset);
    Map<2, 1>(
        {dst}, {dst, src}, count,
        [k, o](const __m128* x, __m128* y) { y[0] = _mm_max_ps(_mm_add_ps(_mm_mul_ps(x[0], k), o), x[1]); },
        [factor, offset](const float* x, float* y) {
            const float d = x[0] * factor + offset;
            y[0] = x[1] > d ? x[1] : d;
        });
}

namespace {

// Both results are computed before either is stored, so dst1 and dst2 may be a and b. With
// coefficients 0.5, 0.5, 0.5, -0.5, inputs 1 and 0.5 give 0.75 and 0.25. g is read only when kGain
// is true, which is why the variants without gain pass null.
template <bool kGain, bool kAccumulate>
void Matrix(float* dst1, float* dst2, const float* a, const float* b, const float* g, int count, float k11, float k12,
            float k21, float k22)
{
    const __m128 v11 = _mm_set1_ps(k11), v12 = _mm_set1_ps(k12), v21 = _mm_set1_ps(k21), v22 = _mm_set1_ps(k22);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        __m128 x = _mm_loadu_ps(a + i), y = _mm_loadu_ps(b + i);
        if constexpr (kGain)
        {
            const __m128 gv = _mm_loadu_ps(g + i);
            x = _mm_mul_ps(x, gv);
            y = _mm_mul_ps(y, gv);
        }
        __m128 r1 = _mm_add_ps(_mm_mul_ps(x, v11), _mm_mul_ps(y, v12));
        __m128 r2 = _mm_add_ps(_mm_mul_ps(x, v21), _mm_mul_ps(y, v22));
        // The old output is added after gain and coefficients, so neither scales what has
        // accumulated so far.
        if constexpr (kAccumulate)
        {
            r1 = _mm_add_ps(r1, _mm_loadu_ps(dst1 + i));
            r2 = _mm_add_ps(r2, _mm_loadu_ps(dst2 + i));
        }
        _mm_storeu_ps(dst1 + i, r1);
        _mm_storeu_ps(dst2 + i, r2);
    }
    for (; i < count; ++i)
    {
        float x = a[i], y = b[i];
        if constexpr (kGain)
        {
            x *= g[i];
            y *= g[i];
        }
        float r1 = x * k11 + y * k12, r2 = x * k21 + y * k22;
        if constexpr (kAccumulate)
        {
            r1 += dst1[i];
            r2 += dst2[i];
        }
        dst1[i] = r1;
        dst2[i] = r2;
    }
}

} // namespace

void StereoMatrixSSE(float* dst1, float* dst2, const float* a, const float* b, int count, float k11, float k12,
                     float k21, float k22)
{
    Matrix<false, false>(dst1, dst2, a, b, nullptr, count, k11, k12, k21, k22);
}

void StereoMatrixGainSSE(float* dst1, float* dst2, const float* a, const float* b, const float* g, int count, float k11,
                         float k12, float k21, float k22)
{
    Matrix<true, false>(dst1, dst2, a, b, g, count, k11, k12, k21, k22);
}

void StereoMatrixAccumulateSSE(float* dst1, float* dst2, const float* a, const float* b, int count, float k11,
                               float k12, float k21, float k22)
{
    Matrix<false, true>(dst1, dst2, a, b, nullptr, count, k11, k12, k21, k22);
}

void StereoMatrixGainAccumulateSSE(float* dst1, float* dst2, const float* a, const float* b, const float* g, int count,
                                   float k11, float k12, float k21, float k22)
{
    Matrix<true, true>(dst1, dst2, a, b, g, count, k11, k12, k21, k22);
}
