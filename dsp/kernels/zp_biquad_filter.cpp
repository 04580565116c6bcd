#include "dsp/kernels/zp_biquad_filter.h"

#include "core/zp_exception.h"
#include "dsp/kernels/zp_vector_kernels.h"
#include "platform/ipp/zp_ipp_iir.h"
#include "platform/ipp/zp_ipp_math.h"
#include "platform/ipp/zp_ipp_vector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Limits of the design: at 0 or at half the rate the poles reach the unit circle, beyond they
// leave it.
constexpr double kMinFrequencyRatio = 1e-7;
constexpr double kMaxFrequencyRatio = 0.49999;
constexpr double kMinQ = 1e-3;

struct Raw
{
    double b0, b1, b2, a0, a1, a2;
};

// Frequency as a fraction of the rate, limited so that every design is stable; NaN and
// non-positive values give the lowest ratio.
double DesignRatio(double frequency, double sampleRate, bool limitNyquist)
{
    double ratio = frequency / sampleRate;
    if (!(ratio > kMinFrequencyRatio))
        ratio = kMinFrequencyRatio;
    if (limitNyquist && ratio > kMaxFrequencyRatio)
        ratio = kMaxFrequencyRatio;
    return ratio;
}

// Gains beyond this act as this (in dB): further out, 10^(gain/20) overflows the raw coefficients.
constexpr double kMaxGain = 400.0;

double DesignGain(double gain)
{
    if (!(gain == gain))
        return 0.0;
    return std::max(-kMaxGain, std::min(kMaxGain, gain));
}

bool IsValidType(int type)
{
    return type >= 0 && type <= 9;
}

// Normalised coefficients c0..c4 without the 1e-15, computed in double. twoPi is the constant of
// the flavour (double or float 2 pi).
void Coefficients(int type, double gain, double frequency, double sampleRate, double q, double twoPi, double* c,
                  bool& onePole)
{
    const bool onePoleType = type == kZpBiquadOnePoleLowPass || type == kZpBiquadOnePoleHighPass;
    const double omega = DesignRatio(frequency, sampleRate, !onePoleType) * twoPi;
    onePole = onePoleType;
    if (type == kZpBiquadOnePoleLowPass)
    {
        const double e = ZpIppExp(-omega);
        c[0] = 1.0 - e;
        c[4] = e;
        c[1] = c[2] = c[3] = 0.0;
        return;
    }
    if (type == kZpBiquadOnePoleHighPass)
    {
        const double e = ZpIppExp(-omega);
        const double g = (1.0 + e) * 0.5;
        c[0] = g;
        c[3] = -g;
        c[4] = e;
        c[1] = c[2] = 0.0;
        return;
    }
    if (!(q > kMinQ))
        q = kMinQ;
    const double a = ZpIppPow10(DesignGain(gain) * 0.5 * 0.05);
    double sn, cs;
    ZpIppSinCos(omega, &sn, &cs);
    const double alpha = sn / (q + q);
    const double beta = 2.0 * std::sqrt(a) * alpha;
    Raw r{};
    switch (type)
    {
    case kZpBiquadPeak:
        r = {1 + alpha * a, -2 * cs, 1 - alpha * a, 1 + alpha / a, -2 * cs, 1 - alpha / a};
        break;
    case kZpBiquadLowShelf:
        r = {a * ((a + 1) - (a - 1) * cs + beta), 2 * a * ((a - 1) - (a + 1) * cs), a * ((a + 1) - (a - 1) * cs - beta),
             (a + 1) + (a - 1) * cs + beta,       -2 * ((a - 1) + (a + 1) * cs),    (a + 1) + (a - 1) * cs - beta};
        break;
    case kZpBiquadHighShelf:
        r = {a * ((a + 1) + (a - 1) * cs + beta), -2 * a * ((a - 1) + (a + 1) * cs),
             a * ((a + 1) + (a - 1) * cs - beta), (a + 1) - (a - 1) * cs + beta,
             2 * ((a - 1) - (a + 1) * cs),        (a + 1) - (a - 1) * cs - beta};
        break;
    case kZpBiquadLowPass:
        r = {(1 - cs) / 2, 1 - cs, (1 - cs) / 2, 1 + alpha, -2 * cs, 1 - alpha};
        break;
    case kZpBiquadHighPass:
        r = {(1 + cs) / 2, -(1 + cs), (1 + cs) / 2, 1 + alpha, -2 * cs, 1 - alpha};
        break;
    case kZpBiquadBandPass:
        r = {alpha, 0, -alpha, 1 + alpha, -2 * cs, 1 - alpha};
        break;
    case kZpBiquadNotch:
        r = {1, -2 * cs, 1, 1 + alpha, -2 * cs, 1 - alpha};
        break;
    default: // kZpBiquadAllPass
        r = {1 - alpha, -2 * cs, 1 + alpha, 1 + alpha, -2 * cs, 1 - alpha};
        break;
    }
    c[0] = r.b0 / r.a0;
    c[3] = r.b1 / r.a0;
    c[1] = r.b2 / r.a0;
    c[4] = -(r.a1 / r.a0);
    c[2] = -(r.a2 / r.a0);
}

