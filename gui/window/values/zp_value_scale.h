#pragma once

#include "gui/window/values/zp_value.h"

// A curved control scale over another value: Get01 is sqrt of the inner value's Get01 and Set01
// squares its argument, so a slider moves finely near the low end while the inner value stays
// linear. Every other operation is the inner value's; the index view stays linear.
class ZpValueScaleSqr : public ZpValue
{
public:
    // ownsInner: the inner value is destroyed with the view.
    ZpValueScaleSqr(ZpValue* inner, bool ownsInner);
    ~ZpValueScaleSqr() override;

    ZpString GetText() const override;
    void SetText(const ZpString& text) override;
    bool SetDefault() override;
    bool Store(ZpXmlItem& item) const override;
    void Load(ZpXmlItem& item) override;
    void LoadDefinition(ZpXmlItem& item) override;
    ZpString GetDisplayText() const override;
    ZpString FormatValue() const override;
    ZpContent GetDisplayContentFrom01(double x) const override;
    bool SetDisplayText(const ZpString& text) override;
    bool ParseDisplayText(const ZpString& text) override;
    void Clamp() override;
    bool AddScaledSteps(int32_t count, int32_t exponent) override;
    // One step is a thousandth of the view's own 0..1 range.
    bool AddSteps(int32_t count) override;
    double Get01() const override;
    bool Set01(double x) override;
    int32_t GetValueCount() const override;
    ZpContent GetIndexDisplayContent(int32_t index) const override;
    bool SetIndex(int32_t index) override;

    ZpValue* GetInner() const noexcept { return mInner; }

protected:
    // The law: inner position of a view position, and back.
    virtual double ToInner(double x) const;
    virtual double FromInner(double x) const;

private:
    ZpValue* mInner; // owns when mOwnsInner
    bool mOwnsInner;
};

// The same with a fourth-power law (Exponent 4 is the one instance).
template <int Exponent>
class ZpValueScalePower : public ZpValueScaleSqr
{
    static_assert(Exponent == 4, "the fourth-power law is the one built");

public:
    using ZpValueScaleSqr::ZpValueScaleSqr;

protected:
    double ToInner(double x) const override;
    double FromInner(double x) const override;
};

extern template class ZpValueScalePower<4>;
