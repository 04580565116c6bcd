/*
 * Forwards a value's operations to an inner value and bends only the 0..1 position on the way
 * through. Get01 applies FromInner to the inner position, while Set01 and GetDisplayContentFrom01
 * apply ToInner, so the two laws must stay inverses over 0..1 or a control would jump after being
 * set. No number is kept here: the view needs a non-null inner value that stays alive while the
 * view is used.
 */
#include "gui/window/values/zp_value_scale.h"

#include <cmath>

ZpValueScaleSqr::ZpValueScaleSqr(ZpValue* inner, bool ownsInner)
    : mInner(inner)
    , mOwnsInner(ownsInner)
{
}

ZpValueScaleSqr::~ZpValueScaleSqr()
{
    if (mOwnsInner)
        delete mInner;
}

double ZpValueScaleSqr::ToInner(double x) const
{
    return x * x;
}

double ZpValueScaleSqr::FromInner(double x) const
{
    return std::sqrt(x);
}

ZpString ZpValueScaleSqr::GetText() const
{
    return mInner->GetText();
}

void ZpValueScaleSqr::SetText(const ZpString& text)
{
    mInner->SetText(text);
}

bool ZpValueScaleSqr::SetDefault()
{
    return mInner->SetDefault();
}

bool ZpValueScaleSqr::Store(ZpXmlItem& item) const
{
    return mInner->Store(item);
}

void ZpValueScaleSqr::Load(ZpXmlItem& item)
{
    mInner->Load(item);
}

void ZpValueScaleSqr::LoadDefinition(ZpXmlItem& item)
{
    mInner->LoadDefinition(item);
}

ZpString ZpValueScaleSqr::GetDisplayText() const
{
    return mInner->GetDisplayText();
}

ZpString ZpValueScaleSqr::FormatValue() const
{
    return mInner->GetDisplayText();
}

ZpContent ZpValueScaleSqr::GetDisplayContentFrom01(double x) const
{
    // Position 0.5 shows the inner value's text for 0.25, the same place Set01(0.5) would move it
    // to.
    return mInner->GetDisplayContentFrom01(ToInner(x));
}

bool ZpValueScaleSqr::SetDisplayText(const ZpString& text)
{
    return mInner->SetDisplayText(text);
}

bool ZpValueScaleSqr::ParseDisplayText(const ZpString& text)
{
    return mInner->SetDisplayText(text);
}

void ZpValueScaleSqr::Clamp()
{
    mInner->Clamp();
}

bool ZpValueScaleSqr::AddScaledSteps(int32_t count, int32_t exponent)
{
    // Passed on without the curve, unlike AddSteps, which moves along the view's own scale.
    return mInner->AddScaledSteps(count, exponent);
}

bool ZpValueScaleSqr::AddSteps(int32_t count)
{
    // With the inner position at 0.25 the view stands at 0.5; ten steps give 0.51, stored as
    // 0.2601.
    double p = Get01() + count * 0.001;
    // Limited before Set01 squares it: a position of -0.1 would otherwise come out as +0.01. A NaN
    // fails the first test and becomes 0.
    p = p > 0.0 ? (p < 1.0 ? p : 1.0) : 0.0;
    return Set01(p);
}

double ZpValueScaleSqr::Get01() const
{
    const double inner = mInner->Get01();
    // A value outside its range (a frequency below its minimum) has no root.
    return inner > 0.0 ? FromInner(inner) : 0.0;
}

bool ZpValueScaleSqr::Set01(double x)
{
    return mInner->Set01(ToInner(x));
}

int32_t ZpValueScaleSqr::GetValueCount() const
{
    return mInner->GetValueCount();
}

ZpContent ZpValueScaleSqr::GetIndexDisplayContent(int32_t index) const
{
    return mInner->GetIndexDisplayContent(index);
}

bool ZpValueScaleSqr::SetIndex(int32_t index)
{
    return mInner->SetIndex(index);
}

template <int Exponent>
double ZpValueScalePower<Exponent>::ToInner(double x) const
{
    // 0.5 becomes 0.25 and then 0.0625; FromInner takes two roots to get back to 0.5.
    const double square = x * x;
    return square * square;
}

template <int Exponent>
double ZpValueScalePower<Exponent>::FromInner(double x) const
{
    return std::sqrt(std::sqrt(x));
}

// The member bodies are visible only in this source, so the instance the header declares extern
// has to be built here.
template class ZpValueScalePower<4>;
