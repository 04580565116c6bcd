#pragma once
// Evaluates a ZpEnvelope: one segment object per stretch between control points (plus the
// smoothing segments), single values for increasing x and whole buffers at a constant step. The
// polynomial segments are made in their SSE2 form while the SSE2 segment routines are selected
// (ZpEnvelopeSegments). No lock; evaluation neither allocates nor throws.

#include "core/zp_list.h"
#include "core/zp_object.h"
#include "dsp/kernels/zp_envelope_segments.h"

#include <cstdint>

class ZpEnvelope;

inline constexpr double kZpEnvelopeEndless = 1.7e308;

class ZpEnvelopeComputer
{
public:
    // A segment: values from the previous item's end up to (not including) end.
    class Item : public ZpObject
    {
    public:
        double end = kZpEnvelopeEndless;

        virtual Item* Clone() const { return nullptr; }
        // out[i] = value at x0 + i dx (x accumulated), count values.
        virtual void FillFloat(float* out, double x0, double dx, int32_t count) const;
        virtual void FillDouble(double* out, double x0, double dx, int32_t count) const;
        virtual double GetValue(double x) const;
        // Difference quotients with the step 1e-10 unless the class knows its slope.
        virtual double GetSlopeLeft(double x) const;
        virtual double GetSlopeRight(double x) const;
    };

    class ItemConstant;
    class ItemLinear;
    class ItemQuadratic;
    class ItemFourthOrder;
    class ItemCubic;
    class ItemCubicSSE;
    class ItemExponencial;
    class ItemBezier;
    class ItemStairs;
    class ItemPulses;
    template <class Plain, auto FloatKernel, auto DoubleKernel>
    class ItemSSE;
    using ItemQuadraticSSE =
        ItemSSE<ItemQuadratic, &ZpEnvelopeSegmentKernels::quadraticFloat, &ZpEnvelopeSegmentKernels::quadratic>;
    using ItemFourthOrderSSE =
        ItemSSE<ItemFourthOrder, &ZpEnvelopeSegmentKernels::fourthOrderFloat, &ZpEnvelopeSegmentKernels::fourthOrder>;
    using ItemBezierSSE =
        ItemSSE<ItemBezier, &ZpEnvelopeSegmentKernels::bezierFloat, &ZpEnvelopeSegmentKernels::bezier>;

    ZpEnvelopeComputer() = default;
    // Prepares for the envelope; throws "Invalid control point type." for a type outside 0..7.
    explicit ZpEnvelopeComputer(const ZpEnvelope& envelope);
    ZpEnvelopeComputer(const ZpEnvelopeComputer& other) { *this = other; }
    ZpEnvelopeComputer& operator=(const ZpEnvelopeComputer& other);
    // Exchanges the prepared segments and the position with other's, allocating nothing.
    void Swap(ZpEnvelopeComputer& other) noexcept;
    ~ZpEnvelopeComputer() = default;

    // Rebuilds the segments; on a throw the segments built so far stay.
    void Prepare(const ZpEnvelope& envelope);
    // Value at x; x must not decrease between calls unless Rewind(x) is called first.
    double GetValue(double x);
    void Rewind(double x);
    // n values at x0 + i dx (dx > 0; other steps and non-finite starts repeat the value at x0).
    void FillDouble(double* out, double x0, double dx, int32_t n);
    void FillFloat(float* out, double x0, double dx, int32_t n);

    int32_t GetItemCount() const { return mItems.GetCount(); }
    const Item* GetItem(int32_t index) const { return mItems[index]; }
    double GetPosition() const { return mPosition; }
    double GetMinX() const { return mMinX; }
    double GetMaxX() const { return mMaxX; }
    // x from which the curve stays at level 0 up to the end; kZpEnvelopeEndless when it does not end
    // at 0.
    double GetZeroFrom() const { return mZeroFrom; }

private:
    template <class T>
    void Fill(T* out, double x, double dx, int32_t n);
    void AdvanceTo(double x);

