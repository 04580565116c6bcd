#include "products/common/zp_delay_line.h"

#include "core/zp_library.h"
#include "products/common/zp_delay_line_sse2.h"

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
    // The kernel by phase m (0 .. 128) in the order of the window's samples, so that a read at
    // fraction f (128 f = m + a) is (1 - a) x (window . kernel[m]) + a x (window . kernel[m + 1]):
    // kernel[m][j] = h(18 - j + m / 128) for the samples j = 0 .. 18 up to the centre, and
    // h(j - 18 - m / 128) for the samples after it. Rows padded to kRow for aligned lanes.
    static constexpr int32_t kRow = 40;
    alignas(32) double kernel[kSincPhases + 2][kRow];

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
            for (int32_t j = 0; j < kRow; j++)
                kernel[m][j] = 0.0;
            for (int32_t j = 0; j < kSideTaps; j++)
                kernel[m][j] = At(kSincPhases * (kSincHalfTaps - j) + m);
            for (int32_t k = 1; k <= kSincHalfTaps; k++)
                kernel[m][kSincHalfTaps + k] = At(kSincPhases * k - m);
        }
    }
    // The symmetric kernel at j / 128 samples, 0 beyond the table.
    double At(int32_t j) const
    {
        j = j < 0 ? -j : j;
        return j < kSincTableSize ? half[j] : 0.0;
    }
};

const SincTables gSinc;

// (1 - u) x (samples . a) + u x (samples . b) over the 37 taps, in four lanes of double precision
// (the lanes of the SSE2 body, summed in the same order).
inline double Blend(const float* samples, const double* a, const double* b, double u)
{
    double s[4] = {0.0, 0.0, 0.0, 0.0}, t[4] = {0.0, 0.0, 0.0, 0.0};
    for (int32_t i = 0; i < 36; i += 4)
        for (int32_t l = 0; l < 4; l++)
        {
            const double x = samples[i + l];
            s[l] += x * a[i + l];
            t[l] += x * b[i + l];
        }
    const double x = samples[36];
    const double first = ((s[0] + s[1]) + (s[2] + s[3])) + x * a[36];
    const double second = ((t[0] + t[1]) + (t[2] + t[3])) + x * b[36];
    return (1.0 - u) * first + u * second;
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
    const double* k = gSinc.kernel[a];
#if defined(__x86_64__) || defined(__i386__)
    if (ZpCpuHasSSE2)
        return static_cast<float>(SincBlendSSE2(window, k, k + SincTables::kRow, s - a));
#endif
    return static_cast<float>(Blend(window, k, k + SincTables::kRow, s - a));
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
