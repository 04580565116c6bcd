#pragma once
// Per-sample stages of the flanger's signal path that bound its loop: the saturation stage, the
// feedback gain and the low-pass frequency.

#include "dsp/kernels/zp_saturator.h"

#include <cmath>

// |feedback| stays below 0.99: the windowed-sinc read's gain reaches 1.000035 at some fractions, so
// full feedback would make the loop grow; 0.99 keeps its gain below unity with either read.
inline constexpr double kZpFlangerMaxFeedback = 0.99;

inline double ZpFlangerFeedback(double feedback)
{
    if (!(feedback > -kZpFlangerMaxFeedback))
        return feedback != feedback ? 0.0 : -kZpFlangerMaxFeedback;
    return feedback < kZpFlangerMaxFeedback ? feedback : kZpFlangerMaxFeedback;
}

// The low-pass is designed below Nyquist whatever the rate: at most 0.49 x the sample rate.
inline double ZpFlangerLowPassFrequency(double frequency, double sampleRate)
{
    const double limit = 0.49 * sampleRate;
    return frequency < limit ? frequency : limit;
}

// The saturation stage at mix s (0 .. 1) with the saturator's even-term coefficient: the curve and
// its even-order term act on the input clamped to -1 .. 1, so over-range samples are limited to
// +-1 in the wet part and neither amplified nor rectified; the dry part keeps the input.
inline double ZpFlangerSaturate(const ZpSaturator& saturator, double even, double s, double f)
{
    const double c = f > 1.0 ? 1.0 : (f < -1.0 ? -1.0 : f);
    const double q = std::copysign(saturator.Transfer(std::abs(c)), c);
    const double d = q - c;
    return (1.0 - s) * f + s * (q + even * d * d);
}