    ZpList<Item> mItems;
    double mPosition = 0.0;
    int32_t mIndex = 0;
    double mMinX = 0.0, mMaxX = 1.0;
    double mZeroFrom = kZpEnvelopeEndless;
};

class ZpEnvelopeComputer::ItemConstant : public Item
{
public:
    explicit ItemConstant(double endX, double value)
        : mValue(value)
    {
        end = endX;
    }
    double mValue;

    Item* Clone() const override { return new ItemConstant(*this); }
    void FillFloat(float* out, double x0, double dx, int32_t count) const override;
    void FillDouble(double* out, double x0, double dx, int32_t count) const override;
    double GetValue(double) const override { return mValue; }
    double GetSlopeLeft(double) const override { return 0.0; }
    double GetSlopeRight(double) const override { return 0.0; }
};

class ZpEnvelopeComputer::ItemLinear : public Item
{
public:
    ItemLinear(double x0, double y0, double x1, double y1);
    double mOffset, mSlope;

    Item* Clone() const override { return new ItemLinear(*this); }
    void FillFloat(float* out, double x0, double dx, int32_t count) const override;
    void FillDouble(double* out, double x0, double dx, int32_t count) const override;
    double GetValue(double x) const override { return mSlope * x + mOffset; }
    double GetSlopeLeft(double) const override { return mSlope; }
    double GetSlopeRight(double) const override { return mSlope; }
};

class ZpEnvelopeComputer::ItemQuadratic : public Item
{
public:
    // Start slope (y1 - y0) / (x1 - x0) (1 - c); ends at y1.
    ItemQuadratic(double x0, double y0, double x1, double y1, double c);
    ZpQuadraticCoefficients mK;

    Item* Clone() const override { return new ItemQuadratic(*this); }
    void FillFloat(float* out, double x0, double dx, int32_t count) const override;
    void FillDouble(double* out, double x0, double dx, int32_t count) const override;
    double GetValue(double x) const override { return mK.GetValue(x); }
    double GetSlopeLeft(double x) const override { return 2.0 * mK.a * x + mK.b; }
    double GetSlopeRight(double x) const override { return 2.0 * mK.a * x + mK.b; }
};

class ZpEnvelopeComputer::ItemFourthOrder : public Item
{
public:
    // u(t) = c t^4 + (1 - c) t for c > 0, else c t^4 - 4c t^3 + 6c t^2 + (1 - 3c) t.
    ItemFourthOrder(double x0, double y0, double x1, double y1, double c);
    ZpFourthOrderCoefficients mK;

    Item* Clone() const override { return new ItemFourthOrder(*this); }
    void FillFloat(float* out, double x0, double dx, int32_t count) const override;
    void FillDouble(double* out, double x0, double dx, int32_t count) const override;
    double GetValue(double x) const override { return mK.GetValue(x); }
    double GetSlopeLeft(double x) const override { return mK.GetSlope(x); }
    double GetSlopeRight(double x) const override { return mK.GetSlope(x); }
};

class ZpEnvelopeComputer::ItemCubic : public Item
{
public:
    // Hermite cubic from (x0, y0) with slope s0 to (x1, y1) with slope s1.
    ItemCubic(double x0, double y0, double s0, double x1, double y1, double s1);
    ZpCubicCoefficients mK;

    Item* Clone() const override { return new ItemCubic(*this); }
    void FillFloat(float* out, double x0, double dx, int32_t count) const override;
    void FillDouble(double* out, double x0, double dx, int32_t count) const override;
    double GetValue(double x) const override { return mK.GetValue(x); }
    double GetSlopeLeft(double x) const override { return mK.GetSlope(x); }
    double GetSlopeRight(double x) const override { return mK.GetSlope(x); }
};

