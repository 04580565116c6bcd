/*
 * Connects double-valued controls to texts in their units, with the display-text functions doing
 * the conversion. The usual path is that FormatValue formats the stored number,
 * GetDisplayContentFrom01 turns a control position into a number and formats it without storing
 * it, and ParseDisplayText hands a parsed number to Assign. The grid type rounds in Clamp, and the
 * logarithmic frequency type caches the logarithms of its limits, which must be refreshed when the
 * limits change. One start position for shapes is shared by the whole process.
 */
#include "gui/window/values/zp_value_units.h"

#include "core/zp_display_text.h"
#include "core/zp_formatter.h"
#include "io/zp_xml_item.h"

#include <atomic>
#include <cmath>

// ---------------------------------------------------------------- percents

ZpString ZpValuePercents::FormatValue() const
{
    return ZpFormatPercents(GetNumber());
}

ZpContent ZpValuePercents::GetDisplayContentFrom01(double x) const
{
    return ZpContent(ZpFormatPercents(NumberAt(x)));
}

bool ZpValuePercents::ParseDisplayText(const ZpString& text)
{
    double v = 0.0;
    // The order matters: v reaches Assign only after a successful parse, otherwise its initial 0.0
    // could replace the number.
    return ZpParsePercentsText(text, &v) && Assign(v);
}

// ---------------------------------------------------------------- grid

ZpValueStepDouble::ZpValueStepDouble()
    : ZpValueDouble(ZpValueRef<double>::Own(0.0), 0.0, 100.0)
{
}

ZpValueStepDouble::ZpValueStepDouble(const ZpValueRef<double>& storage, double grid, double minimum, double maximum)
    : ZpValueDouble(storage, minimum, maximum)
{
    SetGrid(grid);
    mStep = grid;
    // The larger of one and ten grids: a grid of 0.25 gives a page step of 2.5.
    mPageStep = grid > 10.0 * grid ? grid : 10.0 * grid;
}

void ZpValueStepDouble::SetGrid(double grid) noexcept
{
    mGrid = grid;
    // Clamp multiplies by this reciprocal, so both fields must change together. The grid must not
    // be 0: the reciprocal would be infinite and Clamp would skip its rounding.
    mInverseGrid = 1.0 / grid;
}

void ZpValueStepDouble::LoadDefinition(ZpXmlItem& item)
{
    ZpValueDouble::LoadDefinition(item);
    if (item.HasAttribute("step"))
    {
        // GetFoundAttribute takes no name and relies on the HasAttribute call just before it, so
        // no other lookup may come between them.
        const double grid = item.GetFoundAttribute().ToDouble();
        // A zero, infinite or NaN step is ignored and the previous grid stays in force.
        if (std::isfinite(grid) && grid != 0.0)
            SetGrid(grid);
    }
}

// Rounds first and applies the range last, because rounding can carry a number past a limit: with
// grid 0.3 and maximum 0.5, the number 0.5 rounds to 0.6.
void ZpValueStepDouble::Clamp()
{
    double n = mStorage.Get();
    // NaN cannot be rounded or compared with the limits, so the default replaces it, or the
    // minimum when the default is NaN too.
    if (std::isnan(n))
        n = std::isnan(mDefault) ? mMinimum : mDefault;
    const double q = n * mInverseGrid;
    // An infinite number skips the rounding, where q - f would be NaN, and goes to the range check
    // as it is.
    if (std::isfinite(q))
    {
        const double f = std::floor(q);
        // Halves go upwards, also below zero. With grid 0.25, 0.4 gives q = 1.6 and becomes 0.5,
        // while -0.375 gives q = -1.5 and becomes -0.25.
        n = mGrid * (q - f >= 0.5 ? f + 1.0 : f);
    }
    mStorage.Set(n);
    mStorage.mModified = 1;
    ZpValueDouble::Clamp();
}

ZpString ZpValueStepPercents::FormatValue() const
{
    return ZpFormatPercents(GetNumber());
}

ZpContent ZpValueStepPercents::GetDisplayContentFrom01(double x) const
{
    return ZpContent(ZpFormatPercents(NumberAt(x)));
}

bool ZpValueStepPercents::ParseDisplayText(const ZpString& text)
{
    double v = 0.0;
    return ZpParsePercentsText(text, &v) && Assign(v);
}

// ---------------------------------------------------------------- shapes and degrees

