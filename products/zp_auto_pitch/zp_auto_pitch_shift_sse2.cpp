#include "products/zp_auto_pitch/zp_auto_pitch_shift_sse2.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>

namespace {

double RegionPhase(const ZpAutoPitchShiftFrame& frame, int32_t p, int32_t d, double source)
{
    return frame.wrap((frame.c * frame.trueFrequency[p] / frame.width - d) * frame.step + d * frame.step + source);
}

// kFormants: 0 the plain shift, 1 the formant shift, 2 the formant shift with a = r = 1, where
// u = trunc(1 (1 j + 0 k)) is j itself (j lies in 1 .. bins - 1).
template <int kFormants>
bool MoveRegions(const ZpAutoPitchShiftFrame& frame, int32_t count)
{
    const float* magnitude = frame.magnitude;
    const float* phase = frame.phase;
    const float* envelope = frame.envelope;
    double* best = frame.best;
    double* newPhase = frame.newPhase;
    const int32_t bins = frame.bins;
    const __m128d gain = _mm_set1_pd(frame.gain), keep = _mm_set1_pd(frame.keep), rest = _mm_set1_pd(1.0 - frame.keep);
    const __m128d ratio = _mm_set1_pd(frame.ratio), four = _mm_set1_pd(4.0), two = _mm_set1_pd(2.0);
    const __m128i last = _mm_set1_epi32(bins - 1), zero = _mm_setzero_si128();
    // Bins kd (as doubles) with magnitudes x, phases ph and envelope values ek and ej (at k and
    // j): the new best magnitudes and phases from those at j. Both lanes compute, also when they
    // hold one bin twice (no lane divides by zero for nothing).
    auto move = [&](__m128d kd, __m128d shift, __m128d phi, __m128d peak, __m128d x, __m128d ph, __m128d ek, __m128d ej,
                    __m128d& bestJ, __m128d& phaseJ) {
        __m128d m = _mm_mul_pd(gain, x);
        if constexpr (kFormants == 2)
            m = _mm_mul_pd(m, _mm_min_pd(_mm_div_pd(ej, ek), four));
        else if constexpr (kFormants == 1)
        {
            const __m128d jd = _mm_add_pd(kd, shift);
            __m128i u = _mm_cvttpd_epi32(_mm_mul_pd(ratio, _mm_add_pd(_mm_mul_pd(keep, jd), _mm_mul_pd(rest, kd))));
            const __m128i above = _mm_cmpgt_epi32(u, last);
            u = _mm_or_si128(_mm_and_si128(above, last), _mm_andnot_si128(above, u));
            u = _mm_andnot_si128(_mm_cmplt_epi32(u, zero), u);
            const __m128 e0 = _mm_load_ss(envelope + _mm_cvtsi128_si32(u));
            const __m128 e1 = _mm_load_ss(envelope + _mm_cvtsi128_si32(_mm_shuffle_epi32(u, 1)));
            // min(4, q) keeps 4 for NaN: q < 4 ? q : 4.
            m = _mm_mul_pd(m, _mm_min_pd(_mm_div_pd(_mm_cvtps_pd(_mm_unpacklo_ps(e0, e1)), ek), four));
        }
        const __m128d larger = _mm_cmpgt_pd(m, bestJ);
        const __m128d candidate = _mm_sub_pd(_mm_add_pd(phi, ph), peak);
        bestJ = _mm_or_pd(_mm_and_pd(larger, m), _mm_andnot_pd(larger, bestJ));
        phaseJ = _mm_or_pd(_mm_and_pd(larger, candidate), _mm_andnot_pd(larger, phaseJ));
    };
    auto pair = [](const float* p) {
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
    };
    auto single = [](const float* p) { return _mm_cvtps_pd(_mm_load1_ps(p)); };
    bool reached = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t p = frame.peaks[i];
        const int32_t d = frame.destinations[i];
        const int32_t e = frame.boundaries[i + 1];
        const int32_t offset = d - p;
        if (e + offset < 1)
            continue;
        const int32_t s = std::max(frame.boundaries[i], 1 - offset);
        const double source = frame.memory[std::clamp(d, 0, bins - 1)];
        const double phi = std::bit_cast<uint64_t>(source) == std::bit_cast<uint64_t>(frame.sources[i])
                               ? frame.phases[i]
                               : RegionPhase(frame, p, d, source);
        const __m128d phiV = _mm_set1_pd(phi), peak = _mm_set1_pd(static_cast<double>(phase[p]));
        const __m128d shift = _mm_set1_pd(offset);
        int32_t k = s;
        __m128d kd = _mm_setr_pd(k, k + 1);
        for (; k + 2 <= e; k += 2, kd = _mm_add_pd(kd, two))
        {
            const int32_t j = k + offset;
            __m128d bestJ = _mm_loadu_pd(best + j), phaseJ = _mm_loadu_pd(newPhase + j);
            move(kd, shift, phiV, peak, pair(magnitude + k), pair(phase + k), kFormants ? pair(envelope + k) : two,
                 kFormants == 2 ? pair(envelope + j) : two, bestJ, phaseJ);
            _mm_storeu_pd(best + j, bestJ);
            _mm_storeu_pd(newPhase + j, phaseJ);
        }
        // The last bin once more on its own, whether the pairs took it or not (the parity of the
        // regions' lengths is a coin toss): a second time it leaves best and the phase as they are.
        if (s < e)
        {
            k = e - 1;
            const int32_t j = k + offset;
            __m128d bestJ = _mm_load1_pd(best + j), phaseJ = _mm_load1_pd(newPhase + j);
            move(_mm_set1_pd(k), shift, phiV, peak, single(magnitude + k), single(phase + k),
                 kFormants ? single(envelope + k) : two, kFormants == 2 ? single(envelope + j) : two, bestJ, phaseJ);
            _mm_store_sd(best + j, bestJ);
            _mm_store_sd(newPhase + j, phaseJ);
        }
        reached = true;
    }
    return reached;
}

} // namespace