// Numeric slopes, like the base.
class ZpEnvelopeComputer::ItemCubicSSE : public Item
{
public:
    ItemCubicSSE(double x0, double y0, double s0, double x1, double y1, double s1);
    ZpCubicCoefficients mK;

    Item* Clone() const override { return new ItemCubicSSE(*this); }
    void FillFloat(float* out, double x0, double dx, int32_t count) const override;
    void FillDouble(double* out, double x0, double dx, int32_t count) const override;
    double GetValue(double x) const override { return mK.GetValueSSE(x); }
};

class ZpEnvelopeComputer::ItemExponencial : public Item
{
public:
    // t = (x - x0) / (x1 - x0), e = exp(3 c): y0 + (y1 - y0) (1 - max(0, 1 - t^e)^(1/e)).
    ItemExponencial(double x0, double y0, double x1, double y1, double c);
    double mNegX0, mInverseWidth, mY0, mDy, mE, mInverseE;

    Item* Clone() const override { return new ItemExponencial(*this); }
    void FillFloat(float* out, double x0, double dx, int32_t count) const override;
    void FillDouble(double* out, double x0, double dx, int32_t count) const override;
    double GetValue(double x) const override;
};

class ZpEnvelopeComputer::ItemBezier : public Item
{
public:
    // From (x0, y0) over the control point (px, py) to (x1, y1).
    ItemBezier(double x0, double y0, double px, double py, double x1, double y1);
    ZpBezierCoefficients mK;

    Item* Clone() const override { return new ItemBezier(*this); }
    void FillFloat(float* out, double x0, double dx, int32_t count) const override;
    void FillDouble(double* out, double x0, double dx, int32_t count) const override;
    double GetValue(double x) const override { return mK.GetValue(x); }
};

// The SSE2 form of a polynomial item: the same coefficients and slopes, the buffers filled by the
// selected segment routines (the kernels' members given) and single values from GetValueSSE.
template <class Plain, auto FloatKernel, auto DoubleKernel>
class ZpEnvelopeComputer::ItemSSE : public Plain
{
public:
    using Plain::Plain;
    Item* Clone() const override { return new ItemSSE(*this); }
    void FillFloat(float* out, double x0, double dx, int32_t count) const override
    {
        (ZpEnvelopeSegments().*FloatKernel)(this->mK, out, &x0, &dx, count);
    }
    void FillDouble(double* out, double x0, double dx, int32_t count) const override
    {
        (ZpEnvelopeSegments().*DoubleKernel)(this->mK, out, &x0, &dx, count);
    }
    double GetValue(double x) const override { return this->mK.GetValueSSE(x); }
};

class ZpEnvelopeComputer::ItemStairs : public Item
{
public:
    // n stairs of width (x1 - x0) / n and height (y1 - y0) / n from y0.
    ItemStairs(double x0, double y0, double x1, double y1, int32_t n);
    double mX0, mY0, mW, mInverseW, mDy;

    Item* Clone() const override { return new ItemStairs(*this); }
    void FillFloat(float* out, double x0, double dx, int32_t count) const override;
    void FillDouble(double* out, double x0, double dx, int32_t count) const override;
    double GetValue(double x) const override;
    double GetSlopeLeft(double) const override { return 0.0; }
    double GetSlopeRight(double) const override { return 0.0; }
};

class ZpEnvelopeComputer::ItemPulses : public Item
{
public:
    // 2n half periods alternating level[0] and level[1]: (y1, y0) when c > 1e-20, else (y0, y1).
    ItemPulses(double x0, double y0, double x1, double y1, double c);
    double mX0, mLevel[2], mH, mInverseH;

    Item* Clone() const override { return new ItemPulses(*this); }
    void FillFloat(float* out, double x0, double dx, int32_t count) const override;
    void FillDouble(double* out, double x0, double dx, int32_t count) const override;
    double GetValue(double x) const override;
    double GetSlopeLeft(double) const override { return 0.0; }
    double GetSlopeRight(double) const override { return 0.0; }
};
