/*
 * Derives and evaluates the bent part of a soft-knee transfer curve. Setup selects a curve through
 * a member pointer and sets its input and output scales so that it leaves the knee with slope 1,
 * continuing the linear part without a corner. The normaliser then lifts the value reached at
 * level 1 to 1. Evaluation only reads this state, so Setup has to finish first.
 */
#include "dsp/kernels/zp_saturator.h"

#include <cmath>

void ZpSaturator::Setup(unsigned shape, double amount)
{
    // Outside [0, 1] the knee scale 1/(1 - x) turns negative and the normaliser can divide by zero.
    const double x = amount >= 0.0 ? (amount <= 1.0 ? amount : 1.0) : 0.0;
    mAmount = x;
    // At x = 1 nothing is left above the knee: k stays finite, g becomes 0, and the normaliser
    // comes out as 1.
    double k = x == 1.0 ? 1.0 : 1.0 / (1.0 - x);
    double g = 1.0 - x;
    // Where a case scales both k and g the factors are reciprocal, which keeps the slope at v = 0
    // at 1. The parabola halves g alone because its own slope there is 2k.
    switch (shape)
    {
    case 0:
        k *= 1.5707963267948966;
        g *= 0.6366197723675814;
        mCurve = &ZpSaturator::CurveSine;
        break;
    case 1:
        k *= 1.1941918983186133;
        g *= 0.837386354243376;
        mCurve = &ZpSaturator::CurveCubic;
        break;
    case 2:
        g *= 0.5;
        mCurve = &ZpSaturator::CurveParabola;
        break;
    case 3:
        mCurve = &ZpSaturator::CurveRational;
        break;
    case 4:
        k *= 3.141592653589793;
        g *= 0.3183098861837907;
        mCurve = &ZpSaturator::CurveTanh;
        break;
    case 5:
        k *= 3.0;
        g *= 0.3333333333333333;
        mCurve = &ZpSaturator::CurvePade;
        break;
    case 6:
        k *= 6.283185307179586;
        g *= 0.15915494309189535;
        mCurve = &ZpSaturator::CurveArcTangent;
        break;
    default:
        mCurve = &ZpSaturator::CurveLinear;
        break;
    }
    mInputScale = k;
    mOutputScale = g;
    // Comes last because Curve reads mCurve and both scales. For the sine with x = 0, Curve(1) is
    // 0.6366 and the normaliser 1.5708.
    mNormaliser = 1.0 / (Curve(1.0 - x) + x);
}

double ZpSaturator::CurveSine(const double& v) const
{
    return std::sin(mInputScale * v) * mOutputScale;
}

double ZpSaturator::CurveCubic(const double& v) const
{
    // The result is a - 0.15 a^2 - 0.15 a^3, whose slope reaches 0 at a = 1.1942, the value of a
    // at level 1.
    const double a = mInputScale * v;
    const double b = -0.15 * a * a;
    return (a * b + (a + b)) * mOutputScale;
}

double ZpSaturator::CurveParabola(const double& v) const
{
    const double a = mInputScale * v - 1.0;
    return (1.0 - a * a) * mOutputScale;
}

double ZpSaturator::CurveRational(const double& v) const
{
    // v itself carries the output size here, so mOutputScale is not applied.
    const double a = mInputScale * v;
    return v / (a * a + 1.0);
}

double ZpSaturator::CurveTanh(const double& v) const
{
    return std::tanh(mInputScale * v) * mOutputScale;
}

double ZpSaturator::CurvePade(const double& v) const
{
    const double a = mInputScale * v;
    return a * (a * a + 27.0) / (9.0 * a * a + 27.0) * mOutputScale;
}

double ZpSaturator::CurveArcTangent(const double& v) const
{
    return std::atan(mInputScale * v) * mOutputScale;
}

double ZpSaturator::CurveLinear(const double& v) const
{
    return v;
}