void ZpAutoPitchRegionPhasesSSE2(const ZpAutoPitchShiftFrame& frame, int32_t count)
{
    constexpr double kPi = 3.14159265358979323846;
    const __m128d c = _mm_set1_pd(frame.c), width = _mm_set1_pd(frame.width), step = _mm_set1_pd(frame.step);
    const __m128d sign = _mm_set1_pd(-0.0), pi = _mm_set1_pd(kPi), twoPi = _mm_set1_pd(2.0 * kPi);
    const __m128d zero = _mm_setzero_pd(), limit = _mm_set1_pd(1073741824.0);
    const __m128i one = _mm_set1_epi32(1);
    const double* f = frame.trueFrequency;
    const int32_t* peaks = frame.peaks;
    int32_t i = 0;
    for (; i + 2 <= count; i += 2)
    {
        const __m128d fp = _mm_setr_pd(f[peaks[i]], f[peaks[i + 1]]);
        const __m128d d = _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(frame.destinations + i)));
        const __m128d t = _mm_mul_pd(_mm_sub_pd(_mm_div_pd(_mm_mul_pd(c, fp), width), d), step);
        const __m128d phi = _mm_add_pd(_mm_add_pd(t, _mm_mul_pd(d, step)), _mm_loadu_pd(frame.sources + i));
        // A = (1 - trunc(-|phi| / pi)) div 2: the quotient is at most 0, so the shift is the division.
        const __m128d quotient = _mm_div_pd(_mm_or_pd(phi, sign), pi);
        const __m128i a = _mm_srai_epi32(_mm_sub_epi32(one, _mm_cvttpd_epi32(quotient)), 1);
        const __m128d turns = _mm_mul_pd(twoPi, _mm_cvtepi32_pd(a));
        const __m128d positive = _mm_cmpgt_pd(phi, zero);
        const __m128d wrapped =
            _mm_or_pd(_mm_and_pd(positive, _mm_sub_pd(phi, turns)), _mm_andnot_pd(positive, _mm_add_pd(phi, turns)));
        _mm_storeu_pd(frame.phases + i, wrapped);
        // |phi| / pi from 2^30 (where 1 - trunc would overflow 32 bits) or NaN: the scalar form.
        if (_mm_movemask_pd(_mm_cmpnlt_pd(_mm_andnot_pd(sign, quotient), limit)) != 0)
        {
            _mm_storeu_pd(frame.phases + i, phi);
            for (int32_t lane = 0; lane < 2; ++lane)
                frame.phases[i + lane] = frame.wrap(frame.phases[i + lane]);
        }
    }
    for (; i < count; ++i)
        frame.phases[i] = RegionPhase(frame, peaks[i], frame.destinations[i], frame.sources[i]);
}

bool ZpAutoPitchMoveRegionsSSE2(const ZpAutoPitchShiftFrame& frame, int32_t count)
{
    if (frame.envelope == nullptr)
        return MoveRegions<0>(frame, count);
    if (frame.keep == 1.0 && frame.ratio == 1.0)
        return MoveRegions<2>(frame, count);
    return MoveRegions<1>(frame, count);
}
