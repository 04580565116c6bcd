#pragma once

// Biquad cascades of ten sections on stereo blocks of 512 samples beside plain loops over the same
// sections: the section runners (pipelined cascades, and single sections called section after
// section) and the products' chains, mono and stereo. Every run starts from the same block (copied
// in), so the data never drifts to infinities or denormals. Shared by the native benchmark and the
// win32 timing program, which runs it under Wine.
#include "bench/zp_bench_rounds.h"
#include "dsp/analyzer/zp_biquad_chain.h"
#include "dsp/kernels/zp_biquad_filter.h"

#include <emmintrin.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace ZpBench {

namespace Biquads {

constexpr int kSections = 10;
constexpr int kBlock = 512;

// Peaks, shelves and passes from 50 Hz to 5 kHz.
inline void DesignBands(ZpBiquadChain& chain)
{
    for (int i = 0; i < kSections; ++i)
        chain.GetFilter(i).Design(i % 3, 3.0, 50.0 * (i + 1) * (i + 1), 48000, 1.2);
}

template <typename T>
std::vector<T> Coefficients(ZpBiquadChain& chain)
{
    std::vector<T> c;
    for (int i = 0; i < kSections; ++i)
    {
        const ZpBiquadFilter& f = chain.GetFilter(i);
        if constexpr (sizeof(T) == sizeof(double))
            c.insert(c.end(), f.GetCoefficients(), f.GetCoefficients() + 5);
        else
        {
            ZpBiquadFilterFloat g;
            g.Design(f.GetType(), float(f.GetGain()), float(f.GetFrequency()), float(f.GetSampleRate()),
                     float(f.GetQ()));
            c.insert(c.end(), g.GetCoefficients(), g.GetCoefficients() + 5);
        }
    }
    return c;
}

// The reference: a plain transposed direct form II loop, section after section over the block,
// history in T, data between sections in float, 1e-15 on each output.
template <typename T>
struct TransposedDirectForm
{
    explicit TransposedDirectForm(std::vector<T> coefficients)
        : c(std::move(coefficients))
        , z(2 * c.size() / 5, T(0))
    {
    }
    void Process(float* d, int count)
    {
        for (std::size_t k = 0; k < c.size() / 5; ++k)
        {
            const T* q = c.data() + 5 * k;
            const T b0 = q[0], b1 = q[3], b2 = q[1], a1 = q[4], a2 = q[2]; // y = ... + a1 y1 + a2 y2
            T z1 = z[2 * k], z2 = z[2 * k + 1];
            for (int n = 0; n < count; ++n)
            {
                const T x = d[n];
                const T y = b0 * x + z1;
                z1 = b1 * x + a1 * y + z2;
                z2 = b2 * x + a2 * y;
                d[n] = static_cast<float>(y) + 1e-15f;
            }
            z[2 * k] = z1;
            z[2 * k + 1] = z2;
        }
    }
    std::vector<T> c, z;
};

// The single-section runs' own arithmetic as a plain loop, section after section: per sample
// ((c1 s0 + c3 s2) + (c2 s1 + c4 s3)) + c0 x + 1e-15 in T over the state (x[n-2], y[n-2], x[n-1],
// y[n-1]), data between sections in float. Its recursion holds one add more than the transposed
// loop's, so against this loop a run shows what it costs beyond its arithmetic; it must agree with
// the runs to the bit.
template <typename T>
struct FormulaLoop
{
    explicit FormulaLoop(std::vector<T> coefficients)
        : c(std::move(coefficients))
        , s(4 * c.size() / 5, T(0))
    {
    }
    void Process(float* d, int count)
    {
        const T guard = sizeof(T) == sizeof(double) ? T(kZpDenormalGuard) : T(kZpDenormalGuardFloat);
        for (std::size_t k = 0; k < c.size() / 5; ++k)
        {
            const T* q = c.data() + 5 * k;
            T s0 = s[4 * k], s1 = s[4 * k + 1], s2 = s[4 * k + 2], s3 = s[4 * k + 3];
            for (int n = 0; n < count; ++n)
            {
                const T x = d[n];
                const T y = ((q[1] * s0 + q[3] * s2) + (q[2] * s1 + q[4] * s3)) + q[0] * x + guard;
                d[n] = static_cast<float>(y);
                s0 = s2;
                s1 = s3;
                s2 = x;
                s3 = y;
            }
            s[4 * k] = s0;
            s[4 * k + 1] = s1;
            s[4 * k + 2] = s2;
            s[4 * k + 3] = s3;
        }
    }
    std::vector<T> c, s;
};

// The reference of the stereo chain: left and right in the two SSE2 lanes of a transposed direct
// form II loop, section after section.
struct StereoLanes
{
    explicit StereoLanes(const std::vector<double>& coefficients)
        : c(coefficients)
        , z(4 * c.size() / 5, 0.0)
    {
    }
    void Process(float* left, float* right, int count)
    {
        const __m128 guard = _mm_set1_ps(1e-15f);
        for (std::size_t k = 0; k < c.size() / 5; ++k)
        {
            const double* q = c.data() + 5 * k;
            const __m128d b0 = _mm_set1_pd(q[0]), b1 = _mm_set1_pd(q[3]), b2 = _mm_set1_pd(q[1]);
            const __m128d a1 = _mm_set1_pd(q[4]), a2 = _mm_set1_pd(q[2]);
            __m128d z1 = _mm_loadu_pd(&z[4 * k]), z2 = _mm_loadu_pd(&z[4 * k + 2]);
            for (int n = 0; n < count; ++n)
            {
                const __m128d x = _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(left + n), _mm_load_ss(right + n)));
                const __m128d y = _mm_add_pd(_mm_mul_pd(b0, x), z1);
                z1 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(b1, x), _mm_mul_pd(a1, y)), z2);
                z2 = _mm_add_pd(_mm_mul_pd(b2, x), _mm_mul_pd(a2, y));
                const __m128 out = _mm_add_ps(_mm_cvtpd_ps(y), guard);
                _mm_store_ss(left + n, out);
                _mm_store_ss(right + n, _mm_shuffle_ps(out, out, 1));
            }
            _mm_storeu_pd(&z[4 * k], z1);
            _mm_storeu_pd(&z[4 * k + 2], z2);
        }
    }
    std::vector<double> c;
    std::vector<double> z; // z1 and z2 of left and right, per section
};

