// The flanger's pair of channels in two lanes of double precision (lane 0 the first channel, lane
// 1 the next). Every value is formed by the operations of the scalar body in its order, so that
// each channel gets the samples it gets there, to the bit; only the schedule differs. The stages
// that never read the modulated line run first over a chunk of samples, keeping their recursions
// in registers; then the loop through the line, whose read may depend on the last write.
#include "products/zp_flanger/zp_flanger_processor.h"

#include "products/common/zp_delay_line.h"
#include "products/zp_flanger/zp_flanger_stages.h"

#include <emmintrin.h>

#include <cmath>

namespace {

constexpr int32_t kChunk = 64;
const double kTiny = static_cast<double>(1e-15f);

inline __m128d Lanes(double a, double b)
{
    return _mm_set_pd(b, a);
}

inline double Lane0(__m128d v)
{
    return _mm_cvtsd_f64(v);
}

inline double Lane1(__m128d v)
{
    return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v));
}

// Rounded to single precision and back, as static_cast<float> in a double expression.
inline __m128d Single(__m128d v)
{
    return _mm_cvtps_pd(_mm_cvtpd_ps(v));
}

// Stores lane 0 and lane 1 of the single-precision v at a and b.
inline void StorePair(float* a, float* b, __m128 v)
{
    _mm_store_ss(a, v);
    _mm_store_ss(b, _mm_shuffle_ps(v, v, 1));
}

// ZpSignalTableValue for two phases p / 8192 with 0 <= p < 2^31: the table's two neighbours
// (table[k], table[k + 1], one 8-byte load each) blended in single precision.
inline __m128d LfoPair(const float* table, __m128d phase)
{
    const __m128d p = _mm_mul_pd(phase, _mm_set1_pd(8192.0));
    const __m128i whole = _mm_cvttpd_epi32(p);
    const __m128 f = _mm_cvtpd_ps(_mm_sub_pd(p, _mm_cvtepi32_pd(whole)));
    const __m128i k = _mm_and_si128(whole, _mm_set1_epi32(8191)); // % 8192 of a non-negative index
    const int32_t k0 = _mm_cvtsi128_si32(k), k1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(k, 1));
    const __m128 n0 = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + k0)));
    const __m128 n1 = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + k1)));
    const __m128 a = _mm_unpacklo_ps(n0, n1); // table[k0], table[k1], table[k0 + 1], table[k1 + 1]
    const __m128 b = _mm_movehl_ps(a, a);
    const __m128 v = _mm_add_ps(_mm_mul_ps(a, _mm_sub_ps(_mm_set1_ps(1.0f), f)), _mm_mul_ps(f, b));
    return _mm_cvtps_pd(v);
}

// Delay::ReadCubic's four samples i - 1 .. i + 2 around i = index modulo n (n >= 4): in the
// common case (an index below 2 n, 1 <= i <= n - 3) one load, else gathered as there.
inline __m128 Window(const float* s, int32_t n, int32_t index)
{
    const int32_t i = index >= n ? index - n : index;
    if (static_cast<uint32_t>(i) - 1u < static_cast<uint32_t>(n - 3))
        return _mm_loadu_ps(s + i - 1);
    const int32_t j = ZpAudioFilters::Delay<float>::WrapIndex(index, n);
    return _mm_setr_ps(s[j == 0 ? n - 1 : j - 1], s[j], s[(j + 1) % n], s[(j + 2) % n]);
}

// Delay::ReadCubic in both lanes: Catmull-Rom between samples i and i + 1 of each line at the
// fractions f, already rounded to single precision (each coefficient rounded too, as there).
inline __m128d Cubic(__m128 w0, __m128 w1, __m128d f)
{
    const __m128 lo = _mm_unpacklo_ps(w0, w1); // xm, xm, x0, x0
    const __m128 hi = _mm_unpackhi_ps(w0, w1); // x1, x1, x2, x2
    const __m128d xm = _mm_cvtps_pd(lo), x0 = _mm_cvtps_pd(_mm_movehl_ps(lo, lo));
    const __m128d x1 = _mm_cvtps_pd(hi), x2 = _mm_cvtps_pd(_mm_movehl_ps(hi, hi));
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d c1 = Single(_mm_mul_pd(half, _mm_sub_pd(x1, xm)));
    const __m128d c2 = Single(_mm_sub_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(2.0), x1), xm),
                                         _mm_mul_pd(half, _mm_add_pd(_mm_mul_pd(_mm_set1_pd(5.0), x0), x2))));
    const __m128d c3 =
        Single(_mm_mul_pd(half, _mm_add_pd(_mm_sub_pd(_mm_mul_pd(_mm_set1_pd(3.0), _mm_sub_pd(x0, x1)), xm), x2)));
    return Single(_mm_add_pd(x0, _mm_mul_pd(f, _mm_add_pd(c1, _mm_mul_pd(f, _mm_add_pd(c2, _mm_mul_pd(f, c3)))))));
}