namespace {

// Atomic so that threads may read and set it without a data race.
std::atomic<double> sDefaultShapePosition{-1.0};

} // namespace

double ZpGetDefaultSignalShapePosition() noexcept
{
    // Relaxed order covers this number alone; it does not make other data written before the store
    // visible to the reader.
    return sDefaultShapePosition.load(std::memory_order_relaxed);
}

void ZpSetDefaultSignalShapePosition(double position) noexcept
{
    sDefaultShapePosition.store(position, std::memory_order_relaxed);
}

ZpString ZpValueSignalGeneratorShape::FormatValue() const
{
    return ZpFormatSignalGeneratorShape(GetNumber());
}

ZpContent ZpValueSignalGeneratorShape::GetDisplayContentFrom01(double x) const
{
    // Uses the fixed span 0..15 and not the value's own limits: x = 0.2 shows shape position 3.
    return ZpContent(ZpFormatSignalGeneratorShape(15.0 * x));
}

bool ZpValueSignalGeneratorShape::ParseDisplayText(const ZpString& text)
{
    double v = 0.0;
    return ZpParseSignalGeneratorShapeText(text, &v) && Assign(v);
}

ZpString ZpValueDegreesFrom01::FormatValue() const
{
    return ZpFormatDegrees(GetNumber());
}

ZpContent ZpValueDegreesFrom01::GetDisplayContentFrom01(double x) const
{
    return ZpContent(ZpFormatDegrees(NumberAt(x)));
}

bool ZpValueDegreesFrom01::ParseDisplayText(const ZpString& text)
{
    double v = 0.0;
    return ZpParseDegreesText(text, &v) && Assign(v);
}

// ---------------------------------------------------------------- frequencies

ZpValueFrequency::ZpValueFrequency(const ZpValueRef<double>& storage, double minimum, double maximum)
    : ZpValueDouble(storage, minimum, maximum)
{
    UpdateLogarithms();
}

void ZpValueFrequency::UpdateLogarithms() noexcept
{
    // Must run after each change of the limits, since the position conversions use these copies. A
    // limit of 0 gives minus infinity and a negative one NaN, which Get01 has to catch.
    mLogMinimum = std::log10(mMinimum);
    mLogMaximum = std::log10(mMaximum);
}

void ZpValueFrequency::LoadDefinition(ZpXmlItem& item)
{
    ZpValueDouble::LoadDefinition(item);
    // The base call may have replaced the limits, so this has to come after it.
    UpdateLogarithms();
}

ZpString ZpValueFrequency::FormatValue() const
{
    return ZpFormatFrequency(GetNumber());
}

ZpContent ZpValueFrequency::GetDisplayContentFrom01(double x) const
{
    // The inverse of Get01: over 10..1000 hertz the logarithms are 1 and 3, so x = 0.5 gives 10^2
    // = 100 hertz.
    return ZpContent(ZpFormatFrequency(std::pow(10.0, mLogMinimum + (mLogMaximum - mLogMinimum) * x)));
}

bool ZpValueFrequency::ParseDisplayText(const ZpString& text)
{
    double v = 0.0;
    return ZpParseFrequencyText(text, &v) && Assign(v);
}

double ZpValueFrequency::Get01() const
{
    // Equal limits would divide by zero below.
    if (mMinimum == mMaximum)
        return 1.0;
    const double x = (std::log10(GetNumber()) - mLogMinimum) / (mLogMaximum - mLogMinimum);
    // A range or number at or below 0 hertz has no logarithm: the control rests at the start.
    return std::isfinite(x) ? x : 0.0;
}

bool ZpValueFrequency::Set01(double x)
{
    mStorage.mModified = 1;
    const double old = mStorage.Get();
    const double n = std::pow(10.0, mLogMinimum + (mLogMaximum - mLogMinimum) * x);
    mStorage.Set(n);
    // Compared before Clamp, so the result tells whether the computed number differs from the old
    // one, not whether the clamped one does.
    const bool changed = n != old;
    Clamp();
    return changed;
}

ZpString ZpValueFrequencyLinear::FormatValue() const
{
    return ZpFormatFrequency(GetNumber());
}

bool ZpValueFrequencyLinear::ParseDisplayText(const ZpString& text)
{
    double v = 0.0;
    return ZpParseFrequencyText(text, &v) && Assign(v);
}

ZpString ZpValueFrequencyLog::FormatValue() const
{
    return ZpFormatFrequencyLog(GetNumber());
}