// Both channels through one side; each run starts from the same input.
struct Stereo
{
    std::vector<float> source[2] = {Noise(kBlock, 3), Noise(kBlock, 4)};
    std::vector<float> data[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    void Load()
    {
        for (int c = 0; c < 2; ++c)
            std::memcpy(data[c].data(), source[c].data(), kBlock * sizeof(float));
    }
};

inline bool Agree(const Stereo& a, const Stereo& b, double tolerance)
{
    return RelativeDifference(a.data[0], b.data[0], kBlock) <= tolerance &&
           RelativeDifference(a.data[1], b.data[1], kBlock) <= tolerance;
}

} // namespace Biquads

enum class BiquadPairKind
{
    kCascadeDouble,          // the pipelined SSE2 cascade runner against the plain double loop
    kCascadeFloat,           // the pipelined SSE cascade runner against the plain float loop
    kSectionBySectionDouble, // the double single-section run, section after section
    kSectionBySectionFloat,  // the float single-section run, section after section
    kSectionFormulaDouble,   // the double single-section run against its own arithmetic's plain loop
    kSectionFormulaFloat,    // the float single-section run against its own arithmetic's plain loop
    kChainMono,              // the products' chain on each channel alone, against the plain loop
    kChainStereo,            // the products' stereo chain against the lane runner
};

// One pair: both sides (each runs both channels from the same input) and whether their first runs
// agreed (within 1e-5 of the peak in double, 1e-3 in float; to the bit against the formula loop).
struct BiquadPair
{
    std::function<void()> mOurs;
    std::function<void()> mReference;
    bool mAgree = false;
};

