#include "products/zp_auto_pitch/zp_auto_pitch_regions_sse2.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace {

// For the four bits of a group's peak mask: the set bits' positions first.
struct PeakTable
{
    alignas(16) int32_t positions[16][4] = {};
    int32_t counts[16] = {};

    constexpr PeakTable()
    {
        for (int32_t bits = 0; bits < 16; ++bits)
        {
            int32_t n = 0;
            for (int32_t i = 0; i < 4; ++i)
                if ((bits >> i) & 1)
                    positions[bits][n++] = i;
            counts[bits] = n;
        }
    }
};

constexpr PeakTable kPeakTable;

} // namespace

int32_t ZpAutoPitchFindPeaksSSE2(const float* m, int32_t bins, int32_t* peaks, uint8_t* flags)
{
    int32_t count = 0;
    int32_t k = 2;
    for (; k + 3 <= bins - 3; k += 4)
    {
        const __m128 v = _mm_loadu_ps(m + k);
        const __m128 peak =
            _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(v, _mm_loadu_ps(m + k - 2)), _mm_cmpgt_ps(v, _mm_loadu_ps(m + k - 1))),
                       _mm_and_ps(_mm_cmpgt_ps(v, _mm_loadu_ps(m + k + 1)), _mm_cmpgt_ps(v, _mm_loadu_ps(m + k + 2))));
        const int32_t bits = _mm_movemask_ps(peak);
        const __m128i lanes = _mm_load_si128(reinterpret_cast<const __m128i*>(kPeakTable.positions[bits]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(peaks + count), _mm_add_epi32(lanes, _mm_set1_epi32(k)));
        count += kPeakTable.counts[bits];
        const __m128i ones = _mm_srli_epi32(_mm_castps_si128(peak), 31);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(ones, ones), _mm_setzero_si128());
        const int32_t word = _mm_cvtsi128_si32(bytes);
        std::memcpy(flags + k, &word, 4);
    }
    for (; k <= bins - 3; ++k)
    {
        const bool peak = (m[k] > m[k - 2]) & (m[k] > m[k - 1]) & (m[k] > m[k + 1]) & (m[k] > m[k + 2]);
        peaks[count] = k;
        count += static_cast<int32_t>(peak);
        flags[k] = static_cast<uint8_t>(peak);
    }
    return count;
}

void ZpAutoPitchFindBoundariesSSE2(const float* m, const int32_t* peaks, const uint8_t* flags, int32_t count,
                                   int32_t bins, int32_t* boundaries)
{
    boundaries[0] = 1;
    if (count > 1)
    {
        // At every bin the boundary being found holds the lowest so far (a peak's bin closes it);
        // the bin after a peak starts the next one. A peak's bin ends one walk and starts the next,
        // so the stretches between four peaks are walked side by side: each walk's steps wait for
        // its own lowest value only.
        struct Walk
        {
            __m128 lowest;
            int32_t at, index, start, k, end;
        };
        Walk walks[4];
        const int32_t parts = count > 8 ? 4 : 1;
        for (int32_t w = 0; w < parts; ++w)
        {
            const int32_t first = (count - 1) * w / parts, last = (count - 1) * (w + 1) / parts;
            walks[w] = Walk{_mm_setzero_ps(), 0, first + 1, -1, peaks[first] + 1, peaks[last]};
        }
        auto step = [&](Walk& walk) {
            const int32_t k = walk.k;
            const int32_t peak = flags[k];
            boundaries[walk.index] = walk.at;
            walk.index += peak;
            const __m128 v = _mm_load_ss(m + k);
            // The first lowest: a later bin replaces it only when strictly lower (not when NaN).
            const __m128 take =
                _mm_or_ps(_mm_cmplt_ss(v, walk.lowest), _mm_castsi128_ps(_mm_cvtsi32_si128(walk.start)));
            walk.lowest = _mm_or_ps(_mm_and_ps(take, v), _mm_andnot_ps(take, walk.lowest));
            walk.at = (_mm_movemask_ps(take) & 1) != 0 ? k : walk.at;
            walk.start = -peak;
            ++walk.k;
        };
        if (parts == 4)
        {
            int32_t together = walks[0].end - walks[0].k;
            for (int32_t w = 1; w < 4; ++w)
                together = std::min(together, walks[w].end - walks[w].k);
            for (int32_t i = 0; i <= together; ++i)
            {
                step(walks[0]);
                step(walks[1]);
                step(walks[2]);
                step(walks[3]);
            }
        }
        for (int32_t w = 0; w < parts; ++w)
            while (walks[w].k <= walks[w].end)
                step(walks[w]);
    }
    boundaries[count] = bins;
}
