#pragma once
// Soft-knee transfer curve for levels 0..1: linear up to the knee at the amount x, then bent by one of
// seven shapes so that level 1 maps to 1.

class ZpSaturator
{
public:
    ZpSaturator() { Setup(0, 0.0); }

    // Shapes: 0 sine, 1 cubic, 2 parabola, 3 v/(a^2+1), 4 tanh, 5 rational, 6 arctangent; any other
    // number leaves the transfer linear. amount is clamped to [0, 1] (NaN gives 0).
    void Setup(unsigned shape, double amount);

    // The bent level of the shape for v = level - knee (a = k v inside the shapes).
    double Curve(const double& v) const { return (this->*mCurve)(v); }
    // y = v n below the knee, (curve(v - x) + x) n from the knee to 1, and 1 from 1 on.
    double Transfer(double v) const
    {
        if (v < mAmount)
            return v * mNormaliser;
        if (v < 1.0)
            return (Curve(v - mAmount) + mAmount) * mNormaliser;
        return 1.0;
    }

    double GetAmount() const { return mAmount; }
    double GetNormaliser() const { return mNormaliser; }
    double GetInputScale() const { return mInputScale; }
    double GetOutputScale() const { return mOutputScale; }

private:
    double CurveSine(const double& v) const;
    double CurveCubic(const double& v) const;
    double CurveParabola(const double& v) const;
    double CurveRational(const double& v) const;
    double CurveTanh(const double& v) const;
    double CurvePade(const double& v) const;
    double CurveArcTangent(const double& v) const;
    double CurveLinear(const double& v) const;

    double mAmount = 0.0;
    double mNormaliser = 1.0;
    double mInputScale = 1.0;  // k
    double mOutputScale = 1.0; // g
    double (ZpSaturator::*mCurve)(const double&) const = &ZpSaturator::CurveLinear;
};