inline double Limit(double v, double lo, double hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// std::fmin(1.0, v), NaN giving 1.0 as there.
inline double AtMostOne(double v)
{
    return v < 1.0 ? v : 1.0;
}

// A biquad section's coefficients and two-lane history: y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2
// + tiny, summed left to right as ZpFlangerProcessor::Run.
struct Section2
{
    __m128d b0, b1, b2, a1, a2, x1, x2, y1, y2;

    __m128d Run(__m128d in)
    {
        const __m128d out = _mm_add_pd(
            _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(b0, in), _mm_mul_pd(b1, x1)), _mm_mul_pd(b2, x2)),
                                  _mm_mul_pd(a1, y1)),
                       _mm_mul_pd(a2, y2)),
            _mm_set1_pd(kTiny));
        x2 = x1;
        x1 = in;
        y2 = y1;
        y1 = out;
        return out;
    }
};

} // namespace

bool ZpFlangerProcessor::PairFits(int32_t first, int32_t count, const ZpFlangerRamps& ramps, bool jet) const
{
    // The phases only grow from their starts (a rate of 0 or more) and stay below 2^17 cycles.
    constexpr double kTop = 131072.0;
    const double pd = mSettings.phaseDifference, rate = mIncrement;
    if (!(rate >= 0.0))
        return false;
    double top = rate * count;
    if (jet)
    {
        const double end = ramps.jetPhase + ramps.jetPhaseStep * count;
        if (!(ramps.jetPhase >= 0.0) || !(ramps.jetPhaseStep >= 0.0 || end >= 1e-6))
            return false;
        top += std::fmax(ramps.jetPhase, end) + 1.0;
    }
    for (int32_t c = first; c < first + 2; c++)
    {
        const double phase = mPhase + (pd < 0.0 ? -8.0 * pd : 0.0) + c * pd;
        if (!(phase >= 0.0 && phase + top < kTop))
            return false;
        if (mLines[c].GetLength() < (mSettings.sinc ? ZpAudioFilters::kSincTaps : 4) || mPreDelay[c].GetLength() < 1 ||
            mDry[c].GetLength() < 1)
            return false;
    }
    return true;
}

