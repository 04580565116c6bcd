#pragma once
// The frequency measurements of the oscillator's tests.

#include <cmath>
#include <cstdint>
#include <vector>

namespace zp_test {

// The frequency of a periodic signal from its rising zero crossings, each placed between its two
// samples by linear interpolation: whole periods between the first and the last crossing.
inline double ZeroCrossingFrequency(const std::vector<float>& x, int32_t rate)
{
    double first = -1.0, last = -1.0;
    int64_t periods = -1;
    for (size_t i = 1; i < x.size(); i++)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double a = x[i - 1], b = x[i];
            const double t = static_cast<double>(i - 1) + a / (a - b);
            if (first < 0.0)
                first = t;
            last = t;
            periods++;
        }
    return periods > 0 ? periods * rate / (last - first) : 0.0;
}

// The frequency the oscillator should play: 440 x 2^((note - 69 + shift) / 12), or the fixed
// frequency shifted by the same semitones.
inline double ExpectedFrequency(double note, double semitones, double fixedHertz = 0.0)
{
    const double base = fixedHertz > 0.0 ? fixedHertz : 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
    return base * std::pow(2.0, semitones / 12.0);
}

} // namespace zp_test
