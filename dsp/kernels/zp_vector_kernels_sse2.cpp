// Integer conversions and resampling (SSE2).
#include "dsp/kernels/zp_vector_kernels.h"

#include <emmintrin.h>

namespace {

// Low 16 bits of each 32-bit lane, packed into four int16 values (wrapping, not saturating).
void StoreLow16(int16_t* dst, __m128i v)
{
    // The aligned store needs a 16-byte aligned target, which dst need not be, so the lanes pass
    // through this buffer. A lane of 40000 is stored as 40000 - 65536 = -25536.
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
    for (int j = 0; j < 4; ++j)
        dst[j] = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(lanes[j]) & 0xffffu));
}

// Uses the same conversion rule as the vector loops, so the tail rounds like the rest. In the
// default rounding mode ties go to even: 2.5 gives 2 and 3.5 gives 4. NaN and values outside int32
// give the minimum int32.
int32_t RoundScalar(float x)
{
    return _mm_cvtss_si32(_mm_set_ss(x));
}

int16_t Low16(int32_t v)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xffffu));
}

// Operand order mirrors maxps followed by minps, so a NaN ends at low here just as in the vector
// loop.
float ClampScalar(float x, float low, float high)
{
    const float m = x > low ? x : low;
    return m < high ? m : high;
}

} // namespace

void ConvertInt16ToFloatSSE(float* dst, const int16_t* src, int count, float factor)
{
    const __m128 k = _mm_set1_ps(factor);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        // Reads exactly eight bytes, so the last group does not touch memory behind the four
        // samples.
        const __m128i s16 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i));
        // Pairing each sample with itself places it in the upper half of a 32-bit lane, and the
        // arithmetic shift brings it down with its sign: 0xFFFE becomes 0xFFFEFFFE, then -2.
        const __m128i s32 = _mm_srai_epi32(_mm_unpacklo_epi16(s16, s16), 16);
        _mm_storeu_ps(dst + i, _mm_mul_ps(_mm_cvtepi32_ps(s32), k));
    }
    for (; i < count; ++i)
        dst[i] = static_cast<float>(src[i]) * factor;
}

// Integers beyond 24 significant bits are rounded to float before the factor applies, so 16777217
// becomes 16777216.
void ConvertInt32ToFloatSSE(float* dst, const int32_t* src, int count, float factor)
{
    const __m128 k = _mm_set1_ps(factor);
    int i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(dst + i,
                      _mm_mul_ps(_mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i))), k));
    for (; i < count; ++i)
        dst[i] = static_cast<float>(src[i]) * factor;
}

// Nothing limits the range: 1.0 with factor 32768 rounds to 32768 and wraps to -32768. Use the
// clamped form where input can reach full scale.
void ConvertFloatToInt16SSE(int16_t* dst, const float* src, int count, float factor)
{
    const __m128 k = _mm_set1_ps(factor);
    int i = 0;
    for (; i + 4 <= count; i += 4)
        StoreLow16(dst + i, _mm_cvtps_epi32(_mm_mul_ps(_mm_loadu_ps(src + i), k)));
    for (; i < count; ++i)
        dst[i] = Low16(RoundScalar(src[i] * factor));
}

void ConvertFloatToInt32SSE(int32_t* dst, const float* src, int count, float factor)
{
    const __m128 k = _mm_set1_ps(factor);
    int i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_cvtps_epi32(_mm_mul_ps(_mm_loadu_ps(src + i), k)));
    for (; i < count; ++i)
        dst[i] = RoundScalar(src[i] * factor);
}

// The limits apply before the factor, so they are in units of src. With limits -1 and 1 and factor
// 32767, 1.5 becomes 32767. Limits times factor must still fit int16, or the result wraps.
void ConvertFloatToInt16ClampedSSE(int16_t* dst, const float* src, int count, float factor, float low, float high)
{
    const __m128 k = _mm_set1_ps(factor), lo = _mm_set1_ps(low), hi = _mm_set1_ps(high);
    int i = 0;
    for (; i + 4 <= count; i += 4)
        StoreLow16(dst + i, _mm_cvtps_epi32(_mm_mul_ps(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(src + i), lo), hi), k)));
    for (; i < count; ++i)
        dst[i] = Low16(RoundScalar(ClampScalar(src[i], low, high) * factor));
}

// The float nearest to 2147483647 is 2147483648, which is out of range, so high * factor has to
// stay below that or the result flips to the minimum int32.
void ConvertFloatToInt32ClampedSSE(int32_t* dst, const float* src, int count, float factor, float low, float high)
{
    const __m128 k = _mm_set1_ps(factor), lo = _mm_set1_ps(low), hi = _mm_set1_ps(high);
    int i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_cvtps_epi32(_mm_mul_ps(_mm_min_ps(_mm_max_ps(_mm_loadu_ps(src + i), lo), hi), k)));
    for (; i < count; ++i)
        dst[i] = RoundScalar(ClampScalar(src[i], low, high) * factor);
}

namespace {

template <typename Sample, typename Interpolate>
void Resample(const double* position, const double* step, int count, const Sample* src, float* dst, int lastIndex,
              Interpolate interpolate)
{
    // Works on a copy; *position is not advanced, so the caller must move it on by count steps
    // between blocks.
    double p = *position;
    const double d = *step;
    for (int k = 0; k < count; ++k)
    {
        int i = static_cast<int>(p); // truncation toward zero
        if (i > lastIndex)
            i = lastIndex;
        // Position 2.75 gives index 2 and fraction 0.75. Once the index is held at lastIndex, f is
        // no longer below 1 but keeps growing with p.
        const double f = p - static_cast<double>(i);
        dst[k] = static_cast<float>(interpolate(src + i, f));
        p += d;
    }
}

// Reads s[-1] to s[2], so src needs one sample before the lowest index used and two after
// lastIndex. The curve passes through y0 at f = 0 and y1 at f = 1, with slopes taken from the
// neighbours. Samples 0, 0, 1, 1 at f = 0.5 give 0.5.
template <typename Sample>
double Cubic(const Sample* s, double f)
{
    const double ym1 = static_cast<double>(s[-1]), y0 = static_cast<double>(s[0]);
    const double y1 = static_cast<double>(s[1]), y2 = static_cast<double>(s[2]);
    const double c = (y1 - ym1) * 0.5;
    const double v = y0 - y1;
    const double w = c + v;
    const double a = w + v + (y2 - y0) * 0.5;
    const double b = w + a;
    return ((a * f - b) * f + c) * f + y0;
}

constexpr double kInt16Scale = 1.0 / 32768.0;

} // namespace

void ResampleCubicSSE(const double* position, const double* step, int count, const float* src, float* dst,
                      int lastIndex)
{
    Resample(position, step, count, src, dst, lastIndex, [](const float* s, double f) { return Cubic(s, f); });
}

void ResampleCubicInt16SSE(const double* position, const double* step, int count, const int16_t* src, float* dst,
                           int lastIndex)
{
    Resample(position, step, count, src, dst, lastIndex,
             [](const int16_t* s, double f) { return Cubic(s, f) * kInt16Scale; });
}

void ResampleLinearInt16SSE(const double* position, const double* step, int count, const int16_t* src, float* dst,
                            int lastIndex)
{
    // s[1] is read even when f is 0, so the sample after lastIndex must exist.
    Resample(position, step, count, src, dst, lastIndex, [](const int16_t* s, double f) {
        return ((1.0 - f) * static_cast<double>(s[0]) + f * static_cast<double>(s[1])) * kInt16Scale;
    });
}
