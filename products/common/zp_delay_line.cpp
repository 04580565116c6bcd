#include "products/common/zp_delay_line.h"

#include <cmath>

namespace ZpAudioFilters {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kZeroSpacing = 1.2026888; // samples between the sinc's zero crossings
constexpr double kWindowEnd = 19.25;       // samples
constexpr double kWindowBeta = 10.1;
constexpr int32_t kSideTaps = kSincHalfTaps + 1; // the centre and one side

// Modified Bessel function of the first kind, order 0 (power series).
double BesselI0(double x)
{
    const double q = 0.25 * x * x;
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 200 && term > sum * 1e-18; k++)
    {
        term *= q / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

struct SincTables
{
    double half[kSincTableSize];
    // The kernel by phase m (0 .. 128) in the order of the window's samples: before[m][j] =
    // h(18 - j + m / 128) for the samples j = 0 .. 18 up to the centre, after[m][k] = h(k + m / 128)
    // for k = 0 .. 17, the samples 19 .. 36 read as h(k + 1 - f) = h(k + (128 - 128 f) / 128).
    double before[kSincPhases + 2][kSideTaps];
    double after[kSincPhases + 2][kSincHalfTaps];

    SincTables()
    {
        double whole = 0.0;
        for (int32_t j = 0; j < kSincTableSize; j++)
        {
            const double d = static_cast<double>(j) / kSincPhases;
            const double x = d / kZeroSpacing;
            const double sinc = j == 0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
            const double r = d / kWindowEnd;
            const double window = r < 1.0 ? BesselI0(kWindowBeta * std::sqrt(1.0 - r * r)) / BesselI0(kWindowBeta) : 0.0;
            half[j] = j == kSincTableSize - 1 ? 0.0 : sinc * window;
            whole += j == 0 ? half[j] : 2.0 * half[j];
        }
        for (double& h : half)
            h *= kSincPhases / whole;
        for (int32_t m = 0; m < kSincPhases + 2; m++)
        {
            for (int32_t j = 0; j < kSideTaps; j++)
                before[m][j] = At(kSincPhases * (kSincHalfTaps - j) + m);
            for (int32_t k = 0; k < kSincHalfTaps; k++)
                after[m][k] = At(kSincPhases * k + m);
        }
    }
    double At(int32_t j) const { return j < kSincTableSize ? half[j] : 0.0; }
};

const SincTables gSinc;

// Sum of samples[i] x ((1 - u) a[i] + u b[i]) in four independent lanes.
inline double Blend(const float* samples, const double* a, const double* b, double u, int32_t count)
{
    const double v = 1.0 - u;
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        s0 += samples[i] * (v * a[i] + u * b[i]);
        s1 += samples[i + 1] * (v * a[i + 1] + u * b[i + 1]);
        s2 += samples[i + 2] * (v * a[i + 2] + u * b[i + 2]);
        s3 += samples[i + 3] * (v * a[i + 3] + u * b[i + 3]);
    }
    for (; i < count; i++)
        s0 += samples[i] * (v * a[i] + u * b[i]);
    return (s0 + s1) + (s2 + s3);
}

} // namespace

const double* SincTable()
{
    return gSinc.half;
}

float SincKernel(const float* window, double fraction)
{
    const double s = kSincPhases * fraction;
    int32_t a = static_cast<int32_t>(s);
    if (a > kSincPhases - 1)
        a = kSincPhases - 1;
    else if (a < 0)
        a = 0;
    const double t = kSincPhases - kSincPhases * fraction;
    int32_t b = static_cast<int32_t>(t);
    if (b > kSincPhases)
        b = kSincPhases;
    else if (b < 0)
        b = 0;
    const double sum = Blend(window, gSinc.before[a], gSinc.before[a + 1], s - a, kSideTaps) +
                       Blend(window + kSideTaps, gSinc.after[b], gSinc.after[b + 1], t - b, kSincHalfTaps);
    return static_cast<float>(sum);
}

void Stretch(float* p, int32_t m, int32_t n)
{
    if (n < 2 || m == n)
        return;
    if (m < n)
    {
        if (m == 0)
            return;
        if (m == 1)
        {
            for (int32_t j = 1; j < n; j++)
                p[j] = p[0];
            return;
        }
    }
    const double a = static_cast<double>(m - 1) / (n - 1);
    auto at = [&](int32_t j) {
        const double x = a * j;
        const int32_t k = static_cast<int32_t>(x);
        const double u = x - k;
        return static_cast<float>((1.0 - u) * p[k] + u * p[k + 1]);
    };
    if (m < n)
    {
        p[n - 1] = p[m - 1];
        for (int32_t j = n - 2; j >= 1; j--)
            p[j] = at(j);
    }
    else
    {
        for (int32_t j = 1; j <= n - 2; j++)
            p[j] = at(j);
        p[n - 1] = p[m - 1];
    }
}

} // namespace ZpAudioFilters
