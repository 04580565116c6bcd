#pragma once
// Analysis windows of the spectral analyzer.

#include "core/zp_object.h"

#include <vector>

// Window shapes, in the order the analyzer's settings list them.
enum ZpSignalWindowShape : int
{
    kZpWindowRectangular = 0,
    kZpWindowHamming = 1,
    kZpWindowHann = 2,
    kZpWindowBlackman = 3,
    kZpWindowCosine = 4,
    kZpWindowLanczos = 5,
    kZpWindowBartlett = 6,
    kZpWindowGauss = 7,
    kZpWindowKaiser = 8,
};

// Modified Bessel function of the first kind, order 0 (power series, at most 25 terms).
double BesselI0(double x);

class ZpSignalWindow : public ZpObject
{
public:
    // Fills size coefficients of the shape (see ZpSignalWindowShape); complementary replaces the first
    // size/2 coefficients by 1 minus the coefficient size/2 places later. Stores sum and energy (sum of
    // squares). An unknown type throws ZpException "Unknown signal window type." after type and size
    // were stored and the array resized. Sizes below 2 give a single 1 (or nothing for 0).
    void Generate(int size, int type, bool complementary);

    const float* GetCoefficients() const { return mCoefficients.data(); }
    int GetCount() const { return static_cast<int>(mCoefficients.size()); }
    int GetType() const { return mType; }
    int GetSize() const { return mSize; }
    float GetSum() const { return mSum; }
    float GetEnergy() const { return mEnergy; }
    // Side-lobe attenuation of the Kaiser shape in dB (the analyzer uses 170).
    double GetKaiserAttenuation() const { return mKaiserAttenuation; }
    void SetKaiserAttenuation(double decibels) { mKaiserAttenuation = decibels; }

private:
    std::vector<float> mCoefficients;
    int mType = 0;
    int mSize = 0;
    float mSum = 0.0f;
    float mEnergy = 0.0f;
    double mKaiserAttenuation = 170.0;
};