inline BiquadPair MakeBiquadPair(BiquadPairKind kind)
{
    using namespace Biquads;
    struct State
    {
        ZpBiquadChain chains[2] = {ZpBiquadChain(kSections), ZpBiquadChain(kSections)};
        std::vector<double> c;
        std::vector<float> cf;
        std::vector<double> history[2] = {std::vector<double>(4 * kSections), std::vector<double>(4 * kSections)};
        std::vector<float> historyFloat[2] = {std::vector<float>(4 * kSections), std::vector<float>(4 * kSections)};
        std::unique_ptr<TransposedDirectForm<double>> plain[2];
        std::unique_ptr<TransposedDirectForm<float>> plainFloat[2];
        std::unique_ptr<FormulaLoop<double>> formula[2];
        std::unique_ptr<FormulaLoop<float>> formulaFloat[2];
        std::unique_ptr<StereoLanes> lanes;
        Stereo ours, reference;
    };
    auto s = std::make_shared<State>();
    DesignBands(s->chains[0]);
    DesignBands(s->chains[1]);
    s->c = Coefficients<double>(s->chains[0]);
    s->cf = Coefficients<float>(s->chains[0]);
    for (int ch = 0; ch < 2; ++ch)
    {
        s->plain[ch] = std::make_unique<TransposedDirectForm<double>>(s->c);
        s->plainFloat[ch] = std::make_unique<TransposedDirectForm<float>>(s->cf);
        s->formula[ch] = std::make_unique<FormulaLoop<double>>(s->c);
        s->formulaFloat[ch] = std::make_unique<FormulaLoop<float>>(s->cf);
    }
    s->lanes = std::make_unique<StereoLanes>(s->c);
    const bool isFloat = kind == BiquadPairKind::kCascadeFloat || kind == BiquadPairKind::kSectionBySectionFloat ||
                         kind == BiquadPairKind::kSectionFormulaFloat;
    const bool formula = kind == BiquadPairKind::kSectionFormulaDouble || kind == BiquadPairKind::kSectionFormulaFloat;
    BiquadPair pair;
    pair.mOurs = [s, kind] {
        s->ours.Load();
        float* d[2] = {s->ours.data[0].data(), s->ours.data[1].data()};
        if (kind == BiquadPairKind::kChainStereo)
            ZpBiquadChain::ProcessStereo(s->chains[0], s->chains[1], d[0], d[1], d[0], d[1], kBlock);
        else
            for (int ch = 0; ch < 2; ++ch)
            {
                double* h = s->history[ch].data();
                float* hf = s->historyFloat[ch].data();
                switch (kind)
                {
                case BiquadPairKind::kCascadeDouble:
                    BiquadRunCascadeDoubleSSE(s->c.data(), h, kSections, d[ch], d[ch], kBlock);
                    break;
                case BiquadPairKind::kCascadeFloat:
                    BiquadRunCascadeSSE(s->cf.data(), hf, kSections, d[ch], d[ch], kBlock);
                    break;
                case BiquadPairKind::kSectionBySectionDouble:
                case BiquadPairKind::kSectionFormulaDouble:
                    for (int k = 0; k < kSections; ++k)
                        BiquadRunDoubleSSE(s->c.data() + 5 * k, h + 4 * k, d[ch], d[ch], kBlock);
                    break;
                case BiquadPairKind::kSectionBySectionFloat:
                case BiquadPairKind::kSectionFormulaFloat:
                    for (int k = 0; k < kSections; ++k)
                        BiquadRunSSE(s->cf.data() + 5 * k, hf + 4 * k, d[ch], d[ch], kBlock);
                    break;
                default:
                    s->chains[ch].Process(d[ch], d[ch], kBlock);
                    break;
                }
            }
        Escape(d[1]);
    };
    pair.mReference = [s, kind, isFloat, formula] {
        s->reference.Load();
        float* d[2] = {s->reference.data[0].data(), s->reference.data[1].data()};
        if (kind == BiquadPairKind::kChainStereo)
            s->lanes->Process(d[0], d[1], kBlock);
        else
            for (int ch = 0; ch < 2; ++ch)
            {
                if (formula && isFloat)
                    s->formulaFloat[ch]->Process(d[ch], kBlock);
                else if (formula)
                    s->formula[ch]->Process(d[ch], kBlock);
                else if (isFloat)
                    s->plainFloat[ch]->Process(d[ch], kBlock);
                else
                    s->plain[ch]->Process(d[ch], kBlock);
            }
        Escape(d[1]);
    };
    pair.mOurs();
    pair.mReference();
    pair.mAgree = formula ? s->ours.data[0] == s->reference.data[0] && s->ours.data[1] == s->reference.data[1]
                          : Agree(s->ours, s->reference, isFloat ? 1e-3 : 1e-5);
    return pair;
}

} // namespace ZpBench