ZpContent ZpValueFrequencyLog::GetDisplayContentFrom01(double x) const
{
    return ZpContent(ZpFormatFrequencyLog(NumberAt(x)));
}

bool ZpValueFrequencyLog::ParseDisplayText(const ZpString& text)
{
    double f = 0.0;
    // Written as a negated comparison so that NaN is refused along with 0 and negative numbers,
    // before log10 is taken.
    if (!ZpParseFrequencyText(text, &f) || !(f > 0.0))
        return false;
    // The stored number is the logarithm: a typed 1000 hertz is assigned as 3.
    return Assign(std::log10(f));
}

// ---------------------------------------------------------------- volume, pan, time, pitch, gain

ZpString ZpValueVolume::FormatValue() const
{
    return ZpFormatVolume(GetNumber());
}

ZpContent ZpValueVolume::GetDisplayContentFrom01(double x) const
{
    return ZpContent(ZpFormatVolume(NumberAt(x)));
}

bool ZpValueVolume::ParseDisplayText(const ZpString& text)
{
    double v = 0.0;
    return ZpParseVolumeText(text, &v) && Assign(v);
}

ZpString ZpValuePan::FormatValue() const
{
    return ZpFormatPan(GetNumber());
}

ZpContent ZpValuePan::GetDisplayContentFrom01(double x) const
{
    // The interpolation runs in single precision and is widened only for the formatter, so its
    // rounding can differ from NumberAt. Over -1..1, x = 0.25 gives -0.5.
    const float minimum = static_cast<float>(mMinimum);
    const float maximum = static_cast<float>(mMaximum);
    return ZpContent(ZpFormatPan(static_cast<double>(minimum + (maximum - minimum) * static_cast<float>(x))));
}

bool ZpValuePan::ParseDisplayText(const ZpString& text)
{
    double v = 0.0;
    return ZpParsePanText(text, &v) && Assign(v);
}

ZpString ZpValueTimeMS::FormatValue() const
{
    return ZpFormatTimeMs(GetNumber());
}

ZpContent ZpValueTimeMS::GetDisplayContentFrom01(double x) const
{
    return ZpContent(ZpFormatTimeMs(NumberAt(x)));
}

bool ZpValueTimeMS::ParseDisplayText(const ZpString& text)
{
    double v = 0.0;
    return ZpParseTimeMsText(text, &v) && Assign(v);
}

ZpValuePitch::ZpValuePitch(const ZpValueRef<double>& storage, double minimum, double maximum)
    : ZpValueDouble(storage, minimum, maximum)
{
    SetDisplayPattern("{0;+.02}");
    // The step is the float nearest 0.1, slightly more than the double 0.1, so repeated steps add
    // up to slightly different numbers than with a double literal.
    SetSteps(static_cast<double>(0.1f), 1.0);
}

ZpValueGain::ZpValueGain(const ZpValueRef<double>& storage, double minimum, double maximum)
    : ZpValueDouble(storage, minimum, maximum)
{
    // The pattern supplies the unit, so this type needs no FormatValue of its own. ZpGraphGainText
    // repeats the pattern, and the two must change together for equal texts.
    SetDisplayPattern("{+0.2} dB");
}

// ---------------------------------------------------------------- callbacks

ZpString& ZpShapeDisplayCallback(ZpString& result, const ZpValue& value, const ZpString& /*input*/)
{
    const ZpValueDouble* number = dynamic_cast<const ZpValueDouble*>(&value);
    // A value that is not a ZpValueDouble gives an empty text, which also clears whatever result
    // held before.
    result = number != nullptr ? ZpFormatSignalGeneratorShape(number->GetNumber()) : ZpString();
    return result;
}

ZpString& ZpGraphPercentsText(ZpString& result, const ZpGraphEditor* /*editor*/, double x)
{
    result = ZpFormatPercents(x);
    return result;
}

ZpString& ZpGraphGainText(ZpString& result, const ZpGraphEditor* /*editor*/, double x)
{
    result = ZpFormat("{+0.2} dB", x);
    return result;
}

ZpString& ZpGraphFrequencyLogText(ZpString& result, const ZpGraphEditor* /*editor*/, double x)
{
    // x is already the base-10 logarithm of the frequency, as in ZpValueFrequencyLog, not hertz.
    result = ZpFormatFrequencyLog(x);
    return result;
}