// Poles of z^2 - c4 z - c2 strictly inside the unit circle: |c2| < 1 and |c4| + c2 < 1, the sum
// taken exactly (rounded sum and its error), since near the circle it is within an ulp of 1.
template <typename T>
bool PolesInside(T c2, T c4)
{
    const T a = std::abs(c4);
    if (!(std::abs(c2) < T(1)) || !(a < T(2)))
        return false; // NaN included
    const T sum = a + c2;
    const T part = sum - a;
    const T error = (a - (sum - part)) + (c2 - part);
    return sum < T(1) || (sum == T(1) && error < T(0));
}

// Pulls the poles back inside when rounding or the 1e-15 guard pushed them onto or beyond the unit
// circle (the lowest frequencies, gains near +-100 dB, extreme Q): shrinks c2 while |c2| >= 1,
// else c4, by one ulp first and then by twice as much each step, so the change stays within a
// factor of two of the smallest one that suffices. A coefficient shrunk to zero is stable, so the
// loop always ends inside; the last line only guards against non-numbers.
template <typename T>
void KeepStable(T& c2, T& c4)
{
    T shrink = std::numeric_limits<T>::epsilon();
    for (int step = 0; step < 64 && !PolesInside(c2, c4); ++step)
    {
        T& c = std::abs(c2) < T(1) ? c4 : c2;
        c -= c * std::min(shrink, T(1));
        shrink += shrink;
    }
    if (!PolesInside(c2, c4))
        c2 = c4 = T(0);
}

// No library state (its creation failed): the block passes through (with the guard) rather than
// stay undefined.
void PassThrough(const float* input, float* output, int count)
{
    if (input != output)
        ippsCopy_32f(input, output, count);
    VectorAddScalar(output, count, kZpDenormalGuardFloat);
}

} // namespace

void ZpBiquadFilter::Design(int type, double gain, double frequency, double sampleRate, double q)
{
    mType = type;
    mGain = gain;
    mFrequency = frequency;
    mSampleRate = sampleRate;
    mQ = q;
    ++mChangeCounter;
    if (!IsValidType(type))
        ZpThrow("Invalid filter type.", kZpErrorInvalidArgument);
    double c[5];
    bool onePole = false;
    Coefficients(type, gain, frequency, sampleRate, q, 6.283185307179586, c, onePole);
    for (int i = 0; i < 5; ++i)
        mC[i] = c[i] + kZpDenormalGuard;
    if (onePole)
    {
        // The terms a one-pole section does not have stay exactly zero.
        mC[1] = mC[2] = 0.0;
        if (type == kZpBiquadOnePoleLowPass)
            mC[3] = 0.0;
    }
    else
        KeepStable(mC[2], mC[4]);
}

void ZpBiquadFilter::SubtractInput()
{
    // (c0 + c3 z^-1 + c1 z^-2) / (1 - c4 z^-1 - c2 z^-2) - 1: the denominator stays.
    mC[0] -= 1.0;
    mC[3] += mC[4];
    mC[1] += mC[2];
    ++mChangeCounter;
}