template <bool kSinc, bool kRamps, bool kJet, bool kSaturate>
void ZpFlangerProcessor::PairSSE2(int32_t first, const float* const* inputs, float* const* outputs, int32_t count,
                                  const ZpFlangerRamps& ramps, double& range, double& step)
{
    const ZpFlangerSettings& p = mSettings;
    const double pd = p.phaseDifference;
    const double s = Limit(p.saturation, 0.0, 1.0);
    const bool dryDelayed = mDryDelayed;
    const double target = mTarget;
    // The glide in locals (the chunk's vector stores could alias the caller's references).
    double sweep = mSweep, glide = mStep;
    double depth = ramps.depth, jet = ramps.jet, jetPhase = ramps.jetPhase, feedback = ramps.feedback;
    double wet = Limit(depth, -1.0, 1.0), dryGain = AtMostOne(2.0 - std::abs(depth));
    double loop = ZpFlangerFeedback(feedback);
    const int32_t c0 = first, c1 = first + 1;
    const float* in0 = inputs[c0];
    const float* in1 = inputs[c1];
    float* out0 = outputs[c0];
    float* out1 = outputs[c1];
    const double start = mPhase + (pd < 0.0 ? -8.0 * pd : 0.0);
    __m128d phase = Lanes(start + c0 * pd, start + c1 * pd);
    const __m128d rate = _mm_set1_pd(mIncrement), one = _mm_set1_pd(1.0);

    ZpAudioFilters::Vibrato<float>& line0 = mLines[c0];
    ZpAudioFilters::Vibrato<float>& line1 = mLines[c1];
    float* const s0 = line0.GetSamples();
    float* const s1 = line1.GetSamples();
    const int32_t n0 = line0.GetLength(), n1 = line1.GetLength();
    int32_t h0 = line0.GetHead(), h1 = line1.GetHead();
    // Vibrato::Position's p = (Margin / 2 + 2 Center) + offset, the sum in brackets per line.
    const __m128d base = Lanes(static_cast<double>(line0.Margin / 2) + 2.0 * line0.Center,
                               static_cast<double>(line1.Margin / 2) + 2.0 * line1.Center);
    auto section = [](const Section& c, const History& a, const History& b) {
        return Section2{_mm_set1_pd(c.b0), _mm_set1_pd(c.b1), _mm_set1_pd(c.b2), _mm_set1_pd(c.a1), _mm_set1_pd(c.a2),
                        Lanes(a.x1, b.x1), Lanes(a.x2, b.x2), Lanes(a.y1, b.y1), Lanes(a.y2, b.y2)};
    };
    Section2 low = section(mLowPass, mLowHistory[c0], mLowHistory[c1]);
    Section2 high = section(mHighPass, mHighHistory[c0], mHighHistory[c1]);

    // Per sample of a chunk: where the line is read (Vibrato::Position's whole part and fraction,
    // the fraction rounded to single precision for the cubic read), the signal fed to the line,
    // the wet gain (times the jet's) and the dry part, and with ramps the feedback.
    constexpr bool kSteadyWet = !kJet && !kRamps;
    __m128i wholes[kChunk];
    __m128d fractions[kChunk], feeds[kChunk], wets[kSteadyWet ? 1 : kChunk], drys[kChunk];
    double loops[kChunk];
    // The fixed delays' outputs for the chunk, a block at a time.
    float delayed0[kChunk], delayed1[kChunk], dry0[kChunk], dry1[kChunk];
    for (int32_t at = 0; at < count; at += kChunk)
    {
        const int32_t m = count - at < kChunk ? count - at : kChunk;
        mPreDelay[c0].ProcessBlock(in0 + at, delayed0, m);
        mPreDelay[c1].ProcessBlock(in1 + at, delayed1, m);
        const float* dryIn0 = in0 + at;
        const float* dryIn1 = in1 + at;
        if (dryDelayed)
        {
            mDry[c0].ProcessBlock(in0 + at, dry0, m);
            mDry[c1].ProcessBlock(in1 + at, dry1, m);
            dryIn0 = dry0;
            dryIn1 = dry1;
        }
        for (int32_t i = 0; i < m; i++)
        {
            const double read = sweep;
            Glide(sweep, glide, target);
            const __m128d offset = _mm_mul_pd(_mm_sub_pd(LfoPair(mLfo, phase), one), _mm_set1_pd(read));
            const __m128d position = _mm_add_pd(base, offset);
            const __m128i whole = _mm_cvttpd_epi32(position);
            const __m128d fraction = _mm_sub_pd(position, _mm_cvtepi32_pd(whole));
            wholes[i] = whole;
            fractions[i] = kSinc ? fraction : Single(fraction);
            phase = _mm_add_pd(phase, rate);
            // wet x 1.0 is wet: without the jet the scalar body's product is the same.
            __m128d gain = _mm_set1_pd(wet);
            if constexpr (kJet)
            {
                const __m128d l = _mm_mul_pd(_mm_add_pd(LfoPair(mLfo, _mm_add_pd(phase, _mm_set1_pd(jetPhase))), one),
                                             _mm_set1_pd(0.5));
                const __m128d j = _mm_set1_pd(jet);
                const __m128d g =
                    jet >= 0.0 ? _mm_add_pd(one, _mm_mul_pd(j, _mm_sub_pd(l, one))) : _mm_add_pd(one, _mm_mul_pd(j, l));
                gain = _mm_mul_pd(gain, g);
            }
            wets[kSteadyWet ? 0 : i] = gain;
            const __m128d d = _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(delayed0 + i), _mm_load_ss(delayed1 + i)));
            __m128d e = high.Run(low.Run(d));
            if constexpr (kSaturate)
                e = Lanes(ZpFlangerSaturate(mSaturator, mEven, s, Lane0(e)),
                          ZpFlangerSaturate(mSaturator, mEven, s, Lane1(e)));
            feeds[i] = e;
            const __m128 dry = _mm_unpacklo_ps(_mm_load_ss(dryIn0 + i), _mm_load_ss(dryIn1 + i));
            drys[i] = _mm_mul_pd(_mm_set1_pd(dryGain), _mm_cvtps_pd(dry));
            if constexpr (kRamps)
            {
                loops[i] = loop;
                depth += ramps.depthStep;
                jet += ramps.jetStep;
                jetPhase += ramps.jetPhaseStep;
                feedback += ramps.feedbackStep;
                loop = ZpFlangerFeedback(feedback);
                wet = Limit(depth, -1.0, 1.0);
                dryGain = AtMostOne(2.0 - std::abs(depth));
            }
        }
        const __m128d steadyLoop = _mm_set1_pd(loop);
        for (int32_t i = 0; i < m; i++)
        {
            // Vibrato::ReadCubicAt / ReadSincAt, then the write of the fed signal plus the feedback.
            const __m128i whole = wholes[i];
            const __m128d fraction = fractions[i];
            const int32_t w0 = _mm_cvtsi128_si32(whole), w1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(whole, 1));
            __m128d r;
            if constexpr (kSinc)
                r = Lanes(line0.ReadSinc(h0 + w0, Lane0(fraction)), line1.ReadSinc(h1 + w1, Lane1(fraction)));
            else
                r = Cubic(Window(s0, n0, h0 + w0), Window(s1, n1, h1 + w1), fraction);
            const __m128d gain = kRamps ? _mm_set1_pd(loops[i]) : steadyLoop;
            StorePair(s0 + h0, s1 + h1, _mm_cvtpd_ps(_mm_add_pd(feeds[i], Single(_mm_mul_pd(gain, r)))));
            h0 = h0 + 1 >= n0 ? 0 : h0 + 1;
            h1 = h1 + 1 >= n1 ? 0 : h1 + 1;
            StorePair(out0 + at + i, out1 + at + i,
                      _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(wets[kSteadyWet ? 0 : i], r), drys[i])));
        }
    }

    range = sweep;
    step = glide;
    line0.SetHead(h0);
    line1.SetHead(h1);
    auto keep = [](const Section2& f, History& a, History& b) {
        a = History{Lane0(f.x1), Lane0(f.x2), Lane0(f.y1), Lane0(f.y2)};
        b = History{Lane1(f.x1), Lane1(f.x2), Lane1(f.y1), Lane1(f.y2)};
    };
    keep(low, mLowHistory[c0], mLowHistory[c1]);
    keep(high, mHighHistory[c0], mHighHistory[c1]);
}

#define ZP_FLANGER_PAIR(kSinc, kRamps)                                                                                 \
    template void ZpFlangerProcessor::PairSSE2<kSinc, kRamps, false, false>(                                           \
        int32_t, const float* const*, float* const*, int32_t, const ZpFlangerRamps&, double&, double&);                \
    template void ZpFlangerProcessor::PairSSE2<kSinc, kRamps, false, true>(                                            \
        int32_t, const float* const*, float* const*, int32_t, const ZpFlangerRamps&, double&, double&);                \
    template void ZpFlangerProcessor::PairSSE2<kSinc, kRamps, true, false>(                                            \
        int32_t, const float* const*, float* const*, int32_t, const ZpFlangerRamps&, double&, double&);                \
    template void ZpFlangerProcessor::PairSSE2<kSinc, kRamps, true, true>(                                             \
        int32_t, const float* const*, float* const*, int32_t, const ZpFlangerRamps&, double&, double&);
ZP_FLANGER_PAIR(false, false)
ZP_FLANGER_PAIR(false, true)
ZP_FLANGER_PAIR(true, false)
ZP_FLANGER_PAIR(true, true)
#undef ZP_FLANGER_PAIR
