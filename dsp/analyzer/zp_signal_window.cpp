/*
 * Builds a table of window coefficients for a given size and shape, then stores their sum and
 * energy. Some shapes come from the signal-processing library, the others from formulas evaluated
 * point by point, with BesselI0 serving the Kaiser shape.
 */
#include "dsp/analyzer/zp_signal_window.h"

#include "core/zp_exception.h"
#include "dsp/kernels/zp_vector_kernels.h"
#include "platform/ipp/zp_ipp_math.h"
#include "platform/ipp/zp_ipp_vector.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Shapes the signal-processing layer does not provide, computed in double and rounded once.
template <typename Shape>
void FillShape(float* w, int n, Shape shape)
{
    for (int i = 0; i < n; ++i)
        w[i] = static_cast<float>(shape(static_cast<double>(i)));
}

} // namespace

double BesselI0(double x)
{
    // Sums the power series of squares of a^k / k!, each term made from the previous one so no
    // factorial is needed. For x = 2 it starts 1 + 1 + 0.25 + 0.0278. It stops once a square no
    // longer matters, or after 25 terms.
    const double a = x / 2.0;
    double result = 1.0;
    double term = 1.0;
    for (int k = 1; k <= 25; ++k)
    {
        term = term * a / k;
        const double square = term * term;
        result += square;
        if (square < 1e-8 * result)
            break;
    }
    return result;
}

void ZpSignalWindow::Generate(int size, int type, bool complementary)
{
    mType = type;
    mSize = size;
    const int n = size > 0 ? size : 0;
    // Ones are already the finished rectangular window, and the result for a single point.
    mCoefficients.assign(static_cast<std::size_t>(n), 1.0f);
    if (type < kZpWindowRectangular || type > kZpWindowKaiser)
        ZpThrow("Unknown signal window type.");
    float* w = mCoefficients.data();
    // Every shape that divides by N - 1 is 1 for a single point.
    if (n >= 2)
    {
        const double last = static_cast<double>(n - 1);
        switch (type)
        {
        case kZpWindowRectangular:
            break;
        case kZpWindowHamming:
            FillShape(w, n, [last](double i) { return 0.53836 - 0.46164 * ZpIppCos(2.0 * kPi * i / last); });
            break;
        case kZpWindowHann:
            // The library's in-place window functions multiply the data they are given, so the
            // buffer must hold ones to end up as the window itself.
            ippsSet_32f(1.0f, w, n);
            ippsWinHann_32f_I(w, n);
            break;
        case kZpWindowBlackman:
            ippsSet_32f(1.0f, w, n);
            ippsWinBlackmanStd_32f_I(w, n);
            break;
        case kZpWindowCosine:
            FillShape(w, n, [last](double i) { return ZpIppSin(kPi * i / last); });
            break;
        case kZpWindowLanczos:
            FillShape(w, n, [last](double i) {
                const double x = 2.0 * i / last - 1.0;
                return std::abs(x) < 1e-50 ? 1.0 : ZpIppSin(x) / x;
            });
            break;
        case kZpWindowBartlett:
            ippsSet_32f(1.0f, w, n);
            ippsWinBartlett_32f_I(w, n);
            break;
        case kZpWindowGauss:
            FillShape(w, n, [last](double i) {
                const double c = last / 2.0;
                // The deviation is 0.4 of the half width, so the end points lie at t = 2.5 either
                // way and read about 0.044.
                const double t = (i - c) / (0.4 * c);
                return ZpIppExp(-0.5 * t * t);
            });
            break;
        default: // kZpWindowKaiser: centred at N/2, not (N-1)/2
        {
            const double attenuation = mKaiserAttenuation;
            // An attenuation of 60 gives beta 5.65; below 20 beta is 0 and every point becomes 1.
            const double beta = attenuation >= 20.0 ? 0.1102 * (attenuation - 8.7) : 0.0;
            const double n2 = static_cast<double>(n);
            const double norm = BesselI0(beta);
            FillShape(w, n, [beta, n2, norm](double i) {
                const double d = i - n2 / 2.0;
                const double r = 1.0 - 4.0 * d * d / (n2 * n2);
                return BesselI0(beta * std::sqrt(r > 0.0 ? r : 0.0)) / norm;
            });
            break;
        }
        }
    }
    // Makes points half a window apart add up to 1, as frames overlapping by half need. With n =
    // 8, w[0] becomes 1 - w[4]; the second half is only read.
    if (complementary)
        for (int i = 0; i < n / 2; ++i)
            w[i] = 1.0f - w[i + n / 2];
    // Taken last so that both totals describe the final coefficients, including a rewritten first
    // half.
    mSum = VectorSum(w, n);
    mEnergy = 0.0f;
    if (n > 0)
        ippsDotProd_32f(w, w, n, &mEnergy);
}