void ZpBiquadFilter::ScaleFeedForward(double factor)
{
    mC[0] *= factor;
    mC[3] *= factor;
    mC[1] *= factor;
    ++mChangeCounter;
}

void ZpBiquadFilter::Process(ZpBiquadFilterState& state, const float* input, float* output, int count) const
{
    if (count <= 0)
        return;
    if (state.Synchronize(*this))
        ZpIppIIROffset64f_32f(input, output, count, state.GetDoubleState(), kZpDenormalGuardFloat);
    else
        PassThrough(input, output, count);
}

void ZpBiquadFilterFloat::Design(int type, float gain, float frequency, float sampleRate, float q)
{
    mType = type;
    mGain = gain;
    mFrequency = frequency;
    mSampleRate = sampleRate;
    mQ = q;
    ++mChangeCounter;
    if (!IsValidType(type))
        ZpThrow("Invalid filter type.", kZpErrorInvalidArgument);
    double c[5];
    bool onePole = false;
    Coefficients(type, static_cast<double>(gain), static_cast<double>(frequency), static_cast<double>(sampleRate),
                 static_cast<double>(q), static_cast<double>(6.2831855f), c, onePole);
    float f[5];
    for (int i = 0; i < 5; ++i)
        f[i] = static_cast<float>(c[i]) + kZpDenormalGuardFloat;
    if (onePole)
    {
        f[1] = f[2] = 0.0f;
        if (type == kZpBiquadOnePoleLowPass)
            f[3] = 0.0f;
    }
    else
        KeepStable(f[2], f[4]);
    for (int i = 0; i < 5; ++i)
        mC[i] = f[i];
}

void ZpBiquadFilterFloat::Process(ZpBiquadFilterState& state, const float* input, float* output, int count) const
{
    if (count <= 0)
        return;
    if (state.SynchronizeFloat(*this))
        ZpIppIIROffset_32f(input, output, count, state.GetFloatState(), kZpDenormalGuardFloat);
    else
        PassThrough(input, output, count);
}

ZpBiquadFilterState::~ZpBiquadFilterState()
{
    Release();
}

bool ZpBiquadFilterState::Synchronize(const ZpBiquadFilter& filter)
{
    const double* c = filter.GetCoefficients();
    const double taps[6] = {c[0], c[3], c[1], 1.0, -c[4], -c[2]};
    if (mDouble == nullptr)
    {
        if (ippsIIRInitAlloc64f_BiQuad_32f(&mDouble, taps, 1, nullptr) != ippStsNoErr)
        {
            mDouble = nullptr;
            return false;
        }
        mDoubleCounter = filter.GetChangeCounter();
    }
    else if (mDoubleCounter != filter.GetChangeCounter())
    {
        ippsIIRSetTaps64f_32f(taps, mDouble);
        mDoubleCounter = filter.GetChangeCounter();
    }
    return true;
}

bool ZpBiquadFilterState::SynchronizeFloat(const ZpBiquadFilterFloat& filter)
{
    const float* c = filter.GetCoefficients();
    const float taps[6] = {c[0], c[3], c[1], 1.0f, -c[4], -c[2]};
    if (mFloat == nullptr)
    {
        if (ippsIIRInitAlloc_BiQuad_32f(&mFloat, taps, 1, nullptr) != ippStsNoErr)
        {
            mFloat = nullptr;
            return false;
        }
        mFloatCounter = filter.GetChangeCounter();
    }
    else if (mFloatCounter != filter.GetChangeCounter())
    {
        ippsIIRSetTaps_32f(taps, mFloat);
        mFloatCounter = filter.GetChangeCounter();
    }
    return true;
}

void ZpBiquadFilterState::Release()
{
    if (mFloat != nullptr)
    {
        ippsIIRFree_32f(mFloat);
        mFloat = nullptr;
    }
    if (mUnused != nullptr)
    {
        ippsIIRFree_32f(mUnused);
        mUnused = nullptr;
    }
    if (mDouble != nullptr)
    {
        ippsIIRFree64f_32f(mDouble);
        mDouble = nullptr;
    }
    mFloatCounter = mUnusedCounter = mDoubleCounter = -1;
}
