/*
 * Does the data-parallel work of the pitch analysis and leaves order-dependent steps to the scalar
 * code of ZpPitchFFTBase<4096>. Within a frame, phases first become true frequencies; later the
 * extremes of the magnitudes are found, and the smallest feeds the peak codes from which
 * IsolatePeaks derives the flanks. Nothing is kept here between calls: the previous phases belong
 * to the caller.
 */
#include "products/common/zp_pitch_detector_sse2.h"

#include <emmintrin.h>

#include <cstring>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

int32_t ZpTrueFrequenciesSSE2(const float* phase, double* previous, double* trueFrequency, int32_t k, int32_t stop,
                              double step, double overlapFactor, double binWidth)
{
    const __m128d sign = _mm_set1_pd(-0.0), largest = _mm_set1_pd(std::numeric_limits<double>::max());
    const __m128d pi = _mm_set1_pd(kPi), twoPi = _mm_set1_pd(2.0 * kPi), zero = _mm_setzero_pd();
    const __m128d stepV = _mm_set1_pd(step), overlap = _mm_set1_pd(overlapFactor), width = _mm_set1_pd(binWidth);
    const __m128i one = _mm_set1_epi32(1);
    for (; k + 2 <= stop; k += 2)
    {
        const __m128i pair = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(phase + k)); // unaligned
        const __m128d p = _mm_cvtps_pd(_mm_castsi128_ps(pair));
        // The comparison fails for infinity and for NaN alike, so one mask marks every phase that
        // must store 0.
        const __m128d finite = _mm_cmple_pd(_mm_andnot_pd(sign, p), largest);
        const __m128d kd = _mm_set_pd(k + 1, k);
        // Reads the old phase before the store below replaces it. The operations keep the scalar
        // loop's order, since regrouping could round differently.
        __m128d d = _mm_sub_pd(_mm_sub_pd(p, _mm_loadu_pd(previous + k)), _mm_mul_pd(kd, stepV));
        _mm_storeu_pd(previous + k, _mm_and_pd(finite, p));
        // m = (1 - trunc(-|d| / pi)) / 2 >= 1/2: the shift is the division; d -+ 2 pi m by d's sign.
        const __m128i q = _mm_cvttpd_epi32(_mm_div_pd(_mm_or_pd(d, sign), pi));
        // For d = 10, |d| / pi is 3.18, so q = -3, m = 2 and d becomes 10 - 4 pi = -2.57; for d =
        // 3, q and m are 0 and d stays.
        const __m128i m = _mm_srai_epi32(_mm_sub_epi32(one, q), 1);
        const __m128d turns = _mm_mul_pd(twoPi, _mm_cvtepi32_pd(m));
        const __m128d positive = _mm_cmpgt_pd(d, zero);
        d = _mm_or_pd(_mm_and_pd(positive, _mm_sub_pd(d, turns)), _mm_andnot_pd(positive, _mm_add_pd(d, turns)));
        // With overlap 2, width 10.77 and k = 41, d = pi / 2 means half a bin up: 41.5 x 10.77 =
        // 447 Hz.
        const __m128d f = _mm_mul_pd(_mm_add_pd(kd, _mm_div_pd(_mm_mul_pd(d, overlap), twoPi)), width);
        _mm_storeu_pd(trueFrequency + k, _mm_and_pd(finite, f));
    }
    return k;
}

void ZpPitchMinMaxSSE2(const float* v, int32_t count, float* lowest, float* highest)
{
    // The walk's step lowest = v < lowest ? v : lowest is minps (v, lowest), and likewise maxps.
    __m128 low = _mm_set1_ps(v[0]), high = low;
    int32_t i = 1;
    // Sixteen lanes while they last, so that the steps do not wait for each other.
    __m128 low1 = low, low2 = low, low3 = low, high1 = low, high2 = low, high3 = low;
    for (; i + 16 <= count; i += 16)
    {
        const __m128 x0 = _mm_loadu_ps(v + i), x1 = _mm_loadu_ps(v + i + 4);
        const __m128 x2 = _mm_loadu_ps(v + i + 8), x3 = _mm_loadu_ps(v + i + 12);
        // Operand order matters: with a NaN in either operand the second is returned, so a NaN in
        // v leaves the running extreme alone, while one from v[0] stays.
        low = _mm_min_ps(x0, low);
        low1 = _mm_min_ps(x1, low1);
        low2 = _mm_min_ps(x2, low2);
        low3 = _mm_min_ps(x3, low3);
        high = _mm_max_ps(x0, high);
        high1 = _mm_max_ps(x1, high1);
        high2 = _mm_max_ps(x2, high2);
        high3 = _mm_max_ps(x3, high3);
    }
    low = _mm_min_ps(_mm_min_ps(low1, low), _mm_min_ps(low3, low2));
    high = _mm_max_ps(_mm_max_ps(high1, high), _mm_max_ps(high3, high2));
    for (; i + 4 <= count; i += 4)
    {
        const __m128 x = _mm_loadu_ps(v + i);
        low = _mm_min_ps(x, low);
        high = _mm_max_ps(x, high);
    }
    for (; i < count; ++i)
    {
        const __m128 x = _mm_set1_ps(v[i]);
        low = _mm_min_ps(x, low);
        high = _mm_max_ps(x, high);
    }
    // Swapping halves, then neighbours, brings the extreme of all four lanes into lane 0.
    low = _mm_min_ps(low, _mm_shuffle_ps(low, low, _MM_SHUFFLE(1, 0, 3, 2)));
    low = _mm_min_ps(low, _mm_shuffle_ps(low, low, _MM_SHUFFLE(2, 3, 0, 1)));
    high = _mm_max_ps(high, _mm_shuffle_ps(high, high, _MM_SHUFFLE(1, 0, 3, 2)));
    high = _mm_max_ps(high, _mm_shuffle_ps(high, high, _MM_SHUFFLE(2, 3, 0, 1)));
    float l = _mm_cvtss_f32(low), h = _mm_cvtss_f32(high);
    if (l == 0.0f || h == 0.0f)
    {
        // An extreme of zero: every value before the first zero lies beyond it (or is NaN after
        // v[0]), so the walk takes that zero and keeps it, with its sign.
        int32_t first = 0;
        // Needs no bound: an extreme of zero was itself read from v, so the search meets a zero.
        while (v[first] != 0.0f)
            ++first;
        l = l == 0.0f ? v[first] : l;
        h = h == 0.0f ? v[first] : h;
    }
    *lowest = l;
    *highest = h;
}

void ZpPitchPeakCodesSSE2(const float* w, int32_t count, float lowest, uint8_t* codes)
{
    const __m128 low = _mm_set1_ps(lowest);
    const __m128i bit0 = _mm_set1_epi32(1), bit1 = _mm_set1_epi32(2), bit2 = _mm_set1_epi32(4);
    const __m128i bit3 = _mm_set1_epi32(8);
    int32_t i = 1;
    // The load of after reaches w[i + 4], so the last bin is left to the scalar loop.
    for (; i + 4 <= count - 1; i += 4)
    {
        const __m128 before = _mm_loadu_ps(w + i - 1), v = _mm_loadu_ps(w + i), after = _mm_loadu_ps(w + i + 1);
        const __m128i falls = _mm_castps_si128(_mm_cmplt_ps(v, before));
        const __m128i rises = _mm_castps_si128(_mm_cmplt_ps(before, v));
        const __m128i next = _mm_castps_si128(_mm_cmplt_ps(after, v));
        const __m128i above = _mm_castps_si128(_mm_cmplt_ps(low, v));
        __m128i code = _mm_or_si128(_mm_and_si128(falls, bit0), _mm_and_si128(_mm_and_si128(rises, next), bit1));
        // Covers a left neighbour already lowered by a walk. In 0, 5, 3, 3, 1 with lowest 0, bin 3
        // only equals bin 2, but bin 2 becomes 0 as a right flank, so bin 3 is a maximum.
        code = _mm_or_si128(code, _mm_and_si128(_mm_andnot_si128(falls, _mm_and_si128(above, next)), bit2));
        code = _mm_or_si128(code, _mm_and_si128(rises, bit3));
        // A code is at most 14, so neither saturating pack alters it.
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(code, code), _mm_setzero_si128());
        const int32_t word = _mm_cvtsi128_si32(bytes);
        std::memcpy(codes + i, &word, 4);
    }
    for (; i < count; ++i)
    {
        const uint32_t falls = w[i] < w[i - 1], rises = w[i - 1] < w[i];
        const uint32_t next = i + 1 < count && w[i + 1] < w[i];
        const uint32_t above = lowest < w[i];
        codes[i] =
            static_cast<uint8_t>(falls | ((rises & next) << 1) | ((above & (falls ^ 1u) & next) << 2) | (rises << 3));
    }
}
